/*
 * Turns the playing sound's spectrum into a row of bars that jump up at once and sink back at a
 * limited rate. Update groups the spectrum's bands into bars on a log scale and stores one level
 * from 0 to 1 for each; Submit only draws the stored levels, so nothing appears until the first
 * Update has run.
 */
#include "platform/frequency_bars.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect.h"
#include "platform/time.h"

namespace jl {
namespace {
constexpr int kBands = 1024;  // of AudioClip::kRate / 2 Hz: about 21.5 Hz each
}

void AudioSpectrum::Update() {
    const int count = std::clamp(bars, 1, 256);
    m_levels.resize(count, 0.0f);
    m_spectrum.resize(kBands);
    if (source)
        source->GetSpectrumData(m_spectrum.data(), kBands);
    else
        AudioListener::GetSpectrumData(m_spectrum.data(), kBands);
    const float bandHz = AudioClip::kRate / (2.0f * kBands);
    // The lower edge is at least one band wide, so the log scale cannot start at 0, and hi is kept
    // above lo so that hi / lo stays above 1.
    const float lo = std::max(minHz, bandHz), hi = std::max(maxHz, lo * 1.01f);
    const float fall = fallPerSecond * Time::unscaledDeltaTime();
    for (int i = 0; i < count; ++i) {
        // Band edges spaced evenly on a log scale; each bar takes its loudest band.
        const float f0 = lo * std::pow(hi / lo, float(i) / count);
        const float f1 = lo * std::pow(hi / lo, float(i + 1) / count);
        const int b0 = std::clamp(int(f0 / bandHz), 0, kBands - 1);
        // b1 is never below b0, so a bar narrower than one band still reads one. Neighbouring low
        // bars may therefore show the same band.
        const int b1 = std::clamp(int(f1 / bandHz), b0, kBands - 1);
        float peak = 0;
        for (int b = b0; b <= b1; ++b) peak = std::max(peak, m_spectrum[b]);
        const float db = 20 * std::log10(std::max(peak, 1e-6f));
        // floorDb is negative: at -60, a peak of 0.0316 is about -30 dB and gives 1 - 0.5 = 0.5.
        const float level = std::clamp(1 - db / floorDb, 0.0f, 1.0f);
        m_levels[i] = std::max(level, m_levels[i] - fall);
    }
}

void AudioSpectrum::Submit(const Placement& p) const {
    const int count = static_cast<int>(m_levels.size());
    if (count == 0) return;
    const float slot = p.rect.w / count;
    const float width = slot * (1 - std::clamp(gap, 0.0f, 0.9f));
    for (int i = 0; i < count; ++i) {
        const float h = std::max(p.rect.h * m_levels[i], 2 * p.scale);  // a sliver when quiet
        QuadDraw q;
        q.rect = {p.rect.x + i * slot + (slot - width) / 2, p.rect.y + p.rect.h - h, width, h};
        q.color = (color + (topColor - color) * m_levels[i]) * tint;
        q.color.w *= p.alpha;
        Draw2D::Quad(q);
    }
}

void AudioSpectrum::Reflect(TypeBuilder<AudioSpectrum>& b) {
    b.Field("source", &AudioSpectrum::source)
        .Field("bars", &AudioSpectrum::bars)
        .Field("minHz", &AudioSpectrum::minHz)
        .Field("maxHz", &AudioSpectrum::maxHz)
        .Field("floorDb", &AudioSpectrum::floorDb)
        .Field("fallPerSecond", &AudioSpectrum::fallPerSecond)
        .Field("gap", &AudioSpectrum::gap)
        .Field("topColor", &AudioSpectrum::topColor);
}
JL_REGISTER(AudioSpectrum)

}  // namespace jl
