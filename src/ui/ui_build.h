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

// The text shortened with "…" at its end (or in its middle) to fit width at the size.
std::string Ellipsize(const std::string& text, float size, float width, bool bold = false,
                      bool middle = false);

}  // namespace jl::ui_build
