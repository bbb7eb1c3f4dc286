#include "world/exhaust_puffs.h"

#include <algorithm>

#include "platform/particles.h"
#include "platform/render.h"
#include "platform/time.h"
#include "pooling/object_pool.h"

namespace {

// What lights an upward-facing surface now: the ambient light plus the sun above the horizon.
jl::Color DaylightTint() {
    const jl::Light* sun = jl::RenderSettings::sun;
    if (!sun)
        for (const jl::Light* l : jl::Light::all())
            if (l->lightType == jl::LightType::Directional) {
                sun = l;
                break;
            }
    jl::Color light = jl::RenderSettings::ambient;
    if (sun) {
        const float height = std::max(0.0f, -sun->transform().forward().y);
        light += sun->color * (sun->intensity * height);
    }
    return {std::min(light.r, 1.0f), std::min(light.g, 1.0f), std::min(light.b, 1.0f), 1};
}

}  // namespace

void ExhaustPuffs::Start() {
    if (!KORA::RecyclerManager::HasPool(poolLabel)) SetEnabled(false);
}

void ExhaustPuffs::Update() {
    if (interval <= 0) return;
    m_wait -= jl::Time::deltaTime();
    if (m_wait > 0) return;
    m_wait += interval;
    if (m_wait < 0) m_wait = interval;  // after a long pause, one puff rather than a burst
    jl::GameObject* puff =
        KORA::RecyclerManager::Spawn(poolLabel, transform().position(), transform().rotation());
    const jl::ParticleSystem* smoke = puff ? puff->GetComponent<jl::ParticleSystem>() : nullptr;
    // The puffs share their material, so this tints the ones already out as well.
    if (smoke && smoke->material) smoke->material->color = DaylightTint();
}

void ExhaustPuffs::Reflect(jl::TypeBuilder<ExhaustPuffs>& b) {
    b.Field("poolLabel", &ExhaustPuffs::poolLabel).Field("interval", &ExhaustPuffs::interval);
}
JL_REGISTER(ExhaustPuffs)
