// The cargo sensor on the player's vehicle: while the vehicle stands in a pick-up point's volume
// (tagged "Pickup") it keeps the point's marker and waiting cargo and raises Pickup, which the
// scene controller turns into the load button.
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"

class PickupManager : public jl::Component {
    JL_COMPONENT(PickupManager, jl::Component)
    jl::GameObject* pickupPoint = nullptr;  // the vehicle's load point; child 0 is the cargo carried
    jl::GameObject* Tanda = nullptr;        // the marker met last
    jl::GameObject* Barang = nullptr;       // that point's waiting cargo
    bool Pickup = false;                    // the vehicle is in a pick-up point's volume

protected:
    void OnTriggerStay(jl::Collider& other) override;
    void OnTriggerExit(jl::Collider& other) override;

private:
    jl::GameObject* Parent = nullptr;  // the parent of the marker met last
};
