// The driving scene's per-frame loop and HUD: money, parking brake, hiding the controls, the
// finish and sea flags, the fades and the way back to the menu.
#include <gtest/gtest.h>

#include "drive_test_util.h"
#include "platform/scenes.h"
#include "platform/time.h"

using namespace drive_test;
using jl::Prefs;

namespace {

class Loop : public DriveScene {
protected:
    jl::Image* Image(const char* name) { return Find<jl::Image>(name); }
    bool Active(const char* name) { return Named(name)->activeSelf(); }
};

}  // namespace

TEST_F(Loop, MoneyTextShowsTheStoredBalanceWithSeparators) {
    Start();
    EXPECT_EQ(Find<jl::Text>("Uang")->text, "10,000");  // a first start writes 10000
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
    Prefs::SetInt("Currency", 1234567);  // as another scene or an advert reward would
    run.Step(1);
    EXPECT_EQ(Find<jl::Text>("Uang")->text, "1,234,567");
}

TEST_F(Loop, ParkingBrakeHoldsUntilPressedAgain) {
    Start();
    const jl::Color off = Image("IndRetingKiri")->color;
    gm->ToggleParking();
    EXPECT_TRUE(gm->RemStatus);
    EXPECT_EQ(Image("IndParkir")->color, jl::Color(1, 0, 0, 1));
    EXPECT_EQ(Image("ParkingTarget")->sprite, gm->Parking_On);
    for (int i = 0; i < 5; ++i) {
        run.Step(1);  // the input routing writes its own handbrake value in every step
        EXPECT_EQ(gm->m_vehicle->handbrakeInput, 1) << "frame " << i;
    }
    gm->ToggleParking();
    EXPECT_FALSE(gm->RemStatus);
    EXPECT_FALSE(gm->ReverseGear);
    EXPECT_EQ(Image("IndParkir")->color, off);
    EXPECT_EQ(Image("ParkingTarget")->sprite, gm->Parking_Off);
    run.Step(2);
    EXPECT_EQ(gm->m_vehicle->handbrakeInput, 0);  // the routing's own value again
}

TEST_F(Loop, HideControlsTwiceHidesThenShows) {
    Start();
    auto* group = Find<jl::CanvasGroup>("PanelSembunyi");
    gm->SembunyiKontrol();
    EXPECT_FLOAT_EQ(group->alpha, 0);
    gm->SembunyiKontrol();
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(Loop, FinishFlagShowsTheFinishPanel) {
    Start();
    gm->vehicleAudio->Finish = true;
    run.Step(1);
    EXPECT_FALSE(Active("PanelKontrol"));
    EXPECT_FALSE(Active("PanelTopMenu"));
    EXPECT_TRUE(Active("PanelFinish"));
}

TEST(LoopSea, VehicleInTheSeaFailsTheDriveWithOneFade) {
    Drive d(1.0f / 32);  // fade steps of 1/64: alpha reaches exactly 1
    GameManager* gm = d.Start("test/scene/vehicle", "", R"(,
        { "name": "Sea", "tag": "Laut", "position": [0, 0, 0],
          "components": [ { "type": "BoxCollider", "size": [20, 20, 20], "isTrigger": true } ] })");
    // Frame 1: the body met the volume in the physics step, the loop saw the flag.
    ASSERT_TRUE(gm->Laut);
    EXPECT_FALSE(Named("PanelKontrol")->activeSelf());
    EXPECT_TRUE(Named("PanelFailed")->activeSelf());
    EXPECT_TRUE(Named("PanelTopMenu")->activeSelf());
    EXPECT_EQ(gm->RunningCoroutines(), 2);  // the start fade-out and the one fade-in

    // Out of the volume and in again: a second enter, still one fade.
    gm->player->transform().SetPosition({100, 0, 0});
    d.run.Step(3);
    gm->player->transform().SetPosition({0, 0, 0});
    d.run.Step(3);
    EXPECT_TRUE(gm->vehicleAudio->Laut);
    EXPECT_EQ(gm->RunningCoroutines(), 2);

    // Covered in frame 64 (2 s), "Menu" asked for in frame 65, there at the start of frame 66.
    d.run.Step(64 - 7);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "");
    d.run.Step(1);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "");
    d.run.Step(1);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Menu");
}

TEST(LoopFade, FadeInAt25FramesASecondLoadsInItsFourteenthFrame) {
    Drive d(1.0f / 25);
    GameManager* gm = d.Start();
    jl::Image* fade = Find<jl::Image>("screenFade");
    gm->StopAllCoroutines();                          // the start fade-out
    gm->StartCoroutine(gm->ScreenFadeIn(2, "Menu"));  // its frame 1 runs now
    EXPECT_NEAR(fade->color.w, 0.08f, 1e-6f);
    d.run.Step(11);  // frames 2 … 12
    EXPECT_NEAR(fade->color.w, 0.96f, 1e-5f);
    d.run.Step(1);  // frame 13: past full cover
    EXPECT_NEAR(fade->color.w, 1.04f, 1e-5f);
    d.run.Step(1);  // frame 14: asks for the scene …
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "");
    d.run.Step(1);  // … which replaces this one as the next frame begins
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Menu");
}

TEST_F(Loop, StartFadeUncoversTheScene) {
    Start();
    jl::Image* fade = Image("screenFade");
    EXPECT_NEAR(fade->color.w, 1 - 0.02f * 0.5f, 1e-5f);  // set to 1, then one frame's step
    run.StepSeconds(2.1f);
    EXPECT_LE(fade->color.w, 0);
    EXPECT_EQ(gm->RunningCoroutines(), 0);
}

TEST_F(Loop, OverlayAuthoredCoveredStaysAsAuthored) {
    Start();
    jl::Image* fade = Image("screenFade");
    fade->color = {0.1f, 0.2f, 0.3f, 0.4f};
    gm->StopAllCoroutines();
    gm->StartCoroutine(gm->ScreenFadeOut(0.5f));
    run.Step(3);
    EXPECT_EQ(fade->color, jl::Color(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(Loop, BackToMenuShowsAReadyInterstitialAndFades) {
    Start();
    ASSERT_TRUE(jl::Adverts::IsInterstitialReady());  // loaded just before the first frame
    gm->StopAllCoroutines();
    gm->KembaliKemenu();
    EXPECT_FALSE(jl::Adverts::IsInterstitialReady());  // shown, so used up
    EXPECT_EQ(gm->RunningCoroutines(), 1);
    run.StepSeconds(0.5f);  // covered after 25 frames of 1/50 s at speed 2
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "");
    run.Step(2);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Menu");
}

TEST(LoopMenu, BackToMenuWithoutAdvertsStillGoesToTheMenu) {
    Drive d;
    jl::Adverts::SetMode(jl::AdvertMode::Off);
    GameManager* gm = d.Start();
    EXPECT_FALSE(jl::Adverts::IsInterstitialReady());
    gm->KembaliKemenu();
    d.run.StepSeconds(0.6f);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Menu");
}

TEST_F(Loop, ClickSoundPlaysOnTheControllersSource) {
    Start("test/scene/vehicle", R"(, "sound": "sounds/click")");
    auto* source = Named("GameController")->AddComponent<jl::AudioSource>();
    gm->source = source;
    gm->PlaySound();
    EXPECT_TRUE(source->isPlaying());
}
