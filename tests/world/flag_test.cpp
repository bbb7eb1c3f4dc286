// Animated flags: the frame position's wrap, reset and ping-pong, the one-pass flag, staggered
// starts and the off-screen hold, with a real camera deciding visibility.
#include "world/flag.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/world.h"
#include "platform/render.h"
#include "platform/time.h"

using namespace jl;

namespace {

// The fixture builds the twenty frame meshes and a camera. Each test adds its flags with Flag(),
// waits out their delayed start with UntilPlaying() and reads the displayed frame with Shown(). At
// ten frames a second one pass takes two seconds, and a step of the default 0.03 s moves the
// position by 0.3 of a frame.
struct Flags : ::testing::Test {
    explicit Flags(float frameTime = 0.03f) : run(frameTime) {
        FlagAnimatedMesh::updateSeed = 0;  // shared by all flags of the process
        for (int i = 0; i < 20; ++i) meshes.push_back(Mesh::Box(Vec3(1, 0.6f, 0.05f)));
        model = GameObject::Create("FlagModel");
        model->SetActive(false);  // the frames are only a source of meshes
        for (int i = 0; i < 20; ++i) {
            GameObject* frame =
                GameObject::Create("Frame" + std::to_string(i), &model->transform());
            frame->AddComponent<MeshFilter>()->mesh = meshes[i].get();
        }
        camera = GameObject::Create("Camera");
        camera->transform().SetPosition(Vec3(0, 0, -10));  // looking along +Z at the flags
        camera->AddComponent<Camera>();
    }

    FlagAnimatedMesh* Flag(Vec3 at = Vec3(0), bool pingPong = false, bool loop = true) {
        GameObject* o = GameObject::Create("Flag");
        // Inactive until its fields are filled in, so the flag first wakes with its model and
        // settings in place. Tests that change more fields do so before the next step.
        o->SetActive(false);
        o->transform().SetPosition(at);
        o->AddComponent<MeshFilter>();
        o->AddComponent<MeshRenderer>();
        auto* f = o->AddComponent<FlagAnimatedMesh>();
        f->meshContainerFBX = &model->transform();
        f->playSpeed = 10;
        f->randomStartFrame = false;
        f->pingPong = pingPong;
        f->loop = loop;
        o->SetActive(true);
        return f;
    }
    // Frames are told apart by mesh address; -1 means the filter holds none of the twenty meshes.
    int Shown(const FlagAnimatedMesh* f) const {
        const Mesh* m = f->gameObject().GetComponent<MeshFilter>()->mesh;
        for (int i = 0; i < 20; ++i)
            if (meshes[i].get() == m) return i;
        return -1;
    }
    // Runs until the delayed Play has happened.
    void UntilPlaying(const FlagAnimatedMesh* f) {
        // The bound of 100 steps, 3 s at the default frame time, makes a flag that never starts
        // fail instead of hanging the run. The assertion below leaves only this helper, so the
        // calling test carries on after a failure.
        for (int i = 0; i < 100 && f->currentSpeed == 0; ++i) run.Step();
        ASSERT_GT(f->currentSpeed, 0);
    }

    HeadlessRunner run;
    std::vector<std::unique_ptr<Mesh>> meshes;
    GameObject* model = nullptr;
    GameObject* camera = nullptr;
};

// With frames of 0.1 ms the half millisecond between two flags is five frames wide. At 0.03 s,
// delays of 50.5 and 51.5 ms would both end in the same step.
struct FineFlags : Flags {
    FineFlags() : Flags(0.0001f) {}
};

}  // namespace

TEST_F(Flags, LoopingFlagShowsFrame19AfterTwoSecondsThenWrapsJustBelowZero) {
    FlagAnimatedMesh* f = Flag();
    UntilPlaying(f);
    ASSERT_EQ(f->meshCacheCount, 20);
    EXPECT_EQ(f->meshCache[7]->mesh, meshes[7].get()) << "frames in child order";
    const float start = Time::time();
    ASSERT_EQ(Shown(f), 0);
    while (Shown(f) != 19) run.Step();
    // Position 19 is reached after 19 / 10 = 1.9 s; the tolerance is one frame of 0.03 s plus
    // rounding.
    EXPECT_NEAR(Time::time() - start, 1.9f, 0.031f);
    while (Shown(f) == 19) run.Step();
    EXPECT_NEAR(Time::time() - start, 2.0f, 0.031f);
    // The wrap carries the overshoot into a position between -1 and 0 rather than landing on zero,
    // and such a negative position still shows frame 0.
    EXPECT_LE(f->currentFrame, 0.0f);
    EXPECT_GT(f->currentFrame, -1.0f);
    EXPECT_EQ(Shown(f), 0);
    EXPECT_TRUE(f->enabled());
}

TEST_F(Flags, PositionCarriedPastCountPlusOneResetsToExactlyZero) {
    FlagAnimatedMesh* f = Flag();
    UntilPlaying(f);
    run.Step();
    f->currentFrame = 19.5f;
    run.SetFrameTime(0.2f);  // + 2 frames: 21.5 is past 20 + 1
    run.Step();
    EXPECT_EQ(f->currentFrame, 0.0f);
    EXPECT_EQ(Shown(f), 0);
    f->currentFrame = 19.5f;
    run.SetFrameTime(0.1f);  // + 1 frame: 20.5 lies between 20 and 21
    run.Step();
    EXPECT_FLOAT_EQ(f->currentFrame, -0.5f);
    EXPECT_EQ(Shown(f), 0);
}

TEST_F(Flags, PingPongFallsToZeroRisesToNineteenAndTurnsCountAsLoops) {
    FlagAnimatedMesh* f = Flag(Vec3(0), true);
    f->randomRotateLoop = true;
    f->randomRotateY = true;
    UntilPlaying(f);
    // Compared below for exact equality. Steps of 0.3 would not land on 19 by themselves, so the
    // position has to be set to the end value at the turn.
    std::vector<float> turns;  // the position at each turn-around
    std::vector<float> yaws;   // the angle drawn anew at each of them
    const float firstYaw = f->transform().localEulerAngles().y;
    bool forwards = f->pingPongToggle;
    // A sweep of 19 frames takes about 1.9 s, so four turns fit well inside the limit; a flag that
    // stops turning ends the loop and fails on the list's length.
    while (turns.size() < 4 && Time::time() < 20) {
        run.Step();
        if (f->pingPongToggle == forwards) continue;
        forwards = f->pingPongToggle;
        turns.push_back(f->currentFrame);
        yaws.push_back(f->transform().localEulerAngles().y);
    }
    // From frame 0 the first step backwards turns at once; then 19 and 0 alternate.
    EXPECT_EQ(turns, (std::vector<float>{0, 19, 0, 19}));
    for (size_t i = 1; i < yaws.size(); ++i) EXPECT_NE(yaws[i], yaws[i - 1]) << i;
    EXPECT_NE(yaws[0], firstYaw);
}

TEST_F(Flags, NonLoopingFlagPlaysOnceAndHides) {
    FlagAnimatedMesh* f = Flag(Vec3(0), false, false);
    auto* renderer = f->gameObject().GetComponent<Renderer>();
    UntilPlaying(f);
    const float start = Time::time();
    while (f->enabled() && Time::time() < 10) run.Step();
    EXPECT_FALSE(f->enabled());
    EXPECT_FALSE(renderer->enabled());
    // One pass of 20 frames at ten a second, with two frames of tolerance.
    EXPECT_NEAR(Time::time() - start, 2.0f, 0.061f);
    const float held = f->currentFrame;
    // Another 0.9 s, in which a flag still playing would move on by nine frames.
    run.Step(30);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_EQ(f->currentFrame, held);
}

TEST_F(FineFlags, FlagsStartedTogetherArePlayedHalfAMillisecondApart) {
    std::vector<FlagAnimatedMesh*> flags = {Flag(Vec3(-2, 0, 0)), Flag(), Flag(Vec3(2, 0, 0))};
    for (FlagAnimatedMesh* f : flags) f->playSpeed = 1;
    run.Step();  // the flags start
    const double started = Time::timeAsDouble();
    // -1 marks a flag that has not played yet, so only the first frame with a speed above zero is
    // recorded.
    std::vector<double> played(3, -1);
    for (int i = 0; i < 1000; ++i) {
        run.Step();
        for (size_t k = 0; k < 3; ++k)
            if (played[k] < 0 && flags[k]->currentSpeed > 0) played[k] = Time::timeAsDouble();
    }
    // A common delay of 0.05 s plus 0.0005 s for each flag started so far, the flag itself
    // included: the third gets 0.05 + 3 * 0.0005 = 0.0515.
    const double expected[] = {0.0505, 0.051, 0.0515};
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(played[k] - started, expected[k], 1.01e-4) << k;
    EXPECT_FLOAT_EQ(FlagAnimatedMesh::updateSeed, 0.0015f);
}

TEST_F(Flags, StaggerWrapsWithinTheUpdateInterval) {
    // 99 * 0.0005 = 0.0495, the last value below the 0.05 at which the seed returns to zero.
    for (int i = 0; i < 99; ++i) Flag();
    run.Step();
    EXPECT_NEAR(FlagAnimatedMesh::updateSeed, 0.0495f, 1e-5f);
    Flag();
    run.Step();
    EXPECT_EQ(FlagAnimatedMesh::updateSeed, 0.0f) << "the hundredth flag reaches 0.05";
}

TEST_F(Flags, FlagOutOfViewHoldsItsFrameUntilSeen) {
    camera->transform().SetEulerAngles(Vec3(0, 180, 0));  // looking away
    FlagAnimatedMesh* f = Flag();
    f->randomStartFrame = true;
    UntilPlaying(f);
    const float held = f->currentFrame;
    const int shown = Shown(f);
    // 1.8 s, or 18 frames of animation had the flag been in view.
    run.Step(60);
    EXPECT_EQ(f->currentFrame, held);
    EXPECT_EQ(Shown(f), shown);
    camera->transform().SetEulerAngles(Vec3(0, 0, 0));
    // Three steps add at most 0.9 of a frame, so even a flag held at 19 stays below the wrap at 20
    // and the position can be compared with a plain greater-than.
    run.Step(3);
    EXPECT_GT(f->currentFrame, held);
}

TEST_F(Flags, RandomStartFramesAreValidAndSpeedSpreadStaysInRange) {
    for (int i = 0; i < 50; ++i) {
        // A grid ten wide and five high; the integer division i / 10 gives the row, so flag 27
        // stands at x = 2, y = 2.
        FlagAnimatedMesh* f = Flag(Vec3(float(i % 10) - 5, float(i / 10), 0));
        f->randomStartFrame = true;
        f->playSpeedRandom = 3;
        f->randomRotateZ = true;
    }
    run.Step(10);
    // Counted because the loop skips objects without a flag, such as the camera; with no flags
    // found the checks inside would pass unnoticed.
    int seen = 0;
    for (GameObject* o : run.world().objects()) {
        auto* f = o->GetComponent<FlagAnimatedMesh>();
        if (!f) continue;
        ++seen;
        // The base speed of 10 spread by 3 either way.
        EXPECT_GE(f->currentSpeed, 7.0f);
        EXPECT_LE(f->currentSpeed, 13.0f);
        // A start position outside the cached frames would leave a mesh that Shown() does not
        // know, and so -1.
        EXPECT_GE(Shown(f), 0);
        const float z = f->transform().localEulerAngles().z;
        EXPECT_FLOAT_EQ(z, std::round(z)) << "whole degrees";
    }
    EXPECT_EQ(seen, 50);
}

TEST_F(Flags, WithoutFrameModelTheFlagKeepsItsOwnMesh) {
    GameObject* o = GameObject::Create("Plain");
    auto own = Mesh::Box();
    o->AddComponent<MeshFilter>()->mesh = own.get();
    o->AddComponent<MeshRenderer>();
    auto* f = o->AddComponent<FlagAnimatedMesh>();
    // 0.6 s, well past the start delay, so the mesh is also checked after the flag would have
    // begun to play.
    run.Step(20);
    EXPECT_EQ(f->meshCacheCount, 0);
    EXPECT_EQ(o->GetComponent<MeshFilter>()->mesh, own.get());
}
