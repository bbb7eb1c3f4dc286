// An audio spectrum display: bars over the bands of an FFT of what the mixer plays (or of one
// source), from minHz to maxHz on a logarithmic scale. Heights follow the level in decibels; a
// bar jumps up at once and falls back at fallPerSecond, as a hi-fi's display does.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/ui.h"

namespace jl {

class AudioSpectrum : public Graphic {
    JL_COMPONENT(AudioSpectrum, Graphic)
    AudioSource* source = nullptr;  // null: the whole mix
    int bars = 24;
    float minHz = 60;
    float maxHz = 12000;
    float floorDb = -54;         // a band this quiet shows no bar; 0 dB fills the height
    float fallPerSecond = 1.8f;  // of the full height, unscaled time
    float gap = 0.3f;            // of each bar's slot left empty
    Color topColor{1};           // bars shade from `color` at the bottom to this at the top

    // The bars' heights 0…1 from the last frame.
    const std::vector<float>& levels() const { return m_levels; }
    void Submit(const Placement& p) const override;

protected:
    void Update() override;

private:
    std::vector<float> m_levels;
    std::vector<float> m_spectrum;
};

}  // namespace jl
