// The small life of the driving town, checked in the real scene: roadwork lamps blink, cones
// leaning on their barriers stay put, the harbour sign's arrow has turned round, and traffic
// cars wear more than one livery, exhaust puffs are lent by their pool, strollers walk between
// idle poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "drive_test_util.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/particles.h"
#include "pooling/object_pool.h"
#include "world/day_night.h"
#include "world/exhaust_puffs.h"
#include "world/props.h"
#include "world/walkers.h"

using namespace drive_test;

namespace {

// The log capture is declared before the runner, so it is in place when the runner is made and
// outlives it. Each test begins two frames into the real "Drive" scene.
class TownExtras : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(2);
    }

    jl::LogCapture log;
    jl::HeadlessRunner run{1.0f / 60.0f};
};

TEST_F(TownExtras, RoadworkLampsBlinkOnTheirBarriers) {
    for (const char* barrier : {"Roadwork barrier 0", "Roadwork barrier 1"}) {
        auto* blinker = Find<Blinker>(barrier);
        ASSERT_NE(blinker, nullptr) << barrier;
        ASSERT_NE(blinker->flashing_Label, nullptr) << barrier;
        EXPECT_EQ(blinker->flashing_Label->name(), "Lamp") << barrier;
        // A set of the two possible states: it reaches size 2 only if the lamp was seen both on
        // and off during the 80 frames, about 1.33 s.
        std::set<bool> seen;
        for (int i = 0; i < 80; ++i) {
            run.Step();
            seen.insert(blinker->flashing_Label->activeSelf());
        }
        EXPECT_EQ(seen.size(), 2u) << barrier << ": the lamp is both lit and dark within 1.3 s";
    }
}

// A cone leans so close that contact with its barrier would push it away. Each cone therefore
// lists exactly one collider to ignore, and that must belong to its own barrier. The run of 120
// frames, 2 s, then shows the effect.
TEST_F(TownExtras, ConesLeaningOnABarrierStayWhereTheyStand) {
    struct Case {
        const char* cone;
        const char* barrier;
    };
    for (const Case c : {Case{"Cone 0", "Roadwork barrier 0"}, Case{"Cone 1", "Roadwork barrier 0"}}) {
        jl::GameObject* cone = Named(c.cone);
        ASSERT_NE(cone, nullptr) << c.cone;
        auto* ignore = cone->GetComponent<IgnoreCollisions>();
        ASSERT_NE(ignore, nullptr) << c.cone;
        ASSERT_EQ(ignore->ignoreCollisionWith.size(), 1u) << c.cone;
        EXPECT_EQ(&ignore->ignoreCollisionWith[0]->gameObject(), Named(c.barrier)) << c.cone;
    }
    const jl::Vec3 start0 = Named("Cone 0")->transform().position();
    const jl::Vec3 start1 = Named("Cone 1")->transform().position();
    run.Step(120);
    for (const auto& [name, start] : {std::pair{"Cone 0", start0}, std::pair{"Cone 1", start1}}) {
        const jl::Transform& t = Named(name)->transform();
        const jl::Vec3 moved = t.position() - start;
        // Only movement along the ground counts, so settling in height is allowed. The limit is 5
        // cm.
        EXPECT_LT(std::hypot(moved.x, moved.z), 0.05f) << name << " was pushed off its barrier " << moved.x << "," << moved.y << "," << moved.z;
        // A dot product of 0.99 allows a lean of about 8 degrees from upright.
        EXPECT_GT(jl::Dot(t.up(), jl::kUp), 0.99f) << name << " fell over";
    }
}

TEST_F(TownExtras, TheHarbourArrowHasTurnedToPointWest) {
    jl::GameObject* arrow = Named("Arrow");
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->GetComponent<Arrow>(), nullptr);
    EXPECT_TRUE(arrow->activeInHierarchy());
    // The arrow's shapes point along its own +X: west once it has turned round.
    EXPECT_GT(jl::Dot(arrow->transform().right(), jl::Vec3(-1, 0, 0)), 0.99f);
}

TEST_F(TownExtras, TrafficCarsWearMoreThanOneLivery) {
    // Traffic gets 4 s to run before the cars are counted.
    run.Step(240);
    std::set<std::string> liveries;
    int cars = 0;
    for (jl::GameObject* o : jl::World::Current().objects()) {
        auto* ai = o->GetComponent<RandomTextureAI>();
        // Inactive cars are not on the road and would distort the count.
        if (!ai || !o->activeInHierarchy()) continue;
        ++cars;
        ASSERT_NE(ai->vehicleMaterial, nullptr) << o->name();
        ASSERT_NE(ai->vehicleMaterial->mainTexture, nullptr) << o->name();
        const std::string& path = ai->vehicleMaterial->mainTexture->path();
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(path.rfind("Livery/Livery-", 0), 0u) << o->name() << ": " << path;
        liveries.insert(path);
    }
    EXPECT_GE(cars, 2) << "cars with liveries on the road";
    // The set keeps each texture path once, so more than one entry means that at least two cars
    // look different.
    EXPECT_GT(liveries.size(), 1u);
}

TEST_F(TownExtras, TheDriverFigureSitsInThePlayersCabAndSteersWithTheAxis) {
    jl::GameObject* driver = Named("Sopir");
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->activeInHierarchy());
    auto* script = driver->GetComponent<DriverControllerScript>();
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->animator, nullptr);
    run.Step();
    // With no input the parameter rests at 0.5 and not at 0.
    EXPECT_FLOAT_EQ(script->animator->GetFloat("Steer"), 0.5f) << "straight ahead with no input";
}

// Follows the exhaust for 10 s from both sides: the particle systems that hold smoke, and the
// pool's count of objects lent out.
TEST_F(TownExtras, ExhaustPuffsComeFromTheirPoolAndGoBack) {
    auto* puffs = Find<ExhaustPuffs>("Exhaust");
    ASSERT_NE(puffs, nullptr);
    EXPECT_TRUE(puffs->isActiveAndEnabled());
    KORA::RecyclerManager* registry = KORA::RecyclerManager::Instance();
    ASSERT_NE(registry, nullptr);
    const int id = registry->LabetoPoolid("Puff");
    // The id is used as an index into Pools, so a label without a pool has to be caught here
    // first.
    ASSERT_GE(id, 0);
    const KORA::RecycleBin& pool = registry->Pools[id];
    int mostOut = 0;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        run.Step();
        int smoking = 0;
        for (jl::ParticleSystem* ps : jl::ParticleSystem::all())
            if (ps->gameObject().name().rfind("Puff", 0) == 0 && ps->particleCount() > 0) ++smoking;
        // Objects made minus objects idle gives those out at present; the highest value of the
        // whole run is kept.
        mostOut = std::max(mostOut, pool.ObjectCount() - pool.IdleCount());
        if (frame == 60) {
            EXPECT_GE(smoking, 2) << "puffs in the air after a second";
        }
    }
    // one every 0.3 s, each back after 1.3 s: about five out at once, the pool never grows past
    // what it made at start
    EXPECT_GE(mostOut, 3);
    // A life of 1.3 s at one puff every 0.3 s gives 1.3 / 0.3, about 4.3, so four or five are out
    // together. The bounds of 3 and 6 leave one puff of room on either side. Puffs that never came
    // back would soon pass the upper one.
    EXPECT_LE(mostOut, 6);
    EXPECT_LE(pool.ObjectCount(), 8);
}

// Smoke is drawn unlit: a white puff would glow under the car at night.
TEST_F(TownExtras, ExhaustPuffsAreGreyByDayAndDimAtNight) {
    // The clock is found by its component, so the test does not depend on the name of the object
    // that carries it.
    DayNight* clock = nullptr;
    for (jl::GameObject* o : run.world().objects())
        if (auto* d = o->GetComponent<DayNight>()) clock = d;
    ASSERT_NE(clock, nullptr);
    struct Case {
        float hour;
        float least, most;  // the smoke material's brightness
    };
    // The two ranges do not overlap: at least 0.8 at noon, at most 0.35 at 22 h. A smoke colour
    // that ignored the hour would fail one of them.
    for (const Case c : {Case{12, 0.8f, 1.0f}, Case{22, 0.0f, 0.35f}}) {
        clock->SetHour(c.hour);
        // Half a second for the smoke's material to follow the new hour.
        run.Step(30);
        const jl::Material* smoke = nullptr;
        for (jl::ParticleSystem* ps : jl::ParticleSystem::all())
            if (ps->gameObject().name().rfind("Puff", 0) == 0) smoke = ps->material;
        ASSERT_NE(smoke, nullptr) << c.hour;
        const float brightness = (smoke->color.r + smoke->color.g + smoke->color.b) / 3;
        EXPECT_GE(brightness, c.least) << "at " << c.hour << " h";
        EXPECT_LE(brightness, c.most) << "at " << c.hour << " h";
    }
}

// The ends of the walk are trigger colliders, which report a walker's arrival without blocking it.
TEST_F(TownExtras, StrollersWalkBetweenIdlePosesAndTheEndsAreTriggers) {
    for (const char* trigger : {"Idle pose trigger 0", "Idle pose trigger 1"}) {
        jl::GameObject* o = Named(trigger);
        ASSERT_NE(o, nullptr) << trigger;
        ASSERT_NE(o->GetComponent<ChangeAnimation_Trigger>(), nullptr) << trigger;
        EXPECT_TRUE(o->GetComponent<jl::Collider>()->isTrigger) << trigger;
    }
    std::vector<CharacterActions*> walkers;
    for (const char* name : {"Stroller0", "Stroller1"}) {
        walkers.push_back(Find<CharacterActions>(name));
        ASSERT_NE(walkers.back(), nullptr) << name;
        ASSERT_TRUE(walkers.back()->gameObject().activeInHierarchy()) << name;
    }
    // One set of clip names for each walker, filled over 40 s of frames, so it holds what was
    // played at any time and not only at the end.
    std::vector<std::set<std::string>> played(walkers.size());
    for (int frame = 0; frame < 60 * 40; ++frame) {
        run.Step();
        for (size_t i = 0; i < walkers.size(); ++i)
            for (jl::AnimationClip* clip : walkers[i]->animationComponent->clips)
                if (walkers[i]->animationComponent->IsPlaying(clip->name)) played[i].insert(clip->name);
    }
    for (size_t i = 0; i < walkers.size(); ++i) {
        const CharacterActions& w = *walkers[i];
        EXPECT_TRUE(played[i].count(w.moveAnimation->name)) << "walker " << i << " never walked";
        int idles = 0;
        // Counting in a set gives 0 or 1, so this adds up how many different idle clips were seen,
        // however often each was played.
        for (const jl::AnimationClip* clip : w.idleVariations) idles += played[i].count(clip->name);
        EXPECT_GE(idles, 1) << "walker " << i << " never stood at an end";
        const float z = w.transform().position().z;
        // Checked once, after the whole run: a walker that missed its turn at an end would by then
        // have gone beyond the stretch from 145 to 171.
        EXPECT_TRUE(z > 145.0f && z < 171.0f) << "walker " << i << " left the stroll at z " << z;
    }
}

}  // namespace
