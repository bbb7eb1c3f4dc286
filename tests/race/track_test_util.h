// The real track scenes, Track1 … Track5, for the race tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/scenes.h"
#include "platform/time.h"
#include "race/race_controller.h"
#include "race_test_util.h"

namespace race_test {

inline const char* const kTracks[] = {"Track1", "Track2", "Track3", "Track4", "Track5"};

// A track loaded as the menu starts it: "GameType" and "Track" in the store, then the scene.
class TrackScene {
public:
    explicit TrackScene(const std::string& track, const std::string& gameType = "SinglePlayer",
                        uint64_t seed = 1, int carId = 0)
        : run(1.0f / 50) {
        drive_test::ResetGameState();
        jl::Prefs::DeleteAll();
        jl::Prefs::SetString("GameType", gameType);
        jl::Prefs::SetString("Track", track);
        jl::Prefs::SetInt("CarID", carId);
        jl::Random::InitState(seed);
        loaded = run.LoadScene(track);
        run.Step(1);
        jl::GameObject* o = jl::GameObject::FindWithTag("GameController");
        gm = o ? o->GetComponent<GameManager>() : nullptr;
        jl::GameObject* r = jl::GameObject::Find("RaceManager");
        race = r ? r->GetComponent<RaceController>() : nullptr;
    }
    ~TrackScene() { jl::Adverts::WaitIdle(); }

    void ToGo() {
        for (int i = 0; i < 400 && race && race->state != RaceState::Racing; ++i) run.Step(1);
        ASSERT_TRUE(race && race->state == RaceState::Racing);
    }

    jl::HeadlessRunner run;
    bool loaded = false;
    GameManager* gm = nullptr;
    RaceController* race = nullptr;
};

}  // namespace race_test
