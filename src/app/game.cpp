#include "app/game.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "app/benchmark.h"
#include "engine/engine.h"
#include "engine/heap.h"
#include "engine/replay.h"
#include "engine/scene_loader.h"
#include "engine/stats.h"
#include "engine/world.h"
#include "options/apply.h"
#include "platform/assets.h"
#include "platform/cmdline.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "settings/settings.h"

namespace jl {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kBadInput = 2;       // exit code of a refused command line, recording or script
constexpr float kMaxFrameTime = 1;  // seconds, of --frame-time
constexpr int kMaxScreenSize = 16384;

// SIGINT and SIGTERM end the run after the frame in progress, so `timeout` and Ctrl-C stop a
// headless run too, and the recording and settings are finished as at a normal exit.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void OnStopSignal(int signal) {
    g_stopSignal = signal;
}

class StopSignals {
public:
    StopSignals() {
        g_stopSignal = 0;
        m_int = std::signal(SIGINT, OnStopSignal);
        m_term = std::signal(SIGTERM, OnStopSignal);
    }
    ~StopSignals() {
        std::signal(SIGINT, m_int);
        std::signal(SIGTERM, m_term);
    }
    int received() const { return g_stopSignal; }

private:
    void (*m_int)(int);
    void (*m_term)(int);
};

bool ValidOptions(const GameOptions& o) {
    auto refuse = [](const std::string& why) {
        LogError("{}", why);
        return false;
    };
    if (!(o.frameTime > 0 && o.frameTime <= kMaxFrameTime))
        return refuse(fmt::format("--frame-time {}: seconds above 0, at most {}", o.frameTime,
                                  kMaxFrameTime));
    if (o.frames < 0) return refuse(fmt::format("--frames {}: 0 or more", o.frames));
    if (o.width < 1 || o.width > kMaxScreenSize || o.height < 1 || o.height > kMaxScreenSize)
        return refuse(fmt::format("--width {} --height {}: pixels from 1 to {}", o.width,
                                  o.height, kMaxScreenSize));
    if (o.benchmark && (!o.replay.empty() || !o.script.empty() || !o.record.empty()))
        return refuse("--benchmark drives by itself: no --replay, --script or --record");
    if (!Assets::IsAssetPath(o.scene))
        return refuse(fmt::format("--scene '{}': not a scene name", Excerpt(o.scene)));
    return true;
}

// The scene a run starts must exist; named by a recording or script, the refusal names that
// file and line like its other faults.
bool SceneExists(const GameOptions& o, const std::string& scene,
                 const std::optional<InputTimeline>& input) {
    if (SceneManager::Exists(scene)) return true;
    const std::string file = SceneLoader::FileOf(scene);
    if (input && input->scene)
        LogError("Refused {} {}: line {}: scene '{}' does not exist (no {} under {})",
                 o.replay.empty() ? "input script" : "recording",
                 o.replay.empty() ? o.script : o.replay, input->sceneLine, scene, file,
                 Assets::Root());
    else
        LogError("--scene {}: no such scene (no {} under {})", scene, file, Assets::Root());
    return false;
}

// Holds the loop to Application::targetFrameRate() (on top of vsync, which may be faster).
void PaceFrame(SteadyClock::time_point begin) {
    const int fps = Application::targetFrameRate();
    if (fps <= 0) return;
    const auto next = begin + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(next);
}

// What a run plays: the command line's choices, overridden by a recording or script it plays.
struct Session {
    std::string scene;
    uint64_t seed;
    int width, height;
    int frames;  // −1: until the window closes
};

Session SessionOf(const GameOptions& o, const std::optional<InputTimeline>& input) {
    Session s{o.scene, o.seed, o.width, o.height, o.frames > 0 ? o.frames : -1};
    if (!input) return s;
    // A recording repeats its run only in its own scene, with its seed and on its screen; a
    // script's touches are scaled to whatever screen there is.
    if (input->scene) s.scene = *input->scene;
    if (input->seed) s.seed = *input->seed;
    if (!o.replay.empty()) {
        s.width = input->screenWidth;
        s.height = input->screenHeight;
    }
    if (o.frames <= 0) s.frames = static_cast<int>(input->frameCount());  // ≤ kMaxInputFrames
    return s;
}

std::optional<InputTimeline> LoadInput(const GameOptions& o, bool& ok) {
    ok = true;
    if (!o.replay.empty() && !o.script.empty()) {
        LogError("--replay and --script cannot be used together");
        ok = false;
        return std::nullopt;
    }
    if (o.replay.empty() && o.script.empty()) return std::nullopt;
    std::optional<InputTimeline> input =
        o.replay.empty() ? LoadInputFile(o.script, true) : LoadInputFile(o.replay, false);
    ok = input.has_value();
    if (input && !input->build.empty() && input->build != Application::version())
        LogWarning("Recording {} was made by build {}, this is {}: it may play out differently",
                   o.replay, input->build, Application::version());
    return input;
}

// The benchmark's fixed drive: the autopilot in the town, a fixed frame time, the warm-up and
// then the measured frames; the player's settings are neither read nor changed.
GameOptions BenchmarkOptions(GameOptions o) {
    o.scene = "Drive";
    o.memoryPrefs = true;
    o.frames = kWarmUpFrames + (o.frames > 0 ? o.frames : kBenchmarkFrames);
    StartOptions start = CommandLine::options();
    start.autopilot = true;
    CommandLine::Set(std::move(start));
    return o;
}

// Heavy traffic and the high graphics level, frames not held to the display.
void UseBenchmarkSettings() {
    Prefs::SetString(std::string(settings::kTraffic), std::string(settings::Name(Level::High)));
    Prefs::SetString(std::string(settings::kGraphic), std::string(settings::Name(Level::High)));
    Prefs::SetInt(std::string(settings::kVsync), 0);
}

}  // namespace

int RunGame(const GameOptions& given, std::ostream& out) {
    if (!ValidOptions(given)) return kBadInput;
    const GameOptions o = given.benchmark ? BenchmarkOptions(given) : given;
    bool inputOk = true;
    std::optional<InputTimeline> input = LoadInput(o, inputOk);
    if (!inputOk) return kBadInput;
    const Session session = SessionOf(o, input);
    if (!o.assets.empty()) Assets::SetRoot(o.assets);
    if (!SceneExists(o, session.scene, input)) return kBadInput;
    // A headless run that must save a picture renders into an offscreen GL context: no display
    // is needed and the frame time stays fixed.
    const bool offscreen = o.headless && !o.capture.empty();
    EngineOptions eo;
    eo.window = !o.headless || offscreen;
    eo.headlessPicture = false;  // a headless run without a capture draws nothing
    eo.offscreen = offscreen;
    eo.vsync = !offscreen;
    eo.fullscreen = o.fullscreen && !o.headless;
    eo.gles = o.gles;
    eo.width = session.width;
    eo.height = session.height;
    eo.seed = session.seed;
    eo.openPrefs = !o.memoryPrefs;
    eo.prefsPath = o.prefsPath;
    Engine engine(eo);
    if (o.benchmark) UseBenchmarkSettings();
    options::ApplyStoredSettings(eo.window && !offscreen);
    if (!engine.scenes().LoadNow(session.scene)) return 1;
    // After the scene load, so what its start-up code queued counts as the game's own input.
    ReplayRecorder recorder;
    if (!o.record.empty() && !recorder.Open(o.record, session.scene, session.seed)) return 1;
    std::optional<InputPlayer> player;
    if (input) player.emplace(std::move(*input));

    int captureResult = o.capture.empty() ? 0 : 1;
    auto requestCapture = [&] {
        CaptureScreenshot(o.capture, [&](bool ok) { captureResult = ok ? 0 : 1; });
    };
    FrameTimeHistogram frameMs;
    AllocationHistogram allocations;
    std::optional<BenchmarkFigures> benchmark;
    auto last = SteadyClock::now();
    const StopSignals signals;
    for (int frame = 0; session.frames < 0 || frame < session.frames;) {
        if (signals.received()) {
            LogWarning("Stopped by signal {} after {} frames", signals.received(), frame);
            break;
        }
        if (Application::quitRequested()) {
            if (session.frames < 0 && !o.capture.empty()) {  // the picture of the closing frame
                requestCapture();
                engine.Frame(0);
                recorder.AfterFrame(0);
            }
            break;
        }
        if (!o.headless && !Application::isFocused()) {
            engine.Idle();
            last = SteadyClock::now();
            continue;
        }
        const auto begin = SteadyClock::now();
        const uint64_t allocationsBefore = HeapAllocations();
        // A replay runs on its recorded frame times, in a window as well as headless.
        const float dt = player                      ? player->NextFrame()
                         : o.headless || o.benchmark ? o.frameTime
                                                     : std::chrono::duration<float>(begin - last).count();
        if (o.benchmark && frame == kWarmUpFrames) benchmark.emplace();
        last = begin;
        if (!o.capture.empty() && frame + 1 == session.frames) requestCapture();
        engine.Frame(dt);
        recorder.AfterFrame(dt);
        const float ms = std::chrono::duration<float, std::milli>(SteadyClock::now() - begin).count();
        frameMs.Add(ms);
        if (frame >= kWarmUpFrames) allocations.Add(HeapAllocations() - allocationsBefore);
        if (benchmark) benchmark->AddFrame(ms, HeapAllocations() - allocationsBefore);
        if (!o.headless && !o.benchmark) PaceFrame(begin);
        ++frame;
    }
    const bool recorded = o.record.empty() || recorder.Close();
    if (o.stats) PrintStats(out, frameMs, allocations, engine.world());
    if (benchmark)
        benchmark->Print(out, o.headless ? std::string("headless")
                                         : fmt::format("window {}x{}", session.width, session.height));
    if (captureResult != 0) LogError("--capture {}: no picture was saved", o.capture);
    if (signals.received()) return 128 + signals.received();  // as the shell reports a signal
    return captureResult != 0 ? captureResult : recorded ? 0 : 1;
}

}  // namespace jl
