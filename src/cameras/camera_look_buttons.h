// The HUD's look-left/right controls. The driver-view anchor that turns belongs to the vehicle,
// which is created at run time, so scene buttons cannot name it: these operations pass the
// press on to the CameraRotate on the current player vehicle's driver view.
#pragma once

#include "platform/scene.h"

class CameraRotate;

class CameraLookButtons : public jl::Component {
    JL_COMPONENT(CameraLookButtons, jl::Component)
    void KeKanan();
    void KeKiri();
    void NoKanan();
    void NoKiri();

    static CameraRotate* DriverViewRotate();  // null without a player vehicle or driver view
};
