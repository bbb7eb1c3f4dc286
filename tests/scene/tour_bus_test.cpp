// The tour bus parked by the ring road's stop runs its own wipers while the player's are on,
// whichever way the player switches them (the HUD button or the key), and stops them, blades
// left where they are, when the player's go off.
#include <gtest/gtest.h>

#include "drive_test_util.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "scene/switch_follower.h"
#include "scene/wiper.h"

using namespace drive_test;
using jl::InputEvent;
using jl::InputEvents;

namespace {

// Uses the real "Drive" scene and not one built for the test, because the bus, its follower and
// the HUD button are authored there. The two frames in SetUp let the scene's objects start before
// the controller is looked up.
class TourBus : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(2);
        gm = jl::GameObject::FindWithTag("GameController")->GetComponent<GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    // The layout is brought up to date first, or the button's rectangle could be stale and the
    // touch would miss it. Press and release go into separate frames, so the HUD sees a complete
    // tap.
    void TapWiperButton() {
        jl::Canvas::ForceUpdateCanvases();
        const jl::Rect r = Named("Wiper")->GetComponent<jl::RectTransform>()->screenRect();
        const jl::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchDown, 0, centre));
        run.Step(1);
        InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchUp, 0, centre));
        run.Step(1);
    }
    // One call is one full press, and each press toggles the wipers. Without the release the next
    // call would not be a new press.
    void PressWiperKey() {
        InputEvents::Push(InputEvent::Key("v", true));
        run.Step(1);
        InputEvents::Push(InputEvent::Key("v", false));
        run.Step(1);
    }
    // Both blades' roll about the windscreen's normal, degrees.
    static std::pair<float, float> BladeAngles() {
        return {Named("tourBusWiperL")->transform().localEulerAngles().z,
                Named("tourBusWiperR")->transform().localEulerAngles().z};
    }

    GameManager* gm = nullptr;
    jl::HeadlessRunner run{1.0f / 50};
};

}  // namespace

TEST_F(TourBus, WipersRunExactlyWhileThePlayersAreOn) {
    jl::GameObject* bus = Named("Tour bus");
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(bus->GetComponent<wiper>(), nullptr);
    ASSERT_NE(bus->GetComponent<SwitchFollower>(), nullptr);
    jl::Animator* left = Named("tourBusWiperL")->GetComponent<jl::Animator>();
    jl::Animator* right = Named("tourBusWiperR")->GetComponent<jl::Animator>();
    jl::GameObject* sound = Named("tourBusWiperSound");
    ASSERT_TRUE(left && right && sound);
    // The player's flag, both blade animators and the sound must agree at the same moment, so a
    // bus that lags behind or switches only in part fails here.
    auto expectRunning = [&](bool running, const char* when) {
        EXPECT_EQ(gm->isWiper, running) << when;
        EXPECT_EQ(left->enabled(), running) << when;
        EXPECT_EQ(right->enabled(), running) << when;
        EXPECT_EQ(sound->activeSelf(), running) << when;
    };
    expectRunning(false, "at the start");
    run.StepSeconds(0.5f);
    // Exact equality is meant: a disabled animator writes nothing, so the angles stay at their
    // authored zero.
    EXPECT_EQ(BladeAngles(), std::make_pair(0.0f, 0.0f)) << "the blades rest while the wipers are off";

    TapWiperButton();
    expectRunning(true, "after the HUD button");
    // The sweep is measured from here because the tap itself has already run frames with the
    // wipers on. Within 0.3 s, 15 frames at 50 per second, each blade must have turned by more
    // than 5 degrees.
    const auto before = BladeAngles();
    run.StepSeconds(0.3f);
    const auto wiping = BladeAngles();
    EXPECT_GT(wiping.first, before.first + 5) << "the left blade sweeps";
    EXPECT_GT(wiping.second, before.second + 5) << "the right blade sweeps";

    // The wipers were switched on by the button and are switched off by the key, so both ways must
    // act on the same state.
    PressWiperKey();
    expectRunning(false, "after the key");
    const auto stopped = BladeAngles();
    run.StepSeconds(0.5f);
    EXPECT_EQ(BladeAngles(), stopped) << "the blades stop where they are";

    PressWiperKey();
    expectRunning(true, "after the key again");
}
