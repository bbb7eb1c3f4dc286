#include "jobs/kapal_manager.h"

#include "jobs/job_zone.h"

// KapalTutup is written for every touching volume, so with several touching the one reported
// last decides; the door and sail flags are only raised here and cleared on leaving.
void KapalManager::OnTriggerStay(jl::Collider& other) {
    jl::GameObject& volume = other.gameObject();
    if (volume.CompareTag("PintuKapal")) {
        KapalBuka = true;
        Parent = jobs::ParentOf(volume);
        Tanda = &volume;
        Barang = jobs::JobObjectOf(Parent);
    }
    KapalTutup = volume.CompareTag("Hambatan");
    if (volume.CompareTag("Kapal")) {
        KapalMaju = true;
        Parent = jobs::ParentOf(volume);
        Tanda = &volume;
        Barang = Parent;
    }
}

void KapalManager::OnTriggerExit(jl::Collider& other) {
    if (other.CompareTag("PintuKapal")) KapalBuka = false;
    if (other.CompareTag("Hambatan")) KapalTutup = false;
    if (other.CompareTag("Kapal")) KapalMaju = false;
}

void KapalManager::Reflect(jl::TypeBuilder<KapalManager>& b) {
    b.Field("Tanda", &KapalManager::Tanda)
        .Field("Barang", &KapalManager::Barang)
        .Field("KapalBuka", &KapalManager::KapalBuka)
        .Field("KapalTutup", &KapalManager::KapalTutup)
        .Field("KapalMaju", &KapalManager::KapalMaju);
}
JL_REGISTER(KapalManager)
