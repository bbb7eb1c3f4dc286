/*
 * Switches between seven customisation tabs: each Tombol handler passes its own panel to Show,
 * which sets the active state of all seven.
 */
#include "garage/custom_car.h"

#include "platform/reflect.h"

void CustomCar::Show(jl::GameObject* tab) {
    // The match is by pointer. A handler whose own panel is unset passes null, which equals none
    // of the panels tested, so the others are all hidden.
    for (jl::GameObject* t : {Livery, FrontBumper, RearBumper, SideSkirt, Spoiler, Rims, Camber})
        if (t) t->SetActive(t == tab);
}

void CustomCar::Reflect(jl::TypeBuilder<CustomCar>& b) {
    b.Field("Livery", &CustomCar::Livery)
        .Field("FrontBumper", &CustomCar::FrontBumper)
        .Field("RearBumper", &CustomCar::RearBumper)
        .Field("SideSkirt", &CustomCar::SideSkirt)
        .Field("Spoiler", &CustomCar::Spoiler)
        .Field("Rims", &CustomCar::Rims)
        .Field("Camber", &CustomCar::Camber);
    b.Method("TombolLivery", &CustomCar::TombolLivery)
        .Method("TombolFrontBumper", &CustomCar::TombolFrontBumper)
        .Method("TombolRearBumper", &CustomCar::TombolRearBumper)
        .Method("TombolSideSkirt", &CustomCar::TombolSideSkirt)
        .Method("TombolSpoiler", &CustomCar::TombolSpoiler)
        .Method("TombolRims", &CustomCar::TombolRims)
        .Method("TombolCamber", &CustomCar::TombolCamber);
}
JL_REGISTER(CustomCar)
