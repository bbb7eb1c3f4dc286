// The engine: owns the world of the running scene, the clock and the back-end systems, and runs
// frames in the order of engine/frame.h. One engine runs at a time (Engine::Current()).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/frame.h"
#include "engine/screen.h"

namespace jl {

class World;
class SceneLoader;

struct EngineOptions {
    bool window = false;     // a real SDL window (or offscreen GL context) with rendering
    bool offscreen = false;  // the window's GL context without a display (headless captures)
    bool vsync = true;
    // An OpenGL ES 3.0 context (what phones have) instead of desktop OpenGL 3.3; the environment
    // variable JALAN_GLES=1 asks for it too (the renderer's tests run once in each).
    bool gles = false;
    bool fullscreen = false;  // the window starts in full screen (F11 toggles)
    bool audio = true;     // SDL_mixer (dummy driver when there is no device)
    // Without a window: still cull every camera's view and queue the interface's drawing, as a
    // window would (tests look at both). Off, a headless run skips that work and works out only
    // what game code asks about (Renderer::isVisible).
    bool headlessPicture = true;
    int width = 1280;
    int height = 720;
    uint64_t seed = 1;
    std::string prefsPath = {};  // "" keeps the settings store in memory
    bool openPrefs = false; // open the settings store at prefsPath (or its default path)
};

// A back-end service taking part in frames: physics, rendering, input, UI, audio, animation.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void Run(Phase phase) {}
    virtual void RunStep(StepPhase phase) {}
    virtual void OnSceneUnloaded() {}  // the old scene's objects are gone
    virtual void Idle() {}             // instead of a frame while the window is in the background
};

// Back-ends register a factory for their slot at static-initialisation time; each engine asks
// every factory, in the order of kSystemOrder (engine/frame.h). A factory returns nullptr when its
// service is off under the given options.
using SystemFactory = std::function<std::unique_ptr<EngineSystem>(const EngineOptions&)>;
struct SystemRegistration {
    SystemRegistration(SystemSlot slot, SystemFactory factory);
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // One frame with the given unscaled frame time in seconds.
    void Frame(float dt);
    // While the window is in the background the game stands still: the loop calls this instead
    // of a frame. The systems handle their events; it returns after a short wait.
    void Idle();
    World& world() { return *m_world; }
    // The engine's own services; the static front ends (Time, Random, Screen) forward to them.
    Clock& clock() { return m_clock; }
    RandomSource& random() { return m_random; }
    ScreenState& screen() { return m_screen; }
    const EngineOptions& options() const { return m_options; }
    SceneLoader& scenes() { return *m_scenes; }

    template <class T>
    T* System() const {
        for (const auto& s : m_systems)
            if (T* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // The slots of the running systems, in the order they run.
    const std::vector<SystemSlot>& systemSlots() const { return m_slots; }

    // Observers of the phase sequence (the call-order test and --stats use it).
    void SetPhaseObserver(std::function<void(Phase)> observer) { m_observer = std::move(observer); }

private:
    void RunPhase(Phase p);
    void RunPhysicsSteps();

    EngineOptions m_options;
    Clock m_clock;
    RandomSource m_random;
    ScreenState m_screen;
    std::unique_ptr<World> m_world;
    std::unique_ptr<SceneLoader> m_scenes;
    std::vector<std::unique_ptr<EngineSystem>> m_systems;
    std::vector<SystemSlot> m_slots;  // aligned with m_systems
    std::function<void(Phase)> m_observer;
    double m_accumulator = 0;
    Engine* m_previous = nullptr;
};

// The deterministic harness of tests and headless runs: fixed frame time, no wall clock.
class HeadlessRunner {
public:
    explicit HeadlessRunner(float frameTime = 1.0f / 60.0f, EngineOptions options = {});
    void Step(int frames = 1);
    void StepSeconds(float seconds);  // as many whole frames as fit
    void SetFrameTime(float dt) { m_dt = dt; }
    float frameTime() const { return m_dt; }
    Engine& engine() { return m_engine; }
    World& world() { return m_engine.world(); }
    // Loads a scene file by name now (replacing the current scene) and runs no frame.
    bool LoadScene(const std::string& name);

private:
    Engine m_engine;
    float m_dt;
};

}  // namespace jl
