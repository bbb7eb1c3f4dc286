#include "anim/animation_system.h"

#include "platform/time.h"

namespace jl {
namespace {

AnimationSystem* g_current = nullptr;

const SystemRegistration g_registration(SystemSlot::Animation,
                                        [](const EngineOptions&) -> std::unique_ptr<EngineSystem> {
                                            return std::make_unique<AnimationSystem>();
                                        });

}  // namespace

AnimationSystem::AnimationSystem() : m_previous(g_current) {
    g_current = this;
}
AnimationSystem::~AnimationSystem() {
    g_current = m_previous;
}
AnimationSystem* AnimationSystem::Current() {
    return g_current;
}

void AnimationSystem::Run(Phase phase) {
    if (phase != Phase::Animation) return;
    // Game time: animation pauses with the game clock.
    const float dt = Time::deltaTime();
    for (Animator* a : m_animators) a->Advance(dt);
    for (Animation* a : m_players) a->Advance(dt);
}

}  // namespace jl
