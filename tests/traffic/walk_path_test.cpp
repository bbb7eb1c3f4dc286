// Lane grids and path cursors.
#include "traffic/walk_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "platform/log.h"
#include "traffic/lane_overlay.h"
#include "traffic/move_path.h"
#include "traffic/traffic_test_util.h"

using traffictest::BuildRoad;
using traffictest::ExpectNear;
using traffictest::RoadDef;
using traffictest::Straight;

namespace {

// Checks how a WalkPath turns its path points into a grid of lane points, and how a MovePath
// travels along one lane of that grid. The grid is read as points(lane, column): n path points
// fill columns 1 to n, while columns 0 and n + 1 repeat the ends. LaneGridTest builds roads from
// scene JSON and compares grid, lane directions and overlay lines. CursorTest places cursors on a
// five-point road and moves them with Advance. Both fixtures hold a runner because roads are built
// in the current world.
class LaneGridTest : public ::testing::Test {
protected:
    jl::HeadlessRunner run;
};

TEST_F(LaneGridTest, TwoLanesAlongZSitLeftAndRightOfTheCentreLine) {
    WalkPath* road = BuildRoad<WalkPath>({.points = Straight(4)});
    ASSERT_FALSE(road->points.empty());
    for (int col = 1; col <= 4; ++col) {
        // Column 0 is the repeated end, so path point k sits in column k + 1.
        const float z = 10.0f * (col - 1);
        ExpectNear(road->points(0, col), {-3, 0, z});  // left of a road running towards +Z
        ExpectNear(road->points(1, col), {3, 0, z});
    }
    ASSERT_EQ(road->_forward.size(), 2u);
    EXPECT_TRUE(road->_forward[0]);  // JalurKiri: lane 0 runs towards the last point
    EXPECT_FALSE(road->_forward[1]);
    EXPECT_EQ(road->getStartPoint(1), road->points(1, 1));
    EXPECT_EQ(road->getNextPoint(0, 3), road->points(0, 3));
}

TEST_F(LaneGridTest, TooSmallSpacingAndLaneCountAreRaisedAndStayRaised) {
    WalkPath* road = BuildRoad<WalkPath>({.points = Straight(3), .lanes = 2, .spacing = 0.2f});
    // The field itself is overwritten, not just the value used for the layout, so later readers
    // see 0.6 too.
    EXPECT_FLOAT_EQ(road->lineSpacing, 0.6f);
    ExpectNear(road->points(0, 1), {-0.6f, 0, 0});
    WalkPath* single = BuildRoad<WalkPath>({.points = Straight(3), .lanes = 0}, "Single");
    EXPECT_EQ(single->numberOfWays, 1);
    ExpectNear(single->points(0, 2), {0, 0, 10});  // one lane runs on the centre line
}

TEST_F(LaneGridTest, OpenRoadOfFivePointsHasSevenColumnsWithRepeatedEnds) {
    // A bend at the second point: the first point's offset follows the first segment only.
    const std::vector<jl::Vec3> pts = {
        {0, 0, 0}, {0, 0, 10}, {10, 0, 20}, {20, 0, 20}, {30, 0, 20}};
    // Five path points plus a repeated column at each end make seven.
    WalkPath* road = BuildRoad<WalkPath>({.points = pts});
    EXPECT_EQ(road->pointLength[0], 7);
    EXPECT_EQ(road->getPointsTotal(0), 7);
    EXPECT_EQ(road->points.columns(), 7);
    for (int w = 0; w < 2; ++w) {
        EXPECT_EQ(road->points(w, 0), road->points(w, 1));
        EXPECT_EQ(road->points(w, 6), road->points(w, 5));
    }
    ExpectNear(road->points(0, 1), {-3, 0, 0});
    // The last segment runs towards +X, so left is +Z and the lane lies at 20 + 3 = 23.
    ExpectNear(road->points(0, 5), {30, 0, 23});  // last point: direction from the one before
    // The bend point uses both neighbours: the offset is perpendicular to their average.
    const jl::Vec3 n = jl::Normalized(jl::Vec3(-20, 0, 10));
    ExpectNear(road->points(0, 2), jl::Vec3(0, 0, 10) + 3.0f * n);
}

TEST_F(LaneGridTest, ClosedRoadUsesTheNeighboursAcrossTheSeam) {
    const std::vector<jl::Vec3> square = {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}};
    WalkPath* open = BuildRoad<WalkPath>({.points = square}, "Open");
    WalkPath* closed = BuildRoad<WalkPath>({.points = square, .loop = true}, "Closed");
    // An open road has no neighbour before its first point or after its last, so these corners are
    // offset from a single segment.
    ExpectNear(open->points(0, 1), {-3, 0, 0});
    ExpectNear(open->points(0, 4), {23, 0, 0});
    const float d = 3.0f / std::sqrt(2.0f);  // corners offset along the diagonal
    // Across the seam, the first corner lies between (20, 0, 0) and (0, 0, 20). That direction is
    // (-20, 0, 20), and its left side points to (-1, 0, -1), outwards from the square.
    ExpectNear(closed->points(0, 1), {-d, 0, -d});
    ExpectNear(closed->points(0, 4), {20 + d, 0, -d});
    ExpectNear(closed->points(1, 4), {20 - d, 0, d});
    // The extra columns repeat their own end on a closed road too. They don't hold the point from
    // across the seam, so wrapping is left to the cursor.
    EXPECT_EQ(closed->points(0, 0), closed->points(0, 1));
    EXPECT_EQ(closed->points(0, 5), closed->points(0, 4));
}

TEST_F(LaneGridTest, FourLanesFanOutInPairs) {
    WalkPath* road = BuildRoad<WalkPath>({.points = Straight(3), .lanes = 4, .spacing = 3.5f});
    // Even lanes lie left and odd lanes right, and each further pair is one more spacing out:
    // lanes 2 and 3 sit at 2 * 3.5 = 7.
    const float expectX[] = {-3.5f, 3.5f, -7, 7};
    for (int w = 0; w < 4; ++w) ExpectNear(road->points(w, 2), {expectX[w], 0, 10});
}

TEST_F(LaneGridTest, ThreeAndFivePlusLanesKeepTheLayoutTheyAreGiven) {
    jl::LogCapture cap;
    // Three lanes have no layout: every lane point stays at the origin.
    WalkPath* three = BuildRoad<WalkPath>({.points = Straight(3, 10), .lanes = 3}, "Three");
    for (int w = 0; w < 3; ++w)
        for (int col = 0; col < 5; ++col) EXPECT_EQ(three->points(w, col), jl::Vec3(0));
    EXPECT_TRUE(cap.Contains("road 'Three': 3 lanes are not laid out across the road"));
    // Five or more: lane 0 is never written; the others fan out around it alternately.
    std::vector<jl::Vec3> far = {{100, 0, 0}, {100, 0, 10}, {100, 0, 20}};
    WalkPath* five = BuildRoad<WalkPath>({.points = far, .lanes = 6, .spacing = 2}, "Six");
    const jl::Vec3 n(-1, 0, 0);
    // Offsets in units of the spacing, positive to the left. With the road at x = 100, the check
    // shows that these lane points are measured from the origin: lane 3 is at (4, 0, 0) in every
    // column.
    const float side[] = {0, -1, 1, -2, 2, -3};
    for (int w = 0; w < 6; ++w)
        for (int col = 0; col < 5; ++col) ExpectNear(five->points(w, col), n * 2.0f * side[w]);
}

TEST_F(LaneGridTest, DirectionsSetWhichLanesRunForward) {
    struct Case {
        const char* direction;
        bool forward[4];
    };
    // JalurKiri runs the even lanes forward and JalurKanan the odd ones; Maju and Mundur set all
    // lanes alike. LaneForward must agree with the stored flags.
    for (const Case& c :
         {Case{"JalurKiri", {true, false, true, false}},
          Case{"JalurKanan", {false, true, false, true}}, Case{"Maju", {true, true, true, true}},
          Case{"Mundur", {false, false, false, false}}}) {
        WalkPath* road = BuildRoad<WalkPath>(
            {.points = Straight(2), .lanes = 4, .direction = c.direction}, c.direction);
        ASSERT_EQ(road->_forward.size(), 4u);
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(road->_forward[w], c.forward[w]) << c.direction << " lane " << w;
            EXPECT_EQ(road->LaneForward(w), c.forward[w]) << c.direction << " lane " << w;
        }
    }
}

TEST_F(LaneGridTest, FewerThanTwoPointsGiveNoGrid) {
    // One point gives no segment to take a direction from, so the grid stays empty and the column
    // count is 0.
    WalkPath* road = BuildRoad<WalkPath>({.points = {{0, 0, 0}}});
    EXPECT_TRUE(road->points.empty());
    EXPECT_EQ(road->pointLength[0], 0);
    EXPECT_EQ(road->_forward.size(), 2u);  // lane directions are still filled
}

TEST_F(LaneGridTest, TheGridFollowsTheMarkersAtCreationOnly) {
    auto roots = traffictest::Build({traffictest::RoadJson("Road", {.points = Straight(3)})});
    WalkPath* road = roots[0]->GetComponent<WalkPath>();
    // Markers that were placed elsewhere than the stored points win.
    roots[0]->transform().GetChild(2)->SetPosition({5, 0, 20});
    ExpectNear(road->points(1, 3), {3, 0, 20});  // not rebuilt
    // DrawCurved lays the grid out again from the markers. The last segment is now (5, 0, 10),
    // whose right side is (10, 0, -5), so lane 1 ends near (7.68, 0, 18.66).
    road->DrawCurved(false);
    ExpectNear(road->points(1, 3), jl::Vec3(5, 0, 20) + 3.0f * jl::Normalized({10, 0, -5}));
}

TEST_F(LaneGridTest, MissingMarkersFallBackToTheStoredPointsWithAWarning) {
    jl::LogCapture cap;
    WalkPath* road = BuildRoad<WalkPath>({.points = Straight(3), .markers = false}, "Bare");
    EXPECT_TRUE(cap.Contains("road 'Bare': 3 path points but 0 markers"));
    ExpectNear(road->points(0, 3), {-3, 0, 20});
}

TEST_F(LaneGridTest, OverlayQueuesGreenForwardAndRedBackwardLaneLinesOnlyWhenShown) {
    const std::vector<jl::Vec3> square = {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}};
    WalkPath* road = BuildRoad<WalkPath>({.points = square, .loop = true});
    road->DrawLanes();
    EXPECT_TRUE(LaneOverlay::Lines().empty());
    LaneOverlay::SetVisible(true);
    road->DrawCurved(true);
    const auto lines = LaneOverlay::Lines();
    // Visibility is shared static state, so it is switched off before the first ASSERT, which
    // could leave the test early. The lines were copied above and are not affected.
    LaneOverlay::SetVisible(false);
    ASSERT_EQ(lines.size(), 8u);  // 2 lanes × (3 segments + the seam)
    // Tells whether a point lies on a lane by comparing it with the real columns 1 to 4. The
    // repeated ends in columns 0 and 5 would add nothing.
    auto onLane = [&](int w, jl::Vec3 p) {
        for (int col = 1; col <= 4; ++col)
            if (jl::Distance(road->points(w, col), p) < 1e-4f) return true;
        return false;
    };
    int green = 0;
    for (const auto& l : lines) {
        // The lane is found from the line's own end point, so the test doesn't depend on the order
        // in which lines are queued.
        const int w = onLane(0, l.a) ? 0 : 1;
        EXPECT_TRUE(onLane(w, l.a) && onLane(w, l.b));
        EXPECT_EQ(l.colour, w == 0 ? LaneOverlay::kForward : LaneOverlay::kBackward);
        green += w == 0;
    }
    EXPECT_EQ(green, 4);
}

// --- path cursor ---

class CursorTest : public ::testing::Test {
protected:
    // A five-point road (columns 0 … 6, last real column 5).
    MovePath* Cursor(bool loop, int lane, int column, bool forward) {
        // Cursors of the same kind share one road. Asking for the other kind builds a new road and
        // repoints the member, so expected points must be read before that.
        if (!road || road->loopPath != loop)
            road = BuildRoad<WalkPath>({.points = Straight(5), .loop = loop});
        MovePath* m = jl::GameObject::Create("car")->AddComponent<MovePath>();
        // The road has to be set first, because placing the cursor takes its target position from
        // the road's grid.
        m->walkPath = road;
        m->InitStartPosition(lane, column, loop, forward);
        return m;
    }
    jl::HeadlessRunner run;
    WalkPath* road = nullptr;
};

TEST_F(CursorTest, PlacementPicksTheFirstTarget) {
    struct Case {
        bool loop;
        int column;
        bool forward;
        int target;
    };
    // Forward targets the column after the given one, backward the given column itself. On a
    // closed road the ends wrap: forward from column 5 targets 1, and backward from column 0
    // targets 5.
    for (const Case& c : {Case{false, 3, true, 4}, Case{false, 3, false, 3},
                          Case{false, 1, false, 1}, Case{false, 0, true, 1}, Case{true, 3, true, 4},
                          Case{true, 3, false, 3}, Case{true, 0, true, 1}, Case{true, 5, true, 1},
                          Case{true, 0, false, 5}, Case{true, 5, false, 5}}) {
        MovePath* m = Cursor(c.loop, 1, c.column, c.forward);
        EXPECT_EQ(m->targetPoint, c.target) << (c.loop ? "closed" : "open") << " column "
                                            << c.column << (c.forward ? " fwd" : " back");
        // The total leaves out the two repeated ends of the seven columns, so it is also the last
        // real column.
        EXPECT_EQ(m->targetPointsTotal, 5);
        EXPECT_EQ(m->finishPos, road->points(1, c.target));
        EXPECT_EQ(m->nextFinishPos, jl::Vec3(0));  // set only when the cursor moves on
        EXPECT_EQ(m->w, 1);
        EXPECT_EQ(m->loop, c.loop);
    }
}

TEST_F(CursorTest, ForwardOnAnOpenLaneEndsAtTheLastPathPoint) {
    MovePath* m = Cursor(false, 0, 3, true);
    ASSERT_TRUE(m->Advance());
    EXPECT_EQ(m->targetPoint, 5);
    EXPECT_EQ(m->finishPos, road->points(0, 5));
    // The look-ahead point keeps its initial zero here, so a zero vector can mean that there is no
    // next point.
    EXPECT_EQ(m->nextFinishPos, jl::Vec3(0));  // no point after the last one
    EXPECT_FALSE(m->Advance());
}

TEST_F(CursorTest, ForwardOnAClosedLaneWrapsThroughTheStartPoint) {
    MovePath* m = Cursor(true, 0, 4, true);
    ASSERT_EQ(m->targetPoint, 5);
    ASSERT_TRUE(m->Advance());
    // The wrap goes 5, 0, 1, 2. Columns 0 and 1 hold the same position, so the start point is
    // targeted twice in a row.
    EXPECT_EQ(m->targetPoint, 0);
    EXPECT_EQ(m->finishPos, road->getStartPoint(0));
    ASSERT_TRUE(m->Advance());
    EXPECT_EQ(m->targetPoint, 1);
    EXPECT_EQ(m->nextFinishPos, road->points(0, 2));
    ASSERT_TRUE(m->Advance());
    EXPECT_EQ(m->targetPoint, 2);
}

TEST_F(CursorTest, BackwardStepsDownAndEndsOrWrapsBelowColumnOne) {
    MovePath* open = Cursor(false, 1, 2, false);
    ASSERT_TRUE(open->Advance());
    EXPECT_EQ(open->targetPoint, 1);
    // Column 0 repeats column 1, so the last step backward on an open lane has no distance to
    // cover.
    EXPECT_EQ(open->nextFinishPos, road->points(1, 0));
    ASSERT_TRUE(open->Advance());
    EXPECT_EQ(open->targetPoint, 0);
    EXPECT_FALSE(open->Advance());

    // This call replaces the fixture's road with a closed one, so the checks on the open road have
    // to come before it.
    MovePath* closed = Cursor(true, 1, 1, false);
    ASSERT_TRUE(closed->Advance());
    EXPECT_EQ(closed->targetPoint, 0);
    ASSERT_TRUE(closed->Advance());
    EXPECT_EQ(closed->targetPoint, 5);
    EXPECT_EQ(closed->finishPos, road->points(1, 5));
}

TEST_F(CursorTest, LookAheadExistsOnlyBetweenTheEnds) {
    jl::Vec3 p;
    MovePath* m = Cursor(false, 0, 2, true);  // targets column 3
    ASSERT_TRUE(m->LookAhead(p));
    EXPECT_EQ(p, road->points(0, 4));
    // Setting the target directly puts the cursor at the end of the lane without stepping there.
    m->targetPoint = 5;
    EXPECT_FALSE(m->LookAhead(p));
    MovePath* back = Cursor(false, 1, 3, false);
    ASSERT_TRUE(back->LookAhead(p));
    EXPECT_EQ(p, road->points(1, 2));
    back->targetPoint = 0;
    EXPECT_FALSE(back->LookAhead(p));
}

TEST_F(CursorTest, ACursorWhoseRoadIsGoneEndsItsTrip) {
    // A closed lane never runs out of points, so the refusals below can only come from the missing
    // road.
    MovePath* m = Cursor(true, 0, 2, true);
    jl::Destroy(&road->gameObject());
    run.Step();
    jl::Vec3 p;
    EXPECT_FALSE(m->LookAhead(p));
    EXPECT_FALSE(m->Advance());
}

}  // namespace
