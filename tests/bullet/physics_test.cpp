// Rigid bodies, colliders, layers and casts on real Bullet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics_fixture.h"
#include "platform/log.h"
#include "platform/time.h"

using namespace jl;

namespace {

// GoogleTest builds a fresh fixture for each test, so the runner and the scene made under it are
// never shared. The tests follow one pattern: build objects, advance time through run, then
// compare transforms, velocities or cast results with values worked out by hand. Frame counts turn
// directly into seconds, so Step(30) is half a second.
struct Bodies : ::testing::Test {
    HeadlessRunner run{1 / 60.0f};
    // One physics step per frame, so step numbers and frames line up.
    void SetUp() override { Time::SetFixedDeltaTime(1 / 60.0f); }
};

// NaN compares unequal to everything, itself included, so results that might hold it are checked
// with std::isfinite rather than by equality.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST_F(Bodies, DynamicBodyFallsRestsAndWritesItsPoseBack) {
    MakeGround();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition(Vec3(0, 5, 0));
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* body = ball->AddComponent<Rigidbody>();
    body->mass = 2;
    run.Step(30);
    // Half a second of free fall from y = 5 covers about 0.5 * 9.81 * 0.25 = 1.2 m, so the ball
    // should be near 3.8 and moving at about -4.9 m/s. The bounds leave room for the integrator's
    // error.
    EXPECT_LT(ball->transform().position().y, 4.0f);
    EXPECT_LT(body->velocity().y, -3.0f);
    run.StepSeconds(3);
    // The ground's top face is at y = 0, so a resting ball has its centre one radius above it.
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(Magnitude(body->velocity()), 0, 0.05f);
}

TEST_F(Bodies, MovingADynamicBodysTransformTeleportsItAndKeepsItsVelocity) {
    GameObject* box = MakeBox("Box", Vec3(0), Vec3(1), 1);
    auto* body = box->GetComponent<Rigidbody>();
    // Without gravity the velocity stays constant, which lets the positions below be computed
    // exactly.
    body->useGravity = false;
    run.Step();
    body->SetVelocity(Vec3(6, 0, 0));
    run.Step(10);
    // 6 m/s for 10 steps of 1/60 s is 1 m.
    EXPECT_NEAR(box->transform().position().x, 1.0f, 0.01f);
    box->transform().SetPosition(Vec3(100, 0, 0));
    run.Step();
    // The step takes over the written pose first and then integrates from it: 100 + 6/60 = 100.1.
    // A result of 100 would mean the velocity was lost, and one near 1.1 that the write was
    // ignored.
    EXPECT_NEAR(box->transform().position().x, 100.1f, 0.01f);
    EXPECT_NEAR(body->velocity().x, 6, 1e-3f);
    // The scene's teleport: a new pose and zero velocity.
    box->transform().SetPositionAndRotation(Vec3(0, 0, 50), Euler(0, 90, 0));
    // Writing the transform keeps the velocity, so a full stop needs both velocities cleared as
    // well. Left at 6 m/s, the box would drift half a metre in the five steps below.
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
    run.Step(5);
    EXPECT_NEAR(Distance(box->transform().position(), Vec3(0, 0, 50)), 0, 1e-4f);
    EXPECT_NEAR(Angle(box->transform().rotation(), Euler(0, 90, 0)), 0, 0.01f);
}

TEST_F(Bodies, FieldsSetAfterAddComponentAndLaterChangesTakeEffect) {
    MakeGround();
    GameObject* box = MakeBox("Box", Vec3(0, 2, 0), Vec3(1), 1);
    run.StepSeconds(2);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    // At the moment of the change the taller box reaches 1 m into the ground, from its centre at
    // 0.5 down to -1. The solver has to push it out until the centre stands at half the new
    // height, 1.5.
    box->GetComponent<BoxCollider>()->size = Vec3(1, 3, 1);  // grows: stands taller
    run.StepSeconds(2);
    EXPECT_NEAR(box->transform().position().y, 1.5f, 0.05f);
    box->GetComponent<BoxCollider>()->isTrigger = true;  // no longer solid: falls through
    run.StepSeconds(1);
    EXPECT_LT(box->transform().position().y, -1.0f);
}

TEST_F(Bodies, KinematicBodiesFollowTheirTransformsAndFallOnceSwitchedBack) {
    MakeGround();
    GameObject* box = MakeBox("Lift", Vec3(0, 3, 0), Vec3(1), 1);
    auto* body = box->GetComponent<Rigidbody>();
    // The field is written before the first step, so the box never gets a chance to fall as a
    // dynamic body.
    body->isKinematic = true;
    run.StepSeconds(1);
    EXPECT_FLOAT_EQ(box->transform().position().y, 3);  // no gravity for a kinematic body
    box->transform().SetPosition(Vec3(5, 2, 0));
    run.Step();
    RaycastHit hit;
    // The ray tests the physics body, not the transform: the top face should be at the new centre
    // 2 plus half the height, 2.5.
    ASSERT_TRUE(Physics::Raycast(Vec3(5, 10, 0), kDown, hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);  // the body went with its transform
    EXPECT_EQ(&hit.collider->gameObject(), box);

    // From here gravity applies again, and the box drops from y = 2 to its resting height of 0.5
    // without moving sideways.
    body->SetKinematic(false);
    run.StepSeconds(2);
    // Its pairs with the static ground were made again: it lands instead of falling through.
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->transform().position().x, 5, 0.01f);
}

TEST_F(Bodies, KinematicMovePositionPushesDynamicBodies) {
    MakeGround();
    GameObject* pusher = MakeBox("Pusher", Vec3(-2, 0.5f, 0), Vec3(1), 1);
    auto* body = pusher->GetComponent<Rigidbody>();
    body->isKinematic = true;
    GameObject* crate = MakeBox("Crate", Vec3(0, 0.5f, 0), Vec3(1), 1);
    // The crate gets half a second to settle before it is pushed.
    run.StepSeconds(0.5f);
    for (int i = 0; i < 90; ++i) {
        // Each target is built from the transform's current position, so the total is right only
        // if every step writes the reached pose back: -2 + 90 * 0.05 = 2.5.
        body->MovePosition(pusher->transform().position() + Vec3(0.05f, 0, 0));
        run.Step();
    }
    EXPECT_NEAR(pusher->transform().position().x, 2.5f, 1e-3f);
    // 0.05 m per step at 60 steps a second is 3 m/s. A body that was merely placed at each new
    // pose would report no such speed.
    EXPECT_GT(body->velocity().x, 2.0f);  // moved through the step, not teleported
    // The pusher's front face ends at x = 3.0, so a crate of the same size in front of it has its
    // centre near 3.5 or beyond.
    EXPECT_GT(crate->transform().position().x, 3.0f);
}

TEST_F(Bodies, AVehicleReParentedOntoAMovingFerryRidesWithItUntilReleased) {
    MakeGround(2000);
    // The ferry: a kinematic deck moved by its transform, as a waypoint follower moves it.
    GameObject* ferry = MakeBox("Ferry", Vec3(0, 0.25f, 0), Vec3(12, 0.5f, 30), 5000);
    // Being kinematic, the deck neither falls nor sinks under the car's weight; its top face stays
    // at 0.25 + 0.25 = 0.5.
    ferry->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* car = SpawnVehicle("car", Vec3(0, 0.7f, 0));
    run.StepSeconds(1.5f);
    // The settled height is kept as the reference for the ride, since the springs decide the exact
    // value.
    const float rideHeight = car->transform().position().y;
    EXPECT_NEAR(rideHeight, 0.5f, 0.05f);  // on the deck

    car->transform().SetParent(&ferry->transform());
    // Taken after the parent is set, so it is the car's place relative to the deck. It should stay
    // put while the world position changes.
    const Vec3 onDeck = car->transform().localPosition();
    for (int i = 0; i < 300; ++i) {
        // Over 300 frames the deck travels 30 m in x and 15 m in z. The car gets no input of its
        // own, so its matching x below comes from the parenting.
        ferry->transform().Translate(Vec3(0.1f, 0, 0.05f), Space::World);
        run.Step();
    }
    EXPECT_NEAR(ferry->transform().position().x, 30, 1e-3f);
    EXPECT_LT(Distance(car->transform().localPosition(), onDeck), 0.05f);
    EXPECT_NEAR(car->transform().position().y, rideHeight, 0.05f);
    EXPECT_NEAR(car->transform().position().x, 30, 0.1f);

    // Released: detached and physics-driven, it no longer follows the ferry.
    car->transform().SetParent(nullptr);
    car->GetComponent<Rigidbody>()->isKinematic = false;
    const Vec3 released = car->transform().position();
    // The deck moves 30 m along z in one second. With a half length of 15 m, its rear edge passes
    // beneath the car about halfway through, which leaves the other half second for the drop.
    for (int i = 0; i < 60; ++i) {
        ferry->transform().Translate(Vec3(0, 0, 0.5f), Space::World);
        run.Step();
    }
    // The car must stay almost where it was released, so the departing deck may neither carry it
    // nor drag it along.
    EXPECT_LT(std::abs(car->transform().position().z - released.z), 0.2f);
    EXPECT_LT(car->transform().position().y, released.y - 0.2f);  // the deck went: it dropped
}

TEST_F(Bodies, ChildCollidersAreOneBodyAndFollowLocalMoves) {
    GameObject* root = GameObject::Create("Cart");
    // The root has the rigid body but no collider of its own; its shape comes entirely from the
    // child added below.
    root->AddComponent<Rigidbody>()->useGravity = false;
    GameObject* part = GameObject::Create("Part", &root->transform());
    part->transform().SetLocalPosition(Vec3(2, 0, 0));
    part->AddComponent<BoxCollider>();
    run.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(2, 10, 0), kDown, hit));
    // A hit on the child's collider reports the body on the root, which is how a caller gets from
    // a part to the object that moves.
    EXPECT_EQ(hit.rigidbody, root->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.collider->attachedRigidbody(), root->GetComponent<Rigidbody>());
    part->transform().SetLocalPosition(Vec3(-3, 0, 0));
    run.Step();
    // Both casts are needed: the miss shows that the shape left its old place, and the next hit
    // that it arrived at the new one.
    EXPECT_FALSE(Physics::Raycast(Vec3(2, 10, 0), kDown, hit));
    ASSERT_TRUE(Physics::Raycast(Vec3(-3, 10, 0), kDown, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    // Without its body the collider stays where it is, static.
    Destroy(root->GetComponent<Rigidbody>());
    run.Step(2);
    // The collider outlives the body it belonged to and must give up its link to it, or callers
    // would follow a pointer to a destroyed component.
    EXPECT_EQ(part->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    ASSERT_TRUE(Physics::Raycast(Vec3(-3, 10, 0), kDown, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(Bodies, ForcesAndImpulsesInWorldAndOwnAxes) {
    GameObject* box = MakeBox("Box", Vec3(0), Vec3(1), 2);
    auto* body = box->GetComponent<Rigidbody>();
    body->useGravity = false;
    box->transform().SetRotation(Euler(0, 90, 0));  // own forward is world +x
    run.Step();
    // Checked without a step in between: an impulse changes the velocity at once, here by 4 / 2 =
    // 2 m/s.
    body->AddForce(Vec3(0, 0, 4), ForceMode::Impulse);
    EXPECT_NEAR(body->velocity().z, 2, 1e-4f);  // impulse / mass
    // VelocityChange leaves mass out, so the 2 kg box gains the full 3 m/s. The direction is given
    // in the box's own axes and therefore appears in world x.
    body->AddRelativeForce(kForward * 3.0f, ForceMode::VelocityChange);
    EXPECT_NEAR(body->velocity().x, 3, 1e-4f);
    body->SetVelocity(Vec3(0));
    // The default mode is a continuous force, so it shows only after a step: 120 / 2 = 60 m/s²,
    // times 1/60 s, gives 1 m/s.
    body->AddForce(Vec3(0, 120, 0));  // for one step of 1/60 s
    run.Step();
    EXPECT_NEAR(body->velocity().y, 1, 1e-3f);
    body->AddTorque(Vec3(0, 1, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(body->angularVelocity().y, 1, 1e-3f);
    body->freezeRotation = true;
    body->SetAngularVelocity(Vec3(0));
    run.Step();
    // Pushing 1 m to the side of the centre would normally spin the box about y. With rotation
    // frozen, only the linear part remains: 10 / 2 = 5 m/s in z.
    body->AddForceAtPosition(Vec3(0, 0, 10), box->transform().position() + Vec3(1, 0, 0),
                             ForceMode::Impulse);
    EXPECT_NEAR(Magnitude(body->angularVelocity()), 0, 1e-5f);  // rotation frozen
    EXPECT_GT(body->velocity().z, 4);
}

TEST_F(Bodies, CentreOfMassIsWhereTheBodyBalances) {
    MakeGround(400);
    // A plank on a narrow post: balanced over its centre of mass, it tips when that is moved.
    MakeBox("Post", Vec3(1.8f, 1, 0), Vec3(0.2f, 2, 2));
    GameObject* plank = MakeBox("Plank", Vec3(0, 2.25f, 0), Vec3(4, 0.5f, 1), 10);
    auto* body = plank->GetComponent<Rigidbody>();
    // The plank's underside is at y = 2, level with the top of the post, which spans x = 1.7 to
    // 1.9. Moving the centre of mass to x = 1.8 puts it over the post, though most of the plank
    // hangs to one side.
    body->SetCenterOfMass(Vec3(1.8f, 0, 0));
    EXPECT_NEAR(body->worldCenterOfMass().x, 1.8f, 1e-4f);
    run.StepSeconds(2);
    EXPECT_GT(plank->transform().up().y, 0.99f);
    EXPECT_GT(plank->transform().position().y, 2.2f);
    // With the centre of mass back in the middle, it lies 1.7 m outside the post's edge, so
    // nothing holds the long side up.
    body->SetCenterOfMass(Vec3(0));
    run.StepSeconds(2);
    EXPECT_LT(plank->transform().up().y, 0.9f);  // tipped over the post
}

TEST_F(Bodies, NonFiniteValuesAreRefusedWithAWarning) {
    LogCapture log;
    GameObject* box = MakeBox("Box", Vec3(0, 1, 0), Vec3(1), 1);
    auto* body = box->GetComponent<Rigidbody>();
    body->useGravity = false;
    run.Step();
    // A valid velocity goes in first, so the refused writes have a value that must survive them.
    body->SetVelocity(Vec3(1, 0, 0));
    body->SetVelocity(Vec3(kNaN, 0, 0));
    body->AddForce(Vec3(0, std::numeric_limits<float>::infinity(), 0));
    body->AddTorque(Vec3(kNaN));
    body->SetAngularVelocity(Vec3(0, kNaN, 0));
    body->SetMass(kNaN);
    body->MovePosition(Vec3(kNaN));
    EXPECT_EQ(body->velocity(), Vec3(1, 0, 0));
    EXPECT_EQ(body->mass, 1);
    const Vec3 before = box->transform().position();
    box->transform().SetPosition(Vec3(kNaN, 0, 0));
    run.Step();
    // Six refused calls on the body and one refused transform write make seven.
    EXPECT_GE(log.Count("refused"), 7);
    EXPECT_TRUE(log.Contains("Rigidbody 'Box': refused a non-finite velocity"));
    EXPECT_TRUE(log.Contains("Rigidbody 'Box': refused a non-finite position or rotation"));
    const Vec3 p = box->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The bad position is dropped and the body carries on from its last good pose: 1 m/s moves it
    // 1/60 m, about 0.017, in that step. The tolerance is small enough to tell this from standing
    // still.
    EXPECT_NEAR(p.x, before.x + 1 / 60.0f, 1e-3f);
    body->mass = -3;  // a field written directly is checked at the next step
    run.Step();
    // The field itself is put back to the last accepted mass, so later readers do not see -3.
    EXPECT_EQ(body->mass, 1);
    EXPECT_TRUE(log.Contains("Rigidbody 'Box': refused mass -3"));
    EXPECT_NEAR(box->transform().position().x, p.x + 1 / 60.0f, 1e-3f);  // still simulated
    EXPECT_EQ(body->velocity(), Vec3(1, 0, 0));
}

// A plain TEST, because each run needs its own HeadlessRunner, created and destroyed inside the
// lambda. The second run must inherit nothing from the first.
TEST(BodyRuns, SameSceneAndInputsGiveIdenticalPoses) {
    auto simulate = [] {
        HeadlessRunner r(1 / 60.0f);
        MakeGround();
        std::vector<GameObject*> boxes;
        // The offsets repeat every 3 and every 4 boxes, so the 12 boxes have 12 different x/z
        // places. With 0.1 m gaps they fall as an uneven pile with many contacts, where a change
        // in solving order would soon show.
        for (int i = 0; i < 12; ++i)
            boxes.push_back(MakeBox("B" + std::to_string(i),
                                    Vec3(0.3f * (i % 3), 1 + 1.1f * i, 0.2f * (i % 4)), Vec3(1),
                                    1));
        boxes[3]->GetComponent<Rigidbody>()->AddTorque(Vec3(3, 1, 0), ForceMode::Impulse);
        r.StepSeconds(3);
        std::vector<Vec3> out;
        for (GameObject* b : boxes) out.push_back(b->transform().position());
        return out;
    };
    const auto a = simulate();
    // Compared exactly, without a tolerance: the smallest rounding difference between the runs
    // counts as a failure.
    EXPECT_EQ(a, simulate());
    EXPECT_NE(a[11].y, 1 + 1.1f * 11);  // they did move
}

TEST_F(Bodies, IgnoredPairsAndLayersPassThroughEachOther) {
    MakeGround();
    GameObject* a = MakeBox("A", Vec3(0, 0.5f, 0), Vec3(2, 1, 2), 1);
    GameObject* b = MakeBox("B", Vec3(0, 3, 0), Vec3(1), 1);
    // The arguments are the two colliders, so A and B each still collide with the ground.
    Physics::IgnoreCollision(*a->GetComponent<Collider>(), *b->GetComponent<Collider>());
    run.StepSeconds(2);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);  // fell through A onto the ground

    // Contacts come back when the pair is no longer ignored.
    Physics::IgnoreCollision(*a->GetComponent<Collider>(), *b->GetComponent<Collider>(), false);
    // B has to be lifted out first, since it rests inside A. It then lands on A's top face at y =
    // 1, giving a centre of 1.5.
    b->transform().SetPosition(Vec3(0, 3, 0));
    run.StepSeconds(2);
    EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);

    GameObject* c = MakeBox("C", Vec3(5, 0.5f, 0), Vec3(2, 1, 2), 1);
    GameObject* d = MakeBox("D", Vec3(5, 3, 0), Vec3(1), 1);
    c->SetLayer(8);
    d->SetLayer(9);
    Physics::IgnoreLayerCollision(8, 9);
    // Asked in the opposite order from the call above, because the rule for a pair of layers must
    // hold both ways.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    run.StepSeconds(2);
    EXPECT_NEAR(d->transform().position().y, 0.5f, 0.05f);
}

TEST_F(Bodies, RaycastsReportTheFirstHitWithinMaskAndReach) {
    MakeGround();
    GameObject* near = MakeBox("Near", Vec3(0, 1, 5), Vec3(2));
    GameObject* far = MakeBox("Far", Vec3(0, 1, 10), Vec3(2));
    // The zone is the closest of the three, its face at z = 1, but it is a trigger. The first cast
    // has to pass through it and stop at Near, whose face is at z = 4.
    MakeBox("Zone", Vec3(0, 1, 2), Vec3(2), 0, true);
    const Vec3 o(0, 1, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(o, kForward, hit));  // same frame as creation
    EXPECT_EQ(hit.transform, &near->transform());
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_FALSE(Physics::Raycast(o, kForward, hit, 3.5f));  // out of reach

    ASSERT_TRUE(Physics::Raycast(o, kForward, hit, 100, kDefaultRaycastLayers, true));
    EXPECT_EQ(hit.collider->gameObject().name(), "Zone");  // triggers only when asked

    near->SetLayer(kIgnoreRaycastLayer);  // layer 2 is left out by default
    ASSERT_TRUE(Physics::Raycast(o, kForward, hit));
    EXPECT_EQ(hit.transform, &far->transform());
    ASSERT_TRUE(Physics::Raycast(o, kForward, hit, 100, kAllLayers));
    EXPECT_EQ(hit.transform, &near->transform());
    far->SetLayer(5);
    // Both solid boxes are now masked out: Near by its layer 2, which the default mask lacks, and
    // Far by the cleared bit 5.
    EXPECT_FALSE(Physics::Raycast(o, kForward, hit, 100, ~(1 << 5) & kDefaultRaycastLayers));
    EXPECT_FALSE(Physics::Raycast(o, Vec3(0), hit));  // no direction, no hit
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 10), kUp, hit, 5, kAllLayers));  // from inside "Far"
}

TEST_F(Bodies, OverlapSphereListsTouchingCollidersOnceEach) {
    GameObject* a = MakeBox("A", Vec3(0, 0, 1), Vec3(1));
    GameObject* b = MakeBox("B", Vec3(0, 0, -1), Vec3(1), 1);
    GameObject* zone = MakeBox("Zone", Vec3(0, 0, 3), Vec3(1), 0, true);
    MakeBox("Away", Vec3(20, 0, 0), Vec3(1));
    b->GetComponent<Rigidbody>()->useGravity = false;
    // No frame has run since the boxes were created, so the query must pick up new colliders by
    // itself. The zone's nearest face is at 2.5, just inside the radius of 2.7, and triggers are
    // listed too.
    const auto all = Physics::OverlapSphere(Vec3(0), 2.7f);
    ASSERT_EQ(all.size(), 3u);
    // The list is expected in the order in which the objects were created.
    EXPECT_EQ(&all[0]->gameObject(), a);
    EXPECT_EQ(&all[1]->gameObject(), b);
    EXPECT_EQ(&all[2]->gameObject(), zone);
    zone->SetLayer(4);
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 2.7f, ~(1 << 4)).size(), 2u);
}
