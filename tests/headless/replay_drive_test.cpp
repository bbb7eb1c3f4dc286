// Replays of the real driving scene, played as a player would: touches on the HUD buttons where
// the scene lays them out, keys on the keyboard. A recording replayed repeats the run to the same
// state hash, and scripted HUD touches work the lamps and the parking brake.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "app/game.h"
#include "engine/engine.h"
#include "engine/replay.h"
#include "engine/stats.h"
#include "engine/world.h"
#include "input/game_input.h"
#include "input/setir.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "replay_test_util.h"
#include "support/process_state.h"
#include "scene/game_manager.h"
#include "scene/keuangan.h"
#include "scene/vehicle_holders.h"
#include "world/flag.h"

using namespace replay_test;

namespace {

using jl::test::FreshProcessState;

// Screen centres (pixels, bottom-left origin) of the driving HUD's buttons, from the layout the
// UI service made of the scene's RectTransforms.
struct Hud {
    jl::Vec2 maju, lampu, parkir, retingKiri, retingKanan, hazard;

    static std::string Point(jl::Vec2 p) { return fmt::format("{},{}", p.x, p.y); }
};

jl::Vec2 ButtonCentre(const char* name) {
    jl::GameObject* hud = jl::GameObject::Find("HUD");
    if (!hud) {
        ADD_FAILURE() << "the Drive scene has no HUD";
        return {};
    }
    const jl::Transform* t =
        hud->transform().Find(std::string("PanelKontrol/PanelSembunyi/") + name);
    const jl::RectTransform* rt = t ? t->gameObject().GetComponent<jl::RectTransform>() : nullptr;
    if (!rt || !t->gameObject().activeInHierarchy()) {
        ADD_FAILURE() << "no active HUD button " << name;
        return {};
    }
    const jl::Rect r = rt->screenRect();
    const jl::Vec2 centre(r.x + r.w / 2, r.y + r.h / 2);
    // The touch must land on the button itself, not on something drawn over it.
    const jl::GameObject* top = jl::EventSystem::RaycastTop(centre);
    EXPECT_TRUE(top && top->transform().IsChildOf(t->gameObject().transform()))
        << name << " is covered at " << Hud::Point(centre) << " by "
        << (top ? top->name() : "nothing");
    return centre;
}

Hud FindHud() {
    FreshProcessState();
    jl::HeadlessRunner run;
    EXPECT_TRUE(run.LoadScene("Drive"));
    run.Step(1);
    return {ButtonCentre("Maju"),       ButtonCentre("Lampu"),       ButtonCentre("Parkir"),
            ButtonCentre("RetingKiri"), ButtonCentre("RetingKanan"), ButtonCentre("Hazard")};
}

GameManager* TheGameManager() {
    jl::GameObject* o = jl::GameObject::FindWithTag("GameController");
    return o ? o->GetComponent<GameManager>() : nullptr;
}

// Plays a timeline in a headless engine of the Drive scene, `frames` frames at a time.
class DrivePlayer {
public:
    explicit DrivePlayer(const std::string& script) {
        FreshProcessState();
        EXPECT_TRUE(run.LoadScene("Drive"));
        std::string error;
        std::optional<jl::InputTimeline> t = jl::ParseInputScript(script, &error);
        EXPECT_TRUE(t) << error;
        player.emplace(t ? std::move(*t) : jl::InputTimeline{});
    }
    void Play(int frames, jl::ReplayRecorder* recorder = nullptr) {
        for (int i = 0; i < frames; ++i) {
            const float dt = player->NextFrame();
            run.SetFrameTime(dt);
            run.Step();
            if (recorder) recorder->AfterFrame(dt);
        }
    }
    jl::HeadlessRunner run;
    std::optional<jl::InputPlayer> player;
};

// Runs jalan's own start-up and loop as the command line does; the state hash it printed.
std::string RunJalan(jl::GameOptions o) {
    FreshProcessState();
    return RunJalanHash(std::move(o));
}

}  // namespace

// 600 frames of driving: gas held on the pedal while the headlights, both indicators and the
// hazard lights are touched on the HUD and the keyboard steers; recorded, then replayed twice.
TEST(ReplayDrive, ARecordedDriveReplaysTwiceToTheRecordingsStateHash) {
    const Hud hud = FindHud();
    const std::string script = fmt::format(
        "from frame 10 to 420 touch {}      # the gas pedal, held\n"
        "at frame 60 touch {} for 3 frames  # headlights\n"
        "at frame 120 touch {} for 3 frames # left indicator\n"
        "from frame 150 to 260 hold left\n"
        "at frame 300 touch {} for 3 frames # hazard lights on\n"
        "at frame 360 touch {} for 3 frames # and off\n"
        "at frame 450 touch {} for 3 frames # right indicator\n"
        "from frame 470 to 520 hold space\n"
        "frames 600\n",
        Hud::Point(hud.maju), Hud::Point(hud.lampu), Hud::Point(hud.retingKiri),
        Hud::Point(hud.hazard), Hud::Point(hud.hazard), Hud::Point(hud.retingKanan));
    const std::string path = TempPath("drive.jrp");
    std::string recordedHash;
    {
        DrivePlayer drive(script);
        GameManager* gm = TheGameManager();
        ASSERT_TRUE(gm && gm->player) << "the Drive scene made no player vehicle";
        const jl::Vec3 start = gm->player->transform().position();
        jl::ReplayRecorder recorder;
        ASSERT_TRUE(recorder.Open(path, "Drive", 1));
        drive.Play(600, &recorder);
        ASSERT_TRUE(recorder.Close());
        // The touches did what they are for: the run shows real driving and lamp work.
        EXPECT_GT(jl::Distance(gm->player->transform().position(), start), 10.0f)
            << "it did not drive";
        EXPECT_TRUE(gm->isShowing) << "the headlight touch missed";
        EXPECT_TRUE(gm->isKanan && !gm->isKiri) << "the indicator touches missed";
        EXPECT_FALSE(gm->isHazard) << "the hazard touches missed";
        EXPECT_TRUE(gm->Reting->activeSelf());
        recordedHash = Hex(jl::StateHash(drive.run.world()));
    }
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("jalan-replay 1\n", 0), 0u);
    EXPECT_NE(text.find("\ne touch_down 1 "), std::string::npos) << "a second finger was used";
    EXPECT_NE(text.find("\ne key_down left\n"), std::string::npos);
    EXPECT_NE(text.find("\nend 600\n"), std::string::npos);

    jl::GameOptions replay;
    replay.replay = path;
    const std::string first = RunJalan(replay);
    const std::string second = RunJalan(replay);
    EXPECT_EQ(first, recordedHash);
    EXPECT_EQ(second, recordedHash);

    jl::GameOptions idle;  // the same scene left alone: the input made the difference
    idle.scene = "Drive";
    idle.frames = 600;
    EXPECT_NE(RunJalan(idle), recordedHash);
}

// A player touches the headlight button, then the parking button; later both again.
TEST(ReplayDrive, ScriptedHudTouchesWorkTheHeadlightsAndTheParkingBrake) {
    const Hud hud = FindHud();
    DrivePlayer drive(
        fmt::format("at frame 30 touch {}\n"
                    "at frame 60 touch {} for 2 frames\n"
                    "at frame 120 touch {}\n"
                    "at frame 150 touch {}\n",
                    Hud::Point(hud.lampu), Hud::Point(hud.parkir), Hud::Point(hud.lampu),
                    Hud::Point(hud.parkir)));
    drive.Play(1);  // the controller takes the vehicle's parts at its start
    GameManager* gm = TheGameManager();
    ASSERT_TRUE(gm && gm->vehicleLamp && gm->m_vehicle) << "the Drive scene made no vehicle";
    const VehicleLamp& lamp = *gm->vehicleLamp;
    ASSERT_TRUE(lamp.LampuDepan && lamp.LampuBelakang && lamp.LampuBelakangG &&
                lamp.LampuNyalaDepan && lamp.LampuNyalaBelakang);
    auto lamps = [&] {
        std::string s;
        for (const jl::Renderer* r : {lamp.LampuDepan, lamp.LampuBelakang, lamp.LampuBelakangG}) {
            const jl::Material* m = r->sharedMaterial();
            s += m == lamp.LampuPutih   ? "W"
                 : m == lamp.LampuMerah ? "R"
                 : m == lamp.LampuMati  ? "-"
                                        : "?";
        }
        s += lamp.LampuNyalaDepan->activeSelf() ? "+" : "_";
        s += lamp.LampuNyalaBelakang->activeSelf() ? "+" : "_";
        return s;
    };
    auto parked = [&] {
        return std::string(gm->RemStatus ? "P" : "-") + (gm->ReverseGear ? "P" : "-") +
               (gm->m_vehicle->handbrakeInput == 1 ? "H" : "-");
    };

    drive.Play(29);  // up to the frame before the first touch
    EXPECT_EQ(lamps(), "---__");
    EXPECT_EQ(parked(), "---");

    drive.Play(30);  // headlights pressed and let go
    EXPECT_EQ(lamps(), "WRR++") << "front white, rear red, both light objects on";
    EXPECT_TRUE(GameManager::LampuOn);
    EXPECT_EQ(gm->IndLampu->color, jl::Color(1, 1, 1, 1));
    EXPECT_EQ(parked(), "---");

    drive.Play(30);  // parking pressed, held two frames, let go
    EXPECT_EQ(parked(), "PPH");
    EXPECT_EQ(gm->IndParkir->color, jl::Color(1, 0, 0, 1));
    EXPECT_EQ(gm->ParkingTarget->sprite, gm->Parking_On);
    EXPECT_EQ(lamps(), "WRR++") << "parking leaves the lamps alone";

    drive.Play(60);  // headlights off again
    EXPECT_EQ(lamps(), "---__");
    EXPECT_FALSE(GameManager::LampuOn);
    EXPECT_EQ(parked(), "PPH");

    drive.Play(60);  // parking released
    EXPECT_EQ(gm->RemStatus, false);
    EXPECT_EQ(gm->ReverseGear, false);
    EXPECT_EQ(gm->ParkingTarget->sprite, gm->Parking_Off);
    EXPECT_LT(gm->m_vehicle->handbrakeInput, 1.0f) << "the handbrake stayed on";
}

// The command line: a run with --script and --record, then --replay of what it wrote, print one
// state hash; bad files end the run before it starts, with the reason logged.
TEST(ReplayCommandLine, ARecordingRunAndItsReplayPrintTheSameHash) {
    const std::string script = TempPath("cli.txt");
    const std::string recording = TempPath("cli.jrp");
    WriteFile(script,
              "# steer and brake a little\n"
              "from frame 5 to 60 hold up\n"
              "from frame 20 to 40 hold right\n"
              "at frame 50 press space for 10 frames\n"
              "frames 120\n");
    jl::GameOptions recordRun;
    recordRun.scene = "Drive";
    recordRun.script = script;
    recordRun.record = recording;
    const std::string recorded = RunJalan(recordRun);
    jl::GameOptions replay;
    replay.replay = recording;
    EXPECT_EQ(RunJalan(replay), recorded);
    replay.frames = 60;  // --frames cuts a replay short
    EXPECT_NE(RunJalan(replay), recorded);
}

TEST(ReplayCommandLine, BadInputFilesStopTheRunWithTheReasonLogged) {
    const std::string newer = TempPath("cli_newer.jrp");
    WriteFile(newer, "jalan-replay 2\nscene Drive\n");
    const std::string broken = TempPath("cli_broken.txt");
    WriteFile(broken, "at frame 3 press l\nat frame x touch 1,2\n");
    jl::LogCapture cap;
    jl::GameOptions o;
    o.headless = true;
    o.memoryPrefs = true;
    o.replay = newer;
    EXPECT_EQ(jl::RunGame(o), 2);
    EXPECT_TRUE(
        cap.Contains("Refused recording " + newer + ": line 1: recording format version 2"));
    o.replay.clear();
    o.script = broken;
    EXPECT_EQ(jl::RunGame(o), 2);
    EXPECT_TRUE(cap.Contains("Refused input script " + broken + ": line 2: expected 'at frame N"));
    o.replay = newer;
    EXPECT_EQ(jl::RunGame(o), 2);
    EXPECT_TRUE(cap.Contains("--replay and --script cannot be used together"));
    o.replay.clear();
    o.script.clear();
    o.record = "/nonexistent-dir/x.jrp";
    o.frames = 1;
    EXPECT_EQ(jl::RunGame(o), 1);
    EXPECT_TRUE(cap.Contains("Cannot write the recording /nonexistent-dir/x.jrp"));
}

// Command lines a person or a test harness might get wrong: each is refused before the game
// starts, with one line naming the fault, and exit code 2.
TEST(ReplayCommandLine, RefusedCommandLinesExitWithCode2NamingTheFault) {
    const std::string missingScene = TempPath("cli_missing_scene.jrp");
    WriteFile(missingScene, "jalan-replay 1\nbuild 0.1.0\nscene NoSuchScene\nseed 1\nf 0.1\nend 1\n");
    const std::string escapingScript = TempPath("cli_escaping.txt");
    WriteFile(escapingScript, "# try to leave the assets\nscene ../../../etc/x\n");
    struct Case {
        const char* what;
        void (*set)(jl::GameOptions&, const std::string& replay, const std::string& script);
        std::string message;
    };
    const Case cases[] = {
        {"nan frame time", [](auto& o, auto&, auto&) { o.frameTime = std::nanf(""); },
         "--frame-time nan: seconds above 0, at most 1"},
        {"infinite frame time", [](auto& o, auto&, auto&) { o.frameTime = INFINITY; },
         "--frame-time inf: seconds above 0, at most 1"},
        {"negative frame time", [](auto& o, auto&, auto&) { o.frameTime = -0.5f; },
         "--frame-time -0.5: seconds above 0, at most 1"},
        {"negative frames", [](auto& o, auto&, auto&) { o.frames = -3; }, "--frames -3: 0 or more"},
        {"zero width", [](auto& o, auto&, auto&) { o.width = 0; },
         "--width 0 --height 720: pixels from 1 to 16384"},
        {"scene leaving the assets", [](auto& o, auto&, auto&) { o.scene = "../../x"; },
         "--scene '../../x': not a scene name"},
        {"missing scene", [](auto& o, auto&, auto&) { o.scene = "NoSuchScene"; },
         "--scene NoSuchScene: no such scene (no scenes/NoSuchScene.json under"},
        {"replay of a missing scene", [](auto& o, auto& replay, auto&) { o.replay = replay; },
         "Refused recording " + missingScene +
             ": line 3: scene 'NoSuchScene' does not exist (no scenes/NoSuchScene.json under"},
        {"script leaving the assets", [](auto& o, auto&, auto& script) { o.script = script; },
         "Refused input script " + escapingScript +
             ": line 2: scene: '../../../etc/x' is not a scene name"},
    };
    for (const Case& c : cases) {
        jl::GameOptions o;
        o.headless = true;
        o.memoryPrefs = true;
        o.frames = 1;
        c.set(o, missingScene, escapingScript);
        jl::LogCapture cap;
        EXPECT_EQ(jl::RunGame(o), 2) << c.what;
        EXPECT_EQ(cap.Count(c.message), 1) << c.what << ": expected " << c.message << "\ngot "
                                           << (cap.lines().empty() ? "" : cap.lines().back().text);
    }
}

// `timeout` and Ctrl-C stop a run that would otherwise go on for ever: the frame in progress
// ends, the recording is finished and the exit code tells which signal it was.
TEST(ReplayCommandLine, SigtermAndSigintStopAHeadlessRun) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string recording = TempPath("cli_signal.jrp");
        jl::GameOptions o;
        o.headless = true;
        o.memoryPrefs = true;
        o.scene = "RenderTest";  // no component keeps a record of its frames: flat memory
        o.record = recording;     // frames 0: until stopped
        // The signal goes once the run has put in its own handler: before that it would kill
        // the test (or, ignored as in a background shell, be lost), however long the start-up
        // takes on a loaded machine.
        std::thread stopper([signal] {
            struct sigaction now = {};
            for (;;) {
                sigaction(signal, nullptr, &now);
                if (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::raise(signal);
        });
        jl::LogCapture cap;
        EXPECT_EQ(jl::RunGame(o), 128 + signal);
        stopper.join();
        EXPECT_TRUE(cap.Contains(fmt::format("Stopped by signal {} after", signal)));
        std::string error;
        EXPECT_TRUE(jl::ParseReplay(ReadFile(recording), &error)) << error;
    }
}
