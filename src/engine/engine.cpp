/*
 * Builds an engine, runs its frames and takes it down. The constructor makes the engine the
 * current one, opens the settings, then creates the world, the scene loader and a system from each
 * registered factory that returns one. Frame moves the clock and walks the phases; RunPhase does
 * the world's share first and then passes the phase to the systems, except for physics, where
 * RunPhysicsSteps repeats a fixed step as often as the saved-up time allows. HeadlessRunner drives
 * the same frames with a set frame time.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

#include "engine/clock.h"
#include "engine/scene_loader.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/profile.h"
#include "platform/time.h"

namespace jl {
namespace {

Engine* g_current = nullptr;

std::vector<std::pair<SystemSlot, SystemFactory>>& Factories() {
    // A function-local static, so it exists whichever file's SystemRegistration runs first.
    static std::vector<std::pair<SystemSlot, SystemFactory>> factories;
    return factories;
}

size_t RunIndex(SystemSlot slot) {
    return static_cast<size_t>(
        std::find(kSystemOrder.begin(), kSystemOrder.end(), slot) - kSystemOrder.begin());
}

}  // namespace

std::string_view PhaseName(Phase p) {
    switch (p) {
        case Phase::Input: return "Input";
        case Phase::SceneSwitch: return "SceneSwitch";
        case Phase::Start: return "Start";
        case Phase::PhysicsSteps: return "PhysicsSteps";
        case Phase::UIEvents: return "UIEvents";
        case Phase::Update: return "Update";
        case Phase::Routines: return "Routines";
        case Phase::Invokes: return "Invokes";
        case Phase::Animation: return "Animation";
        case Phase::LateUpdate: return "LateUpdate";
        case Phase::Audio: return "Audio";
        case Phase::Render: return "Render";
        case Phase::RenderUI: return "RenderUI";
        case Phase::EndOfFrame: return "EndOfFrame";
        case Phase::Present: return "Present";
        case Phase::Destroy: return "Destroy";
        case Phase::SavePrefs: return "SavePrefs";
    }
    return "?";
}

std::string_view SlotName(SystemSlot s) {
    switch (s) {
        case SystemSlot::First: return "First";
        case SystemSlot::Window: return "Window";
        case SystemSlot::UI: return "UI";
        case SystemSlot::Adverts: return "Adverts";
        case SystemSlot::Animation: return "Animation";
        case SystemSlot::Audio: return "Audio";
        case SystemSlot::Physics: return "Physics";
        case SystemSlot::DeviceInput: return "DeviceInput";
        case SystemSlot::Input: return "Input";
        case SystemSlot::Screenshots: return "Screenshots";
        case SystemSlot::Render: return "Render";
        case SystemSlot::Last: return "Last";
    }
    return "?";
}

SystemRegistration::SystemRegistration(SystemSlot slot, SystemFactory factory) {
    auto& f = Factories();
    f.emplace_back(slot, std::move(factory));
    // Stable, so factories sharing a slot keep their registration order.
    std::stable_sort(f.begin(), f.end(), [](const auto& a, const auto& b) {
        return RunIndex(a.first) < RunIndex(b.first);
    });
}

Engine::Engine(EngineOptions options)
    : m_options(std::move(options)), m_random(m_options.seed) {
    m_screen.width = m_options.width;
    m_screen.height = m_options.height;
    m_screen.fullScreen = m_options.fullscreen;
    m_previous = g_current;
    // Set before the world and systems are built, so their constructors can already call
    // Engine::Current().
    g_current = this;
    Clock::ResetQuit();
    if (m_options.openPrefs)
        Prefs::Open(m_options.prefsPath.empty() ? Prefs::DefaultPath() : m_options.prefsPath);
    else
        Prefs::Open("");
    m_world = std::make_unique<World>();
    m_scenes = std::make_unique<SceneLoader>(*m_world);
    // The list is read when a scene unloads, so it may still be empty here.
    m_scenes->onUnloaded = [this] {
        for (auto& s : m_systems) s->OnSceneUnloaded();
    };
    for (auto& [slot, factory] : Factories()) {
        // A null system adds to neither list, which keeps m_slots aligned with m_systems.
        if (auto system = factory(m_options)) {
            m_systems.push_back(std::move(system));
            m_slots.push_back(slot);
        }
    }
}

Engine::~Engine() {
    // Objects go first: their components release what they hold in the systems.
    m_world->DestroyAllForLoad();
    // world() is invalid from here on, so a system's destructor must not use it. The systems then
    // go in reverse order of creation.
    m_world.reset();
    while (!m_systems.empty()) m_systems.pop_back();
    m_slots.clear();
    Prefs::Save();
    // Engines must be destroyed in the reverse order of their creation, or g_current would name
    // the wrong one.
    g_current = m_previous;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::Frame(float dt) {
    m_clock.BeginFrame(dt);
    for (Phase p : kFrameOrder) RunPhase(p);
}

// The clock is not moved, so no game time passes; the sleep limits a background loop to at most
// about 20 turns a second.
void Engine::Idle() {
    for (auto& s : m_systems) s->Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

namespace {

// Where a phase's time goes in the profile (code inside may count as a finer zone).
profile::Zone ZoneOf(Phase p) {
    switch (p) {
        case Phase::Start:
        case Phase::Update:
        case Phase::Routines:
        case Phase::Invokes:
        case Phase::LateUpdate: return profile::Zone::Scripts;
        case Phase::PhysicsSteps: return profile::Zone::Physics;
        case Phase::Animation: return profile::Zone::Animation;
        case Phase::Render:
        case Phase::Present: return profile::Zone::Drawing;
        case Phase::UIEvents:
        case Phase::RenderUI: return profile::Zone::UI;
        default: return profile::Zone::Other;
    }
}

}  // namespace

void Engine::RunPhase(Phase p) {
    if (m_observer) m_observer(p);
    // Opened after the observer call, so the observer's time is not counted in this phase.
    const profile::Scope zone(ZoneOf(p));
    World& w = *m_world;
    switch (p) {
        case Phase::SceneSwitch: m_scenes->RunSwitch(); break;
        case Phase::Start: w.RunStarts(); break;
        // Returns rather than breaks: the systems take part through RunStep inside each step and
        // get no Run(Phase::PhysicsSteps).
        case Phase::PhysicsSteps: RunPhysicsSteps(); return;
        case Phase::Update: w.RunUpdate(); break;
        case Phase::Routines: w.RunRoutines(Routine::Wait::NextFrame); break;
        case Phase::Invokes: w.RunInvokes(); break;
        case Phase::LateUpdate: w.RunLateUpdate(); break;
        case Phase::EndOfFrame: w.RunRoutines(Routine::Wait::EndOfFrame); break;
        case Phase::Destroy: w.SweepDestroyed(); break;
        case Phase::SavePrefs: Prefs::Save(); break;
        default: break;
    }
    for (auto& s : m_systems) s->Run(p);
}

void Engine::RunPhysicsSteps() {
    const double step = Time::fixedDeltaTime();
    m_accumulator += m_clock.frameDelta();
    // With a step of 0.02 a frame of 0.05 runs two steps and leaves 0.01; the next such frame has
    // 0.06 and runs three. The 1e-6 lets a sum that rounding left just short of a step count as
    // full. The step must be above zero, or the loop never ends.
    while (m_accumulator + 1e-6 >= step) {
        m_accumulator -= step;
        m_clock.BeginStep();
        for (StepPhase sp : kStepOrder) {
            const bool scripts = sp == StepPhase::FixedUpdate || sp == StepPhase::FixedRoutines;
            const profile::Scope zone(scripts ? profile::Zone::Scripts : profile::Zone::Physics);
            if (sp == StepPhase::FixedUpdate) m_world->RunFixedUpdate();
            if (sp == StepPhase::FixedRoutines) m_world->RunRoutines(Routine::Wait::FixedStep);
            for (auto& s : m_systems) s->RunStep(sp);
        }
    }
    m_clock.EndSteps();
    // The tolerance can leave a tiny negative rest, which is dropped.
    if (m_accumulator < 0) m_accumulator = 0;
}

HeadlessRunner::HeadlessRunner(float frameTime, EngineOptions options)
    : m_engine(std::move(options)), m_dt(frameTime) {}

void HeadlessRunner::Step(int frames) {
    for (int i = 0; i < frames; ++i) m_engine.Frame(m_dt);
}

void HeadlessRunner::StepSeconds(float seconds) {
    // The cast cuts off the fraction, so 0.04 s at 1/60 (2.4 frames) runs 2; the 1e-4 keeps a
    // quotient like 29.99999 from becoming 29.
    Step(static_cast<int>(seconds / m_dt + 1e-4f));
}

bool HeadlessRunner::LoadScene(const std::string& name) { return m_engine.scenes().LoadNow(name); }

}  // namespace jl
