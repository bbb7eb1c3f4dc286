// The game's start-up and main loop, shared by jalan's command line and end-to-end tests.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

namespace jl {

struct GameOptions {
    std::string scene = "Menu";
    int frames = 0;          // 0 runs until the window closes
    bool headless = false;   // no window: fixed frame time, no rendering unless --capture
    bool stats = false;
    std::string capture;     // PNG or JPEG of the last frame
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;  // of headless runs
    std::string prefsPath;   // "" = the user's data folder
    bool memoryPrefs = false;
    std::string assets;      // "" = packaged assets
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool gles = false;   // an OpenGL ES 3.0 context, as on a phone
    std::string record;  // write the input of this run to this recording
    std::string replay;  // play this recording (its scene, seed, screen and frame times)
    std::string script;  // play this input script
    // A fixed drive (the autopilot through the town, heavy traffic, high graphics, fixed frame
    // time, settings in memory) of `frames` frames after a warm-up, then a table of timings.
    bool benchmark = false;
};

inline constexpr int kBenchmarkFrames = 1200;  // measured frames when --frames is not given

// Runs the game; --stats figures go to `out`. Returns the process's exit code.
int RunGame(const GameOptions& options, std::ostream& out = std::cout);

}  // namespace jl
