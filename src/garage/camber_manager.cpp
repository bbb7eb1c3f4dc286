/*
 * Tilts the shown car's wheels and sets its body height from three sliders. OnEnable takes the
 * parts from the tagged player's VehicleCamber, loads the values stored for carID and puts them on
 * the sliders and the car. From then on Update copies the sliders to the car, and SaveCamber
 * writes the same mirrored values to the store.
 */
#include "garage/camber_manager.h"

#include "garage/menu_manager.h"
#include "garage/vehicle_camber.h"
#include "platform/reflect.h"

namespace {

// A slider that is not set reads as 0, and that 0 is both applied and saved.
float ValueOf(const jl::Slider* s) {
    return s ? s->value : 0;
}

void SetSlider(jl::Slider* s, float v) {
    if (s) s->SetValueWithoutNotify(v);
}

jl::Transform* TransformOf(jl::GameObject* o) {
    return o ? &o->transform() : nullptr;
}

}  // namespace

void CamberManager::OnEnable() {
    if (menuManager) carID = menuManager->ID;
    player = jl::GameObject::FindWithTag("Player");
    m_player = player;
    vehicleCamber = player ? player->GetComponent<VehicleCamber>() : nullptr;
    if (vehicleCamber) {
        AirSus = vehicleCamber->AirSus;
        WheelFL = vehicleCamber->WheelFL;
        WheelFR = vehicleCamber->WheelFR;
        WheelRL = vehicleCamber->WheelRL;
        WheelRR = vehicleCamber->WheelRR;
    } else {
        AirSus = WheelFL = WheelFR = WheelRL = WheelRR = nullptr;
    }
    const CamberValues v = CamberValues::Load(carID);
    // The sliders must be filled here, because the next Update applies whatever they hold.
    SetSlider(airSusSlider, v.AirSus);
    SetSlider(frontChamberSlider, v.FL);
    SetSlider(rearChamberSlider, v.RL);
    // The right-hand values have no slider: this call uses the stored ones, then Update derives
    // them.
    Apply(v.FL, v.FR, v.RL, v.RR, v.AirSus);
}

void CamberManager::Update() {
    const float f = ValueOf(frontChamberSlider), r = ValueOf(rearChamberSlider);
    // A front slider at 5 gives 5 on the left wheel and -5 on the right.
    Apply(f, -f, r, -r, ValueOf(airSusSlider));
}

void CamberManager::Apply(float fl, float fr, float rl, float rr, float height) const {
    // The part pointers are raw and keep their value after the car is destroyed; the weak m_player
    // tells.
    if (!m_player) return;  // the car shown when the tab opened has gone
    ApplyCamber(TransformOf(AirSus), TransformOf(WheelFL), TransformOf(WheelFR),
                TransformOf(WheelRL), TransformOf(WheelRR), {fl, fr, rl, rr, height});
}

void CamberManager::SaveCamber() {
    const float f = ValueOf(frontChamberSlider), r = ValueOf(rearChamberSlider);
    CamberValues{f, -f, r, -r, ValueOf(airSusSlider)}.Save(carID);
}

void CamberManager::Reflect(jl::TypeBuilder<CamberManager>& b) {
    b.Field("menuManager", &CamberManager::menuManager)
        .Field("player", &CamberManager::player)
        .Field("carID", &CamberManager::carID)
        .Field("airSusSlider", &CamberManager::airSusSlider)
        .Field("frontChamberSlider", &CamberManager::frontChamberSlider)
        .Field("rearChamberSlider", &CamberManager::rearChamberSlider)
        .Field("AirSus", &CamberManager::AirSus)
        .Field("WheelFL", &CamberManager::WheelFL)
        .Field("WheelFR", &CamberManager::WheelFR)
        .Field("WheelRL", &CamberManager::WheelRL)
        .Field("WheelRR", &CamberManager::WheelRR)
        .Field("vehicleCamber", &CamberManager::vehicleCamber);
    b.Method("SaveCamber", &CamberManager::SaveCamber);
}
JL_REGISTER(CamberManager)
