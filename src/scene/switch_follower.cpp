/*
 * Finds the GameManager once at Start, then compares the switch with its last known state in every
 * LateUpdate. Turning on and turning off run the same onChange list, which is not told which
 * happened.
 */
#include "scene/switch_follower.h"

#include "scene/game_manager.h"

void SwitchFollower::Reflect(jl::TypeBuilder<SwitchFollower>& b) {
    b.Field("state", &SwitchFollower::state).Field("onChange", &SwitchFollower::onChange);
}
JL_REGISTER(SwitchFollower)

void SwitchFollower::Start() {
    if (jl::GameObject* o = jl::GameObject::FindWithTag("GameController"))
        m_gm = o->GetComponent<GameManager>();
}

void SwitchFollower::LateUpdate() {
    const GameManager* gm = m_gm.get();
    if (!gm) return;
    const bool on = ToggleLight::IsOn(*gm, state);
    if (on == m_on) return;
    m_on = on;
    jl::InvokeAll(onChange);
}
