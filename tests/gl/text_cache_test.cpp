// The interface's cache of text line pictures: a line drawn again is the same picture, and a
// line that changes all the time (a speed, a clock) stops costing allocations once the cache
// has dropped lines it can take the room of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/heap.h"
#include "gl/text.h"
#include "platform/render.h"

namespace {

// "123 km/h" for n from 100 to 999: digits are as wide as each other, so every line's picture
// has one size.
std::string_view Speed(int n, char (&buffer)[16]) {
    const int length = std::snprintf(buffer, sizeof buffer, "%d km/h", 100 + n % 900);
    return {buffer, static_cast<size_t>(length)};
}

TEST(TextLines, ALineDrawnAgainIsTheSamePictureAndANewLineTakesADroppedOnesRoom) {
    jl::HeadlessRunner run;
    char buffer[16];
    jl::text::LinePicture* first = jl::text::Line(Speed(0, buffer), 18, false);
    if (!first) GTEST_SKIP() << "no font";
    EXPECT_EQ(jl::text::Line(Speed(0, buffer), 18, false), first);
    EXPECT_NE(jl::text::Line(Speed(1, buffer), 18, false), first);
    EXPECT_NE(jl::text::Line(Speed(0, buffer), 18, true), first);  // bold is another picture

    // A new line every frame, as a speed readout may draw: after a few seconds the lines of the
    // first frames are dropped, and each new one takes the room of one of them.
    // The line of frame 905 is the one of frame 5 again, drawn anew in another line's room.
    uint64_t worst = 0;
    std::vector<uint8_t> firstTime;
    for (int frame = 0; frame < 1000; ++frame) {
        const uint64_t before = jl::HeapAllocations();
        const jl::text::LinePicture* line = jl::text::Line(Speed(frame, buffer), 18, false);
        jl::text::EvictUnused();
        if (frame >= 300) worst = std::max(worst, jl::HeapAllocations() - before);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->texture, nullptr);
        if (frame == 5) firstTime = line->texture->pixels;
        if (frame == 905) {
            EXPECT_EQ(line->texture->pixels, firstTime) << "the picture of another line";
        }
        run.Step();
    }
    if (jl::HeapCounting()) {
        EXPECT_EQ(worst, 0u) << "allocations for one new line, once lines have been dropped";
    }
}

}  // namespace
