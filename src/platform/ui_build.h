// Small helpers for screens that the back-ends build from interface components by code (the
// file browser, the picture preview): rectangles placed from a parent's top-left corner, texts,
// pictures and buttons bound to an operation of a component.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/ui.h"

namespace jl::ui_build {

// A child of parent whose rectangle is x, y (down) from the parent's top-left, w × h in size.
GameObject* Box(Transform& parent, const std::string& name, float x, float y, float w, float h);
// Fills its parent.
GameObject* Fill(Transform& parent, const std::string& name);

Image* AddImage(GameObject& o, Color color, const std::string& sprite = "",
                bool raycastTarget = false);
Text* AddText(GameObject& o, const std::string& text, float size, TextAlign align,
              Color color = Color(1));
// A button calling target's operation by name (with arg when it is not empty).
Button* AddButton(GameObject& o, GameObject& target, const std::string& method, Arg arg = {});

// The look the screens built by code share.
inline const Color kPanelColor{0.086f, 0.125f, 0.165f, 0.98f};
inline const Color kButtonColor{0.165f, 0.23f, 0.3f, 1};
inline const Color kDimColor{0.62f, 0.68f, 0.74f, 1};

// A button of that look: a picture of an icon in the middle, or a label.
GameObject* IconButton(Transform& parent, GameObject& target, const std::string& method,
                       const std::string& icon, float x, float y, float w, float h, Arg arg = {});
GameObject* TextButton(Transform& parent, GameObject& target, const std::string& method,
                       const std::string& label, float x, float y, float w, float h,
                       Color color = kButtonColor);

// A dialog on screen's canvas: a backdrop that takes every press meant for what lies below,
// and a centred panel of w × h with a bold title and a close button calling closeMethod.
struct Dialog {
    Transform* panel;
    Text* title;
};
Dialog BuildDialog(GameObject& screen, float w, float h, const std::string& title,
                   const std::string& closeMethod);

// The text shortened with "…" at its end (or in its middle) to fit width at the size.
std::string Ellipsize(const std::string& text, float size, float width, bool bold = false,
                      bool middle = false);

}  // namespace jl::ui_build
