// Immediate 2D drawing in screen pixels (origin top-left), queued during a frame and drawn over
// the scene in the RenderUI phase in call order. The user interface draws itself through this;
// the GL back-end renders it (headless engines simply drop the queue).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace jl {

class Texture;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };

struct QuadDraw {
    Rect rect;
    Color color{1};
    const Texture* texture = nullptr;  // null: plain colour
    Vec4 uv{0, 0, 1, 1};               // u0, v0, u1, v1 (v from the top)
    float rotation = 0;                // degrees, clockwise on screen, about pivot
    Vec2 pivot{0.5f, 0.5f};            // in the rect, 0…1
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;              // 0…1
    int fillOrigin = 0;                // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top;
                                       // Radial360: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    Rect clip{0, 0, 1e9f, 1e9f};
};

struct TextDraw {
    Rect rect;
    std::string text;  // UTF-8; '\n' breaks lines
    float size = 24;   // pixels
    Color color{1};
    TextAlign align = TextAlign::MiddleCenter;
    bool bold = false;
    Rect clip{0, 0, 1e9f, 1e9f};
};

struct Draw2D {
    static void Quad(const QuadDraw& q);
    static void Text(const TextDraw& t);
    // The same with the text given apart (style.text is not read): a caller that keeps its
    // text needs no copy of its own.
    static void Text(const TextDraw& style, std::string_view text);
    static Vec2 MeasureText(const std::string& text, float size, bool bold = false);
    // The queue of this frame (the renderer drains it; tests read it).
    struct Item {
        bool isText;
        QuadDraw quad;
        TextDraw text;
    };
    static std::span<const Item> queued();
    static void Clear();
};

}  // namespace jl
