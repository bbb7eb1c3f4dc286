// The drive's pause: Escape, the HUD's button, a lost focus and the phone going to the background
// open the pause menu and stop game time; resuming lets it run on. On the real Drive scene, and
// once as a player's input script (tests/scene/pause_settings.txt).
#include <gtest/gtest.h>

#include <SDL.h>
#include <sqlite3.h>

#include <optional>

#include "engine/engine.h"
#include "engine/replay.h"
#include "input/bindings.h"
#include "gl/gl_fixture.h"
#include "options/settings_screen.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "scene/pause_menu.h"
#include "support/process_state.h"
#include "support/scene_text.h"
#include "support/temp_dir.h"

namespace {

using jl::InputEvent;
using jl::InputEvents;

void Press(jl::HeadlessRunner& run, const char* key) {
    InputEvents::Push(InputEvent::Key(key, true));
    run.Step(1);
    InputEvents::Push(InputEvent::Key(key, false));
    run.Step(1);
}

class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        jl::test::FreshProcessState();
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(30);
        pause = jl::test::Named("PauseMenu")->GetComponent<PauseMenu>();
        ASSERT_NE(pause, nullptr);
    }
    jl::HeadlessRunner run;
    PauseMenu* pause = nullptr;
};

TEST_F(Pause, EscapeStopsGameTimeAndEscapeAgainLetsItRunOn) {
    const float before = jl::Time::time();
    run.Step(10);
    EXPECT_GT(jl::Time::time(), before) << "time runs while driving";
    Press(run, "escape");
    ASSERT_TRUE(pause->paused());
    EXPECT_TRUE(jl::test::Named("PausePanel")->activeInHierarchy());
    EXPECT_EQ(jl::Time::timeScale(), 0);
    EXPECT_TRUE(jl::AudioListener::pause()) << "the effects stand still";
    const float stopped = jl::Time::time();
    run.Step(120);
    EXPECT_EQ(jl::Time::time(), stopped) << "two seconds paused, no game time";
    Press(run, "escape");
    EXPECT_FALSE(pause->paused());
    EXPECT_FALSE(jl::test::Named("PausePanel")->activeInHierarchy());
    EXPECT_FALSE(jl::AudioListener::pause());
    run.Step(10);
    EXPECT_NEAR(jl::Time::time() - stopped, 11 * run.frameTime(), 1e-3f) << "and on it runs";
}

TEST_F(Pause, TheSettingsScreenOpensFromThePauseMenuAndEscapeGoesBackToIt) {
    pause->TombolPause();  // the HUD's button
    run.Step(1);
    pause->OpenSettings();
    run.Step(1);
    auto* settings = jl::test::Named("SettingsScreen")->GetComponent<SettingsScreen>();
    EXPECT_TRUE(settings->isOpen());
    EXPECT_FALSE(jl::test::Named("PausePanel")->activeInHierarchy()) << "the screen takes its place";
    Press(run, "escape");
    EXPECT_FALSE(settings->isOpen());
    EXPECT_TRUE(pause->paused()) << "one Escape closes the screen only";
    run.Step(1);
    EXPECT_TRUE(jl::test::Named("PausePanel")->activeInHierarchy());
    pause->Resume();
    EXPECT_EQ(jl::Time::timeScale(), 1);
}

// The buttons as a player's finger finds them on the screen: the HUD's pause button, then each of
// the pause menu's, through the scene's own click wiring.
TEST_F(Pause, ItsButtonsDoWhatTheySay) {
    auto click = [&](jl::GameObject* o) {
        ASSERT_NE(o, nullptr);
        const jl::Rect r = o->GetComponent<jl::RectTransform>()->screenRect();
        const jl::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
        InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseDown, at));
        run.Step(1);
        InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseUp, at));
        run.Step(1);
    };
    auto button = [&](const char* name) -> jl::GameObject* {
        jl::Transform* t = pause->panel->transform().Find(std::string("Card/") + name);
        return t ? &t->gameObject() : nullptr;
    };
    auto* settings = jl::test::Named("SettingsScreen")->GetComponent<SettingsScreen>();
    click(jl::test::Named("PauseButton"));
    ASSERT_TRUE(pause->paused());
    EXPECT_EQ(jl::Time::timeScale(), 0);
    click(button("Settings"));
    EXPECT_TRUE(settings->isOpen());
    Press(run, "escape");
    run.Step(1);
    click(button("Resume"));
    EXPECT_FALSE(pause->paused());
    EXPECT_EQ(jl::Time::timeScale(), 1);
    click(jl::test::Named("PauseButton"));
    ASSERT_TRUE(pause->paused());
    click(button("Menu"));
    EXPECT_FALSE(pause->paused()) << "the fade out runs on game time";
    run.StepSeconds(6);  // the house advert's three seconds, then the fade's two
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Menu");
}

TEST_F(Pause, LosingTheFocusPauses) {
    InputEvent lost;
    lost.type = InputEvent::Type::FocusLost;
    InputEvents::Push(lost);
    run.Step(1);
    EXPECT_TRUE(pause->paused());
    pause->Resume();
}

TEST_F(Pause, RestartAndMenuLetTimeRunForTheirFade) {
    pause->Pause();
    pause->Restart();
    EXPECT_FALSE(pause->paused());
    EXPECT_EQ(jl::Time::timeScale(), 1);
    run.StepSeconds(1.5f);
    EXPECT_EQ(jl::SceneManager::activeSceneName(), "Drive");
}

// The hand-written script tests/scene/pause_settings.txt, played as jalan plays it: the pause
// menu's SETTINGS, the master volume's track, the KEYBOARD tab and the headlights' key clicked
// where they show, then Escape closes the settings and Escape again resumes the drive.
TEST(PauseScript, TheVolumeAndAKeyChangedFromThePauseMenuThenTheDriveRunsOn) {
    const std::string path = JALAN_TEST_DIR "/scene/pause_settings.txt";
    std::optional<jl::InputTimeline> script = jl::LoadInputFile(path, true);
    ASSERT_TRUE(script) << path;
    jl::test::FreshProcessState();
    jl::HeadlessRunner run;
    ASSERT_TRUE(run.LoadScene(*script->scene));
    const int64_t frames = script->frameCount();
    jl::InputPlayer player(std::move(*script));
    float pausedAt = -1;
    for (int64_t i = 0; i < frames; ++i) {
        run.SetFrameTime(player.NextFrame());
        run.Step(1);
        if (i == 130) pausedAt = jl::Time::time();
        if (i == 185) {
            EXPECT_EQ(jl::Time::time(), pausedAt) << "no game time while paused";
        }
    }
    EXPECT_NEAR(jl::Prefs::GetFloat("VolumeMaster", -1), 0.12f, 0.02f);
    EXPECT_NEAR(jl::AudioListener::volume(), 0.12f, 0.02f);
    EXPECT_EQ(jl::Prefs::GetString("BindKeyHeadlights"), "k");
    EXPECT_EQ(bindings::Key(Action::Headlights), "k");
    auto* pause = jl::test::Named("PauseMenu")->GetComponent<PauseMenu>();
    EXPECT_FALSE(pause->paused());
    EXPECT_GT(jl::Time::time(), pausedAt) << "the drive runs on";
    jl::AudioListener::SetVolume(1);  // the sound and keys of the tests after this one
    bindings::ResetAll();
}

// A value as the store's file holds it, read with a connection of its own.
int StoredInt(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, key, -1, SQLITE_STATIC);
        if (q && sqlite3_step(q) == SQLITE_ROW) value = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return value;
}

// The phone going to the background: the store is saved at once, and the drive waits paused in
// its menu when it comes back. (SDL's own events, on a window of the offscreen driver.)
TEST(PhoneLifeCycle, GoingToTheBackgroundSavesTheStoreAndPausesTheDrive) {
    jl::test::TempDir dir;
    jl::EngineOptions o = jl::testing::WindowOptions();
    o.openPrefs = true;
    o.prefsPath = dir.path() + "/prefs.db";
    jl::HeadlessRunner run(1.0f / 60, o);
    if (!jl::ScreenInfo().glContext) GTEST_SKIP() << "no window";
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(5);
    jl::Prefs::SetInt("Currency", 4321);  // not saved yet
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    jl::LogCapture cap;
    SDL_PushEvent(&e);  // the watch saves the store as the event comes in
    EXPECT_TRUE(cap.Contains("App: going to the background; settings saved: true"));
    EXPECT_EQ(StoredInt(o.prefsPath, "Currency"), 4321) << "on disk before the app sleeps";
    run.engine().Idle();  // the frame loop's own events
    EXPECT_FALSE(jl::Application::isFocused());
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    run.engine().Idle();
    EXPECT_TRUE(jl::Application::isFocused());
    run.Step(1);
    auto* pause = jl::test::Named("PauseMenu")->GetComponent<PauseMenu>();
    EXPECT_TRUE(pause->paused());
    pause->Resume();
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK), "0");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft LandscapeRight");
}

}  // namespace
