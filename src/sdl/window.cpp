// The game's window: an SDL window with an OpenGL 3.3 core context, or an OpenGL ES 3.0 one (a
// real context on Mesa with no display under SDL_VIDEODRIVER=offscreen). Its engine system owns the SDL event pump
// (Phase::Input), presents frames (Phase::Present) and keeps the engine's ScreenState.
#include <SDL.h>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"
#include "sdl/events.h"
#include "sdl/init.h"

namespace jl {
namespace {

// A phone's life cycle, as the system reports it. The watch sees these events the moment they
// happen (on Android from the system's thread, just before the app is suspended and perhaps
// killed), so it saves the store there, which is safe from any thread; the frame's own event
// handling (Handle) pauses the drive and idles the loop.
int SDLCALL OnAppEvent(void*, SDL_Event* e) {
    switch (e->type) {
        case SDL_APP_WILLENTERBACKGROUND:
            LogInfo("App: going to the background; settings saved: {}", Prefs::Save());
            break;
        case SDL_APP_LOWMEMORY:
            LogWarning("App: the system is low on memory; settings saved: {}", Prefs::Save());
            break;
        case SDL_APP_TERMINATING:
            Prefs::Save();
            break;
        default:
            break;
    }
    // SDL ignores the result of an event watch; the value matters only for event filters, which
    // share this signature.
    return 1;
}

// For an app going to the background. It queues FocusLost itself, while for a window's focus event
// HandleSdlEvent queues it and Handle only tells the clock.
void LoseFocus() {
    Clock::SetFocused(false);
    InputEvent lost;
    lost.type = InputEvent::Type::FocusLost;
    InputEvents::PushDevice(lost);
}

// After construction the window and context are either both set or both null. Null means running
// without rendering: Run, Idle and SetVsync then do nothing.
class WindowSystem : public EngineSystem {
public:
    explicit WindowSystem(const EngineOptions& options);
    ~WindowSystem() override;
    void Run(Phase phase) override;
    void Idle() override;

    void SetVsync(bool on);
    void SetFullScreen(bool on);

private:
    void PollEvents();
    void Handle(const SDL_Event& e);
    void RefreshSize();

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

WindowSystem::WindowSystem(const EngineOptions& o) {
    // Has to come before the video subsystem opens, which is when SDL picks its driver. The
    // override priority makes it win over an SDL_VIDEODRIVER environment variable.
    if (o.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (InitSdlSubSystem(SDL_INIT_VIDEO) != 0) {
        LogError("window: no video ({}); running without rendering", SDL_GetError());
        return;
    }
    const char* esVariable = SDL_getenv("JALAN_GLES");
    const bool es = o.gles || (esVariable && SDL_strcmp(esVariable, "1") == 0);
    // The GL attributes must be set before the window is created, because SDL chooses the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    m_window = SDL_CreateWindow(Application::productName().c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (m_window) m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        LogError("window: no {} context ({}); running without rendering",
                 es ? "OpenGL ES 3.0" : "OpenGL 3.3", SDL_GetError());
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
        // Undone here because the destructor closes the video subsystem only when there is a
        // context.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // Setting the swap interval acts on the current context, so this comes before SetVsync.
    SDL_GL_MakeCurrent(m_window, m_context);
    ScreenState& s = ScreenInfo();
    s.vsync = o.vsync;
    SetVsync(o.vsync);
    s.glContext = true;
    // Both callbacks capture this, so the destructor clears them before the window goes.
    s.applyFullScreen = [this](bool on) { SetFullScreen(on); };
    s.applyVsync = [this](bool on) { SetVsync(on); };
    SDL_AddEventWatch(OnAppEvent, nullptr);
    // Full screen may have been asked for before there was a window to apply it to.
    if (s.fullScreen) SetFullScreen(true);
    RefreshSize();
}

WindowSystem::~WindowSystem() {
    if (m_context) {
        ScreenInfo().glContext = false;
        ScreenInfo().applyFullScreen = nullptr;
        ScreenInfo().applyVsync = nullptr;
        SDL_DelEventWatch(OnAppEvent, nullptr);
    }
    // Torn down in reverse order of creation: the context, its window, then the video subsystem.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowSystem::SetVsync(bool on) {
    if (!m_context) return;
    // Adaptive sync first; it falls back to plain vsync where the driver lacks it.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached when vsync is turned off or when adaptive sync was refused.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void WindowSystem::SetFullScreen(bool on) {
    // Recorded even without a window, so that the state still follows the request.
    ScreenInfo().fullScreen = on;
    if (!m_window) return;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LogWarning("window: full screen {}: {}", on ? "on" : "off", SDL_GetError());
    // Reads the size at once, without waiting for the resize event.
    RefreshSize();
}

void WindowSystem::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    ScreenState& s = ScreenInfo();
    // A zero size, as a minimised window may report, leaves the last usable one in place. The DPI
    // is likewise kept when SDL cannot tell it.
    if (w > 0 && h > 0) {
        s.width = w;
        s.height = h;
    }
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m_window), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0)
        s.dpi = ddpi;
}

void WindowSystem::Run(Phase phase) {
    if (!m_context) return;
    if (phase == Phase::Input) PollEvents();
    if (phase == Phase::Present) SDL_GL_SwapWindow(m_window);
}

void WindowSystem::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Handled here first, so that listeners already see the new screen size and focus.
        Handle(e);
        DispatchSdlEvent(e);
    }
}

void WindowSystem::Handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) Application::Quit();
    // The pausing half of going to the background; OnAppEvent has already saved the settings by
    // the time this event is polled.
    if (e.type == SDL_APP_WILLENTERBACKGROUND) LoseFocus();
    if (e.type == SDL_APP_DIDENTERFOREGROUND) {
        Clock::SetFocused(true);
        LogInfo("App: back in the foreground");
    }
    // Tested by scancode, so it is the same physical key on every layout. Ignoring repeats keeps a
    // held F11 from switching back and forth.
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
        SetFullScreen(!ScreenInfo().fullScreen);
    if (e.type != SDL_WINDOWEVENT) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Application::Quit();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL may send both events for one resize. RefreshSize reads the current size afresh, so
        // running twice gives the same result.
        case SDL_WINDOWEVENT_RESIZED:
            RefreshSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Clock::SetFocused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Clock::SetFocused(false);
            break;
        default:
            break;
    }
}

// Keeps events flowing without presenting a frame, so an idle loop still notices regained focus or
// a request to close.
void WindowSystem::Idle() {
    if (m_context) PollEvents();
}

SystemRegistration g_registration(
    SystemSlot::Window, [](const EngineOptions& o) -> std::unique_ptr<EngineSystem> {
        // Without a window no system is made, so nothing here starts SDL's video or polls its
        // events.
        if (!o.window) return nullptr;
        return std::make_unique<WindowSystem>(o);
    });

}  // namespace
}  // namespace jl
