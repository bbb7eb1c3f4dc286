// Scenes for the camera tests: the driving camera on a floating test vehicle with a driver's
// eye, a cab wheel and a mirror, on the real engine with the headless runner at 60 frames a
// second.
#pragma once

#include "support/scene_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cameras/camera_controller.h"
#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/cmdline.h"
#include "platform/input.h"
#include "platform/time.h"

namespace camera_test {

inline std::vector<jl::GameObject*> Build(const std::string& objectsJson) {
    return jl::test::BuildObjects(objectsJson, "camera test scene");
}

using jl::test::Named;

// A vehicle body without wheels or gravity, moved by the tests; it carries a driver's eye, a
// cab wheel and a mirror as the vehicle templates do.
inline std::string Vehicle(const std::string& extra = "") {
    return R"({ "name": "Vehicle", "tag": "Player",
      "components": [
        { "type": "Rigidbody", "mass": 1000, "useGravity": false, "isKinematic": true },
        { "type": "BoxCollider", "size": [1.8, 1.4, 4.4], "center": [0, 0.7, 0] },
        { "type": "VehicleController" },
        { "type": "VehicleView", "driverView": "#eye", "steeringWheel": "#cabWheel",
          "viewDistance": 10, "viewHeight": 3.5 }
        )" +
           extra + R"(],
      "children": [
        { "id": "eye", "name": "Eye", "position": [-0.4, 1.5, 1.0],
          "components": [ { "type": "CameraRotate" } ] },
        { "id": "cabWheel", "name": "CabWheel", "position": [-0.4, 1.1, 1.4] },
        { "name": "Spion", "tag": "Spion" }
      ] })";
}

inline std::string MainCamera(const std::string& controllerFields = "") {
    return R"({ "name": "MainCamera", "tag": "MainCamera", "position": [0, 5, -10],
      "rotation": [20, 0, 0],
      "components": [
        { "type": "Camera" },
        { "type": "CameraController", "CameraLooks": "#looks" )" +
           controllerFields + R"( } ] },
      { "id": "looks", "name": "Looks" })";
}

class CameraScene : public ::testing::Test {
protected:
    void SetUp() override { jl::CommandLine::Clear(); }
    void TearDown() override {
        jl::CommandLine::Clear();
        jl::Time::SetTimeScale(1);
    }

    // Builds the vehicle and the camera and runs the first frame.
    void Start(const std::string& controllerFields = "", const std::string& more = "") {
        Build(Vehicle() + "," + MainCamera(controllerFields) + more);
        cam = Named("MainCamera")->GetComponent<CameraController>();
        vehicle = Named("Vehicle");
        run.Step(1);
    }

    void Press(const std::string& key) {
        jl::InputEvents::Push(jl::InputEvent::Key(key, true));
        run.Step(1);
        jl::InputEvents::Push(jl::InputEvent::Key(key, false));
        run.Step(1);
    }

    // Moves the vehicle by `velocity` each frame for `frames` frames.
    void Drive(jl::Vec3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            jl::Transform& t = vehicle->transform();
            t.SetPosition(t.position() + velocity * run.frameTime());
            run.Step(1);
        }
    }

    bool MirrorShown() { return Named("Spion")->activeSelf(); }
    bool LooksShown() { return Named("Looks")->activeSelf(); }
    jl::Transform& camera() { return cam->transform(); }

    jl::HeadlessRunner run{1.0f / 60};
    CameraController* cam = nullptr;
    jl::GameObject* vehicle = nullptr;
};

}  // namespace camera_test
