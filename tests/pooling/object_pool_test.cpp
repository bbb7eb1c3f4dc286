// Labelled object pools: lookup, caps, pre-allocation, recycling and the registry's warnings.
#include "pooling/object_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "engine/heap.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "pooling/pool_test_util.h"
#include "traffic/move_path.h"

using KORA::ObjectPoolingExtentions;
using KORA::RecycleBin;
using KORA::RecyclerManager;

namespace {

// Records the pool's calls and what the object looked like at each.
class PoolProbe : public jl::Component, public KORA::IPooled {
    // The macro declares the Reflect that is defined below the class; without that definition the
    // test would not link.
    JL_COMPONENT(PoolProbe, jl::Component)
    int spawns = 0;
    // Already 1 when a copy is first handed out, because the pool stores a new copy once as it
    // creates it.
    int recycles = 0;
    // This and the two fields below are noted during the call itself, since the test can look only
    // after the pool has finished the whole transition.
    bool activeAtSpawn = false;
    bool activeAtRecycle = false;
    jl::Vec3 positionAtSpawn{0};

    void OnSpawn() override {
        ++spawns;
        activeAtSpawn = gameObject().activeInHierarchy();
        positionAtSpawn = transform().position();
    }
    void OnRecycle() override {
        ++recycles;
        activeAtRecycle = gameObject().activeInHierarchy();
    }
};
// The probe has no fields to set from scene text, so nothing is described.
void PoolProbe::Reflect(jl::TypeBuilder<PoolProbe>&) {}
// Registering the type lets the template's JSON name it as a component.
JL_REGISTER(PoolProbe)

const jl::Quat kTurned = jl::Euler(0, 90, 0);

class Pools : public ::testing::Test {
protected:
    // Registers both templates anew before each test. Box carries a probe and Ball has no
    // components, so their names and probes also tell which pool a copy came from.
    void SetUp() override {
        pooltest::MakeTemplate("tests/pool/Box",
                               R"({"name": "Box", "components": [{"type": "PoolProbe"}]})");
        pooltest::MakeTemplate("tests/pool/Ball", R"({"name": "Ball"})");
    }

    // One registry whose pool list is the given JSON.
    RecyclerManager* Registry(const std::string& pools) {
        // The argument is pasted in as the whole JSON array of pools. The result belongs to the
        // world, and it is null if nothing was built.
        auto roots = pooltest::Build(R"({"objects": [{"name": "Pools", "components": [
            {"type": "RecyclerManager", "Pools": )" +
                                     pools + "}]}]}");
        return roots.empty() ? nullptr : roots[0]->GetComponent<RecyclerManager>();
    }

    jl::HeadlessRunner run;
};

// The label is asked for in three spellings, "Car1", "car1" and "cAR1", and each must reach the
// same pool.
TEST_F(Pools, LabelsMatchWithoutRegardToCase) {
    RecyclerManager* r =
        Registry(R"([{"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"}])");
    ASSERT_NE(r, nullptr);
    // The id is the pool's index in the registry's Pools, so the only pool is 0.
    EXPECT_EQ(r->LabetoPoolid("car1"), 0);
    jl::GameObject* a = RecyclerManager::Spawn("cAR1", jl::Vec3(1, 2, 3), kTurned);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Box");
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_NEAR(jl::Distance(a->transform().position(), jl::Vec3(1, 2, 3)), 0, 1e-5f);
    // Rotation is compared as an angle in degrees with a small tolerance, since the quaternion may
    // pick up rounding on its way through the transform.
    EXPECT_NEAR(jl::Angle(a->transform().rotation(), kTurned), 0, 0.01f);
    EXPECT_TRUE(ObjectPoolingExtentions::IsOnPool(a));
    // The bin returned is the element of Pools itself, not a copy, so its counts stay current.
    EXPECT_EQ(RecyclerManager::GetRecycleBin(a), &r->Pools[0]);
}

// The cap wins over the pre-allocation count: five copies are asked for, two are made, and a full
// pool answers with null and no log line, as running out is normal in play.
TEST_F(Pools, CapOfTwoWithPreAllocationOfFiveCreatesTwoAndThenReturnsNullSilently) {
    RecyclerManager* r = Registry(
        R"([{"label": "Car1", "MaxItems": 2, "PreAllocateCount": 5, "Prefab": "tests/pool/Box"}])");
    // Six frames are more than five copies would need at one a frame, so the count of 2 comes from
    // the cap and not from stopping early.
    run.Step(6);
    EXPECT_EQ(r->Pools[0].ObjectCount(), 2);
    EXPECT_EQ(r->Pools[0].IdleCount(), 2);
    // Capture starts after the registry is built, so only lines logged by the spawns count.
    jl::LogCapture cap;
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity);
    jl::GameObject* b = RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity), nullptr);
    // The refused third spawn must not have raised the count.
    EXPECT_EQ(r->Pools[0].ObjectCount(), 2);
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Pools, PreAllocationAddsOneCopyPerPoolPerFrameSideBySide) {
    RecyclerManager* r = Registry(R"([
        {"label": "A", "MaxItems": 10, "PreAllocateCount": 2, "Prefab": "tests/pool/Box"},
        {"label": "B", "MaxItems": 10, "PreAllocateCount": 4, "Prefab": "tests/pool/Ball"}])");
    // The first copy comes with the registry; then one per frame, at the frame's end.
    const int expectA[] = {1, 2, 2, 2, 2};
    // Entry n is the count after n steps. B gains one each frame until it reaches its four, well
    // below its cap of ten; A stops at two while B goes on, so neither pool waits for the other.
    const int expectB[] = {1, 2, 3, 4, 4};
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(r->Pools[0].ObjectCount(), expectA[frame]) << "after frame " << frame;
        EXPECT_EQ(r->Pools[1].ObjectCount(), expectB[frame]) << "after frame " << frame;
        // The step comes after the checks, so the first entry is read before any frame has run.
        run.Step();
    }
    for (const RecycleBin& pool : r->Pools)
        for (jl::GameObject* o : jl::World::Current().objects())
            if (pool.IsIdle(o)) {
                // Waiting copies must be switched off and at the origin, or they would be seen and
                // simulated in the scene.
                EXPECT_FALSE(o->activeSelf());
                EXPECT_EQ(o->transform().position(), jl::Vec3(0));
            }
}

TEST_F(Pools, PoolWithoutPreAllocationCreatesItsFirstCopyOnTheFirstSpawn) {
    RecyclerManager* r =
        Registry(R"([{"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"}])");
    run.Step(3);
    // Three frames pass with nothing created, so a pool without a pre-allocation count costs
    // nothing until it is used.
    EXPECT_EQ(r->Pools[0].ObjectCount(), 0);
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(5, 0, 0), jl::kIdentity);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(r->Pools[0].ObjectCount(), 1);
    // ObjectCount covers copies that are out as well as stored ones, while IdleCount covers only
    // the stored ones: 1 and 0 here.
    EXPECT_EQ(r->Pools[0].IdleCount(), 0);
    EXPECT_EQ(a->GetComponent<PoolProbe>()->spawns, 1);
    // OnSpawn must see the requested position, not the origin where the copy was stored on
    // creation.
    EXPECT_EQ(a->GetComponent<PoolProbe>()->positionAtSpawn, jl::Vec3(5, 0, 0));
}

TEST_F(Pools, DisabledPoolSpawnsNothing) {
    // Zero and a negative cap both mean disabled, and neither may be taken for "no limit".
    for (const char* cap : {"0", "-1"}) {
        RecyclerManager* r = Registry(R"([{"label": "Off", "MaxItems": )" + std::string(cap) +
                                      R"(, "PreAllocateCount": 3, "Prefab": "tests/pool/Box"}])");
        run.Step(4);
        // Asks the registry object itself instead of the static Spawn.
        EXPECT_EQ(r->GetPrefab("Off", jl::Vec3(0), jl::kIdentity), nullptr) << cap;
        EXPECT_EQ(r->Pools[0].ObjectCount(), 0) << cap;
        // The registry is destroyed and a frame run before the next round, so that the second one
        // is not built beside the first.
        jl::Destroy(&r->gameObject());
        run.Step();
    }
}

// If the second call stored the object again, two later spawns would hand out the same object to
// two owners.
TEST_F(Pools, RecyclingTwiceStoresTheObjectOnce) {
    RecyclerManager* r =
        Registry(R"([{"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"}])");
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(4, 0, 0), jl::kIdentity);
    ObjectPoolingExtentions::Recycle(a);
    ObjectPoolingExtentions::Recycle(a);
    EXPECT_EQ(r->Pools[0].IdleCount(), 1);
    EXPECT_EQ(a->GetComponent<PoolProbe>()->recycles, 2);  // at creation, then once more
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(ObjectPoolingExtentions::IsOnPool(a));  // came from a pool, idle or not
}

// Both objects here come from the pool's own template, so the registry has to go by what it handed
// out and not by what an object looks like.
TEST_F(Pools, RecyclingAnObjectNoPoolHandedOutLeavesItAlone) {
    RecyclerManager* r = Registry(R"([{"label": "Car1", "MaxItems": 3, "PreAllocateCount": 1,
                                       "Prefab": "tests/pool/Box"}])");
    // Made directly from the template, so it never passes through the pool.
    jl::GameObject* foreign = jl::Instantiate(*jl::Assets::Load<jl::Prefab>("tests/pool/Box"),
                                              jl::Vec3(7, 0, 0), jl::kIdentity);
    ObjectPoolingExtentions::Recycle(foreign);
    EXPECT_TRUE(foreign->activeSelf());
    EXPECT_EQ(foreign->transform().position(), jl::Vec3(7, 0, 0));
    // Its probe must not be told either: an OnRecycle without a real return would make components
    // reset themselves while still in use.
    EXPECT_EQ(foreign->GetComponent<PoolProbe>()->recycles, 0);
    EXPECT_EQ(r->Pools[0].IdleCount(), 1);
    EXPECT_FALSE(ObjectPoolingExtentions::IsOnPool(foreign));
    EXPECT_EQ(RecyclerManager::GetRecycleBin(foreign), nullptr);
    // A pre-allocated copy that was never handed out is not known to the registry either.
    jl::GameObject* idle = nullptr;
    // The world's object list is searched because this copy was never handed out, so the test
    // holds no pointer to it.
    for (jl::GameObject* o : jl::World::Current().objects())
        if (r->Pools[0].IsIdle(o)) idle = o;
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(ObjectPoolingExtentions::IsOnPool(idle));
}

// The store works as a stack: a then b go in, so b then a come out.
TEST_F(Pools, TheSpawnAfterARecycleReturnsTheCopyRecycledLast) {
    Registry(R"([{"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"}])");
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity);
    jl::GameObject* b = RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity);
    ObjectPoolingExtentions::Recycle(a);
    ObjectPoolingExtentions::Recycle(b);
    EXPECT_EQ(RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity), b);
    EXPECT_EQ(RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity), a);
}

// Pins the order on both sides: a component is called when the copy is placed and active, and on
// the way back before it is switched off, so it can still use its neighbours in both calls.
TEST_F(Pools, TheTransitionsReachPooledComponentsAtTheRightMoments) {
    Registry(R"([{"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"}])");
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(2, 0, 0), jl::kIdentity);
    PoolProbe* p = a->GetComponent<PoolProbe>();
    EXPECT_TRUE(p->activeAtSpawn);  // placed and activated first
    EXPECT_EQ(p->positionAtSpawn, jl::Vec3(2, 0, 0));
    // The copy was stored once at creation, before its first hand-out.
    EXPECT_EQ(p->recycles, 1);
    ObjectPoolingExtentions::Recycle(a);
    EXPECT_EQ(p->recycles, 2);
    EXPECT_TRUE(p->activeAtRecycle);  // told before it is deactivated
}

// Traffic adds its path cursor and driver to a car after spawning it. If they stayed on, the next
// user of the copy would get a car still following its old path.
TEST_F(Pools, ARecycledTrafficCarShedsItsCursorAndDriver) {
    // Find gives null when no such type is registered; the driver checks are then skipped and the
    // cursor alone is tested.
    const jl::TypeInfo* driver = jl::TypeInfo::Find("CarAIController");
    Registry(R"([{"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"}])");
    jl::GameObject* car = RecyclerManager::Spawn("Car1", jl::Vec3(3, 0, 9), kTurned);
    car->AddComponent<MovePath>();
    if (driver) car->AddComponent(*driver);
    run.Step();
    ObjectPoolingExtentions::Recycle(car);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(car->transform().position(), jl::Vec3(0));
    EXPECT_EQ(car->GetComponent<MovePath>(), nullptr);
    if (driver) {
        EXPECT_EQ(car->GetComponent(*driver), nullptr);
    }
    run.Step();
    // The same copy has to come back, or the checks below would pass on a fresh car that never had
    // the extra components.
    EXPECT_EQ(RecyclerManager::Spawn("Car1", jl::Vec3(8, 0, 1), jl::kIdentity), car);
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_EQ(car->transform().position(), jl::Vec3(8, 0, 1));
    EXPECT_EQ(car->GetComponent<MovePath>(), nullptr);
    EXPECT_EQ(car->components().size(), 1u);  // only the template's own component is left
}

// A wheeled car given back and taken out again, over and over, allocates nothing once the pool
// and the physics world have each had it once: its body's and wheels' records, their lists and
// its ground caches wait for it while it is stored, as the block of its cursor does.
TEST_F(Pools, AWheeledCarRecycledAndSpawnedAgainAllocatesNothing) {
    if (!jl::HeapCounting()) GTEST_SKIP() << "the sanitizer owns operator new in this build";
    jl::GameObject* ground = jl::GameObject::Create("Ground");
    auto* box = ground->AddComponent<jl::BoxCollider>();
    // Centred at y -0.5 and 1 thick, the box has its top face at y 0, just below the cars spawned
    // at 0.3.
    box->size = jl::Vec3(200, 1, 200);
    box->center = jl::Vec3(0, -0.5f, 0);
    // As many copies are pre-allocated as the cap allows, so no round has to create one.
    Registry(R"([{"label": "Car", "MaxItems": 2, "PreAllocateCount": 2,
                  "Prefab": "test/physics/traffic_car"}])");
    run.Step(3);  // the pool makes its copies
    // One full round: both cars out, a cursor on each, time to settle, both back. They stand 6
    // apart so they do not touch. An ASSERT inside leaves only this lambda.
    auto cycle = [&] {
        jl::GameObject* cars[] = {RecyclerManager::Spawn("Car", jl::Vec3(0, 0.3f, 0), jl::kIdentity),
                                  RecyclerManager::Spawn("Car", jl::Vec3(6, 0.3f, 0), jl::kIdentity)};
        for (jl::GameObject* car : cars) {
            ASSERT_NE(car, nullptr);
            // Recycling removes the cursor, so each round has to add it again, and that too must
            // reuse memory.
            car->AddComponent<MovePath>();
        }
        run.Step(20);  // on their wheels on the ground
        for (jl::GameObject* car : cars) ObjectPoolingExtentions::Recycle(car);
        // Two frames let the physics and the pool finish with the stored cars before the
        // allocations are counted.
        run.Step(2);
    };
    cycle();  // each copy's first time out makes its records
    uint64_t worst = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t before = jl::HeapAllocations();
        cycle();
        // Keeps the largest count of the four rounds, so one that allocates cannot hide behind the
        // others: 0, 0, 3, 0 gives 3.
        worst = std::max(worst, jl::HeapAllocations() - before);
    }
    EXPECT_EQ(worst, 0u) << "allocations in the worst of four rounds out of the pool and back";
}

TEST_F(Pools, RegistryWarnsAboutEmptyAndDuplicatedLabelsAndIgnoresThosePools) {
    // Capture has to start before the registry is built, because it checks its labels while being
    // set up.
    jl::LogCapture cap;
    RecyclerManager* r = Registry(R"([
        {"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"},
        {"label": "", "MaxItems": 3, "Prefab": "tests/pool/Ball"},
        {"label": "CAR1", "MaxItems": 3, "Prefab": "tests/pool/Ball"}])");
    EXPECT_TRUE(cap.Contains(
        "[RecyclerManager] Empty label detected, please specify a label for your Pools"));
    EXPECT_TRUE(cap.Contains(
        "[RecyclerManager] Duplicated label detected (CAR1). Please provide diferent label names "
        "in your pools, duplicated pool will be ignored."));
    // Labels are kept in lower case, so "CAR1" collides with "Car1"; with the empty one left out
    // too, one entry remains.
    EXPECT_EQ(r->NameToPoolId.size(), 1u);
    EXPECT_EQ(r->NameToPoolId.at("car1"), 0);
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity);
    ASSERT_NE(a, nullptr);
    // Box shows that the first of two equal labels keeps its place, since the duplicate's template
    // is Ball.
    EXPECT_EQ(a->name(), "Box");
}

TEST_F(Pools, UnknownLabelLogsAnErrorAndSpawnsNothing) {
    Registry(R"([{"label": "Car1", "MaxItems": 3, "Prefab": "tests/pool/Box"}])");
    jl::LogCapture cap;
    EXPECT_EQ(RecyclerManager::Spawn("Truck", jl::Vec3(0), jl::kIdentity), nullptr);
    // The message quotes the label after it was put into lower case for the lookup, hence 'truck'.
    EXPECT_TRUE(cap.Contains("Trying to get a Pool with label: 'truck' That doesn't exists!"));
}

// Game code may spawn or recycle in a scene that has no registry: spawning gives null, and
// recycling leaves the object active where it is.
TEST_F(Pools, WithoutARegistryEveryOperationIsSafe) {
    jl::LogCapture cap;
    EXPECT_EQ(RecyclerManager::Instance(), nullptr);
    EXPECT_TRUE(cap.Contains("No RecyclerManager instance found in the scene"));
    EXPECT_EQ(RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity), nullptr);
    jl::GameObject* o = jl::GameObject::Create("loose");
    ObjectPoolingExtentions::Recycle(o);
    EXPECT_FALSE(ObjectPoolingExtentions::IsOnPool(o));
    EXPECT_TRUE(o->activeSelf());
}

TEST_F(Pools, ANewRegistryReplacesADestroyedOne) {
    RecyclerManager* first =
        Registry(R"([{"label": "A", "MaxItems": 1, "Prefab": "tests/pool/Box"}])");
    EXPECT_EQ(RecyclerManager::Instance(), first);
    jl::Destroy(&first->gameObject());
    // The step lets the destruction take effect, so the second registry finds the place of the
    // instance free.
    run.Step();
    RecyclerManager* second =
        Registry(R"([{"label": "B", "MaxItems": 1, "Prefab": "tests/pool/Ball"}])");
    EXPECT_EQ(RecyclerManager::Instance(), second);
    // The label is asked for in lower case and belongs to the second registry only, so the new
    // pools are really in use.
    ASSERT_NE(RecyclerManager::Spawn("b", jl::Vec3(0), jl::kIdentity), nullptr);
}

TEST_F(Pools, CopiesGoUnderThePoolParent) {
    auto roots = pooltest::Build(R"({"objects": [
        {"id": "bin", "name": "Bin", "position": [10, 0, 0]},
        {"name": "Pools", "components": [{"type": "RecyclerManager", "Pools": [
            {"label": "Car1", "MaxItems": 2, "PreAllocateCount": 2, "Prefab": "tests/pool/Box",
             "PoolParent": "#bin"}]}]}]})");
    run.Step(2);
    ASSERT_EQ(roots[0]->transform().childCount(), 2);
    // The parent stands at (10, 0, 0), so the origin here is a world position; a copy stored at
    // local zero would be at x 10.
    EXPECT_EQ(roots[0]->transform().GetChild(0)->position(), jl::Vec3(0));  // stored at the origin
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(1, 0, 0), jl::kIdentity);
    // A copy stays under the pool's parent when it is handed out; only its world position changes.
    EXPECT_EQ(a->transform().parent(), &roots[0]->transform());
    EXPECT_NEAR(jl::Distance(a->transform().position(), jl::Vec3(1, 0, 0)), 0, 1e-5f);
}

// The two ways to empty a pool differ in what they do to the cap: dropped copies live on and use
// up their places, while destroyed ones free them.
TEST_F(Pools, ClearingDropsOrDestroysTheIdleCopies) {
    RecyclerManager* r = Registry(R"([
        {"label": "Keep", "MaxItems": 2, "PreAllocateCount": 2, "Prefab": "tests/pool/Box"},
        {"label": "Kill", "MaxItems": 2, "PreAllocateCount": 2, "Prefab": "tests/pool/Ball"}])");
    run.Step(2);
    r->Pools[0].ClearRecycleBin(false);
    r->Pools[1].ClearRecycleBin(true);
    // The destroyed copies leave the world in this step, before the objects are counted below.
    run.Step();
    EXPECT_EQ(r->Pools[0].IdleCount(), 0);
    EXPECT_EQ(r->Pools[0].ObjectCount(), 2);  // dropped copies still count against the cap
    // Both places are taken by dropped copies, so the pool can neither reuse nor create one.
    EXPECT_EQ(r->GetPrefab("Keep", jl::Vec3(0), jl::kIdentity), nullptr);
    EXPECT_EQ(r->Pools[1].ObjectCount(), 0);
    EXPECT_NE(r->GetPrefab("Kill", jl::Vec3(0), jl::kIdentity), nullptr);
    int balls = 0;
    for (jl::GameObject* o : jl::World::Current().objects()) balls += o->name() == "Ball";
    // The two old balls are gone and GetPrefab made one new one, so one is left.
    EXPECT_EQ(balls, 1);
}

// Something outside the pool, such as a scene clean-up, may destroy a stored copy. The pool must
// notice this instead of handing out a dead object.
TEST_F(Pools, AnIdleCopyDestroyedBehindThePoolsBackIsNeverHandedOut) {
    RecyclerManager* r = Registry(
        R"([{"label": "Car1", "MaxItems": 2, "PreAllocateCount": 2, "Prefab": "tests/pool/Box"}])");
    run.Step(2);
    jl::GameObject* victim = nullptr;
    for (jl::GameObject* o : jl::World::Current().objects())
        if (r->Pools[0].IsIdle(o)) victim = o;
    // The id is saved first, as the pointer must not be followed once the object is gone. Ids are
    // also what the checks compare, because a new object could land at the old address.
    const int victimId = victim->GetInstanceID();
    jl::Destroy(victim);
    run.Step();
    jl::GameObject* a = RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity);
    jl::GameObject* b = RecyclerManager::Spawn("Car1", jl::Vec3(0), jl::kIdentity);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);  // the lost copy is replaced
    EXPECT_NE(a->GetInstanceID(), victimId);
    EXPECT_NE(b->GetInstanceID(), victimId);
    // The lost copy no longer counts against the cap of two; if it did, the second spawn would
    // have returned null.
    EXPECT_EQ(r->Pools[0].ObjectCount(), 2);
}

}  // namespace
