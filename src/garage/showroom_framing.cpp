/*
 * Fits the showroom camera to the car tagged Player and slides it aside for a panel. Update works
 * once per car, setting CameraMenu's distance and its target's position from the car's collider.
 * LateUpdate then shifts the camera every frame, on top of the position it finds.
 */
#include "garage/showroom_framing.h"

#include <algorithm>

#include "cameras/camera_menu.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"

void ShowroomFraming::Update() {
    jl::GameObject* car = jl::GameObject::FindWithTag("Player");
    // The id is stored before the collider is looked up, so a car without a BoxCollider keeps the
    // framing already set.
    if (!car || !cameraMenu || car->GetInstanceID() == m_framed) return;
    m_framed = car->GetInstanceID();
    const auto* body = car->GetComponent<jl::BoxCollider>();
    if (!body) return;
    // A 4 m car gives 4.5 + 1.1 * 4 = 8.9 with the default fields, before the clamp.
    const float length = std::max(body->size.x, body->size.z);
    cameraMenu->distance = jl::Clamp(extra + perMetre * length, cameraMenu->distanceMin,
                                     cameraMenu->distanceMax);
    if (cameraMenu->target) {
        const jl::Vec3 base = car->transform().position();
        const float top = body->center.y + body->size.y / 2;
        cameraMenu->target->SetPosition({base.x, base.y + top * aimHeight, base.z});
    }
}

void ShowroomFraming::LateUpdate() {
    if (!cameraMenu) return;
    const float goal = slideWhile && slideWhile->activeInHierarchy() ? slide : 0;
    // At 60 frames a second this closes a tenth of the gap each frame; the clamp keeps a long
    // frame from overshooting the goal.
    m_slide = jl::Lerp(m_slide, goal, jl::Clamp01(6 * jl::Time::deltaTime()));
    jl::Transform& camera = cameraMenu->transform();
    // Added to the current position, so the camera must have been placed afresh this frame, or the
    // offsets would pile up.
    camera.SetPosition(camera.position() + camera.right() * (m_slide * cameraMenu->lerpDistance));
}

void ShowroomFraming::Reflect(jl::TypeBuilder<ShowroomFraming>& b) {
    b.Field("cameraMenu", &ShowroomFraming::cameraMenu)
        .Field("perMetre", &ShowroomFraming::perMetre)
        .Field("extra", &ShowroomFraming::extra)
        .Field("aimHeight", &ShowroomFraming::aimHeight)
        .Field("slideWhile", &ShowroomFraming::slideWhile)
        .Field("slide", &ShowroomFraming::slide);
}
JL_REGISTER(ShowroomFraming)
