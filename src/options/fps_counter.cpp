/*
 * Counts frames and real time, and once half a second has gathered writes their quotient and
 * starts again. The setting is read at each update, so the switch needs no call here.
 */
#include "options/fps_counter.h"

#include <cmath>
#include <string>

#include "platform/reflect.h"
#include "platform/time.h"
#include "settings/settings.h"

namespace {
constexpr float kWindow = 0.5f;  // seconds of real time per figure
}

void FpsCounter::Update() {
    if (!text) return;
    jl::GameObject& target = shown ? *shown : text->gameObject();
    const bool on = settings::ShowFps();
    if (target.activeSelf() != on) target.SetActive(on);
    if (!on) {
        m_frames = 0;
        m_seconds = 0;
        return;
    }
    ++m_frames;
    m_seconds += jl::Time::unscaledDeltaTime();  // a pause stops game time, not the frames
    // An empty text gets its first figure without waiting for the half second.
    if (m_seconds < kWindow && !text->text.empty()) return;
    // 31 frames in 0.51 seconds give 60.8, shown as "61 FPS".
    const int fps = m_seconds > 0 ? static_cast<int>(std::lround(m_frames / m_seconds)) : 0;
    text->text = std::to_string(fps) + " FPS";
    m_frames = 0;
    m_seconds = 0;
}

void FpsCounter::Reflect(jl::TypeBuilder<FpsCounter>& b) {
    b.Field("text", &FpsCounter::text).Field("shown", &FpsCounter::shown);
}
JL_REGISTER(FpsCounter)
