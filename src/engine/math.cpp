/*
 * Scalar, vector, quaternion and matrix helpers, and a frustum for visibility tests. Angles go in
 * and out in degrees, and those that wrap pass through Repeat and DeltaAngle. The functions keep
 * no state: SmoothDamp's velocity belongs to the caller, who hands the same variable back on the
 * next step. Euler and EulerAngles must agree on one rotation order, and LookRotation and the
 * projections on a view along +Z.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace jl {

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of a division by zero. The ends may be reversed: from 10 to 0, the
// value 8 gives 0.2.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Using floor makes negative values wrap upwards: -30 with length 360 gives 330. Rounding can
// still yield length itself, for instance from a tiny negative t.
float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a sawtooth of twice the length: t = 5 with length 3 stays 5 in the range 0 to 6, then
// gives 3 - |5 - 3| = 1.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// The shortest signed turn, with an exact half turn counted as +180. From 350 to 10 it is 20, from
// 10 to 350 it is 340 - 360 = -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float d = DeltaAngle(current, target);
    // Returns target as given, so a value near 350 can arrive as 10; before that, the steps run on
    // from current without wrapping.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}

float RoundToEven(float v) { return std::nearbyint(v); }
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, but has a floor of 8e-6 so that values near zero
    // can still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // A rational approximation of e^-x, the decay of a critically damped spring over this step.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits speed by limiting the distance the spring sees. With smoothTime 0.5 and maxSpeed 10
    // the cap is 5, so going from 0 to 20 first aims at 5.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Never overshoot the original target.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0.0f ? (out - original) / dt : 0.0f;
    }
    return out;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float dt) {
    // Restates the target as the nearest equivalent angle, so 350 to 10 is damped towards 370. The
    // result is not wrapped.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, dt);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // The zero test matters when maxDelta is negative, where the division below would otherwise be
    // by zero.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const Vec3 original = target;
    const float maxChange = maxSpeed * smoothTime;
    const float len = glm::length(change);
    // Caps the length rather than each component, so the direction of travel is kept.
    if (len > maxChange) change = change / len * maxChange;
    target = current - change;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    Vec3 out = target + (change + temp) * exp;
    // A positive dot product means that out lies beyond the target as seen from current.
    if (glm::dot(original - current, out - original) > 0.0f) {
        out = original;
        velocity = dt > 0.0f ? (out - original) / dt : Vec3(0);
    }
    return out;
}

float SqrMagnitude(Vec3 v) { return glm::dot(v, v); }
float Magnitude(Vec3 v) { return glm::length(v); }
float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
float SqrDistance(Vec3 a, Vec3 b) { return SqrMagnitude(a - b); }

Vec3 Normalized(Vec3 v) {
    const float len = glm::length(v);
    // Very short vectors become zero rather than noise; LookRotation relies on this to detect a
    // missing direction.
    return len > 1e-5f ? v / len : Vec3(0);
}

float Dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }

float Angle(Vec3 from, Vec3 to) {
    const float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    const float a = Angle(from, to);
    // From (0, 0, 1) to (1, 0, 0) about (0, 1, 0) the cross product lies along the axis, giving
    // +90.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}

Vec3 Project(Vec3 v, Vec3 onNormal) {
    const float sq = SqrMagnitude(onNormal);
    // Dividing by the squared length lets onNormal have any length. A near-zero one projects to
    // zero, so ProjectOnPlane then returns v unchanged.
    return sq < 1e-12f ? Vec3(0) : onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }
Vec3 Scale(Vec3 a, Vec3 b) { return a * b; }

Quat AngleAxis(float degrees, Vec3 axis) {
    return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat Euler(float x, float y, float z) {
    // The rightmost factor acts first: z, then x, then y. EulerAngles reads its matrix entries by
    // this order.
    return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}
Quat Euler(Vec3 d) { return Euler(d.x, d.y, d.z); }

static float Wrap360(float deg) {
    float r = Repeat(deg, 360.0f);
    // Snaps values just under a full turn to 0, so a rounding error of -0.00001 does not read as
    // almost 360.
    return r >= 360.0f - 1e-4f ? 0.0f : r;
}

Vec3 EulerAngles(Quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; the rotation is Ry * Rx * Rz.
    const float m12 = m[2][1];
    const float x = std::asin(Clamp(-m12, -1.0f, 1.0f));
    float y, z;
    // Within about 0.8 degrees of straight up or down, y and z turn about nearly the same axis.
    // The other branch then sets z to 0 and lets y carry both: Euler(90, 30, 10) reads back as
    // about (90, 20, 0).
    if (std::fabs(m12) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = Normalized(forward);
    if (SqrMagnitude(f) == 0.0f) return kIdentity;
    Vec3 r = glm::cross(up, f);
    // When up is parallel to the view, or zero, another axis stands in, chosen so that it is not
    // parallel to f as well.
    if (SqrMagnitude(r) < 1e-12f) r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : kForward, f);
    r = Normalized(r);
    // Recomputed so the three axes are perpendicular even when up was not at right angles to
    // forward.
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat Slerp(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat Lerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // b and -b are the same rotation; flipping the sign takes the shorter way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t,
                               a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

Quat Inverse(Quat q) { return glm::inverse(q); }

float Angle(Quat a, Quat b) {
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // Turns below about 0.16 degrees count as none, which makes RotateTowards finish exactly on
    // its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // An angle of 90 with a limit of 30 gives t = 1/3; a negative limit is clamped in Slerp and
    // leaves from in place.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 Rotate(Quat q, Vec3 v) { return q * v; }

Mat4 Perspective(float fovYDegrees, float aspect, float near, float far) {
    Mat4 p = glm::perspective(fovYDegrees * kDeg2Rad, aspect, near, far);
    return p * ScaleMatrix({1, 1, -1});  // our view space looks along +Z
}

Mat4 Orthographic(float halfHeight, float aspect, float near, float far) {
    Mat4 p = glm::ortho(-halfHeight * aspect, halfHeight * aspect, -halfHeight, halfHeight, near,
                        far);
    return p * ScaleMatrix({1, 1, -1});
}

// Equals translation * rotation * scale: scaling the rotation's columns applies the scale first,
// along the object's own axes.
Mat4 TRS(Vec3 t, Quat r, Vec3 s) {
    Mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

Mat4 LookAtMatrix(Vec3 eye, Vec3 target, Vec3 up) {
    // The inverse of the viewer's placement, so eye maps to the origin and target onto +Z.
    return glm::inverse(TRS(eye, LookRotation(target - eye, up), Vec3(1)));
}

Mat4 ScaleMatrix(Vec3 s) { return glm::scale(Mat4(1.0f), s); }
Vec3 TransformPoint(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }
Vec3 TransformVector(const Mat4& m, Vec3 v) { return Vec3(m * Vec4(v, 0.0f)); }
// The longest of the three axis columns, ignoring translation; a scale of (1, -3, 2) gives 3.
float MaxScale(const Mat4& m) {
    return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                               glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

// --- frustum ---

Frustum::Frustum(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Each clip limit, such as -w <= x, becomes a plane r3 + r0 that is positive inside, in the
    // space m transforms from.
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = Magnitude(Vec3(planes[i]));
        // With unit normals, the plane equation gives a true distance that can be compared with a
        // radius.
        m_planes[i] = len > 0 ? planes[i] / len : planes[i];
    }
}

// Rejects only a sphere wholly behind one plane, so one just outside a corner can still pass.
bool Frustum::Intersects(Vec3 c, float radius) const {
    for (const Vec4& p : m_planes)
        if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
    return true;
}

bool Frustum::IntersectsBox(Vec3 lo, Vec3 hi) const {
    for (const Vec4& p : m_planes) {
        // The corner furthest along the plane's normal; if even that is behind the plane, the
        // whole box is. Needs lo <= hi on each axis.
        const Vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        if (glm::dot(Vec3(p), far) + p.w < 0) return false;
    }
    return true;
}

}  // namespace jl
