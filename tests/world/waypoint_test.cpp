// The waypoint follower: looping styles, delays, actions by name, obstacle slowing, seat paths,
// axis filtering and movement styles, on the headless engine at 60 frames per second.
#include "world/waypoint.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"

using namespace jl;

namespace {

// Sits next to a mover and records the actions its waypoints call by name.
class WorldTestActions : public Component {
    JL_COMPONENT(WorldTestActions, Component)
    WaypointMover* mover = nullptr;
    std::vector<int> reached;     // currentWaypoint when "Reached" was called
    std::vector<int> endCalls;    // frame of each "AtEnd"
    std::vector<int> exitFrames;  // frame of each "Left"

    // The mover calls the action before it moves on to the next target, so `currentWaypoint` is
    // still the index of the waypoint just reached.
    void Reached() { reached.push_back(mover->currentWaypoint); }
    void AtEnd() { endCalls.push_back(Time::frameCount()); }
    void Left() { exitFrames.push_back(Time::frameCount()); }
};
// Waypoints name their actions as strings, so a method can be called from one only under a name
// bound here.
void WorldTestActions::Reflect(TypeBuilder<WorldTestActions>& b) {
    b.Method("Reached", &WorldTestActions::Reached)
        .Method("AtEnd", &WorldTestActions::AtEnd)
        .Method("Left", &WorldTestActions::Left);
}
JL_REGISTER(WorldTestActions)

struct Waypoints : ::testing::Test {
    // Table cases start each row on a fresh engine; one engine runs at a time.
    void Restart() {
        // The old engine has to go first. A plain assignment would build the new one while the old
        // one still exists. Objects made before a restart are gone with it, so `actions` and any
        // mover must be created again.
        runner.reset();
        runner = std::make_unique<HeadlessRunner>(1.0f / 60.0f);
    }
    void Step(int frames = 1) { runner->Step(frames); }

    // A path whose waypoints all call "Reached" on arrival.
    WaypointsHolder* Path(const std::vector<Vec3>& points, const std::string& name = "Path") {
        auto* holder = GameObject::Create(name)->AddComponent<WaypointsHolder>();
        for (size_t i = 0; i < points.size(); ++i) {
            // The new waypoint is appended to the holder, so `back()` is the one just made and
            // list order is path order.
            holder->CreateWaypoint(points[i], name + "-" + std::to_string(i));
            holder->waypoints.back()->callFunction = "Reached";
        }
        return holder;
    }
    // Start-up happens in the first frame, so callers can still set options between this call and
    // the first `Step`. `actions` is repointed each time and records for the newest mover only.
    WaypointMover* Mover(WaypointsHolder* path, Vec3 at = Vec3(0)) {
        GameObject* o = GameObject::Create("Walker");
        o->transform().SetPosition(at);
        auto* m = o->AddComponent<WaypointMover>();
        m->waypointsHolder = path;
        actions = o->AddComponent<WorldTestActions>();
        actions->mover = m;
        return m;
    }
    // Steps until the mover finishes its path (or the frame budget runs out).
    int RunToEnd(WaypointMover* m, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames && m->currentWaypoint >= 0; ++i) Step();
        return Time::frameCount();
    }
    std::unique_ptr<HeadlessRunner> runner = std::make_unique<HeadlessRunner>(1.0f / 60.0f);
    WorldTestActions* actions = nullptr;
};

const std::vector<Vec3> kLine = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};

}  // namespace

TEST_F(Waypoints, OncePathEndsWithMinusOneAndStandsFromTheNextFrame) {
    WaypointMover* m = Mover(Path(kLine));
    // No frame has run yet, so `last` divided by 60 is the whole travel time in seconds.
    const int last = RunToEnd(m);
    EXPECT_EQ(actions->reached, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m->currentWaypoint, -1);
    EXPECT_TRUE(m->inMove) << "the arrival frame itself still counts as moving";
    const Vec3 at = m->transform().position();
    // Arrival counts from within 1 m, so the mover stops short of the last point and not on it.
    EXPECT_LT(Distance(at, kLine[2]), 1.0f);
    Step(30);
    EXPECT_FALSE(m->inMove);
    EXPECT_EQ(m->currentWaypoint, -1);
    EXPECT_EQ(m->transform().position(), at);
    EXPECT_EQ(actions->reached.size(), 3u);
    // 10 m at 5 m/s with a 1 m reach: about 1.8 s.
    EXPECT_NEAR(last / 60.0f, 1.8f, 0.1f);
}

TEST_F(Waypoints, CycledWrapsForwardsAndBackwards) {
    struct Case {
        int direction;
        std::vector<int> expected;
    };
    // Both directions begin at waypoint 0. Going backwards, the step from 0 wraps straight to 2.
    // Seven arrivals make two full rounds and the start of a third.
    for (const Case& c : {Case{1, {0, 1, 2, 0, 1, 2, 0}}, Case{-1, {0, 2, 1, 0, 2, 1, 0}}}) {
        Restart();
        WaypointMover* m = Mover(Path(kLine));
        m->loopingType = WaypointMover::LoopType::Cycled;
        m->direction = c.direction;
        for (int i = 0; i < 6000 && actions->reached.size() < c.expected.size(); ++i) Step();
        EXPECT_EQ(actions->reached, c.expected) << "direction " << c.direction;
        EXPECT_GE(m->currentWaypoint, 0);
    }
}

TEST_F(Waypoints, PingPongRunsTheEndActionTwiceAtEachEnd) {
    WaypointMover* m = Mover(Path(kLine));
    m->loopingType = WaypointMover::LoopType::PingPong;
    for (int i = 0; i < 6000 && actions->reached.size() < 12; ++i) Step();
    // Two round trips. Each turn lists its end twice, except where the recording starts and stops.
    EXPECT_EQ(actions->reached, (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2, 2, 1, 0}));
    // The twelfth call is the first of its pair at waypoint 0, and the direction is already
    // forwards again.
    EXPECT_EQ(m->direction, 1) << "the first arrival at an end turns the mover";

    // The second call of a pair comes in the very next frame: the mover is still within reach.
    Restart();
    WaypointsHolder* path = Path(kLine);
    path->waypoints[2]->callFunction = "AtEnd";
    m = Mover(path);
    m->loopingType = WaypointMover::LoopType::PingPong;
    for (int i = 0; i < 6000 && actions->endCalls.size() < 4; ++i) Step();
    ASSERT_EQ(actions->endCalls.size(), 4u);
    EXPECT_EQ(actions->endCalls[1], actions->endCalls[0] + 1);
    EXPECT_EQ(actions->endCalls[3], actions->endCalls[2] + 1);
    // Between two visits to the far end lie about 20 m at 5 m/s, some 4 s, so more than 60 frames
    // have to separate the pairs.
    EXPECT_GT(actions->endCalls[2], actions->endCalls[1] + 60);
}

TEST_F(Waypoints, SeveralTimesRunsTheLoopsThenStops) {
    WaypointMover* m = Mover(Path(kLine));
    m->loopingType = WaypointMover::LoopType::SeveralTimes;
    m->numberOfLoops = 2;
    RunToEnd(m);
    EXPECT_EQ(actions->reached, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // A loop is counted when its last waypoint is reached: the first wraps to 0, the second
    // reaches the limit and ends the path.
    EXPECT_EQ(m->loopNumber, 2);
    EXPECT_EQ(m->currentWaypoint, -1);
    Step(2);
    EXPECT_FALSE(m->inMove);
}

TEST_F(Waypoints, DelayHoldsTheMoverForTwoSecondsWithoutMoving) {
    WaypointsHolder* path = Path(kLine);
    path->waypoints[1]->delay = 2;
    WaypointMover* m = Mover(path);
    while (actions->reached.size() < 2) Step();
    // The arrival frame still counts as moving, so the standing frames are counted from the one
    // after it.
    const int arrival = Time::frameCount();
    EXPECT_TRUE(m->inMove);
    const Vec3 held = m->transform().position();
    int standing = 0;
    for (;;) {
        Step();
        if (m->inMove) break;
        ++standing;
        ASSERT_EQ(m->transform().position(), held);
    }
    // 2 s are 120 frames; the tolerance lets the mover set off one frame early or late.
    EXPECT_NEAR(standing / 60.0f, 2.0f, 1.5f / 60.0f);
    EXPECT_NE(m->transform().position(), held);
    EXPECT_NEAR(m->delayTillTime, arrival / 60.0f + 2.0f, 1e-3f);
}

TEST_F(Waypoints, SmoothSlowingHalvesTheSpeedAtHalfTheLookAheadAndStopsUnderOneMetre) {
    // A wall across the path whose near face is 10 m ahead; the check looks 20 m ahead.
    auto wall = [] {
        GameObject* o = GameObject::Create("Wall");
        // The box is 1 m deep and centred at 10.5, which puts its near face at z = 10.
        o->transform().SetPosition(Vec3(0, 0, 10.5f));
        o->AddComponent<BoxCollider>()->size = Vec3(6, 6, 1);
    };
    {
        wall();
        WaypointMover* m = Mover(Path({{0, 0, 0}, {0, 0, 50}}));
        m->preventCollisionDistance = 20;
        m->smoothCollisionPreventing = true;
        Step();
        // Speed scales with the free distance: 5 × 10 / 20 = 2.5.
        EXPECT_NEAR(m->movementSpeed, 2.5f, 0.1f);
        EXPECT_TRUE(m->inMove);
        // The speed is a quarter of the remaining distance per second, so the mover slows ever
        // more on its way. Going from 10 m to 1 m takes 4 × ln 10, about 9 s, well within these 30
        // s.
        Step(60 * 30);
        EXPECT_FALSE(m->inMove);
        const float z = m->transform().position().z;
        EXPECT_GT(z, 8.9f);
        EXPECT_LT(z, 9.1f) << "stops once the obstacle is closer than 1 m";
        // At the 1 m limit the speed is 5 × 1 / 20, a twentieth of the full speed, and it is not
        // raised again after the stop.
        EXPECT_LT(m->movementSpeed, m->initialMovementSpeed / 20 + 1e-4f);
    }
    {
        Restart();
        wall();
        WaypointMover* m = Mover(Path({{0, 0, 0}, {0, 0, 50}}));
        m->preventCollisionDistance = 20;
        Step(30);
        EXPECT_FALSE(m->inMove) << "without smooth slowing any hit stops the mover";
        EXPECT_EQ(m->transform().position(), Vec3(0));
    }
}

TEST_F(Waypoints, SpeedChangesApplyThroughTheObstacleCheckOnly) {
    for (const bool checked : {true, false}) {
        Restart();
        WaypointsHolder* path = Path({{0, 0, 0}, {0, 0, 40}});
        path->waypoints[0]->newMoverSpeed = 10;
        WaypointMover* m = Mover(path);
        // A distance of 0 turns the obstacle check off.
        m->preventCollisionDistance = checked ? 2.0f : 0.0f;
        Step(2);
        EXPECT_EQ(m->initialMovementSpeed, 10);
        // The new speed goes into `initialMovementSpeed`. The obstacle check is what carries it
        // over to `movementSpeed`, even with nothing in the way; without the check the mover keeps
        // its 5.
        EXPECT_EQ(m->movementSpeed, checked ? 10 : 5);
        m->ChangeWaypointMoverSpeed(1);
        Step();
        EXPECT_EQ(m->movementSpeed, checked ? 1 : 5);
    }
}

TEST_F(Waypoints, PassengerTakesTheSeatPathOfItsSeatNumber) {
    GameObject* seats = GameObject::Create("Seats");
    // The movers are handed no pointer to this manager and have to find it in the scene, so it is
    // tagged before any of them starts.
    seats->SetTag("Waypoint");
    auto* manager = seats->AddComponent<WaypointManager>();
    // The seats are ten separate fields, so their addresses are listed to fill them in a loop.
    // Slot i belongs to seat i + 1.
    WaypointsHolder** slots[] = {&manager->waypoint1, &manager->waypoint2, &manager->waypoint3,
                                 &manager->waypoint4, &manager->waypoint5, &manager->waypoint6,
                                 &manager->waypoint7, &manager->waypoint8, &manager->waypoint9,
                                 &manager->waypoint10};
    for (int i = 0; i < 10; ++i)
        *slots[i] = Path({{float(i), 0, 2}, {float(i), 0, 6}}, "Seat" + std::to_string(i + 1));
    // Seat numbers outside 1 to 10 keep the path set on the mover, which the cases 0 and 11 check.
    WaypointsHolder* editor = Path(kLine, "Editor");

    struct Case {
        int seat;
        WaypointsHolder* expected;
    };
    for (const Case c : {Case{3, manager->waypoint3}, Case{10, manager->waypoint10},
                         Case{0, editor}, Case{11, editor}}) {
        WaypointMover* m = Mover(editor);
        m->penumpang = true;
        m->tempatDuduk = c.seat;
        // Disabled before its first frame, the mover postpones start-up, and with it the choice of
        // the seat path, until it is enabled.
        m->SetEnabled(false);  // a stop enables its passengers when they board
        Step(5);
        EXPECT_EQ(m->waypointsHolder, editor) << "no start-up while disabled";
        EXPECT_EQ(m->transform().position(), Vec3(0));
        m->SetEnabled(true);
        Step();
        EXPECT_EQ(m->waypointsHolder, c.expected) << "seat " << c.seat;
    }
    // Seat 3 walks its own path to its end.
    WaypointMover* three = Mover(editor);
    three->penumpang = true;
    three->tempatDuduk = 3;
    RunToEnd(three);
    // Seat 3 is slot 2, so its path lies at x = 2 and ends at (2, 0, 6).
    EXPECT_LT(Distance(three->transform().position(), Vec3(2, 0, 6)), 1.0f);
}

TEST_F(Waypoints, IgnoredYAxisKeepsTheMoversHeight) {
    WaypointMover* m = Mover(Path({{0, 5, 0}, {10, -3, 0}, {20, 7, 4}}), Vec3(0, 1.5f, 0));
    m->ignorePositionAtAxis.y = true;
    for (int i = 0; i < 6000 && m->currentWaypoint >= 0; ++i) {
        Step();
        // Checked in every frame, because the waypoints lie at heights 5, −3 and 7 and any pull
        // towards them would show on the way.
        ASSERT_FLOAT_EQ(m->transform().position().y, 1.5f) << "frame " << i;
    }
    // Waypoint 0 is 3.5 m above the mover, more than the 1 m reach. It can count as reached only
    // if the ignored axis is left out of the distance.
    EXPECT_EQ(actions->reached, (std::vector<int>{0, 1, 2}));
    EXPECT_LT(Distance(m->transform().position(), Vec3(20, 1.5f, 4)), 1.0f);
    // The ignored coordinate is replaced by the mover's own current one; the others pass through.
    EXPECT_EQ(m->IgnorePositionByAxis(Vec3(7, 8, 9)), Vec3(7, 1.5f, 9));
}

TEST_F(Waypoints, ExitActionFiresOnceWhenLeavingTheWaypoint) {
    WaypointsHolder* path = Path(kLine);
    path->waypoints[0]->callExitFunction = "Left";
    Mover(path);
    // Two seconds cover the whole line, so a repeated call further along would be recorded too.
    Step(120);
    EXPECT_EQ(actions->exitFrames, (std::vector<int>{2})) << "arrives in frame 1, leaves in 2";
}

TEST_F(Waypoints, StartOptionsPickAndPlaceTheFirstWaypoint) {
    // From (9, 0, 3) the distance is √10, about 3.2 m, to waypoint 2 and 5 m to waypoint 1, so 2
    // is the nearest.
    WaypointMover* nearest = Mover(Path(kLine), Vec3(9, 0, 3));
    nearest->StartFromNearestWaypoint = true;
    nearest->MoveOnWayImmediately = true;
    WaypointMover* plain = Mover(Path(kLine), Vec3(9, 0, 3));
    plain->MoveOnWayImmediately = true;
    Step();
    EXPECT_EQ(nearest->previousWaypoint, 2);
    // The mover is placed exactly on its first waypoint, not just within reach of it.
    EXPECT_EQ(nearest->transform().position(), Vec3(10, 0, 0));
    EXPECT_EQ(plain->previousWaypoint, 0);
    // Without the nearest option the start is waypoint 0, however far away. Being put on it counts
    // as arriving, so after one frame the target is already 1.
    EXPECT_EQ(plain->currentWaypoint, 1);
}

TEST_F(Waypoints, MissingPathAndDestroyedWaypointLogTheirWarnings) {
    LogCapture cap;
    WaypointMover* lost = Mover(nullptr);
    // The warnings carry the object's name; this one keeps the two movers apart.
    lost->gameObject().SetName("Lost Walker");
    WaypointsHolder* path = Path(kLine);
    WaypointMover* m = Mover(path);
    // Destroyed before the first frame, waypoint 1 leaves a dead entry in the list. The mover
    // meets it as its next target after reaching 0.
    Destroy(&path->waypoints[1]->gameObject());
    Step(3);
    // Three frames have run, so the count of one shows that the missing path is reported once and
    // not in each frame.
    EXPECT_EQ(cap.Count("No WaypointsHolder attached to Lost Walker"), 1);
    EXPECT_FALSE(lost->inMove);
    EXPECT_TRUE(cap.Contains("Waypoint is missed in Walker"));
    EXPECT_EQ(m->currentWaypoint, 0) << "steps back to the waypoint it reached";
    for (const LoggedLine& l : cap.lines())
        if (l.text.find("Waypoint") != std::string::npos) {
            EXPECT_EQ(l.level, LogLevel::Warning);
            EXPECT_TRUE(l.text == "No WaypointsHolder attached to Lost Walker" ||
                        l.text == "Waypoint is missed in Walker")
                << l.text;
        }
    // Cleaning drops the dead entry, and the former waypoint 2 moves down to index 1.
    path->Clean();
    EXPECT_EQ(path->count(), 2);
    EXPECT_EQ(path->waypoints[1]->transform().position(), kLine[2]);
}

TEST_F(Waypoints, DirectionOperationsWrapAndRetarget) {
    WaypointMover* m = Mover(Path(kLine));
    Step();  // reached 0, heading for 1
    // Reversing swaps the previous and the current waypoint, so the mover heads back to 0.
    m->ReverseDirection();
    EXPECT_EQ(m->direction, -1);
    EXPECT_EQ(m->previousWaypoint, 1);
    EXPECT_EQ(m->currentWaypoint, 0);
    // The argument is a step for the target index: 0 − 1 wraps to 2, and 2 + 1 below wraps to 0.
    // The `direction` field stays at −1 throughout.
    m->SetDirection(-1);
    EXPECT_EQ(m->currentWaypoint, 2) << "below 0 wraps to the last";
    EXPECT_EQ(m->targetPosition, kLine[2]);
    m->SetDirection(1);
    EXPECT_EQ(m->currentWaypoint, 0) << "past the last wraps to 0";
    EXPECT_EQ(m->direction, -1);
    // Going back retargets waypoint 2 and also puts the mover there at once.
    m->ReturnToPreviousWaypoint();
    EXPECT_EQ(m->currentWaypoint, 2);
    EXPECT_EQ(m->transform().position(), kLine[2]);
    m->Pause();
    Step();
    EXPECT_FALSE(m->isMoving());
    m->Unpause();
    Step();
    EXPECT_TRUE(m->isMoving());
    EXPECT_TRUE(m->IsOnWaypoint());
}

TEST_F(Waypoints, MovementStylesHeadForTheTarget) {
    using F = WaypointMover::FollowType;
    struct Case {
        F type;
        float forwardX;  // the mover's forward.x after a few frames
    };
    // The path runs along +x and an unturned mover looks along +z. Styles that leave the rotation
    // alone therefore keep a forward x of 0, and the facing ones end at 1 or −1.
    for (const Case c :
         {Case{F::Simple, 0}, Case{F::Facing, 1}, Case{F::SmoothFacing, 1},
          Case{F::SmoothDamping, 0}, Case{F::Teleport, 0}, Case{F::InvertedFacing, -1}}) {
        Restart();
        WaypointMover* m = Mover(Path({{0, 0, 0}, {30, 0, 0}}));
        m->followingType = c.type;
        m->movementSpeed = c.type == F::SmoothDamping ? 0.5f : 5.0f;
        m->damping = 30;  // SmoothFacing turns within a few frames
        Step(30);
        const float x = m->transform().position().x;
        EXPECT_GT(x, 0.5f) << int(c.type);
        EXPECT_NEAR(m->transform().position().z, 0, 0.2f) << int(c.type);
        EXPECT_NEAR(m->transform().forward().x, c.forwardX, 0.05f) << int(c.type);
        if (c.type == F::Teleport) {
            // Teleporting lands on the waypoint itself, so the position is exact and not merely
            // within reach.
            EXPECT_EQ(x, 30);
        }
        if (c.type == F::Simple || c.type == F::Facing) {
            // 30 frames at 5 m/s are 2.5 m, so these two styles move at full speed from the first
            // frame on.
            EXPECT_NEAR(x, 30 * 5 / 60.0f, 0.01f);
        }
    }
}

TEST_F(Waypoints, TiltRollsBetweenTheWaypointAngles) {
    WaypointsHolder* path = Path({{0, 0, 0}, {10, 0, 0}});
    path->waypoints[1]->angle = 30;
    WaypointMover* m = Mover(path);
    // The starting pitch of 20 and yaw of 90 are there to tell the angle that is reset from the
    // one that is kept.
    m->transform().SetEulerAngles(Vec3(20, 90, 0));
    while (m->transform().position().x < 5) Step();
    const Vec3 e = m->transform().localEulerAngles();
    const float x = m->transform().position().x;
    // The roll follows the share of the way covered, from 0 at the first waypoint to 30 at the
    // second: about 15 degrees just past x = 5.
    EXPECT_NEAR(e.z, 30 * x / 10, 0.01f);
    EXPECT_NEAR(e.x, 0, 1e-3f) << "pitch is reset";
    EXPECT_NEAR(e.y, 90, 1e-3f) << "yaw is kept";
}

TEST_F(Waypoints, HolderFromASceneFileCollectsActiveChildWaypointsInOrder) {
    // The nested "c" tests that the search goes deeper than direct children, and "off" that
    // inactive ones are skipped. The walker refers to the path by its id.
    const char* text = R"({"objects": [
        {"id": "path", "name": "Path", "components": [{"type": "WaypointsHolder"}],
         "children": [
            {"name": "a", "position": [0, 0, 0], "components": [{"type": "Waypoint"}]},
            {"name": "off", "active": false, "position": [50, 0, 0],
             "components": [{"type": "Waypoint"}]},
            {"name": "b", "position": [4, 0, 0], "components": [{"type": "Waypoint"}],
             "children": [{"name": "c", "position": [0, 0, 4],
                           "components": [{"type": "Waypoint", "delay": 1.5}]}]}]},
        {"name": "Walker", "components": [
            {"type": "WaypointMover", "waypointsHolder": "#path", "loopingType": "Cycled",
             "followingType": "Facing", "ignorePositionAtAxis": {"y": true}}]}]})";
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromText(runner->world(), text, "path.json", roots));
    // Activation waits until the whole scene is built, so the components start with their
    // references and children in place.
    for (GameObject* r : roots) runner->world().Activate(*r);
    auto* holder = roots[0]->GetComponent<WaypointsHolder>();
    ASSERT_EQ(holder->count(), 3);
    EXPECT_EQ(holder->waypoints[0]->gameObject().name(), "a");
    EXPECT_EQ(holder->waypoints[1]->gameObject().name(), "b");
    // Parents come before their own children, so "c" follows "b".
    EXPECT_EQ(holder->waypoints[2]->gameObject().name(), "c");
    EXPECT_EQ(holder->waypoints[2]->delay, 1.5f);
    EXPECT_EQ(holder->waypoints[0]->color, holder->color) << "colourised by the holder";
    auto* m = roots[1]->GetComponent<WaypointMover>();
    EXPECT_EQ(m->loopingType, WaypointMover::LoopType::Cycled);
    EXPECT_EQ(m->followingType, WaypointMover::FollowType::Facing);
    EXPECT_TRUE(m->ignorePositionAtAxis.y);
    // The file gives only y for this field, and x keeps its default.
    EXPECT_FALSE(m->ignorePositionAtAxis.x);
    Step();
    EXPECT_TRUE(m->inMove);
}
