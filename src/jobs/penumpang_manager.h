// The passenger sensor on the player's vehicle: while the vehicle stands in a stop's volume
// (tagged "Penumpang") it keeps the stop's marker, passenger group and passengers, and raises
// Penumpang, which the scene controller turns into the take-passengers button.
#pragma once

#include <vector>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"

class PenumpangManager : public jl::Component {
    JL_COMPONENT(PenumpangManager, jl::Component)
    jl::GameObject* pickupPoint = nullptr;  // where a boarding passenger group is attached
    jl::GameObject* Tanda = nullptr;        // the marker met last
    jl::GameObject* Barang = nullptr;       // that stop's passenger group
    bool Penumpang = false;                 // the vehicle is in a stop's volume
    std::vector<jl::GameObject*> daftarPenumpang;  // the passengers, in child order

protected:
    void OnTriggerStay(jl::Collider& other) override;
    void OnTriggerExit(jl::Collider& other) override;

private:
    jl::GameObject* Parent = nullptr;  // the parent of the marker met last
};
