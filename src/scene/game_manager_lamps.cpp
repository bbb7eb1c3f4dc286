// GameManager: headlights, high beam, brake and reversing lamps, indicators, hazard lights,
// strobe, wipers and the door step. A lamp shows by its surface's material and its light
// objects; its HUD icon changes colour. Vehicles without some part skip what concerns it.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/time.h"
#include "scene/game_manager.h"

namespace {

void SetMaterial(jl::Renderer* r, jl::Material* m) {
    if (r) r->SetSharedMaterial(m);
}

void SetActive(jl::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

void SetColor(jl::Image* i, jl::Color c) {
    if (i) i->color = c;
}

void EnableComponent(jl::Component* c, bool enabled) {
    if (c) c->SetEnabled(enabled);
}

struct DoorLeaf {
    jl::Transform* hinge;
    jl::Quat& target;
    jl::Vec3 axis;
    float openingDegrees;  // closing turns back by as much
};

// Turns happen about the door's own axis: the target is multiplied on the right.
void DoorGroup(bool commandedOpen, bool& closed, std::initializer_list<DoorLeaf> leaves) {
    if (commandedOpen == closed) {
        const float sign = commandedOpen ? 1.0f : -1.0f;
        for (const DoorLeaf& l : leaves)
            l.target = l.target * jl::AngleAxis(sign * l.openingDegrees, l.axis);
        closed = !commandedOpen;
    }
    const float t = 2 * jl::Time::deltaTime();
    for (const DoorLeaf& l : leaves)
        if (l.hinge) l.hinge->SetLocalRotation(jl::Lerp(l.hinge->localRotation(), l.target, t));
}

}  // namespace

void GameManager::TombolLampuUtama() {
    isShowing = !isShowing;
    SetActive(LampuNyalaDepan, isShowing);
    SetActive(LampuNyalaBelakang, isShowing);
    SetMaterial(LampuDepan, isShowing ? LampuPutih : LampuMati);
    SetMaterial(LampuBelakang, isShowing ? LampuMerah : LampuMati);
    SetMaterial(LampuBelakangG, isShowing ? LampuMerah : LampuMati);
    LampuOn = isShowing;
    SetColor(IndLampu, isShowing ? activeColor : originalColor);
}

void GameManager::TombolLampuJauh() {
    SetMaterial(LampuDepan, LampuPutih);
    SetActive(LampuJauh, true);
    SetColor(IndLampuJauh, activeColor);
}

void GameManager::TombolLampuJauhMati() {
    SetActive(LampuJauh, false);
    SetColor(IndLampuJauh, originalColor);
    SetMaterial(LampuDepan, LampuOn ? LampuPutih : LampuMati);
}

void GameManager::TombolLampuRem() {
    SetActive(LampuNyalaBelakang, true);
    SetMaterial(LampuBelakang, LampuMerah);
    SetMaterial(LampuBelakangG, LampuMerah);
}

void GameManager::TombolLampuRemMati() {
    SetActive(LampuNyalaBelakang, LampuOn);
    SetMaterial(LampuBelakang, LampuOn ? LampuMerah : LampuMati);
    SetMaterial(LampuBelakangG, LampuOn ? LampuMerah : LampuMati);
}

void GameManager::TombolLampuMundur() {
    SetMaterial(LampuBelakang, LampuPutih);
}

void GameManager::TombolLampuMundurMati() {
    SetMaterial(LampuBelakang, LampuOn ? LampuMerah : LampuMati);
}

void GameManager::TombolLampuStrobo() {
    const bool wasOn = isStrobo;
    isStrobo = !isStrobo;
    jl::Material* m = wasOn ? LampuStroboOff : LampuStroboOn;
    SetMaterial(StroboLamp, m);
    SetMaterial(StroboList, m);
}

void GameManager::SetLeftIndicator(jl::Material* m) {
    SetMaterial(LampuRetingKiri, m);
    SetMaterial(LampuRetingKiriG, m);
}

void GameManager::SetRightIndicator(jl::Material* m) {
    SetMaterial(LampuRetingKanan, m);
    SetMaterial(LampuRetingKananG, m);
}

// A fresh blink replaces one still running from a quick off-and-on, so the lamps and their icon
// keep one rhythm.
void GameManager::Blink(std::string_view name, jl::Routine routine) {
    StopCoroutine(name);
    StartCoroutine(std::move(routine), std::string(name));
}

void GameManager::TombolLampuKiri() {
    SetRightIndicator(LampuMati);
    const bool wasOn = isKiri;
    isKiri = !isKiri;
    if (wasOn) {
        SetLeftIndicator(LampuMati);
        SetActive(Reting, false);
        return;
    }
    SetLeftIndicator(LampuKuning);
    SetActive(Reting, true);
    Blink("BlinkKiri", BlinkKiri());
    isKanan = false;
    isHazard = false;
}

void GameManager::TombolLampuKanan() {
    SetLeftIndicator(LampuMati);
    const bool wasOn = isKanan;
    isKanan = !isKanan;
    if (wasOn) {
        SetRightIndicator(LampuMati);
        SetActive(Reting, false);
        return;
    }
    SetRightIndicator(LampuKuning);
    SetActive(Reting, true);
    Blink("BlinkKanan", BlinkKanan());
    isHazard = false;
    isKiri = false;
}

void GameManager::TombolLampuHazard() {
    const bool wasOn = isHazard;
    isHazard = !isHazard;
    if (wasOn) {
        SetActive(Reting, false);
        SetLeftIndicator(LampuMati);
        SetRightIndicator(LampuMati);
        return;
    }
    SetActive(Reting, true);
    SetLeftIndicator(LampuKuning);
    SetRightIndicator(LampuKuning);
    Blink("BlinkHazard", BlinkHazard());
    isKiri = false;
    isKanan = false;
}

// The blink routines look at their flag only at the start of a period, so each ends with its
// icon back in the "off" colour. The lamps on the car blink with the icons: lit in the first half
// of each period, dark in the second, unless the indicator was switched off meanwhile (its
// handler has set the lamps for what is on now).
jl::Routine GameManager::BlinkKiri() {
    while (isKiri) {
        SetColor(IndRetingKiri, yellowColor);
        SetLeftIndicator(LampuKuning);
        co_await jl::Seconds(0.2f);
        SetColor(IndRetingKiri, originalColor);
        if (isKiri) SetLeftIndicator(LampuMati);
        co_await jl::Seconds(0.2f);
    }
}

jl::Routine GameManager::BlinkKanan() {
    while (isKanan) {
        SetColor(IndRetingKanan, yellowColor);
        SetRightIndicator(LampuKuning);
        co_await jl::Seconds(0.2f);
        SetColor(IndRetingKanan, originalColor);
        if (isKanan) SetRightIndicator(LampuMati);
        co_await jl::Seconds(0.2f);
    }
}

jl::Routine GameManager::BlinkHazard() {
    while (isHazard) {
        SetColor(IndRetingKiri, yellowColor);
        SetColor(IndRetingKanan, yellowColor);
        SetLeftIndicator(LampuKuning);
        SetRightIndicator(LampuKuning);
        co_await jl::Seconds(0.2f);
        SetColor(IndRetingKiri, originalColor);
        SetColor(IndRetingKanan, originalColor);
        if (isHazard) {
            SetLeftIndicator(LampuMati);
            SetRightIndicator(LampuMati);
        }
        co_await jl::Seconds(0.2f);
    }
}

void GameManager::TombolWiper() {
    isWiper = !isWiper;
    if (!vehicleWiper) return;
    EnableComponent(animWiperKiri, isWiper);
    EnableComponent(animWiperKanan, isWiper);
    SetActive(SuaraWiper, isWiper);
}

// Each group's turns are applied once per change of command, so its targets alternate between
// the closed and the open pose; every frame each hinge eases towards its target.
void GameManager::DoorStep() {
    const jl::Vec3 up = jl::kUp;
    const jl::Vec3 left = jl::kLeft;
    DoorGroup(rotateKiri, kiri,
              {{PintuKiri, Rotasi_Pintu_Kiri, up, 75},
               {PintuDouble1, Rotasi_Pintu_Double1, up, -75},
               {PintuDouble2, Rotasi_Pintu_Double2, up, 165}});
    DoorGroup(rotateKanan, kanan, {{PintuKanan, Rotasi_Pintu_Kanan, up, -75}});
    DoorGroup(rotateAtas, atas, {{PintuAtas, Rotasi_Pintu_Atas, left, -75}});
    DoorGroup(rotateBawah, bawah, {{PintuBawah, Rotasi_Pintu_Bawah, left, 60}});
}
