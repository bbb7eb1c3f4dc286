// The settings screen's keys and controls: every choice lands under its own store key and takes
// effect, bindings remap (a taken key swaps) and reset, and the steering's shaping and the tilt's
// centre follow the stored values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/engine.h"
#include "input/bindings.h"
#include "input/car_input.h"
#include "options/settings_screen.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "settings/settings.h"
#include "support/scene_text.h"

namespace {

using jl::InputEvent;
using jl::InputEvents;
using jl::Prefs;

// The screen as the scenes include it, over an event system.
class SettingsScreenTest : public ::testing::Test {
protected:
    // Builds the included screen and an EventSystem into the loaded scene's world, activates the
    // roots by hand and steps once before looking the screen up. A failed ASSERT here keeps the
    // test body from running, so the tests use screen without checking it.
    void SetUp() override {
        ASSERT_TRUE(run.LoadScene("EngineTest"));
        std::vector<jl::GameObject*> roots;
        ASSERT_TRUE(jl::BuildFromText(
            run.world(), R"({"include": ["scenes/options/settings_screen.json"],
                            "objects": [{"name": "Events", "components": [{"type": "EventSystem"}]}]})",
            "settings test", roots));
        for (jl::GameObject* o : roots) run.world().Activate(*o);
        run.Step(1);
        screen = jl::test::Named("SettingsScreen")->GetComponent<SettingsScreen>();
        ASSERT_NE(screen, nullptr);
    }
    // The first test leaves the listener's master volume at 0.5; putting it back to 1 keeps that
    // out of the tests that run afterwards.
    void TearDown() override { jl::AudioListener::SetVolume(1); }

    // Down and up go in separate steps, so code that looks at the keys once a step sees both. When
    // this returns the key is up again, so a test that must look while it is held pushes the
    // events itself.
    void Key(const char* name) {
        InputEvents::Push(InputEvent::Key(name, true));
        run.Step(1);
        InputEvents::Push(InputEvent::Key(name, false));
        run.Step(1);
    }
    // A click at the middle of the named object of the screen.
    void Click(const std::string& name) {
        // The name is a path below the panel, so a control on a tab's page is given with its page,
        // as in "PageKEYBOARD/PauseBinding".
        jl::Transform* t = screen->transform().Find("Screen/Panel/" + name);
        // ASSERT leaves only this helper, not the calling test, which goes on to its next check.
        ASSERT_NE(t, nullptr) << name;
        // The rectangle is read at the moment of the click, so the caller must already have shown
        // the tab and stepped once to have it laid out.
        const jl::Rect r = t->gameObject().GetComponent<jl::RectTransform>()->screenRect();
        const jl::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
        InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseDown, at));
        run.Step(1);
        InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseUp, at));
        run.Step(1);
    }

    jl::HeadlessRunner run;
    // Not owned: the component belongs to the runner's world and is found anew in SetUp for each
    // test.
    SettingsScreen* screen = nullptr;
};

// Calls the screen's setters directly, then reads the raw store, so that a choice saved under
// another setting's key is noticed. The three volumes differ from each other for the same reason.
TEST_F(SettingsScreenTest, EveryChoiceIsStoredUnderItsOwnKeyAndApplied) {
    screen->Open();
    EXPECT_TRUE(jl::UI::KeyboardTaken()) << "the drive's keys rest while it shows";
    screen->SetMasterVolume(0.5f);
    screen->SetMusicVolume(0.25f);
    screen->SetEffectsVolume(0.75f);
    screen->ToggleFullScreen();
    screen->ToggleVsync();
    screen->ToggleFps();
    screen->SetSensitivity(1.5f);
    screen->SetDeadZone(0.2f);
    // Exact comparison works because the float goes in and out without arithmetic: even 0.2f,
    // which has no exact binary form, comes back as the same float.
    EXPECT_EQ(Prefs::GetFloat("VolumeMaster"), 0.5f);
    EXPECT_EQ(Prefs::GetFloat("VolumeMusic"), 0.25f);
    EXPECT_EQ(Prefs::GetFloat("VolumeEffects"), 0.75f);
    EXPECT_EQ(Prefs::GetInt("FullScreen"), 1);
    EXPECT_EQ(Prefs::GetInt("VSync"), 0) << "on when absent, so the first toggle turns it off";
    EXPECT_EQ(Prefs::GetInt("ShowFps"), 1);
    EXPECT_EQ(Prefs::GetFloat("SteerSensitivity"), 1.5f);
    EXPECT_EQ(Prefs::GetFloat("SteerDeadZone"), 0.2f);
    // From here the checks leave the store and ask the audio and screen layers, so a value that
    // was saved but not applied fails.
    EXPECT_EQ(jl::AudioListener::volume(), 0.5f);
    EXPECT_EQ(jl::AudioListener::groupVolume(jl::AudioGroup::Music), 0.25f);
    EXPECT_EQ(jl::AudioListener::groupVolume(jl::AudioGroup::Effects), 0.75f);
    EXPECT_TRUE(jl::Screen::fullScreen());
    EXPECT_FALSE(jl::Screen::vsync());
    // Escape with no key being chosen closes the screen and gives the keyboard back to the drive.
    Key("escape");
    EXPECT_FALSE(screen->isOpen());
    EXPECT_FALSE(jl::UI::KeyboardTaken());
    // Beyond being stored, each key must have a row in the settings table, which Find searches.
    for (const char* key : {"VolumeMaster", "VolumeMusic", "VolumeEffects", "FullScreen", "VSync",
                            "ShowFps", "SteerSensitivity", "SteerDeadZone"})
        EXPECT_NE(settings::Find(key), nullptr) << key << " is in the keys table";
}

// Every control where the player finds it: a slider pressed a quarter along its track and a
// switch clicked once land under their keys (the screen reaches its choices by their names).
TEST_F(SettingsScreenTest, EachControlClickedOnTheScreenSetsItsKey) {
    // Gives a point part of the way across a control, at half its height: across 0.25 on a track
    // starting at x 100 and 200 wide gives x 150. It returns an empty optional for a missing
    // control because ASSERT cannot be used in a function that returns a value.
    auto at = [&](const std::string& name, float across) -> std::optional<jl::Vec2> {
        jl::Transform* t = screen->transform().Find("Screen/Panel/" + name);
        if (!t) return std::nullopt;
        const jl::Rect r = t->gameObject().GetComponent<jl::RectTransform>()->screenRect();
        return jl::Vec2{r.x + r.w * across, r.y + r.h / 2};
    };
    // Does what Click does, but at a given point, since a slider's value depends on where along
    // the track it is pressed.
    auto press = [&](jl::Vec2 p) {
        InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseDown, p));
        run.Step(1);
        InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseUp, p));
        run.Step(1);
    };
    struct SliderCase {
        int tab;
        const char* control;
        const char* key;
        // The values at the two ends of the track, from which the expected value of a press is
        // worked out.
        float min, max;
    };
    const SliderCase sliders[] = {
        {0, "PageSOUND & SCREEN/SetMasterVolume", "VolumeMaster", 0, 1},
        {0, "PageSOUND & SCREEN/SetMusicVolume", "VolumeMusic", 0, 1},
        {0, "PageSOUND & SCREEN/SetEffectsVolume", "VolumeEffects", 0, 1},
        {1, "PageSTEERING/SetSensitivity", "SteerSensitivity", settings::kMinSensitivity,
         settings::kMaxSensitivity},
        {1, "PageSTEERING/SetDeadZone", "SteerDeadZone", 0, settings::kMaxDeadZone},
    };
    screen->Open();
    for (const SliderCase& c : sliders) {
        // Each slider's own tab is shown first, as the controls are spread over two pages.
        screen->ShowTab(c.tab);
        run.Step(1);  // laid out
        const std::optional<jl::Vec2> p = at(c.control, 0.25f);
        ASSERT_TRUE(p) << c.control;
        press(*p);
        // A quarter along a volume's track should give 0 + 0.25 × 1 = 0.25, give or take 0.05, a
        // twentieth of the range, which allows for the handle and the track's ends. The fallback
        // of -1 lies outside that band, so a press that stored nothing fails.
        EXPECT_NEAR(Prefs::GetFloat(c.key, -1), c.min + 0.25f * (c.max - c.min),
                    0.05f * (c.max - c.min))
            << c.control;
    }
    struct SwitchCase {
        const char* control;
        const char* key;
        int after;  // each is clicked once from its default
    };
    const SwitchCase switches[] = {
        {"PageSOUND & SCREEN/ToggleFullScreen", "FullScreen", 1},
        {"PageSOUND & SCREEN/ToggleVsync", "VSync", 0},
        {"PageSOUND & SCREEN/ToggleFps", "ShowFps", 1},
    };
    // The slider loop ended on the steering tab, while the switches are on the first page.
    screen->ShowTab(0);
    run.Step(1);
    for (const SwitchCase& c : switches) {
        const std::optional<jl::Vec2> p = at(c.control, 0.5f);
        ASSERT_TRUE(p) << c.control;
        press(*p);
        // A switch stores 0 or 1, so the fallback of -1 shows a click that stored nothing.
        EXPECT_EQ(Prefs::GetInt(c.key, -1), c.after) << c.control;
    }
}

// Headlights start on "l" and the right indicator on "e". Choosing "e" for the headlights must
// hand "l" to the indicator, so that neither action is left without a key or shares one.
TEST_F(SettingsScreenTest, AKeyChosenOnTheScreenIsBoundAndATakenKeySwaps) {
    screen->Open();
    screen->ShowTab(2);
    run.Step(1);  // laid out
    // The click only starts the capture; the next key to go down is the one that gets bound.
    Click("PageKEYBOARD/HeadlightsBinding");
    EXPECT_TRUE(screen->capturing());
    Key("e");  // the right indicator's key
    EXPECT_FALSE(screen->capturing());
    EXPECT_EQ(Prefs::GetString("BindKeyHeadlights"), "e");
    EXPECT_EQ(bindings::Key(Action::IndicatorRight), "l") << "it takes the old key";
    // Pushed by hand instead of through Key(), because Pressed has to be asked in the step in
    // which the key goes down, and Key() would have released it already.
    InputEvents::Push(InputEvent::Key("e", true));
    run.Step(1);
    EXPECT_TRUE(bindings::Pressed(Action::Headlights));
    EXPECT_FALSE(bindings::Pressed(Action::IndicatorRight));
    InputEvents::Push(InputEvent::Key("e", false));
    run.Step(1);

    Click("PageKEYBOARD/PauseBinding");
    // The capture has to see Escape before the screen's own closing does, or the screen would shut
    // in the middle of a choice.
    Key("escape");  // while a key is being chosen, Escape is a key too
    EXPECT_TRUE(screen->isOpen());
    Click("PageKEYBOARD/ResetBindings");
    // Reset removes the stored entry instead of writing the default into it, so both actions fall
    // back to their built-in keys, "l" and "e".
    EXPECT_FALSE(Prefs::HasKey("BindKeyHeadlights"));
    EXPECT_EQ(bindings::Key(Action::Headlights), "l");
    EXPECT_EQ(bindings::Key(Action::IndicatorRight), "e");
}

TEST_F(SettingsScreenTest, AControllerButtonIsBoundToo) {
    screen->Open();
    screen->ShowTab(3);
    // Starts the capture directly, without a click on the page; the action is passed as its
    // number.
    screen->CapturePad(static_cast<int>(Action::Wipers));
    run.Step(1);
    // The button is pushed down and not released, so Held is still true when it is asked below.
    InputEvents::Push(InputEvent::JoystickButton(1, 2, true));  // X: the handbrake's
    run.Step(1);
    EXPECT_EQ(Prefs::GetInt("BindPadWipers"), 2);
    // The swap works for buttons too: Info gives the built-in button, so the handbrake now has the
    // one the wipers started with.
    EXPECT_EQ(bindings::Pad(Action::Handbrake), bindings::Info(Action::Wipers).pad);
    EXPECT_TRUE(bindings::Held(Action::Wipers));
    screen->ResetBindings();
    EXPECT_EQ(bindings::Pad(Action::Wipers), bindings::Info(Action::Wipers).pad);
}

// Checks the reading side alone: whatever is in the store, the getters must return a usable
// number. The first five reads run on an empty store and so show the defaults.
TEST(SettingsReads, AbsentBadAndOutOfRangeValuesReadAsTheirDefaultsOrLimits) {
    jl::HeadlessRunner run;
    EXPECT_EQ(settings::MasterVolume(), 1);
    EXPECT_TRUE(settings::Vsync());
    EXPECT_FALSE(settings::FullScreen());
    EXPECT_EQ(settings::SteerSensitivity(), 1);
    EXPECT_EQ(settings::SteerDeadZone(), 0);
    // NaN needs a case of its own: every comparison with it is false, so a plain clamp can let it
    // through. It reads as the default, not as a limit.
    Prefs::SetFloat("VolumeMusic", std::numeric_limits<float>::quiet_NaN());
    // 7 lies above the top of the range and reads as 1, as 0 for the sensitivity lies below the
    // bottom and reads as kMinSensitivity.
    Prefs::SetFloat("VolumeEffects", 7);
    Prefs::SetFloat("SteerSensitivity", 0);
    // Text stored under a number's key reads as the default, 0.
    Prefs::SetString("SteerDeadZone", "lots");
    Prefs::SetFloat("TiltCentre", -300);
    EXPECT_EQ(settings::MusicVolume(), 1);
    EXPECT_EQ(settings::EffectsVolume(), 1);
    EXPECT_EQ(settings::SteerSensitivity(), settings::kMinSensitivity);
    EXPECT_EQ(settings::SteerDeadZone(), 0);
    // -300 is held at the lower limit of -45 degrees.
    EXPECT_EQ(settings::TiltCentre(), -45);
    // The binding keys share one table row per device, so Find has to match a key such as
    // "BindKeyAccelerate" to its pattern instead of looking for an equal name.
    EXPECT_EQ(settings::Find("BindKeyAccelerate")->pattern, "BindKey<action>");
    EXPECT_EQ(settings::Find("BindPadPause")->pattern, "BindPad<action>");
}

TEST(SteeringShape, DeadZoneSensitivityAndTheTiltsCentre) {
    jl::HeadlessRunner run;
    EXPECT_EQ(ShapeSteering(0.3f), 0.3f) << "the defaults change nothing";
    Prefs::SetFloat("SteerDeadZone", 0.2f);
    Prefs::SetFloat("SteerSensitivity", 2);
    // 0.15 is inside the dead zone of 0.2, so it gives exactly 0.
    EXPECT_EQ(ShapeSteering(0.15f), 0);
    EXPECT_NEAR(ShapeSteering(0.4f), 0.5f, 1e-6f);    // (0.4 - 0.2) / 0.8 × 2
    // The shaping works on the size of the input and keeps its sign, so left and right answer
    // alike.
    EXPECT_NEAR(ShapeSteering(-0.4f), -0.5f, 1e-6f);
    // (0.9 - 0.2) / 0.8 × 2 would be 1.75, which is cut to 1.
    EXPECT_EQ(ShapeSteering(0.9f), 1) << "kept within the travel";
    EXPECT_EQ(ShapeSteering(std::numeric_limits<float>::quiet_NaN()), 0);
    // Removes the dead zone and the sensitivity, so the tilt below is measured with the defaults.
    Prefs::DeleteAll();
    // The direction of gravity as the device feels it: held upright it would be (0, -1, 0), and
    // rolled by 0.349066 rad it is about (0.342, -0.940, 0).
    const jl::Vec3 rolled20{std::sin(0.349066f), -std::cos(0.349066f), 0};  // 20° to the right
    // The roll angle is divided by 90 degrees, so 20 degrees give about 0.222.
    EXPECT_NEAR(CalibratedTiltSteering(rolled20), 20.0f / 90, 1e-3f);
    Prefs::SetFloat("TiltCentre", 20);
    // The stored centre is taken off the roll first: 20 - 20 leaves 0.
    EXPECT_NEAR(CalibratedTiltSteering(rolled20), 0, 1e-3f) << "held as set: straight ahead";
}

}  // namespace
