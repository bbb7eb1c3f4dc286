// The race display, on the RaceUI canvas that the driving scene switches on for a race: the
// 3-2-1-GO countdown with its sounds, the player's place, lap, lap time and the track's record, the
// wrong-way and missed-checkpoint warnings, and the result on the finish panel with the restart
// and exit buttons.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/ui.h"

class GameManager;
class RaceController;

class RaceDisplay : public jl::Component {
    JL_COMPONENT(RaceDisplay, jl::Component)
    RaceController* race = nullptr;
    GameManager* gameManager = nullptr;
    jl::GameObject* racePanel = nullptr;  // place, lap and times
    jl::Text* positionText = nullptr;
    jl::Text* lapText = nullptr;
    jl::Text* timeText = nullptr;
    jl::Text* bestText = nullptr;
    jl::GameObject* countdownPanel = nullptr;  // shown while counting and at "GO"
    jl::Text* countdownText = nullptr;
    jl::GameObject* warningPanel = nullptr;  // blinks while a warning stands
    jl::Text* warningText = nullptr;
    // On the finish panel of the driving HUD.
    jl::Text* finishTitle = nullptr;
    jl::Text* finishBody = nullptr;
    jl::GameObject* finishMenuButton = nullptr;   // hidden: the race has its own two
    jl::GameObject* finishRaceButtons = nullptr;  // restart and exit
    jl::AudioSource* source = nullptr;
    jl::AudioClip* countClip = nullptr;
    jl::AudioClip* goClip = nullptr;
    jl::AudioClip* finishClip = nullptr;
    float goSeconds = 1.2f;       // "GO!" stays up this long
    float lapFlashSeconds = 3;    // a completed lap's time stays up this long
    jl::Color lapColor{1, 0.85f, 0.2f, 1};
    jl::Color recordColor{0.35f, 1, 0.45f, 1};

    // The race's two buttons: each shows an interstitial advert when one is ready, then fades
    // to this track again or to the menu.
    void TombolRestart();
    void TombolExit();

    static std::string Ordinal(int place);  // "1st", "2nd", …

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void ShowCountdown();
    void ShowStandings();
    void ShowWarning();
    void ShowResult();
    void Play(jl::AudioClip* clip);
    void Leave(const std::string& scene);

    int m_shownCount = -1;
    bool m_wentGreen = false;
    bool m_resultShown = false;
    bool m_leaving = false;
    double m_goTime = 0;
    int m_shownLaps = 0;
    double m_lapShownAt = -100;
    bool m_lapWasRecord = false;
    float m_recordAtStart = 0;
};
