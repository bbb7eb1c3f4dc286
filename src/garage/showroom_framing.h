// Frames the shown car: the showroom camera's distance and the point it circles follow the size
// of whichever car stands on the turntable, so a hatchback and a bus both fill the view.
#pragma once

#include "platform/scene.h"

class CameraMenu;

class ShowroomFraming : public jl::Component {
    JL_COMPONENT(ShowroomFraming, jl::Component)
    CameraMenu* cameraMenu = nullptr;
    float perMetre = 1.1f;  // camera distance per metre of the car's length
    float extra = 4.5f;     // metres on top
    float aimHeight = 0.45f;  // of the car's height, where the camera looks

protected:
    void Update() override;

private:
    int m_framed = 0;  // instance id of the car framed last
};
