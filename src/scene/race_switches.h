// Start-up switches of the race objects: active only when the drive is a race ("SinglePlayer").
#pragma once

#include "platform/scene.h"

// On a racing vehicle: turns on its lap statistics and progress tracking for a race.
class CarManager : public jl::Component {
    JL_COMPONENT(CarManager, jl::Component)

protected:
    void Start() override;

private:
    jl::Component* statistics = nullptr;
    jl::Component* progressTracker = nullptr;
};

// On the finish line: present only in a race.
class FinishManager : public jl::Component {
    JL_COMPONENT(FinishManager, jl::Component)

protected:
    void Start() override;
};

// On what only a free drive has (the gate to the town on a track): absent in a race.
class FreeDriveOnly : public jl::Component {
    JL_COMPONENT(FreeDriveOnly, jl::Component)

protected:
    void Start() override;
};

bool IsRace();  // "GameType" is "SinglePlayer"
