// Draws the Draw2D queue over the scene: textured or plain quads (rotated about a pivot, filled
// horizontally, vertically or radially, clipped) and text lines from the text cache.
#pragma once

#include <epoxy/gl.h>

#include <span>
#include <vector>

#include "gl/gpu.h"
#include "platform/draw2d.h"

namespace jl::gl {

class UiRenderer {
public:
    explicit UiRenderer(GpuCache& gpu);
    ~UiRenderer();
    bool ok() const { return m_program != 0; }
    void Draw(std::span<const Draw2D::Item> items, int screenWidth, int screenHeight);
    int drawCalls() const { return m_drawCalls; }  // of the last Draw

private:
    struct Vert {
        Vec2 position, uv, local;
    };
    struct Batch {
        GLint first;
        GLsizei count;
        GLuint texture;
        Color color;
        int fill;
        float amount;
        int origin;
        bool clockwise;
        Rect clip;
    };
    void AddQuad(const QuadDraw& q);
    void AddText(const TextDraw& t);
    void Corners(Rect r, Vec4 uv, float rotation, Vec2 pivot);

    GpuCache& m_gpu;
    GLuint m_program = 0, m_vao = 0, m_vbo = 0;
    GLint m_screen = -1, m_color = -1, m_fill = -1, m_amount = -1, m_origin = -1, m_clockwise = -1;
    std::vector<Vert> m_verts;
    std::vector<Batch> m_batches;
    int m_drawCalls = 0;
};

}  // namespace jl::gl
