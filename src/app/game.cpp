#include "app/game.h"

#include <chrono>
#include <iostream>

#include "engine/engine.h"
#include "engine/scene_loader.h"
#include "engine/stats.h"
#include "engine/world.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/time.h"

namespace jl {

int RunGame(const GameOptions& o) {
    if (!o.assets.empty()) Assets::SetRoot(o.assets);
    EngineOptions eo;
    eo.window = !o.headless || !o.capture.empty();
    eo.width = o.width;
    eo.height = o.height;
    eo.seed = o.seed;
    eo.openPrefs = !o.memoryPrefs;
    eo.prefsPath = o.prefsPath;
    Engine engine(eo);
    if (!engine.scenes().LoadNow(o.scene)) return 1;

    std::vector<float> frameMs;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int frame = 0; o.frames == 0 || frame < o.frames; ++frame) {
        if (Application::quitRequested()) break;
        const auto begin = Clock::now();
        float dt = o.frameTime;
        if (!o.headless) dt = std::chrono::duration<float>(begin - last).count();
        last = begin;
        engine.Frame(dt);
        frameMs.push_back(std::chrono::duration<float, std::milli>(Clock::now() - begin).count());
    }
    if (o.stats) PrintStats(std::cout, frameMs, engine.world());
    return 0;
}

}  // namespace jl
