// Class-level game state outlives an engine; a new jalan process starts with these values, so
// runs compared within one test process must too.
#pragma once

#include "input/game_input.h"
#include "input/setir.h"
#include "scene/game_manager.h"
#include "scene/interstitial.h"
#include "scene/keuangan.h"
#include "world/flag.h"

namespace jl::test {

inline void FreshProcessState() {
    GameInput::accelAmount = GameInput::steerAmount = 0;
    GameInput::brakeAmount = GameInput::handbrakeAmount = 0;
    Setir::wheelAngle = 0;
    GameManager::LampuOn = false;
    Keuangan::currency = 0;
    FlagAnimatedMesh::updateSeed = 0;
    interstitial::Forget();
}

}  // namespace jl::test
