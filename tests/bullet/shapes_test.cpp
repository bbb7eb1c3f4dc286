// Collider shapes from data: spheres, capsules, planes and triangle meshes (roads, terrain).
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"

using namespace jl;

namespace {

// Each test builds colliders from sizes or from a mesh made by Quad, runs frames, and then checks
// resting heights, casts or log messages. The fixed step equals the frame time, so each frame
// should simulate one physics step. Colliders receive a mesh as a raw pointer, so the test keeps
// the owning unique_ptr alive for as long as the scene is used.
struct Shapes : ::testing::Test {
    HeadlessRunner run{1 / 60.0f};
    void SetUp() override { Time::SetFixedDeltaTime(1 / 60.0f); }
};

// A flat quad of two triangles in XZ at height y, as road meshes are built.
std::unique_ptr<Mesh> Quad(float x0, float x1, float z0, float z1, float y) {
    auto m = std::make_unique<Mesh>();
    m->vertices = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    // Both triangles share the diagonal from corner 0 to corner 2. Their order makes the cross
    // product of the first and second edge point up, so the quad's face normal is +y.
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

}  // namespace

TEST_F(Shapes, BodiesRestOnPlanesAndTriangleMeshes) {
    GameObject* sea = GameObject::Create("Plane");
    sea->AddComponent<PlaneCollider>();
    // The road covers z = 10 to 30 at y = 1. The sphere at z = 20 falls on it, while the capsule
    // at z = -5 misses it and lands on the plane at y = 0.
    auto road = Quad(-20, 20, 10, 30, 1);
    GameObject* deck = GameObject::Create("Road");
    deck->AddComponent<MeshCollider>()->mesh = road.get();

    GameObject* ball = MakeBox("unused", Vec3(0, -50, 0), Vec3(1));  // a static leftover far away
    (void)ball;
    GameObject* sphere = GameObject::Create("Sphere");
    sphere->transform().SetPosition(Vec3(0, 4, 20));
    sphere->AddComponent<SphereCollider>()->radius = 0.5f;
    sphere->AddComponent<Rigidbody>();
    GameObject* capsule = GameObject::Create("Capsule");
    capsule->transform().SetPosition(Vec3(0, 3, -5));
    auto* cap = capsule->AddComponent<CapsuleCollider>();
    cap->radius = 0.3f;
    // The height includes both round ends: upright, the centre rests at 2 / 2 = 1, and lying down
    // at the radius, 0.3.
    cap->height = 2;
    capsule->AddComponent<Rigidbody>();
    run.StepSeconds(3);
    EXPECT_NEAR(sphere->transform().position().y, 1.5f, 0.02f);  // on the road mesh
    // A standing capsule rests on its cap (or has toppled onto its side).
    const float y = capsule->transform().position().y;
    EXPECT_TRUE(std::abs(y - 1) < 0.03f || std::abs(y - 0.3f) < 0.03f) << y;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(5, 10, 25), kDown, hit));
    EXPECT_EQ(hit.transform, &deck->transform());
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    // At z = 0 the ray passes beside the road and reaches the plane, 10 m below its start.
    ASSERT_TRUE(Physics::Raycast(Vec3(5, 10, 0), kDown, hit));
    EXPECT_EQ(hit.transform, &sea->transform());
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
}

TEST_F(Shapes, AVehicleDrivesOnARoadMesh) {
    auto road = Quad(-5, 5, -20, 200, 0);
    GameObject* ground = GameObject::Create("Road");
    ground->AddComponent<MeshCollider>()->mesh = road.get();
    // The car starts slightly above the road and gets time to settle, so the ground checks below
    // see wheels already carrying its weight.
    GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
    auto* vc = v->GetComponent<VehicleController>();
    run.StepSeconds(1.5f);
    EXPECT_TRUE(vc->isGrounded());
    WheelCollider::Hit hit;
    ASSERT_TRUE(v->GetComponentInChildren<WheelCollider>()->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Road");
    vc->throttleInput = 1;
    run.StepSeconds(3);
    EXPECT_GT(vc->speed(), 8);
    // The vehicle's origin lies at tyre level, so its height stays near 0 unless it sinks into the
    // mesh or bounces off it.
    EXPECT_NEAR(v->transform().position().y, 0, 0.05f);
}

TEST_F(Shapes, ScaledAndOffsetCollidersAndTheirBounds) {
    GameObject* box = GameObject::Create("Box");
    box->transform().SetPosition(Vec3(10, 0, 0));
    box->transform().SetLocalScale(Vec3(2, 1, 1));
    auto* c = box->AddComponent<BoxCollider>();
    // The scale also doubles the width, from 1 to 2 m. The centre lands at 10 + 2 = 12, so the box
    // covers x = 11 to 13.
    c->center = Vec3(1, 0, 0);  // in the object's own (scaled) space: 2 m to the right
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 0), kRight, hit));
    EXPECT_NEAR(hit.point.x, 11, 1e-4f);  // box from x = 11 to 13
    // The point is clamped on each axis separately: x from 20 to 13, y from 5 to 0.5.
    EXPECT_NEAR(c->ClosestPointOnBounds(Vec3(20, 5, 0)).x, 13, 0.05f);
    EXPECT_NEAR(c->ClosestPointOnBounds(Vec3(20, 5, 0)).y, 0.5f, 0.05f);
    EXPECT_EQ(c->ClosestPointOnBounds(Vec3(12, 0, 0)), Vec3(12, 0, 0));  // inside
}

TEST_F(Shapes, ShapesThatCannotBeBuiltSayWhy) {
    LogCapture log;
    GameObject* empty = GameObject::Create("NoMesh");
    empty->AddComponent<MeshCollider>();
    GameObject* body = GameObject::Create("PlaneBody");
    body->AddComponent<Rigidbody>()->useGravity = false;
    body->AddComponent<PlaneCollider>();
    run.Step();
    EXPECT_TRUE(log.Contains("MeshCollider on 'NoMesh' has no mesh"));
    EXPECT_TRUE(log.Contains("PlaneCollider on 'PlaneBody' is static only"));
    RaycastHit hit;
    // The plane would lie right under this ray at the origin, so the miss shows that a refused
    // shape is left out of the world.
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, 0), kDown, hit));
    // A mesh under a rigid body collides as its hull.
    auto cube = Quad(-1, 1, -1, 1, 0);
    cube->vertices.push_back({0, -1, 0});
    // Vertex 4 is the new point below the quad. Each added triangle joins one edge of the quad to
    // it, closing the mesh into an upside-down pyramid with its flat side at y = 0.
    cube->indices.insert(cube->indices.end(), {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
    GameObject* rock = GameObject::Create("Rock");
    rock->AddComponent<MeshCollider>()->mesh = cube.get();
    // Kinematic, so the rock stays in place for the cast instead of falling.
    rock->AddComponent<Rigidbody>()->isKinematic = true;
    run.Step();
    ASSERT_TRUE(Physics::Raycast(Vec3(0.2f, 10, 0.2f), kDown, hit));
    EXPECT_EQ(hit.rigidbody, rock->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.point.y, 0, 0.05f);
}
