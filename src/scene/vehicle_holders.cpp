/*
 * Binds the members of three holder components to string names: each Reflect pairs a name with a
 * member pointer through the type builder, and JL_REGISTER then names the type. Nothing here reads
 * or changes the members, so the three types share no state and need no call order among
 * themselves. Each string spells its member's identifier exactly, so renaming a member means
 * changing both places to keep them matched.
 */
#include "scene/vehicle_holders.h"

#include "platform/reflect.h"

// Follows the declaration order of the header, which makes a forgotten member easy to spot.
// LampuOn is the one bool; the others are pointers that stay null until assigned.
void VehicleLamp::Reflect(jl::TypeBuilder<VehicleLamp>& b) {
    b.Field("LampuOn", &VehicleLamp::LampuOn)
        .Field("LampuBelakang", &VehicleLamp::LampuBelakang)
        .Field("LampuDepan", &VehicleLamp::LampuDepan)
        .Field("LampuRetingKanan", &VehicleLamp::LampuRetingKanan)
        .Field("LampuRetingKiri", &VehicleLamp::LampuRetingKiri)
        .Field("LampuBelakangG", &VehicleLamp::LampuBelakangG)
        .Field("LampuRetingKananG", &VehicleLamp::LampuRetingKananG)
        .Field("LampuRetingKiriG", &VehicleLamp::LampuRetingKiriG)
        .Field("StroboLamp", &VehicleLamp::StroboLamp)
        .Field("StroboList", &VehicleLamp::StroboList)
        .Field("LampuNyalaDepan", &VehicleLamp::LampuNyalaDepan)
        .Field("LampuNyalaBelakang", &VehicleLamp::LampuNyalaBelakang)
        .Field("LampuJauh", &VehicleLamp::LampuJauh)
        .Field("Reting", &VehicleLamp::Reting)
        .Field("LampuMati", &VehicleLamp::LampuMati)
        .Field("LampuKuning", &VehicleLamp::LampuKuning)
        .Field("LampuMerah", &VehicleLamp::LampuMerah)
        .Field("LampuPutih", &VehicleLamp::LampuPutih)
        .Field("LampuStroboOff", &VehicleLamp::LampuStroboOff)
        .Field("LampuStroboOn", &VehicleLamp::LampuStroboOn);
}
JL_REGISTER(VehicleLamp)

void VehicleDoors::Reflect(jl::TypeBuilder<VehicleDoors>& b) {
    b.Field("PintuKiri", &VehicleDoors::PintuKiri)
        .Field("PintuDouble1", &VehicleDoors::PintuDouble1)
        .Field("PintuDouble2", &VehicleDoors::PintuDouble2)
        .Field("PintuKanan", &VehicleDoors::PintuKanan)
        .Field("PintuAtas", &VehicleDoors::PintuAtas)
        .Field("PintuBawah", &VehicleDoors::PintuBawah);
}
JL_REGISTER(VehicleDoors)

void VehicleWiper::Reflect(jl::TypeBuilder<VehicleWiper>& b) {
    b.Field("WiperKiri", &VehicleWiper::WiperKiri)
        .Field("WiperKanan", &VehicleWiper::WiperKanan)
        .Field("SuaraWiper", &VehicleWiper::SuaraWiper);
}
JL_REGISTER(VehicleWiper)
