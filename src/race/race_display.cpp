/*
 * Polls the race once a frame and turns its state into texts, panels and sounds. LateUpdate
 * refreshes countdown, standings and warning, then fills the finish panel once the state is
 * Finished. One-time events such as sounds, the result or leaving are held back by flags and
 * last-shown values that nothing here resets, so one instance serves one race. The two button
 * methods both go through Leave.
 */
#include "race/race_display.h"

#include <cmath>

#include "platform/reflect.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "race/lap_statistics.h"
#include "race/progress_tracker.h"
#include "race/race_controller.h"
#include "scene/game_manager.h"
#include "scene/interstitial.h"
#include "scene/keuangan.h"

namespace {

// Acts only on a change, since LateUpdate repeats the same requests every frame; a null object is
// skipped.
void SetActive(jl::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

void SetText(jl::Text* t, const std::string& text) {
    if (t) t->text = text;
}

}  // namespace

std::string RaceDisplay::Ordinal(int place) {
    const int tens = place % 100;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" despite their last digit: 12 gives "12th", 22 gives "22nd", 111
    // gives "111th".
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return std::to_string(place) + suffix;
}

void RaceDisplay::Start() {
    // Kept for ShowResult, because the stored best may already be the new one by the finish.
    m_recordAtStart = LapStatistics::StoredBest(LapStatistics::TrackName());
    SetActive(countdownPanel, false);
    SetActive(warningPanel, false);
}

void RaceDisplay::LateUpdate() {
    if (!race) return;
    ShowCountdown();
    ShowStandings();
    ShowWarning();
    if (race->state == RaceState::Finished && !m_resultShown) ShowResult();
}

void RaceDisplay::Play(jl::AudioClip* clip) {
    if (source && clip) source->PlayOneShot(clip);
}

void RaceDisplay::ShowCountdown() {
    const RaceState state = race->state;
    // m_shownCount starts at -1, so the first number sounds too, and each number sounds once
    // however many frames it lasts.
    if (state == RaceState::Countdown && race->countdown != m_shownCount) {
        m_shownCount = race->countdown;
        Play(countClip);
    }
    if (state == RaceState::Racing && !m_wentGreen) {
        m_wentGreen = true;
        m_goTime = jl::Time::timeAsDouble();
        Play(goClip);
    }
    // With the default 1.2 s, a start at 10.0 keeps the panel up until 11.2. m_goTime is 0 until
    // then, so the flag is needed to keep a young clock from counting as "GO!".
    const bool go = m_wentGreen && jl::Time::timeAsDouble() - m_goTime < goSeconds;
    SetActive(countdownPanel, state == RaceState::Countdown || go);
    if (!countdownText) return;
    countdownText->text = state == RaceState::Countdown ? std::to_string(race->countdown) : "GO!";
    countdownText->color = state == RaceState::Countdown ? jl::Color(1, 0.85f, 0.2f, 1)
                                                         : jl::Color(0.35f, 1, 0.45f, 1);
}

void RaceDisplay::ShowStandings() {
    SetText(positionText, Ordinal(race->playerRank) + "/2");
    SetText(lapText, "LAP " + std::to_string(race->currentLap()) + "/" + std::to_string(race->laps));
    const std::string track = LapStatistics::TrackName();
    SetText(bestText, "BEST " + LapStatistics::FormatTime(LapStatistics::StoredBest(track)));
    const LapStatistics* stats = race->playerStats();
    if (!timeText || !stats) return;
    const int laps = static_cast<int>(stats->lapTimes.size());
    const double now = jl::Time::timeAsDouble();
    if (laps > m_shownLaps) {
        m_shownLaps = laps;
        m_lapShownAt = now;
        // Relies on the record being stored by the time the lap appears in lapTimes, and on the
        // float reading back exactly. A lap that ties the old record matches too.
        m_lapWasRecord = LapStatistics::StoredBest(track) == stats->lapTimes.back();
    }
    // The count test also protects back() from an empty list. A lap first seen at 40.0 stays until
    // 43.0 by default, then the running lap's clock returns.
    if (laps > 0 && now - m_lapShownAt < lapFlashSeconds) {
        timeText->text = LapStatistics::FormatTime(stats->lapTimes.back());
        timeText->color = m_lapWasRecord ? recordColor : lapColor;
    } else {
        const float lap = stats->running() ? stats->CurrentLapTime() : 0;
        timeText->text = stats->running() ? LapStatistics::FormatTime(lap) : "0:00.00";
        timeText->color = jl::Color(1);
    }
}

void RaceDisplay::ShowWarning() {
    const ProgressTracker* p = race->playerProgress();
    // False when there is no tracker, which keeps the two lines below from reading through a null
    // p.
    const bool racing = race->state == RaceState::Racing && p;
    const bool wrong = racing && p->wrongWay;
    const bool missed = racing && p->missedGate && !wrong;
    // Blinks twice a second.
    const bool lit = std::fmod(jl::Time::timeAsDouble(), 0.5) < 0.32;
    // Lit for the first 0.32 s of each half second: 7.6 leaves 0.1 and shows, 7.4 leaves 0.4 and
    // hides.
    SetActive(warningPanel, (wrong || missed) && lit);
    SetText(warningText, wrong ? "WRONG WAY" : "MISSED CHECKPOINT - GO BACK");
}

void RaceDisplay::ShowResult() {
    // Without this flag LateUpdate would come back every frame and replay the finish clip.
    m_resultShown = true;
    const bool won = race->finishRank == 1;
    SetText(finishTitle, won ? "You win!" : Ordinal(race->finishRank) + " place");
    std::string body;
    if (const LapStatistics* stats = race->playerStats())
        body = "Race " + LapStatistics::FormatTime(stats->RaceTime()) + "   Best lap " +
               LapStatistics::FormatTime(stats->bestLap);
    const float record = LapStatistics::StoredBest(LapStatistics::TrackName());
    // Zero or less means no record: 0 at the start and 62.5 now is announced, 62.5 at both ends is
    // not.
    if (record > 0 && (m_recordAtStart <= 0 || record < m_recordAtStart))
        body += "\nNew track record!";
    body += race->paid ? "\nPrize +" + FormatN0(RaceController::kWinPrize)
                       : std::string("\nThe opponent was faster. No prize.");
    SetText(finishBody, body);
    SetActive(finishMenuButton, false);
    SetActive(finishRaceButtons, true);
    SetActive(racePanel, false);
    Play(finishClip);
}

void RaceDisplay::Leave(const std::string& scene) {
    // A second press during the fade must not start another advert or fade. Without a gameManager
    // nothing happens and m_leaving stays false.
    if (m_leaving || !gameManager) return;
    m_leaving = true;
    interstitial::ShowWhenDue();
    gameManager->StartCoroutine(gameManager->ScreenFadeIn(1, scene));
}

void RaceDisplay::TombolRestart() {
    Leave(jl::SceneManager::activeSceneName());
}

void RaceDisplay::TombolExit() {
    Leave("Menu");
}

void RaceDisplay::Reflect(jl::TypeBuilder<RaceDisplay>& b) {
    b.Field("race", &RaceDisplay::race)
        .Field("gameManager", &RaceDisplay::gameManager)
        .Field("racePanel", &RaceDisplay::racePanel)
        .Field("positionText", &RaceDisplay::positionText)
        .Field("lapText", &RaceDisplay::lapText)
        .Field("timeText", &RaceDisplay::timeText)
        .Field("bestText", &RaceDisplay::bestText)
        .Field("countdownPanel", &RaceDisplay::countdownPanel)
        .Field("countdownText", &RaceDisplay::countdownText)
        .Field("warningPanel", &RaceDisplay::warningPanel)
        .Field("warningText", &RaceDisplay::warningText)
        .Field("finishTitle", &RaceDisplay::finishTitle)
        .Field("finishBody", &RaceDisplay::finishBody)
        .Field("finishMenuButton", &RaceDisplay::finishMenuButton)
        .Field("finishRaceButtons", &RaceDisplay::finishRaceButtons)
        .Field("source", &RaceDisplay::source)
        .Field("countClip", &RaceDisplay::countClip)
        .Field("goClip", &RaceDisplay::goClip)
        .Field("finishClip", &RaceDisplay::finishClip)
        .Field("goSeconds", &RaceDisplay::goSeconds)
        .Field("lapFlashSeconds", &RaceDisplay::lapFlashSeconds)
        .Field("lapColor", &RaceDisplay::lapColor)
        .Field("recordColor", &RaceDisplay::recordColor);
    b.Method("TombolRestart", &RaceDisplay::TombolRestart)
        .Method("TombolExit", &RaceDisplay::TombolExit);
}
JL_REGISTER(RaceDisplay)
