// The interface of the RenderTest scene: a text and a half-filled picture drawn with Draw2D.
#pragma once

#include <string>

#include "platform/draw2d.h"
#include "platform/scene.h"

namespace jl {

class Texture;

class RenderTestOverlay : public Component {
    JL_COMPONENT(RenderTestOverlay, Component)
    std::string text = "Jalan";
    Texture* picture = nullptr;
    float fillAmount = 0.5f;

    Rect textRect() const { return {20, 20, 600, 60}; }
    Rect pictureRect() const;  // 400 × 40 at the bottom left

protected:
    void Update() override;
};

}  // namespace jl
