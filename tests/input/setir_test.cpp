// The on-screen steering wheel, turned by touches through the user interface.
#include "input/setir.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/input.h"
#include "scene/drive_test_util.h"

using drive_test::Build;
using drive_test::Find;
using jl::InputEvent;
using jl::InputEvents;

namespace {

const jl::Vec2 kCentre{180, 170};  // of the 300 × 300 wheel on a 1280 × 720 screen

// Fixture for one wheel in a full canvas with an event system. Tests push touches into the input
// queue and step frames, so the wheel is reached through the user interface, and they read the
// result from the static wheelAngle.
class Wheel : public ::testing::Test {
protected:
    void SetUp() override {
        drive_test::ResetGameState();
        Build(R"({ "name": "EventSystem", "components": [ { "type": "EventSystem" } ] },
          { "name": "Canvas", "components": [ { "type": "Canvas", "referenceResolution": [1280, 720] } ],
            "children": [
              { "name": "Kontrol", "components": [ { "type": "Setir", "setir": "#pic" } ],
                "children": [
                  { "id": "pic", "name": "Picture", "tag": "Setir", "components": [
                      { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                        "pivot": [0.5, 0.5], "anchoredPosition": [180, 170],
                        "sizeDelta": [300, 300] },
                      { "type": "Image", "sprite": "hud/wheel" },
                      { "type": "CanvasGroup" }, { "type": "EventTrigger" } ] } ] } ] })");
        run.Step(1);
        wheel = Find<Setir>("Kontrol");
    }
    // Sine gives x and cosine gives y because the angle starts at up and y grows upwards: 0 is
    // (180, 270) and 90 is (280, 170).
    static jl::Vec2 OnCircle(float degreesFromUp, float radius = 100) {
        const float r = degreesFromUp * jl::kDeg2Rad;  // clockwise from the screen's up
        return kCentre + jl::Vec2(std::sin(r), std::cos(r)) * radius;
    }
    // Each event gets a frame of its own, so successive moves reach the wheel one by one. The
    // finger id stays 0 throughout, which makes them one touch.
    void Touch(InputEvent::Type type, jl::Vec2 p) {
        InputEvents::Push(InputEvent::Touch(type, 0, p));
        run.Step(1);
    }
    // Presses at `from` degrees and drags clockwise (positive) or back by `turn` degrees.
    void Drag(float from, float turn, float step = 10) {
        // The finger stays down afterwards, so a test that needs the wheel let go calls Release.
        Touch(InputEvent::Type::TouchDown, OnCircle(from));
        // The count is cut to whole steps: a turn of 90 makes 9 moves, while 95 would also stop at
        // 90.
        const int n = static_cast<int>(std::fabs(turn) / step);
        for (int i = 1; i <= n; ++i)
            Touch(InputEvent::Type::TouchMove, OnCircle(from + std::copysign(step * i, turn)));
    }
    void Release(jl::Vec2 p) { Touch(InputEvent::Type::TouchUp, p); }
    float Opacity() const { return wheel->canvasGroup->alpha; }

    jl::HeadlessRunner run{1.0f / 60};
    Setir* wheel = nullptr;
};

}  // namespace

TEST_F(Wheel, StartsFromItsPictureAtRest) {
    EXPECT_NEAR(wheel->wheelCenter.x, kCentre.x, 0.5f);
    EXPECT_NEAR(wheel->wheelCenter.y, kCentre.y, 0.5f);
    EXPECT_FLOAT_EQ(Opacity(), 0.5f);
    EXPECT_NE(wheel->eventTrigger, nullptr);
}

TEST_F(Wheel, ClockwiseOnTheRightHalfTurnsRight) {
    Drag(10, 90);
    EXPECT_TRUE(wheel->isPressed());
    EXPECT_NEAR(Setir::wheelAngle, 90, 0.01f);
    EXPECT_FLOAT_EQ(Opacity(), 1);
    // Positive z rotation is counter-clockwise, so a wheel turned 90 clockwise reads 270 here.
    EXPECT_NEAR(wheel->setir->transform().localEulerAngles().z, 360 - Setir::wheelAngle, 0.1f);
    EXPECT_GT(Setir::GetInput(), 0.15f);
}

TEST_F(Wheel, ClockwiseOnTheLeftHalfMovingUpAlsoTurnsRight) {
    Drag(200, 120);  // from lower left up towards the top
    EXPECT_GT(Setir::wheelAngle, 100);
    const float turned = Setir::wheelAngle;
    Release(OnCircle(320));
    // The release frame has already sprung the wheel back by 10, so the margin of 40 can only be
    // met if this drag turns it too.
    Drag(290, -60);  // and counter-clockwise back down on the left
    EXPECT_LT(Setir::wheelAngle, turned - 40);
}

TEST_F(Wheel, StopsAtFiveHundredDegrees) {
    Drag(10, 720);  // two whole turns
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 500);
    EXPECT_FLOAT_EQ(Setir::GetInput(), 1);
    Release(OnCircle(10));
    // From 5 in steps of 10 the finger passes 5, -5, -15 and so on, never exactly 0 or 180. The
    // wheel needs about 990 degrees to get from one stop to the other, which 1440 covers.
    Drag(5, -1440);  // off the exact top and bottom, where the halves meet
    EXPECT_FLOAT_EQ(Setir::wheelAngle, -500);
    EXPECT_FLOAT_EQ(Setir::GetInput(), -1);
}

TEST_F(Wheel, LetGoItSpringsBackTenDegreesAFrame) {
    Drag(10, 720);
    InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchUp, 0, OnCircle(730)));
    run.Step(1);
    // The release frame itself counts as the first step back: 500 to 490, then 48 frames to 10 and
    // one more to 0.
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 490);
    EXPECT_FLOAT_EQ(Opacity(), 0.5f);
    run.Step(48);
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 10);
    run.Step(1);  // the 50th frame
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 0);
}

TEST_F(Wheel, SpringBackFromAnUnevenAngle) {
    Setir::wheelAngle = 25;
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        run.Step(1);
        seen.push_back(Setir::wheelAngle);
    }
    // The last step is cut short at 0 instead of overshooting to -5, and the wheel then rests
    // there.
    EXPECT_EQ(seen, (std::vector<float>{15, 5, 0, 0}));
    Setir::wheelAngle = -7;
    run.Step(1);
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 0);
}

TEST_F(Wheel, NotInteractableHeldStaysWhereItIs) {
    Drag(10, 60);
    wheel->Interactable = false;
    const float held = Setir::wheelAngle;
    // Carries on from 70, where the drag ended with the finger still down.
    for (int i = 1; i <= 6; ++i) Touch(InputEvent::Type::TouchMove, OnCircle(70 + 10 * i));
    EXPECT_FLOAT_EQ(Setir::wheelAngle, held);  // neither turns …
    run.Step(5);
    EXPECT_FLOAT_EQ(Setir::wheelAngle, held);  // … nor springs back
}

TEST_F(Wheel, DeadZoneMovesOnlyTheReference) {
    Drag(10, 30);
    const float before = Setir::wheelAngle;
    const jl::Vec2 inside = kCentre + jl::Vec2(-2, -3);
    Touch(InputEvent::Type::TouchMove, inside);
    EXPECT_FLOAT_EQ(Setir::wheelAngle, before);
    // Out again on the left half: the wheel turns by the angle from the dead-zone point, not
    // from where the finger was before it entered.
    Touch(InputEvent::Type::TouchMove, OnCircle(220));
    const float expected =
        before - (wheel->FingerAngle(OnCircle(220)) - wheel->FingerAngle(inside));
    EXPECT_NEAR(Setir::wheelAngle, expected, 0.01f);
    // The inside point lies about 213.7 degrees clockwise from up, so moving out to 220 is a turn
    // of some 6.3. Measured from the earlier finger position at 40 it would be 180.
    EXPECT_LT(std::fabs(Setir::wheelAngle - before), 10);
}

TEST_F(Wheel, ATapTooShortToDragLetsGo) {
    Setir::wheelAngle = 200;
    Touch(InputEvent::Type::TouchDown, OnCircle(45));
    EXPECT_TRUE(wheel->isPressed());
    Release(OnCircle(45));
    EXPECT_FALSE(wheel->isPressed());
    run.Step(1);
    EXPECT_LT(Setir::wheelAngle, 200);  // springing back again
}

TEST(WheelValue, InputIsTheAngleShareInThousandths) {
    struct Case {
        float angle, input;
        int whole;
    };
    // Input is angle / 500 rounded to the nearest thousandth: 123.4 gives 0.2468, hence 0.247. The
    // whole angle is rounded down instead, so -123.4 becomes -124 and -0.5 becomes -1.
    for (const Case c :
         {Case{250, 0.5f, 250}, Case{123.4f, 0.247f, 123}, Case{-123.4f, -0.247f, -124},
          Case{0.2f, 0, 0}, Case{-0.5f, -0.001f, -1}, Case{499.9f, 1.0f, 499}}) {
        Setir::wheelAngle = c.angle;
        EXPECT_FLOAT_EQ(Setir::GetInput(), c.input) << c.angle;
        EXPECT_EQ(Setir().GetAngle(), c.whole) << c.angle;
    }
    // The angle is static and would otherwise carry over into whatever test runs next.
    Setir::wheelAngle = 0;
}
