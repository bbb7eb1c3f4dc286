// The plain clip player: one clip at a time, by name.
#include <set>

#include "anim/animation_system.h"
#include "anim/rig.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace jl {

// Playback state, made at first use by rt(). The clip in playing stays set after Stop or the
// clip's end; active says whether time moves.
struct Animation::Runtime {
    bool bound = false;
    anim::Rig rig;
    AnimationClip* playing = nullptr;
    bool active = false;
    float time = 0;
    bool fading = false;
    float fadeDuration = 0, fadeElapsed = 0;
    anim::Pose from, pose, scratch;
    std::set<std::string> warned;

    // Starts from the rest pose, so bones the clip has no track for return to rest instead of
    // keeping what an earlier clip left. The clip in playing must not be null.
    void Evaluate(anim::Pose& out) {
        rig.RestPose(out);
        rig.Sample(*playing, anim::ClipTime(*playing, time), out);
        if (fading) {
            scratch = out;
            // The weight runs from 0 to 1: 0.1 seconds into a fade of 0.4 gives 0.25. Fading is
            // set only for a length above 0, so this never divides by zero.
            anim::Rig::Blend(from, scratch, fadeElapsed / fadeDuration, out);
        }
    }
};

void Animation::Reflect(TypeBuilder<Animation>& b) {
    b.Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically);
    b.Method("Stop", &Animation::Stop);
}
JL_REGISTER(Animation)

Animation::Runtime& Animation::rt() const {
    if (!m_rt) m_rt = std::make_shared<Runtime>();
    if (!m_rt->bound) {
        m_rt->bound = true;
        // The tracks of every clip are bound here, before this player writes its first pose, while
        // the bones are still at rest.
        m_rt->rig.Reset(transform());
        if (clip) m_rt->rig.TracksOf(*clip);
        for (AnimationClip* c : clips)
            if (c) m_rt->rig.TracksOf(*c);
    }
    return *m_rt;
}

AnimationClip* Animation::GetClip(const std::string& name) const {
    for (AnimationClip* c : clips)
        if (c && c->name == name) return c;
    // The list is searched first; the default clip is a fallback that need not be in it.
    return clip && clip->name == name ? clip : nullptr;
}

bool Animation::Play() {
    if (!clip) return false;
    Runtime& r = rt();
    // A default clip already running carries on from where it is. A stopped or finished one starts
    // again from 0.
    if (!(r.active && r.playing == clip)) {
        r.playing = clip;
        r.time = 0;
        r.fading = false;
    }
    r.active = true;
    return true;
}

bool Animation::Play(const std::string& name) {
    AnimationClip* c = GetClip(name);
    Runtime& r = rt();
    if (!c) {
        // The insert succeeds only the first time, so a name asked for every frame is logged once.
        if (r.warned.insert(name).second)
            LogWarning("Animation on '{}': no clip '{}'", gameObject().name(), name);
        return false;
    }
    if (r.active && r.playing == c) return true;
    r.playing = c;
    r.time = 0;
    r.fading = false;
    r.active = true;
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    Runtime& r = rt();
    const bool wasPlaying = r.playing != nullptr;
    // Taken before Play, which replaces the clip and time that Evaluate reads.
    if (wasPlaying) r.Evaluate(r.from);
    // With an unknown name the current clip plays on; with nothing played before, the new clip
    // starts without a fade.
    if (!Play(name) || !wasPlaying || r.playing == nullptr) return;
    // Play leaves the time alone when the clip is already running, so a fade to the same clip
    // restarts it here.
    r.time = 0;
    r.fading = fadeLength > 0;
    r.fadeDuration = fadeLength;
    r.fadeElapsed = 0;
}

// The bones keep the last pose written.
void Animation::Stop() {
    rt().active = false;
}

bool Animation::IsPlaying(const std::string& name) const {
    const Runtime& r = rt();
    return r.active && r.playing && r.playing->name == name;
}

bool Animation::isPlaying() const {
    return rt().active;
}

void Animation::Advance(float dt) {
    Runtime& r = rt();
    if (!r.active || !r.playing) return;
    r.rig.RetryMissing();
    r.time += dt;
    if (r.fading) {
        r.fadeElapsed += dt;
        if (r.fadeElapsed >= r.fadeDuration) r.fading = false;
    }
    // A looping clip never ends by itself; others end in the step that reaches their length.
    const bool ended = !r.playing->loop && r.time >= r.playing->length;
    if (ended) r.fading = false;  // the last frame shows the clip's end exactly
    r.Evaluate(r.pose);
    r.rig.Write(r.pose);
    if (ended) r.active = false;  // the pose stays at the clip's end
}

void Animation::OnEnable() {
    if (AnimationSystem* s = AnimationSystem::Current()) s->Add(this);
    // A clip still active from before the component was disabled goes on, even if it isn't the
    // default one.
    if (playAutomatically && clip && !rt().active) Play();
}
void Animation::OnDisable() {
    if (AnimationSystem* s = AnimationSystem::Current()) s->Remove(this);
}
void Animation::OnDestroy() {
    OnDisable();
}

}  // namespace jl
