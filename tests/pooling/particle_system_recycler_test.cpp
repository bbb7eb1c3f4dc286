// Pooled particle effects that give themselves back after a time-out.
#include "pooling/particle_system_recycler.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "pooling/object_pool.h"
#include "pooling/pool_test_util.h"

using KORA::ParticleSystemRecycler;
using KORA::RecyclerManager;

namespace {

class ParticleRecycler : public ::testing::Test {
protected:
    // A pooled effect with a child emitter; pre-allocated when `preAllocate` is set.
    RecyclerManager* Pool(const std::string& recycler, int preAllocate = 0) {
        // The recycler argument is pasted in straight after the component's type, so it must start
        // with a comma, as in ', "TimeOut": 2'. Neither emitter plays on awake, so whatever plays
        // later was started by the recycler.
        pooltest::MakeTemplate("tests/pool/Smoke", R"({"name": "Smoke", "components": [
            {"type": "ParticleSystem", "playOnAwake": false},
            {"type": "ParticleSystemRecycler")" + recycler +
                                                       R"(}],
            "children": [{"name": "Sparks", "components": [
                {"type": "ParticleSystem", "playOnAwake": false}]}]})");
        // The cap is three in every test here; the registry is built after the template, which its
        // pool names by path.
        auto roots = pooltest::Build(R"({"objects": [{"name": "Pools", "components": [
            {"type": "RecyclerManager", "Pools": [{"label": "Smoke", "MaxItems": 3,
             "PreAllocateCount": )" + std::to_string(preAllocate) +
                                     R"(, "Prefab": "tests/pool/Smoke"}]}]}]})");
        return roots[0]->GetComponent<RecyclerManager>();
    }
    // True only if the effect's own emitter and its first child both play. Both must exist, as
    // nothing is checked for null.
    static bool Playing(const jl::GameObject* fx) {
        return fx->GetComponent<jl::ParticleSystem>()->isPlaying() &&
               fx->transform()
                   .GetChild(0)
                   ->gameObject()
                   .GetComponent<jl::ParticleSystem>()
                   ->isPlaying();
    }
    jl::HeadlessRunner run;
};

// The time-out runs from the hand-out: at 1.9 s the effect is still out, and at 2.1 s it is back,
// so the 2 s are pinned to within a tenth on either side.
TEST_F(ParticleRecycler, PlaysWhenTakenAndGoesBackStoppedAfterItsTimeOut) {
    RecyclerManager* r = Pool(R"(, "TimeOut": 2)");
    jl::GameObject* fx = RecyclerManager::Spawn("Smoke", jl::Vec3(1, 0, 0), jl::kIdentity);
    ASSERT_NE(fx, nullptr);
    // The template's text never sets this field, so the recycler has to find the emitter on its
    // own object.
    EXPECT_EQ(fx->GetComponent<ParticleSystemRecycler>()->particles,
              fx->GetComponent<jl::ParticleSystem>());
    EXPECT_TRUE(Playing(fx));  // children included
    run.StepSeconds(1.9f);
    EXPECT_TRUE(fx->activeSelf());
    run.StepSeconds(0.2f);
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_FALSE(fx->GetComponent<jl::ParticleSystem>()->isPlaying());
    // Being switched off is not enough; the copy must really be in the store, or the pool would
    // run dry.
    EXPECT_TRUE(r->Pools[0].IsIdle(fx));
    // Taken again, it gets a fresh time-out.
    EXPECT_EQ(RecyclerManager::Spawn("Smoke", jl::Vec3(0), jl::kIdentity), fx);
    // At 1.5 s of the second outing the effect is still there, and at 2.1 s it is gone. Time left
    // over from the first outing would end it sooner.
    run.StepSeconds(1.5f);
    EXPECT_TRUE(fx->activeSelf());
    run.StepSeconds(0.6f);
    EXPECT_FALSE(fx->activeSelf());
}

// A time-out of 0 means none, not at once: after 5 s the effect is still out and playing, and only
// a call to Recycle brings it back and stops it.
TEST_F(ParticleRecycler, WithoutATimeOutItStaysOutUntilRecycled) {
    RecyclerManager* r = Pool(R"(, "TimeOut": 0)");
    jl::GameObject* fx = RecyclerManager::Spawn("Smoke", jl::Vec3(0), jl::kIdentity);
    run.StepSeconds(5);
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_TRUE(Playing(fx));
    KORA::ObjectPoolingExtentions::Recycle(fx);
    EXPECT_TRUE(r->Pools[0].IsIdle(fx));
    EXPECT_FALSE(fx->GetComponent<jl::ParticleSystem>()->isPlaying());
}

TEST_F(ParticleRecycler, WithoutAutoPlayItIsPlacedButSilent) {
    Pool(R"(, "AutoPlay": false, "TimeOut": 1)");
    jl::GameObject* fx = RecyclerManager::Spawn("Smoke", jl::Vec3(3, 0, 0), jl::kIdentity);
    EXPECT_TRUE(fx->activeInHierarchy());
    EXPECT_EQ(fx->transform().position(), jl::Vec3(3, 0, 0));
    // AutoPlay governs only the emitter; the effect is still placed and activated as usual.
    EXPECT_FALSE(fx->GetComponent<jl::ParticleSystem>()->isPlaying());
}

TEST_F(ParticleRecycler, PreAllocatedCopiesNeverReturnASecondTime) {
    RecyclerManager* r = Pool(R"(, "TimeOut": 0.5)", 2);
    // Starts after the registry is built, so only what the waiting copies cause is captured.
    jl::LogCapture cap;
    // Two seconds are four time-outs of 0.5 s. Copies that wait in the store must not run one, so
    // the counts stay at 2 and nothing is logged.
    run.StepSeconds(2);
    EXPECT_EQ(r->Pools[0].IdleCount(), 2);
    EXPECT_EQ(r->Pools[0].ObjectCount(), 2);
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(ParticleRecycler, AnEffectFromOutsideThePoolsStaysWhenItsTimeRunsOut) {
    Pool(R"(, "TimeOut": 1)");
    // Made straight from the template that Pool registered, so the registry does not know it.
    jl::GameObject* fx = jl::Instantiate(*jl::Assets::Load<jl::Prefab>("tests/pool/Smoke"));
    run.StepSeconds(1.5f);
    // At 1.5 s the 1 s time-out has passed, but recycling leaves an object alone that no pool
    // handed out, so it is neither hidden nor destroyed.
    EXPECT_TRUE(fx->activeSelf());
}

}  // namespace
