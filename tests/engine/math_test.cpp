// The engine's conventions against hand-computed values.
#include <gtest/gtest.h>

#include "platform/math.h"

#include "expect_vec.h"

using namespace jl;

TEST(Math, EulerRotatesZThenXThenY) {
    struct Case {
        Vec3 euler, in, out;
    };
    // The combined cases fix the order, since one-axis turns cannot. In the last one, roll takes
    // +X to +Y, then pitch takes +Y to +Z. With pitch first, +X would stay put and roll would
    // leave it at +Y.
    const Case cases[] = {
        {{0, 90, 0}, kForward, kRight},  // yaw right
        {{90, 0, 0}, kForward, kDown},   // pitch down
        {{0, 0, 90}, kRight, kUp},       // roll
        {{0, -90, 0}, kForward, kLeft},
        {{0, 180, 0}, kRight, kLeft},
        {{90, 90, 0}, kForward, kDown},  // X before Y: pitched forward stays down
        {{0, 90, 90}, kRight, kUp},      // Z before Y: rolled right points up, yaw keeps it
        {{90, 0, 90}, kRight, Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) ExpectVec(Euler(c.euler) * c.in, c.out);
}

TEST(Math, EulerAnglesReadBackIn0To360) {
    // Pitch stays away from 90 and 270 degrees, where yaw and roll turn about the same axis and
    // several triples describe one rotation.
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 270, 5}, {45, 135, 300}, {0, 359, 0}};
    for (Vec3 e : cases) {
        const Vec3 r = EulerAngles(Euler(e));
        // The tolerance is in degrees and wider than the default, because the angles go through a
        // rotation and back in float.
        ExpectVec(r, e, 1e-2f);
    }
    // Negative angles come back as their equivalents within one turn: -10 reads 350.
    ExpectVec(EulerAngles(Euler(-10, -20, -30)), {350, 340, 330}, 1e-2f);
}

TEST(Math, ScalarHelpers) {
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // A step that would pass the target lands on it: 9 + 3 gives 10, not 12.
    EXPECT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_EQ(Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    // The short way from 350 to 10 is +20, and half of it gives 360. The result is not wrapped to
    // 0.
    EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(Repeat(370, 360), 10);
    // A plain remainder would give -10 here; Repeat keeps the result between 0 and the length.
    EXPECT_FLOAT_EQ(Repeat(-10, 360), 350);
    // Runs up to 2 and back down, so 3 is one past the turn and gives 1.
    EXPECT_FLOAT_EQ(PingPong(3, 2), 1);
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2; 2.6 is not a tie and rounds up
    // as usual.
    for (auto [v, r] : {std::pair{0.5f, 0.0f}, {1.5f, 2.0f}, {2.5f, 2.0f}, {3.5f, 4.0f},
                        {-2.5f, -2.0f}, {2.6f, 3.0f}})
        EXPECT_EQ(RoundToEven(v), r) << v;
}

TEST(Math, SmoothDampIsCriticallyDampedAndNeverOvershoots) {
    // v lives outside the loop because SmoothDamp keeps its state there between calls.
    float v = 0, x = 0;
    float prev = 0;
    // 200 steps of 0.02 s cover 4 s, over 13 times the 0.3 s smoothing time, enough to settle
    // within 0.01 of the target.
    for (int i = 0; i < 200; ++i) {
        x = SmoothDamp(x, 10, v, 0.3f, 1e9f, 0.02f);
        EXPECT_GE(x, prev);
        EXPECT_LE(x, 10.0f);
        prev = x;
    }
    EXPECT_NEAR(x, 10, 1e-2);
    Vec3 vv(0);
    Vec3 p = SmoothDamp(Vec3(0), Vec3(10, 0, 0), vv, 0.3f, 1e9f, 0.02f);
    EXPECT_GT(p.x, 0);
    EXPECT_LT(p.x, 10);
}

TEST(Math, VectorsAndRotations) {
    EXPECT_FLOAT_EQ(Angle(kForward, kRight), 90);
    EXPECT_FLOAT_EQ(SignedAngle(kForward, kRight, kUp), 90);  // left-handed: +Z to +X is +90 about +Y
    EXPECT_FLOAT_EQ(SignedAngle(kForward, kLeft, kUp), -90);
    EXPECT_FLOAT_EQ(SqrDistance(Vec3(0), Vec3(1, 2, 2)), 9);
    ExpectVec(Project(Vec3(3, 4, 0), kRight), Vec3(3, 0, 0));
    ExpectVec(ProjectOnPlane(Vec3(3, 4, 0), kUp), Vec3(3, 0, 0));
    // Checked with two axes, because the forward axis alone would leave the roll about it open.
    ExpectVec(LookRotation(kRight) * kForward, kRight);
    ExpectVec(LookRotation(kRight) * kUp, kUp);
    ExpectVec(LookRotation(Vec3(0, 0, -1)) * kRight, kLeft);
    ExpectVec(AngleAxis(90, kUp) * kForward, kRight);
    ExpectVec(Slerp(kIdentity, Euler(0, 90, 0), 0.5f) * kForward, Normalized(Vec3(1, 0, 1)));
    ExpectVec(Lerp(kIdentity, Euler(0, 90, 0), 2.0f) * kForward, kRight);  // factor clamped
    EXPECT_NEAR(Angle(kIdentity, Euler(0, 30, 0)), 30, 1e-3);
    // 45 of the 90 degrees are allowed, so this ends at the same diagonal as the half-way Slerp
    // above.
    ExpectVec(RotateTowards(kIdentity, Euler(0, 90, 0), 45) * kForward, Normalized(Vec3(1, 0, 1)));
}

TEST(Math, MatricesFollowTheLeftHandedView) {
    // A camera at the origin looking along +Z sees a point ahead in front (clip w > 0, inside).
    const Mat4 view = LookAtMatrix(Vec3(0), kForward);
    const Mat4 proj = Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
    const Vec4 ahead = proj * view * Vec4(0, 0, 10, 1);
    EXPECT_GT(ahead.w, 0);
    EXPECT_LT(std::abs(ahead.z / ahead.w), 1.0f);
    const Vec4 right = proj * view * Vec4(1, 0, 10, 1);
    EXPECT_GT(right.x / right.w, 0);  // +X is on the right of the picture
    const Vec4 behind = proj * view * Vec4(0, 0, -10, 1);
    EXPECT_LT(behind.w, 0);
    // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), yaw turns it to (2, 0,
    // 0), and adding (1, 2, 3) gives (3, 2, 3).
    ExpectVec(TransformPoint(TRS(Vec3(1, 2, 3), Euler(0, 90, 0), Vec3(2)), kForward),
              Vec3(3, 2, 3));
    ExpectVec(TransformPoint(ScaleMatrix(Vec3(2, 3, 4)), Vec3(1)), Vec3(2, 3, 4));
}
