// Recordings and input scripts: what the recorder writes reaches the input service again,
// frame by frame on the recorded frame times; scripts compile to the events a player's hands
// would make; bad files are refused with the line named.
#include "engine/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "replay_test_util.h"

using namespace replay_test;
using jl::InputEvent;
using T = jl::InputEvent::Type;

// Game code that makes input of its own, as an emulated gesture does: while "g" is held it
// moves a touch every frame.
class ReplayTestEcho : public jl::Component {
    JL_COMPONENT(ReplayTestEcho, jl::Component)
protected:
    // The branches are tried in order, so the frame in which g goes down queues a touch_down and
    // no move, and each later held frame queues exactly one move. Touch id 7 appears nowhere in
    // Session(), which lets the round-trip test tell this input from what the test pushed itself.
    void Update() override {
        if (jl::Input::GetKeyDown("g"))
            jl::InputEvents::Push(InputEvent::Touch(T::TouchDown, 7, {1, 1}));
        else if (jl::Input::GetKey("g"))
            jl::InputEvents::Push(InputEvent::Touch(T::TouchMove, 7, {float(++m_moves), 1}));
        else if (jl::Input::GetKeyUp("g"))
            jl::InputEvents::Push(InputEvent::Touch(T::TouchUp, 7, {0, 0}));
    }

private:
    // Gives each move its own x, so a frame lost or played twice in the replay shows up as a
    // different event text. Both runs create a new component, so the count starts from 0 in each.
    int m_moves = 0;
};
void ReplayTestEcho::Reflect(jl::TypeBuilder<ReplayTestEcho>&) {}
JL_REGISTER(ReplayTestEcho)

namespace {

// What the input service applied in one frame, and that frame's time.
struct FrameSeen {
    // Unscaled seconds, compared for exact equality in the round-trip test, so a frame time that
    // loses a bit on its way through the file fails.
    float dt;
    std::string events;
    bool operator==(const FrameSeen&) const = default;
};

// Joins the frame's applied events in their order, each closed by a bar. A quiet frame gives an
// empty string, and two frames compare equal only if the events, their values and their order all
// agree.
std::string Applied() {
    std::string s;
    for (const InputEvent& e : jl::InputEvents::applied()) s += jl::FormatInputEvent(e) + "|";
    return s;
}

// Reads what the last Step left in the clock and the input service, so it has to be called after
// each Step and before the next one.
FrameSeen Seen() {
    return {jl::Time::unscaledDeltaTime(), Applied()};
}

// Called in both the recording and the replaying run, since the echo's own events come back only
// if the same game code runs again.
void AddEcho() {
    jl::GameObject::Create("echo")->AddComponent<ReplayTestEcho>();
}

// Input of every kind, on uneven frame times, with quiet stretches between.
std::vector<std::pair<float, std::vector<InputEvent>>> Session() {
    // These two events are filled in field by field. The doubled spaces in the pad's name test
    // that a name survives being written into a line of words: splitting and joining it again
    // would shrink them to one.
    InputEvent added;
    added.type = T::JoystickAdded;
    added.id = 1;
    added.key = "Pad  with  spaces";
    InputEvent focus;
    focus.type = T::FocusLost;
    const float odd = 0.1f;  // not exact in binary: must still read back to the same float
    // Nine frames. Key g goes down in frame 0 and up in frame 6, so the echo is at work while
    // touch 0, the mouse and the joystick send their own events. Frame 6 has a frame time of zero,
    // which must be recorded and replayed like the others.
    return {
        {1 / 60.f, {InputEvent::Key("left shift", true), InputEvent::Key("g", true)}},
        {1 / 60.f, {}},
        {1 / 60.f, {}},
        {0.0123f, {InputEvent::Touch(T::TouchDown, 0, {640.25f, 599.5f}), added}},
        {1 / 30.f,
         {InputEvent::Touch(T::TouchMove, 0, {650, 600}), InputEvent::JoystickAxis(1, 0, -odd),
          InputEvent::JoystickButton(1, 3, true)}},
        {1 / 30.f,
         {InputEvent::Mouse(T::MouseMove, {odd, 719}),
          InputEvent::Mouse(T::MouseDown, {odd, 719}, 1),
          InputEvent::Mouse(T::MouseWheel, {0, -1.5f})}},
        {0, {InputEvent::Accelerometer({odd, -0.98f, 0.05f}), InputEvent::Key("g", false)}},
        {1 / 60.f, {focus}},
        {1 / 60.f, {}},
    };
}

}  // namespace

// A recorded session replayed gives the input service the same events in every frame, on the
// same frame times; what game code queued itself is not written, yet comes back because the
// replayed game queues it again.
TEST(Replay, RecordedInputReachesTheInputServiceAgainFrameByFrame) {
    const std::string path = TempPath("roundtrip.jrp");
    // One entry per frame from each run, compared index by index at the end.
    std::vector<FrameSeen> recorded, replayed;
    {
        // The block ends the first game and its recorder before the replay starts a second one, so
        // nothing but the file carries input from one run to the other.
        jl::HeadlessRunner run;
        AddEcho();
        jl::ReplayRecorder recorder;
        ASSERT_TRUE(recorder.Open(path, "Test", 7));
        for (const auto& [dt, events] : Session()) {
            // The events are queued before the Step that applies them. Pushed after it, they would
            // belong to the next frame and no longer go with this frame's dt.
            for (const InputEvent& e : events) jl::InputEvents::Push(e);
            run.SetFrameTime(dt);
            run.Step();
            // Comes after Step because the recorder takes down a frame that has already run,
            // together with the time it ran on.
            recorder.AfterFrame(dt);
            recorded.push_back(Seen());
        }
        // Has to succeed before the file is read back below, since a recording without its end
        // line is refused as truncated.
        ASSERT_TRUE(recorder.Close());
    }
    const std::string text = ReadFile(path);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with the header. Scene and seed are the values given to Open; the build line
    // is taken from the running program so that a new version does not break the test.
    EXPECT_EQ(text.rfind("jalan-replay 1\nbuild " + jl::Application::version() +
                             "\nscene Test\nseed 7\nscreen 1280 720\n",
                         0),
              0u)
        << text;
    // Id 7 belongs to the echo alone. If its touches were written, the replay would bring them
    // once from the file and once more from the echo.
    EXPECT_EQ(text.find("touch_down 7"), std::string::npos) << "game-made input was written";
    // Frames 0, 1 and 2 share the time 1/60 and only the first has events, so they become one line
    // with x3, and the events listed under it belong to frame 0. The nine digits are enough to
    // read back the same float.
    EXPECT_NE(text.find("f 0.016666668 x3\ne key_down left shift\ne key_down g\n"),
              std::string::npos)
        << "quiet frames are merged into the run of the frame before";

    std::optional<jl::InputTimeline> t = jl::LoadInputFile(path, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->scene, "Test");
    EXPECT_EQ(t->seed, 7u);
    // Counts frames and not runs: the merged x3 run adds three to the nine.
    EXPECT_EQ(t->frameCount(), int64_t(Session().size()));
    {
        jl::HeadlessRunner run;
        AddEcho();
        jl::InputPlayer player(*t);
        // Holds as soon as the player exists, before its first frame, so real devices cannot mix
        // into the replayed input.
        EXPECT_TRUE(jl::InputEvents::devicesMuted());
        for (size_t i = 0; i < recorded.size(); ++i) {
            // NextFrame does two things: it queues the events of the coming frame and returns its
            // time. It is therefore called exactly once per frame and before Step; a second call
            // would skip a frame.
            run.SetFrameTime(player.NextFrame());
            run.Step();
            replayed.push_back(Seen());
        }
    }
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        // Exact comparison of floats is meant here. Even a tiny rounding in the file would make
        // the replayed game drift away from the recorded one.
        EXPECT_EQ(replayed[i].dt, recorded[i].dt) << "frame " << i;
        EXPECT_EQ(replayed[i].events, recorded[i].events) << "frame " << i;
    }
    // Key g goes down in frame 0, the echo queues its touch during that frame's update, and the
    // input service applies it in frame 1. Without this check, two runs in which the echo did
    // nothing would also compare equal.
    EXPECT_NE(recorded[1].events.find("touch_down 7"), std::string::npos)
        << "the echo did not run, so the test shows nothing";
}

TEST(Replay, PlaybackPastTheEndKeepsTheLastFrameTimeAndBringsNothing) {
    const std::optional<jl::InputTimeline> t = jl::ParseReplay(
        "jalan-replay 1\nscene S\nseed 1\nf 0.02\ne key_down a\nf 0.05 x2\nend 3\n", nullptr);
    ASSERT_TRUE(t);
    jl::HeadlessRunner run;
    jl::InputPlayer player(*t);
    // The file holds three frames, 0.02 and twice 0.05. The last two values lie past its end and
    // repeat the final 0.05.
    const float expected[] = {0.02f, 0.05f, 0.05f, 0.05f, 0.05f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(player.NextFrame(), expected[i]) << i;
        // Looked at between NextFrame and Step, while the frame's events are still queued. The
        // single key_down belongs to frame 0; from then on the queue stays empty, which also shows
        // that Step drained it.
        EXPECT_EQ(jl::InputEvents::pending(), i == 0 ? 1u : 0u) << i;
        run.Step();
    }
}

// Positions belong to the screen they were taken on; another screen size scales them.
TEST(Replay, PositionsAreScaledToTheScreenInUse) {
    // The script's screen is half the runner's in both directions, so each coordinate doubles:
    // 320,90 becomes 640,180. The touch lasts two frames, so it is still down after the one frame
    // played here.
    const std::optional<jl::InputTimeline> t =
        jl::ParseInputScript("screen 640 360\nat frame 0 touch 320,90 for 2 frames\n", nullptr);
    ASSERT_TRUE(t);
    jl::HeadlessRunner run;  // 1280 × 720
    jl::InputPlayer player(*t);
    run.SetFrameTime(player.NextFrame());
    run.Step();
    ASSERT_EQ(jl::Input::touchCount(), 1);
    EXPECT_EQ(jl::Input::GetTouch(0).position, jl::Vec2(640, 180));
}

// --- refusals ---------------------------------------------------------------------------------

namespace {

// A small whole recording shared by the truncation and line-end tests. The x3 run covers frames 0
// to 2, the next frame line is frame 3 with two events, and the end line's 4 is the sum of both. A
// frame added here must be added to the end line too, or the text is refused.
const char* kGood =
    "jalan-replay 1\n"
    "build 0.1.0\n"
    "scene Drive\n"
    "seed 1\n"
    "screen 1280 720\n"
    "f 0.016666668 x3\n"
    "e touch_down 0 640 600\n"
    "f 0.016666668\n"
    "e touch_up 0 640 600\n"
    "e key_down left shift\n"
    "end 4\n";

}  // namespace

TEST(Replay, MalformedTruncatedAndNewerRecordingsAreRefusedNamingTheLine) {
    struct Case {
        // A std::string and not a C string, because one case holds a zero byte in the middle and
        // would otherwise be cut there.
        std::string text;
        const char* message;
    };
    const std::string head = "jalan-replay 1\nscene Drive\nseed 1\n";
    const Case cases[] = {
        {"", "line 1: empty file"},
        {"jalan-replay 2\nscene Drive\nseed 1\nf 1 x2\nend 2\n",
         "line 1: recording format version 2 is newer than this build reads (1)"},
        {"jalan-replay 99999999999999999999\n", "line 1: bad format version"},
        {"jalan-replay one\n", "line 1: bad format version 'one'"},
        {"at frame 30 press l\n", "line 1: not a jalan recording"},
        {"jalan-replay 1\nscene Drive\nseed x\n", "line 3: bad seed 'x'"},
        {"jalan-replay 1\nscene Drive\nwidth 3\n", "line 3: unknown line 'width'"},
        {"jalan-replay 1\nscene Drive\nscreen 0 720\n", "line 3: bad screen size"},
        {"jalan-replay 1\nf 0.1\nend 1\n", "line 2: frames before the scene and seed lines"},
        {head + "e key_down a\nf 1\nend 1\n", "line 4: an event before the first frame line"},
        {head + "f fast\nend 1\n", "line 4: bad frame time 'fast'"},
        {head + "f -0.1\nend 1\n", "line 4: bad frame time '-0.1'"},
        {head + "f nan\nend 1\n", "line 4: bad frame time 'nan'"},
        {head + "f 0.1 x0\nend 0\n", "line 4: bad frame count 'x0'"},
        {head + "f 0.1 x99999999999999\nend 1\n", "line 4: bad frame count"},
        {head + "f 0.1 12\nend 12\n", "line 4: bad frame count '12'"},
        {head + "f 0.1\ne key_dn a\nend 1\n", "line 5: unknown input event 'key_dn'"},
        {head + "f 0.1\ne touch_down 0 640\nend 1\n", "line 5: touch_down: missing argument 3"},
        {head + "f 0.1\ne touch_down 0 1e999 2\nend 1\n", "line 5: touch_down: bad number"},
        {head + "f 0.1\nwhat\nend 1\n", "line 5: unknown line 'what'"},
        {head + "f 0.1 x2\nend 3\n", "line 5: the end line counts 3 frames but 2 were recorded"},
        {head + "f 0.1\nend 1\nf 0.1\n", "line 6: text after the end line"},
        {head + "f 0.1\ne key_down a\n", "line 6: truncated"},
        {head + "f 0.1\ne key_down a", "line 6: truncated"},
        {head + std::string("f 0.1\n\0\x01garbage\n", 15), "byte 40 (line 5): not a text file"},
        // A run of months is refused, not capped.
        {head + "f 0.1 x999999999999\nend 999999999999\n",
         "line 4: bad frame count 'x999999999999' (expected xN, N from 1 to 5184000)"},
        {head + "f 0.1 x5184000\nf 0.1\nend 5184001\n", "line 5: more than 5184000 frames"},
        {head + "f 0.1\ne key_down lft\nend 1\n", "line 5: key_down: unknown key 'lft'"},
        {head + "f 0.1\ne key_up left shfit\nend 1\n", "line 5: key_up: unknown key 'left shfit'"},
        {head + "f 0.1\ne key_down " + std::string(5 << 20, 'a') + "\nend 1\n",
         "line 5: longer than 4096 bytes"},
        {head + "f 0.1\ne key_down " + std::string(4000, 'a') + "\nend 1\n",
         "line 5: key_down: unknown key 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...'"},
        {"jalan-replay 1\nscene ../../x\n", "line 2: scene: '../../x' is not a scene name"},
        {"jalan-replay 1\nscene /etc/passwd\n", "line 2: scene: '/etc/passwd' is not a scene name"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The text is cut to 200 characters for the failure output, since one of the cases is five
        // megabytes long.
        EXPECT_FALSE(jl::ParseReplay(c.text, &error)) << c.text.substr(0, 200);
        // Messages quote pieces of the input, so this holds them to a readable length however long
        // the bad line is.
        EXPECT_LT(error.size(), 200u);
        EXPECT_NE(error.find(c.message), std::string::npos)
            << "text:\n"
            << c.text.substr(0, 200) << "\nerror: " << error << "\nexpected: " << c.message;
    }
}

// A recording cut anywhere (a full disk, a killed game) is refused, never half played.
TEST(Replay, EveryTruncationOfARecordingIsRefused) {
    const std::string good = kGood;
    ASSERT_TRUE(jl::ParseReplay(good, nullptr));
    ASSERT_TRUE(jl::ParseReplay(good.substr(0, good.size() - 1), nullptr))
        << "only the final line end missing is still whole";
    // Runs from the empty text up to the one that lacks the last two bytes and so ends in "end "
    // without its count. The text lacking just the last byte is left out, as it was shown above to
    // be whole.
    for (size_t cut = 0; cut + 1 < good.size(); ++cut) {
        std::string error;
        EXPECT_FALSE(jl::ParseReplay(good.substr(0, cut), &error)) << "cut at byte " << cut;
        // Each cut must be reported by line, even when no text is left at all.
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

TEST(Replay, ARefusedFileIsLoggedOnceWithItsNameAndLine) {
    const std::string path = TempPath("newer.jrp");
    WriteFile(path, "jalan-replay 3\n");
    // Made before the load so that it catches what the load logs.
    jl::LogCapture cap;
    EXPECT_FALSE(jl::LoadInputFile(path, false));
    EXPECT_EQ(cap.Count("Refused recording " + path + ": line 1: recording format version 3"), 1);
    // A file that does not exist is a different case from one that is refused: it gets its own
    // message and no line number.
    EXPECT_FALSE(jl::LoadInputFile(TempPath("missing.jrp"), false));
    EXPECT_TRUE(cap.Contains("Cannot open recording " + TempPath("missing.jrp")));
}

TEST(Replay, CrlfLineEndsAreRead) {
    std::string text = kGood;
    // The insertion moves the line feed to at + 1, so the search goes on from at + 2. Starting at
    // at + 1 would find the same line feed again and never finish.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, "\r");
    std::string error;
    const std::optional<jl::InputTimeline> t = jl::ParseReplay(text, &error);
    ASSERT_TRUE(t) << error;
    // The carriage returns must leave no trace, above all in the key name "left shift", which runs
    // to the end of its line.
    EXPECT_EQ(Describe(*t),
              "0: touch_down 0 640 600; 3: touch_up 0 640 600, key_down left shift; frames 4");
}

// --- input scripts ------------------------------------------------------------------------------

TEST(InputScript, StatementsBecomeTheEventsOfAPlayersHands) {
    struct Case {
        const char* script;
        const char* timeline;
    };
    // A plain press lasts one frame: down in 3, up in 4, which makes five frames. A "from A to B"
    // range includes B, so holding from 1 to 3 releases in 4. A drag spreads its way evenly over
    // the range, 0 to 2 giving the start, the middle and the end point, then lifts in frame 3. A
    // "frames" line sets the length itself: it may add quiet frames, or end the script before a
    // release, as in the last case.
    const Case cases[] = {
        {"at frame 3 press L", "3: key_down l; 4: key_up l; frames 5"},
        {"at frame 2 press left shift for 3 frames",
         "2: key_down left shift; 5: key_up left shift; frames 6"},
        {"from frame 1 to 3 hold Up", "1: key_down up; 4: key_up up; frames 5"},
        {"at frame 0 press joystick 2 button 10",
         "0: joystick_button_down 2 10; 1: joystick_button_up 2 10; frames 2"},
        // A release and a press in one frame: the release first, so both presses count.
        {"at frame 1 press a\nat frame 2 press a",
         "1: key_down a; 2: key_up a, key_down a; 3: key_up a; frames 4"},
        {"at frame 40 touch 640,600 for 10 frames",
         "40: touch_down 0 640 600; 50: touch_up 0 640 600; frames 51"},
        {"at frame 0 touch 1.5, 2", "0: touch_down 0 1.5 2; 1: touch_up 0 1.5 2; frames 2"},
        // Fingers are numbered like a touch screen's: the lowest free one.
        {"from frame 0 to 9 touch 10,10\nat frame 2 touch 20,20\nat frame 5 touch 30,30",
         "0: touch_down 0 10 10; 2: touch_down 1 20 20; 3: touch_up 1 20 20; "
         "5: touch_down 1 30 30; 6: touch_up 1 30 30; 10: touch_up 0 10 10; frames 11"},
        {"from frame 0 to 2 drag 0,0 to 100,50",
         "0: touch_down 0 0 0; 1: touch_move 0 50 25; 2: touch_move 0 100 50; "
         "3: touch_up 0 100 50; frames 4"},
        {"at frame 1 click 5,6",
         "1: mouse_move 5 6, mouse_down 0 5 6; 2: mouse_up 0 5 6; frames 3"},
        {"at frame 0 accel 0.5,-0.8,0", "0: accel 0.5 -0.8 0; frames 1"},
        {"at frame 2 event joystick_axis 1 0 -0.5", "2: joystick_axis 1 0 -0.5; frames 3"},
        {"# only a comment\n\n   # and another", "frames 0"},
        {"frames 10 # long enough\nat frame 0 press a", "0: key_down a; 1: key_up a; frames 10"},
        {"at frame 8 press a\nframes 9", "8: key_down a; frames 9"},  // the release is past it
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<jl::InputTimeline> t = jl::ParseInputScript(c.script, &error);
        ASSERT_TRUE(t) << c.script << ": " << error;
        EXPECT_EQ(Describe(*t), c.timeline) << c.script;
    }
}

TEST(InputScript, HeaderLinesSetScreenSceneSeedAndFrameTime) {
    const std::optional<jl::InputTimeline> t = jl::ParseInputScript(
        "screen 800 600\nscene Showroom\nseed 42\nframe_time 0.02\nat frame 1 press a\n", nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->screenWidth, 800);
    EXPECT_EQ(t->screenHeight, 600);
    EXPECT_EQ(t->scene, "Showroom");
    EXPECT_EQ(t->seed, 42u);
    // The frame time holds for the whole script, so every run has to carry it.
    for (const jl::InputTimeline::Run& r : t->runs) EXPECT_EQ(r.dt, 0.02f);
    // The press in frame 1 is released in frame 2, which makes three frames.
    EXPECT_EQ(t->frameCount(), 3);
    // An empty script is valid. The screen falls back to a default size, while scene and seed stay
    // unset, so a caller can tell "not given" from a given value.
    const std::optional<jl::InputTimeline> plain = jl::ParseInputScript("", nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->screenWidth, 1280);
    EXPECT_EQ(plain->screenHeight, 720);
    EXPECT_FALSE(plain->scene);
    EXPECT_FALSE(plain->seed);
}

TEST(InputScript, MistakesAreRefusedNamingTheLine) {
    struct Case {
        // A std::string for the sake of the case with a zero byte: its length of 20 is given by
        // hand, and the bad byte follows the 18 characters of the statement at offset 18.
        std::string script;
        const char* message;
    };
    // Blank lines and comments count when lines are numbered. Key names are put in lower case
    // before they are looked up, so the error for "Spcae" quotes 'spcae'. The drag to frame
    // 5000000 is inside the frame limit and is refused for its number of events instead, while the
    // one to 100000000 already fails on the frame number.
    const Case cases[] = {
        {"at frame x press l", "line 1: expected 'at frame N ...'"},
        {"# fine\nat frame -1 press l", "line 2: expected 'at frame N ...'"},
        {"at frame 3 jump", "line 1: unknown action 'jump'"},
        {"at frame 3 press", "line 1: missing key name"},
        {"at frame 3 press l for 0 frames", "line 1: bad duration '0'"},
        {"at frame 3 press l for many frames", "line 1: bad duration 'many'"},
        {"from frame 5 to 2 hold a", "line 1: frame 2 comes before 5"},
        {"from frame 1 to 2 press a", "line 1: use 'hold' with 'from frame"},
        {"at frame 1 hold a", "line 1: use 'press' with 'at frame"},
        {"from frame 1 hold a", "line 1: expected 'from frame A to B ...'"},
        {"at frame 1 touch 5", "line 1: expected 'touch X,Y'"},
        {"at frame 1 touch 5,y", "line 1: expected 'touch X,Y'"},
        {"from frame 1 to 4 drag 1,1", "line 1: expected 'drag X1,Y1 to X2,Y2'"},
        {"at frame 1 press joystick one button 2", "line 1: expected 'joystick N button B'"},
        {"at frame 1 event key_dn a", "line 1: unknown input event 'key_dn'"},
        {"frames 10\n\nat frame 20 press a", "line 3: frame 20 is past the script's end"},
        {"screen 0 0", "line 1: bad screen size"},
        {"frame_time 0", "line 1: bad frame time '0'"},
        {"frames 0", "line 1: bad frame count '0'"},
        {"at frame 999999999999 press a",
         "line 1: frame 999999999999 is past the last a script may use (5184000)"},
        {"press a at frame 3", "line 1: unknown statement 'press'"},
        {std::string("at frame 1 press a\0b", 20), "byte 18 (line 1): not a text file"},
        // A drag expands into one event a frame: a long one is refused before it fills memory.
        {"from frame 0 to 100000000 drag 0,0 to 1280,720",
         "line 1: frame 100000000 is past the last a script may use (5184000)"},
        {"at frame 5 press a\nfrom frame 0 to 5000000 drag 0,0 to 1280,720",
         "line 2: the script makes more than 100000 input events"},
        {"at frame 3 press lft", "line 1: unknown key 'lft'"},
        {"from frame 1 to 9 hold Spcae", "line 1: unknown key 'spcae'"},
        {"at frame 1 event key_down escpae", "line 1: key_down: unknown key 'escpae'"},
        {"# a line of five megabytes\nat frame 1 press " + std::string(5 << 20, 'x'),
         "line 2: longer than 4096 bytes"},
        {"at frame 1 jump" + std::string(3000, '!'), "line 1: unknown action 'jump!!!!!"},
        {"scene ../../x", "line 1: scene: '../../x' is not a scene name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(jl::ParseInputScript(c.script, &error)) << c.script.substr(0, 200);
        // Also covers the five-megabyte line and the action with 3000 exclamation marks, whose
        // quote in the message has to be shortened.
        EXPECT_LT(error.size(), 200u);
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.script.substr(0, 200) << "\nerror: " << error << "\nexpected: " << c.message;
    }
}
