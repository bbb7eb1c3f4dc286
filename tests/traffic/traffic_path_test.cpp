// The waypoint-path registry and its curve utilities.
#include "traffic/traffic_path.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/log.h"
#include "traffic/traffic_test_util.h"

using traffictest::ExpectNear;

namespace {

// Covers the static registry of waypoint paths and the curve functions beside it. Path builds an
// object with a PathManager through scene JSON, and activating it enters it in the registry under
// a unique name. The registry is shared by every test in the process, so the fixture empties it
// before and after each one. TearDown runs before the runner member is destroyed, so the map is
// emptied while the engine still exists. The curve tests work on plain point lists and need no
// engine.
class PathRegistry : public ::testing::Test {
protected:
    void SetUp() override { TrafficPath::Paths().clear(); }
    void TearDown() override { TrafficPath::Paths().clear(); }

    jl::GameObject* Path(const std::string& name) {
        auto roots = traffictest::Build(
            {R"({"name": ")" + name + R"(", "components": [{"type": "PathManager"}]})"});
        return roots[0];
    }
    jl::HeadlessRunner run;
};

TEST_F(PathRegistry, SameNamesGetTheSmallestFreeNumber) {
    jl::GameObject* a = Path("Jalur");
    // The "(Clone)" suffix is dropped before the name is compared, so this object collides with
    // the first "Jalur" and gets number 1.
    jl::GameObject* b = Path("Jalur(Clone)");
    jl::GameObject* c = Path("Jalur");
    EXPECT_EQ(a->name(), "Jalur");
    EXPECT_EQ(b->name(), "Jalur#1");
    EXPECT_EQ(c->name(), "Jalur#2");
    auto& paths = TrafficPath::Paths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths.at("Jalur#1").get(), b->GetComponent<PathManager>());
    // A destroyed path's name becomes free again at the next registration.
    jl::Destroy(a);
    run.Step();
    jl::GameObject* d = Path("Jalur");
    EXPECT_EQ(d->name(), "Jalur");
    // Still three: the new "Jalur" takes the place of the destroyed one beside "Jalur#1" and
    // "Jalur#2".
    EXPECT_EQ(paths.size(), 3u);
}

TEST_F(PathRegistry, AnObjectWithoutAPathIsRefused) {
    jl::LogCapture cap;
    // The message says "Plain", so the suffix is stripped before the PathManager is looked for.
    TrafficPath::AddPath(jl::GameObject::Create("Plain(Clone)"));
    EXPECT_TRUE(cap.Contains("Called AddPath() but GameObject Plain has no PathManager attached."));
    EXPECT_TRUE(TrafficPath::Paths().empty());
}

TEST_F(PathRegistry, DestroyingATrafficPathEmptiesTheRegistry) {
    Path("A");
    Path("B");
    jl::GameObject* holder = jl::GameObject::Create("Holder");
    // The holder is no path itself. Destroying its TrafficPath component clears the whole static
    // map, although A and B still exist.
    holder->AddComponent<TrafficPath>();
    jl::Destroy(holder);
    run.Step();
    EXPECT_TRUE(TrafficPath::Paths().empty());
}

TEST_F(PathRegistry, CreateTakesChildrenAndRefusesFewerThanTwo) {
    jl::GameObject* path = Path("P");
    PathManager* pm = path->GetComponent<PathManager>();
    jl::GameObject* w0 = jl::GameObject::Create("w0", &path->transform());
    w0->transform().SetLocalPosition({1, 0, 0});
    jl::LogCapture cap;
    pm->Create();
    EXPECT_TRUE(cap.Contains("Not enough waypoints placed - minimum is 2. Cancelling."));
    EXPECT_TRUE(pm->waypoints.empty());
    jl::GameObject* loose = jl::GameObject::Create("loose");
    loose->transform().SetPosition({4, 0, 0});
    // Moving the path after placing both waypoints tells the two apart: the child w0 moves along
    // to z = 10, while loose stays at (4, 0, 0). Adoption then keeps its world position, which
    // gives the local point (4, 0, -10).
    path->transform().SetPosition({0, 0, 10});
    pm->Create({&w0->transform(), &loose->transform()}, true);
    ASSERT_EQ(pm->waypoints.size(), 2u);
    EXPECT_EQ(loose->transform().parent(), &path->transform());
    const auto world = pm->GetPathPoints(false);
    const auto local = pm->GetPathPoints(true);
    ExpectNear(world[0], {1, 0, 10});
    ExpectNear(world[1], {4, 0, 0});
    ExpectNear(local[1], {4, 0, -10});
    EXPECT_EQ(pm->GetHandleSize({3, 3, 3}), 1);
}

TEST(PathCurves, GetCurvedOfTwoWaypointsGivesFortyOnePointsFromFirstToLast) {
    const std::vector<jl::Vec3> wp = {{0, 0, 0}, {10, 0, 0}};
    const auto curve = TrafficPath::GetCurved(wp);
    // Both sizes fit ten steps per control point, with one extra point at each end, plus the
    // start: (2 + 2) * 10 + 1 = 41 and (3 + 2) * 10 + 1 = 51.
    ASSERT_EQ(curve.size(), 41u);
    ExpectNear(curve.front(), wp[0]);
    ExpectNear(curve.back(), wp[1]);
    EXPECT_EQ(TrafficPath::GetCurved({{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}).size(), 51u);
    EXPECT_EQ(TrafficPath::GetCurved({{1, 2, 3}}).size(), 1u);  // too short to curve: as given
}

TEST(PathCurves, GetPointIsCatmullRom) {
    const std::vector<jl::Vec3> p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // The outer two points only shape the curve: it runs from the second point at 0 to the third
    // at 1.
    ExpectNear(TrafficPath::GetPoint(p, 0), {1, 0, 0});
    ExpectNear(TrafficPath::GetPoint(p, 0.5f), {1.5f, 0, 0});
    ExpectNear(TrafficPath::GetPoint(p, 1), {2, 0, 0});
    // Bent: the curve passes through the inner control points with the classic weights.
    const std::vector<jl::Vec3> q = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 2}};
    ExpectNear(TrafficPath::GetPoint(q, 0.5f), {0.5f, 0, 1});
    const float u = 0.25f;  // 0.5 (2 P1 + (P2 - P0) u + (2P0 - 5P1 + 4P2 - P3) u² + (…) u³)
    // Worked out, this is (0.203125, 0, 1.046875).
    const jl::Vec3 expect = 0.5f * (2.0f * q[1] + (q[2] - q[0]) * u +
                                    (2.0f * q[0] - 5.0f * q[1] + 4.0f * q[2] - q[3]) * u * u +
                                    (-q[0] + 3.0f * q[1] - 3.0f * q[2] + q[3]) * u * u * u);
    ExpectNear(TrafficPath::GetPoint(q, 0.25f), expect);
}

TEST(PathCurves, PathLengthAndSmoothing) {
    EXPECT_FLOAT_EQ(TrafficPath::GetPathLength({{0, 0, 0}, {3, 0, 4}, {3, 0, 10}}), 11);
    EXPECT_FLOAT_EQ(TrafficPath::GetPathLength({}), 0);
    const std::vector<jl::Vec3> c = {{0, 0, 0}, {5, 0, 10}, {10, 0, 0}};
    // Three points times 2 give six samples, so sample i lies at t = i / 5. Sample 2 comes out at
    // (4, 0, 4.8).
    const auto s = TrafficPath::SmoothCurve(c, 2);
    ASSERT_EQ(s.size(), 6u);
    ExpectNear(s.front(), c[0]);
    ExpectNear(s.back(), c[2]);
    ExpectNear(s[2], 0.36f * c[0] + 0.48f * c[1] + 0.16f * c[2]);  // Bézier at t = 2/5
    ASSERT_EQ(TrafficPath::SmoothCurve(c, 0).size(), 3u);          // raised to one per point
    // A single sample leaves no interval to spread t over, and the point itself must still come
    // back.
    const auto one = TrafficPath::SmoothCurve({{7, 0, 0}}, 1);
    ASSERT_EQ(one.size(), 1u);
    ExpectNear(one[0], {7, 0, 0});
}

}  // namespace
