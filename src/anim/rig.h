// The bones one animated object moves (itself and named children), their rest poses, and
// sampling, blending and writing of poses. Shared by Animator and Animation.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation.h"

namespace jl::anim {

enum Channel : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };

struct Pose {
    std::vector<Vec3> position;
    std::vector<Quat> rotation;
    std::vector<Vec3> scale;
};

class Rig {
public:
    // Forgets the bones after putting them back in their rest pose, so a new controller finds
    // the object as it was authored.
    void Reset(Transform& root) {
        Pose rest;
        RestPose(rest);
        Write(rest);
        m_root = &root;
        m_bones.clear();
        m_clips.clear();
    }
    // Bone index of each track of the clip, binding new paths (at their current local pose,
    // taken as the rest pose) the first time a clip is seen.
    const std::vector<int>& TracksOf(const AnimationClip& clip);
    // Looks again for children that were missing (figures assembled after their animator).
    void RetryMissing();

    void RestPose(Pose& out) const;
    // Overwrites out's channels animated by the clip with its values at clipTime.
    void Sample(const AnimationClip& clip, float clipTime, Pose& out);
    static void Blend(const Pose& from, const Pose& to, float weight, Pose& out);
    void Write(const Pose& pose) const;  // the channels any seen clip animates

private:
    struct Bone {
        std::string path;
        Transform* transform = nullptr;
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1};
        uint8_t channels = 0;
    };
    int BoneFor(const std::string& path);

    Transform* m_root = nullptr;
    std::vector<Bone> m_bones;
    std::vector<std::pair<const AnimationClip*, std::vector<int>>> m_clips;
};

// Clip time in seconds for a playing time: wrapped when the clip loops, else held at its end.
float ClipTime(const AnimationClip& clip, float seconds);

// The sphere that holds what an object draws (its renderers and theirs below), measured once in
// its own space and widened for parts that swing out of it (an arm raised, a rider leaning).
struct Figure {
    bool measured = false;
    Vec3 centre{0};
    float radius = 0;
    int layers = 0;  // bit per layer of its renderers
    bool Measure(const GameObject& o);  // false when it has no renderer yet
    void Place(const Transform& t, Vec3& worldCentre, float& worldRadius) const;
};

}  // namespace jl::anim
