// Audio through the real back-end on SDL's dummy driver: decoding, playback that follows the
// engine's frame time, one-shots, pause and stop, pitch and the sample taps.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/time.h"

using namespace jl;

namespace {

// The wave starts at phase zero and is made at the mixer's own rate. The caller owns the clip;
// sources only hold a plain pointer to it.
std::unique_ptr<AudioClip> Sine(float hz, float seconds, float amp = 0.5f) {
    const int rate = AudioClip::kRate;
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amp * std::sin(2 * kPi * hz * i / rate);
    return AudioClip::Create("sine", s, rate);
}

// The largest absolute sample, so negative half-waves count too; 0 for an empty buffer.
float Peak(const std::vector<float>& v) {
    float m = 0;
    for (float x : v) m = std::max(m, std::abs(x));
    return m;
}

// Frequency of the strongest band of a spectrum of n bands.
float DominantHz(const std::vector<float>& spectrum) {
    // The bands share the range from 0 to half the sample rate evenly. At 44100 Hz, for instance,
    // 1024 bands are about 21.5 Hz wide and a 440 Hz tone falls in band 20, which reads as 430.7.
    // That rounding is why the tests allow 25 Hz.
    const auto i = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    return static_cast<float>(i) * AudioClip::kRate / (2.0f * spectrum.size());
}

// Each test gets its own runner. Clips made in a test body are destroyed before the fixture's
// runner, so sources can outlive their clip; DestroyingAPlayingClipSilencesItsSources covers that
// case.
class AudioBackend : public ::testing::Test {
protected:
    // The source is added to an active object before it has a clip, so the tests start it with
    // Play themselves. The clip may be null for a source that only plays one-shots.
    AudioSource* MakeSource(AudioClip* clip) {
        GameObject* o = GameObject::Create("speaker");
        auto* s = o->AddComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
    std::string TempFile(const std::string& name, const std::string& bytes) {
        const auto dir = std::filesystem::temp_directory_path() / "jalan_audio_test";
        std::filesystem::create_directories(dir);
        const auto path = (dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the path is returned. A file left under the same name by an earlier run is
        // overwritten.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    HeadlessRunner run{1.0f / 60};
};

}  // namespace

TEST_F(AudioBackend, Mp3DecodesReportsItsLengthPlaysAndEnds) {
    ASSERT_TRUE(jl::Audio::running());
    EXPECT_FALSE(jl::Audio::deviceName().empty());
    auto clip = AudioClip::Stream(Assets::FilePath("test/audio/tone.mp3"));
    ASSERT_NE(clip, nullptr);
    // MP3 sound comes in whole frames of 1152 samples, about 26 ms at 44.1 kHz, so the length may
    // miss the second by roughly one frame.
    EXPECT_NEAR(clip->length(), 1.0f, 0.03f);
    EXPECT_EQ(clip->name(), "tone");

    AudioSource* src = MakeSource(clip.get());
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    run.StepSeconds(0.5f);
    EXPECT_TRUE(src->isPlaying());
    // The tolerance is a little over one 60 Hz frame, about 0.017 s.
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    std::vector<float> out(1024);
    AudioListener::GetOutputData(out.data(), 1024);
    EXPECT_GT(Peak(out), 0.3f) << "the tone reaches the mix";
    // 1.1 s in all, past the end of the clip. A source that runs out also returns to position 0,
    // as if stopped.
    run.StepSeconds(0.6f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);
}

TEST_F(AudioBackend, StreamedSongsDecodeAsTheyPlayAtTheMixersRate) {
    struct Case {
        const char* file;
        float seconds, hz;  // the last is a 48 kHz file, resampled while it decodes
    };
    const Case cases[] = {{"01 Pagi.mp3", 1.0f, 440},
                          {"02 Siang.MP3", 1.5f, 660},
                          {"03 Malam.Mp3", 2.0f, 880}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = AudioClip::Stream(std::string(JALAN_TEST_SONGS "/playlist/") + c.file);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->streamed());
        EXPECT_TRUE(clip->data().empty()) << "nothing is decoded ahead of playing";
        EXPECT_NEAR(clip->length(), c.seconds, 0.03f);
        AudioSource* src = MakeSource(clip.get());
        std::vector<float> spectrum(1024);
        // This first result is thrown away; the call is made before Play so that the later one has
        // recorded sound to analyse.
        src->GetSpectrumData(spectrum.data(), 1024);  // starts recording
        src->Play();
        run.StepSeconds(c.seconds / 2);
        EXPECT_NEAR(src->time(), c.seconds / 2, 0.02f);
        src->GetSpectrumData(spectrum.data(), 1024);
        EXPECT_NEAR(DominantHz(spectrum), c.hz, 25.0f);
        EXPECT_NEAR(*std::max_element(spectrum.begin(), spectrum.end()), 0.4f, 0.1f);
        // The extra 0.05 s is more than the 0.03 s allowed on the length, so the song must be over
        // by now.
        run.StepSeconds(c.seconds / 2 + 0.05f);
        EXPECT_FALSE(src->isPlaying()) << "the song ends at its length";
        // The source goes while its clip is still alive, and the step lets the removal take effect
        // before the next song is opened.
        Destroy(&src->gameObject());
        run.Step();
    }
}

TEST_F(AudioBackend, StreamedSongsSeekLoopAndPitchLikeAnyClip) {
    auto clip = AudioClip::Stream(JALAN_TEST_SONGS "/playlist/03 Malam.Mp3");  // 2 s
    ASSERT_NE(clip, nullptr);
    AudioSource* src = MakeSource(clip.get());
    src->Play();
    // The seeks start from here: 0.5 s has played, so 1.5 lies well ahead, and the later jump to
    // 0.25 lies behind all of it.
    run.StepSeconds(0.5f);
    src->SetTime(1.5f);  // forwards, beyond what was decoded
    run.StepSeconds(0.25f);
    EXPECT_NEAR(src->time(), 1.75f, 0.02f);
    src->SetTime(0.25f);  // and back
    run.StepSeconds(0.25f);
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    std::vector<float> out(1024);
    AudioListener::GetOutputData(out.data(), 1024);
    EXPECT_GT(Peak(out), 0.3f) << "a seek lands on sound";

    // Both are changed while the song plays, so they must take effect without a new Play.
    src->loop = true;
    src->pitch = 2;
    run.StepSeconds(1.0f);  // 0.5 + 2 × 1.0 = 2.5: past the end, round again
    EXPECT_TRUE(src->isPlaying());
    // 2.5 s less one length of 2 s leaves 0.5. The tolerance is wider here because an error in the
    // song's length shifts the position after the wrap.
    EXPECT_NEAR(src->time(), 0.5f, 0.03f);
    AudioListener::GetOutputData(out.data(), 1024);
    EXPECT_GT(Peak(out), 0.3f);
}

TEST_F(AudioBackend, StreamsOpenOffTheMainThreadAndReportFailuresOnTake) {
    std::shared_ptr<AudioClipLoad> good = AudioClip::StreamAsync(JALAN_TEST_SONGS
                                                                 "/playlist/01 Pagi.mp3");
    std::shared_ptr<AudioClipLoad> bad = AudioClip::StreamAsync(TempFile("text.mp3", "not a song"));
    while (!good->isDone() || !bad->isDone()) run.Step();
    // The capture starts only after both loads are done, so the line about the bad file must come
    // from Take and not from the loading itself.
    LogCapture cap;
    std::unique_ptr<AudioClip> clip = good->Take();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "01 Pagi");
    // A second Take gives null quietly: the check below finds no line logged, unlike for a load
    // that failed.
    EXPECT_EQ(good->Take(), nullptr) << "handed over once";
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(bad->Take(), nullptr);
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(cap.Contains("text.mp3"));
}

TEST_F(AudioBackend, AStreamedSongWhoseFileGoesAwayEndsSilently) {
    // Works on a copy, because the file is deleted below and the other tests still need the
    // original song.
    const std::string path = TempFile("going.mp3", [] {
        std::ifstream in(JALAN_TEST_SONGS "/playlist/01 Pagi.mp3", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    auto clip = AudioClip::Stream(path);
    ASSERT_NE(clip, nullptr);
    // Removed after the clip was opened and measured but before it plays, so the failure first
    // shows up during playback.
    std::filesystem::remove(path);
    AudioSource* src = MakeSource(clip.get());
    LogCapture cap;
    src->Play();
    run.Step(3);
    EXPECT_FALSE(src->isPlaying());
    // Several frames have run, yet the failure is logged once and not once per frame.
    EXPECT_EQ(cap.Count("going.mp3"), 1);
}

TEST_F(AudioBackend, PackagedClipsLoadByPathWhateverTheirFormat) {
    for (const char* path : {"test/audio/blip", "sounds/indicator_tick", "sounds/door_open",
                             "sounds/door_close", "sounds/wiper", "sounds/crossing_bell",
                             "sounds/engine_loop", "sounds/horn", "sounds/click"}) {
        const AudioClip* clip = Assets::Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_GT(clip->length(), 0.01f) << path;
    }
    // Held to a millisecond because OneShotsOverlapEachOtherAndTheClip builds its timing on this
    // half second.
    EXPECT_NEAR(Assets::Load<AudioClip>("test/audio/blip")->length(), 0.5f, 0.001f);
}

TEST_F(AudioBackend, UnreadableFilesLogOneLineNamingThemAndGiveNull) {
    struct Case {
        std::string name, bytes;
    };
    const std::string tone = [] {
        std::ifstream in(Assets::FilePath("test/audio/tone.mp3"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Starts like an ID3 tag and goes on with a fixed arithmetic pattern, so the bytes look random
    // but are the same on every run.
    std::string noisy = "ID3\x03";
    for (int i = 0; i < 3000; ++i) noisy += static_cast<char>((i * 7919) & 0xff);
    const std::vector<Case> cases = {
        {"text.mp3", "this is not an mp3 file at all"},
        {"empty.mp3", ""},
        {"noise.mp3", noisy},
        {"headless.mp3", tone.substr(0, 10)},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case. The two counts together demand that the one line logged
        // names the file and that nothing else is logged beside it.
        LogCapture cap;
        const std::string path = TempFile(c.name, c.bytes);
        EXPECT_EQ(AudioClip::Stream(path), nullptr) << c.name;
        EXPECT_EQ(cap.Count(c.name), 1) << c.name;
        EXPECT_EQ(cap.lines().size(), 1u) << c.name;
    }
    // This capture spans both failures below, so they are checked by their text and not by the
    // total number of lines.
    LogCapture cap;
    EXPECT_EQ(AudioClip::Stream("/no/such/folder/song.mp3"), nullptr);
    EXPECT_TRUE(cap.Contains("/no/such/folder/song.mp3"));
    // A packaged clip whose frame headers claim an endless length (found by fuzzing).
    EXPECT_EQ(Assets::Load<AudioClip>("test/audio/endless"), nullptr);
    EXPECT_EQ(cap.Count("is too long (inf minutes)"), 1);
}

TEST_F(AudioBackend, OneShotsOverlapEachOtherAndTheClip) {
    const AudioClip* blip = Assets::Load<AudioClip>("test/audio/blip");  // 0.5 s at 440 Hz
    ASSERT_NE(blip, nullptr);
    // No clip is set: one-shots bring their own, and isPlaying still has to report them.
    AudioSource* src = MakeSource(nullptr);
    std::vector<float> out(512);

    // Assets hands out a const clip while PlayOneShot takes a mutable pointer, hence the cast.
    src->PlayOneShot(const_cast<AudioClip*>(blip));
    run.StepSeconds(0.2f);
    AudioListener::GetOutputData(out.data(), 512);
    const float alone = Peak(out);
    // 0.2 s is a whole number of cycles of 440 Hz, so the second shot adds in phase.
    src->PlayOneShot(const_cast<AudioClip*>(blip));
    run.StepSeconds(0.1f);
    AudioListener::GetOutputData(out.data(), 512);
    EXPECT_NEAR(alone, 0.5f, 0.05f);
    // Two waves of 0.5 in step add up to about 1.0. Out of step they would partly cancel and the
    // peak would say nothing about the overlap.
    EXPECT_NEAR(Peak(out), 2 * alone, 0.1f) << "both shots sound at once";

    // The shots started at 0 and 0.2 s and last 0.5 s each. This brings the time to 0.55, between
    // their ends at 0.5 and 0.7; the next 0.2 s brings it to 0.75, past both.
    run.StepSeconds(0.25f);  // the first has ended, the second still sounds
    EXPECT_TRUE(src->isPlaying());
    AudioListener::GetOutputData(out.data(), 512);
    EXPECT_NEAR(Peak(out), alone, 0.05f);
    run.StepSeconds(0.2f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioBackend, PauseHoldsThePositionAndStopRewinds) {
    auto clip = Sine(440, 1.0f);
    AudioSource* src = MakeSource(clip.get());
    src->Play();
    run.StepSeconds(0.25f);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    const float at = src->time();
    run.StepSeconds(0.5f);
    // Compared exactly, since a paused position must not move at all, even by rounding.
    EXPECT_EQ(src->time(), at);
    std::vector<float> out(256);
    AudioListener::GetOutputData(out.data(), 256);
    EXPECT_EQ(Peak(out), 0.0f) << "a paused source is silent";

    src->UnPause();
    run.StepSeconds(0.25f);
    // 0.25 s before the pause and 0.25 s after it; the half second spent paused does not count.
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);
    // Frames run after Stop to show that the position stays at 0 and does not creep on.
    run.Step(2);
    EXPECT_EQ(src->time(), 0.0f);

    src->Play();  // Play after a pause starts again from the beginning
    run.StepSeconds(0.1f);
    src->Pause();
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    // No frame has run since Play, so the position is exactly 0; had Play resumed, it would be
    // near 0.1.
    EXPECT_EQ(src->time(), 0.0f);
}

TEST_F(AudioBackend, PitchChangesThePlaybackRate) {
    auto clip = Sine(440, 1.0f);
    struct Case {
        float pitch, hz;
    };
    for (const Case c : {Case{1.0f, 440}, Case{2.0f, 880}, Case{0.5f, 220}}) {
        AudioSource* src = MakeSource(clip.get());
        src->loop = true;
        src->pitch = c.pitch;
        std::vector<float> spectrum(1024);
        src->GetSpectrumData(spectrum.data(), 1024);  // starts recording
        src->Play();
        run.StepSeconds(0.3f);
        // Position in the clip is real time times pitch: 0.3, 0.6 and 0.15 s here. The fmod
        // follows the loop's wrap, which matters only if a longer run or a higher pitch passes 1
        // s.
        EXPECT_NEAR(src->time(), std::fmod(0.3f * c.pitch, 1.0f), 0.02f) << c.pitch;
        src->GetSpectrumData(spectrum.data(), 1024);
        EXPECT_NEAR(DominantHz(spectrum), c.hz, 25.0f) << c.pitch;
        // The strongest band should read close to the wave's amplitude of 0.5. The margin is wide
        // because a tone that falls between two bands spreads over both.
        EXPECT_NEAR(*std::max_element(spectrum.begin(), spectrum.end()), 0.5f, 0.15f);
        Destroy(&src->gameObject());
        run.Step();
    }

    AudioSource* fast = MakeSource(clip.get());
    fast->pitch = 2;
    fast->Play();
    // At double pitch 0.45 s covers 0.9 s of the clip, just short of its end; 0.1 s more makes 1.1
    // and runs past it.
    run.StepSeconds(0.45f);
    EXPECT_TRUE(fast->isPlaying());
    run.StepSeconds(0.1f);
    EXPECT_FALSE(fast->isPlaying()) << "a one-second clip at double pitch ends after half";
}

TEST_F(AudioBackend, PlaybackIgnoresAStoppedGameClock) {
    auto clip = Sine(440, 2.0f);
    AudioSource* src = MakeSource(clip.get());
    src->Play();
    // Stops game time while the runner goes on stepping frames, so the half second of progress
    // must come from unscaled frame time.
    Time::SetTimeScale(0);
    run.StepSeconds(0.5f);
    // The scale is global state, so it is put back before the test ends.
    Time::SetTimeScale(1);
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
}

TEST_F(AudioBackend, PlayOnAwakeLoopAndVolume) {
    auto clip = Sine(440, 0.25f);
    GameObject* o = GameObject::Create("engine");
    // The object is off while the source is set up, so that switching it on is what starts the
    // sound, with clip, loop and volume already in place.
    o->SetActive(false);
    auto* src = o->AddComponent<AudioSource>();
    src->clip = clip.get();
    src->loop = true;
    src->volume = 0.5f;
    o->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    // Four rounds of the clip. 0.25 s holds exactly 110 cycles of 440 Hz, so the wave joins up at
    // each wrap.
    run.StepSeconds(1.0f);
    EXPECT_TRUE(src->isPlaying()) << "a looping clip goes on past its end";
    std::vector<float> out(512);
    AudioListener::GetOutputData(out.data(), 512);
    // The clip's 0.5 amplitude times the 0.5 volume.
    EXPECT_NEAR(Peak(out), 0.25f, 0.03f);
    o->SetActive(false);
    EXPECT_FALSE(src->isPlaying()) << "a disabled source stops";
}

TEST_F(AudioBackend, SpatialSourcesFadeWithDistanceAndPan) {
    auto clip = Sine(440, 1.0f);
    GameObject::Create("ears")->AddComponent<AudioListener>();
    AudioSource* src = MakeSource(clip.get());
    src->loop = true;
    src->spatialBlend = 1;
    src->minDistance = 1;
    // The listener stays at the origin. With a minimum distance of 1 m the expected gain at 8 m is
    // 1/8.
    src->transform().SetPosition(Vec3(8, 0, 0));  // to the right, 8 m away
    std::vector<float> tap(512), mix(512);
    // The first call only starts the tap's recording; its samples are replaced by the second call
    // after the sound has played.
    src->GetOutputData(tap.data(), 512);
    src->Play();
    run.StepSeconds(0.2f);
    src->GetOutputData(tap.data(), 512);
    AudioListener::GetOutputData(mix.data(), 512);
    EXPECT_NEAR(Peak(tap), 0.5f, 0.03f) << "the source's own tap is before placement";
    // Mono mix of a hard-right source at 1/8 gain: (left 0 + right 0.5 / 8) / 2.
    EXPECT_NEAR(Peak(mix), 0.5f / 8 / 2, 0.003f);
}

TEST_F(AudioBackend, DestroyingAPlayingClipSilencesItsSources) {
    auto clip = Sine(440, 1.0f);
    AudioSource* src = MakeSource(clip.get());
    // A switched-off source with the same clip, to check that forgetting the clip is not limited
    // to sources that are active or playing.
    AudioSource* idle = MakeSource(clip.get());
    idle->gameObject().SetActive(false);
    src->Play();
    src->PlayOneShot(clip.get());
    run.Step();
    // The clip is in use twice here, by Play and by a one-shot, and both uses must end along with
    // it.
    clip.reset();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->clip, nullptr);
    EXPECT_EQ(idle->clip, nullptr) << "sources that are switched off forget it too";
    run.Step(3);  // mixing goes on without touching the freed samples
}

// A plain test and not one of the fixture's, because the fixture's runner starts with audio on.
TEST(AudioOff, SourcesStaySilentAndClipsStillLoad) {
    EngineOptions options;
    options.audio = false;
    HeadlessRunner run(1.0f / 60, options);
    EXPECT_FALSE(jl::Audio::running());
    // Opening a clip must not depend on a running device: it has to succeed here even though
    // nothing can play it.
    auto clip = AudioClip::Stream(Assets::FilePath("test/audio/tone.mp3"));
    ASSERT_NE(clip, nullptr);
    auto* src = GameObject::Create("speaker")->AddComponent<AudioSource>();
    src->clip = clip.get();
    src->Play();
    run.Step(5);
    EXPECT_FALSE(src->isPlaying());
}
