// Stand-ins for the main menu until it exists: the menu normally persists the game type before
// it loads a driving scene, and loads scenes from its buttons.
#pragma once

#include <string>

#include "platform/scene.h"

// First in the driving scene: a store that never saw the menu drives freely.
class DefaultGameType : public jl::Component {
    JL_COMPONENT(DefaultGameType, jl::Component)
    std::string gameType = "FreePractice";

protected:
    void Awake() override;
};

// A button's way to another scene.
class SceneSwitch : public jl::Component {
    JL_COMPONENT(SceneSwitch, jl::Component)
    void Load(std::string scene);
};
