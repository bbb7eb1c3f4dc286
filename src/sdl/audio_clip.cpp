// Audio clips: decoding packaged files whole through SDL_mixer, and the shared SDL_mixer device
// that decoding and playback both need. The player's own songs stream (audio_stream.cpp).
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "sdl/audio_system.h"
#include "sdl/init.h"

namespace jl {

namespace mixer {
namespace {

int g_users = 0;

bool OpenOn(const char* driver) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool ok = InitSdlSubSystem(SDL_INIT_AUDIO) == 0 &&
                    Mix_OpenAudioDevice(AudioClip::kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return ok;
}

}  // namespace

bool Acquire(bool wantSound) {
    // Decoding borrows the device only between engine runs, so whoever opens it first decides
    // whether it may be heard.
    if (g_users > 0) {
        ++g_users;
        return true;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    const bool sound = wantSound && OpenOn(nullptr);
    if (!sound && !OpenOn("dummy")) {
        LogError("audio: no device could be opened, not even the silent one: {}", Mix_GetError());
        return false;
    }
    if (wantSound && !sound) LogInfo("audio: no sound device, playing silently");
    ++g_users;
    return true;
}

void Release() {
    if (g_users == 0 || --g_users > 0) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Mix_Quit();
}

const char* DriverName() {
    return g_users > 0 ? SDL_GetCurrentAudioDriver() : nullptr;
}

}  // namespace mixer

namespace {

// A song longer than this is refused before decoding: decoded audio lives in memory, and a
// small crafted file can claim hours of it.
constexpr double kMaxSeconds = 30 * 60;

// Decodes a whole file image into the mixer's format. Returns nullptr and says why on failure.
std::unique_ptr<AudioClip> Decode(const std::string& bytes, const std::string& file,
                                  std::string& why) {
    if (bytes.empty()) {
        why = "is empty";
        return nullptr;
    }
    if (!mixer::Acquire(false)) {
        why = "cannot be decoded without an audio device";
        return nullptr;
    }
    std::unique_ptr<AudioClip> clip;
    // Ask the length first (a scan of the frame headers), so a file that claims hours of audio
    // is refused before any of it is decoded.
    if (Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1)) {
        const double seconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
        if (seconds > kMaxSeconds) {
            why = fmt::format("is too long ({:.0f} minutes)", seconds / 60);  // inf as well
            mixer::Release();
            return nullptr;
        }
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!chunk) {
        why = std::string("is not audio that can be decoded (") + Mix_GetError() + ")";
    } else if (chunk->alen < 4) {
        why = "holds no audio";
    } else {
        clip = std::make_unique<AudioClip>();
        auto& data = AudioClipAccess::data(*clip);
        data.resize(chunk->alen / sizeof(int16_t) / 2 * 2);
        std::memcpy(data.data(), chunk->abuf, data.size() * sizeof(int16_t));
        AudioClipAccess::SetName(*clip, ClipNameOf(file));
    }
    if (chunk) Mix_FreeChunk(chunk);
    mixer::Release();
    return clip;
}

std::unique_ptr<AudioClip> LoadFile(const AssetFile& f) {
    std::string why;
    std::unique_ptr<AudioClip> clip = Decode(f.bytes, f.path, why);
    if (!clip) LogError("audio file '{}' {}", f.path, why);
    return clip;
}

const bool g_registered = [] {
    Assets::RegisterLoader(typeid(AudioClip), {".wav", ".ogg", ".mp3"}, &LoadFile);
    return true;
}();

}  // namespace

std::string ClipNameOf(const std::string& file) {
    std::string stem = std::filesystem::path(file).filename().string();
    return stem.substr(0, stem.find('.'));
}

AudioClip::~AudioClip() {
    ForgetClip(this);
}

int AudioClip::samples() const {
    const int64_t frames = streamed() ? m_streamFrames : int64_t(m_data.size() / 2);
    return static_cast<int>(std::min<int64_t>(frames, INT32_MAX));
}

float AudioClip::length() const {
    return static_cast<float>(streamed() ? double(m_streamFrames) / kRate
                                         : double(m_data.size() / 2) / kRate);
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, const std::vector<float>& mono,
                                             int frequency) {
    auto clip = std::make_unique<AudioClip>();
    clip->m_name = std::move(name);
    if (frequency <= 0 || mono.empty()) return clip;
    // Linear resampling is plenty for the tones and blips made this way.
    const double step = static_cast<double>(frequency) / kRate;
    const auto frames = static_cast<size_t>(std::floor((mono.size() - 1) / step)) + 1;
    clip->m_data.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double pos = i * step;
        const auto k = static_cast<size_t>(pos);
        const double f = pos - k;
        const float a = mono[k], b = mono[std::min(k + 1, mono.size() - 1)];
        const float s = std::clamp(static_cast<float>(a + (b - a) * f), -1.0f, 1.0f);
        clip->m_data[2 * i] = clip->m_data[2 * i + 1] = static_cast<int16_t>(s * 32767);
    }
    return clip;
}

}  // namespace jl
