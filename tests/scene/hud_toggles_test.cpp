// The driving HUD tells the player what is on: every switch lights its icon while its thing is
// on (and a held handbrake while held), the hide button reads "Show" while the controls are
// hidden, a change of camera mode names the new mode for a moment, and a screenshot without the
// interface has none of it.
#include <gtest/gtest.h>

#include <string>

#include "drive_test_util.h"
#include "media/screen_shot.h"
#include "platform/draw2d.h"
#include "platform/input.h"
#include "scene/toggle_light.h"

using namespace drive_test;
using jl::InputEvent;
using jl::InputEvents;

namespace {

class HudToggles : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(2);
    }
    // The middle of a control, in touch coordinates (pixels, bottom-left origin).
    static jl::Vec2 Centre(const char* name) {
        jl::Canvas::ForceUpdateCanvases();
        const jl::Rect r = Named(name)->GetComponent<jl::RectTransform>()->screenRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void Touch(const char* name, bool down) {
        const auto type = down ? InputEvent::Type::TouchDown : InputEvent::Type::TouchUp;
        InputEvents::Push(InputEvent::Touch(type, 0, Centre(name)));
        run.Step(1);
    }
    void Tap(const char* name) {
        Touch(name, true);
        Touch(name, false);
    }
    static const ToggleLight* LightOf(const char* button) {
        const jl::GameObject* o = Named(button);
        return o ? o->GetComponentInChildren<ToggleLight>() : nullptr;
    }

    jl::HeadlessRunner run{1.0f / 50};
};

}  // namespace

TEST_F(HudToggles, EachSwitchLightsItsIconWhileOn) {
    for (const char* button :
         {"Hazard", "Strobo", "Wiper", "PintuKiri", "PintuKanan", "PintuAtas", "PintuBawah"}) {
        SCOPED_TRACE(button);
        const ToggleLight* light = LightOf(button);
        ASSERT_TRUE(light);
        const jl::Graphic& icon = *light->graphic;
        const jl::Color off = icon.color;
        ASSERT_NE(off, light->onColor);
        Tap(button);
        EXPECT_EQ(icon.color, light->onColor) << "on";
        Tap(button);
        EXPECT_EQ(icon.color, off) << "off again";
    }
}

TEST_F(HudToggles, TheHandbrakeLightsWhileHeld) {
    const ToggleLight* light = LightOf("RemTangan");
    ASSERT_TRUE(light);
    const jl::Color off = light->graphic->color;
    Touch("RemTangan", true);
    run.Step(1);
    EXPECT_EQ(light->graphic->color, light->onColor);
    Touch("RemTangan", false);
    run.Step(1);
    EXPECT_EQ(light->graphic->color, off);
}

TEST_F(HudToggles, HideReadsShowWhileTheControlsAreHidden) {
    const jl::Text* label = Named("Hide")->GetComponentInChildren<jl::Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "Hide");
    Tap("Hide");
    EXPECT_EQ(label->text, "Show");
    Tap("Hide");
    EXPECT_EQ(label->text, "Hide");
}

TEST_F(HudToggles, ACameraChangeNamesTheModeForAMoment) {
    const jl::GameObject* banner = Named("CameraModeName");
    const jl::Text* label = Named("CameraModeName")->GetComponentInChildren<jl::Text>(true);
    ASSERT_TRUE(label);
    EXPECT_FALSE(banner->activeSelf()) << "nothing to name at the start";
    for (const char* name : {"Orbit view", "Cinematic view", "Cab view", "Chase view"}) {
        Tap("CameraButton");
        run.Step(1);
        EXPECT_TRUE(banner->activeSelf()) << name;
        EXPECT_EQ(label->text, name);
    }
    run.StepSeconds(2);
    EXPECT_FALSE(banner->activeSelf()) << "gone after a moment";
}

// A screenshot taken without the interface hides all of it for its frame: every control and
// display of the drive is part of the one HUD canvas the screenshot hides.
TEST_F(HudToggles, AScreenshotWithoutTheInterfaceHidesEveryOverlay) {
    ScreenShot* shooter = Named("Media")->GetComponentInChildren<ScreenShot>(true);
    ASSERT_TRUE(shooter);
    run.Step(1);
    ASSERT_FALSE(jl::Draw2D::queued().empty()) << "the HUD draws";
    shooter->hideGUI = true;
    shooter->OnSaveScreenshotPress();
    run.Step(1);
    EXPECT_TRUE(jl::Draw2D::queued().empty()) << jl::Draw2D::queued().size() << " items drawn";
}
