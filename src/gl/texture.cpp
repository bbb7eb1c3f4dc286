// Pictures: decoding PNG and JPEG files (packaged or picked by the player) and saving captures.
// A picked file is untrusted, so its dimensions are read from the header and checked before
// anything is decoded: a tiny file can claim a picture that would take gigabytes.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "gl/backend.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace jl {
namespace {

constexpr int kMaxSide = 8192;
// Two sides of 8192 give exactly this many pixels, so the limit starts to bite only if kMaxSide is
// raised. At four bytes a pixel it comes to 256 MiB.
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;
// Checked by LoadFile before it allocates; it also keeps the size within the int that Decode
// passes to SDL.
constexpr std::streamoff kMaxFileBytes = 256LL * 1024 * 1024;

enum class Format { Png, Jpeg };

// Sizes as the file claims them, not yet checked. 64 bits hold PNG's unsigned 32-bit fields
// without turning negative.
struct Header {
    Format format;
    int64_t width = 0;
    int64_t height = 0;
};

// Takes at most four bytes, and the caller makes sure they exist: 0x01 0x00 gives 256.
uint32_t BigEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::optional<Header> PngHeader(const std::vector<uint8_t>& d) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature, the length and type of the first chunk, and the width and
    // height read below.
    if (d.size() < 24 || !std::equal(kSig, kSig + 8, d.begin())) return std::nullopt;
    if (std::string(d.begin() + 12, d.begin() + 16) != "IHDR") return std::nullopt;
    return Header{Format::Png, BigEndian(&d[16], 4), BigEndian(&d[20], 4)};
}

// Whether the chunks up to the end of the image data lie inside the file. The PNG decoder reads
// on past the end of a cut-short file for as long as a chunk claims to run (seconds for a claim
// of a hundred kilobytes in a file of a hundred bytes), though such a file cannot decode; a
// trailer cut after the image data is left to the decoder, which does not need it.
bool PngChunksFit(const std::vector<uint8_t>& d) {
    bool image = false;
    for (size_t p = 8; p + 8 <= d.size();) {
        // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte checksum: IHDR at 8
        // with 13 data bytes ends at 33. The sum is 64 bits wide so that the largest claimed
        // length cannot wrap round and seem to fit.
        const uint64_t end = p + 12 + uint64_t{BigEndian(&d[p], 4)};
        const bool data = std::equal(&d[p + 4], &d[p + 8], "IDAT");
        // An overrun is tolerated only after a complete IDAT chunk, and only when the chunk that
        // overruns is not image data itself.
        if (end > d.size()) return image && !data;
        if (std::equal(&d[p + 4], &d[p + 8], "IEND")) break;
        image = image || data;
        p = static_cast<size_t>(end);
    }
    return true;
}

// Walks the JPEG segments up to the first frame header (SOFn), which holds the size.
std::optional<Header> JpegHeader(const std::vector<uint8_t>& d) {
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return std::nullopt;
    size_t p = 2;
    while (p + 4 <= d.size()) {
        if (d[p] != 0xFF) return std::nullopt;
        const uint8_t marker = d[p + 1];
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            p += 2;
            continue;
        }
        const uint32_t length = BigEndian(&d[p + 2], 2);
        // C4, C8 and CC lie within the SOF range but mark Huffman tables, a reserved code and
        // arithmetic coding settings, so they carry no size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (p + 9 > d.size() || length < 7) return std::nullopt;
            // After the marker, length and precision byte, JPEG stores the height before the
            // width.
            return Header{Format::Jpeg, BigEndian(&d[p + 7], 2), BigEndian(&d[p + 5], 2)};
        }
        // Past the start of scan comes compressed data that cannot be walked as segments. A length
        // counts its own two bytes, so less than 2 is malformed.
        if (marker == 0xD9 || marker == 0xDA || length < 2) return std::nullopt;  // no frame
        // The marker's two bytes are not part of the length: a length of 16 moves on by 18.
        p += 2 + length;
    }
    return std::nullopt;
}


// Lowers the case of its own copy of s, so the suffix must be given in lower case.
bool EndsWith(std::string s, std::string_view suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

// Replaces the size and pixels of t, reusing its storage where it is large enough, and raises
// version to show the change. The caller keeps ownership of decoded. If the conversion fails, t is
// left as it was.
bool backend::CopySurface(SDL_Surface* decoded, Texture& t) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    t.width = rgba->w;
    t.height = rgba->h;
    t.pixels.resize(static_cast<size_t>(t.width) * t.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < t.height; ++y) {
        // Rows are copied one by one because a surface's pitch may be larger than width * 4, while
        // the texture's rows are packed tightly.
        const auto* row =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + t.width * 4, t.pixels.begin() + static_cast<size_t>(y) * t.width * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    ++t.version;
    return true;
}

std::unique_ptr<Texture> backend::TextureFromSurface(SDL_Surface* decoded) {
    auto t = std::make_unique<Texture>();
    if (!CopySurface(decoded, *t)) return nullptr;
    return t;
}

// Outside the picture, or when the pixel storage is too small for the stated size, the answer is
// Color(0).
Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height ||
        pixels.size() < static_cast<size_t>(width) * height * 4)
        return Color(0);
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Changes nothing when the storage is already full size; otherwise the missing pixels are
    // added as zeros, so the write below stays in bounds.
    pixels.resize(static_cast<size_t>(width) * height * 4);
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    for (int i = 0; i < 4; ++i) p[i] = ToByte(c[i]);
    ++version;
}

std::unique_ptr<Texture> Texture::Solid(Color c, int w, int h) {
    auto t = std::make_unique<Texture>();
    t->width = std::max(w, 1);
    t->height = std::max(h, 1);
    t->pixels.resize(static_cast<size_t>(t->width) * t->height * 4);
    for (size_t i = 0; i < t->pixels.size(); ++i) t->pixels[i] = ToByte(c[static_cast<int>(i % 4)]);
    return t;
}

std::unique_ptr<Texture> Texture::LoadFile(const std::string& path) {
    // Opened at the end, so that tellg gives the file's size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        LogError("picture '{}': cannot be opened", path);
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    if (size > kMaxFileBytes) {
        LogError("picture '{}': the file of {} bytes is too large", path,
                 static_cast<int64_t>(size));
        return nullptr;
    }
    // tellg reports failure as -1, which becomes an empty buffer here and is then turned down by
    // Decode as no picture.
    std::vector<uint8_t> data(static_cast<size_t>(std::max<std::streamoff>(size, 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return Decode(data, path);
}

std::unique_ptr<Texture> Texture::Decode(const std::vector<uint8_t>& data,
                                         const std::string& path) {
    std::optional<Header> header = PngHeader(data);
    if (!header) header = JpegHeader(data);
    if (!header) {
        LogError("picture '{}': not a PNG or JPEG picture", path);
        return nullptr;
    }
    // The sides are tested before the product, so the multiplication sees values of at most 8192
    // and cannot overflow. A JPEG may state a height of 0; that is refused too.
    if (header->width <= 0 || header->height <= 0 || header->width > kMaxSide ||
        header->height > kMaxSide || header->width * header->height > kMaxPixels) {
        LogError("picture '{}': {}x{} pixels is refused (at most {}x{})", path, header->width,
                 header->height, kMaxSide, kMaxSide);
        return nullptr;
    }
    if (header->format == Format::Png && !PngChunksFit(data)) {
        LogError("picture '{}': the PNG file is cut short", path);
        return nullptr;
    }
    // SDL reads straight from data without copying, so data has to outlive the decoding. The image
    // loaders leave the stream open, hence the close after them.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    SDL_Surface* s = header->format == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!s) {
        LogError("picture '{}': cannot be decoded: {}", path, IMG_GetError());
        return nullptr;
    }
    std::unique_ptr<Texture> t;
    // The limits were checked against the header, so a surface of another size is not accepted.
    if (s->w == header->width && s->h == header->height) t = backend::TextureFromSurface(s);
    SDL_FreeSurface(s);
    if (!t) LogError("picture '{}': cannot be decoded", path);
    return t;
}

// Wraps the pixels in a surface without copying them; freeing that surface leaves them with the
// texture. A path ending in .jpg or .jpeg, in either case, is saved as JPEG at quality 90, and any
// other name as PNG.
bool SaveTextureFile(const Texture& t, const std::string& path) {
    if (t.width <= 0 || t.height <= 0 ||
        t.pixels.size() < static_cast<size_t>(t.width) * t.height * 4) {
        LogError("saving '{}': the picture is empty", path);
        return false;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.pixels.data()), t.width, t.height,
                                           32, t.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        LogError("saving '{}': {}", path, SDL_GetError());
        return false;
    }
    const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    const int rc = jpeg ? IMG_SaveJPG(s, path.c_str(), 90) : IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        LogError("saving '{}': {}", path, IMG_GetError());
        return false;
    }
    return true;
}

namespace {

// {"width": 256, "height": 256}
std::unique_ptr<Asset> LoadRenderTextureFile(const std::string& file, const std::string& text) {
    try {
        const Json doc = Json::parse(text);
        // A missing key yields a null value, which fails the integer test below, while a document
        // that is not an object throws and is reported as malformed.
        const Json w = doc.value("width", Json()), h = doc.value("height", Json());
        if (w.is_number_integer() && h.is_number_integer() && w.get<int>() >= 1 &&
            h.get<int>() >= 1 && w.get<int>() <= 4096 && h.get<int>() <= 4096)
            return std::make_unique<RenderTexture>(w.get<int>(), h.get<int>());
        LogError("render texture '{}': needs whole \"width\" and \"height\" of 1 to 4096", file);
    } catch (const Json::exception& e) {
        LogError("render texture '{}': malformed JSON: {}", file, e.what());
    }
    return nullptr;
}

// The value is just a vehicle: initialising it registers the loader during static initialisation.
const bool g_textureLoader = [] {
    Assets::RegisterLoader(typeid(Texture), {".png", ".jpg", ".rt.json"},
                           [](const AssetFile& f) -> std::unique_ptr<Asset> {
                               // A render texture's file holds a JSON description, not image data,
                               // so it must be told apart before Decode sees it.
                               if (EndsWith(f.name, ".rt.json"))
                                   return LoadRenderTextureFile(f.path, f.bytes);
                               return Texture::Decode({f.bytes.begin(), f.bytes.end()}, f.path);
                           });
    return true;
}();

}  // namespace
}  // namespace jl
