// Advances every enabled Animator and Animation once a frame, in the Animation phase. Animators
// that cull (CullUpdateTransforms) write their poses in the Render phase instead, before the
// scene is drawn, and only when one of that frame's cameras, where LateUpdate left them, may see
// them or their shadow: the test is a sphere round the whole figure (stretched along the sun's
// light when it casts shadows) against each camera's frustum, never smaller than what the
// renderer itself draws, so no figure is drawn in a stale pose.
#pragma once

#include <vector>

#include "anim/rig.h"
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
    void AddHook(const Component& owner, std::function<void()> pose);
    void RemoveHook(const Component& owner);

private:
    struct View {
        Frustum frustum;
        int cullingMask;
    };
    void PoseWhatIsSeen();
    bool Seen(Vec3 centre, float radius, int layers, float ground) const;
    bool InView(Vec3 centre, float radius, int layers) const;
    bool Seen(const Animator& a) const;
    // Code posing meshes of its own (AddSeenPoseHook).
    struct Hook {
        const Component* owner;
        std::function<void()> pose;
        anim::Figure figure;
    };
    bool Seen(Hook& h) const;
    std::vector<Hook> m_hooks;

    std::vector<Animator*>& ListOf(Animator*) { return m_animators; }
    std::vector<Animation*>& ListOf(Animation*) { return m_players; }
    std::vector<Animator*> m_animators;
    std::vector<Animation*> m_players;
    std::vector<View> m_views;  // of this frame's cameras
    Vec3 m_shadowDir{0};        // the sun's light when it casts shadows, else zero
    AnimationSystem* m_previous = nullptr;
};

}  // namespace jl
