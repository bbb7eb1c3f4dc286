/*
 * Moves a car's four camber angles and its suspension height between the preferences store and the
 * scene. CamberValues loads and saves them under keys made from the car's index, and ApplyCamber
 * writes them to the transforms. VehicleCamber ties the two together when it awakes, keeping a
 * copy of the values in its own fields.
 */
#include "garage/vehicle_camber.h"

#include "cameras/vehicle_view.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "settings/settings.h"

namespace {

jl::Transform* TransformOf(jl::GameObject* o) {
    return o ? &o->transform() : nullptr;
}

// Replaces the whole local rotation, so a holder cannot carry any other turn; a null holder is
// skipped.
void Tilt(jl::Transform* holder, float degrees) {
    if (holder) holder->SetLocalRotation(jl::Euler(0, 0, degrees));
}

}  // namespace

CamberValues CamberValues::Load(int carID) {
    using settings::CamberKey;
    // The values are matched by position, so their order must stay that of the struct's fields:
    // FL, FR, RL, RR, AirSus.
    return {jl::Prefs::GetFloat(CamberKey("FL", carID)), jl::Prefs::GetFloat(CamberKey("FR", carID)),
            jl::Prefs::GetFloat(CamberKey("RL", carID)), jl::Prefs::GetFloat(CamberKey("RR", carID)),
            jl::Prefs::GetFloat(settings::AirSusKey(carID))};
}

void CamberValues::Save(int carID) const {
    using settings::CamberKey;
    // The keys must match those in Load, or a saved value would not be found again.
    jl::Prefs::SetFloat(CamberKey("FL", carID), FL);
    jl::Prefs::SetFloat(CamberKey("FR", carID), FR);
    jl::Prefs::SetFloat(CamberKey("RL", carID), RL);
    jl::Prefs::SetFloat(CamberKey("RR", carID), RR);
    jl::Prefs::SetFloat(settings::AirSusKey(carID), AirSus);
}

void ApplyCamber(jl::Transform* airSus, jl::Transform* fl, jl::Transform* fr, jl::Transform* rl,
                 jl::Transform* rr, const CamberValues& v) {
    Tilt(fl, v.FL);
    Tilt(fr, v.FR);
    Tilt(rl, v.RL);
    Tilt(rr, v.RR);
    if (airSus) airSus->SetLocalPosition({0, v.AirSus, 0});
}

// Poses the wheels and body only: the Camber fields and the store keep their values, so a caller
// that wants v remembered must write it there too.
void VehicleCamber::Apply(const CamberValues& v) const {
    ApplyCamber(TransformOf(AirSus), TransformOf(WheelFL), TransformOf(WheelFR),
                TransformOf(WheelRL), TransformOf(WheelRR), v);
}

void VehicleCamber::Awake() {
    vehicleView = GetComponent<VehicleView>();
    // A VehicleView on the same object decides the index, over the value set in the field; this
    // has to precede Load, which builds its keys from it.
    if (vehicleView) carID = vehicleView->carID;
    const CamberValues v = CamberValues::Load(carID);
    CamberFL = v.FL;
    CamberFR = v.FR;
    CamberRL = v.RL;
    CamberRR = v.RR;
    AirSusValue = v.AirSus;
    Apply(v);
}

void VehicleCamber::Reflect(jl::TypeBuilder<VehicleCamber>& b) {
    b.Field("vehicleView", &VehicleCamber::vehicleView)
        .Field("carID", &VehicleCamber::carID)
        .Field("AirSus", &VehicleCamber::AirSus)
        .Field("WheelFL", &VehicleCamber::WheelFL)
        .Field("WheelFR", &VehicleCamber::WheelFR)
        .Field("WheelRL", &VehicleCamber::WheelRL)
        .Field("WheelRR", &VehicleCamber::WheelRR)
        .Field("CamberFL", &VehicleCamber::CamberFL)
        .Field("CamberFR", &VehicleCamber::CamberFR)
        .Field("CamberRL", &VehicleCamber::CamberRL)
        .Field("CamberRR", &VehicleCamber::CamberRR)
        .Field("AirSusValue", &VehicleCamber::AirSusValue);
}
JL_REGISTER(VehicleCamber)
