// The race controller, on the RaceManager object that the driving scene switches on for a race
// ("SinglePlayer"): puts the opponent on the grid at Spawnpoint2, holds both cars through the
// 3-2-1-GO countdown, ranks the two racers, and ends the race when the player completes the last
// lap: the vehicle's Finish flag goes up (the finish panel appears) and a win pays the prize once.
#pragma once

#include <memory>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

struct Course;
class GameManager;
class LapStatistics;
class ProgressTracker;
class RaceDriver;

enum class RaceState { Grid, Countdown, Racing, Finished };

class RaceController : public jl::Component {
    JL_COMPONENT(RaceController, jl::Component)
    static constexpr int kWinPrize = 5000;

    int laps = 3;
    float opponentSkill = 0.8f;
    float passOffset = 3;       // metres the opponent may move off its line to pass
    float startDelay = 1.2f;    // seconds on the grid before the count begins (the fade-in)
    float countdownStep = 1;    // seconds per count
    // The opponent's paint: of these, the one least like the player's car.
    std::vector<jl::Color> opponentColors{{0.85f, 0.12f, 0.1f, 1}, {0.1f, 0.3f, 0.85f, 1},
                                          {0.95f, 0.78f, 0.1f, 1}, {0.92f, 0.92f, 0.9f, 1}};
    jl::Transform* finishLine = nullptr;   // gate 0
    jl::Transform* checkpoints = nullptr;  // the other gates, in order

    RaceState state = RaceState::Grid;
    int countdown = 0;    // 3, 2, 1 while counting; 0 from "GO" on
    int playerRank = 1;   // now, 1 or 2
    int finishRank = 0;   // the player's place at the finish; 0 before
    bool paid = false;    // the prize went to the wallet

    jl::GameObject* player() const { return m_player; }
    jl::GameObject* opponent() const { return m_opponent; }
    ProgressTracker* playerProgress() const { return m_playerProgress; }
    ProgressTracker* opponentProgress() const { return m_opponentProgress; }
    LapStatistics* playerStats() const { return m_playerStats; }
    LapStatistics* opponentStats() const { return m_opponentStats; }
    RaceDriver* opponentDriver() const { return m_opponentDriver; }
    const Course* course() const { return m_course.get(); }
    int currentLap() const;  // 1 … laps, the lap the player is on
    // What the body of a car of this vehicle number looks like: its paint colour times the
    // average of its livery picture.
    static jl::Color BodyColour(const jl::GameObject& car, int carId);
    bool opponentFinished() const { return m_opponentFinishTime > 0; }

protected:
    void Start() override;
    void Update() override;

private:
    jl::Routine Countdown();
    void Go();
    void Hold(jl::GameObject* car) const;
    jl::GameObject* CreateOpponent(const GameManager& gm);
    void Equip(jl::GameObject& car, bool isPlayer);
    void Rank();
    void Finish();

    std::shared_ptr<Course> m_course;
    jl::GameObject* m_player = nullptr;
    jl::GameObject* m_opponent = nullptr;
    ProgressTracker* m_playerProgress = nullptr;
    ProgressTracker* m_opponentProgress = nullptr;
    LapStatistics* m_playerStats = nullptr;
    LapStatistics* m_opponentStats = nullptr;
    RaceDriver* m_opponentDriver = nullptr;
    double m_opponentFinishTime = 0;
};
