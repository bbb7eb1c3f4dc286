// Walkers: people, passengers, cows and cyclists. The WaypointMover on the same object walks the
// path; these components only pick the animation from whether it moved this frame, and offer the
// actions that waypoints call by name (sit, run, vanish, play a sound, jump).
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "world/waypoint.h"

// A walker driving an animation state machine: its moving state while the follower moves, its
// idle state otherwise. Subclasses name the states.
class AnimatedWalker : public jl::Component {
    JL_COMPONENT(AnimatedWalker, jl::Component)
    WaypointMover* waypointMover = nullptr;
    jl::Animator* anim = nullptr;

    void Move() { PlayState(MovingState()); }
    void Idle() { PlayState(IdleState()); }
    void Run() { PlayState(kRun); }

protected:
    virtual const std::string& MovingState() const = 0;
    virtual const std::string& IdleState() const = 0;
    void Start() override;
    void Update() override;
    void PlayState(const std::string& state) {
        if (anim) anim->Play(state);
    }

    static const std::string kRun;
};

// Pedestrians and passengers: special actions (sitting, a passenger's run) hold their state
// until the state machine itself is back in the idle state.
class PersonWalker : public AnimatedWalker {
    JL_COMPONENT(PersonWalker, AnimatedWalker)
    jl::AudioClip* sound = nullptr;
    jl::AudioSource* source = nullptr;
    bool inSpecialAction = false;

    void Sit() { Special(kSit); }
    void Hilang() { gameObject().SetActive(false); }
    void PlaySound();

protected:
    void Start() override;
    void Update() override;
    void Special(const std::string& state) {
        inSpecialAction = true;
        PlayState(state);
    }

    static const std::string kSit;
};

class CharacterWalk : public PersonWalker {
    JL_COMPONENT(CharacterWalk, PersonWalker)

protected:
    const std::string& MovingState() const override { return kWalk; }
    const std::string& IdleState() const override { return kIdle1; }

private:
    static const std::string kWalk, kIdle1;
};

class PenumpangMover : public PersonWalker {
    JL_COMPONENT(PenumpangMover, PersonWalker)
    void Run() { Special(kRun); }  // a boarding passenger runs to the end of the clip

protected:
    const std::string& MovingState() const override { return kWalk; }
    const std::string& IdleState() const override { return kIdle; }

private:
    static const std::string kWalk, kIdle;
};

class SapiWalk : public AnimatedWalker {
    JL_COMPONENT(SapiWalk, AnimatedWalker)
    void Hilang() { gameObject().SetActive(false); }

protected:
    const std::string& MovingState() const override { return kWalk; }
    const std::string& IdleState() const override { return kEat; }

private:
    static const std::string kWalk, kEat;
};

class BicycleRun : public AnimatedWalker {
    JL_COMPONENT(BicycleRun, AnimatedWalker)

protected:
    const std::string& MovingState() const override { return kRide; }
    const std::string& IdleState() const override { return kIdle1; }

private:
    static const std::string kRide, kIdle1;
};

// The clip-based walker, with a jump.
class CharacterActions : public jl::Component {
    JL_COMPONENT(CharacterActions, jl::Component)
    WaypointMover* waypointMover = nullptr;
    jl::AnimationClip* idleAnimation = nullptr;
    std::vector<jl::AnimationClip*> idleVariations;
    jl::AnimationClip* moveAnimation = nullptr;
    std::vector<jl::AnimationClip*> moveVariations;
    jl::AnimationClip* jumpAnimation = nullptr;
    std::vector<jl::AnimationClip*> jumpVariations;
    jl::Vec3 jumpForce{0};
    bool inSpecialAction = false;
    jl::Animation* animationComponent = nullptr;

    void Move();
    void Idle();
    void Jump();
    void RandomizeIdle() { Randomize(idleAnimation, idleVariations); }
    void RandomizeMove() { Randomize(moveAnimation, moveVariations); }
    void RandomizeJump() { Randomize(jumpAnimation, jumpVariations); }
    static jl::AnimationClip* RandomizeAnimation(const std::vector<jl::AnimationClip*>& variations);

protected:
    void Start() override;
    void Update() override;

private:
    static void Randomize(jl::AnimationClip*& clip, const std::vector<jl::AnimationClip*>& from);
    bool Playing(const jl::AnimationClip* clip) const;
};

// A trigger volume that changes the clips of the clip-based walkers passing through it.
class ChangeAnimation_Trigger : public jl::Component {
    JL_COMPONENT(ChangeAnimation_Trigger, jl::Component)
    enum class AnimationToChange { Idle, Move, Jump };
    AnimationToChange animationToChange = AnimationToChange::Idle;

protected:
    void Start() override;
    void OnTriggerEnter(jl::Collider& other) override;
};

JL_ENUM_NAMES(ChangeAnimation_Trigger::AnimationToChange, "Idle", "Move", "Jump")
