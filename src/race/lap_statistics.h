// Lap statistics of one racer: the time of every lap, the best one and the race time. For the
// player it keeps the track's record in the settings store: as text under "BestTime" + track and
// in seconds under "BestTimeFloat" + track, written after the first timed lap and again whenever
// a lap beats the stored seconds.
#pragma once

#include <string>
#include <vector>

#include "platform/scene.h"

class ProgressTracker;

class LapStatistics : public jl::Component {
    JL_COMPONENT(LapStatistics, jl::Component)
    bool keepsRecord = false;  // the player's: writes the track's best lap
    std::vector<float> lapTimes;
    float bestLap = 0;  // of this race; 0 before the first lap

    // The clock starts (the start signal); laps are timed from here.
    void Begin(double time);
    bool running() const { return m_running; }
    float CurrentLapTime() const;  // of the lap being driven
    float RaceTime() const;        // from the start to the last lap completed
    double lastLapEnd() const { return m_lapStart; }

    // The track whose record this is: "Track" from the store, or the scene's name when the store
    // names none (a track started without the menu).
    static std::string TrackName();
    // "1:05.23"; "--:--.--" for no time.
    static std::string FormatTime(float seconds);
    // The stored record of the track in seconds; 0 when there is none (or it is not a time).
    static float StoredBest(const std::string& track);

protected:
    void Start() override;
    void Update() override;

private:
    void CompleteLap(double end);

    ProgressTracker* m_tracker = nullptr;
    double m_start = 0;
    double m_lapStart = 0;
    bool m_running = false;
    std::string m_track;
};
