// The showroom camera of the menu: circles a fixed point, dragged round with one finger (the
// spin slows after release), pinched nearer or farther with two, optionally turning by itself.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

class CameraMenu : public jl::Component {
    JL_COMPONENT(CameraMenu, jl::Component)
    jl::Transform* target = nullptr;
    float distance = 5;
    float lerpDistance = 5;
    float distanceMin = 3;
    float distanceMax = 15;
    float smoothTime = 2;  // rate per second of every smoothing here
    float rotationYAxis = 0;
    float rotationXAxis = 0;
    float velocityX = 0;  // degrees per frame
    float velocityY = 0;
    bool AutoRotate = false;
    float orbitingSpeed = 0.2f;
    bool uiBlocking = false;
    jl::EventSystem* eventSystem = nullptr;

    // Takes over the camera's current angles after something else turned it.
    void ResetValues();

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
};
