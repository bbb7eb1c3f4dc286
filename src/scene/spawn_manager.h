// A sensor on the player's vehicle: notes the scene-change marker (tagged "SpawnPoint") the
// vehicle drives into and lowers the marker out of reach. A marker that names an existing scene
// is a gate: the drive goes on in that scene, the vehicle appearing at the gate there that
// leads back (see SceneLoader), in a free drive ("GameType" "FreePractice").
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

    // Class-level: the scene a gate was driven through, until the next scene's gate back has
    // placed the vehicle ("" otherwise).
    static std::string arrivingFrom;

protected:
    void OnTriggerEnter(jl::Collider& other) override;
    void OnTriggerExit(jl::Collider& other) override;
};
