// First in a driving scene: a scene started directly (jalan --scene Drive), on a store that never
// saw the menu, drives freely.
#pragma once

#include <string>

#include "platform/scene.h"

class DefaultGameType : public jl::Component {
    JL_COMPONENT(DefaultGameType, jl::Component)
    std::string gameType = "FreePractice";

protected:
    void Awake() override;
};
