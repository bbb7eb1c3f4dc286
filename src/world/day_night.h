// The time of day of a driving scene. The sun (or, at night, the moon) moves across the sky with
// the clock, and the sky, the light, the shadows and the fog follow it; by dusk the lamps of
// the town come on and headlights, brake and indicator lamps are what lights the road.
//
// The drive starts at the time of "--opt time=HH:MM", else of the setting "Waktu" ("Pagi",
// "Siang", "Sore", "Malam" or "HH:MM"), else at startHour; the clock then runs at
// secondsPerHour real seconds per hour (0 stops it).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/scene.h"

// How the world looks at one hour.
struct SkyLook {
    jl::Vec3 toSun;  // unit vector towards the sun, or towards the moon when the sun is down
    jl::Color light;  // colour of the sun or moon light, intensity included
    jl::Color ambient;
    jl::Color zenith;
    jl::Color horizon;
    jl::Color disc;  // the sun's or moon's disc
    float discSize;  // degrees
    jl::Color clouds;
    float stars;     // 0 … 1
    float darkness;  // 0 full day … 1 night
    bool sunUp;
};

class DayNight : public jl::Component {
    JL_COMPONENT(DayNight, jl::Component)
    jl::Light* sun = nullptr;    // the scene's directional light; the first one when null
    float startHour = 10;        // when neither the option nor the setting names a time
    float secondsPerHour = 120;  // a day in 48 minutes
    float cloudCover = 0.4f;
    // Lamp materials whose glow follows the dark (traffic headlights and tail lamps): their
    // emission is scaled from dayGlow by day to full at night.
    std::vector<jl::Material*> nightMaterials;
    float dayGlow = 0.25f;

    ~DayNight() override;
    float hour() const { return m_hour; }  // 0 … 24
    void SetHour(float h);
    const SkyLook& look() const { return m_look; }

    // "HH:MM", "H:MM" or a word of the setting; nothing when it is neither.
    static std::optional<float> ParseTime(std::string_view text);
    static SkyLook LookAt(float hour);
    // How dark it is now in the running scene (0 when no DayNight runs).
    static float Darkness();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Saved;
    void Apply();

    std::unique_ptr<Saved> m_saved;
    float m_hour = 10;
    SkyLook m_look{};
    std::vector<jl::Color> m_fullGlow;  // each night material's own emission
};
