#include "gl/text.h"

#include <SDL_ttf.h>

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "gl/backend.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"

namespace jl::text {
namespace {

constexpr int kKeepFrames = 120;

int PixelSize(float size) {
    return std::clamp(static_cast<int>(std::lround(size)), 1, 512);
}

// The packaged font file's bytes, read once; SDL_ttf reads from them for as long as a font lives.
const std::string* FontBytes(bool bold) {
    static std::optional<std::string> bytes[2];
    static bool read[2] = {false, false};
    if (!read[bold]) {
        read[bold] = true;
        const std::string file = bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf";
        std::string why;
        bytes[bold] = Assets::Read(file, Assets::kMaxFileBytes, &why);
        if (!bytes[bold]) LogError("text: font {} {} (under {})", file, why, Assets::Root());
    }
    return bytes[bold] ? &*bytes[bold] : nullptr;
}

TTF_Font* Font(int px, bool bold) {
    static std::map<std::pair<int, bool>, TTF_Font*> fonts;
    static bool failed[2] = {false, false};
    if (auto it = fonts.find({px, bold}); it != fonts.end()) return it->second;
    if (failed[bold]) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        LogError("text: SDL_ttf cannot start: {}", TTF_GetError());
        failed[0] = failed[1] = true;
        return nullptr;
    }
    const std::string* bytes = FontBytes(bold);
    TTF_Font* f = nullptr;
    if (bytes) {
        f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())),
                           1, px);
        if (!f) LogError("text: the packaged font cannot be opened: {}", TTF_GetError());
    }
    if (!f) {
        failed[bold] = true;
        return nullptr;
    }
    fonts[{px, bold}] = f;
    return f;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

struct CachedLine {
    std::unique_ptr<Texture> texture;
    LinePicture picture;
    int lastUsed = 0;
};

using LineCache = std::map<std::string, CachedLine>;

LineCache& Cache() {
    static LineCache cache;
    return cache;
}

// Lines dropped from the cache keep their node, key and picture for the next new line: a speed
// or a clock on the screen draws a new line every few moments, and takes no allocation for it
// once the cache has held as many lines as are drawn at a time.
std::vector<LineCache::node_type>& SpareLines() {
    static std::vector<LineCache::node_type> spares;
    return spares;
}

// The cache's entry for a new line, its picture copied from the surface: a spare one when there
// is one. Null when the surface cannot be copied.
CachedLine* NewEntry(LineCache& cache, const std::string& key, SDL_Surface* s) {
    std::vector<LineCache::node_type>& spares = SpareLines();
    if (spares.empty()) {
        std::unique_ptr<Texture> t = backend::TextureFromSurface(s);
        if (!t) return nullptr;
        CachedLine& entry = cache[key];
        entry.texture = std::move(t);
        return &entry;
    }
    LineCache::node_type& node = spares.back();
    if (!backend::CopySurface(s, *node.mapped().texture)) return nullptr;
    node.key() = key;
    CachedLine* entry = &cache.insert(std::move(node)).position->second;
    spares.pop_back();
    return entry;
}

}  // namespace

int LineHeight(float size, bool bold) {
    TTF_Font* f = Font(PixelSize(size), bold);
    return f ? TTF_FontLineSkip(f) : static_cast<int>(std::lround(PixelSize(size) * 1.2f));
}

Vec2 Measure(const std::string& text, float size, bool bold) {
    const std::vector<std::string> lines = SplitLines(text);
    TTF_Font* f = Font(PixelSize(size), bold);
    float width = 0;
    for (const std::string& line : lines) {
        int w = 0, h = 0;
        if (f && !line.empty())
            TTF_SizeUTF8(f, line.c_str(), &w, &h);
        else if (!f)  // a rough guess keeps layouts usable without a font
            w = static_cast<int>(
                std::lround(0.55f * PixelSize(size) * static_cast<float>(line.size())));
        width = std::max(width, static_cast<float>(w));
    }
    return {width, static_cast<float>(LineHeight(size, bold) * static_cast<int>(lines.size()))};
}

LinePicture* Line(std::string_view line, float size, bool bold) {
    if (line.empty()) return nullptr;
    const int px = PixelSize(size);
    // The key is put together in storage kept between calls: a line already drawn costs no
    // allocation.
    static std::string key;
    key.clear();
    key += std::to_string(px);  // short: within the string's own buffer
    key += bold ? "b:" : ":";
    key += line;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) {
        it->second.lastUsed = Time::frameCount();
        return &it->second.picture;
    }
    TTF_Font* f = Font(px, bold);
    if (!f) return nullptr;
    // The key ends with the line, and so holds it with the terminating zero SDL_ttf wants.
    const char* text = key.c_str() + (key.size() - line.size());
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text, SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    CachedLine* entry = NewEntry(cache, key, s);
    SDL_FreeSurface(s);
    if (!entry) return nullptr;
    entry->texture->repeat = false;
    entry->picture = {entry->texture.get()};
    entry->lastUsed = Time::frameCount();
    return &entry->picture;
}

void EvictUnused() {
    const int now = Time::frameCount();
    LineCache& cache = Cache();
    std::vector<LineCache::node_type>& spares = SpareLines();
    for (auto it = cache.begin(); it != cache.end();) {
        const auto next = std::next(it);
        if (now - it->second.lastUsed > kKeepFrames || now < it->second.lastUsed)
            spares.push_back(cache.extract(it));
        it = next;
    }
}

}  // namespace jl::text
