// Small building blocks of the scenes: a blinking label, a random picture, a random traffic
// livery, a marker that turns itself around, a driver figure steering with the input, a spinning
// prop and a collider that ignores some others.
#pragma once

#include <vector>

#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

class Blinker : public jl::Component {
    JL_COMPONENT(Blinker, jl::Component)
    jl::GameObject* flashing_Label = nullptr;
    float waktu = 0.5f;  // seconds between toggles

    void FlashLabel();

protected:
    void Start() override { InvokeRepeating("FlashLabel", 0, waktu); }
};

// Shows one of its pictures, drawn at random, on the image of its object; pictures that did not
// load are left out.
class RandomImage : public jl::Component {
    JL_COMPONENT(RandomImage, jl::Component)
    std::vector<jl::Texture*> sprites;

protected:
    void Start() override;
};

// Puts one of the packaged liveries on a traffic vehicle's (shared) body material.
class RandomTextureAI : public jl::Component {
    JL_COMPONENT(RandomTextureAI, jl::Component)
    jl::Material* vehicleMaterial = nullptr;

protected:
    void Start() override;
};

class Arrow : public jl::Component {
    JL_COMPONENT(Arrow, jl::Component)

protected:
    void Start() override { transform().Rotate(jl::kUp, 180.0f, jl::Space::Self); }
};

// A driver figure whose steering pose follows the "Horizontal" input axis.
class DriverControllerScript : public jl::Component {
    JL_COMPONENT(DriverControllerScript, jl::Component)
    jl::Animator* animator = nullptr;

protected:
    void Start() override;
    void Update() override;
};

class RotateGameObject : public jl::Component {
    JL_COMPONENT(RotateGameObject, jl::Component)
    float rot_speed_x = 0;  // degrees per second
    float rot_speed_y = 0;
    float rot_speed_z = 0;
    bool local = false;  // about the object's own axes instead of the world's

protected:
    void FixedUpdate() override;
};

class IgnoreCollisions : public jl::Component {
    JL_COMPONENT(IgnoreCollisions, jl::Component)
    std::vector<jl::Collider*> ignoreCollisionWith;

protected:
    void Start() override;
};
