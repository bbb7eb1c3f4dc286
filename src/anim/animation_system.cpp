#include "anim/animation_system.h"

#include "platform/profile.h"
#include "platform/render.h"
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
    if (phase == Phase::Render) {
        const profile::Scope zone(profile::Zone::Animation);
        PoseWhatIsSeen();
    }
    if (phase != Phase::Animation) return;
    // Game time: animation pauses with the game clock.
    const float dt = Time::deltaTime();
    for (Animator* a : m_animators) a->Advance(dt);
    for (Animation* a : m_players) a->Advance(dt);
}

void AnimationSystem::PoseWhatIsSeen() {
    m_views.clear();
    for (const Camera* cam : Camera::allCameras()) {
        const Mat4 m = cam->projectionMatrix() * cam->worldToCameraMatrix();
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        View& v = m_views.emplace_back();
        v.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                    row(3) - row(1), row(3) + row(2), row(3) - row(2)};
        v.cullingMask = cam->cullingMask;
    }
    for (Animator* a : m_animators)
        if (!a->posed() && Seen(*a)) a->WritePose();
}

// Conservative: a figure that draws nothing measurable is taken as seen.
bool AnimationSystem::Seen(const Animator& a) const {
    Vec3 centre;
    float radius;
    int layers;
    if (!a.Bounds(centre, radius, layers)) return true;
    for (const View& v : m_views) {
        if ((v.cullingMask & layers) == 0) continue;
        bool inside = true;
        for (const Vec4& p : v.planes)
            inside = inside && Dot(Vec3(p), centre) + p.w >= -radius * Magnitude(Vec3(p));
        if (inside) return true;
    }
    return false;
}

}  // namespace jl
