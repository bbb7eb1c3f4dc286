/*
 * Keeps one darkness value for all lamps and lets each lamp compare it with the state it last
 * applied, so the setter needs no list of lamps.
 */
#include "world/night_lights.h"

#include "platform/math.h"

namespace {
float g_darkness = 0;
}

void NightLights::Reflect(jl::TypeBuilder<NightLights>& b) {
    b.Field("Lit", &NightLights::Lit)
        .Field("Renderers", &NightLights::Renderers)
        .Field("OnMaterial", &NightLights::OnMaterial)
        .Field("OffMaterial", &NightLights::OffMaterial);
}
JL_REGISTER(NightLights)

void NightLights::SetDarkness(float darkness) { g_darkness = jl::Clamp01(darkness); }
float NightLights::Darkness() { return g_darkness; }
bool NightLights::IsNight() { return g_darkness >= 0.5f; }

void NightLights::Update() {
    const bool night = IsNight();
    // The initial -1 matches neither state, so a first comparison applies one.
    if (m_shown != (night ? 1 : 0)) Apply(night);
}

void NightLights::Apply(bool night) {
    m_shown = night ? 1 : 0;
    for (jl::GameObject* o : Lit)
        if (o) o->SetActive(night);
    // Without a material for this state the renderers keep their present one; the objects have
    // been switched already.
    jl::Material* m = night ? OnMaterial : OffMaterial;
    if (!m) return;
    for (jl::Renderer* r : Renderers)
        if (r) r->SetSharedMaterial(m);
}
