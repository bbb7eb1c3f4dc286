// The on-screen steering wheel: grabbed and turned with one finger around its centre, up to
// maxAngle degrees either way, springing back to the centre when let go. Its angle is
// class-level so the input routing reads it without a reference to the wheel.
#pragma once

#include "platform/ui.h"

class Setir : public jl::Component {
    JL_COMPONENT(Setir, jl::Component)
    jl::Image* setir = nullptr;  // the wheel picture, with an event trigger and a canvas group
    static float maxAngle;
    float wheelFreeSpeed = 10;       // degrees per frame back to the centre
    float centerDeadZoneRadius = 5;  // pixels
    float defaultAlpha = 0.5f;
    float activeAlpha = 1;
    bool Interactable = true;
    jl::RectTransform* wheelRect = nullptr;
    jl::CanvasGroup* canvasGroup = nullptr;
    static float wheelAngle;  // degrees, positive clockwise (steers right)
    float wheelTempAngle = 0;
    float wheelNewAngle = 0;
    bool isHold = false;
    jl::Vec2 wheelCenter{0};
    jl::Vec2 touchPos{0};
    jl::EventTrigger* eventTrigger = nullptr;

    static float GetInput();  // -1…1 in steps of 0.001
    int GetAngle() const;
    bool isPressed() const { return isHold; }

    // Unsigned angle in degrees between the screen's up and the point seen from the centre.
    float FingerAngle(jl::Vec2 p) const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Turn();
    void SpringBack();
    std::vector<int> m_listeners;
};
