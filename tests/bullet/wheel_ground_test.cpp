// The wheels' and the traffic drivers' cached ways of casting rays against Bullet's own world
// ray test, over the driving town's real static world and its moving bodies: a car on the
// ferry's deck, a car on a car, the traffic on roads, ramps and bridges. Both must find the same
// collider at the same distance with the same normal, also after static meshes move or go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bullet/physics_world.h"
#include "engine/world.h"
#include "platform/cmdline.h"
#include "platform/prefs.h"
#include "scene/drive_test_util.h"

using namespace jl;

namespace {

struct RayCase {
    std::string name;
    Rigidbody::Impl* own;
    std::vector<WheelRaySpan> spans;  // cast together, as one body's wheels are
};

template <class T>
std::vector<T*> All() {
    std::vector<T*> out;
    for (GameObject* o : World::Current().objects())
        if (o->activeInHierarchy())
            for (const auto& c : o->components())
                if (auto* t = ComponentCast<T>(c.get()); t && t->enabled()) out.push_back(t);
    return out;
}

WheelRaySpan Down(Vec3 from, float length) {
    return {ToBt(from), ToBt(from - Vec3(0, length, 0)), length};
}

// Each wheeled body's own wheel rays, cast together as the step casts them.
void AddWheelRays(std::vector<RayCase>& cases) {
    for (Rigidbody* body : All<Rigidbody>()) {
        if (!body->impl() || body->impl()->wheels.empty()) continue;
        RayCase c{"wheels of " + body->gameObject().name(), body->impl(), {}};
        for (const WheelCollider::Impl* w : body->impl()->wheels)
            c.spans.push_back(WheelRayOf(*body->impl()->body, *w->self));
        cases.push_back(c);
    }
}

// Rays dropped onto every body from above, cast for another body: the dynamic side.
void AddRaysOntoBodies(Rigidbody::Impl* own, std::vector<RayCase>& cases) {
    for (Rigidbody* body : All<Rigidbody>()) {
        if (!body->impl() || body->impl() == own) continue;
        RayCase c{"onto " + body->gameObject().name(), own, {}};
        const Vec3 p = body->transform().position();
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) c.spans.push_back(Down(p + Vec3(i, 6, 1.7f * j), 9));
        cases.push_back(c);
    }
}

// A grid of long rays over the town: roads, pavements, roofs, ramps and bridges.
void AddTownGrid(Rigidbody::Impl* own, std::vector<RayCase>& cases) {
    for (float x = -1500; x <= 1500; x += 23.7f) {
        RayCase c{"town column x=" + std::to_string(x), own, {}};
        for (float z = -1500; z <= 1500; z += 31.3f) c.spans.push_back(Down(Vec3(x, 80, z), 120));
        cases.push_back(c);
    }
}

int Compare(PhysicsWorld& physics, std::vector<RayCase>& cases, WheelRays::Path path,
            const char* phase) {
    int hits = 0;
    for (RayCase& c : cases) {
        const int n = static_cast<int>(c.spans.size());
        std::vector<WheelGround> plain(n), cached(n);
        physics.FindWheelGround(*c.own, c.spans.data(), n, plain.data(), WheelRays::Path::World);
        physics.FindWheelGround(*c.own, c.spans.data(), n, cached.data(), path);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(std::string(phase) + ", " + c.name + ", ray " + std::to_string(i));
            const WheelGround& a = plain[i];
            const WheelGround& b = cached[i];
            EXPECT_EQ(a.collider, b.collider)
                << (a.collider ? a.collider->gameObject().name() : "none") << " vs "
                << (b.collider ? b.collider->gameObject().name() : "none");
            if (!a.collider || a.collider != b.collider) continue;
            ++hits;
            EXPECT_NEAR(a.fraction * c.spans[i].reach, b.fraction * c.spans[i].reach, 1e-4);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.normal[k], b.normal[k], 1e-4);
        }
    }
    return hits;
}

// A traffic driver's rays from the front of each car, level, tilted onto the road ahead and far:
// the first that hits, through the body's cache, against each ray in turn through Bullet's
// world ray test.
int CompareSensing(const char* phase) {
    int hits = 0;
    for (Rigidbody* body : All<Rigidbody>()) {
        if (!body->impl() || body->impl()->wheels.empty()) continue;
        const Transform& t = body->transform();
        const Vec3 front = t.position() + t.forward() * 2.2f + Vec3(0, 1, 0);
        const Vec3 origins[3] = {front, front - t.right(), front + t.right()};
        const struct {
            Vec3 direction;
            float length;
        } looks[] = {
            {t.forward(), 10}, {Normalized(t.forward() - Vec3(0, 0.3f, 0)), 12}, {t.forward(), 60}};
        for (const auto& look : looks) {
            SCOPED_TRACE(std::string(phase) + ", rays of " + body->gameObject().name());
            RaycastHit plain{}, cached{};
            int first = -1;
            for (int i = 0; i < 3 && first < 0; ++i)
                if (Physics::Raycast(origins[i], look.direction, plain, look.length, kAllLayers,
                                     true, body))
                    first = i;
            const int found = Physics::RaycastFirst(origins, look.direction, cached, look.length,
                                                    kAllLayers, true, body);
            EXPECT_EQ(found, first);
            if (first < 0 || found != first) continue;
            ++hits;
            EXPECT_EQ(plain.collider, cached.collider);
            EXPECT_NEAR(plain.distance, cached.distance, 1e-4);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(plain.normal[k], cached.normal[k], 1e-4);
        }
    }
    return hits;
}

// Static mesh colliders of the town (roads, ground, bridges).
std::vector<MeshCollider*> StaticMeshes() {
    std::vector<MeshCollider*> out;
    for (MeshCollider* m : All<MeshCollider>())
        if (!m->attachedRigidbody()) out.push_back(m);
    return out;
}

TEST(WheelGround, TheCachedPathsFindWhatBulletsRayTestFindsInTheTown) {
    drive_test::ResetGameState();
    CommandLine::Clear();
    CommandLine::Set({.autopilot = true});
    HeadlessRunner run(1.0f / 60, {.headlessPicture = false});
    Prefs::SetString("Traffic", "High");
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(60);
    PhysicsWorld& physics = *Engine::Current().System<PhysicsWorld>();

    // The ferry in the air over the player, a car on its deck and a car on that car.
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const Vec3 above = player->transform().position() + Vec3(0, 60, 0);
    const auto* ferry = Assets::Load<Prefab>("jobs/ferry");
    const auto* car = Assets::Load<Prefab>("test/physics/traffic_car");
    ASSERT_TRUE(ferry && car);
    const GameObject* deck = Instantiate(*ferry, above, kIdentity);
    const GameObject* lower = Instantiate(*car, above + Vec3(0, 4, 0), kIdentity);
    const GameObject* upper = Instantiate(*car, above + Vec3(0, 6.5f, 0), kIdentity);
    run.Step(90);
    physics.Sync();
    // Each stands on what it should: the cases below would not show a lost deck otherwise.
    for (const auto& [rider, ground] : {std::pair{lower, deck}, std::pair{upper, lower}}) {
        Rigidbody::Impl& body = *rider->GetComponent<Rigidbody>()->impl();
        const WheelRaySpan span = WheelRayOf(*body.body, *body.wheels[0]->self);
        WheelGround found;
        physics.FindWheelGround(body, &span, 1, &found, WheelRays::Path::World);
        ASSERT_TRUE(found.collider);
        EXPECT_EQ(found.collider->attachedRigidbody(), ground->GetComponent<Rigidbody>());
    }

    Rigidbody* own = player->GetComponentInChildren<Rigidbody>();
    ASSERT_TRUE(own && own->impl());
    std::vector<RayCase> cases;
    AddWheelRays(cases);
    AddRaysOntoBodies(own->impl(), cases);
    AddTownGrid(own->impl(), cases);
    using enum WheelRays::Path;
    EXPECT_GT(Compare(physics, cases, Gathered, "gathered, as loaded"), 1000)
        << "the rays should mostly meet the town";
    Compare(physics, cases, Cached, "cached, as loaded");
    EXPECT_GT(CompareSensing("as loaded"), 100) << "the drivers' rays should meet the town";

    // Static meshes shifted further than a cached box reaches, turned, taken away and put back
    // (as new Bullet objects): the cached triangles must follow.
    std::vector<MeshCollider*> meshes = StaticMeshes();
    ASSERT_GT(meshes.size(), 10u);
    for (size_t i = 0; i < meshes.size(); i += 3) {
        Transform& t = meshes[i]->transform();
        t.SetPosition(t.position() + Vec3(5, 0.35f, -3));
    }
    for (size_t i = 2; i < meshes.size(); i += 3) {
        Transform& t = meshes[i]->transform();
        t.SetRotation(t.rotation() * AngleAxis(0.5f, kForward));
    }
    for (size_t i = 1; i < meshes.size(); i += 5) meshes[i]->SetEnabled(false);
    physics.Sync();
    for (size_t i = 1; i < meshes.size(); i += 10) meshes[i]->SetEnabled(true);
    physics.Sync();
    Compare(physics, cases, Gathered, "gathered, after the town moved");
    Compare(physics, cases, Cached, "cached, after the town moved");
    CompareSensing("after the town moved");
    CommandLine::Clear();
}

}  // namespace
