#include "jobs/penumpang_manager.h"

#include "jobs/job_zone.h"

// Every touching volume reports once per physics step; any volume but a stop's clears the flag,
// so when several touch the vehicle the one reported last decides.
void PenumpangManager::OnTriggerStay(jl::Collider& other) {
    jl::GameObject& volume = other.gameObject();
    if (!volume.CompareTag("Penumpang")) {
        Penumpang = false;
        return;
    }
    Penumpang = true;
    Parent = jobs::ParentOf(volume);
    Tanda = &volume;
    Barang = jobs::JobObjectOf(Parent);
    daftarPenumpang.clear();  // keeps its capacity: no allocation per step
    if (Barang) {
        const jl::Transform& group = Barang->transform();
        for (int i = 0; i < group.childCount(); ++i)
            daftarPenumpang.push_back(&group.GetChild(i)->gameObject());
    }
}

void PenumpangManager::OnTriggerExit(jl::Collider& other) {
    if (other.CompareTag("Penumpang")) Penumpang = false;
}

void PenumpangManager::Reflect(jl::TypeBuilder<PenumpangManager>& b) {
    b.Field("pickupPoint", &PenumpangManager::pickupPoint)
        .Field("Tanda", &PenumpangManager::Tanda)
        .Field("Barang", &PenumpangManager::Barang)
        .Field("Penumpang", &PenumpangManager::Penumpang)
        .Field("daftarPenumpang", &PenumpangManager::daftarPenumpang);
}
JL_REGISTER(PenumpangManager)
