#include "jobs/ka_manager.h"

#include <string>

#include "jobs/job_zone.h"

namespace {

const std::string kClose = "KAclose";
const std::string kOpen = "KAopen";

jl::GameObject* ChildOf(const jl::GameObject* parent, int index) {
    const jl::Transform* child = parent ? parent->transform().GetChild(index) : nullptr;
    return child ? &child->gameObject() : nullptr;
}

template <class T>
T* On(const jl::GameObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}

void PlayState(jl::Animator* a, const std::string& state) {
    if (a) a->Play(state);
}

}  // namespace

void KAManager::OnTriggerEnter(jl::Collider& other) {
    jl::GameObject& volume = other.gameObject();
    const bool closing = volume.CompareTag(kClose);
    const bool opening = volume.CompareTag(kOpen);
    if (Maju) {
        if (closing) {
            FindCrossing(volume);
            Close();
        }
        if (opening) Open();
    } else {
        if (opening) Close();  // the crossing found last, met from the other side
        if (closing) Open();
    }
}

void KAManager::OnTriggerExit(jl::Collider& other) {
    if (other.CompareTag(kClose)) Maju = true;
    if (other.CompareTag(kOpen)) Maju = false;
}

void KAManager::FindCrossing(jl::GameObject& closingVolume) {
    Parent = jobs::ParentOf(closingVolume);
    Tanda = &closingVolume;
    Palang1 = ChildOf(Parent, 1);
    Palang2 = ChildOf(Parent, 2);
    Sensor = ChildOf(Parent, 3);
    animPintu1 = On<jl::Animator>(Palang1);
    animPintu2 = On<jl::Animator>(Palang2);
}

// Before any crossing is known there is nothing to close or open.
void KAManager::Close() {
    if (!Parent) return;
    PlayState(animPintu1, kClose);
    PlayState(animPintu2, kClose);
    audioSource = On<jl::AudioSource>(Palang1);
    if (audioSource) audioSource->Play();
    if (Sensor) Sensor->SetActive(true);
    m_closed = true;
}

void KAManager::Open() {
    if (!Parent) return;
    PlayState(animPintu1, kOpen);
    PlayState(animPintu2, kOpen);
    if (audioSource) audioSource->Stop();
    if (Sensor) Sensor->SetActive(false);
    m_closed = false;
}

// A train taken away while it holds a crossing closed must not leave the barriers down, the bell
// ringing and the road blocked for good; unless the crossing is going too (the scene ends).
void KAManager::OnDisable() {
    if (m_closed && !Parent->transform().root().gameObject().destroyed()) Open();
}

void KAManager::Reflect(jl::TypeBuilder<KAManager>& b) {
    b.Field("Tanda", &KAManager::Tanda)
        .Field("Sensor", &KAManager::Sensor)
        .Field("Palang1", &KAManager::Palang1)
        .Field("Palang2", &KAManager::Palang2)
        .Field("Maju", &KAManager::Maju)
        .Field("audioSource", &KAManager::audioSource);
}
JL_REGISTER(KAManager)
