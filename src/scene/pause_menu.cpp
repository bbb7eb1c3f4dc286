#include "scene/pause_menu.h"

#include "input/bindings.h"
#include "options/settings_screen.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "scene/game_manager.h"

void PauseMenu::Update() {
    // The settings screen takes the pause menu's place while it shows.
    const bool settingsOpen = settingsScreen && settingsScreen->isOpen();
    if (panel && m_paused && panel->activeSelf() == settingsOpen) panel->SetActive(!settingsOpen);
    // Focus comes back after the loop stood still: the drive waits in the pause menu.
    if (!m_paused && jl::Input::focusLost()) {
        Pause();
        return;
    }
    if (!m_paused && jl::UI::KeyboardTaken()) return;  // a dialog over the drive has the keys
    const bool settingsShown =
        settingsOpen || (settingsScreen && settingsScreen->closedThisFrame());
    if (!settingsShown && bindings::Pressed(Action::Pause)) TombolPause();
}

void PauseMenu::OnDisable() { Resume(); }

void PauseMenu::TombolPause() {
    if (m_paused)
        Resume();
    else
        Pause();
}

void PauseMenu::Pause() {
    if (m_paused) return;
    m_paused = true;
    m_timeScale = jl::Time::timeScale();
    jl::Time::SetTimeScale(0);
    jl::AudioListener::SetPause(true);
    jl::UI::TakeKeyboard();  // the drive's keys let go of what they held
    if (panel) panel->SetActive(true);
}

void PauseMenu::Resume() {
    if (!m_paused) return;
    m_paused = false;
    if (settingsScreen) settingsScreen->Close();
    jl::Time::SetTimeScale(m_timeScale > 0 ? m_timeScale : 1);
    jl::AudioListener::SetPause(false);
    jl::UI::ReleaseKeyboard();
    if (panel) panel->SetActive(false);
}

// Time runs again first: the fades that leave the scene count game time.
void PauseMenu::Restart() {
    Resume();
    if (gameManager)
        gameManager->StartCoroutine(
            gameManager->ScreenFadeIn(1, jl::SceneManager::activeSceneName()));
}

void PauseMenu::BackToMenu() {
    Resume();
    if (gameManager) gameManager->KembaliKemenu();
}

void PauseMenu::OpenSettings() {
    if (settingsScreen) settingsScreen->Open();
}

void PauseMenu::Reflect(jl::TypeBuilder<PauseMenu>& b) {
    b.Field("gameManager", &PauseMenu::gameManager)
        .Field("panel", &PauseMenu::panel)
        .Field("settingsScreen", &PauseMenu::settingsScreen);
    b.Method("TombolPause", &PauseMenu::TombolPause)
        .Method("Pause", &PauseMenu::Pause)
        .Method("Resume", &PauseMenu::Resume)
        .Method("Restart", &PauseMenu::Restart)
        .Method("BackToMenu", &PauseMenu::BackToMenu)
        .Method("OpenSettings", &PauseMenu::OpenSettings);
}
JL_REGISTER(PauseMenu)
