// Trigger and collision reports, and casts that skip a body's own colliders.
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_fixture.h"
#include "platform/time.h"

using namespace jl;

namespace {

struct Contacts : ::testing::Test {
    HeadlessRunner run{1 / 60.0f};
    void SetUp() override { Time::SetFixedDeltaTime(1 / 60.0f); }
};

// A vehicle-like body: a root with the body and a sensor, two child colliders.
struct Rig {
    GameObject* root;
    GameObject* front;
    GameObject* back;
};

Rig MakeRig(Vec3 at) {
    Rig rig;
    rig.root = GameObject::Create("Rig");
    rig.root->transform().SetPosition(at);
    rig.root->AddComponent<Rigidbody>()->isKinematic = true;
    rig.root->AddComponent<ContactRecorder>();
    rig.front = GameObject::Create("Front", &rig.root->transform());
    rig.front->transform().SetLocalPosition(Vec3(0, 0, 1));
    rig.front->AddComponent<BoxCollider>();
    rig.front->AddComponent<ContactRecorder>();
    rig.back = GameObject::Create("Back", &rig.root->transform());
    rig.back->transform().SetLocalPosition(Vec3(0, 0, -1));
    rig.back->AddComponent<BoxCollider>();
    return rig;
}

}  // namespace

TEST_F(Contacts, TriggerEnterStayOncePerStepAndExitWhenTheVolumeIsLowered) {
    GameObject* zone = MakeBox("Zone", Vec3(0, 0, 20), Vec3(6, 2, 6), 0, true);
    auto* zoneLog = zone->AddComponent<ContactRecorder>();
    Rig rig = MakeRig(Vec3(0));
    auto* rootLog = rig.root->GetComponent<ContactRecorder>();
    auto* frontLog = rig.front->GetComponent<ContactRecorder>();
    run.Step(3);
    EXPECT_TRUE(rootLog->lines.empty());

    rig.root->transform().SetPosition(Vec3(0, 0, 20));  // both colliders inside
    run.Step();
    const int entered = Clock::Current().stepCount();
    run.Step(10);
    // The body's root hears of the zone once per step, though two of its colliders touch it;
    // the collider's own object hears of it too; the zone hears of each collider.
    ASSERT_EQ(rootLog->Count("enter"), 1);
    EXPECT_EQ(rootLog->lines[0], (ContactLine{"enter", "Zone", entered}));
    EXPECT_EQ(rootLog->Count("stay", "Zone"), 10);
    for (int s = entered + 1; s <= entered + 10; ++s)
        EXPECT_EQ(std::count(rootLog->lines.begin(), rootLog->lines.end(),
                             ContactLine{"stay", "Zone", s}),
                  1);
    EXPECT_EQ(frontLog->Count("enter", "Zone"), 1);
    EXPECT_EQ(frontLog->Count("stay", "Zone"), 10);
    EXPECT_EQ(zoneLog->Count("enter", "Front"), 1);
    EXPECT_EQ(zoneLog->Count("enter", "Back"), 1);
    EXPECT_EQ(zoneLog->Count("stay"), 20);

    // The job marker's move: 10 units down along its own axis, out of reach.
    zone->transform().Translate(Vec3(0, -10, 0));
    run.Step();
    EXPECT_EQ(rootLog->Count("exit", "Zone"), 1);
    EXPECT_EQ(rootLog->lines.back().step, Clock::Current().stepCount());
    EXPECT_EQ(frontLog->Count("exit", "Zone"), 1);
    EXPECT_EQ(zoneLog->Count("exit"), 2);
    const size_t lines = rootLog->lines.size();
    run.Step(5);
    EXPECT_EQ(rootLog->lines.size(), lines);  // nothing more
}

TEST_F(Contacts, TriggerExitWhenTheVolumeIsDeactivatedDisabledOrDestroyed) {
    Rig rig = MakeRig(Vec3(0));
    auto* rootLog = rig.root->GetComponent<ContactRecorder>();
    struct Case {
        const char* name;
        void (*end)(GameObject& zone);
    };
    const Case cases[] = {
        {"deactivated", [](GameObject& z) { z.SetActive(false); }},
        {"disabled", [](GameObject& z) { z.GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"destroyed", [](GameObject& z) { Destroy(&z); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rootLog->lines.clear();
        GameObject* zone = MakeBox(c.name, Vec3(0), Vec3(6, 2, 6), 0, true);
        const int id = zone->GetInstanceID();
        run.Step(3);
        ASSERT_EQ(rootLog->Count("enter", c.name), 1);
        c.end(*zone);
        run.Step();  // a destroyed object goes at the end of the frame
        ASSERT_EQ(rootLog->Count("exit", c.name), 1);
        EXPECT_EQ(rootLog->lines.back().kind, "exit");
        const size_t lines = rootLog->lines.size();
        run.Step(3);
        EXPECT_EQ(rootLog->lines.size(), lines);
        if (IsAliveObject(id)) Destroy(zone);  // the destroyed case is gone already
        run.Step();
    }
}

TEST_F(Contacts, TriggerExitWhenTheBodysCollidersGoOrTheBodyIsDestroyed) {
    GameObject* zone = MakeBox("Zone", Vec3(0), Vec3(6, 2, 6), 0, true);
    auto* zoneLog = zone->AddComponent<ContactRecorder>();
    Rig rig = MakeRig(Vec3(0));
    auto* rootLog = rig.root->GetComponent<ContactRecorder>();
    run.Step(2);
    Destroy(rig.front);  // one collider goes: the body still touches through the other
    run.Step(2);
    EXPECT_EQ(zoneLog->Count("exit", "Front"), 1);
    EXPECT_EQ(rootLog->Count("exit"), 0);
    EXPECT_EQ(rootLog->Count("enter"), 1);
    Destroy(rig.root);
    run.Step(2);
    EXPECT_EQ(zoneLog->Count("exit", "Back"), 1);
    EXPECT_EQ(zoneLog->Count("enter"), 2);
}

TEST_F(Contacts, ADynamicBodyAndItsOwnSensorVolumePassingStaticColliders) {
    MakeBox("Zone", Vec3(0, 1, 10), Vec3(4, 2, 2), 0, true);
    MakeBox("Post", Vec3(2, 1, 20), Vec3(0.5f, 2, 0.5f));  // beside the path
    GameObject* box = MakeBox("Box", Vec3(0, 1, 0), Vec3(1), 1);
    auto* log = box->AddComponent<ContactRecorder>();
    auto* body = box->GetComponent<Rigidbody>();
    body->useGravity = false;
    // A wide sensor riding on the body, as a vehicle's job sensors do.
    GameObject* sensor = MakeBox("Sensor", Vec3(0, 1, 0), Vec3(5, 1, 1), 0, true);
    sensor->transform().SetParent(&box->transform());
    run.Step();
    body->SetVelocity(Vec3(0, 0, 6));  // 3 m through the zone: about half a second inside
    run.StepSeconds(5);
    EXPECT_EQ(log->Count("enter", "Zone"), 1);
    EXPECT_EQ(log->Count("exit", "Zone"), 1);
    EXPECT_NEAR(log->Count("stay", "Zone"), 30, 2);
    EXPECT_EQ(log->Count("hit", "Post"), 0);    // the body itself passes the post
    EXPECT_EQ(log->Count("enter", "Post"), 1);  // its sensor sweeps over it
    EXPECT_EQ(log->Count("exit", "Post"), 1);
    EXPECT_NEAR(box->transform().position().x, 0, 1e-4f);
}

TEST_F(Contacts, CollisionEnterAndExitReachTheBodyAndWhatItHits) {
    GameObject* ground = MakeGround();
    auto* groundLog = ground->AddComponent<ContactRecorder>();
    GameObject* box = MakeBox("Box", Vec3(0, 2, 0), Vec3(1), 1);
    auto* boxLog = box->AddComponent<ContactRecorder>();
    run.StepSeconds(1.5f);
    EXPECT_EQ(boxLog->Count("hit", "Ground"), 1);
    EXPECT_EQ(groundLog->Count("hit", "Box"), 1);
    EXPECT_EQ(boxLog->Count("unhit"), 0);  // resting does not flicker
    EXPECT_EQ(boxLog->Count("stay"), 0);
    box->transform().SetPosition(Vec3(0, 5, 0));
    run.Step(2);
    EXPECT_EQ(boxLog->Count("unhit", "Ground"), 1);
    EXPECT_EQ(groundLog->Count("unhit", "Box"), 1);
}

TEST_F(Contacts, SwitchingTheVolumeOffReportsTheExitAtOnce) {
    GameObject* zone = MakeBox("Zone", Vec3(0), Vec3(6, 2, 6), 0, true);
    Rig rig = MakeRig(Vec3(0, 0, 30));
    auto* rootLog = rig.root->GetComponent<ContactRecorder>();
    run.Step();
    rig.root->transform().SetPosition(Vec3(0));
    run.Step();
    ASSERT_EQ(rootLog->Count("enter"), 1);
    zone->SetActive(false);
    EXPECT_EQ(rootLog->Count("exit"), 1);  // at once, while the volume still exists
    run.Step(2);
    zone->SetActive(true);
    run.Step();
    EXPECT_EQ(rootLog->Count("enter"), 2);
}

TEST_F(Contacts, CastsSkipTheGivenBodysOwnColliders) {
    Rig rig = MakeRig(Vec3(0, 1, 0));
    MakeBox("Wall", Vec3(0, 1, 10), Vec3(4, 4, 1));
    run.Step();
    auto* body = rig.root->GetComponent<Rigidbody>();
    const Vec3 o(0, 1, -3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(o, kForward, hit));
    EXPECT_EQ(hit.transform, &rig.back->transform());
    EXPECT_EQ(hit.rigidbody, body);
    ASSERT_TRUE(Physics::Raycast(o, kForward, hit, 100, kDefaultRaycastLayers, false, body));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 12.5f, 1e-4f);

    ASSERT_TRUE(
        Physics::SphereCast(o, 0.5f, kForward, hit, 100, kDefaultRaycastLayers, false, body));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 12.0f, 0.02f);  // the sphere's front touches the wall
    EXPECT_NEAR(hit.point.z, 9.5f, 0.02f);
    ASSERT_TRUE(Physics::SphereCast(o, 0.5f, kForward, hit));
    EXPECT_EQ(hit.transform, &rig.back->transform());
    // A wide sphere beside the wall's edge still grazes it; a narrow one passes.
    EXPECT_TRUE(Physics::SphereCast(Vec3(2.6f, 1, 0), 0.8f, kForward, hit, 100,
                                    kDefaultRaycastLayers, false, body));
    EXPECT_FALSE(Physics::SphereCast(Vec3(2.6f, 1, 0), 0.4f, kForward, hit, 100,
                                     kDefaultRaycastLayers, false, body));
    EXPECT_FALSE(Physics::SphereCast(o, 0.5f, kForward, hit, 100, ~1, false, body));
}
