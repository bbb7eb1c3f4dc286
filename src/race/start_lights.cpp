/*
 * Polls the race every frame and gives each lamp the material that suits the state, leaving null
 * lamps alone.
 */
#include "race/start_lights.h"

#include "platform/reflect.h"
#include "race/race_controller.h"

void StartLights::Update() {
    if (!race) return;
    const RaceState state = race->state;
    const int count = static_cast<int>(lamps.size());
    // With three lamps, a countdown of 3 lights one and 1 lights all three.
    const int lit = state == RaceState::Countdown ? count + 1 - race->countdown : 0;
    const bool go = state == RaceState::Racing || state == RaceState::Finished;
    for (int i = 0; i < count; ++i) {
        if (!lamps[i]) continue;
        jl::Material* m = go ? green : i < lit ? red : off;
        // A missing material leaves the lamp as it is.
        if (m && lamps[i]->sharedMaterial() != m) lamps[i]->SetSharedMaterial(m);
    }
}

void StartLights::Reflect(jl::TypeBuilder<StartLights>& b) {
    b.Field("race", &StartLights::race)
        .Field("lamps", &StartLights::lamps)
        .Field("off", &StartLights::off)
        .Field("red", &StartLights::red)
        .Field("green", &StartLights::green);
}
JL_REGISTER(StartLights)
