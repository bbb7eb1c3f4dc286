// Leaving a drive, a race or the garage shows an interstitial at most once in
// Config::InterstitialMinutes; one that was not ready does not count as shown.
#include "scene/interstitial.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/adverts.h"
#include "scene/config.h"

using jl::Adverts;

namespace {

class Interstitial : public ::testing::Test {
protected:
    void SetUp() override {
        interstitial::Forget();
        Adverts::SetMode(jl::AdvertMode::Instant);
        Config::InterstitialMinutes = 1;
    }
    void TearDown() override {
        Config::InterstitialMinutes = m_minutes;
        interstitial::Forget();
    }
    static bool LoadAndLeave() {
        Adverts::LoadInterstitial("a/1");
        return interstitial::ShowWhenDue();
    }

    jl::HeadlessRunner run{1.0f / 10};

private:
    float m_minutes = Config::InterstitialMinutes;
};

}  // namespace

TEST_F(Interstitial, ShowsAtMostOncePerInterval) {
    EXPECT_TRUE(LoadAndLeave()) << "the first leave shows one";
    run.StepSeconds(30);
    EXPECT_FALSE(LoadAndLeave()) << "half a minute later: not again";
    EXPECT_TRUE(Adverts::IsInterstitialReady()) << "the loaded one waits for its turn";
    run.StepSeconds(31);
    EXPECT_TRUE(LoadAndLeave()) << "a minute after the last";
    EXPECT_FALSE(LoadAndLeave());
}

TEST_F(Interstitial, OneThatWasNotReadyDoesNotCount) {
    EXPECT_FALSE(interstitial::ShowWhenDue()) << "none loaded";
    EXPECT_TRUE(LoadAndLeave()) << "the next leave with one ready shows it";
}
