// A small race course for the race tests, on the real engine, physics and vehicle: a stadium loop
// (two 100 m straights joined by half circles of 40 m) run clockwise, the finish line on the west
// straight and a checkpoint at each of the other three sides, with the driving scene's
// controller, a race controller and a race display.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "platform/vehicle.h"
#include "race/lap_statistics.h"
#include "race/progress_tracker.h"
#include "race/race_controller.h"
#include "race/race_display.h"
#include "race/race_driver.h"
#include "scene/drive_test_util.h"

namespace race_test {

inline constexpr float kStraight = 100;
inline constexpr float kRadius = 40;
inline const float kLength = 2 * kStraight + 2 * jl::kPi * kRadius;

// The point `along` metres round the loop from the finish line.
inline jl::Vec3 CoursePoint(float along) {
    along = std::fmod(std::fmod(along, kLength) + kLength, kLength);
    const float half = kStraight / 2, arc = jl::kPi * kRadius;
    if (along < half) return {-kRadius, 0, along};  // west straight, northwards
    along -= half;
    if (along < arc) {  // north bend, clockwise from west to east
        const float a = jl::kPi - along / kRadius;
        return {kRadius * std::cos(a), 0, half + kRadius * std::sin(a)};
    }
    along -= arc;
    if (along < kStraight) return {kRadius, 0, half - along};  // east straight, southwards
    along -= kStraight;
    if (along < arc) {  // south bend
        const float a = -along / kRadius;
        return {kRadius * std::cos(a), 0, -half + kRadius * std::sin(a)};
    }
    along -= arc;
    return {-kRadius, 0, -half + along};  // back up the west straight
}

// Where each gate stands along the loop.
inline const float kGateAlong[] = {0, kStraight * 0.5f + jl::kPi * kRadius * 0.5f,
                                   kStraight + jl::kPi * kRadius,
                                   kStraight * 1.5f + jl::kPi * kRadius * 1.5f};

inline std::string PathNodes() {
    std::string nodes;
    for (float a = 0; a < kLength - 1; a += 5) {
        const jl::Vec3 p = CoursePoint(a);
        if (!nodes.empty()) nodes += ",";
        nodes += fmt::format(R"({{"name": "node", "position": [{}, 0, {}]}})", p.x, p.z);
    }
    return nodes;
}

// What a test's course is made of; the defaults make the stadium race.
struct CourseSetup {
    int laps = 3;
    std::string gameType = "SinglePlayer";
    std::string nodes = PathNodes();
    std::string finishLine = "#finishLine";    // "" leaves the race without one
    std::string checkpoints = "#checkpoints";  // "" leaves the race without them
    std::string vehicles = R"(["vehicles/Vehicle0"])";
    int carId = 0;
};

inline std::string CourseObjects(const CourseSetup& c) {
    auto field = [](const char* name, const std::string& ref) {
        return ref.empty() ? std::string() : fmt::format(R"("{}": "{}",)", name, ref);
    };
    return fmt::format(R"(
    {{ "name": "Ground", "position": [0, -0.5, 0],
      "components": [ {{ "type": "BoxCollider", "size": [600, 1, 600] }} ] }},
    {{ "id": "Spawnpoint1", "name": "Spawnpoint1", "position": [-42, 0.3, -10] }},
    {{ "id": "Spawnpoint2", "name": "Spawnpoint2", "position": [-38, 0.3, -18] }},
    {{ "id": "pathContainer", "name": "pathContainer", "children": [{}] }},
    {{ "id": "finishLine", "name": "FinishLine", "position": [-40, 0, 0],
      "components": [ {{ "type": "Checkpoint", "halfWidth": 8 }}, {{ "type": "FinishManager" }} ] }},
    {{ "id": "checkpoints", "name": "Checkpoints", "children": [
      {{ "name": "North", "position": [0, 0, 90], "rotation": [0, 90, 0],
        "components": [ {{ "type": "Checkpoint", "halfWidth": 8 }} ] }},
      {{ "name": "East", "position": [40, 0, 0], "rotation": [0, 180, 0],
        "components": [ {{ "type": "Checkpoint", "halfWidth": 8 }} ] }},
      {{ "name": "South", "position": [0, 0, -90], "rotation": [0, 270, 0],
        "components": [ {{ "type": "Checkpoint", "halfWidth": 8 }} ] }} ] }},
    {{ "id": "RaceManager", "name": "RaceManager", "active": false,
      "components": [ {{ "type": "RaceController", {} {} "laps": {}, "startDelay": 0.1,
        "countdownStep": 0.2 }} ] }},
    {{ "id": "RaceUI", "name": "RaceUI", "active": false,
      "components": [ {{ "type": "RaceDisplay", "race": "#RaceManager", "gameManager": "#gm",
        "positionText": "#posText", "lapText": "#lapText", "timeText": "#timeText",
        "bestText": "#bestText", "countdownPanel": "#countText", "countdownText": "#countText",
        "warningPanel": "#warnText", "warningText": "#warnText",
        "finishTitle": "#FinishTitle", "finishBody": "#FinishBody",
        "finishMenuButton": "#FinishMenu", "finishRaceButtons": "#FinishRaceButtons" }} ],
      "children": [
        {{ "id": "posText", "name": "posText", "components": [ {{ "type": "Text" }} ] }},
        {{ "id": "lapText", "name": "lapText", "components": [ {{ "type": "Text" }} ] }},
        {{ "id": "timeText", "name": "timeText", "components": [ {{ "type": "Text" }} ] }},
        {{ "id": "bestText", "name": "bestText", "components": [ {{ "type": "Text" }} ] }},
        {{ "id": "countText", "name": "countText", "components": [ {{ "type": "Text" }} ] }},
        {{ "id": "warnText", "name": "warnText", "components": [ {{ "type": "Text" }} ] }} ] }},
    {{ "id": "FinishTitle", "name": "FinishTitle", "components": [ {{ "type": "Text" }} ] }},
    {{ "id": "FinishBody", "name": "FinishBody", "components": [ {{ "type": "Text" }} ] }},
    {{ "id": "FinishMenu", "name": "FinishMenu" }},
    {{ "id": "FinishRaceButtons", "name": "FinishRaceButtons", "active": false }},)",
                       c.nodes, field("finishLine", c.finishLine),
                       field("checkpoints", c.checkpoints), c.laps);
}

// The race on the stadium with the real minibus, started and run to "GO".
class RaceCourse {
public:
    explicit RaceCourse(const CourseSetup& setup = {}) : run(1.0f / 50) {
        drive_test::ResetGameState();
        jl::Prefs::DeleteAll();
        jl::Prefs::SetString("GameType", setup.gameType);
        jl::Prefs::SetString("Track", "Stadium");
        jl::Prefs::SetInt("CarID", setup.carId);
        drive_test::Build(R"({ "id": "gm", "name": "GameController", "tag": "GameController",
            "components": [ { "type": "GameManager", "Vehicle": )" + setup.vehicles + R"(,
              "Spawnpoint1": "#Spawnpoint1", "Spawnpoint2": "#Spawnpoint2",
              "pathContainer": "#pathContainer", "RaceManager": "#RaceManager",
              "RaceUI": "#RaceUI", )" +
                          drive_test::HudFields() + R"( } ] },)" + CourseObjects(setup) +
                          drive_test::HudObjects());
        gm = drive_test::Find<GameManager>("GameController");
        run.Step(1);
        race = drive_test::Find<RaceController>("RaceManager");
    }
    ~RaceCourse() { jl::Adverts::WaitIdle(); }

    // Runs the countdown out: both cars are released.
    void ToGo() {
        for (int i = 0; i < 200 && race && race->state != RaceState::Racing; ++i) run.Step(1);
        ASSERT_EQ(race->state, RaceState::Racing);
    }

    // Holds a car still and takes it out of the simulation, so the test places it.
    static void Pin(jl::GameObject& car) {
        if (auto* body = car.GetComponent<jl::Rigidbody>()) body->SetKinematic(true);
        if (auto* driver = car.GetComponent<RaceDriver>()) driver->SetEnabled(false);
    }

    // Moves a pinned car along the loop, facing the way of the course, `step` metres a frame
    // (backwards when to < from: reversing).
    void Glide(jl::GameObject& car, float from, float to, float step = 2) {
        const int frames = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / step)));
        for (int i = 1; i <= frames; ++i) {
            const float a = from + (to - from) * static_cast<float>(i) / frames;
            const jl::Vec3 ahead = CoursePoint(a + 1) - CoursePoint(a - 1);
            car.transform().SetPositionAndRotation(CoursePoint(a) + jl::Vec3(0, 0.3f, 0),
                                                   jl::LookRotation(jl::Normalized(ahead)));
            run.Step(1);
        }
    }

    // Moves a pinned car in straight lines through world points, `step` metres a frame.
    void Through(jl::GameObject& car, const std::vector<jl::Vec3>& points, float step = 2) {
        for (const jl::Vec3& p : points) {
            const jl::Vec3 from = car.transform().position();
            const int frames = std::max(1, static_cast<int>(std::ceil(jl::Distance(from, p) / step)));
            for (int i = 1; i <= frames; ++i) {
                car.transform().SetPosition(
                    jl::Lerp(from, p + jl::Vec3(0, 0.3f, 0), static_cast<float>(i) / frames));
                run.Step(1);
            }
        }
    }

    jl::HeadlessRunner run;
    GameManager* gm = nullptr;
    RaceController* race = nullptr;
};

}  // namespace race_test
