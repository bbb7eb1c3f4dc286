// The audio system: every frame it advances and mixes all playing sources on the main thread
// (so playback follows the engine's frame time exactly) and queues the mix for SDL_mixer, whose
// audio thread only copies it out.
#include "sdl/audio_system.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

#include "platform/log.h"
#include "platform/time.h"

namespace jl {
namespace {

AudioSystem* g_current = nullptr;
float g_masterVolume = 1.0f;
float g_groupVolume[2] = {1.0f, 1.0f};  // by AudioGroup
bool g_paused = false;

// Longest output one frame mixes in one go; a longer frame is mixed in pieces.
constexpr int kChunkFrames = 4096;
// A frame longer than this (a debugger stop, a long load) only mixes its last part.
constexpr double kMaxFrameSeconds = 5.0;

void Fft(std::vector<std::complex<float>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const float angle = -2 * kPi / static_cast<float>(len);
        const std::complex<float> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

void SampleHistory::Latest(float* out, int n) const {
    // More than the history holds: the oldest part reads as silence.
    const int have = m_buf.empty() ? 0 : std::min(n, kSize);
    std::fill(out, out + (n - have), 0.0f);
    for (int i = 0; i < have; ++i) out[n - have + i] = m_buf[(m_head - have + i) & (kSize - 1)];
}

void Spectrum(const SampleHistory& history, float* out, int n) {
    if (n < 64 || n > SampleHistory::kSize / 2 || (n & (n - 1))) {
        static int warned = 0;  // a display asks every frame: once is enough
        if (std::exchange(warned, n) != n)
            LogWarning("audio spectrum: {} bands asked, expected a power of two from 64 to {}", n,
                       SampleHistory::kSize / 2);
        if (n > 0) std::fill(out, out + n, 0.0f);
        return;
    }
    const int size = 2 * n;
    std::vector<float> samples(size);
    history.Latest(samples.data(), size);
    std::vector<std::complex<float>> a(size);
    for (int i = 0; i < size; ++i) {
        const float hann = 0.5f * (1 - std::cos(2 * kPi * i / (size - 1)));
        a[i] = samples[i] * hann;
    }
    Fft(a);
    // Scaled so a sine of amplitude A shows about A in its band (the window halves the sum).
    for (int k = 0; k < n; ++k) out[k] = std::abs(a[k]) * 4.0f / size;
}

AudioSystem::AudioSystem(bool wantSound) {
    m_mixHistory.Allocate();
    m_open = mixer::Acquire(wantSound);
    if (m_open) {
        m_ring.assign(kRingFrames * 2, 0);
        Mix_HookMusic(&AudioSystem::DeviceCallback, this);
    }
    m_previous = g_current;
    g_current = this;
}

AudioSystem::~AudioSystem() {
    if (m_open) {
        Mix_HookMusic(nullptr, nullptr);  // waits for a running callback
        mixer::Release();
    }
    g_current = m_previous;
}

AudioSystem* AudioSystem::Current() {
    return g_current;
}

void AudioSystem::Add(AudioSource* s) {
    if (std::find(m_sources.begin(), m_sources.end(), s) == m_sources.end()) m_sources.push_back(s);
}
void AudioSystem::Remove(AudioSource* s) {
    std::erase(m_sources, s);
}
void AudioSystem::Add(AudioListener* l) {
    if (std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end())
        m_listeners.push_back(l);
}
void AudioSystem::Remove(AudioListener* l) {
    std::erase(m_listeners, l);
}

void AudioSystem::Run(Phase phase) {
    if (phase != Phase::Audio) return;
    // Unscaled time: a game paused by stopping its clock still hears its music.
    const double dt = std::min<double>(Time::unscaledDeltaTime(), kMaxFrameSeconds);
    const double exact = dt * AudioClip::kRate + m_carry;
    int frames = static_cast<int>(exact);
    m_carry = exact - frames;
    while (frames > 0) {
        const int n = std::min(frames, kChunkFrames);
        Mix(n);
        frames -= n;
    }
}

AudioSystem::Gains AudioSystem::GainsOf(const AudioSource& s) const {
    const AudioListener* listener = m_listeners.empty() ? nullptr : m_listeners.front();
    const float blend = Clamp01(s.spatialBlend);
    if (!listener || blend <= 0) return {};
    const Transform& ear = listener->transform();
    const Vec3 d = s.transform().position() - ear.position();
    const float dist = Magnitude(d);
    const float minD = std::max(s.minDistance, 0.01f);
    // Inverse-distance roll-off, as sound spreads; it stops falling at maxDistance.
    const float att = dist <= minD ? 1.0f : minD / std::min(dist, std::max(s.maxDistance, minD));
    const float pan = dist > 1e-4f ? Dot(d / dist, ear.right()) : 0.0f;
    const float a = (pan + 1) * kPi / 4;  // equal-power panning, 1 and 1 straight ahead
    const float l = std::min(1.0f, std::cos(a) * std::sqrt(2.0f));
    const float r = std::min(1.0f, std::sin(a) * std::sqrt(2.0f));
    return {LerpUnclamped(1, att * l, blend), LerpUnclamped(1, att * r, blend)};
}

namespace {

// One output frame: frames a and b of interleaved stereo samples mixed at fraction f of the way.
struct Frame {
    float l, r;
};
inline Frame Lerp(const int16_t* a, const int16_t* b, float f, float volume) {
    constexpr float kScale = 1.0f / 32768;
    return {(a[0] + (b[0] - a[0]) * f) * kScale * volume,
            (a[1] + (b[1] - a[1]) * f) * kScale * volume};
}

}  // namespace

void AudioSystem::MixVoice(Voice& v, float pitch, bool loop, Gains g, float* out, int frames,
                           SampleHistory* tap, bool& ended) {
    if (v.clip->streamed()) return MixStream(v, pitch, loop, g, out, frames, tap, ended);
    const std::vector<int16_t>& d = v.clip->data();
    const size_t count = d.size() / 2;
    ended = count == 0;
    if (ended) return;
    const double end = static_cast<double>(count);
    double pos = v.position;
    for (int i = 0; i < frames; ++i) {
        if (pos >= end) {
            if (!loop) break;
            pos = std::fmod(pos, end);
        }
        const auto k = static_cast<size_t>(pos);
        const size_t k1 = k + 1 < count ? k + 1 : (loop ? 0 : k);
        const Frame s = Lerp(&d[2 * k], &d[2 * k1], static_cast<float>(pos - double(k)), v.volume);
        out[2 * i] += s.l * g.left;
        out[2 * i + 1] += s.r * g.right;
        if (tap) m_tap[i] += 0.5f * (s.l + s.r);
        pos += pitch;
    }
    ended = !loop && pos >= end;
    v.position = loop ? std::fmod(pos, end) : pos;
}

// A streamed voice reads its cursor's window, refilling it as the position moves on; the pitch
// works as for any clip. A looping stream starts again from its first frame.
void AudioSystem::MixStream(Voice& v, float pitch, bool loop, Gains g, float* out, int frames,
                            SampleHistory* tap, bool& ended) {
    ended = v.failed;
    if (!v.stream && !v.failed) {
        std::string why;
        v.stream = StreamCursor::Open(v.clip->file(), why);
        v.failed = !v.stream;
        if (v.failed) LogError("audio file '{}' {}", v.clip->file(), why);
    }
    if (!v.stream) {
        ended = true;
        return;
    }
    StreamCursor& c = *v.stream;
    double pos = v.position;
    int i = 0;
    while (i < frames) {
        const auto k = static_cast<int64_t>(pos);
        const auto ahead = static_cast<int64_t>(std::ceil((frames - i) * double(pitch))) + 2;
        if (!(c.atEnd() && k >= c.last()))  // past the end nothing more can come
            c.Fill(k, k + std::min(ahead, StreamCursor::kWindow));
        if (k >= c.last()) {  // the song is over
            if (!loop || k == 0) break;
            pos = 0;
            continue;
        }
        for (; i < frames; ++i) {
            const auto at = static_cast<int64_t>(pos);
            const bool next = at + 1 < c.last();
            if (!next && !(c.atEnd() && at < c.last())) break;  // beyond the window
            const int16_t* a = c.frame(at);
            const Frame s = Lerp(a, next ? a + 2 : a, static_cast<float>(pos - double(at)), v.volume);
            out[2 * i] += s.l * g.left;
            out[2 * i + 1] += s.r * g.right;
            if (tap) m_tap[i] += 0.5f * (s.l + s.r);
            pos += pitch;
        }
    }
    v.position = pos;
    ended = !loop && c.atEnd() && static_cast<int64_t>(pos) >= c.last();
}

void AudioSystem::Mix(int frames) {
    m_mix.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (AudioSource* s : m_sources) {
        if (g_paused && s->group == AudioGroup::Effects) continue;
        AudioSource::State& st = s->state();
        const bool recording = !st.history.empty();
        if (recording) m_tap.assign(frames, 0.0f);
        SampleHistory* tap = recording ? &st.history : nullptr;
        const float gain =
            s->mute ? 0.0f : Clamp01(s->volume) * g_groupVolume[static_cast<int>(s->group)];
        Gains g = GainsOf(*s);
        g.left *= gain;
        g.right *= gain;
        const float pitch = Clamp(s->pitch, 0.0f, 3.0f);
        bool ended = false;
        if (st.playing && !st.paused && st.main.clip) {
            MixVoice(st.main, pitch, s->loop, g, m_mix.data(), frames, tap, ended);
            if (ended) {
                st.playing = false;
                st.main.position = 0;
            }
        }
        if (!st.paused)
            for (size_t i = 0; i < st.oneShots.size();) {
                MixVoice(st.oneShots[i], pitch, false, g, m_mix.data(), frames, tap, ended);
                if (ended)
                    st.oneShots.erase(st.oneShots.begin() + static_cast<long>(i));
                else
                    ++i;
            }
        if (recording)
            for (int i = 0; i < frames; ++i) st.history.Push(m_tap[i] * gain);
    }
    for (float& x : m_mix) x *= g_masterVolume;
    for (int i = 0; i < frames; ++i) m_mixHistory.Push(0.5f * (m_mix[2 * i] + m_mix[2 * i + 1]));
    PushToDevice(m_mix.data(), frames);
}

void AudioSystem::PushToDevice(const float* stereo, int frames) {
    if (!m_open) return;
    const uint64_t w = m_written.load(std::memory_order_relaxed);
    const uint64_t queued = w - m_read.load(std::memory_order_acquire);
    // Beyond the latency bound the output is dropped: a machine running frames faster than real
    // time (tests, a clock drifting from the sound card's) must not build up delay.
    const int n = std::min<int>(frames, std::max<int64_t>(0, kMaxQueuedFrames - int64_t(queued)));
    for (int i = 0; i < n; ++i) {
        const size_t at = ((w + i) & (kRingFrames - 1)) * 2;
        m_ring[at] = static_cast<int16_t>(std::clamp(stereo[2 * i], -1.0f, 1.0f) * 32767);
        m_ring[at + 1] = static_cast<int16_t>(std::clamp(stereo[2 * i + 1], -1.0f, 1.0f) * 32767);
    }
    m_written.store(w + n, std::memory_order_release);
}

void AudioSystem::DeviceCallback(void* self, uint8_t* stream, int len) {
    auto* sys = static_cast<AudioSystem*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int frames = len / 4;
    const uint64_t r = sys->m_read.load(std::memory_order_relaxed);
    const uint64_t avail = sys->m_written.load(std::memory_order_acquire) - r;
    const int n = static_cast<int>(std::min<uint64_t>(avail, frames));
    for (int i = 0; i < n; ++i) {
        const size_t at = ((r + i) & (kRingFrames - 1)) * 2;
        out[2 * i] = sys->m_ring[at];
        out[2 * i + 1] = sys->m_ring[at + 1];
    }
    std::fill(out + 2 * n, out + 2 * frames, int16_t{0});  // an underrun is heard as silence
    sys->m_read.store(r + n, std::memory_order_release);
}

float AudioListener::groupVolume(AudioGroup group) {
    return g_groupVolume[static_cast<int>(group)];
}
void AudioListener::SetGroupVolume(AudioGroup group, float v) {
    g_groupVolume[static_cast<int>(group)] = Clamp01(v);
}
bool AudioListener::pause() { return g_paused; }
void AudioListener::SetPause(bool paused) { g_paused = paused; }

float AudioListener::volume() {
    return g_masterVolume;
}
void AudioListener::SetVolume(float v) {
    g_masterVolume = Clamp01(v);
}

void AudioListener::GetOutputData(float* samples, int n) {
    static const SampleHistory silence;
    const AudioSystem* s = AudioSystem::Current();
    (s ? s->mixHistory() : silence).Latest(samples, std::max(n, 0));
}

void AudioListener::GetSpectrumData(float* out, int n) {
    static const SampleHistory silence;
    AudioSystem* s = AudioSystem::Current();
    Spectrum(s ? s->mixHistory() : silence, out, n);
}

namespace Audio {
bool running() {
    return AudioSystem::Current() != nullptr;
}
std::string deviceName() {
    const char* name = AudioSystem::Current() ? mixer::DriverName() : nullptr;
    return name ? name : "";
}
}  // namespace Audio

namespace {
const SystemRegistration g_registration(
    SystemSlot::Audio, [](const EngineOptions& o) -> std::unique_ptr<EngineSystem> {
        if (!o.audio) return nullptr;
        return std::make_unique<AudioSystem>(true);
    });
}  // namespace

}  // namespace jl
