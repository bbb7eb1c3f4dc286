// Strobe lamps: a flipbook in the lamp material's emission texture, tinted with changing
// colours, played as a looping list of animations while the lamp shows its lit material.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/scene.h"

// Frame order within a sprite sheet.
enum class TOrder { Order, PingPong, Random };
JL_ENUM_NAMES(TOrder, "Order", "PingPong", "Random")

// One animation of a lamp's list.
struct TAnimation {
    jl::Texture* AnimTexture = nullptr;  // an entry without a sheet ends the sequence
    TOrder FramesOrder = TOrder::Order;
    int PlayCount = 10;  // passes through the sheet
    int XTiles = 1;
    int YTiles = 1;
    float FPS = 10;  // an entry with 0 or less ends the sequence
    static void Reflect(jl::StructBuilder<TAnimation>& b);
};

class StroboLamp : public jl::Component {
    JL_COMPONENT(StroboLamp, jl::Component)
    std::vector<TAnimation> Animations;
    TAnimation anim;
    int animID = 0;
    jl::Material* mat = nullptr;      // this renderer's own copy, taken when the sequence starts
    jl::Texture* lastText = nullptr;  // the emission sheet the material has now

    void AnimationsStart();
    void AnimationsNext();
    jl::Routine AnimationPlay();

protected:
    void OnEnable() override { AnimationsStart(); }
    void OnDisable() override { StopCoroutine("AnimationPlay"); }
};

// Runs the strobe exactly while the lamp's renderer shows the lit material.
class ControlStrobo : public jl::Component {
    JL_COMPONENT(ControlStrobo, jl::Component)
    jl::Renderer* rend = nullptr;
    std::string shader1;  // the shader of the lamp's lit material
    StroboLamp* sapi = nullptr;

protected:
    void Start() override;
    void Update() override;
};
