/*
 * Flips the gear flag and brings the HUD in line with it: the button's sprite and which of the two
 * drive controls is active.
 */
#include "input/transmisi.h"

#include "platform/reflect.h"

void Transmisi::ToggleReverse() {
    ReverseGear = !ReverseGear;
    // Each reference is checked separately, so the gear still flips when one is unset.
    if (ReverseTarget) ReverseTarget->sprite = ReverseGear ? ReverseSprite_R : ReverseSprite_D;
    if (Maju) Maju->SetActive(!ReverseGear);
    if (Mundur) Mundur->SetActive(ReverseGear);
}

void Transmisi::Reflect(jl::TypeBuilder<Transmisi>& b) {
    b.Field("ReverseSprite_D", &Transmisi::ReverseSprite_D)
        .Field("ReverseSprite_R", &Transmisi::ReverseSprite_R)
        .Field("ReverseTarget", &Transmisi::ReverseTarget)
        .Field("ReverseGear", &Transmisi::ReverseGear)
        .Field("Maju", &Transmisi::Maju)
        .Field("Mundur", &Transmisi::Mundur);
    b.Method("ToggleReverse", &Transmisi::ToggleReverse);
}
JL_REGISTER(Transmisi)
