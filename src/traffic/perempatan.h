// The traffic lights of one four-way intersection on a fixed cycle: one approach at a time shows
// green while the other three show their lamp and red objects (the red objects carry the
// "LampuMerah" markers traffic cars stop for).
#pragma once

#include "platform/scene.h"

class Perempatan : public jl::Component {
    JL_COMPONENT(Perempatan, jl::Component)
    jl::GameObject* Lampu1 = nullptr;
    jl::GameObject* Merah1 = nullptr;
    jl::GameObject* Hijau1 = nullptr;
    jl::GameObject* Lampu2 = nullptr;
    jl::GameObject* Merah2 = nullptr;
    jl::GameObject* Hijau2 = nullptr;
    jl::GameObject* Lampu3 = nullptr;
    jl::GameObject* Merah3 = nullptr;
    jl::GameObject* Hijau3 = nullptr;
    jl::GameObject* Lampu4 = nullptr;
    jl::GameObject* Merah4 = nullptr;
    jl::GameObject* Hijau4 = nullptr;
    float timer = 0;  // seconds into the cycle

    // Approach with green for a time into the cycle; 0 in the one-second gaps between windows.
    static int GreenApproach(float t);

protected:
    void Update() override;

private:
    void ShowGreen(int approach);
};
