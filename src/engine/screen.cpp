/*
 * Forwards the platform-facing Screen calls to the current engine's ScreenState, or to one shared
 * fallback state when there is no engine, so callers need no check of their own.
 */
#include "engine/screen.h"

#include "engine/engine.h"

#include "platform/render.h"

namespace jl {

ScreenState& ScreenInfo() {
    static ScreenState none;  // no engine: the default size, no window
    return Engine::HasCurrent() ? Engine::Current().screen() : none;
}

int Screen::width() { return ScreenInfo().width; }
int Screen::height() { return ScreenInfo().height; }
float Screen::dpi() { return ScreenInfo().dpi; }
bool Screen::fullScreen() { return ScreenInfo().fullScreen; }

// With a hook set, the flag isn't written here and only the hook is called.
void Screen::SetFullScreen(bool on) {
    if (ScreenInfo().applyFullScreen)
        ScreenInfo().applyFullScreen(on);
    else
        ScreenInfo().fullScreen = on;
}

bool Screen::vsync() { return ScreenInfo().vsync; }

void Screen::SetVsync(bool on) {
    ScreenInfo().vsync = on;
    if (ScreenInfo().applyVsync) ScreenInfo().applyVsync(on);
}

}  // namespace jl
