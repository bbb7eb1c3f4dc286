/*
 * Keeps an hour of the day and turns it into the look of the scene. SetHour wraps the hour and
 * calls Apply, which gets a SkyLook from LookAt and writes it to the global RenderSettings, the
 * directional light, the night materials and NightLights. Since these outlast the component, Awake
 * records the render settings and the materials' emission before the first SetHour, and OnDestroy
 * puts them back.
 */
#include "world/day_night.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/cmdline.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "settings/settings.h"
#include "world/night_lights.h"

using namespace jl;

namespace {

// Shared by all instances and reported by Darkness. g_running names the clock that woke last, and
// only its destruction resets the value.
float g_darkness = 0;
const DayNight* g_running = nullptr;

// The look through the day, in keys the hours between are blended from. Near the equator the
// sun rises at six and sets at six, and dusk is short.
struct Key {
    float hour;
    Color zenith, horizon, ambient, clouds;
    float stars, darkness;
};
constexpr Color kNightZenith{0.015f, 0.025f, 0.07f, 1}, kNightHorizon{0.05f, 0.07f, 0.13f, 1};
constexpr Color kNightAmbient{0.07f, 0.08f, 0.12f, 1}, kNightClouds{0.08f, 0.09f, 0.13f, 1};
// Hours must rise strictly from 0 to 24, because LookAt divides by the gap between neighbours. The
// first and last keys carry the same look, so midnight passes without a jump.
const std::array<Key, 10> kKeys = {{
    {0.0f, kNightZenith, kNightHorizon, kNightAmbient, kNightClouds, 1, 1},
    {5.0f, kNightZenith, kNightHorizon, kNightAmbient, kNightClouds, 1, 1},
    {5.8f, {0.12f, 0.16f, 0.32f, 1}, {0.85f, 0.5f, 0.35f, 1}, {0.2f, 0.18f, 0.22f, 1},
     {0.8f, 0.55f, 0.5f, 1}, 0.2f, 0.6f},
    {6.6f, {0.25f, 0.42f, 0.72f, 1}, {0.95f, 0.75f, 0.55f, 1}, {0.3f, 0.3f, 0.33f, 1},
     {1, 0.88f, 0.78f, 1}, 0, 0.1f},
    {8.0f, {0.24f, 0.45f, 0.8f, 1}, {0.68f, 0.8f, 0.92f, 1}, {0.35f, 0.37f, 0.42f, 1},
     {1, 1, 1, 1}, 0, 0},
    {16.5f, {0.24f, 0.45f, 0.8f, 1}, {0.7f, 0.8f, 0.9f, 1}, {0.35f, 0.37f, 0.42f, 1},
     {1, 0.98f, 0.95f, 1}, 0, 0},
    {17.6f, {0.22f, 0.32f, 0.6f, 1}, {0.98f, 0.62f, 0.35f, 1}, {0.3f, 0.26f, 0.28f, 1},
     {1, 0.72f, 0.55f, 1}, 0, 0.2f},
    {18.3f, {0.1f, 0.1f, 0.28f, 1}, {0.75f, 0.35f, 0.3f, 1}, {0.16f, 0.14f, 0.2f, 1},
     {0.55f, 0.35f, 0.4f, 1}, 0.3f, 0.7f},
    {19.2f, kNightZenith, kNightHorizon, kNightAmbient, kNightClouds, 1, 1},
    {24.0f, kNightZenith, kNightHorizon, kNightAmbient, kNightClouds, 1, 1},
}};

Color Mix(Color a, Color b, float t) {
    return a + (b - a) * t;
}

// Towards a body that rises in the east (+x) at `rise` and sets in the west half a day later,
// passing north of the zenith as the sun does south of the equator.
Vec3 Arc(float hour, float rise) {
    // Twelve hours are half a turn. With rise 6, hour 6 points east, hour 12 is the highest point
    // and hour 18 points west. For the rest of the day y is negative, below the horizon.
    const float a = (hour - rise) / 12 * kPi;
    return Normalized(Vec3(std::cos(a), std::sin(a) * 0.92f, 0.35f));
}

}  // namespace

std::optional<float> DayNight::ParseTime(std::string_view text) {
    if (text == "Pagi") return 7.0f;
    if (text == "Siang") return 12.0f;
    if (text == "Sore") return 17.7f;
    if (text == "Malam") return 21.0f;
    const size_t colon = text.find(':');
    // Wants one or two digits, a colon and exactly two digits: "7:05" passes, "7:5" and "123:00"
    // do not.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return std::nullopt;
    // Gives -1 for anything but digits, so signs and spaces fail the range check below.
    auto number = [](std::string_view digits) {
        int v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const int h = number(text.substr(0, colon)), m = number(text.substr(colon + 1));
    if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    // Minutes become a fraction of the hour: "17:30" gives 17.5.
    return static_cast<float>(h) + static_cast<float>(m) / 60.0f;
}

SkyLook DayNight::LookAt(float hour) {
    // fmod keeps the sign of its input, so 24 is added and the remainder taken again: -1 becomes
    // 23 and 25 becomes 1.
    hour = std::fmod(std::fmod(hour, 24.0f) + 24.0f, 24.0f);
    // Finds the last key not later than the hour, stopping early enough that key i + 1 exists.
    // Hour 6.2 lies halfway between 5.8 and 6.6, so t is 0.5 and darkness, from 0.6 to 0.1, comes
    // out as 0.35.
    size_t i = 0;
    while (i + 2 < kKeys.size() && kKeys[i + 1].hour <= hour) ++i;
    const Key& a = kKeys[i];
    const Key& b = kKeys[i + 1];
    const float t = Clamp01((hour - a.hour) / (b.hour - a.hour));
    SkyLook l{};
    l.zenith = Mix(a.zenith, b.zenith, t);
    l.horizon = Mix(a.horizon, b.horizon, t);
    l.ambient = Mix(a.ambient, b.ambient, t);
    l.clouds = Mix(a.clouds, b.clouds, t);
    l.stars = a.stars + (b.stars - a.stars) * t;
    l.darkness = a.darkness + (b.darkness - a.darkness) * t;

    const Vec3 sun = Arc(hour, 6);
    // The sun's light fades from a few degrees above the horizon and reddens on the way.
    const float up = Clamp01((sun.y - 0.0f) / 0.3f);
    // The sun counts as up until slightly below the horizon, where the light factor has just
    // reached 0. The change to the moon therefore never cuts off visible sunlight.
    if (sun.y > -0.02f) {
        l.sunUp = true;
        l.toSun = sun;
        const Color warm{1, 0.55f, 0.3f, 1}, white{1, 0.96f, 0.88f, 1};
        // The factor is 0 at y -0.02, half at 0.04 and full from 0.1 upwards, while the colour
        // goes on turning from warm to white until y 0.3.
        l.light = Mix(warm, white, up) * (1.15f * Clamp01((sun.y + 0.02f) / 0.12f));
        l.disc = Mix(Color(1, 0.6f, 0.3f, 1), Color(1, 0.95f, 0.85f, 1), up);
        l.discSize = 1.3f;
    } else {
        l.sunUp = false;
        Vec3 moon = Arc(hour, 18);
        // A moon near the horizon is lifted so that its light still falls from above. toSun then
        // holds the moon's direction, which lets one light serve day and night.
        if (moon.y < 0.15f) moon = Normalized(Vec3(moon.x, 0.15f, moon.z));
        l.toSun = moon;
        l.light = Color(0.45f, 0.55f, 0.8f, 1) * 0.22f;
        l.disc = Color(0.75f, 0.8f, 0.9f, 1) * 0.7f;
        l.discSize = 0.9f;
    }
    return l;
}

float DayNight::Darkness() {
    return g_running ? g_darkness : 0.0f;
}

void DayNight::SetHour(float h) {
    m_hour = std::fmod(std::fmod(h, 24.0f) + 24.0f, 24.0f);
    Apply();
}

// What the scene's look was before this clock took it over; the next scene gets it back.
struct DayNight::Saved {
    Color ambient, fogColor, skyZenith, skyHorizon, sunDisc, cloudColor;
    bool fog;
    float fogStart, fogEnd, sunDiscSize, cloudCover, stars, glowScale;
    Light* sun;
};

void DayNight::Awake() {
    // Must come before SetHour below, whose Apply overwrites these settings.
    m_saved = std::make_unique<Saved>(Saved{
        RenderSettings::ambient, RenderSettings::fogColor, RenderSettings::skyZenith,
        RenderSettings::skyHorizon, RenderSettings::sunDisc, RenderSettings::cloudColor,
        RenderSettings::fog, RenderSettings::fogStart, RenderSettings::fogEnd,
        RenderSettings::sunDiscSize, RenderSettings::cloudCover, RenderSettings::stars,
        RenderSettings::glowScale, RenderSettings::sun});
    // Runs parallel to nightMaterials by index, so an empty slot gets a black entry to keep the
    // two lists in step.
    m_fullGlow.clear();
    for (Material* m : nightMaterials) m_fullGlow.push_back(m ? m->GetColor("_EmissionColor") : Color(0));
    std::optional<float> start;
    // The start hour comes from the command line, then the stored setting, then startHour. A text
    // that cannot be parsed falls through to the next source.
    if (const std::string& option = CommandLine::options().time; !option.empty()) {
        start = ParseTime(option);
        if (!start) LogWarning("--opt time={}: not a time of day HH:MM; ignored", option);
    }
    if (!start) {
        const std::string setting = Prefs::GetString(std::string(settings::kTimeOfDay));
        if (!setting.empty()) start = ParseTime(setting);
    }
    g_running = this;
    SetHour(start.value_or(startHour));
}

void DayNight::OnDestroy() {
    if (g_running == this) {
        g_running = nullptr;
        g_darkness = 0;
        NightLights::SetDarkness(0);
    }
    // Nothing was saved if Awake never ran, and then nothing is restored.
    if (const Saved* s = m_saved.get()) {
        RenderSettings::ambient = s->ambient;
        RenderSettings::fogColor = s->fogColor;
        RenderSettings::skyZenith = s->skyZenith;
        RenderSettings::skyHorizon = s->skyHorizon;
        RenderSettings::sunDisc = s->sunDisc;
        RenderSettings::cloudColor = s->cloudColor;
        RenderSettings::fog = s->fog;
        RenderSettings::fogStart = s->fogStart;
        RenderSettings::fogEnd = s->fogEnd;
        RenderSettings::sunDiscSize = s->sunDiscSize;
        RenderSettings::cloudCover = s->cloudCover;
        RenderSettings::stars = s->stars;
        RenderSettings::glowScale = s->glowScale;
        // Gives the former sun back only if this clock's light is still the current one, so a
        // choice made since then stays.
        if (RenderSettings::sun == sun) RenderSettings::sun = s->sun;
    }
    // The shared lamp materials outlive the scene: they get their own emission back.
    for (size_t i = 0; i < nightMaterials.size() && i < m_fullGlow.size(); ++i)
        if (nightMaterials[i]) nightMaterials[i]->SetColor("_EmissionColor", m_fullGlow[i]);
}

void DayNight::Update() {
    // Zero or less stops the clock at its hour. At 60 seconds per hour a full day takes 24
    // minutes.
    if (secondsPerHour > 0) SetHour(m_hour + Time::deltaTime() / secondsPerHour);
}

void DayNight::Apply() {
    m_look = LookAt(m_hour);
    const SkyLook& l = m_look;
    g_darkness = l.darkness;
    NightLights::SetDarkness(l.darkness);  // street lamps, lit windows and signs
    // Without an assigned light the first directional one is taken and kept for later calls. If
    // there is none, the sky and fog are still set.
    if (!sun)
        for (Light* light : Light::all())
            if (light->lightType == LightType::Directional) {
                sun = light;
                break;
            }
    if (sun) {
        // The light looks away from the body it stands for. Near the vertical kUp would be almost
        // parallel to that direction and could not fix the rotation, so kForward replaces it.
        sun->transform().SetRotation(LookRotation(-l.toSun, std::fabs(l.toSun.y) > 0.99f ? kForward : kUp));
        sun->color = l.light;
        sun->intensity = 1;
        RenderSettings::sun = sun;
    }
    RenderSettings::ambient = l.ambient;
    RenderSettings::skyZenith = l.zenith;
    RenderSettings::skyHorizon = l.horizon;
    RenderSettings::sunDisc = l.disc;
    RenderSettings::sunDiscSize = l.discSize;
    RenderSettings::cloudColor = l.clouds;
    RenderSettings::cloudCover = cloudCover;
    RenderSettings::stars = l.stars;
    // Goes from 0.35 by day to 1 in full darkness; at darkness 0.5 it is 0.675.
    RenderSettings::glowScale = 0.35f + 0.65f * l.darkness;
    // Fog the colour of the horizon, thick enough that the far plane is never seen.
    const float far = CurrentQuality().drawDistance;
    RenderSettings::fog = true;
    RenderSettings::fogColor = l.horizon;
    // A draw distance of 1000 gives fog that begins at 300 and is complete at 950.
    RenderSettings::fogStart = far * 0.3f;
    RenderSettings::fogEnd = far * 0.95f;
    // dayGlow is the share of emission left by day: with 0.2, darkness 0.5 gives 0.6. The product
    // starts from the saved full colour, so repeated calls do not dim the material further.
    const float glow = dayGlow + (1 - dayGlow) * l.darkness;
    for (size_t i = 0; i < nightMaterials.size() && i < m_fullGlow.size(); ++i)
        if (nightMaterials[i])
            nightMaterials[i]->SetColor("_EmissionColor", Color(Vec3(m_fullGlow[i]) * glow, 1));
}

void DayNight::Reflect(TypeBuilder<DayNight>& b) {
    b.Field("sun", &DayNight::sun)
        .Field("startHour", &DayNight::startHour)
        .Field("secondsPerHour", &DayNight::secondsPerHour)
        .Field("cloudCover", &DayNight::cloudCover)
        .Field("nightMaterials", &DayNight::nightMaterials)
        .Field("dayGlow", &DayNight::dayGlow);
}
JL_REGISTER(DayNight)

DayNight::~DayNight() = default;
