#include "app/game.h"

#include <SDL.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "engine/engine.h"
#include "engine/scene_loader.h"
#include "engine/stats.h"
#include "engine/world.h"
#include "gl/window.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"

namespace jl {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Holds the loop to Application::targetFrameRate() (on top of vsync, which may be faster).
void PaceFrame(SteadyClock::time_point begin) {
    const int fps = Application::targetFrameRate();
    if (fps <= 0) return;
    const auto next = begin + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(next);
}

}  // namespace

int RunGame(const GameOptions& o) {
    if (!o.assets.empty()) Assets::SetRoot(o.assets);
    // A headless run that must save a picture renders into an offscreen GL context: no display
    // is needed and the frame time stays fixed.
    const bool offscreen = o.headless && !o.capture.empty();
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (o.fullscreen && !o.headless) Screen::SetFullScreen(true);
    EngineOptions eo;
    eo.window = !o.headless || offscreen;
    eo.width = o.width;
    eo.height = o.height;
    eo.seed = o.seed;
    eo.openPrefs = !o.memoryPrefs;
    eo.prefsPath = o.prefsPath;
    Engine engine(eo);
    if (offscreen && WindowSystem::Current()) WindowSystem::Current()->SetVsync(false);
    if (!engine.scenes().LoadNow(o.scene)) return 1;

    int captureResult = o.capture.empty() ? 0 : 1;
    auto requestCapture = [&] {
        CaptureScreenshot(o.capture, [&](bool ok) { captureResult = ok ? 0 : 1; });
    };
    std::vector<float> frameMs;
    auto last = SteadyClock::now();
    for (int frame = 0; o.frames == 0 || frame < o.frames;) {
        if (Application::quitRequested()) {
            if (o.frames == 0 && !o.capture.empty()) {  // the picture of the closing frame
                requestCapture();
                engine.Frame(0);
            }
            break;
        }
        if (!o.headless && !Application::isFocused()) {
            WaitWhileUnfocused();
            last = SteadyClock::now();
            continue;
        }
        const auto begin = SteadyClock::now();
        const float dt =
            o.headless ? o.frameTime : std::chrono::duration<float>(begin - last).count();
        last = begin;
        if (!o.capture.empty() && frame + 1 == o.frames) requestCapture();
        engine.Frame(dt);
        frameMs.push_back(
            std::chrono::duration<float, std::milli>(SteadyClock::now() - begin).count());
        if (!o.headless) PaceFrame(begin);
        ++frame;
    }
    if (o.stats) PrintStats(std::cout, frameMs, engine.world());
    if (captureResult != 0) LogError("--capture {}: no picture was saved", o.capture);
    return captureResult;
}

}  // namespace jl
