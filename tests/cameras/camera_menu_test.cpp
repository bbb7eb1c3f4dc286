// The showroom camera: drags, pinches, the pitch limits, the interface blocking touches, the
// self-spin, and the mouse-wheel pinch of the showroom scene.
#include "cameras/camera_menu.h"

#include <cmath>

#include "camera_test_util.h"
#include "cameras/wheel_pinch.h"

using namespace camera_test;

namespace {

// Input reaches the camera in two steps: a test pushes touch or wheel events into the queue, then
// run.Step(1) plays one frame of 1/60 s in which CameraMenu reacts. A test that skips Start has to
// set menu itself before it uses camera(), which goes through that pointer.
class Showroom : public ::testing::Test {
protected:
    // Both arguments are spliced into JSON, so a non-empty one must begin with a comma: fields
    // continues the CameraMenu component, more continues the list of objects after MenuCamera.
    void Start(const std::string& fields = "", const std::string& more = "") {
        Build(R"({ "id": "turntable", "name": "Turntable", "position": [0, 1, 0] },
          { "name": "MenuCamera", "position": [0, 3, -5], "rotation": [20, 0, 0],
            "components": [ { "type": "Camera" },
                            { "type": "CameraMenu", "target": "#turntable" )" +
              fields + R"( } ] })" + more);
        menu = Named("MenuCamera")->GetComponent<CameraMenu>();
        run.Step(1);
    }
    // Finger numbers restart at 0 on each call, so a gesture must pass its points in the same
    // order for down, move and up, or the fingers would swap.
    void Touch(jl::InputEvent::Type type, std::initializer_list<jl::Vec2> points) {
        int finger = 0;
        for (jl::Vec2 p : points) jl::InputEvents::Push(jl::InputEvent::Touch(type, finger++, p));
    }
    jl::Transform& camera() { return menu->transform(); }

    jl::HeadlessRunner run{1.0f / 60};
    CameraMenu* menu = nullptr;
};

TEST_F(Showroom, HundredPixelDragAtSixtyFpsAddsAboutFourPointSevenDegrees) {
    Start();
    Touch(jl::InputEvent::Type::TouchDown, {{400, 300}});
    run.Step(1);
    // The baseline is read after the touch-down frame, so the difference below holds the drag
    // alone.
    const float yaw0 = menu->rotationYAxis;
    Touch(jl::InputEvent::Type::TouchMove, {{500, 300}});
    run.Step(1);
    // With dt = 1/60 the factor is 0.01667 / 0.01767 ≈ 0.943, so 100 pixels × 0.943 × 0.05 give
    // about 4.72 degrees.
    const float k = (1 / 60.0f) / (1 / 60.0f + 0.001f);
    const float added = 100 * k * 0.05f;
    EXPECT_NEAR(added, 4.7f, 0.05f);
    EXPECT_NEAR(menu->rotationYAxis - yaw0, added, 1e-3f);
    // The damping share is dt × 2 ≈ 0.033. The yaw takes the full 4.72, while the velocity left
    // after the same frame is 4.72 × 0.967 ≈ 4.56.
    const float f = 2 / 60.0f;
    EXPECT_NEAR(menu->velocityX, added * (1 - f), 1e-3f) << "smoothed in the same late step";

    Touch(jl::InputEvent::Type::TouchUp, {{500, 300}});
    run.Step(1);
    float v = menu->velocityX;
    for (int i = 0; i < 5; ++i) {
        run.Step(1);
        EXPECT_NEAR(menu->velocityX, v * (1 - f), 1e-4f) << "decays by dt × 2 a frame";
        v = menu->velocityX;
    }
}

// Each case drags 20 × 200 = 4000 pixels, far more than the range needs. The limits are checked in
// every frame, so a pitch that overshoots and then returns fails too.
TEST_F(Showroom, PitchStaysBetweenLevelAndFiftyDegrees) {
    Start();
    struct Case {
        float dy;     // pixels a frame, up positive
        float limit;  // an upward drag lowers the pitch
    };
    for (const Case c : {Case{200, 0}, Case{-200, 50}}) {
        jl::Vec2 p{600, 360};
        Touch(jl::InputEvent::Type::TouchDown, {p});
        run.Step(1);
        for (int i = 0; i < 20; ++i) {
            p.y += c.dy;
            Touch(jl::InputEvent::Type::TouchMove, {p});
            run.Step(1);
            EXPECT_GE(menu->rotationXAxis, 0.0f);
            EXPECT_LE(menu->rotationXAxis, 50.0f);
        }
        Touch(jl::InputEvent::Type::TouchUp, {p});
        run.Step(1);
        EXPECT_FLOAT_EQ(menu->rotationXAxis, c.limit);
        // DeltaAngle reads the angle as signed, so a level camera reported as 359.99 still counts
        // as close to 0.
        EXPECT_NEAR(jl::DeltaAngle(0, camera().eulerAngles().x), c.limit, 0.01f);
    }
}

// Moving each finger half a pixel a frame for 200 frames takes the gap from 300 to 100 pixels in
// the first case, which ends at 15, and from 300 to 500 in the second, which ends at 3. The
// fingers never cross.
TEST_F(Showroom, PinchesSendTheDistanceToTheLimitsSmoothly) {
    Start();
    struct Case {
        float step;  // pixels each finger moves outwards a frame
        float limit;
    };
    for (const Case c : {Case{-0.5f, 15}, Case{0.5f, 3}}) {
        float spread = 150;
        Touch(jl::InputEvent::Type::TouchDown, {{640 - spread, 360}, {640 + spread, 360}});
        run.Step(1);
        float lastLerp = menu->lerpDistance;
        for (int i = 0; i < 200; ++i) {
            spread += c.step;
            Touch(jl::InputEvent::Type::TouchMove, {{640 - spread, 360}, {640 + spread, 360}});
            run.Step(1);
            EXPECT_LT(std::fabs(menu->lerpDistance - lastLerp), 0.5f) << "no jumps";
            lastLerp = menu->lerpDistance;
        }
        Touch(jl::InputEvent::Type::TouchUp, {{640 - spread, 360}, {640 + spread, 360}});
        // The camera trails the distance it was sent to, so five seconds pass before its real
        // position is measured from the turntable at (0, 1, 0).
        run.Step(300);
        EXPECT_NEAR(menu->distance, c.limit, 0.05f);
        EXPECT_NEAR(jl::Distance(camera().position(), jl::Vec3(0, 1, 0)), c.limit, 0.05f);
    }
}

// The panel's anchors cover the left half of the screen. One scene serves three gestures: a drag
// on the panel, a pinch on it and a drag beside it, each lifted before the next begins so that no
// finger carries over.
TEST_F(Showroom, TouchesOverTheMenuAreIgnored) {
    Start("", R"(,
      { "name": "EventSystem", "components": [ { "type": "EventSystem" } ] },
      { "name": "Menu", "components": [ { "type": "Canvas" } ],
        "children": [ { "name": "Panel", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1],
            "sizeDelta": [0, 0] },
          { "type": "Image" } ] } ] })");
    // The event system is looked up when the camera starts, which was this first frame.
    ASSERT_NE(menu->eventSystem, nullptr);
    const float yaw0 = menu->rotationYAxis;
    Touch(jl::InputEvent::Type::TouchDown, {{200, 300}});  // on the panel
    run.Step(1);
    Touch(jl::InputEvent::Type::TouchMove, {{300, 300}});
    run.Step(1);
    EXPECT_TRUE(menu->uiBlocking);
    EXPECT_FLOAT_EQ(menu->rotationYAxis, yaw0);
    Touch(jl::InputEvent::Type::TouchUp, {{300, 300}});
    run.Step(1);

    const float d0 = menu->distance;
    Touch(jl::InputEvent::Type::TouchDown, {{100, 300}, {400, 300}});
    run.Step(1);
    // The gap shrinks from 300 to 200 pixels, a change that would move the camera if the panel did
    // not block it.
    Touch(jl::InputEvent::Type::TouchMove, {{150, 300}, {350, 300}});
    run.Step(1);
    EXPECT_FLOAT_EQ(menu->distance, d0) << "a pinch over the menu keeps the distance";
    Touch(jl::InputEvent::Type::TouchUp, {{150, 300}, {350, 300}});
    run.Step(1);

    Touch(jl::InputEvent::Type::TouchDown, {{900, 300}});  // beside the panel
    run.Step(1);
    Touch(jl::InputEvent::Type::TouchMove, {{1000, 300}});
    run.Step(1);
    EXPECT_FALSE(menu->uiBlocking);
    // The yaw is still compared with the value from before the blocked drag. A free drag of 100
    // pixels adds about 4.7 degrees, hence the margin of 4.
    EXPECT_GT(menu->rotationYAxis, yaw0 + 4);
}

TEST_F(Showroom, AutoRotateTurnsSteadilyAtAboutHalfTheOrbitingSpeed) {
    Start(R"(, "AutoRotate": true)");
    run.Step(300);
    const float f = 2 / 60.0f;
    // This is the value at which v = (0.2 − v) × (1 − f) repeats itself: 0.2 × 0.967 / 1.967 ≈
    // 0.098, just under half of 0.2. The 300 frames before it let the start-up swing die out.
    const float settled = 0.2f * (1 - f) / (2 - f);
    EXPECT_NEAR(menu->velocityX, settled, 1e-4f);
    const float yaw0 = menu->rotationYAxis;
    run.Step(60);
    // The velocity is in degrees a frame, not a second: 60 frames at 0.098 turn the camera by
    // about 5.9 degrees.
    EXPECT_NEAR(menu->rotationYAxis - yaw0, 60 * settled, 1e-2f);
}

// The scene is built by hand because Start always gives the camera a target.
TEST_F(Showroom, WithoutTargetTheCameraStaysAndIgnoresTouches) {
    Build(R"({ "name": "MenuCamera", "position": [1, 2, 3],
               "components": [ { "type": "Camera" }, { "type": "CameraMenu" } ] })");
    menu = Named("MenuCamera")->GetComponent<CameraMenu>();
    run.Step(1);
    Touch(jl::InputEvent::Type::TouchDown, {{400, 300}});
    run.Step(1);
    Touch(jl::InputEvent::Type::TouchMove, {{500, 300}});
    run.Step(1);
    EXPECT_EQ(camera().position(), jl::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(menu->velocityX, 0);
}

TEST_F(Showroom, MouseWheelPlaysAPinch) {
    Start("", R"(, { "name": "Pinch", "components": [ { "type": "WheelPinch" } ] })");
    const float d0 = menu->distance;
    jl::InputEvents::Push({jl::InputEvent::Type::MouseWheel, 0, 0, {0, -1, 0}, ""});
    // Twenty frames leave room for the whole emulated pinch, down to the lifting of its fingers,
    // before the opposite scroll starts a new one.
    run.Step(20);
    EXPECT_GT(menu->distance, d0) << "scrolling towards the user moves the camera out";
    EXPECT_EQ(jl::Input::touchCount(), 0) << "the emulated fingers are lifted";
    const float d1 = menu->distance;
    jl::InputEvents::Push({jl::InputEvent::Type::MouseWheel, 0, 0, {0, 1, 0}, ""});
    run.Step(20);
    EXPECT_LT(menu->distance, d1);
}

TEST_F(Showroom, ShowroomSceneLoads) {
    ASSERT_TRUE(run.LoadScene("Showroom"));
    run.Step(30);
    auto* showroom = jl::GameObject::Find("ShowroomCamera");
    ASSERT_NE(showroom, nullptr);
    auto* cameraMenu = showroom->GetComponent<CameraMenu>();
    ASSERT_NE(cameraMenu, nullptr);
    ASSERT_NE(cameraMenu->target, nullptr);
    // The camera stands at lerpDistance, the smoothed value, so this holds even while it is still
    // on its way to distance.
    EXPECT_NEAR(jl::Distance(showroom->transform().position(), cameraMenu->target->position()),
                cameraMenu->lerpDistance, 1e-3f);
}

}  // namespace
