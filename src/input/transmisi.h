// The HUD's forward/reverse button: shows the forward-drive or the reverse-drive control.
#pragma once

#include "platform/ui.h"

class Transmisi : public jl::Component {
    JL_COMPONENT(Transmisi, jl::Component)
    jl::Texture* ReverseSprite_D = nullptr;
    jl::Texture* ReverseSprite_R = nullptr;
    jl::Image* ReverseTarget = nullptr;
    bool ReverseGear = false;
    jl::GameObject* Maju = nullptr;    // the accelerator
    jl::GameObject* Mundur = nullptr;  // the reverse-drive control

    void ToggleReverse();
};
