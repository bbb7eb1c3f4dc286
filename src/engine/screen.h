// The screen as the engine knows it, one per engine. The window back-end writes it (size,
// density, whether a GL context is current) and applies full-screen changes; platform/render.h's
// Screen reads it. Without a window it keeps the engine's size; without an engine, the default.
#pragma once

#include <functional>

namespace jl {

struct ScreenState {
    int width = 1280;
    int height = 720;
    float dpi = 96;
    bool fullScreen = false;
    bool vsync = true;
    bool glContext = false;                     // a window with a current GL context exists
    std::function<void(bool)> applyFullScreen;  // set while a window exists
    std::function<void(bool)> applyVsync;       // likewise
};
ScreenState& ScreenInfo();

}  // namespace jl
