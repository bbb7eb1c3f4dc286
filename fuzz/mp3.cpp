// The player's own MP3 files: any bytes in a file are refused with one line, or opened as a
// streamed clip whose first seconds then decode as they would while it plays.
#include <unistd.h>

#include <fstream>

#include "engine/engine.h"
#include "fuzz_util.h"
#include "platform/audio.h"
#include "sdl/audio_system.h"

namespace {
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    // Bytes that look like no known format end up tried as MIDI, and loading the MIDI synths'
    // sound banks takes a quarter of a second each time: fuzz the decoders of music files.
    setenv("SDL_MIXER_DISABLE_FLUIDSYNTH", "1", 1);
    setenv("SDL_MIXER_DISABLE_TIMIDITY", "1", 1);
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_file = std::string(shm) + "/jalan_fuzz_" + std::to_string(getpid()) + ".mp3";
    new jl::HeadlessRunner();  // its audio keeps the (silent) mixer open between inputs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(g_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::unique_ptr<jl::AudioClip> clip = jl::AudioClip::Stream(g_file);
    if (!clip) return 0;
    std::string why;
    const std::unique_ptr<jl::StreamCursor> cursor = jl::StreamCursor::Open(g_file, why);
    if (!cursor) return 0;
    constexpr int64_t kWindow = jl::StreamCursor::kWindow;
    for (int64_t from = 0; from < 8 * kWindow && !cursor->atEnd(); from += kWindow) {
        cursor->Fill(from, from + kWindow);
        if (cursor->last() < cursor->first() || cursor->last() - cursor->first() > 2 * kWindow)
            __builtin_trap();
    }
    return 0;
}
