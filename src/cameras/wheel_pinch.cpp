/*
 * Update converts wheel notches into a count of frames and plays them as emulated touch events:
 * one frame puts both fingers down, later ones move them, and an empty count lifts them. OnDisable
 * lifts them too, so an interrupted pinch still ends with its touch-up events.
 */
#include "cameras/wheel_pinch.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace {
// Finger numbers above those a real screen hands out first, so a held mouse button (touch 0)
// does not mix with the emulated pair.
constexpr int kFingerA = 8;
constexpr int kFingerB = 9;
constexpr float kStartSpread = 80;
}  // namespace

void WheelPinch::Reflect(jl::TypeBuilder<WheelPinch>& b) {
    b.Field("framesPerNotch", &WheelPinch::framesPerNotch).Field("step", &WheelPinch::step);
}
JL_REGISTER(WheelPinch)

void WheelPinch::Update() {
    const float scroll = jl::Input::mouseScrollDelta().y;
    if (scroll != 0) {
        const float direction = scroll > 0 ? 1.0f : -1.0f;
        // Drops the frames still owed to the old direction, so the fingers turn round at once.
        if (direction != m_direction) m_framesLeft = 0;
        m_direction = direction;
        // Part notches round up: at the default 8 frames, a scroll of 0.3 adds 8 and one of 2 adds
        // 16.
        m_framesLeft += framesPerNotch * static_cast<int>(std::ceil(std::fabs(scroll)));
    }
    if (m_framesLeft <= 0) {
        Lift();
        return;
    }
    if (!m_down) {
        m_spread = kStartSpread;
        Touch(jl::InputEvent::Type::TouchDown, m_spread);
        m_down = true;
        return;
    }
    // The floor of one step keeps closing fingers from crossing.
    m_spread = std::max(step, m_spread + m_direction * step);
    Touch(jl::InputEvent::Type::TouchMove, m_spread);
    --m_framesLeft;
}

void WheelPinch::OnDisable() {
    m_framesLeft = 0;
    Lift();
}

void WheelPinch::Lift() {
    if (!m_down) return;
    Touch(jl::InputEvent::Type::TouchUp, m_spread);
    m_down = false;
}

void WheelPinch::Touch(jl::InputEvent::Type t, float spread) {
    const jl::Vec2 centre(jl::Screen::width() * 0.5f, jl::Screen::height() * 0.5f);
    jl::InputEvents::Push(jl::InputEvent::Touch(t, kFingerA, centre - jl::Vec2(spread, 0)));
    jl::InputEvents::Push(jl::InputEvent::Touch(t, kFingerB, centre + jl::Vec2(spread, 0)));
}
