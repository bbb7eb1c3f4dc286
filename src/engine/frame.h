// The per-frame call order, written down once. Engine::Frame walks kFrameOrder; the physics-step
// group kStepOrder repeats once per fixed step that the frame's time allows. Within each phase and
// step the engine's own work comes first, then the back-end systems in the order of kSystemOrder.
#pragma once

#include <array>
#include <string_view>

namespace jl {

enum class Phase {
    Input,          // poll the window and devices (or a replay), update touches and keys
    SceneSwitch,    // a scene load requested last frame takes effect
    Start,          // first-frame callbacks of components that became active
    PhysicsSteps,   // kStepOrder, zero or more times
    UIEvents,       // pointer events reach buttons, sliders and event triggers
    Update,         // per-frame callbacks
    Routines,       // timed routines waiting for a frame, seconds or a condition
    Invokes,        // delayed calls by name
    Animation,      // state machines and clip players advance
    LateUpdate,     // late per-frame callbacks (cameras)
    Audio,          // sources follow their objects, streams refill
    Render,         // cameras draw the scene
    RenderUI,       // the canvas draws over it
    EndOfFrame,     // routines waiting for the end of the frame (screen capture)
    Present,        // the picture goes to the window
    Destroy,        // objects and components marked for destruction go
    SavePrefs,      // changed settings are written in one transaction
};

enum class StepPhase {
    FixedUpdate,    // physics-step callbacks
    FixedRoutines,  // routines waiting for the physics step
    Simulate,       // transforms moved by code push their bodies; the world steps; bodies
                    // write their poses back
    Triggers,       // trigger stay, enter and exit reports, then collisions
};

inline constexpr std::array kFrameOrder = {
    Phase::Input,     Phase::SceneSwitch, Phase::Start,  Phase::PhysicsSteps, Phase::UIEvents,
    Phase::Update,    Phase::Routines,    Phase::Invokes, Phase::Animation,   Phase::LateUpdate,
    Phase::Audio,     Phase::Render,      Phase::RenderUI, Phase::EndOfFrame, Phase::Present,
    Phase::Destroy,   Phase::SavePrefs,
};

inline constexpr std::array kStepOrder = {
    StepPhase::FixedUpdate,
    StepPhase::FixedRoutines,
    StepPhase::Simulate,
    StepPhase::Triggers,
};

// The back-end systems (each registers for its slot; see EngineSystem).
enum class SystemSlot {
    First,        // observers that time or record the others (benchmarks)
    Window,       // the event pump, first, so the input systems see this frame's events
    UI,           // pointer events reach the canvas before anything draws it
    Adverts,      // the advert plugin's start-up options
    Animation,
    Audio,
    Physics,
    DeviceInput,  // the window's device events (keys, touches, joysticks) become input events
    Input,        // the input service applies the frame's events
    Screenshots,  // saved screenshots report back on the main thread
    Render,       // last: every other system has queued its part of the picture
    Last,         // observers
};

inline constexpr std::array kSystemOrder = {
    SystemSlot::First,       SystemSlot::Window, SystemSlot::UI,          SystemSlot::Adverts,
    SystemSlot::Animation,   SystemSlot::Audio,  SystemSlot::Physics,     SystemSlot::DeviceInput,
    SystemSlot::Input,       SystemSlot::Screenshots, SystemSlot::Render, SystemSlot::Last,
};

std::string_view PhaseName(Phase p);
std::string_view SlotName(SystemSlot s);

}  // namespace jl
