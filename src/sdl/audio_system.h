// The audio back-end's internals, shared by the files of src/sdl/audio*.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/audio.h"

namespace jl {

// SDL_mixer's device, opened once for everyone who needs it: the audio system for its whole life
// and the clip decoder (SDL_mixer decodes only into an open device's format) while it decodes.
// Falls back to SDL's silent dummy driver when no real device opens.
namespace mixer {
bool Acquire(bool wantSound);
void Release();
const char* DriverName();  // nullptr while closed
}  // namespace mixer

// Newest-last history of mono samples, for the taps of sources and of the whole mix.
class SampleHistory {
public:
    static constexpr int kSize = 16384;  // two spectra of the largest size
    void Push(float s) {
        m_buf[m_head] = s;
        m_head = (m_head + 1) & (kSize - 1);
    }
    void Latest(float* out, int n) const;
    bool empty() const { return m_buf.empty(); }
    void Allocate() { m_buf.assign(kSize, 0.0f); }

private:
    std::vector<float> m_buf;
    int m_head = 0;
};

struct AudioClipAccess {
    static std::vector<int16_t>& data(AudioClip& c) { return c.m_data; }
    static void SetName(AudioClip& c, std::string n) { c.m_name = std::move(n); }
    static void SetStream(AudioClip& c, std::string file, std::string name, int64_t frames) {
        c.m_file = std::move(file);
        c.m_name = std::move(name);
        c.m_streamFrames = frames;
    }
};

// A clip's name: its file name up to the first dot.
std::string ClipNameOf(const std::string& file);

// Every AudioSource in the process, enabled or not (templates too), so a clip being destroyed
// can be taken out of all of them.
void ForgetClip(const AudioClip* clip);

// Magnitude spectrum of the latest 2n samples (Hann window, radix-2 FFT), n a power of two.
void Spectrum(const SampleHistory& history, float* out, int n);

// One voice's decoder of a streamed clip: a window of decoded frames [first, first + count) that
// follows the read position. It runs on the main thread with the mix.
class StreamCursor {
public:
    static constexpr int64_t kWindow = 16384;  // frames: a mix chunk at the highest pitch fits

    // Opens the file for decoding at the mixer's format; null (with why) when it cannot.
    static std::unique_ptr<StreamCursor> Open(const std::string& file, std::string& why);
    ~StreamCursor();
    StreamCursor(const StreamCursor&) = delete;
    StreamCursor& operator=(const StreamCursor&) = delete;

    // Makes frames [from, to) available as far as the song reaches (to - from <= kWindow),
    // seeking when from lies outside the window.
    void Fill(int64_t from, int64_t to);
    const int16_t* frame(int64_t index) const { return &m_buf[2 * (index - m_first)]; }
    int64_t first() const { return m_first; }
    int64_t last() const { return m_first + m_count; }  // one past the newest decoded frame
    bool atEnd() const { return m_end; }                // nothing more follows last()

private:
    explicit StreamCursor(void* handle);
    void* m_handle;  // the decoder's
    std::vector<int16_t> m_buf;
    int64_t m_first = 0;
    int64_t m_count = 0;
    bool m_end = false;
};

struct Voice {
    AudioClip* clip = nullptr;
    double position = 0;  // in frames, fractional while pitched
    float volume = 1;
    std::unique_ptr<StreamCursor> stream;  // opened by the first mix of a streamed clip
    bool failed = false;                   // its stream could not be opened
};

struct AudioSource::State {
    bool playing = false;
    bool paused = false;
    Voice main;
    std::vector<Voice> oneShots;
    SampleHistory history;  // allocated by the first tap call
};

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(bool wantSound);
    ~AudioSystem() override;

    static AudioSystem* Current();  // of the running engine, nullptr when audio is off

    void Run(Phase phase) override;

    void Add(AudioSource* s);
    void Remove(AudioSource* s);
    void Add(AudioListener* l);
    void Remove(AudioListener* l);

    const SampleHistory& mixHistory() const { return m_mixHistory; }
    bool hasDevice() const { return m_open; }

    // Advances every source by frames of output and mixes them (the Audio phase's work).
    void Mix(int frames);

private:
    struct Gains {
        float left = 1, right = 1;
    };
    Gains GainsOf(const AudioSource& s) const;
    void MixVoice(Voice& v, float pitch, bool loop, Gains g, float* out, int frames,
                  SampleHistory* tap, bool& ended);
    void MixStream(Voice& v, float pitch, bool loop, Gains g, float* out, int frames,
                   SampleHistory* tap, bool& ended);
    void PushToDevice(const float* stereo, int frames);
    static void DeviceCallback(void* self, uint8_t* stream, int len);

    bool m_open = false;
    std::vector<AudioSource*> m_sources;
    std::vector<AudioListener*> m_listeners;
    std::vector<float> m_mix;  // interleaved stereo scratch for one frame's output
    std::vector<float> m_tap;  // one source's mono output, when it records
    SampleHistory m_mixHistory;
    double m_carry = 0;  // fractional output frames owed from earlier frames

    // Single-producer (main thread) single-consumer (SDL's audio thread) ring of stereo frames.
    static constexpr int kRingFrames = 16384;
    static constexpr int kMaxQueuedFrames = 4096;  // latency bound: about 90 ms
    std::vector<int16_t> m_ring;
    std::atomic<uint64_t> m_written{0};
    std::atomic<uint64_t> m_read{0};
    AudioSystem* m_previous = nullptr;
};

}  // namespace jl
