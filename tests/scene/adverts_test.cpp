// The advert plugin: readiness per mode, the event order, delivery on the plugin's own thread,
// handler removal, and the house advert's countdown, pause and close button.
#include "platform/adverts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/time.h"

using jl::Adverts;

namespace {

// Exercises the advert plugin through its static interface in the off, instant and house modes. A
// Recorder collects the rewarded video events, which arrive on another thread, and the tests
// compare the whole list so that order, repeats and missing events all show. The mode is set
// before a Recorder is made and before anything is loaded. In house mode the tests also step
// frames, because the countdown, the pause and the close button move on with them.
class Recorder {
public:
    Recorder() {
        // Events still on their way from earlier work are delivered before this handler is added,
        // so they do not end up in its list.
        Adverts::WaitIdle();
        m_id =
            Adverts::AddRewardedVideoEventHandler([this](const std::string& e, const std::string&) {
                // The handler runs on the plugin's thread while the test thread may be reading the
                // lists.
                std::lock_guard lock(m_mutex);
                m_events.push_back(e);
                m_threads.push_back(std::this_thread::get_id());
            });
    }
    // Removal waits for a delivery in progress, so the handler cannot touch the lists after they
    // are destroyed.
    ~Recorder() { Adverts::RemoveRewardedVideoEventHandler(m_id); }
    std::vector<std::string> events() {
        // The wait must come before the lock: a handler needing the mutex could never finish while
        // this thread held it and waited.
        Adverts::WaitIdle();
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::thread::id> threads() {
        Adverts::WaitIdle();
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    int m_id = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

// Built from a range because a string_view does not convert to a string implicitly.
std::vector<std::string> Names(std::initializer_list<std::string_view> list) {
    return {list.begin(), list.end()};
}

}  // namespace

TEST(Adverts, OffNeverHasAnAdvertReady) {
    jl::HeadlessRunner run;
    ASSERT_TRUE(Adverts::SetMode("off"));
    Recorder rec;
    Adverts::LoadInterstitial("a/1");
    Adverts::LoadRewardedVideo("a/2");
    EXPECT_FALSE(Adverts::IsInterstitialReady());
    EXPECT_FALSE(Adverts::IsRewardedVideoReady());
    Adverts::ShowRewardedVideo();
    // The single event comes from the failed load; showing with nothing ready adds none.
    EXPECT_EQ(rec.events(), Names({Adverts::kFailedToLoad}));
}

TEST(Adverts, InstantVideoSendsItsEventsInOrderFromThePluginThread) {
    jl::HeadlessRunner run;
    Adverts::SetMode(jl::AdvertMode::Instant);
    Recorder rec;
    Adverts::LoadRewardedVideo("a/2");
    EXPECT_TRUE(Adverts::IsRewardedVideoReady());
    Adverts::ShowRewardedVideo();
    EXPECT_FALSE(Adverts::IsRewardedVideoReady());  // used up
    Adverts::ShowRewardedVideo();                   // nothing to show
    EXPECT_EQ(rec.events(), Names({Adverts::kLoaded, Adverts::kOpened, Adverts::kRewarded,
                                   Adverts::kCompleted, Adverts::kClosed}));
    for (std::thread::id t : rec.threads()) EXPECT_NE(t, std::this_thread::get_id());
}

TEST(Adverts, InterstitialIsUsedUpByShowing) {
    jl::HeadlessRunner run;
    Adverts::SetMode(jl::AdvertMode::Instant);
    Adverts::LoadInterstitial("a/1");
    EXPECT_TRUE(Adverts::IsInterstitialReady());
    Adverts::ShowInterstitial();
    EXPECT_FALSE(Adverts::IsInterstitialReady());
}

TEST(Adverts, RemovedHandlerIsNeverCalledAgain) {
    jl::HeadlessRunner run;
    Adverts::SetMode(jl::AdvertMode::Instant);
    // Atomic because the handler writes them on the plugin's thread while this one polls.
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    const int id =
        Adverts::AddRewardedVideoEventHandler([&](const std::string&, const std::string&) {
            inside = true;
            // Holds the handler open long enough for the removal below to overlap with it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++calls;
            inside = false;
        });
    Adverts::LoadRewardedVideo("a/2");
    // Until the delivery is under way (or, on a loaded machine that kept this thread off the
    // processor, already over: then nothing is left to wait for and the checks below still hold).
    while (!inside && calls == 0) std::this_thread::yield();
    Adverts::RemoveRewardedVideoEventHandler(id);  // waits for the delivery in progress
    EXPECT_FALSE(inside);
    const int before = calls;
    // A handler still registered would count the events of this show and change the total.
    Adverts::ShowRewardedVideo();
    Adverts::WaitIdle();
    EXPECT_EQ(calls, before);
}

TEST(Adverts, UnknownModeNameIsRefused) {
    jl::HeadlessRunner run;
    Adverts::SetMode(jl::AdvertMode::Instant);
    EXPECT_FALSE(Adverts::SetMode("sometimes"));
    EXPECT_EQ(Adverts::mode(), jl::AdvertMode::Instant);
}

TEST(HouseAdvert, VideoWatchedToTheEndRewardsAndPausesTheGameMeanwhile) {
    jl::HeadlessRunner run(1.0f / 50);
    Adverts::SetMode(jl::AdvertMode::House);
    Recorder rec;
    Adverts::LoadRewardedVideo("a/2");
    run.Step(1);
    const float gameTime = jl::Time::time();
    Adverts::ShowRewardedVideo();
    ASSERT_TRUE(Adverts::isShowing());
    EXPECT_FLOAT_EQ(Adverts::secondsLeft(), 5);
    run.StepSeconds(2);
    // The countdown keeps running while game time is stopped, so it cannot depend on game time.
    EXPECT_NEAR(Adverts::secondsLeft(), 3, 0.03f);
    EXPECT_FLOAT_EQ(jl::Time::time(), gameTime);  // the game stands still behind it
    // With the two seconds before, 5.1 s have passed, just beyond the five of the countdown.
    run.StepSeconds(3.1f);
    EXPECT_EQ(Adverts::secondsLeft(), 0);
    EXPECT_EQ(rec.events(),
              Names({Adverts::kLoaded, Adverts::kOpened, Adverts::kRewarded, Adverts::kCompleted}));
    EXPECT_TRUE(Adverts::isShowing());  // until the player closes it
    Adverts::CloseShowing();
    run.Step(1);
    EXPECT_FALSE(Adverts::isShowing());
    EXPECT_GT(jl::Time::time(), gameTime);
    EXPECT_EQ(rec.events().back(), Adverts::kClosed);
}

TEST(HouseAdvert, CloseButtonTappedEarlyGivesNoReward) {
    jl::HeadlessRunner run(1.0f / 50);  // a 1280 × 720 screen
    Adverts::SetMode(jl::AdvertMode::House);
    Recorder rec;
    Adverts::LoadRewardedVideo("a/2");
    Adverts::ShowRewardedVideo();
    run.Step(2);
    // The button's centre lies 70 in from two screen edges, at 1210, 650.
    const jl::Vec2 closeButton{1280 - 70, 720 - 70};
    jl::InputEvents::Push(jl::InputEvent::Touch(jl::InputEvent::Type::TouchDown, 0, closeButton));
    run.Step(1);
    jl::InputEvents::Push(jl::InputEvent::Touch(jl::InputEvent::Type::TouchUp, 0, closeButton));
    run.Step(2);
    EXPECT_FALSE(Adverts::isShowing());
    EXPECT_EQ(rec.events(), Names({Adverts::kLoaded, Adverts::kOpened, Adverts::kClosed}));
    // Closing early must also undo the pause, or the game would stay frozen behind the closed
    // advert.
    EXPECT_EQ(jl::Time::timeScale(), 1);
}

TEST(HouseAdvert, InterstitialClosesByItself) {
    jl::HeadlessRunner run(1.0f / 50);
    Adverts::SetMode(jl::AdvertMode::House);
    Adverts::LoadInterstitial("a/1");
    Adverts::ShowInterstitial();
    EXPECT_TRUE(Adverts::isShowing());
    // No tap and no CloseShowing here: time alone has to end it.
    run.StepSeconds(3.2f);
    EXPECT_FALSE(Adverts::isShowing());
    EXPECT_EQ(jl::Time::timeScale(), 1);
}
