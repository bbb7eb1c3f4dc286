/*
 * Turns the player's vehicle state into HUD text and a needle angle. Start finds the vehicle by
 * its tag; from then on Update reads engine speed, gear and road speed each frame, and does
 * nothing unless both the controller and the audio component were found.
 */
#include "world/gauge.h"

#include <cmath>
#include <string>

#include "input/transmisi.h"

// The selector wins over the gearbox: gear 2 with reverse selected reads "R", without it "D2".
std::string GearLetter(int gear, bool reverseSelected) {
    if (reverseSelected || gear < 0) return "R";
    return gear > 0 ? "D" + std::to_string(gear) : "D";
}

void ComboGauge::Start() {
    // Starting at rest keeps the needle from sweeping in from angle 0.
    angle = startAngle;
    if (jl::GameObject* vehicle = jl::GameObject::FindWithTag("Player")) {
        player = vehicle->GetComponent<VehicleController>();
        vehicleAudio = vehicle->GetComponent<VehicleAudio>();
    }
}

void ComboGauge::Update() {
    if (!player || !vehicleAudio) return;
    currentValue = std::fabs(vehicleAudio->engineRPM());
    if (Gear) Gear->text = GearLetter(vehicleAudio->gear(), transmisi && transmisi->ReverseGear);
    // Whole km/h, halves away from zero; reversing shows without its sign.
    if (Speed) Speed->text = std::to_string(std::lround(std::fabs(player->speed() * 3.6f)));
    percent = maxValue > 0 ? jl::Clamp01(currentValue / maxValue) : 0.0f;
    prevAngle = angle;
    // With the default angles, half of maxValue aims at 574 - 124.5 = 449.5; from rest the first
    // frame moves the needle to 549.1.
    const float target = startAngle + percent * (endAngle - startAngle);
    angle = target + (angle - target) * 0.8f;  // closes a fifth of the gap each frame
    if (needle) {
        const jl::Vec3 e = needle->transform().localEulerAngles();
        needle->transform().SetLocalEulerAngles(jl::Vec3(e.x, e.y, angle));
    }
}

void ComboGauge::Reflect(jl::TypeBuilder<ComboGauge>& b) {
    b.Field("Gear", &ComboGauge::Gear)
        .Field("Speed", &ComboGauge::Speed)
        .Field("player", &ComboGauge::player)
        .Field("vehicleAudio", &ComboGauge::vehicleAudio)
        .Field("maxValue", &ComboGauge::maxValue)
        .Field("startAngle", &ComboGauge::startAngle)
        .Field("endAngle", &ComboGauge::endAngle)
        .Field("needle", &ComboGauge::needle)
        .Field("currentValue", &ComboGauge::currentValue)
        .Field("angle", &ComboGauge::angle)
        .Field("prevAngle", &ComboGauge::prevAngle)
        .Field("percent", &ComboGauge::percent)
        .Field("transmisi", &ComboGauge::transmisi);
}
JL_REGISTER(ComboGauge)
