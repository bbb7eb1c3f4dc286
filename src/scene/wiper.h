// Wipers of a scene object that is not the player's vehicle: two animated wipers and their sound,
// switched by one button.
#pragma once

#include "platform/animation.h"

class wiper : public jl::Component {
    JL_COMPONENT(wiper, jl::Component)
    jl::GameObject* Wiper1 = nullptr;
    jl::GameObject* Wiper2 = nullptr;
    jl::GameObject* Suara = nullptr;

    void TombolWiper();

protected:
    void Start() override;

private:
    jl::Animator* sapi1 = nullptr;
    jl::Animator* sapi2 = nullptr;
    bool isWiper = false;
};
