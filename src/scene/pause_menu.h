// The drive's pause: Escape (the Pause binding), the HUD's pause button, or the game losing the
// focus or going to the background opens the pause menu and stops game time (physics, timers,
// fades) and the effects' sounds; the music plays on. The menu resumes, opens the settings
// screen, restarts the scene or goes back to the menu.
#pragma once

#include "platform/scene.h"

class GameManager;
class SettingsScreen;

class PauseMenu : public jl::Component {
    JL_COMPONENT(PauseMenu, jl::Component)
    GameManager* gameManager = nullptr;
    jl::GameObject* panel = nullptr;        // the pause menu, shown while paused
    SettingsScreen* settingsScreen = nullptr;

    void TombolPause();  // the HUD's button: pauses, or resumes when paused
    void Pause();
    void Resume();
    void Restart();     // the same scene again, from its start
    void BackToMenu();
    void OpenSettings();
    bool paused() const { return m_paused; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool m_paused = false;
    float m_timeScale = 1;  // what game time ran at before the pause
};
