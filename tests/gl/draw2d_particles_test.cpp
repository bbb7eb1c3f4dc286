// Draw2D's queue and text measuring, and particle systems, in headless engines.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/draw2d.h"
#include "platform/particles.h"
#include "platform/reflect.h"
#include "platform/render.h"

using namespace jl;

namespace {

// Test component that queues one quad and then one text in its first frames Update calls and
// nothing after, so a test can see both a filled queue and an empty one.
class QueueOnce : public Component {
    JL_COMPONENT(QueueOnce, Component)
    int frames = 1;

protected:
    void Update() override {
        // The count is tested before it drops: with frames at 1 the first Update passes and leaves
        // 0, and the second finds 0 and returns.
        if (frames-- <= 0) return;
        QuadDraw q;
        q.rect = {1, 2, 3, 4};
        Draw2D::Quad(q);
        TextDraw t;
        t.text = "hi";
        Draw2D::Text(t);
    }
};
void QueueOnce::Reflect(TypeBuilder<QueueOnce>& b) {}
JL_REGISTER(QueueOnce)

TEST(Draw2DHeadless, QueueHoldsThisFramesItemsInCallOrder) {
    HeadlessRunner run;
    GameObject::Create("ui")->AddComponent<QueueOnce>();
    run.Step(1);
    ASSERT_EQ(Draw2D::queued().size(), 2u);
    EXPECT_FALSE(Draw2D::queued()[0].isText);
    EXPECT_EQ(Draw2D::queued()[0].quad.rect.w, 3);
    EXPECT_TRUE(Draw2D::queued()[1].isText);
    // The component still updates here but adds nothing, so an empty queue shows that the items of
    // the frame before were not carried over.
    run.Step(1);  // nothing queued this frame
    EXPECT_TRUE(Draw2D::queued().empty());
}

TEST(Draw2DHeadless, MeasureTextUsesTheFont) {
    HeadlessRunner run;
    const Vec2 one = Draw2D::MeasureText("Jalan", 24);
    EXPECT_GT(one.x, 40);
    EXPECT_LT(one.x, 100);
    EXPECT_GE(one.y, 24);
    EXPECT_LT(one.y, 36);
    EXPECT_GT(Draw2D::MeasureText("Jalan Jalan", 24).x, one.x * 1.8f);
    EXPECT_NEAR(Draw2D::MeasureText("Jalan", 48).x, one.x * 2, one.x * 0.15f);
    EXPECT_GT(Draw2D::MeasureText("Jalan", 24, true).x, one.x);
    const Vec2 two = Draw2D::MeasureText("Jalan\nJalan raya", 24);
    // Height counts lines and width is that of the widest line, so the longer second line must
    // make the text wider than "Jalan" alone.
    EXPECT_FLOAT_EQ(two.y, one.y * 2);
    EXPECT_GT(two.x, one.x);
    EXPECT_EQ(Draw2D::MeasureText("", 24).x, 0);
}

TEST(Particles, PlayStopAndClearReachChildrenWhenAsked) {
    HeadlessRunner run(0.1f);
    GameObject* root = GameObject::Create("fx");
    root->SetActive(false);  // set up before Awake, as a scene file does
    GameObject* child = GameObject::Create("sparks", &root->transform());
    ParticleSystem* smoke = root->AddComponent<ParticleSystem>();
    smoke->playOnAwake = false;
    smoke->emissionRate = 20;
    smoke->startLifetime = 1;
    ParticleSystem* sparks = child->AddComponent<ParticleSystem>();
    sparks->playOnAwake = false;
    sparks->burstCount = 5;
    sparks->emissionRate = 0;
    // With steps of 0.1 s this ends between two frames: the burst is still there after five steps
    // (0.5 s) and gone after the sixth (0.6 s), with no float rounding to decide it.
    sparks->startLifetime = 0.55f;
    root->SetActive(true);
    EXPECT_FALSE(smoke->IsAlive());

    smoke->Play();
    EXPECT_TRUE(smoke->isPlaying());
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_EQ(sparks->particleCount(), 5);  // the burst
    run.Step(5);
    EXPECT_NEAR(smoke->particleCount(), 10, 1);  // 20 per second for half a second
    EXPECT_EQ(sparks->particleCount(), 5);
    run.Step(1);
    EXPECT_EQ(sparks->particleCount(), 0);  // their 0.55 s of life are over
    EXPECT_TRUE(sparks->isPlaying());

    // With false only the smoke stops. Play above and Stop below, called without an argument,
    // reach the child as well.
    smoke->Stop(false);
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_TRUE(smoke->IsAlive(false));  // its particles still fly
    smoke->Stop();
    // 1.1 s is longer than the smoke's lifetime of 1 s, so even a particle born just before the
    // stop is gone.
    run.Step(11);
    EXPECT_FALSE(smoke->IsAlive());

    smoke->Play();
    // Clear removes the particles, among them the burst that Play has just made in the child, but
    // does not stop the systems. IsAlive therefore holds with no particles at all.
    smoke->Clear();
    EXPECT_EQ(smoke->particleCount() + sparks->particleCount(), 0);
    EXPECT_TRUE(smoke->IsAlive());  // still playing
}

TEST(Particles, OneShotSystemEndsAfterItsDurationAndParticlesFall) {
    HeadlessRunner run(0.1f);
    GameObject* o = GameObject::Create("fx");
    o->SetActive(false);
    o->transform().SetEulerAngles({-90, 0, 0});  // emitting upwards
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    ps->duration = 1;
    ps->emissionRate = 10;
    ps->startSpeed = 10;
    // No spread: the particles leave straight along the emitter's axis, so height and vertical
    // speed can be checked without allowing for a random direction.
    ps->shapeAngle = 0;
    ps->gravityModifier = 1;
    ps->startLifetime = 3;
    o->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    run.Step(3);
    ASSERT_GT(ps->particleCount(), 0);
    const float riseY = ps->particles().front().position.y;
    EXPECT_GT(riseY, 1.5f);
    // 1.3 s in all, past the duration of 1 s, so emission has ended while particles with 3 s of
    // life remain.
    run.Step(10);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_LT(ps->particles().front().velocity.y, 0);  // gravity turned it round
    // Now at 4.3 s: a particle born at the very end of the duration, at 1 s, would have died at 4
    // s.
    run.Step(30);
    EXPECT_FALSE(ps->IsAlive());
}

}  // namespace
