// Data holders on a vehicle template: what the driving scene's controller needs to reach the
// vehicle's lamps, doors and wipers. No behaviour of their own.
#pragma once

#include "platform/render.h"
#include "platform/scene.h"

class VehicleLamp : public jl::Component {
    JL_COMPONENT(VehicleLamp, jl::Component)
    bool LampuOn = false;

    // Lamp surfaces: their material shows the lamp's state.
    jl::Renderer* LampuBelakang = nullptr;
    jl::Renderer* LampuDepan = nullptr;
    jl::Renderer* LampuRetingKanan = nullptr;
    jl::Renderer* LampuRetingKiri = nullptr;
    jl::Renderer* LampuBelakangG = nullptr;
    jl::Renderer* LampuRetingKananG = nullptr;
    jl::Renderer* LampuRetingKiriG = nullptr;
    jl::Renderer* StroboLamp = nullptr;
    jl::Renderer* StroboList = nullptr;

    // Light objects switched on and off.
    jl::GameObject* LampuNyalaDepan = nullptr;
    jl::GameObject* LampuNyalaBelakang = nullptr;
    jl::GameObject* LampuJauh = nullptr;
    jl::GameObject* Reting = nullptr;

    jl::Material* LampuMati = nullptr;
    jl::Material* LampuKuning = nullptr;
    jl::Material* LampuMerah = nullptr;
    jl::Material* LampuPutih = nullptr;
    jl::Material* LampuStroboOff = nullptr;
    jl::Material* LampuStroboOn = nullptr;
};

// The six door hinges; a vehicle lacking a door authors a hinge that moves nothing visible.
class VehicleDoors : public jl::Component {
    JL_COMPONENT(VehicleDoors, jl::Component)
    jl::Transform* PintuKiri = nullptr;
    jl::Transform* PintuDouble1 = nullptr;
    jl::Transform* PintuDouble2 = nullptr;
    jl::Transform* PintuKanan = nullptr;
    jl::Transform* PintuAtas = nullptr;
    jl::Transform* PintuBawah = nullptr;
};

// The two wipers (each with an animator playing the wipe) and the object sounding while they run.
class VehicleWiper : public jl::Component {
    JL_COMPONENT(VehicleWiper, jl::Component)
    jl::GameObject* WiperKiri = nullptr;
    jl::GameObject* WiperKanan = nullptr;
    jl::GameObject* SuaraWiper = nullptr;
};
