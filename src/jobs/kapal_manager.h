// The ferry sensor on the player's vehicle. At a ferry's door marker ("PintuKapal") it keeps the
// door and raises KapalBuka; in the closing zone on board ("Hambatan") KapalTutup; at the sail
// marker ("Kapal") it keeps the ferry and raises KapalMaju. The scene controller turns them into
// the open-door and sail buttons and closes the door behind the vehicle.
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"

class KapalManager : public jl::Component {
    JL_COMPONENT(KapalManager, jl::Component)
    jl::GameObject* Tanda = nullptr;   // the marker met last (door or sail marker)
    jl::GameObject* Barang = nullptr;  // the door (door marker met) or the ferry (sail marker met)
    bool KapalBuka = false;            // at a ferry door
    bool KapalTutup = false;           // in a closing zone
    bool KapalMaju = false;            // at a sail marker

protected:
    void OnTriggerStay(jl::Collider& other) override;
    void OnTriggerExit(jl::Collider& other) override;

private:
    jl::GameObject* Parent = nullptr;  // parent of the marker met last
};
