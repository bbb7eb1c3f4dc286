// Linear algebra with the engine's conventions: left-handed, Y up, +Z forward, +X right.
// Euler angles are in degrees and applied Z, then X, then Y; read back, each lies in 0…360.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace jl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0…1

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kBack{0, 0, -1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kDown{0, -1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kLeft{-1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// --- scalars ---
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0…1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);  // t wrapped into 0…length
float PingPong(float t, float length);
float DeltaAngle(float current, float target);  // shortest signed difference, -180…180
float LerpAngle(float a, float b, float t);     // along the shorter arc, t clamped
float MoveTowardsAngle(float current, float target, float maxDelta);
float RoundToEven(float v);  // exact halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4
int RoundToInt(float v);     // same rounding, as an int
float Sign(float v);         // 1 for v >= 0, else -1
bool Approximately(float a, float b);
// Critically damped spring towards target; velocity is the caller's state between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float dt);

// --- vectors ---
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
Vec3 Lerp(Vec3 a, Vec3 b, float t);  // t clamped
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt);
float SqrMagnitude(Vec3 v);
float Magnitude(Vec3 v);
float Distance(Vec3 a, Vec3 b);
float SqrDistance(Vec3 a, Vec3 b);
Vec3 Normalized(Vec3 v);  // zero stays zero
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Angle(Vec3 from, Vec3 to);                        // unsigned, degrees 0…180
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);       // sign from the axis, degrees
Vec3 Project(Vec3 v, Vec3 onNormal);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 Scale(Vec3 a, Vec3 b);

// --- rotations ---
Quat Euler(float x, float y, float z);  // degrees, Z then X then Y
Quat Euler(Vec3 degrees);
Vec3 EulerAngles(Quat q);  // each in 0…360
Quat AngleAxis(float degrees, Vec3 axis);
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
Quat Slerp(Quat a, Quat b, float t);  // t clamped
Quat Lerp(Quat a, Quat b, float t);   // normalised lerp, t clamped, shorter arc
Quat Inverse(Quat q);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
float Angle(Quat a, Quat b);  // degrees between two rotations
Vec3 Rotate(Quat q, Vec3 v);

// --- matrices ---
// A left-handed view space (+Z in front of the camera) projected into OpenGL clip space.
Mat4 Perspective(float fovYDegrees, float aspect, float near, float far);
Mat4 Orthographic(float halfHeight, float aspect, float near, float far);
Mat4 TRS(Vec3 t, Quat r, Vec3 s);
Mat4 LookAtMatrix(Vec3 eye, Vec3 target, Vec3 up = kUp);  // world-to-view, left-handed
Mat4 ScaleMatrix(Vec3 s);
Vec3 TransformPoint(const Mat4& m, Vec3 p);
Vec3 TransformVector(const Mat4& m, Vec3 v);
float MaxScale(const Mat4& m);  // the largest scale along the matrix's axes

// The six planes of a view-projection's frustum, with unit normals pointing inside: tests of
// spheres and boxes against what a camera sees.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    bool Intersects(Vec3 centre, float radius) const;
    bool IntersectsBox(Vec3 lo, Vec3 hi) const;

private:
    Vec4 m_planes[6];
};

}  // namespace jl
