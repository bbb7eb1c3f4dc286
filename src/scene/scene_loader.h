// A scene-change marker (tagged "SpawnPoint"): tells the vehicle that touches it which scene to
// go to and where it stands. Its parent's second child is the place the vehicle appears at when
// it arrives in this scene through the gate of the scene this marker leads to.
#pragma once

#include <string>

#include "platform/scene.h"

class SceneLoader : public jl::Component {
    JL_COMPONENT(SceneLoader, jl::Component)
    std::string currentScene;
    std::string nextScene;
    jl::Transform* posisi = nullptr;
    jl::Transform* Parent = nullptr;

protected:
    // Also places a vehicle arriving through the gate back; scene files put gates before the
    // traffic, whose first fill is round the player.
    void Start() override;
};
