// Shows the best race time of each of the five tracks.
#pragma once

#include "platform/ui.h"

class TrackManager : public jl::Component {
    JL_COMPONENT(TrackManager, jl::Component)
    jl::Text* Best1 = nullptr;
    jl::Text* Best2 = nullptr;
    jl::Text* Best3 = nullptr;
    jl::Text* Best4 = nullptr;
    jl::Text* Best5 = nullptr;

protected:
    void Start() override;
};
