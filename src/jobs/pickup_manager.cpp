/*
 * While the vehicle touches a volume tagged "Pickup", the stay callback stores the marker, its
 * parent and what jobs::JobObjectOf gives for that parent, and raises the flag for the load
 * button.
 */
#include "jobs/pickup_manager.h"

#include "jobs/job_zone.h"

// As for the passenger sensor: when several volumes touch, the one reported last decides.
void PickupManager::OnTriggerStay(jl::Collider& other) {
    jl::GameObject& volume = other.gameObject();
    if (!volume.CompareTag("Pickup")) {
        Pickup = false;
        return;
    }
    Pickup = true;
    Parent = jobs::ParentOf(volume);
    Tanda = &volume;
    Barang = jobs::JobObjectOf(Parent);
}

void PickupManager::OnTriggerExit(jl::Collider& other) {
    // The marker and cargo pointers keep their last values, so a reader has to check Pickup first.
    if (other.CompareTag("Pickup")) Pickup = false;
}

void PickupManager::Reflect(jl::TypeBuilder<PickupManager>& b) {
    b.Field("pickupPoint", &PickupManager::pickupPoint)
        .Field("Tanda", &PickupManager::Tanda)
        .Field("Barang", &PickupManager::Barang)
        .Field("Pickup", &PickupManager::Pickup);
}
JL_REGISTER(PickupManager)
