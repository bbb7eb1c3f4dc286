/*
 * Turns clips into poses and writes poses to the transforms of an object and its children. Track
 * paths are bound to bones on first sight, and a pose is a set of parallel arrays indexed by bone,
 * so the bone list only grows between resets. Sample overwrites the channels its clip animates and
 * leaves the rest of the given pose alone; Blend mixes two poses, and Write applies one.
 * Separately, Figure keeps a bounding sphere of the object's renderers in the object's own space,
 * so that it can follow the object without being measured again.
 */
#include "anim/rig.h"

#include <algorithm>

#include "platform/render.h"

namespace jl::anim {
namespace {

// Needs a non-empty list sorted by time, which ParseKeys guarantees for loaded clips. Between two
// keys the value is linear in each component.
Vec3 SampleKeys(const std::vector<AnimationClip::Key>& keys, float t) {
    if (!(t > keys.front().time)) return keys.front().value;  // NaN too: never past the keys
    if (t >= keys.back().time) return keys.back().value;
    // Here t lies strictly between the first and last times, so the first later key exists and has
    // a predecessor. With keys at 1 and 3, t = 1.5 gives f = 0.25. Where several keys share time
    // t, prev is the last of them, which makes the value step there.
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), t,
                         [](float v, const AnimationClip::Key& k) { return v < k.time; });
    const auto prev = next - 1;
    const float span = next->time - prev->time;
    const float f = span > 0 ? (t - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * f;
}

}  // namespace

// A clip without length is answered first, so Repeat never gets an empty period. For a length of
// 2, 5 seconds gives 1 when looping and 2 when not.
float ClipTime(const AnimationClip& clip, float seconds) {
    if (clip.length <= 0) return 0;
    if (clip.loop) return Repeat(seconds, clip.length);
    return Clamp(seconds, 0.0f, clip.length);
}

// A path gets a bone even when no child matches, so track indexes stay fixed and RetryMissing can
// fill in the transform later. The rest pose is read at binding, so it is whatever the child holds
// at that moment.
int Rig::BoneFor(const std::string& path) {
    for (size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].path == path) return static_cast<int>(i);
    Bone b;
    b.path = path;
    b.transform = path.empty() ? m_root : m_root->Find(path);
    if (b.transform) {
        b.restPosition = b.transform->localPosition();
        b.restRotation = b.transform->localRotation();
        b.restScale = b.transform->localScale();
    }  // a figure without this child is animated without it, as partial rigs are
    m_bones.push_back(std::move(b));
    return static_cast<int>(m_bones.size() - 1);
}

// The result is cached under the clip's address, so later changes to its tracks go unnoticed. The
// reference points into m_clips and holds only until another clip is bound, as that may reallocate
// the vector.
const std::vector<int>& Rig::TracksOf(const AnimationClip& clip) {
    for (const auto& [c, tracks] : m_clips)
        if (c == &clip) return tracks;
    std::vector<int> tracks;
    for (const AnimationClip::Track& t : clip.tracks) {
        const int bone = BoneFor(t.path);
        // Fetched after BoneFor, which may have grown m_bones and moved its elements. The flags
        // add up over all clips seen, so Write also restores a channel that the current clip does
        // not animate.
        Bone& b = m_bones[bone];
        if (!t.position.empty()) b.channels |= kPosition;
        if (!t.rotation.empty()) b.channels |= kRotation;
        if (!t.scale.empty()) b.channels |= kScale;
        tracks.push_back(bone);
    }
    m_clips.emplace_back(&clip, std::move(tracks));
    return m_clips.back().second;
}

// A child found late gets its rest pose from its state now. A pose filled before this still holds
// the default values for that bone until RestPose runs again.
void Rig::RetryMissing() {
    for (Bone& b : m_bones) {
        if (b.transform) continue;
        b.transform = m_root->Find(b.path);
        if (!b.transform) continue;
        b.restPosition = b.transform->localPosition();
        b.restRotation = b.transform->localRotation();
        b.restScale = b.transform->localScale();
    }
}

void Rig::RestPose(Pose& out) const {
    const size_t n = m_bones.size();
    out.position.resize(n);
    out.rotation.resize(n);
    out.scale.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out.position[i] = m_bones[i].restPosition;
        out.rotation[i] = m_bones[i].restRotation;
        out.scale[i] = m_bones[i].restScale;
    }
}

void Rig::Sample(const AnimationClip& clip, float clipTime, Pose& out) {
    // Must come before the size check, because binding a new clip can add bones that out has no
    // entries for. If out holds 3 bones and the clip adds 2, only entries 3 and 4 are appended and
    // the existing ones keep their values.
    const std::vector<int>& bones = TracksOf(clip);
    if (out.position.size() < m_bones.size()) {  // the clip bound new bones
        Pose rest;
        RestPose(rest);
        for (size_t i = out.position.size(); i < m_bones.size(); ++i) {
            out.position.push_back(rest.position[i]);
            out.rotation.push_back(rest.rotation[i]);
            out.scale.push_back(rest.scale[i]);
        }
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        const AnimationClip::Track& t = clip.tracks[i];
        const int b = bones[i];
        const Bone& bone = m_bones[b];
        if (!t.position.empty()) {
            const Vec3 v = SampleKeys(t.position, clipTime);
            // A relative key is an offset from the rest pose: with rest y at 1, a key of 0.2 gives
            // 1.2, while an absolute key gives 0.2. Scale multiplies instead, so its neutral
            // relative key is 1, not 0.
            out.position[b] = t.relative ? bone.restPosition + v : v;
        }
        if (!t.rotation.empty()) {
            // The angles are interpolated before conversion, so two keys a full turn apart do spin
            // the bone; as quaternions they would be the same orientation.
            const Quat q = Euler(SampleKeys(t.rotation, clipTime));
            out.rotation[b] = t.relative ? bone.restRotation * q : q;
        }
        if (!t.scale.empty()) {
            const Vec3 v = SampleKeys(t.scale, clipTime);
            out.scale[b] = t.relative ? bone.restScale * v : v;
        }
    }
}

// The result takes its size from to, so bones that only from has are dropped. The weight is
// clamped: 0 or less gives from, 1 or more gives to.
void Rig::Blend(const Pose& from, const Pose& to, float weight, Pose& out) {
    const size_t n = to.position.size();
    out.position.resize(n);
    out.rotation.resize(n);
    out.scale.resize(n);
    const float w = Clamp01(weight);
    for (size_t i = 0; i < n; ++i) {
        if (i >= from.position.size()) {  // a bone the source pose never had
            out.position[i] = to.position[i];
            out.rotation[i] = to.rotation[i];
            out.scale[i] = to.scale[i];
            continue;
        }
        out.position[i] = Lerp(from.position[i], to.position[i], w);
        out.rotation[i] = Slerp(from.rotation[i], to.rotation[i], w);
        out.scale[i] = Lerp(from.scale[i], to.scale[i], w);
    }
}

// The pose may be older than the latest bones, so only the common part is written. Channels that
// no seen clip animates are skipped, which leaves values set by other code in place.
void Rig::Write(const Pose& pose) const {
    const size_t n = std::min(m_bones.size(), pose.position.size());
    for (size_t i = 0; i < n; ++i) {
        const Bone& b = m_bones[i];
        if (!b.transform) continue;
        if (b.channels & kPosition) b.transform->SetLocalPosition(pose.position[i]);
        if (b.channels & kRotation) b.transform->SetLocalRotation(pose.rotation[i]);
        if (b.channels & kScale) b.transform->SetLocalScale(pose.scale[i]);
    }
}

namespace {
// A sphere too large only costs a pose written for nothing.
constexpr float kSwing = 1.5f;
}  // namespace

// Takes two passes, because the reach can only be measured once the mean of all renderer centres
// is known. Without renderers it returns before setting measured, so the caller can try again
// later.
bool Figure::Measure(const GameObject& o) {
    Vec3 sum(0);
    int parts = 0;
    layers = 0;
    o.ForEachComponentInChildren<Renderer>(
        [&](const Renderer& r) {
            sum += r.boundsCenter();
            ++parts;
            // The mask keeps the shift within 32 bits; layer 33 would share the bit of layer 1.
            layers |= 1 << (r.gameObject().layer() & 31);
        },
        true);
    if (parts == 0) return false;
    const Vec3 mid = sum / static_cast<float>(parts);
    float reach = 0;
    o.ForEachComponentInChildren<Renderer>(
        [&](const Renderer& r) {
            reach = std::max(reach, Distance(r.boundsCenter(), mid) + r.boundsRadius());
        },
        true);
    const Transform& t = o.transform();
    centre = t.InverseTransformPoint(mid);
    // Dividing by the largest scale turns the world reach into a local radius, which Place
    // multiplies back. A reach of 4 at scale 2 is stored as 1.5 * 4 / 2 = 3 and placed as 6. The
    // lower bound avoids division by zero for an object scaled to nothing.
    radius = kSwing * reach / std::max(MaxScale(t.localToWorldMatrix()), 1e-6f);
    measured = true;
    return true;
}

void Figure::Place(const Transform& t, Vec3& worldCentre, float& worldRadius) const {
    const Mat4& world = t.localToWorldMatrix();
    worldCentre = TransformPoint(world, centre);
    worldRadius = radius * MaxScale(world);
}

}  // namespace jl::anim
