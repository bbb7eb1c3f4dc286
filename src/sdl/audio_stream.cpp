// Streamed clips: MP3 files decoded by libmpg123 while they play, straight into the mixer's
// format (44.1 kHz stereo, resampled and up-mixed by the decoder), so a song of any length costs
// one small window of samples per playing voice.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>

#include "platform/log.h"
#include "sdl/audio_system.h"

namespace jl {

namespace {

mpg123_handle* Handle(void* h) {
    return static_cast<mpg123_handle*>(h);
}

// A decoder on the file at the mixer's format, or null with why. Everything the decoder would
// print goes nowhere: a bad file is reported once, by the caller.
mpg123_handle* OpenDecoder(const std::string& file, std::string& why) {
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {  // a folder or a pipe would hang a read
        why = std::filesystem::exists(file, ec) ? "is not a regular file" : "cannot be read";
        return nullptr;
    }
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) {
        why = std::string("cannot be decoded (") + mpg123_plain_strerror(err) + ")";
        return nullptr;
    }
    mpg123_param(h, MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_FORCE_RATE, AudioClip::kRate, 0);
    mpg123_format_none(h);
    mpg123_format(h, AudioClip::kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(h, file.c_str()) != MPG123_OK) {
        why = "cannot be read";
    } else if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
        why = "is not MPEG audio";  // no frame was found: text, another format, noise
    } else {
        return h;
    }
    mpg123_delete(h);
    return nullptr;
}

// The clip of a file, its exact length found by a scan of every frame header.
std::unique_ptr<AudioClip> OpenClip(const std::string& file, std::string& why) {
    mpg123_handle* h = OpenDecoder(file, why);
    if (!h) return nullptr;
    int64_t frames = 0;
    if (mpg123_scan(h) == MPG123_OK) frames = mpg123_length(h);
    mpg123_close(h);
    mpg123_delete(h);
    if (frames <= 0) {
        why = "holds no audio";
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    AudioClipAccess::SetStream(*clip, file, ClipNameOf(file), frames);
    return clip;
}

class StreamLoad final : public AudioClipLoad {
public:
    explicit StreamLoad(std::string file) : m_file(std::move(file)) {
        m_result = std::async(std::launch::async, [file = m_file] {
            Result r;
            r.clip = OpenClip(file, r.why);
            return r;
        });
    }
    bool isDone() const override {
        return !m_result.valid() ||
               m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    std::unique_ptr<AudioClip> Take() override {
        if (!m_result.valid()) return nullptr;
        Result r = m_result.get();  // the log line is written here, on the caller's thread
        if (!r.clip) LogError("audio file '{}' {}", m_file, r.why);
        return std::move(r.clip);
    }

private:
    struct Result {
        std::unique_ptr<AudioClip> clip;
        std::string why;
    };
    std::string m_file;
    std::future<Result> m_result;  // its destructor waits for the worker
};

}  // namespace

std::unique_ptr<StreamCursor> StreamCursor::Open(const std::string& file, std::string& why) {
    mpg123_handle* h = OpenDecoder(file, why);
    if (!h) return nullptr;
    return std::unique_ptr<StreamCursor>(new StreamCursor(h));
}

StreamCursor::StreamCursor(void* handle) : m_handle(handle), m_buf(2 * kWindow) {}

StreamCursor::~StreamCursor() {
    mpg123_close(Handle(m_handle));
    mpg123_delete(Handle(m_handle));
}

void StreamCursor::Fill(int64_t from, int64_t to) {
    mpg123_handle* h = Handle(m_handle);
    if (from < m_first || from > last()) {
        const off_t at = mpg123_seek(h, static_cast<off_t>(from), SEEK_SET);
        m_first = from;
        m_count = 0;
        m_end = at < 0;  // beyond the end, or the decoder gave up
    } else if (from > m_first) {
        const int64_t drop = from - m_first;
        std::memmove(m_buf.data(), m_buf.data() + 2 * drop,
                     static_cast<size_t>(m_count - drop) * 2 * sizeof(int16_t));
        m_first = from;
        m_count -= drop;
    }
    to = std::min(to, m_first + kWindow);
    while (!m_end && last() < to) {
        size_t got = 0;
        const int rc = mpg123_read(h, m_buf.data() + 2 * m_count,
                                   static_cast<size_t>(kWindow - m_count) * 2 * sizeof(int16_t),
                                   &got);
        m_count += static_cast<int64_t>(got / (2 * sizeof(int16_t)));
        // A broken frame the decoder cannot step over ends the song where it stands.
        if (rc == MPG123_DONE || (got == 0 && rc != MPG123_NEW_FORMAT)) m_end = true;
    }
}

std::unique_ptr<AudioClip> AudioClip::Stream(const std::string& filePath) {
    std::string why;
    std::unique_ptr<AudioClip> clip = OpenClip(filePath, why);
    if (!clip) LogError("audio file '{}' {}", filePath, why);
    return clip;
}

std::shared_ptr<AudioClipLoad> AudioClip::StreamAsync(const std::string& filePath) {
    return std::make_shared<StreamLoad>(filePath);
}

}  // namespace jl
