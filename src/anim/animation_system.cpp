/*
 * Steps the registered players with game time in the Animation phase, then in the Render phase
 * lets the animators not yet posed, and the hooks, write their poses if they may be seen.
 * Components add and remove themselves through Current(), the system made last. PoseWhatIsSeen
 * first fills the views and the shadow direction for the frame; the Seen tests read both, so they
 * mean something only after that.
 */
#include "anim/animation_system.h"

#include <algorithm>

#include "platform/profile.h"
#include "platform/render.h"
#include "platform/time.h"

namespace jl {
namespace {

AnimationSystem* g_current = nullptr;

// The light that casts the scene's shadows, chosen as the renderer chooses it.
const Light* Sun() {
    // RenderSettings::sun counts only while it is among the listed lights. Otherwise the first
    // directional light is taken, or null if there is none.
    const std::vector<Light*>& all = Light::all();
    if (RenderSettings::sun && std::find(all.begin(), all.end(), RenderSettings::sun) != all.end())
        return RenderSettings::sun;
    for (const Light* l : all)
        if (l->lightType == LightType::Directional) return l;
    return nullptr;
}

const SystemRegistration g_registration(SystemSlot::Animation,
                                        [](const EngineOptions&) -> std::unique_ptr<EngineSystem> {
                                            return std::make_unique<AnimationSystem>();
                                        });

}  // namespace

// Keeps the system that was current and gives it back when destroyed, so nested systems must go in
// the reverse order of their making.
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
    // Rebuilt every frame because cameras move, come and go. With no cameras, only figures that
    // can't be measured are posed.
    m_views.clear();
    for (const Camera* cam : Camera::allCameras())
        m_views.push_back({Frustum(cam->projectionMatrix() * cam->worldToCameraMatrix()),
                           cam->cullingMask});
    const Light* sun = Sun();
    // A zero direction stands for no shadows, and Seen then tests the figure alone.
    m_shadowDir = sun && sun->shadows ? Normalized(sun->transform().forward()) : Vec3(0);
    // Animators that already wrote in the Animation phase, or have nothing new to write, are
    // passed over before the costlier sphere test.
    for (Animator* a : m_animators)
        if (!a->posed() && Seen(*a)) a->WritePose();
    for (Hook& h : m_hooks)
        if (Seen(h)) h.pose();
}

void AnimationSystem::AddHook(const Component& owner, std::function<void()> pose) {
    // An owner has one hook at most; adding again replaces it and has the figure measured anew.
    RemoveHook(owner);
    m_hooks.push_back({&owner, std::move(pose), {}});
}

void AnimationSystem::RemoveHook(const Component& owner) {
    std::erase_if(m_hooks, [&](const Hook& h) { return h.owner == &owner; });
}

void AddSeenPoseHook(const Component& owner, std::function<void()> pose) {
    if (AnimationSystem* s = AnimationSystem::Current()) s->AddHook(owner, std::move(pose));
}

void RemoveSeenPoseHook(const Component& owner) {
    if (AnimationSystem* s = AnimationSystem::Current()) s->RemoveHook(owner);
}

bool AnimationSystem::Seen(Hook& h) const {
    const GameObject& o = h.owner->gameObject();
    // A figure that can't be measured is posed anyway, and measuring is tried again next frame.
    if (!h.figure.measured && !h.figure.Measure(o)) return true;
    Vec3 centre;
    float radius;
    h.figure.Place(o.transform(), centre, radius);
    return Seen(centre, radius, h.figure.layers, o.transform().position().y);
}

bool AnimationSystem::Seen(const Animator& a) const {
    Vec3 centre;
    float radius;
    int layers;
    if (!a.Bounds(centre, radius, layers)) return true;
    return Seen(centre, radius, layers, a.transform().position().y);
}

// Conservative: a figure that draws nothing measurable is taken as seen. Its shadow falls along
// the sun's light down to the ground below it (its object's origin): the sphere that holds the
// figure and that stretch.
bool AnimationSystem::Seen(Vec3 centre, float radius, int layers, float ground) const {
    if (InView(centre, radius, layers)) return true;
    if (m_shadowDir == Vec3(0)) return false;
    constexpr float kLowestSun = 0.2f;  // sine of its height: shadows at most five times as long
    // From the ground to the top of the sphere. With the centre 1 above ground and radius 1 this
    // is 2; under light with y = -0.5 the shadow is 4 long, so the second test uses a sphere 2
    // further along the light with radius 3. With y = -0.1 the divisor stays at 0.2 and the length
    // is 10.
    const float height = centre.y - ground + radius;
    const float length = std::max(0.0f, height) / std::max(-m_shadowDir.y, kLowestSun);
    return InView(centre + m_shadowDir * (length / 2), radius + length / 2, layers);
}

bool AnimationSystem::InView(Vec3 centre, float radius, int layers) const {
    // A camera whose mask has none of the figure's layers doesn't draw it, so its frustum doesn't
    // count.
    for (const View& v : m_views)
        if ((v.cullingMask & layers) != 0 && v.frustum.Intersects(centre, radius)) return true;
    return false;
}

}  // namespace jl
