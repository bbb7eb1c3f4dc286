// The spectrum display over the real mixer (SDL's dummy driver): a tone lifts the bar of its
// band, the bars fall back at their rate when the music stops, and each bar is one quad.
#include "platform/frequency_bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/draw2d.h"
#include "support/scene_text.h"

using namespace jl;

namespace {

// Half of full scale, so the samples stay within ±0.5. The count is seconds times the clip rate,
// which makes the tone last just as long as asked.
std::unique_ptr<AudioClip> Sine(float hz, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * AudioClip::kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * kPi * hz * i / AudioClip::kRate);
    return AudioClip::Create("sine", s, AudioClip::kRate);
}

}  // namespace

TEST(Spectrum, AToneLiftsItsBandAndTheBarsFallBackWhenItStops) {
    HeadlessRunner run(1.0f / 60);
    test::BuildObjects(R"(
      { "name": "Speaker", "components": [ { "type": "AudioSource", "playOnAwake": false } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ],
        "children": [ { "name": "Bars", "components": [
            { "type": "RectTransform", "sizeDelta": [300, 60] },
            { "type": "AudioSpectrum", "bars": 20, "minHz": 60, "maxHz": 12000,
              "fallPerSecond": 2 } ] } ] })");
    auto* bars = test::Named("Bars")->GetComponent<AudioSpectrum>();
    auto* speaker = test::Named("Speaker")->GetComponent<AudioSource>();
    // The speaker gets a plain pointer, so tone must stay alive while it plays. Two seconds
    // outlast the 0.3 s played, so the tone cannot end by itself.
    auto tone = Sine(880, 2);
    speaker->clip = tone.get();
    speaker->Play();
    run.StepSeconds(0.3f);
    ASSERT_EQ(bars->levels().size(), 20u);
    const auto loudest = std::max_element(bars->levels().begin(), bars->levels().end());
    // The bars split the range evenly by logarithm: 20 × ln(14.67) / ln(200) is about 10.1, so 880
    // Hz belongs to bar 10.
    const int expected = static_cast<int>(20 * std::log(880.0 / 60) / std::log(12000.0 / 60));
    EXPECT_EQ(loudest - bars->levels().begin(), expected);
    const float peak = *loudest;
    EXPECT_GT(peak, 0.8f);
    // Bar 2 covers roughly 102 to 133 Hz, well below the tone.
    EXPECT_LT(bars->levels()[2], 0.2f) << "bands far from the tone stay low";

    int quads = 0;
    // Text items are left out of the count.
    for (const auto& item : Draw2D::queued()) quads += !item.isText;
    EXPECT_EQ(quads, 20) << "one quad a bar";

    speaker->Stop();
    run.StepSeconds(0.25f);
    // A quarter of a second at 2 per second takes off 0.5.
    EXPECT_NEAR(bars->levels()[expected], peak - 0.5f, 0.05f) << "falling at 2 heights a second";
    // Another half second allows a fall of 1.0, more than is left, and the level must stop at
    // exactly zero.
    run.StepSeconds(0.5f);
    EXPECT_EQ(*std::max_element(bars->levels().begin(), bars->levels().end()), 0.0f);
}
