// The state-machine player. Blends start from a snapshot of the pose at the moment they begin,
// so interrupting a blend never jumps.
#include <cmath>
#include <set>

#include "anim/animation_system.h"
#include "anim/rig.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace jl {

using Controller = AnimatorController;

// Everything that belongs to playing one controller. Bound() makes it and fills it again when the
// controller changes; state, parameters and transitions are indexes into that controller's lists,
// so they mean nothing with another one.
struct Animator::Runtime {
    const Controller* controller = nullptr;
    anim::Rig rig;
    std::vector<float> params;
    int state = -1;
    float time = 0;  // seconds into the current state, speeds applied
    bool fading = false;
    float fadeDuration = 0, fadeElapsed = 0;
    anim::Pose from, pose, scratch;
    bool settledWritten = false;  // the constant pose of a finished clip is on the bones
    bool posed = false;           // the bones hold the pose of the current time
    anim::Figure figure;
    std::set<std::string> warned;

    const Controller::State& Current() const { return controller->states[state]; }
    // A state without a clip has length 0, so offsets and durations given as a fraction of it
    // become 0.
    float LengthOf(int s) const {
        const AnimationClip* c = controller->states[s].clip;
        return c ? c->length : 0.0f;
    }
    // Progress in clip lengths, not wrapped: 2.5 seconds into a looping 1 second clip gives 2.5,
    // which lets TakeTransition count cycles. A state without a clip is at 1, its end, from the
    // start.
    float Normalized() const {
        const Controller::State& st = Current();
        if (st.timeParameter >= 0) return params[st.timeParameter];
        const float len = LengthOf(state);
        return len > 0 ? time / len : 1.0f;
    }
    // True when the pose can't change by time alone: no fade, no parameter driving the time, and
    // either no clip or a non-looping one that has run out.
    bool Settled() const {
        const Controller::State& st = Current();
        return !fading && st.timeParameter < 0 &&
               (!st.clip || (!st.clip->loop && time >= st.clip->length));
    }

    void Evaluate(anim::Pose& out) {
        rig.RestPose(out);
        const Controller::State& st = Current();
        if (st.clip) {
            // A parameter of 0.25 on a 2 second clip samples it at 0.5 seconds. Values outside 0
            // to 1 hold the first or last frame.
            const float t = st.timeParameter >= 0
                                ? Clamp01(params[st.timeParameter]) * st.clip->length
                                : anim::ClipTime(*st.clip, time);
            rig.Sample(*st.clip, t, out);
        }
        if (fading) {
            scratch = out;
            anim::Rig::Blend(from, scratch, fadeElapsed / fadeDuration, out);
        }
    }

    // The only place the state changes. Clearing both written flags makes the next step write the
    // new pose even if the old state had settled. An infinite or NaN start time becomes 0, so it
    // can't spread into later times.
    void Enter(int s, float seconds) {
        state = s;
        time = std::isfinite(seconds) ? seconds : 0.0f;
        fading = false;
        settledWritten = false;
        posed = false;
    }

    // The order matters: Evaluate reads the current state, so it comes before Enter, and Enter
    // clears fading, so the fade is set up after it. With 0 seconds the new state simply starts.
    void FadeTo(int s, float seconds, float offsetSeconds) {
        Evaluate(from);
        Enter(s, offsetSeconds);
        fading = seconds > 0;
        fadeDuration = seconds;
        fadeElapsed = 0;
    }

    // Parameters of all types are kept as floats, with bools and triggers as 0 or 1. Equals
    // compares exactly, which suits whole numbers and rarely suits measured values.
    bool Holds(const Controller::Condition& c) const {
        const float v = params[c.parameter];
        switch (c.mode) {
            case Controller::ConditionMode::If:
                return v != 0;
            case Controller::ConditionMode::IfNot:
                return v == 0;
            case Controller::ConditionMode::Greater:
                return v > c.threshold;
            case Controller::ConditionMode::Less:
                return v < c.threshold;
            case Controller::ConditionMode::Equals:
                return v == c.threshold;
            case Controller::ConditionMode::NotEqual:
                return v != c.threshold;
        }
        return false;
    }

    // The first transition of the current state whose exit time was reached in this step
    // (every cycle of a looping clip) and whose conditions hold; it consumes its triggers.
    void TakeTransition(float before, float after) {
        const Controller::State& st = Current();
        const bool looping = st.clip && st.clip->loop;
        // List order is priority: the first transition that passes wins.
        for (const Controller::Transition& tr : st.transitions) {
            if (tr.hasExitTime) {
                // The time of such a state is set by a parameter and may jump or run backwards, so
                // its exit times are not used.
                if (st.timeParameter >= 0) continue;
                // With exit time 0.75, a looping step from 1.7 to 1.8 passes it in the second
                // cycle: the floors of 0.95 and 1.05 are 0 and 1. The first test matters for exit
                // times above 1: with 1.75, a step from 0.7 to 0.8 also crosses a whole number,
                // but a cycle too early. A clip that doesn't loop stays past its exit time, so a
                // condition met later still counts.
                const bool reached =
                    looping ? after >= tr.exitTime &&
                                  std::floor(after - tr.exitTime) > std::floor(before - tr.exitTime)
                            : after >= tr.exitTime;
                if (!reached) continue;
            }
            // A transition without conditions passes on its exit time alone, or at once if it has
            // none.
            bool ok = true;
            for (const Controller::Condition& c : tr.conditions) ok = ok && Holds(c);
            if (!ok) continue;
            // Triggers are cleared only when the transition is taken, so one that is set waits
            // until the other conditions hold too.
            for (const Controller::Condition& c : tr.conditions)
                if (controller->parameters[c.parameter].type == Controller::ParameterType::Trigger)
                    params[c.parameter] = 0;
            FadeTo(tr.to, tr.duration, tr.offset * LengthOf(tr.to));
            // One transition a step at most; the state has changed, so the list being walked is no
            // longer the current one.
            return;
        }
    }
};

}  // namespace jl

JL_ENUM_NAMES(jl::Animator::CullingMode, "AlwaysAnimate", "CullUpdateTransforms")

namespace jl {

void Animator::Reflect(TypeBuilder<Animator>& b) {
    b.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
    b.Field("cullingMode", &Animator::cullingMode);
    using PlayByName = void (Animator::*)(const std::string&);
    // Play is overloaded, and the cast picks the version that takes just a name.
    b.Method("Play", static_cast<PlayByName>(&Animator::Play))
        .Method("SetTrigger", &Animator::SetTrigger);
}
JL_REGISTER(Animator)

Animator::Runtime* Animator::Bound() const {
    // Without a controller there is no runtime, and callers treat null as nothing to do.
    if (!controller) return nullptr;
    if (!m_rt) m_rt = std::make_shared<Runtime>();
    Runtime& rt = *m_rt;
    // Nearly every method comes through here, so the usual case is only a comparison. Assigning
    // another controller starts afresh, and parameter values set before are lost.
    if (rt.controller == controller) return &rt;
    rt.controller = controller;
    rt.rig.Reset(transform());
    for (const Controller::State& s : controller->states)
        if (s.clip) rt.rig.TracksOf(*s.clip);  // every bone the controller moves, at rest now
    rt.params.clear();
    // Filled in the controller's order, so an index from FindParameter or a condition fits both
    // lists.
    for (const Controller::Parameter& p : controller->parameters)
        rt.params.push_back(p.defaultValue);
    const int d = controller->defaultState;
    // The default time is a fraction of the default state's clip.
    rt.Enter(d, controller->defaultTime * rt.LengthOf(d));
    return &rt;
}

// Logs each key once for this animator, so a wrong name used every frame doesn't flood the log.
// Before a runtime exists it stays silent.
void Animator::Warn(const std::string& key, const std::string& text) const {
    if (m_rt && m_rt->warned.insert(key).second)
        LogWarning("Animator on '{}': {}", gameObject().name(), text);
}

bool Animator::CheckLayer(int layer) const {
    // Both -1 and 0 mean the single layer here, while the query methods below accept only 0.
    if (layer == -1 || layer == 0) return true;
    Warn("layer" + std::to_string(layer), "only layer 0 exists, not " + std::to_string(layer));
    return false;
}

// Reads the controller directly, so callers must have had a runtime from Bound() first.
int Animator::StateOrWarn(const std::string& state) const {
    const int s = controller->FindState(state);
    if (s < 0) Warn("state:" + state, "no state '" + state + "'");
    return s;
}

void Animator::OnEnable() {
    if (m_rt) {
        // Makes a settled animator write its pose again on the next step.
        m_rt->settledWritten = false;   // code may have moved the bones meanwhile
        m_rt->figure.measured = false;  // or dressed the figure anew
    }
    if (AnimationSystem* s = AnimationSystem::Current()) s->Add(this);
}
void Animator::OnDisable() {
    if (AnimationSystem* s = AnimationSystem::Current()) s->Remove(this);
}
void Animator::OnDestroy() {
    OnDisable();
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    Runtime* rt = Bound();
    if (!rt || !CheckLayer(layer)) return;
    const int s = StateOrWarn(state);
    if (s < 0) return;
    // Without a time, playing the current state again does nothing, so code may call Play every
    // frame. Giving a time, even 0, restarts it.
    if (normalizedTime == kNoTime && s == rt->state) return;
    rt->Enter(s, (normalizedTime == kNoTime ? 0.0f : normalizedTime) * rt->LengthOf(s));
}

void Animator::CrossFade(const std::string& state, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    Runtime* rt = Bound();
    if (!rt || !CheckLayer(layer)) return;
    const int s = StateOrWarn(state);
    if (s < 0) return;
    // The duration is a fraction of the state being left and the offset a fraction of the one
    // entered. Leaving a 2 second clip with 0.25 fades for 0.5 seconds; leaving a state without a
    // clip cuts straight over.
    rt->FadeTo(s, normalizedTransitionDuration * rt->LengthOf(rt->state),
               normalizedTimeOffset * rt->LengthOf(s));
}

void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int layer,
                                    float fixedTimeOffset) {
    Runtime* rt = Bound();
    if (!rt || !CheckLayer(layer)) return;
    const int s = StateOrWarn(state);
    // Both values are in seconds. Unlike Play, fading to the current state restarts it.
    if (s >= 0) rt->FadeTo(s, seconds, fixedTimeOffset);
}

void Animator::Advance(float dt) {
    Runtime* rt = Bound();
    if (!rt) return;
    rt->rig.RetryMissing();
    // Taken before time moves, as TakeTransition needs both ends of the step to see an exit time
    // being passed.
    const float before = rt->Normalized();
    rt->time += dt * speed * rt->Current().speed;
    if (rt->fading) {
        // A fade follows the animator's speed but not the state's. With dt 0.1, speed 2 and state
        // speed 0.5, the state moves 0.1 seconds and the fade 0.2.
        rt->fadeElapsed += dt * speed;
        if (rt->fadeElapsed >= rt->fadeDuration) rt->fading = false;
    } else {
        // Transitions wait while a fade runs and are first tested in the step after it ends.
        // Triggers set meanwhile are kept, but an exit time a looping clip passes during the fade
        // counts only in its next cycle.
        rt->TakeTransition(before, rt->Normalized());
    }
    // Once a settled pose is on the bones, further steps write nothing until Enter or OnEnable
    // clears the flag.
    rt->posed = rt->Settled() && rt->settledWritten;
    // Animators that cull leave the pose unwritten here, and PoseWhatIsSeen asks for it if it's
    // needed.
    if (cullingMode == CullingMode::AlwaysAnimate) WritePose();
}

void Animator::WritePose() {
    Runtime* rt = Bound();
    // Being posed already makes a second call in the same frame free.
    if (!rt || rt->posed) return;
    rt->Evaluate(rt->pose);
    rt->rig.Write(rt->pose);
    rt->settledWritten = rt->Settled();
    rt->posed = true;
}

bool Animator::posed() const {
    // Before the first use there is no pose to write, which counts as posed.
    return !m_rt || m_rt->posed;
}

// False means the figure can't be judged, and the caller then takes it as seen. The outputs are
// filled only when it returns true.
bool Animator::Bounds(Vec3& centre, float& radius, int& layers) const {
    Runtime* rt = Bound();
    if (!rt) return false;
    if (!rt->figure.measured && !rt->figure.Measure(gameObject())) return false;
    rt->figure.Place(transform(), centre, radius);
    layers = rt->figure.layers;
    return true;
}

namespace {
int ParameterOf(const Controller* c, const std::string& name) {
    // Accepts a null controller because GetFloat looks the name up before it tests the runtime.
    return c ? c->FindParameter(name) : -1;
}
}  // namespace

void Animator::SetFloat(const std::string& name, float value) {
    Runtime* rt = Bound();
    if (!rt) return;
    const int p = ParameterOf(controller, name);
    // Setting an unknown parameter warns once; GetFloat returns 0 for one without a word.
    if (p < 0) {
        Warn("param:" + name, "no parameter '" + name + "'");
        return;
    }
    rt->params[p] = value;
}

float Animator::GetFloat(const std::string& name) const {
    Runtime* rt = Bound();
    const int p = ParameterOf(controller, name);
    return rt && p >= 0 ? rt->params[p] : 0.0f;
}

void Animator::SetInteger(const std::string& name, int value) {
    SetFloat(name, static_cast<float>(value));
}
int Animator::GetInteger(const std::string& name) const {
    // Rounds to the nearest whole number, so a parameter set to 2.7 by SetFloat reads as 3.
    return static_cast<int>(std::lround(GetFloat(name)));
}
void Animator::SetBool(const std::string& name, bool value) {
    SetFloat(name, value ? 1.0f : 0.0f);
}
bool Animator::GetBool(const std::string& name) const {
    return GetFloat(name) != 0;
}
// Stays set until a transition that tests it is taken or ResetTrigger clears it. Setting it twice
// before then still gives one transition.
void Animator::SetTrigger(const std::string& name) {
    SetFloat(name, 1);
}
void Animator::ResetTrigger(const std::string& name) {
    SetFloat(name, 0);
}

std::string Animator::GetCurrentStateName(int layer) const {
    // Binding happens here too, so a query before the first step already reports the default
    // state.
    const Runtime* rt = Bound();
    return rt && layer == 0 ? rt->Current().name : std::string();
}

bool Animator::IsInState(std::string_view state, int layer) const {
    const Runtime* rt = Bound();
    return rt && layer == 0 && rt->Current().name == state;
}

float Animator::GetNormalizedTime(int layer) const {
    const Runtime* rt = Bound();
    // Can exceed 1, as cycles of a looping clip add up; a layer other than 0 gives 0.
    return rt && layer == 0 ? rt->Normalized() : 0.0f;
}

bool Animator::IsInTransition(int layer) const {
    const Runtime* rt = Bound();
    return rt && layer == 0 && rt->fading;
}

bool Animator::HasState(std::string_view state) const {
    // Asks the controller alone, so it neither builds a runtime nor warns about a missing state.
    return controller && controller->FindState(state) >= 0;
}

}  // namespace jl
