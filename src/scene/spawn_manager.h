// A sensor on the player's vehicle: notes the scene-change marker (tagged "SpawnPoint") the
// vehicle drives into and lowers the marker out of reach.
#pragma once

#include <string>

#include "platform/scene.h"

class SpawnManager : public jl::Component {
    JL_COMPONENT(SpawnManager, jl::Component)
    std::string currentScene;
    std::string nextScene;
    jl::Transform* posisi = nullptr;
    jl::GameObject* Tanda = nullptr;  // the marker last entered
    bool loadingScene = false;

protected:
    void OnTriggerEnter(jl::Collider& other) override;
    void OnTriggerExit(jl::Collider& other) override;
};
