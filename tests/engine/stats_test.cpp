// --stats figures: the frame-time histogram keeps its percentiles close to the exact ones in
// memory that does not grow with the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/stats.h"

using jl::FrameTimeHistogram;

namespace {

float ExactPercentile(std::vector<float> v, float p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * v.size()));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

TEST(FrameTimes, PercentilesStayWithinHalfAPerCentOfTheExactOnes) {
    std::mt19937 rng(7);
    std::lognormal_distribution<float> frame(std::log(16.0f), 0.4f);  // ms, with a long tail
    std::vector<float> all;
    FrameTimeHistogram h;
    for (int i = 0; i < 100000; ++i) {
        const float ms = frame(rng);
        all.push_back(ms);
        h.Add(ms);
    }
    EXPECT_EQ(h.count(), all.size());
    for (const float p : {1.0f, 50.0f, 90.0f, 99.0f, 99.9f}) {
        const float exact = ExactPercentile(all, p);
        EXPECT_NEAR(h.Percentile(p), exact, exact * 0.005f) << "P" << p;
    }
    EXPECT_EQ(h.max(), *std::max_element(all.begin(), all.end()));
    EXPECT_EQ(h.Percentile(100), h.max());
}

TEST(FrameTimes, EdgeCases) {
    FrameTimeHistogram h;
    EXPECT_EQ(h.Percentile(50), 0);  // no frames
    EXPECT_EQ(h.mean(), 0);
    h.Add(std::numeric_limits<float>::quiet_NaN());
    h.Add(-1);
    EXPECT_EQ(h.count(), 0u);  // nothing that is not a time counts
    h.Add(0);
    h.Add(1e9f);  // past the last bucket: counted there, the maximum stays exact
    EXPECT_EQ(h.count(), 2u);
    EXPECT_EQ(h.Percentile(1), 0);
    EXPECT_EQ(h.Percentile(100), 1e9f);
    FrameTimeHistogram one;
    one.Add(16.6f);
    EXPECT_EQ(one.Percentile(50), 16.6f);  // clamped to the times seen
}

}  // namespace
