// The driving scene's controller as the game's folders below scene/ reach it: the player's
// vehicle, the parent of the cinematic camera points and the HUD operations, invoked by name as
// their buttons invoke them.
// GameManager (scene/) is the one implementation; input, cameras and world hold a DriveHandle*
// (authored as a reference to the controller's object) and never include GameManager's header.
#pragma once

#include <string_view>

#include "platform/scene.h"

class VehicleController;

class DriveHandle : public jl::Component {
    JL_COMPONENT(DriveHandle, jl::Component)
    virtual VehicleController* playerVehicle() const = 0;  // null before the vehicle exists
    virtual jl::Transform* cinematicParent() const = 0;

    // Does what the HUD control bound to `operation` does ("TombolLampuKiri", "ToggleParking").
    void Press(std::string_view operation) { gameObject().SendMessage(operation); }
};
