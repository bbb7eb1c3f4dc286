// Draws the Draw2D queue over the scene: textured or plain quads (rotated about a pivot, filled
// horizontally, vertically or radially, clipped) and text lines from the text cache.
//
// The whole queue goes into one vertex stream. Each quad carries its colour, fill and clip
// rectangle, so quads of one texture draw in one call; text lines are copied into an atlas,
// pictures of one size (most icons) into the layers of an array texture, and plain quads need no
// texture. A quad may join an earlier call of its texture when it overlaps
// nothing drawn in between, so the picture is the queue's, drawn in order. One texture per call
// keeps a fragment to one texture read (on a software renderer a choice of several would cost
// a read of each).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "gl/gpu.h"
#include "platform/draw2d.h"

namespace jl::text {
struct LinePicture;
}

namespace jl::gl {

class UiRenderer {
public:
    explicit UiRenderer(GpuCache& gpu);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    bool ok() const;
    void Draw(std::span<const Draw2D::Item> items, int screenWidth, int screenHeight);
    int drawCalls() const { return m_drawCalls; }  // of the last Draw
    // One draw per quad and every text line from a texture of its own: the plain way, which
    // the batched picture must match (tests compare the two).
    void SetPlain(bool plain) { m_plain = plain; }

private:
    struct Vert {
        Vec3 uv;  // z: the layer of an array texture
        Vec2 position, local;
        Color color;
        Vec4 clip;  // x0, y0, x1, y1 in whole pixels, y down
        Vec4 fill;  // method, amount, origin, clockwise
        float textured;  // 0: plain colour
    };
    // What a quad reads: a plain texture, a layer of an array texture, or nothing (texture 0).
    struct Source {
        GLuint texture = 0;
        bool array = false;
        float layer = 0;
        bool fill = false;  // a part of the quad is cut away
    };
    struct Batch {
        GLuint texture = 0;  // 0: none yet (plain quads only)
        bool array = false, fill = false;
        int firstQuad = 0;   // the first quad put in after it began
        int quads = 0, firstIndex = 0;
    };
    // Text lines copied into one texture, packed in shelves; when it is full it starts over.
    class LineAtlas {
    public:
        LineAtlas();
        ~LineAtlas();
        LineAtlas(const LineAtlas&) = delete;
        LineAtlas& operator=(const LineAtlas&) = delete;
        // Puts the line in (uploading it) unless it is there already; false when it does not fit.
        bool Hold(text::LinePicture& line);
        Vec4 UvOf(const text::LinePicture& line) const;
        void Clear();
        bool full() const { return m_full; }
        GLuint texture() const { return m_texture; }

    private:
        static constexpr int kWidth = 2048, kHeight = 1024, kGap = 1;
        GLuint m_texture = 0, m_fbo = 0;
        uint64_t m_generation = 0;
        int m_x = 0, m_y = 0, m_shelf = 0;
        bool m_full = false;
    };

    // Pictures of one size, repeat and filter as the layers of an array texture, each with its
    // own mipmaps as a texture of its own would have.
    class SpriteArrays {
    public:
        SpriteArrays() = default;
        ~SpriteArrays();
        SpriteArrays(const SpriteArrays&) = delete;
        SpriteArrays& operator=(const SpriteArrays&) = delete;
        // Uploads the picture when new or changed; false for what stays apart (render
        // textures, large pictures, full arrays).
        bool Find(const Texture& t, Source& out);

    private:
        static constexpr int kLayers = 64, kMaxSide = 256, kMaxArrays = 4;
        struct Array {
            int width, height;
            bool repeat, filter;
            GLuint texture;
            int layers;
        };
        struct Slot {
            uint64_t id;
            uint32_t version;
            int array, layer;
        };
        void Upload(const Texture& t, const Array& a, int layer);
        std::vector<Array> m_arrays;
        std::unordered_map<const Texture*, Slot> m_slots;
        std::vector<uint8_t> m_rows;  // a picture turned upside down for GL
    };

    bool Build(std::span<const Draw2D::Item> items, int w, int h);
    void AddQuad(const QuadDraw& q, int w, int h);
    void AddText(const TextDraw& t, int w, int h);
    Source SourceOf(const Texture* t);
    int BatchFor(const Source& source, const Vec4& bounds);
    bool DrawnAfter(int batch, const Vec4& bounds, int& budget) const;
    void Corners(Rect r, Vec4 uv, float rotation, Vec2 pivot, Vert style, const Source& source);
    void Flush(int w, int h);

    GpuCache& m_gpu;
    // By array texture (+1) and fill (+2).
    GLuint m_programs[4] = {};
    GLint m_screens[4] = {-1, -1, -1, -1};
    GLuint m_vao = 0, m_vbo = 0, m_ibo = 0;
    LineAtlas m_atlas;
    SpriteArrays m_sprites;
    std::vector<Vert> m_verts;         // four per quad, in the queue's order
    std::vector<int> m_quadBatch;      // per quad
    std::vector<Vec4> m_quadBounds;    // per quad: x0, y0, x1, y1 on screen, clip applied
    std::vector<Batch> m_batches;
    std::vector<int> m_cursor;         // per batch, while the indices are written
    std::vector<uint32_t> m_indices;   // two triangles per quad, grouped by batch
    bool m_plain = false;
    bool m_atlasStartedOver = false;  // in this frame: lines that still do not fit go alone
    int m_drawCalls = 0;
};

}  // namespace jl::gl
