// The teleport to the nearest point, paid with money or with a rewarded video, and the advert
// events that arrive on the plugin's own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "drive_test_util.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "scene/config.h"

using namespace drive_test;
using jl::Adverts;
using jl::Prefs;

namespace {

// "Near" and "Twin" mirror each other in x, so both lie about 22.4 m from the origin, and "Far"
// lies 100 m away. "Near" is listed first, which decides ties. It is also the only point with a
// rotation, so a test can tell that the vehicle took the point's heading.
constexpr const char* kPoints = R"(,
    { "id": "tp", "name": "TP", "children": [
        { "name": "Far", "position": [100, 0, 0] },
        { "name": "Near", "position": [10, 0, 20], "rotation": [0, 90, 0] },
        { "name": "Twin", "position": [-10, 0, 20] } ] })";

// Counts the rewarded-video loads the plugin reports.
class LoadCounter {
public:
    // The handler keeps a pointer to this object, so the counter must stay where it was made.
    // Registration is in the body, after both members have their values, because an event may
    // arrive as soon as the handler is known.
    LoadCounter() {
        Adverts::WaitIdle();  // loads asked for before counting began are not counted
        m_id =
            Adverts::AddRewardedVideoEventHandler([this](const std::string& e, const std::string&) {
                if (e == Adverts::kLoaded) ++m_loads;
            });
    }
    // The handler must be gone before the counter it writes to.
    ~LoadCounter() { Adverts::RemoveRewardedVideoEventHandler(m_id); }
    // Waits until the pending events have been delivered, so that a load still under way is
    // included in the number.
    int loads() {
        Adverts::WaitIdle();
        return m_loads;
    }

private:
    int m_id = 0;
    std::atomic<int> m_loads{0};
};

class Teleport : public DriveScene {
protected:
    void SetUp() override { Start("test/scene/vehicle", R"(, "TeleportParent": "#tp")", kPoints); }
    jl::Vec3 Position() const { return gm->player->transform().position(); }
    jl::Rigidbody* Body() const { return gm->player->GetComponent<jl::Rigidbody>(); }
    // Gives the vehicle both linear and angular speed, so that finding them zero or the vehicle at
    // rest later is the teleport's doing.
    void Moving() {
        Body()->SetVelocity({3, 0, 4});
        Body()->SetAngularVelocity({0, 1, 0});
        run.Step(1);
    }
};

}  // namespace

// 999 is one short of the price. The position is compared exactly, since nothing may move the
// vehicle between the two readings.
TEST_F(Teleport, NotEnoughMoneyOpensTheShopAndMovesNothing) {
    Prefs::SetInt("Currency", 999);
    run.Step(1);
    const jl::Vec3 before = Position();
    gm->teleportPlayerPay();
    EXPECT_TRUE(Named("Shop")->activeSelf());
    EXPECT_EQ(Prefs::GetInt("Currency"), 999);
    EXPECT_EQ(Position(), before);
}

// Exactly the price is enough: 1000 goes to 0, both in the stored preference and in the running
// value in Keuangan.
TEST_F(Teleport, PaidTeleportGoesToTheNearestPointAndStops) {
    Prefs::SetInt("Currency", 1000);
    Moving();
    gm->teleportPlayerPay();
    EXPECT_EQ(Prefs::GetInt("Currency"), 0);
    EXPECT_EQ(Keuangan::currency, 0);
    EXPECT_FALSE(Named("Shop")->activeSelf());
    EXPECT_EQ(gm->closestPosition, &Named("Near")->transform());
    EXPECT_NEAR(jl::Distance(Position(), {10, 0, 20}), 0, 1e-4f);
    EXPECT_NEAR(jl::Angle(gm->player->transform().rotation(), jl::Euler(0, 90, 0)), 0, 0.01f);
    EXPECT_EQ(Body()->velocity(), jl::Vec3(0));
    EXPECT_EQ(Body()->angularVelocity(), jl::Vec3(0));
    // One frame of physics follows, in which a body left at its old place or still moving would
    // carry the vehicle off the point.
    run.Step(1);
    EXPECT_NEAR(jl::Distance(Position(), {10, 0, 20}), 0, 1e-3f);  // the body stays put
}

// A later point at the same distance must not replace the one already found, so the result follows
// the order of the list.
TEST_F(Teleport, TiesGoToTheEarlierPoint) {
    gm->player->transform().SetPosition({0, 0, 20});  // Near and Twin both 10 m away
    EXPECT_EQ(gm->GetClosestTeleportPosition(), &Named("Near")->transform());
}

// The advert events only raise the flags rewarded and reload. The teleport and the next load
// happen in the controller's following frame, which also clears both flags.
TEST_F(Teleport, RewardThenCloseTeleportsOnceAndLoadsOneVideo) {
    LoadCounter counter;
    ASSERT_TRUE(Adverts::IsRewardedVideoReady());
    Moving();
    gm->teleportPlayer();  // instant adverts: opened, reward, completed, closed
    EXPECT_FALSE(Adverts::IsRewardedVideoReady());
    // The events come on another thread, so the flags can be judged only after all of them have
    // been delivered.
    Adverts::WaitIdle();
    EXPECT_TRUE(gm->rewarded);
    EXPECT_TRUE(gm->reload);
    run.Step(1);
    EXPECT_NEAR(jl::Distance(Position(), {10, 0, 20}), 0, 1e-3f);
    EXPECT_FALSE(gm->rewarded);
    EXPECT_FALSE(gm->reload);
    EXPECT_EQ(counter.loads(), 1);
    EXPECT_TRUE(Adverts::IsRewardedVideoReady());

    // The vehicle is moved well away from every point, so a flag that was still raised would
    // visibly bring it back.
    gm->player->transform().SetPosition({50, 0, -50});
    run.Step(3);
    EXPECT_NEAR(jl::Distance(Position(), {50, 0, -50}), 0, 1e-3f);  // no second teleport
    EXPECT_EQ(counter.loads(), 1);
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);  // free
}

// Both events ask for a new video, but they raise the same flag before a frame runs, so one load
// follows and not two. They are sent from a second thread, as the plugin would.
TEST_F(Teleport, CompletedAndClosedBeforeTheNextFrameAskForOneVideo) {
    LoadCounter counter;
    std::thread plugin([this] {
        gm->onRewardedVideoEvent(std::string(Adverts::kCompleted), "");
        gm->onRewardedVideoEvent(std::string(Adverts::kClosed), "");
    });
    plugin.join();
    run.Step(2);
    EXPECT_EQ(counter.loads(), 1);
}

// An event that neither rewards nor closes is logged with its message and raises no flag.
TEST_F(Teleport, EventsAreLoggedWithTheirMessage) {
    jl::LogCapture cap;
    gm->onRewardedVideoEvent("onRewardedVideoAdOpened", "unit 7");
    EXPECT_TRUE(cap.Contains("onRewardedVideoAdOpened"));
    EXPECT_TRUE(cap.Contains("unit 7"));
    EXPECT_FALSE(gm->rewarded);
    EXPECT_FALSE(gm->reload);
}

// In this mode the advert stays on screen until it is closed. Closing after 2 s brings no reward,
// but the used video still has to be replaced by exactly one load.
TEST(TeleportHouse, VideoClosedEarlyGivesNoTeleportButANewVideo) {
    Drive d;
    Adverts::SetMode(jl::AdvertMode::House);
    GameManager* gm = d.Start("test/scene/vehicle", R"(, "TeleportParent": "#tp")", kPoints);
    LoadCounter counter;
    gm->player->transform().SetPosition({50, 0, -50});
    gm->teleportPlayer();
    ASSERT_TRUE(Adverts::isShowing());
    d.run.StepSeconds(2);  // watching, not to the end
    Adverts::CloseShowing();
    Adverts::WaitIdle();
    EXPECT_FALSE(gm->rewarded);
    d.run.Step(2);
    EXPECT_NEAR(jl::Distance(gm->player->transform().position(), {50, 0, -50}), 0, 1e-3f);
    EXPECT_EQ(counter.loads(), 1);
}

// From (20, 0, 0) "Near" is about 22.4 m away, "Twin" about 36.1 m and "Far" 80 m. The teleport
// happens on the reward and does not wait for the advert to be closed.
TEST(TeleportHouse, VideoWatchedToTheEndTeleports) {
    Drive d;
    Adverts::SetMode(jl::AdvertMode::House);
    GameManager* gm = d.Start("test/scene/vehicle", R"(, "TeleportParent": "#tp")", kPoints);
    gm->player->transform().SetPosition({20, 0, 0});  // nearest to "Near"
    gm->teleportPlayer();
    d.run.StepSeconds(5.1f);
    Adverts::WaitIdle();
    d.run.Step(1);  // the frame after the reward arrived, the advert still on screen
    EXPECT_NEAR(jl::Distance(gm->player->transform().position(), {10, 0, 20}), 0, 1e-3f);
    EXPECT_FALSE(gm->rewarded);
    Adverts::CloseShowing();
    d.run.Step(1);
    EXPECT_NEAR(jl::Distance(gm->player->transform().position(), {10, 0, 20}), 0, 1e-3f);
}

// With no video ready the request is dropped: no advert appears, and no teleport is given for
// free.
TEST(TeleportOff, NoVideoReadyDoesNothing) {
    Drive d;
    Adverts::SetMode(jl::AdvertMode::Off);
    GameManager* gm = d.Start("test/scene/vehicle", R"(, "TeleportParent": "#tp")", kPoints);
    gm->player->transform().SetPosition({50, 0, -50});
    gm->teleportPlayer();
    Adverts::WaitIdle();
    d.run.Step(2);
    EXPECT_FALSE(Adverts::isShowing());
    EXPECT_NEAR(jl::Distance(gm->player->transform().position(), {50, 0, -50}), 0, 1e-3f);
}

// This scene has no teleport parent, so the list is empty. The destination has to be found before
// the price is taken.
TEST(TeleportNoPoints, PaidTeleportWithNowhereToGoKeepsTheMoney) {
    Drive d;
    GameManager* gm = d.Start();
    jl::LogCapture cap;
    gm->teleportPlayerPay();
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
    EXPECT_TRUE(cap.Contains("no teleport point"));
}

TEST(TeleportEnd, EventsAfterTheSceneEndedReachNoController) {
    Drive d;
    GameManager* gm = d.Start();
    std::atomic<int> seen{0};
    Adverts::WaitIdle();  // the scene's own first load is not counted
    const int id = Adverts::AddRewardedVideoEventHandler(
        [&](const std::string&, const std::string&) { ++seen; });
    // The menu replaces the scene and the controller goes with it, so gm must not be used after
    // the scene has changed.
    gm->KembaliKemenu();
    d.run.StepSeconds(1);
    ASSERT_EQ(jl::SceneManager::activeSceneName(), "Menu");  // the controller is gone
    Adverts::WaitIdle();
    seen = 0;  // the menu loads a video of its own
    Adverts::LoadRewardedVideo(Config::VideoRewarded);
    Adverts::ShowRewardedVideo();
    Adverts::WaitIdle();
    EXPECT_EQ(seen, 5);  // loaded, opened, reward, completed, closed: delivered, no crash
    Adverts::RemoveRewardedVideoEventHandler(id);
}

TEST_F(Teleport, MakersPagesOpen) {
    jl::LogCapture log;
    gm->TombolInstagram();
    EXPECT_EQ(jl::Application::lastOpenedURL(), Config::InstagramPage);
    gm->TombolYoutube();
    EXPECT_EQ(jl::Application::lastOpenedURL(), Config::YoutubeChannel);
    EXPECT_EQ(log.Count("opening " + Config::InstagramPage), 1);
    EXPECT_EQ(log.Count("opening " + Config::YoutubeChannel), 1);
}
