// Lamps that light up after dark: street lamps, lit windows, lit signs. The day-night cycle
// sets one class-level darkness (0 full day … 1 night); every NightLights switches its objects
// and lamp surfaces when the darkness crosses half, and does nothing in the frames between.
#pragma once

#include <vector>

#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/scene.h"

class NightLights : public jl::Component {
    JL_COMPONENT(NightLights, jl::Component)
    std::vector<jl::GameObject*> Lit;      // switched on at night, off by day
    std::vector<jl::Renderer*> Renderers;  // show OnMaterial at night, OffMaterial by day
    jl::Material* OnMaterial = nullptr;
    jl::Material* OffMaterial = nullptr;

    // Class-level, kept across scene loads like the other class-level state; starts at day.
    static void SetDarkness(float darkness);  // clamped to 0 … 1
    static float Darkness();
    static bool IsNight();  // darkness at least 0.5

    bool shownNight() const { return m_shown == 1; }

protected:
    void Start() override { Apply(IsNight()); }
    void Update() override;

private:
    void Apply(bool night);
    int m_shown = -1;  // -1 before the first frame, then 0 day, 1 night
};
