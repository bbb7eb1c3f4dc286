// The frame-rate counter the settings screen switches on ("ShowFps"): frames per second of the
// last half second of real time, shown by a text of the interface (hidden while switched off).
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

class FpsCounter : public jl::Component {
    JL_COMPONENT(FpsCounter, jl::Component)
    jl::Text* text = nullptr;
    jl::GameObject* shown = nullptr;  // what hides with the counter (its background); default: text's

protected:
    void Update() override;

private:
    int m_frames = 0;
    float m_seconds = 0;
};
