// Advances every enabled Animator and Animation once a frame, in the Animation phase.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "platform/animation.h"

namespace jl {

class AnimationSystem : public EngineSystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;
    static AnimationSystem* Current();  // of the running engine

    void Run(Phase phase) override;
    template <class T>
    void Add(T* c) {
        auto& list = ListOf(c);
        for (T* x : list)
            if (x == c) return;
        list.push_back(c);
    }
    template <class T>
    void Remove(T* c) {
        std::erase(ListOf(c), c);
    }

private:
    std::vector<Animator*>& ListOf(Animator*) { return m_animators; }
    std::vector<Animation*>& ListOf(Animation*) { return m_players; }
    std::vector<Animator*> m_animators;
    std::vector<Animation*> m_players;
    AnimationSystem* m_previous = nullptr;
};

}  // namespace jl
