// A steady frame of the driving town makes no heap allocation: traffic "High" with the autopilot
// driving, so cars are recycled and respawned, puffs lent by their pool, lamps blink. What may
// still allocate is growth: a pool or list taking its first room, a few frames at most. The run
// is the game's own headless one, which draws no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/heap.h"
#include "platform/cmdline.h"
#include "platform/prefs.h"
#include "scene/drive_test_util.h"

namespace {

TEST(SteadyFrame, TheDrivingTownWithHighTrafficAllocatesNothing) {
    if (!jl::HeapCounting()) GTEST_SKIP() << "the sanitizer owns operator new in this build";
    constexpr int kWarmUp = 240;
    constexpr int kFrames = 300;
    drive_test::ResetGameState();
    jl::CommandLine::Clear();
    jl::CommandLine::Set({.autopilot = true});
    jl::HeadlessRunner run(1.0f / 60, {.headlessPicture = false});
    jl::Prefs::SetString("Traffic", "High");
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(kWarmUp);

    std::vector<uint64_t> perFrame;
    for (int i = 0; i < kFrames; ++i) {
        const uint64_t before = jl::HeapAllocations();
        run.Step();
        perFrame.push_back(jl::HeapAllocations() - before);
    }
    const auto allocating = std::count_if(perFrame.begin(), perFrame.end(),
                                          [](uint64_t n) { return n > 0; });
    std::nth_element(perFrame.begin(), perFrame.begin() + kFrames / 2, perFrame.end());
    EXPECT_EQ(perFrame[kFrames / 2], 0u) << "the median frame allocates";
    EXPECT_LE(allocating, kFrames / 10) << "frames that allocate, of " << kFrames;
    jl::CommandLine::Clear();
}

}  // namespace
