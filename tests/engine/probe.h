// A recording component: every callback appends "<name>.<Callback>@<frame>" to one shared log,
// so tests can assert the engine's call order as a table.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/time.h"

struct ProbeLog {
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
};

class Probe : public jl::Component {
    JL_COMPONENT(Probe, jl::Component)
    std::string label = "p";
    int value = 0;

    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Ping(int v) { value = v; Log("Ping" + std::to_string(v)); }
    void Tick() { Log("Tick"); }

    void Log(const std::string& what) {
        ProbeLog::lines().push_back(label + "." + what + "@" + std::to_string(jl::Time::frameCount()));
    }
};
