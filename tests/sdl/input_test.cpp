// The input service fed through InputEvents (as devices, scripts and replays feed it): keys across
// frames, touches and the mouse as touch 0, joystick button names, axes, the accelerometer and
// its emulation, and the event stream's text form.
#include "platform/input.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/log.h"

using namespace jl;
using T = InputEvent::Type;

namespace {

// Only queues the event. Nothing the Input getters return changes until the next run.Step, so each
// test pushes first, steps, then checks.
void Push(const InputEvent& e) {
    InputEvents::Push(e);
}
void Key(const char* name, bool down) {
    Push(InputEvent::Key(name, down));
}
void TouchEv(T type, int finger, Vec2 at) {
    Push(InputEvent::Touch(type, finger, at));
}

// A new engine for each test, with frames of 0.02 s. The expected times, angles and axis values
// below are frame counts times that.
class InputTest : public ::testing::Test {
protected:
    HeadlessRunner run{1 / 50.f};
};

TEST_F(InputTest, KeysGoDownStayHeldAndGoUpAcrossFrames) {
    Key("C", true);  // names are case-insensitive
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyDown("c"));
    EXPECT_TRUE(Input::GetKey("c"));
    EXPECT_FALSE(Input::GetKeyUp("c"));
    // anyKeyDown follows the edge and anyKey the held state, in the same way as GetKeyDown and
    // GetKey.
    EXPECT_TRUE(Input::anyKeyDown());
    run.Step(1);
    EXPECT_FALSE(Input::GetKeyDown("c")) << "only in the frame it went down";
    EXPECT_TRUE(Input::GetKey("C"));
    EXPECT_TRUE(Input::anyKey());
    Key("c", true);  // a repeated down changes nothing
    run.Step(1);
    EXPECT_FALSE(Input::GetKeyDown("c"));
    Key("c", false);
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyUp("c"));
    EXPECT_FALSE(Input::GetKey("c"));
    run.Step(1);
    EXPECT_FALSE(Input::GetKeyUp("c"));
    EXPECT_FALSE(Input::anyKey());
}

// Down and up are recorded as each event is applied. Comparing only the held state at the end of
// two frames would miss this press, as the key is up in both.
TEST_F(InputTest, PressAndReleaseInOneFrameStillCountAsDownAndUp) {
    Key("left shift", true);
    Key("left shift", false);
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyDown("left shift"));
    EXPECT_TRUE(Input::GetKeyUp("left shift"));
    EXPECT_FALSE(Input::GetKey("left shift"));
}

// "joystick button N" stands for all joysticks together: it goes down with the first one to press
// N and up only when the last one lets go.
TEST_F(InputTest, JoystickButtonsByNumberAndForAnyJoystick) {
    InputEvent added;
    added.type = T::JoystickAdded;
    added.id = 1;
    added.key = "pad one";
    Push(added);
    added.id = 2;
    added.key = "pad two";
    Push(added);
    // Different buttons on the two pads, so that a press credited to the wrong joystick shows up
    // in the checks below.
    Push(InputEvent::JoystickButton(1, 10, true));
    Push(InputEvent::JoystickButton(2, 7, true));
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyDown("joystick 1 button 10"));
    EXPECT_TRUE(Input::GetKeyDown("joystick 2 button 7"));
    EXPECT_FALSE(Input::GetKey("joystick 1 button 7"));
    EXPECT_TRUE(Input::GetKeyDown("joystick button 7"));
    EXPECT_TRUE(Input::GetJoystickButton(2, ControllerButton::Start));
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"pad one", "pad two"}));

    Push(InputEvent::JoystickButton(1, 7, true));  // a second joystick holds button 7 too
    run.Step(1);
    EXPECT_FALSE(Input::GetKeyDown("joystick button 7")) << "already held by joystick 2";
    Push(InputEvent::JoystickButton(2, 7, false));
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyUp("joystick 2 button 7"));
    EXPECT_FALSE(Input::GetKeyUp("joystick button 7")) << "joystick 1 still holds it";

    InputEvent removed;
    removed.type = T::JoystickRemoved;
    removed.id = 1;
    // Joystick 1 still holds buttons 10 and 7 at this point. Joystick 2 has already released 7, so
    // the removal also ends the shared "joystick button 7".
    Push(removed);
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyUp("joystick 1 button 10")) << "unplugging lets go";
    EXPECT_TRUE(Input::GetKeyUp("joystick button 7"));
    // The slot of the removed pad stays as an empty name. Erasing it would shift "pad two" to
    // number 1 and change which joystick its button names mean.
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"", "pad two"}));

    // The id must be refused before it is used as a size: the name list stays at two entries and
    // the button isn't counted for the shared name either.
    Push(InputEvent::JoystickButton(100000000, 1, true));  // from a bad script: ignored
    run.Step(1);
    EXPECT_EQ(Input::GetJoystickNames().size(), 2u);
    EXPECT_FALSE(Input::GetKey("joystick button 1"));
}

TEST_F(InputTest, MouseIsTouchZeroWithPhasesDeltasAndTimes) {
    const float dt = 1 / 50.f;
    Push(InputEvent::Mouse(T::MouseDown, {100, 200}, 0));
    run.Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vec2(100, 200));
    // A touch that has just begun has no earlier change to measure from.
    EXPECT_EQ(t.deltaTime, 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 200));

    // Two still frames make 2 * 0.02 = 0.04 s since the touch began.
    run.Step(2);  // held still
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vec2(0));
    EXPECT_NEAR(t.deltaTime, 2 * dt, 1e-5f) << "time since the last change";

    Push(InputEvent::Mouse(T::MouseMove, {130, 190}));
    Push(InputEvent::Mouse(T::MouseMove, {160, 180}));
    run.Step(1);
    // The delta runs from the position of the last frame, (100, 200), to the final (160, 180), not
    // from the first move of this frame. The time covers the two still frames and this one, 0.06
    // s.
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.deltaPosition, Vec2(60, -20)) << "both moves of the frame";
    EXPECT_NEAR(t.deltaTime, 3 * dt, 1e-5f);
    Push(InputEvent::Mouse(T::MouseMove, {170, 180}));
    run.Step(1);
    // The frame before also moved, so the time since the last change is back to a single frame.
    EXPECT_NEAR(Input::GetTouch(0).deltaTime, dt, 1e-5f);

    Push(InputEvent::Mouse(T::MouseUp, {170, 180}, 0));
    run.Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An ended touch is listed for one frame, so that the game can see its phase, and is then
    // removed.
    run.Step(1);
    EXPECT_EQ(Input::touchCount(), 0);

    Push(InputEvent::Mouse(T::MouseMove, {300, 300}));  // hovering is no touch
    run.Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vec2(300, 300));
}

TEST_F(InputTest, TwoFingersForAPinch) {
    TouchEv(T::TouchDown, 0, {400, 300});
    TouchEv(T::TouchDown, 1, {600, 300});
    run.Step(1);
    ASSERT_EQ(Input::touchCount(), 2);
    TouchEv(T::TouchMove, 0, {420, 300});
    TouchEv(T::TouchMove, 1, {580, 300});
    run.Step(1);
    const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    EXPECT_EQ(a.fingerId, 0);
    EXPECT_EQ(b.fingerId, 1);
    // Taking the delta off each position gives back the last frame's distance, 600 - 400 = 200,
    // against 580 - 420 = 160 now. This is how a pinch can be measured from one frame alone,
    // without remembering touches; it needs both deltas to cover the same frame.
    const float before = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    const float now = glm::distance(a.position, b.position);
    EXPECT_EQ(before, 200);
    EXPECT_EQ(now, 160);
    TouchEv(T::TouchUp, 1, {580, 300});
    run.Step(1);
    // Finger 0 had no event in this frame, so it turns Stationary although the other finger
    // changed.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    run.Step(1);
    EXPECT_EQ(Input::touchCount(), 1);
}

// A touch has one phase per frame, so when down and up arrive together the end is held back for
// the next frame. Otherwise a game that looks for Began would miss the tap.
TEST_F(InputTest, AQuickTapShowsBeganThenEnded) {
    TouchEv(T::TouchDown, 3, {10, 10});
    TouchEv(T::TouchMove, 3, {12, 10});
    TouchEv(T::TouchUp, 3, {15, 10});
    run.Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The move is merged into the Began frame, but the release position (15, 10) waits with the
    // end. The next frame therefore shows a delta of 15 - 12 = 3.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(12, 10));
    run.Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(15, 10));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(3, 0));
    run.Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, RealFingersTakeOverFromTheMouse) {
    Push(InputEvent::Mouse(T::MouseDown, {100, 100}, 0));
    run.Step(1);
    TouchEv(T::TouchDown, 0, {500, 500});
    run.Step(1);
    // For one frame both are listed: the mouse's touch, canceled so that the game drops whatever
    // it was dragging, and the finger that replaces it.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(500, 500));
    // The mouse button was never released, so this move would drag a touch if the mouse were still
    // acting as one.
    Push(InputEvent::Mouse(T::MouseMove, {200, 200}));
    run.Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(500, 500)) << "the mouse no longer moves it";
}

TEST_F(InputTest, LosingFocusLetsGoOfEverything) {
    Key("w", true);
    TouchEv(T::TouchDown, 0, {50, 50});
    // No JoystickAdded came for this joystick; its button is tracked all the same.
    Push(InputEvent::JoystickButton(1, 0, true));
    // Two steps take the presses past their first frame, so plain held state is what gets
    // released.
    run.Step(2);
    InputEvent lost;
    lost.type = T::FocusLost;
    Push(lost);
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyUp("w"));
    EXPECT_TRUE(Input::GetKeyUp("joystick 1 button 0"));
    // Canceled rather than Ended, so a game can tell a lost touch from a finger lifted on purpose.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, AccelerometerEmulatedFromKeysUntilASensorReports) {
    EXPECT_EQ(Input::acceleration(), Vec3(0, -1, 0)) << "upright, not tilted";
    Key("k", true);
    run.Step(10);  // 0.2 s at 180°/s: 36° to the right
    Vec3 a = Input::acceleration();
    // atan2(x, -y) is the tilt from upright: 0 for (0, -1, 0) and positive to the right.
    EXPECT_NEAR(std::atan2(a.x, -a.y) * kRad2Deg, 36, 1e-3f);
    // Another 50 frames would add 180° if the tilt had no limit.
    run.Step(50);
    a = Input::acceleration();
    EXPECT_NEAR(std::atan2(a.x, -a.y) * kRad2Deg, 60, 1e-3f) << "tilts no further";
    Key("k", false);
    Key("j", true);
    // From 60 to -60 is 120°, which takes about 0.67 s or 34 frames at 180°/s, so 40 frames are
    // enough to reach the other limit.
    run.Step(40);
    a = Input::acceleration();
    EXPECT_NEAR(std::atan2(a.x, -a.y) * kRad2Deg, -60, 1e-3f);
    Key("j", false);
    // 0.4 s with no key held; at the same rate 60° needs about 0.33 s.
    run.Step(20);
    EXPECT_NEAR(Input::acceleration().x, 0, 1e-6f) << "springs back";

    Push(InputEvent::Accelerometer({0.707f, -0.707f, 0}));
    run.Step(1);
    // The reading passes through exactly as reported, without being scaled to length 1.
    EXPECT_EQ(Input::acceleration(), Vec3(0.707f, -0.707f, 0));
    // Five frames of this key would tilt the emulated value by 18°, so any mixing of the two
    // sources would show.
    Key("k", true);
    run.Step(5);
    EXPECT_EQ(Input::acceleration(), Vec3(0.707f, -0.707f, 0)) << "a real sensor wins";
}

TEST_F(InputTest, AxesFromKeysAndSticks) {
    Key("d", true);
    run.Step(5);  // 0.1 s at 3 units a second
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    // The raw axis jumps straight to the key's value while GetAxis climbs towards it.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    Key("d", false);
    Key("left", true);
    run.Step(1);
    // Turning to the opposite key first drops the 0.3 to zero and then takes one frame's step, -3
    // * 0.02 = -0.06. Easing back from 0.3 would give 0.24.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.06f, 1e-5f) << "snaps through zero";
    Key("left", false);
    // One second without keys is ample for 0.06 to fall back, and it must stop at exactly 0 rather
    // than swing around it.
    run.Step(50);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);

    Push(InputEvent::JoystickAxis(1, int(ControllerAxis::LeftY), -0.8f));  // stick pushed up
    // The axis values come before the JoystickAdded of their own joystick and must still count.
    Push(InputEvent::JoystickAxis(1, int(ControllerAxis::LeftX), 0.1f));   // inside dead zone
    InputEvent added;
    added.type = T::JoystickAdded;
    added.id = 1;
    added.key = "pad";
    Push(added);
    run.Step(1);
    // Pushing the stick up reads negative but Vertical counts up as positive, so the axis flips
    // the sign; GetJoystickAxis below keeps the raw one. Outside the dead zone the value isn't
    // rescaled, so 0.8 stays 0.8.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.8f, 1e-6f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_NEAR(Input::GetJoystickAxis(1, ControllerAxis::LeftY), -0.8f, 1e-6f);

    Push(InputEvent::JoystickButton(1, int(ControllerButton::A), true));
    run.Step(1);
    // Full value after a single frame, with no climb like that of the d key.
    EXPECT_EQ(Input::GetAxis("Jump"), 1);

    LogCapture cap;
    // Asked twice on purpose: an unknown axis gives 0 both times but is logged only once.
    EXPECT_EQ(Input::GetAxis("Sideways"), 0);
    EXPECT_EQ(Input::GetAxis("Sideways"), 0);
    EXPECT_EQ(cap.Count("Input axis Sideways is not set up"), 1);
    EXPECT_TRUE(Input::HasAxis("Vertical"));
    EXPECT_FALSE(Input::HasAxis("Sideways"));
}

TEST_F(InputTest, InjectedEventsApplyInTheNextInputPhaseInOrder) {
    Key("a", true);
    Push(InputEvent::Mouse(T::MouseWheel, {0, 2}));
    EXPECT_EQ(InputEvents::pending(), 2u);
    EXPECT_FALSE(Input::GetKey("a")) << "not before the Input phase";
    run.Step(1);
    EXPECT_EQ(InputEvents::pending(), 0u);
    ASSERT_EQ(InputEvents::applied().size(), 2u);
    EXPECT_EQ(InputEvents::applied()[0], InputEvent::Key("a", true));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 2));
    run.Step(1);
    EXPECT_TRUE(InputEvents::applied().empty());
    // The scroll belongs to a single frame and is cleared without any event, unlike a held key.
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0));

    InputEvents::SetDevicesMuted(true);  // a replay plays: the real devices are ignored
    InputEvents::PushDevice(InputEvent::Key("b", true));
    // Muting stops only what comes in through PushDevice. Push is the way in for replays and
    // scripts, so it has to stay open.
    InputEvents::Push(InputEvent::Key("c", true));
    run.Step(1);
    EXPECT_FALSE(Input::GetKey("b"));
    EXPECT_TRUE(Input::GetKey("c"));
}

// InputEvents is reached through static calls, so its state could outlive an engine. The first
// engine leaves behind one of each kind: a held key, a queued event and the muted flag.
TEST(InputEngine, NothingLeaksIntoTheNextEngine) {
    {
        HeadlessRunner run(1 / 60.f);
        InputEvents::SetDevicesMuted(true);
        Key("x", true);
        run.Step(1);
        Key("y", true);  // still queued when the engine goes
    }
    // Checked while no engine exists, so the clean-up must come from the end of the old engine and
    // not from the start of the next.
    EXPECT_EQ(InputEvents::pending(), 0u);
    EXPECT_FALSE(InputEvents::devicesMuted());
    HeadlessRunner run(1 / 60.f);
    run.Step(1);
    EXPECT_FALSE(Input::GetKey("x"));
    EXPECT_FALSE(Input::GetKey("y"));
}

TEST(InputText, EveryEventReadsBackAsWritten) {
    InputEvent added;
    added.type = T::JoystickAdded;
    added.id = 2;
    added.key = "Xbox 360 Controller";
    InputEvent leave, lost;
    leave.type = T::MouseLeave;
    lost.type = T::FocusLost;
    // The odd fractions (0.1, 1/3, 2/3, -0.123456789, 1e-7) read back equal only if enough digits
    // are written, and the names with spaces only if the name takes the rest of the line.
    const InputEvent events[] = {
        InputEvent::Key("left shift", true),
        InputEvent::Key("f11", false),
        InputEvent::Mouse(T::MouseMove, {640.25f, 0.1f}),
        InputEvent::Mouse(T::MouseDown, {1, 2}, 1),
        InputEvent::Mouse(T::MouseUp, {3, 4}, 0),
        InputEvent::Mouse(T::MouseWheel, {0, -1.5f}),
        leave,
        InputEvent::Touch(T::TouchDown, 0, {640, 360}),
        InputEvent::Touch(T::TouchMove, 1, {1.0f / 3, 2.0f / 3}),
        InputEvent::Touch(T::TouchUp, 1, {7, 8}),
        InputEvent::Touch(T::TouchCancel, 2, {9, 10}),
        added,
        [] {
            InputEvent e;
            e.type = T::JoystickRemoved;
            e.id = 2;
            return e;
        }(),
        InputEvent::JoystickButton(1, 10, true),
        InputEvent::JoystickButton(2, 7, false),
        InputEvent::JoystickAxis(1, 5, -0.123456789f),
        InputEvent::Accelerometer({0.5f, -0.8660254f, 1e-7f}),
        lost,
    };
    for (const InputEvent& e : events) {
        const std::string line = FormatInputEvent(e);
        InputEvent back;
        std::string error;
        ASSERT_TRUE(ParseInputEvent(line, back, &error)) << line << ": " << error;
        EXPECT_EQ(back, e) << line;
    }
    // A round trip alone would still pass if writer and reader changed together. These two lines
    // pin the text itself, on which already recorded streams depend.
    EXPECT_EQ(FormatInputEvent(InputEvent::Touch(T::TouchDown, 0, {640, 360})),
              "touch_down 0 640 360");
    EXPECT_EQ(FormatInputEvent(InputEvent::Key("left shift", true)), "key_down left shift");
}

TEST(InputText, MalformedLinesAreRefusedWithAReason) {
    // Arguments are counted from 1 after the event's word, so "touch_down 0 640" lacks number 3,
    // the y. A number must use up its whole word, be finite and fit its type: 99999999999 is too
    // big for a 32-bit finger id.
    const std::pair<const char*, const char*> cases[] = {
        {"", "unknown input event ''"},
        {"jump 1", "unknown input event 'jump'"},
        {"key_down", "key_down: missing name"},
        {"touch_down 0 640", "touch_down: missing argument 3"},
        {"touch_down zero 640 360", "touch_down: bad number 'zero'"},
        {"touch_down 0 640 360 9", "touch_down: unexpected '9'"},
        {"accel nan 0 0", "accel: bad number 'nan'"},
        {"joystick_axis 1 2 0.5x", "joystick_axis: bad number '0.5x'"},
        {"touch_down 99999999999 1 1", "touch_down: bad number '99999999999'"},
    };
    for (auto [line, reason] : cases) {
        // A recognisable value, to show that a failed parse doesn't leave a half-filled event
        // behind.
        InputEvent e = InputEvent::Key("untouched", true);
        std::string error;
        EXPECT_FALSE(ParseInputEvent(line, e, &error)) << line;
        EXPECT_EQ(error, reason) << line;
        EXPECT_EQ(e, InputEvent::Key("untouched", true)) << "left as it was";
    }
    InputEvent e;
    // Blanks around the line and a Windows line ending are accepted, and the error argument may be
    // left out.
    EXPECT_TRUE(ParseInputEvent("  touch_up 1 2 3 \r\n", e));
    EXPECT_EQ(e, InputEvent::Touch(T::TouchUp, 1, {2, 3}));
}

}  // namespace
