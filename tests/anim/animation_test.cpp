// The clip player as the clip-based walker uses it: play by name, what is playing, the end of
// a clip that does not loop.
#include "platform/animation.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/log.h"

using namespace jl;

namespace {

// Maps an angle from 0 to 360 onto the range from -180 to 180, so that a backward swing compares
// as negative: 335 becomes -25.
float Signed(float degrees) {
    return degrees > 180 ? degrees - 360 : degrees;
}

class ClipPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* root = GameObject::Create("Walker");
        // Stays inactive until the clips are assigned below, so the player becomes active with its
        // default clip and list in place.
        root->SetActive(false);
        Transform* body = &GameObject::Create("Body", &root->transform())->transform();
        legL = &GameObject::Create("LegL", body)->transform();
        player = root->AddComponent<Animation>();
        walk = Assets::Load<AnimationClip>("anim/clips/figure_walk");
        sit = Assets::Load<AnimationClip>("anim/clips/figure_sit");  // 0.5 s, holds
        ASSERT_NE(walk, nullptr);
        ASSERT_NE(sit, nullptr);
        player->clip = walk;
        player->clips = {walk, sit};
        root->SetActive(true);
    }
    float Leg() const { return Signed(legL->localEulerAngles().x); }

    // Each step is 0.05 s, which the step counts in the tests rely on: 5 steps are 0.25 s.
    HeadlessRunner run{0.05f};
    Animation* player = nullptr;
    Transform* legL = nullptr;
    AnimationClip* walk = nullptr;
    AnimationClip* sit = nullptr;
};

}  // namespace

TEST_F(ClipPlayer, PlaysTheDefaultClipAutomaticallyAndLoopsIt) {
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->IsPlaying("figure_walk"));
    run.Step(5);  // 0.25 s: the left leg swings from +25° through 0°
    EXPECT_NEAR(Leg(), 0, 0.3f);
    run.Step(20);  // a whole cycle later, the same
    EXPECT_NEAR(Leg(), 0, 0.3f);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(ClipPlayer, PlayByNameDoesNotRestartTheClipPlaying) {
    run.Step(5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(player->Play("figure_walk"));
        run.Step();
    }
    // Nine steps make 0.45 s, and 25 - 100 * 0.45 = -20. Had each Play restarted the clip, the leg
    // would be only 0.05 s in, near +20.
    EXPECT_NEAR(Leg(), -20, 0.3f) << "0.45 s into the cycle";
}

TEST_F(ClipPlayer, AClipThatDoesNotLoopEndsAndHoldsItsLastPose) {
    EXPECT_TRUE(player->Play("figure_sit"));
    EXPECT_FALSE(player->IsPlaying("figure_walk"));
    run.Step(5);
    EXPECT_TRUE(player->IsPlaying("figure_sit"));
    // Ten steps reach the clip's length of 0.5 s, so it counts as ended, yet the leg must keep its
    // last angle.
    run.Step(5);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->IsPlaying("figure_sit"));
    EXPECT_NEAR(Leg(), -90, 0.3f);
    run.Step(5);
    EXPECT_NEAR(Leg(), -90, 0.3f);
}

TEST_F(ClipPlayer, StopHoldsThePoseAndUnknownClipsWarnOnce) {
    run.Step(3);
    const float leg = Leg();
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    run.Step(5);
    // Exact equality, as a stopped player must leave the leg untouched.
    EXPECT_EQ(Leg(), leg);

    LogCapture cap;
    EXPECT_FALSE(player->Play("jump"));
    EXPECT_FALSE(player->Play("jump"));
    EXPECT_EQ(cap.Count("'jump'"), 1);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayer, CrossFadeBlendsIntoTheNewClip) {
    run.Step(10);  // walk at 0.5 s: left leg at -25°
    player->CrossFade("figure_sit", 0.2f);
    EXPECT_TRUE(player->IsPlaying("figure_sit"));
    run.Step(2);  // halfway: between -25° and sit at 0.1 s (-18°)
    EXPECT_NEAR(Leg(), (-25 - 18) / 2.0f, 0.5f);
    // Four steps complete the 0.2 s fade, so only the sit clip counts: -90 * 0.2 / 0.5 = -36.
    run.Step(2);
    EXPECT_NEAR(Leg(), -36, 0.3f);
}
