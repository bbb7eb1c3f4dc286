// The game's window: an SDL window with an OpenGL 3.3 core context (a real context on Mesa with
// no display under SDL_VIDEODRIVER=offscreen). Its engine system owns the SDL event pump
// (Phase::Input) and presents frames (Phase::Present).
#pragma once

#include <SDL.h>

#include "engine/engine.h"

namespace jl {

class WindowSystem : public EngineSystem {
public:
    explicit WindowSystem(const EngineOptions& options);
    ~WindowSystem() override;
    void Run(Phase phase) override;

    bool ok() const { return m_context != nullptr; }  // a GL context is current
    SDL_Window* window() const { return m_window; }
    void SetVsync(bool on);
    void SetFullScreen(bool on);

    static WindowSystem* Current();  // of the running engine, or null

private:
    void PollEvents();
    void Handle(const SDL_Event& e);
    void RefreshSize();

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

// While the window is in the background the game stands still: the loop calls this instead of
// a frame. It handles events (and hands them on) and returns after a short wait.
void WaitWhileUnfocused();

}  // namespace jl
