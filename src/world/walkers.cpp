/*
 * Chooses animations for moving figures by asking each frame whether their WaypointMover is in
 * motion. One family drives a state machine through jl::Animator, the other plays named clips
 * through jl::Animation. In both, a special action suspends the choice between moving and idling
 * until the animation itself shows that it has ended. A trigger volume can make a clip-based
 * walker redraw one of its clips as it enters.
 */
#include "world/walkers.h"

#include "platform/physics.h"
#include "platform/profile.h"
#include "platform/time.h"

// These strings are built during static initialisation, so an initialiser of a global in another
// source file must not rely on them being ready.
const std::string AnimatedWalker::kRun = "run";
const std::string PersonWalker::kSit = "sit";
const std::string CharacterWalk::kWalk = "walk";
const std::string CharacterWalk::kIdle1 = "idle1";
const std::string PenumpangMover::kWalk = "walk";
const std::string PenumpangMover::kIdle = "idle";
const std::string SapiWalk::kWalk = "walk";
const std::string SapiWalk::kEat = "eat";
const std::string BicycleRun::kRide = "Take 001";
const std::string BicycleRun::kIdle1 = "idle1";

// --- state-machine walkers ------------------------------------------------------------------

void AnimatedWalker::Start() {
    // The animator is always taken from this object, whereas a waypoint mover assigned in the
    // scene is kept. With no mover at all the figure idles.
    anim = GetComponent<jl::Animator>();
    if (!waypointMover) waypointMover = GetComponent<WaypointMover>();
}

void AnimatedWalker::Update() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
    if (waypointMover && waypointMover->inMove)
        Move();
    else
        Idle();
}

void AnimatedWalker::Reflect(jl::TypeBuilder<AnimatedWalker>& b) {
    b.Field("waypointMover", &AnimatedWalker::waypointMover).Field("anim", &AnimatedWalker::anim);
    b.Method("Move", &AnimatedWalker::Move)
        .Method("Idle", &AnimatedWalker::Idle)
        .Method("Run", &AnimatedWalker::Run);
}
JL_REGISTER(AnimatedWalker)

void PersonWalker::Start() {
    // The base Start must run as well, since it finds the animator and mover that Update relies
    // on.
    AnimatedWalker::Start();
    source = GetComponent<jl::AudioSource>();
}

void PersonWalker::Update() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
    if (inSpecialAction) {
        // The state machine's own transitions end the action by returning to the idle state.
        if (anim && anim->IsInState(IdleState())) inSpecialAction = false;
        // Returns even in the frame that ends the action, so the choice between moving and idling
        // resumes one frame later.
        return;
    }
    AnimatedWalker::Update();
}

void PersonWalker::PlaySound() {
    if (source && sound) source->PlayOneShot(sound);
}

void PersonWalker::Reflect(jl::TypeBuilder<PersonWalker>& b) {
    b.Field("sound", &PersonWalker::sound)
        .Field("source", &PersonWalker::source)
        .Field("inSpecialAction", &PersonWalker::inSpecialAction);
    b.Method("Sit", &PersonWalker::Sit)
        .Method("Hilang", &PersonWalker::Hilang)
        .Method("PlaySound", &PersonWalker::PlaySound);
}
JL_REGISTER(PersonWalker)

void CharacterWalk::Reflect(jl::TypeBuilder<CharacterWalk>&) {}
JL_REGISTER(CharacterWalk)

void PenumpangMover::Reflect(jl::TypeBuilder<PenumpangMover>& b) {
    b.Method("Run", &PenumpangMover::Run);
}
JL_REGISTER(PenumpangMover)

void SapiWalk::Reflect(jl::TypeBuilder<SapiWalk>& b) {
    b.Method("Hilang", &SapiWalk::Hilang);
}
JL_REGISTER(SapiWalk)

void BicycleRun::Reflect(jl::TypeBuilder<BicycleRun>&) {}
JL_REGISTER(BicycleRun)

// --- clip-based walker ----------------------------------------------------------------------

void CharacterActions::Start() {
    if (!waypointMover) waypointMover = GetComponent<WaypointMover>();
    animationComponent = GetComponent<jl::Animation>();
    // Takes the clip pointer by reference so that the field itself is filled in. A clip set in the
    // scene stays; an empty list leaves the field null, which the playing methods check for.
    auto firstWhenUnset = [](jl::AnimationClip*& clip, const std::vector<jl::AnimationClip*>& v) {
        if (!clip && !v.empty()) clip = v[0];
    };
    firstWhenUnset(idleAnimation, idleVariations);
    firstWhenUnset(moveAnimation, moveVariations);
    firstWhenUnset(jumpAnimation, jumpVariations);
}

void CharacterActions::Update() {
    if (inSpecialAction) {
        // The action lasts as long as any clip is playing; without an animation component it ends
        // at the next update.
        if (!animationComponent || !animationComponent->isPlaying()) inSpecialAction = false;
        return;
    }
    if (waypointMover && waypointMover->inMove)
        Move();
    else
        Idle();
}

// Checks only the clip for null, so the caller must have made sure that animationComponent exists,
// as Idle does.
bool CharacterActions::Playing(const jl::AnimationClip* clip) const {
    return clip && animationComponent->IsPlaying(clip->name);
}

void CharacterActions::Move() {
    if (animationComponent && moveAnimation && animationComponent->isPlaying())
        animationComponent->Play(moveAnimation->name);
}

// Starts the idle clip only when nothing is playing or the move clip is, so any other clip runs to
// its end first. A newly drawn idle clip therefore waits until the old one stops.
void CharacterActions::Idle() {
    if (!animationComponent || !idleAnimation) return;
    if (!animationComponent->isPlaying() || Playing(moveAnimation))
        animationComponent->Play(idleAnimation->name);
}

// Setting the flag makes Update leave the jump clip alone instead of replacing it with moving or
// idling. The force is applied once, along the body's own axes; a figure without a rigid body only
// plays the clip.
void CharacterActions::Jump() {
    inSpecialAction = true;
    if (animationComponent && jumpAnimation) animationComponent->Play(jumpAnimation->name);
    if (auto* body = GetComponent<jl::Rigidbody>())
        body->AddRelativeForce(jumpForce, jl::ForceMode::Impulse);
}

jl::AnimationClip* CharacterActions::RandomizeAnimation(
    const std::vector<jl::AnimationClip*>& variations) {
    if (variations.empty()) return nullptr;
    // The upper bound is excluded, so three variations give an index from 0 to 2.
    return variations[jl::Random::Range(0, static_cast<int>(variations.size()))];
}

void CharacterActions::Randomize(jl::AnimationClip*& clip,
                                 const std::vector<jl::AnimationClip*>& from) {
    // An empty list keeps the current clip, where assigning the result directly would set it to
    // null.
    if (!from.empty()) clip = RandomizeAnimation(from);
}

void CharacterActions::Reflect(jl::TypeBuilder<CharacterActions>& b) {
    using C = CharacterActions;
    b.Field("waypointMover", &C::waypointMover)
        .Field("idleAnimation", &C::idleAnimation)
        .Field("idleVariations", &C::idleVariations)
        .Field("moveAnimation", &C::moveAnimation)
        .Field("moveVariations", &C::moveVariations)
        .Field("jumpAnimation", &C::jumpAnimation)
        .Field("jumpVariations", &C::jumpVariations)
        .Field("jumpForce", &C::jumpForce)
        .Field("inSpecialAction", &C::inSpecialAction)
        .Field("animationComponent", &C::animationComponent);
    b.Method("Move", &C::Move)
        .Method("Idle", &C::Idle)
        .Method("Jump", &C::Jump)
        .Method("RandomizeIdle", &C::RandomizeIdle)
        .Method("RandomizeMove", &C::RandomizeMove)
        .Method("RandomizeJump", &C::RandomizeJump);
}
JL_REGISTER(CharacterActions)

// --- ChangeAnimation_Trigger ----------------------------------------------------------------

void ChangeAnimation_Trigger::Start() {
    // OnTriggerEnter depends on the collider being a trigger, so this is set here whatever the
    // scene says.
    if (auto* collider = GetComponent<jl::Collider>()) collider->isTrigger = true;
}

void ChangeAnimation_Trigger::OnTriggerEnter(jl::Collider& other) {
    // Only the object that owns the entering collider is searched; a collider on a child object
    // without CharacterActions is ignored.
    auto* walker = other.gameObject().GetComponent<CharacterActions>();
    if (!walker) return;
    // There is no default case, so a new kind of animation does nothing here until it gets a case
    // of its own.
    switch (animationToChange) {
        case AnimationToChange::Idle:
            walker->RandomizeIdle();
            break;
        case AnimationToChange::Move:
            walker->RandomizeMove();
            break;
        case AnimationToChange::Jump:
            walker->RandomizeJump();
            break;
    }
}

void ChangeAnimation_Trigger::Reflect(jl::TypeBuilder<ChangeAnimation_Trigger>& b) {
    b.Field("animationToChange", &ChangeAnimation_Trigger::animationToChange);
}
JL_REGISTER(ChangeAnimation_Trigger)
