// Frames the shown car: the showroom camera's distance and the point it circles follow the size
// of whichever car stands on the turntable, so a hatchback and a bus both fill the view; while a
// side panel is open the camera slides sideways (without turning), so the car stays in sight
// beside the panel. Put it after CameraMenu on the camera's object.
#pragma once

#include "platform/scene.h"

class CameraMenu;

class ShowroomFraming : public jl::Component {
    JL_COMPONENT(ShowroomFraming, jl::Component)
    CameraMenu* cameraMenu = nullptr;
    float perMetre = 1.1f;  // camera distance per metre of the car's length
    float extra = 4.5f;     // metres on top
    float aimHeight = 0.45f;  // of the car's height, where the camera looks
    jl::GameObject* slideWhile = nullptr;  // while active, the car is shown left of centre
    float slide = 0.22f;                   // of the camera's distance, to the camera's right

protected:
    void Update() override;
    void LateUpdate() override;

private:
    int m_framed = 0;  // instance id of the car framed last
    float m_slide = 0;  // now, easing towards its goal
};
