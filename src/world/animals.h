// Animals and idle people standing in the scenery: every 3 to 5 seconds each picks one of its
// animation states at random and blends into it at a random point of its cycle.
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/reflect.h"
#include "platform/scene.h"

// The behaviour the four figure components share; they differ only in the figure they sit on.
class IdleFigureController : public jl::Component {
    JL_COMPONENT(IdleFigureController, jl::Component)
    float timer = 0;  // seconds until the next pick
    std::vector<std::string> animNames;

    void Tick();
    void SetAnimClip(const std::string& animName);

protected:
    void Start() override;
    void Update() override;

private:
    jl::Animator* m_animator = nullptr;
};

class CattleController : public IdleFigureController {
    JL_COMPONENT(CattleController, IdleFigureController)
};

class ChickenController : public IdleFigureController {
    JL_COMPONENT(ChickenController, IdleFigureController)
};

class GoatController : public IdleFigureController {
    JL_COMPONENT(GoatController, IdleFigureController)
};

class PeopleController : public IdleFigureController {
    JL_COMPONENT(PeopleController, IdleFigureController)
};
