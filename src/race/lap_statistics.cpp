/*
 * Times one racer's laps from the lap count and finish times its ProgressTracker publishes. After
 * Begin starts the clock, Update compares the tracker's count with the laps stored here, and
 * CompleteLap closes a lap and, for the record keeper, checks it against the stored best.
 */
#include "race/lap_statistics.h"

#include <cmath>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "race/progress_tracker.h"
#include "settings/settings.h"

void LapStatistics::Start() {
    m_tracker = GetComponent<ProgressTracker>();
    m_track = TrackName();
}

void LapStatistics::Begin(double time) {
    m_start = m_lapStart = time;
    m_running = true;
    lapTimes.clear();
    bestLap = 0;
}

float LapStatistics::CurrentLapTime() const {
    return m_running ? static_cast<float>(jl::Time::timeAsDouble() - m_lapStart) : 0;
}

float LapStatistics::RaceTime() const {
    // m_lapStart is the end of the last completed lap, so this stands still during a lap and is 0
    // until the first one ends.
    return static_cast<float>(m_lapStart - m_start);
}

void LapStatistics::Update() {
    if (!m_running || !m_tracker) return;
    if (static_cast<int>(lapTimes.size()) < m_tracker->lapsCompleted)
        CompleteLap(m_tracker->lastLapTime);
}

void LapStatistics::CompleteLap(double end) {
    const auto lap = static_cast<float>(end - m_lapStart);
    // The next lap starts at the interpolated crossing, not at this frame, so no time falls
    // between laps.
    m_lapStart = end;
    lapTimes.push_back(lap);
    if (bestLap <= 0 || lap < bestLap) bestLap = lap;
    if (!keepsRecord) return;
    const float stored = StoredBest(m_track);
    if (stored > 0 && lap >= stored) return;
    jl::Prefs::SetString(settings::BestTimeKey(m_track), FormatTime(lap));
    jl::Prefs::SetFloat(settings::BestTimeFloatKey(m_track), lap);
    jl::LogInfo("best lap on {}: {}", m_track, FormatTime(lap));
}

std::string LapStatistics::TrackName() {
    std::string track = jl::Prefs::GetString(std::string(settings::kTrack));
    if (track.empty()) track = jl::SceneManager::activeSceneName();
    return track;
}

std::string LapStatistics::FormatTime(float seconds) {
    // Written as a negation so that NaN fails it too.
    if (!(seconds > 0) || !std::isfinite(seconds) || seconds >= 6000) return "--:--.--";
    // Rounding once, before splitting, lets the carry reach the minutes: 59.999 becomes 6000
    // hundredths and prints as 1:00.00, not 0:60.00.
    const int hundredths = static_cast<int>(std::lround(seconds * 100));
    return fmt::format("{}:{:02}.{:02}", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

float LapStatistics::StoredBest(const std::string& track) {
    const float stored = jl::Prefs::GetFloat(settings::BestTimeFloatKey(track));
    return std::isfinite(stored) && stored > 0 ? stored : 0;
}

void LapStatistics::Reflect(jl::TypeBuilder<LapStatistics>& b) {
    b.Field("keepsRecord", &LapStatistics::keepsRecord)
        .Field("lapTimes", &LapStatistics::lapTimes)
        .Field("bestLap", &LapStatistics::bestLap);
}
JL_REGISTER(LapStatistics)
