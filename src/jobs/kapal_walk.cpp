#include "jobs/kapal_walk.h"

#include "platform/physics.h"

void KapalWalk::Start() {
    player = jl::GameObject::FindWithTag("Player");
    controller = jl::GameObject::FindWithTag("GameController");
}

void KapalWalk::Hilang() {
    if (Carries()) Release();
}

bool KapalWalk::Carries() const {
    const jl::GameObject* p = player.get();
    return p && p->transform().parent() && p->transform().IsChildOf(transform());
}

// Detached with its world pose kept, and driven by physics again.
void KapalWalk::Release() {
    jl::GameObject* p = player.get();
    p->transform().SetParent(nullptr, true);
    if (auto* body = p->GetComponent<jl::Rigidbody>()) body->SetKinematic(false);
}

void KapalWalk::OnDisable() {
    if (gameObject().activeInHierarchy() || !Carries()) return;  // only this component
    // When the whole scene is being unloaded the vehicle goes with it.
    const jl::GameObject* c = controller.get();
    if (gameObject().destroyed() && (!c || c->destroyed())) return;
    Release();
}

void KapalWalk::Reflect(jl::TypeBuilder<KapalWalk>& b) {
    b.Method("Hilang", &KapalWalk::Hilang);
}
JL_REGISTER(KapalWalk)
