// The clock, the random numbers and the screen belong to their engine; the static front ends
// (Time, Random, Screen) reach the running one, and a null one when none runs.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/render.h"
#include "platform/time.h"

using namespace jl;

namespace {

// The static Time, Random and Screen calls answer for the engine now running, and the two tests
// check that by letting HeadlessRunner objects come and go. The first steps an outer engine, runs
// two short-lived ones inside its scope, and expects the outer's clock, seed, next number and size
// once each has ended. The second makes the same reads with no runner alive.
TEST(EngineServices, AnEngineRunInsideAnotherLeavesTheOuterOnesTimeRandomAndScreen) {
    EngineOptions outerOptions;
    outerOptions.seed = 7;
    outerOptions.width = 800;
    outerOptions.height = 600;
    HeadlessRunner outer(0.05f, outerOptions);
    outer.Step(10);
    Random::value();
    // The probe has the outer's seed of 7 and also throws away one number, so its second number is
    // the one the outer must give next.
    const float nextOuter = [] {
        HeadlessRunner probe(0.05f, [] {
            EngineOptions o;
            o.seed = 7;
            return o;
        }());
        Random::value();
        return Random::value();
    }();
    EXPECT_EQ(Time::frameCount(), 10) << "a finished engine took the clock with it";
    {
        EngineOptions innerOptions;
        innerOptions.seed = 99;
        HeadlessRunner inner(1.0f / 60.0f, innerOptions);
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(Screen::width(), 1280);
        inner.Step(3);
        EXPECT_EQ(Random::seed(), 99u);
    }
    EXPECT_EQ(Time::frameCount(), 10);
    // Ten steps of 0.05 s make 0.5 s; the inner engine's three steps must add nothing.
    EXPECT_NEAR(Time::time(), 0.5f, 1e-5f);
    EXPECT_EQ(Random::seed(), 7u);
    EXPECT_EQ(Random::value(), nextOuter) << "the inner engine drew from the outer's numbers";
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
}

TEST(EngineServices, WithoutAnEngineTimeStandsStillAndTheScreenHasItsDefaultSize) {
    EXPECT_FALSE(Engine::HasCurrent());
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Screen::width(), 1280);
    const float v = Random::value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
}

}  // namespace
