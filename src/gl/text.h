// Text with SDL_ttf and the DejaVu fonts: measuring (headless too) and lines rasterised to
// cached textures, white on clear, for the interface renderer to tint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace jl {
class Texture;
}

namespace jl::text {

Vec2 Measure(const std::string& text, float size, bool bold);
int LineHeight(float size, bool bold);
// A cached line: its picture, and where an interface atlas holds a copy of it (the atlas
// fills these in; a generation it no longer has means "not there").
struct LinePicture {
    const Texture* texture = nullptr;
    int atlasX = 0, atlasY = 0;
    uint64_t atlasGeneration = 0;
};
// Null for an empty line or without a font. Valid until EvictUnused drops it.
LinePicture* Line(std::string_view line, float size, bool bold);
// Forgets lines not drawn in the last frames (texts that change every frame would pile up).
void EvictUnused();

}  // namespace jl::text
