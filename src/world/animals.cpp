/*
 * Runs idle figures on a countdown: Start finds the Animator and makes the first pick through
 * Tick, then Update counts down and calls Tick again, a cycle the four derived controllers inherit
 * unchanged.
 */
#include "world/animals.h"

#include "platform/time.h"

void IdleFigureController::Start() {
    m_animator = GetComponent<jl::Animator>();
    Tick();  // animated from the very first frame
}

void IdleFigureController::Update() {
    // A pick waits until the countdown has gone below zero, not merely reached it.
    if (timer >= 0)
        timer -= jl::Time::deltaTime();
    else
        Tick();
}

void IdleFigureController::Tick() {
    timer = 0;
    // An empty list plays nothing but still restarts the countdown. Range must leave out its upper
    // bound here: with 3 names the valid indices are 0 to 2.
    if (!animNames.empty())
        SetAnimClip(animNames[jl::Random::Range(0, static_cast<int>(animNames.size()))]);
    timer = jl::Random::Range(3.0f, 5.0f);
}

void IdleFigureController::SetAnimClip(const std::string& animName) {
    // Without an Animator this does nothing.
    if (m_animator) m_animator->CrossFade(animName, 0.1f, 0, jl::Random::Range(0.0f, 1.0f));
}

void IdleFigureController::Reflect(jl::TypeBuilder<IdleFigureController>& b) {
    b.Field("timer", &IdleFigureController::timer)
        .Field("animNames", &IdleFigureController::animNames);
    b.Method("Tick", &IdleFigureController::Tick)
        .Method("SetAnimClip", &IdleFigureController::SetAnimClip);
}
JL_REGISTER(IdleFigureController)

void CattleController::Reflect(jl::TypeBuilder<CattleController>&) {}
JL_REGISTER(CattleController)
void ChickenController::Reflect(jl::TypeBuilder<ChickenController>&) {}
JL_REGISTER(ChickenController)
void GoatController::Reflect(jl::TypeBuilder<GoatController>&) {}
JL_REGISTER(GoatController)
void PeopleController::Reflect(jl::TypeBuilder<PeopleController>&) {}
JL_REGISTER(PeopleController)
