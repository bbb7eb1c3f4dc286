// Audio sources and listeners: the components' side of playback. Without an audio system
// (EngineOptions.audio off) sources stay silent and report nothing playing.
#include <algorithm>
#include <unordered_set>

#include "platform/reflect.h"
#include "sdl/audio_system.h"

namespace jl {

void AudioSource::Reflect(TypeBuilder<AudioSource>& b) {
    b.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("group", &AudioSource::group);
    b.Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}
JL_REGISTER(AudioSource)

namespace {
// Holds every constructed source, enabled or not, unlike the system's own list, which OnDisable
// leaves.
std::unordered_set<AudioSource*>& AllSources() {
    static std::unordered_set<AudioSource*> all;
    return all;
}
}  // namespace

AudioSource::AudioSource() {
    AllSources().insert(this);
}

AudioSource::~AudioSource() {
    AllSources().erase(this);
    if (AudioSystem* s = AudioSystem::Current()) s->Remove(this);
}

// Reached from the clip's destructor, so no source keeps a dangling pointer. The clip field and
// the voices are cleared separately because clip may have been reassigned since Play.
void ForgetClip(const AudioClip* clip) {
    for (AudioSource* s : AllSources()) {
        if (s->clip == clip) s->clip = nullptr;
        s->Forget(clip);
    }
}

void AudioSource::Forget(const AudioClip* c) {
    if (!m_state) return;
    if (m_state->main.clip == c) {
        m_state->main = {};
        m_state->playing = false;
    }
    std::erase_if(m_state->oneShots, [c](const Voice& v) { return v.clip == c; });
}

AudioSource::State& AudioSource::state() {
    if (!m_state) m_state = std::make_shared<State>();
    return *m_state;
}

// With playOnAwake set, playback starts from the beginning on each enable, not just the first.
void AudioSource::OnEnable() {
    if (AudioSystem* s = AudioSystem::Current()) s->Add(this);
    if (playOnAwake && clip) Play();
}

// Stop comes along with removal because the state outlives it: a source left playing would resume
// mid-clip when added again.
void AudioSource::OnDisable() {
    Stop();
    if (AudioSystem* s = AudioSystem::Current()) s->Remove(this);
}

void AudioSource::OnDestroy() {
    if (AudioSystem* s = AudioSystem::Current()) s->Remove(this);
}

// Copies the clip into the main voice at position zero, so a second call restarts it and a later
// change of clip waits for the next Play. One-shots keep running, and paused ones resume.
void AudioSource::Play() {
    if (!AudioSystem::Current() || !isActiveAndEnabled() || !clip) return;
    State& st = state();
    st.main = Voice{clip, 0.0, 1.0f, nullptr, false};
    st.playing = true;
    st.paused = false;
}

void AudioSource::Stop() {
    State& st = state();
    st.playing = false;
    st.paused = false;
    st.main.position = 0;
    st.oneShots.clear();
}

// Freezes the main voice and the one-shots where they are; the playing flag survives, so UnPause
// carries on from there.
void AudioSource::Pause() {
    state().paused = true;
}
void AudioSource::UnPause() {
    state().paused = false;
}

// One-shots overlap the main voice and each other, never loop, and leave the list once mixed to
// their end.
void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!AudioSystem::Current() || !isActiveAndEnabled() || !oneShot) return;
    state().oneShots.push_back(Voice{oneShot, 0.0, std::max(volumeScale, 0.0f), nullptr, false});
}

bool AudioSource::isPlaying() const {
    if (!m_state || m_state->paused) return false;
    return m_state->playing || !m_state->oneShots.empty();
}

float AudioSource::time() const {
    return m_state ? static_cast<float>(m_state->main.position / AudioClip::kRate) : 0.0f;
}

// Position counts frames at kRate: 2 seconds at 44100 is 88200. Play resets it to zero, so seek
// after Play.
void AudioSource::SetTime(float seconds) {
    State& st = state();
    const AudioClip* c = st.main.clip ? st.main.clip : clip;
    const float length = c ? c->length() : 0.0f;
    st.main.position = std::clamp(seconds, 0.0f, length) * double(AudioClip::kRate);
}

// Allocating the history is what turns recording on, as the mixer skips sources with an empty one;
// sound from before the first call is not available.
void AudioSource::GetOutputData(float* samples, int n) {
    SampleHistory& h = state().history;
    if (h.empty()) h.Allocate();
    h.Latest(samples, std::max(n, 0));
}

void AudioSource::GetSpectrumData(float* out, int n) {
    SampleHistory& h = state().history;
    if (h.empty()) h.Allocate();
    Spectrum(h, out, n);
}

void AudioListener::Reflect(TypeBuilder<AudioListener>&) {}
JL_REGISTER(AudioListener)

void AudioListener::OnEnable() {
    if (AudioSystem* s = AudioSystem::Current()) s->Add(this);
}
void AudioListener::OnDisable() {
    if (AudioSystem* s = AudioSystem::Current()) s->Remove(this);
}

}  // namespace jl
