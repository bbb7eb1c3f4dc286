// Animation: keyframed clips, state machines that play them by state name (Animator), and the
// plain clip player (Animation). Both advance in the Animation phase of every frame, with game
// time, and write the local poses of the animated object and its children.
//
// Clip files (".clip.json"):
//   { "length": 1.0, "loop": true,
//     "tracks": [ { "path": "LegL", "rotation": [[0, 25, 0, 0], [0.5, -25, 0, 0], [1, 25, 0, 0]] },
//                 { "path": "", "position": [[0, 0, 1, 0], [0.5, 0, 1.05, 0]] } ] }
// A track animates the child at "path" below the animated object ("" is the object itself,
// "Body/Head" a grandchild): "position", "rotation" (Euler degrees, interpolated per axis so a
// key may turn past 180°) and "scale", each a list of [time, x, y, z] keys in seconds, linear
// between keys and held before the first and after the last. "length" defaults to the last key.
// With "relative": true a track's keys apply on top of the child's rest pose (its local pose when
// first animated: offsets added, rotations turned from it, scales multiplied), so one clip fits
// figures of any proportions and doors hinged at any angle.
//
// Controller files (".anim.json"):
//   { "parameters": [ { "name": "Steer", "type": "Float", "default": 0.5 } ],
//     "defaultState": "idle", "defaultTime": 0,
//     "states": [ { "name": "idle", "clip": "anim/clips/idle" },
//                 { "name": "sit", "clip": { ...inline clip... }, "speed": 1,
//                   "transitions": [ { "to": "idle", "exitTime": 1, "duration": 0.25 } ] },
//                 { "name": "steer", "clip": "anim/clips/steer", "timeParameter": "Steer" } ] }
// Parameter types: "Float", "Int", "Bool", "Trigger". A state with "timeParameter" shows its
// clip at the normalised time given by that float parameter (0…1) instead of playing it.
// Transitions: "exitTime" (normalised; every cycle of a looping state), "duration" (seconds),
// "offset" (normalised start in the target), "conditions": [ { "parameter": "Go", "mode": "If" } ]
// with modes "If", "IfNot" (bools, triggers), "Greater", "Less", "Equals", "NotEqual" and a
// "threshold". A transition without "exitTime" needs conditions. The default state is entered
// at "defaultTime" (normalised), so a door can start at the end of its closing clip.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace jl {

class AnimationClip : public Asset {
public:
    struct Key {
        float time;
        Vec3 value;
    };
    struct Track {
        std::string path;
        bool relative = false;  // keys add to the child's rest pose instead of replacing it
        std::vector<Key> position, rotation, scale;
    };

    std::string name;  // the file name without extension, or the state's name when inline
    float length = 0;  // seconds
    bool loop = false;
    std::vector<Track> tracks;
};

class AnimatorController : public Asset {
public:
    enum class ParameterType { Float, Int, Bool, Trigger };
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultValue = 0;
    };
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
    struct Condition {
        int parameter = -1;  // index into parameters
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int to = -1;  // index into states
        bool hasExitTime = false;
        float exitTime = 1;
        float duration = 0;  // seconds
        float offset = 0;    // normalised start time in the target
        std::vector<Condition> conditions;
    };
    struct State {
        std::string name;
        AnimationClip* clip = nullptr;  // null animates nothing
        float speed = 1;
        int timeParameter = -1;  // index of the float parameter driving its time, or -1
        std::vector<Transition> transitions;
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    int defaultState = 0;
    float defaultTime = 0;

    int FindState(std::string_view name) const;               // -1 when absent
    int FindParameter(std::string_view name) const;           // -1 when absent
    std::vector<std::unique_ptr<AnimationClip>> inlineClips;  // clips written inside states
};

// A state machine per object. Several objects can share one controller: the state, the
// parameters and the bindings to this object's children live here.
class Animator : public Component {
    JL_COMPONENT(Animator, Component)
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    AnimatorController* controller = nullptr;
    float speed = 1;
    // While no camera sees the object's renderers, CullUpdateTransforms keeps the state machine
    // going (time, transitions, fades, triggers) but leaves the bones as they are; the frame a
    // camera sees them again, the pose of that moment is written before it is drawn.
    enum class CullingMode { AlwaysAnimate, CullUpdateTransforms };
    CullingMode cullingMode = CullingMode::AlwaysAnimate;

    // Jumps to a state. Without a time, playing the current state changes nothing.
    void Play(const std::string& state, int layer, float normalizedTime = kNoTime);
    void Play(const std::string& state) { Play(state, -1); }
    // Blends from the pose of this moment into the state, over a fraction of the current
    // state's length (or seconds), entering it at the given normalised (or seconds) offset.
    // Cross-fading into the current state blends into it again from the new offset.
    void CrossFade(const std::string& state, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0);
    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = -1,
                              float fixedTimeOffset = 0);

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    // Layer 0 is the only layer. While a cross-fade runs, the current state is its target.
    std::string GetCurrentStateName(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const;
    float GetNormalizedTime(int layer = 0) const;  // grows past 1 as a looping state repeats
    bool IsInTransition(int layer = 0) const;
    bool HasState(std::string_view state) const;

    // The system's step: advance by dt seconds of game time and write the pose (a culling
    // animator writes it later in the frame, if it is seen then: see AnimationSystem).
    void Advance(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimationSystem;
    struct Runtime;
    Runtime* Bound() const;  // binds to the controller on first use or after it changed
    void WritePose();        // of the current time, unless it is on the bones already
    bool posed() const;
    // The sphere that holds what the object draws, in world space; false when it draws nothing.
    bool Bounds(Vec3& centre, float& radius, int& layers) const;
    bool CheckLayer(int layer) const;
    int StateOrWarn(const std::string& state) const;
    void Warn(const std::string& key, const std::string& text) const;
    mutable std::shared_ptr<Runtime> m_rt;
};

// The plain clip player: plays clips by name, one at a time (with an optional cross-fade).
class Animation : public Component {
    JL_COMPONENT(Animation, Component)
    AnimationClip* clip = nullptr;  // the default clip
    std::vector<AnimationClip*> clips;
    bool playAutomatically = true;

    bool Play();  // the default clip
    // Playing the clip already playing does not restart it. False when no clip has the name.
    bool Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();  // holds the pose where it is
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;  // a looping clip plays until stopped, others until their end
    AnimationClip* GetClip(const std::string& name) const;

    void Advance(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Runtime;
    Runtime& rt() const;
    mutable std::shared_ptr<Runtime> m_rt;
};

// Meshes that code poses itself (a car's tyres) need posing only in frames a camera may see
// them: `pose` runs in the Render phase, before the scene is drawn, whenever a camera may see the
// owner's renderers or their shadow (the test culling animators pass). One hook per owner; safe
// to remove when none was added.
void AddSeenPoseHook(const Component& owner, std::function<void()> pose);
void RemoveSeenPoseHook(const Component& owner);

}  // namespace jl
