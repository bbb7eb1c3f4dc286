/*
 * Looks up both animators once in Start, then each TombolWiper call flips one flag and applies it
 * to animators and sound.
 */
#include "scene/wiper.h"

#include "platform/reflect.h"

void wiper::Start() {
    sapi1 = Wiper1 ? Wiper1->GetComponent<jl::Animator>() : nullptr;
    sapi2 = Wiper2 ? Wiper2->GetComponent<jl::Animator>() : nullptr;
}

// Before Start has run the animators are null, so only the flag and sound change.
void wiper::TombolWiper() {
    const bool wasRunning = isWiper;
    isWiper = !isWiper;
    if (sapi1) sapi1->SetEnabled(!wasRunning);
    if (sapi2) sapi2->SetEnabled(!wasRunning);
    if (Suara) Suara->SetActive(!wasRunning);
}

void wiper::Reflect(jl::TypeBuilder<wiper>& b) {
    b.Field("Wiper1", &wiper::Wiper1).Field("Wiper2", &wiper::Wiper2).Field("Suara", &wiper::Suara);
    b.Method("TombolWiper", &wiper::TombolWiper);
}
JL_REGISTER(wiper)
