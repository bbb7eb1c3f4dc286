/*
 * Small scene components that work independently of each other and share no state of their own.
 * Several do their work once in Start, while the label, the driver figure and the spinning prop
 * keep changing as the scene runs. References that are not set are skipped, so a partly filled
 * component does nothing for the missing piece.
 */
#include "world/props.h"

#include <algorithm>
#include <string>

#include "platform/input.h"
#include "platform/time.h"

void Blinker::FlashLabel() {
    if (flashing_Label) flashing_Label->SetActive(!flashing_Label->activeSelf());
}

void Blinker::Reflect(jl::TypeBuilder<Blinker>& b) {
    b.Field("flashing_Label", &Blinker::flashing_Label).Field("waktu", &Blinker::waktu);
    // The repeating timer set up in Start refers to this method by the same string.
    b.Method("FlashLabel", &Blinker::FlashLabel);
}
JL_REGISTER(Blinker)

void RandomImage::Start() {
    auto* image = GetComponent<jl::Image>();
    // A picture that did not load was logged where the scene names it and is left out of the
    // draw: shown, it would be a blank white box.
    const auto loaded = static_cast<int>(std::count_if(sprites.begin(), sprites.end(), [](const jl::Texture* t) { return t; }));
    // With nothing loaded the image keeps its present picture, and the draw below is not made from
    // an empty range.
    if (!image || loaded == 0) return;
    // The draw counts loaded pictures only. For the list A, null, B there are two; a pick of 1
    // drops to 0 at A, passes over the null without counting, and selects B. After that the pick
    // is negative, so nothing later matches.
    int pick = jl::Random::Range(0, loaded);
    for (jl::Texture* sprite : sprites)
        if (sprite && pick-- == 0) image->sprite = sprite;
}

void RandomImage::Reflect(jl::TypeBuilder<RandomImage>& b) {
    b.Field("sprites", &RandomImage::sprites);
}
JL_REGISTER(RandomImage)

void RandomTextureAI::Start() {
    // The upper bound is excluded, so the number runs from 0 to 49.
    const int n = jl::Random::Range(0, 50);
    // A missing picture leaves the material without a main texture rather than the old one.
    jl::Texture* livery = jl::Assets::Load<jl::Texture>("Livery/Livery-" + std::to_string(n));
    if (vehicleMaterial) vehicleMaterial->mainTexture = livery;
}

void RandomTextureAI::Reflect(jl::TypeBuilder<RandomTextureAI>& b) {
    b.Field("vehicleMaterial", &RandomTextureAI::vehicleMaterial);
}
JL_REGISTER(RandomTextureAI)

void Arrow::Reflect(jl::TypeBuilder<Arrow>&) {}
JL_REGISTER(Arrow)

void DriverControllerScript::Start() {
    // An animator assigned in the scene takes precedence over the one on this object.
    if (!animator) animator = GetComponent<jl::Animator>();
}

void DriverControllerScript::Update() {
    // Full left is 0, straight ahead 0.5, full right 1 on the steering blend.
    if (animator) animator->SetFloat("Steer", (jl::Input::GetAxis("Horizontal") + 1) * 0.5f);
}

void DriverControllerScript::Reflect(jl::TypeBuilder<DriverControllerScript>& b) {
    b.Field("animator", &DriverControllerScript::animator);
}
JL_REGISTER(DriverControllerScript)

void RotateGameObject::FixedUpdate() {
    // Scaling by the time step makes the speeds degrees per second: 90 over a 0.02 s step turns
    // 1.8 degrees.
    const jl::Vec3 step = jl::Vec3(rot_speed_x, rot_speed_y, rot_speed_z) * jl::Time::deltaTime();
    transform().Rotate(step, local ? jl::Space::Self : jl::Space::World);
}

void RotateGameObject::Reflect(jl::TypeBuilder<RotateGameObject>& b) {
    b.Field("rot_speed_x", &RotateGameObject::rot_speed_x)
        .Field("rot_speed_y", &RotateGameObject::rot_speed_y)
        .Field("rot_speed_z", &RotateGameObject::rot_speed_z)
        .Field("local", &RotateGameObject::local);
}
JL_REGISTER(RotateGameObject)

void IgnoreCollisions::Start() {
    // The pairs are made once, with the single collider found here; entries added to the list
    // afterwards have no effect.
    auto* own = GetComponent<jl::Collider>();
    if (!own) return;
    for (jl::Collider* other : ignoreCollisionWith)
        if (other) jl::Physics::IgnoreCollision(*own, *other);
}

void IgnoreCollisions::Reflect(jl::TypeBuilder<IgnoreCollisions>& b) {
    b.Field("ignoreCollisionWith", &IgnoreCollisions::ignoreCollisionWith);
}
JL_REGISTER(IgnoreCollisions)
