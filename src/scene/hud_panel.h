// A HUD panel that its own buttons close (the shop panel's close button).
#pragma once

#include "platform/scene.h"

class HudPanel : public jl::Component {
    JL_COMPONENT(HudPanel, jl::Component)
    void Tutup() { gameObject().SetActive(false); }
};
