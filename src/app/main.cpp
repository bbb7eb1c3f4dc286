// jalan: the game, its headless runs and its settings-store tool.
#include <CLI/CLI.hpp>
#include <SDL.h>  // on a phone, SDL's own entry point calls this main (SDL_main)

#include <iostream>
#include <string>

#include "app/crash_log.h"
#include "app/game.h"
#include "app/prefs_command.h"
#include "engine/desktop.h"
#include "platform/cmdline.h"
#include "platform/log.h"
#include "platform/time.h"

// An exception that gets this far ends the run with its message, as a failed start should.
int main(int argc, char* argv[]) {  // NOLINT(bugprone-exception-escape)
    CLI::App app{"Jalan: a driving simulator."};
    app.set_version_flag("--version", "jalan " + jl::Application::version());
    // Everything after "prefs" is the settings tool's own (its --int/--float/--string too).
    CLI::App* prefs = app.add_subcommand(
        "prefs", "read and write the settings store: keys | list | get KEY | "
                 "set KEY VALUE [--int|--float|--string] | delete KEY | clear");
    prefs->prefix_command();
    prefs->set_help_flag();  // "jalan prefs --help" prints the tool's own usage
    jl::GameOptions o;
    app.add_option("--scene", o.scene, "scene to start (assets/scenes/NAME.json)");
    app.add_option("--frames", o.frames, "run this many frames, then exit (0: until closed)");
    app.add_flag("--headless", o.headless, "no window; fixed frame time (deterministic)");
    app.add_flag("--stats", o.stats,
                 "print frame-time percentiles, object counts and the state hash at exit");
    app.add_option("--capture", o.capture, "save the last frame to this PNG or JPEG file");
    app.add_option("--seed", o.seed, "random seed");
    app.add_flag("--benchmark", o.benchmark,
                 "drive a fixed route through the town in heavy traffic, then print a table of "
                 "frame times, allocations, draw calls and time per engine phase (--headless: "
                 "no window; --frames: frames measured)");
    app.add_option("--frame-time", o.frameTime, "seconds per frame of headless runs");
    app.add_option("--prefs", o.prefsPath, "settings store file (default: the user's data folder)");
    app.add_flag("--memory-prefs", o.memoryPrefs, "keep settings in memory only");
    app.add_option("--assets", o.assets, "folder of the game's assets");
    app.add_option("--width", o.width, "window width");
    app.add_option("--height", o.height, "window height");
    app.add_flag("--fullscreen", o.fullscreen, "start in full screen (F11 toggles)");
    app.add_flag("--gles", o.gles, "render through OpenGL ES 3.0, as on a phone");
    app.add_option("--record", o.record, "write the input of this run to FILE (a recording)");
    auto* replay = app.add_option("--replay", o.replay,
                                  "play the recording FILE (its scene, seed and frame times), "
                                  "then exit");
    app.add_option("--script", o.script, "play the input script FILE, then exit")
        ->excludes(replay);
    jl::StartOptions start;
    app.add_flag("--autopilot", start.autopilot, "drive along the road by itself (for captures)");
    app.add_option("--camera", start.camera,
                   "driving camera mode: Follow, Orbit, Cinematic or Driver");
    app.add_option("--ads", start.ads, "adverts: house (default), instant or off");
    app.add_flag("--lanes", start.lanes, "show the traffic lanes from the start (F3 toggles)");
    app.add_option("--opt", start.time, "a start-up option KEY=VALUE; time=HH:MM starts a drive "
                                        "at that time of day")
        ->transform([](const std::string& kv) -> std::string {
            if (kv.rfind("time=", 0) != 0)
                throw CLI::ValidationError("'" + kv + "' is not time=HH:MM");
            return kv.substr(5);
        });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;  // --help, or a command line that is refused
    }
    if (prefs->parsed()) return RunPrefsCommand(prefs->remaining(), std::cout, std::cerr);
    jl::CommandLine::Set(std::move(start));
    // The log of the last runs and the log of a crash go into the user's data folder.
    const std::string data = jl::Desktop().DataFolder();
    if (!data.empty()) jl::OpenLogFile(data + "jalan.log");
    jl::InstallCrashLog(data);
    std::string args;  // a log sent in with a report says how the game was started
    for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];
    const std::string log = jl::LogFilePath();
    jl::LogInfo("Jalan {} started ({}); this run's log: {}", jl::Application::version(), args,
                log.empty() ? "none but this" : log);
    return jl::RunGame(o);
}
