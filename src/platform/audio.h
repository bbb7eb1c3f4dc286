// Audio: clips, sources that play them, and the listener that hears them.
//
// Playback advances with the engine's unscaled frame time, never with a wall clock: a source's
// time, isPlaying() and the end of a clip are the same on every run and on a machine without an
// audio device (where everything works and nothing is heard). Stopping game time (timeScale 0)
// does not stop the music. The back-end (src/sdl/audio*.cpp) mixes on the main thread and hands
// the mix to SDL_mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace jl {

class AudioClipLoad;

// Which of the settings' volumes a source plays at: the music player's songs, or every other
// sound. A paused drive stops the effects where they are; the music plays on.
enum class AudioGroup { Effects, Music };

// Sound to play. Packaged clips load by path ("sounds/horn" finds sounds/horn.wav, .ogg or .mp3)
// and are decoded whole into memory at the mixer's rate in stereo, which is what frequency() and
// channels() describe. Streamed clips (the player's own MP3s) hold no samples: every voice that
// plays one decodes the file as it goes, so memory stays flat however long the song.
class AudioClip : public Asset {
public:
    ~AudioClip() override;

    float length() const;                                   // seconds
    int samples() const;                                    // frames per channel
    int frequency() const { return kRate; }
    int channels() const { return 2; }
    const std::string& name() const { return m_name; }  // the file name without extension
    bool streamed() const { return !m_file.empty(); }
    const std::string& file() const { return m_file; }  // the streamed file, "" otherwise

    // A streamed clip of an MP3 file anywhere on disk. The file is untrusted: one that is not a
    // readable regular file of MPEG audio logs one line naming it and gives nullptr. Opening
    // scans the whole file for its exact length (tens of milliseconds for an hour); StreamAsync
    // does that off the main thread. The caller owns the clip; destroying it silences every
    // source playing it and clears the clip fields naming it.
    static std::unique_ptr<AudioClip> Stream(const std::string& filePath);
    static std::shared_ptr<AudioClipLoad> StreamAsync(const std::string& filePath);
    // A clip made by code from mono samples in -1…1 at the given rate (tones in tests).
    static std::unique_ptr<AudioClip> Create(std::string name, const std::vector<float>& mono,
                                             int frequency);

    // Interleaved stereo samples at kRate; empty for a streamed clip.
    const std::vector<int16_t>& data() const { return m_data; }

    static constexpr int kRate = 44100;

private:
    friend struct AudioClipAccess;
    std::string m_name;
    std::vector<int16_t> m_data;
    std::string m_file;         // streamed from this file
    int64_t m_streamFrames = 0;  // its length
};

// A streamed clip being opened on a worker thread (AudioClip::StreamAsync). Poll isDone() from
// the frame loop; Take() then hands the clip over once, or logs the one line saying why the file
// was refused and gives nullptr. Destroying an unfinished load waits for its worker.
class AudioClipLoad {
public:
    virtual ~AudioClipLoad() = default;
    virtual bool isDone() const = 0;
    virtual std::unique_ptr<AudioClip> Take() = 0;
};

// Plays one clip (Play, Pause, Stop) plus any number of overlapping one-shots.
class AudioSource : public Component {
    JL_COMPONENT(AudioSource, Component)
    AudioSource();
    ~AudioSource() override;

    AudioClip* clip = nullptr;
    float volume = 1.0f;  // 0…1
    float pitch = 1.0f;   // playback rate, 0…3 (the engine sound varies it)
    bool loop = false;
    bool playOnAwake = true;  // plays the clip whenever the source becomes enabled
    bool mute = false;
    float spatialBlend = 0.0f;   // 0 plain stereo, 1 positioned in space relative to the listener
    float minDistance = 1.0f;    // full volume inside this distance
    float maxDistance = 500.0f;  // attenuation stops growing beyond this distance
    AudioGroup group = AudioGroup::Effects;

    void Play();  // from the start (also when already playing)
    void Stop();  // the clip and every one-shot
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;  // the clip plays (not paused) or a one-shot still sounds
    float time() const;      // position in the clip, seconds
    void SetTime(float seconds);

    // The latest samples this source produced (mono, newest last, before the listener's volume)
    // and their magnitude spectrum: out[i] is the band i × rate / (2n) Hz. n is a power of two
    // from 64 to 8192. Recording starts with the first call; until then both give zeros.
    void GetOutputData(float* samples, int n);
    void GetSpectrumData(float* out, int n);

    struct State;  // the back-end's playback state

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    friend void ForgetClip(const AudioClip* clip);
    State& state();
    void Forget(const AudioClip* clip);
    std::shared_ptr<State> m_state;
};

// The ears of the scene: spatial sources are heard relative to the first enabled listener.
class AudioListener : public Component {
    JL_COMPONENT(AudioListener, Component)

    static float volume();  // master volume 0…1
    static void SetVolume(float v);
    static float groupVolume(AudioGroup group);  // 0…1, times the master volume
    static void SetGroupVolume(AudioGroup group, float v);
    // While paused, sources of the Effects group neither sound nor advance.
    static bool pause();
    static void SetPause(bool paused);
    // The latest samples of the whole mix (mono, newest last) and their spectrum, as for
    // AudioSource::GetSpectrumData.
    static void GetOutputData(float* samples, int n);
    static void GetSpectrumData(float* out, int n);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

namespace Audio {
bool running();            // the audio system of the current engine exists
std::string deviceName();  // SDL's audio driver in use, "" when none
}  // namespace Audio

}  // namespace jl

JL_ENUM_NAMES(jl::AudioGroup, "Effects", "Music")
