// The lane overlay: a key shows and hides the lane lines of every road over the scene.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/draw2d.h"
#include "platform/input.h"
#include "platform/render.h"
#include "traffic/lane_overlay.h"
#include "traffic/traffic_test_util.h"
#include "traffic/walk_path.h"

namespace {

int QuadsOf(jl::Color colour) {
    int n = 0;
    for (const jl::Draw2D::Item& item : jl::Draw2D::queued())
        n += !item.isText && item.quad.color == colour;
    return n;
}

void Press(jl::HeadlessRunner& run, const char* key) {
    jl::InputEvents::Push(jl::InputEvent::Key(key, true));
    run.Step();
    jl::InputEvents::Push(jl::InputEvent::Key(key, false));
}

TEST(LaneOverlayKey, TogglesGreenAndRedLaneLinesOfEveryRoad) {
    jl::HeadlessRunner run;
    traffictest::Build({
        R"({"name": "Camera", "tag": "MainCamera", "position": [0, 60, -40], "rotation": [55, 0, 0],
            "components": [{"type": "Camera"}]})",
        R"({"name": "Overlay", "components": [{"type": "TrafficOverlay"}]})",
        traffictest::RoadJson("A", {.points = traffictest::Straight(5)}),
        traffictest::RoadJson(
            "B", {.points = {{-30, 0, 10}, {-30, 0, 30}}, .lanes = 1, .direction = "Mundur"})});
    run.Step();
    EXPECT_EQ(QuadsOf(LaneOverlay::kForward) + QuadsOf(LaneOverlay::kBackward), 0);
    Press(run, "f3");
    EXPECT_TRUE(LaneOverlay::Visible());
    EXPECT_EQ(QuadsOf(LaneOverlay::kForward), 4);   // road A's lane 0
    EXPECT_EQ(QuadsOf(LaneOverlay::kBackward), 5);  // road A's lane 1 and road B
    for (const jl::Draw2D::Item& item : jl::Draw2D::queued()) {
        if (item.isText || item.quad.color != LaneOverlay::kForward) continue;
        // Lane 0 runs up the screen: its lines stand upright, left of the screen's centre.
        EXPECT_NEAR(std::abs(item.quad.rotation), 90, 15);
        EXPECT_LT(item.quad.rect.x + item.quad.rect.w / 2, jl::Screen::width() / 2.0f);
    }
    Press(run, "f3");
    EXPECT_FALSE(LaneOverlay::Visible());
    EXPECT_EQ(QuadsOf(LaneOverlay::kForward) + QuadsOf(LaneOverlay::kBackward), 0);
}

TEST(LaneOverlayKey, LinesBehindTheCameraAreCutAtItsNearPlane) {
    jl::HeadlessRunner run;
    traffictest::Build({
        R"({"name": "Camera", "tag": "MainCamera", "position": [0, 2, 50],
            "components": [{"type": "Camera"}]})",
        R"({"name": "Overlay", "components": [{"type": "TrafficOverlay"}]})",
        traffictest::RoadJson("Behind", {.points = {{0, 0, 0}, {0, 0, 40}}, .lanes = 1}),
        traffictest::RoadJson("Through", {.points = {{0, 0, 40}, {0, 0, 100}}, .lanes = 1})});
    Press(run, "f3");
    // Only the road reaching in front of the camera shows, from its near plane onwards.
    ASSERT_EQ(QuadsOf(LaneOverlay::kForward), 1);
    for (const jl::Draw2D::Item& item : jl::Draw2D::queued())
        if (!item.isText) {
            EXPECT_GT(item.quad.rect.y + item.quad.rect.h, jl::Screen::height() / 2.0f);
        }
    LaneOverlay::SetVisible(false);
}

}  // namespace
