#include "gl/text.h"

#include <SDL_ttf.h>

#include <cmath>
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

std::map<std::string, CachedLine>& Cache() {
    static std::map<std::string, CachedLine> cache;
    return cache;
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
    const std::string text(line);
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    std::unique_ptr<Texture> t = backend::TextureFromSurface(s);
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    t->repeat = false;
    CachedLine& entry = cache[key];
    entry.picture = {t.get()};
    entry.texture = std::move(t);
    entry.lastUsed = Time::frameCount();
    return &entry.picture;
}

void EvictUnused() {
    const int now = Time::frameCount();
    std::erase_if(Cache(), [now](const auto& e) {
        return now - e.second.lastUsed > kKeepFrames || now < e.second.lastUsed;
    });
}

}  // namespace jl::text
