// Scene pieces for the physics tests: a ground, boxes, the vehicle templates, and a component
// that records the contact reports it receives, each tagged with the physics step it came in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine.h"
#include "platform/assets.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

struct ContactLine {
    std::string kind;   // "enter", "stay", "exit", "hit", "unhit"
    std::string other;  // the other collider's object
    int step;
    bool operator==(const ContactLine&) const = default;
};

class ContactRecorder : public jl::Component {
    JL_COMPONENT(ContactRecorder, jl::Component)
    std::vector<ContactLine> lines;
    int Count(const std::string& kind, const std::string& other = "") const {
        int n = 0;
        for (const auto& l : lines) n += l.kind == kind && (other.empty() || l.other == other);
        return n;
    }

protected:
    void OnTriggerEnter(jl::Collider& o) override { Add("enter", o); }
    void OnTriggerStay(jl::Collider& o) override { Add("stay", o); }
    void OnTriggerExit(jl::Collider& o) override { Add("exit", o); }
    void OnCollisionEnter(jl::Collider& o) override { Add("hit", o); }
    void OnCollisionExit(jl::Collider& o) override { Add("unhit", o); }

private:
    void Add(const char* kind, jl::Collider& o) {
        lines.push_back({kind, o.gameObject().name(), jl::Clock::Current().stepCount()});
    }
};

// A static box whose top face lies at y = 0 (or a given height), tilted by `tilt` degrees about x.
inline jl::GameObject* MakeGround(float size = 400, float tiltDegrees = 0) {
    jl::GameObject* g = jl::GameObject::Create("Ground");
    g->transform().SetRotation(jl::Euler(tiltDegrees, 0, 0));
    auto* box = g->AddComponent<jl::BoxCollider>();
    box->size = jl::Vec3(size, 1, size);
    box->center = jl::Vec3(0, -0.5f, 0);
    return g;
}

inline jl::GameObject* MakeBox(const std::string& name, jl::Vec3 pos, jl::Vec3 size, float mass = 0,
                               bool trigger = false) {
    jl::GameObject* o = jl::GameObject::Create(name);
    o->transform().SetPosition(pos);
    auto* box = o->AddComponent<jl::BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    if (mass > 0) o->AddComponent<jl::Rigidbody>()->mass = mass;
    return o;
}

inline jl::GameObject* SpawnVehicle(const std::string& name, jl::Vec3 pos,
                                    jl::Quat rot = jl::Quat(1, 0, 0, 0)) {
    const auto* prefab = jl::Assets::Load<jl::Prefab>("test/physics/" + name);
    if (!prefab) {
        ADD_FAILURE() << "missing template test/physics/" << name;
        return nullptr;
    }
    return jl::Instantiate(*prefab, pos, rot);
}

inline float Kmh(float metresPerSecond) {
    return metresPerSecond * 3.6f;
}
