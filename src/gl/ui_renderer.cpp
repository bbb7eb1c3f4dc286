#include "gl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gl/shaders.h"
#include "gl/text.h"

namespace jl::gl {

UiRenderer::UiRenderer(GpuCache& gpu) : m_gpu(gpu) {
    m_program = BuildProgram(shaders::kUi);
    if (!m_program) return;
    m_screen = glGetUniformLocation(m_program, "uScreen");
    m_color = glGetUniformLocation(m_program, "uColor");
    m_fill = glGetUniformLocation(m_program, "uFill");
    m_amount = glGetUniformLocation(m_program, "uAmount");
    m_origin = glGetUniformLocation(m_program, "uOrigin");
    m_clockwise = glGetUniformLocation(m_program, "uClockwise");
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vert));
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(i * sizeof(Vec2)));
    }
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    glDeleteProgram(m_program);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
}

// Two triangles of the rect turned clockwise (on screen) by rotation degrees about the pivot.
void UiRenderer::Corners(Rect r, Vec4 uv, float rotation, Vec2 pivot) {
    const Vec2 origin(r.x + pivot.x * r.w, r.y + pivot.y * r.h);
    const float c = std::cos(rotation * kDeg2Rad), s = std::sin(rotation * kDeg2Rad);
    Vert v[4];
    const Vec2 local[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 d = Vec2(r.x + local[i].x * r.w, r.y + local[i].y * r.h) - origin;
        v[i].position = origin + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
        v[i].uv = {uv.x + (uv.z - uv.x) * local[i].x, uv.y + (uv.w - uv.y) * local[i].y};
        v[i].local = local[i];
    }
    m_verts.insert(m_verts.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

void UiRenderer::AddQuad(const QuadDraw& q) {
    const auto first = static_cast<GLint>(m_verts.size());
    Corners(q.rect, q.uv, q.rotation, q.pivot);
    m_batches.push_back({first, 6, m_gpu.TextureOf(q.texture), q.color, static_cast<int>(q.fill),
                         Clamp01(q.fillAmount), q.fillOrigin, q.fillClockwise, q.clip});
}

void UiRenderer::AddText(const TextDraw& t) {
    const std::string_view all = t.text;
    const auto count = static_cast<float>(std::count(all.begin(), all.end(), '\n') + 1);
    const float lineH = static_cast<float>(text::LineHeight(t.size, t.bold));
    const float total = lineH * count;
    const int a = static_cast<int>(t.align);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float y = t.rect.y + (t.rect.h - total) * 0.5f * static_cast<float>(row);
    for (size_t begin = 0; begin <= all.size();) {
        size_t end = all.find('\n', begin);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        begin = end + 1;
        if (const Texture* tex = text::Line(line, t.size, t.bold)) {
            const auto w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
            const float x = t.rect.x + (t.rect.w - w) * 0.5f * static_cast<float>(column);
            const auto first = static_cast<GLint>(m_verts.size());
            // Whole pixels keep the glyphs sharp.
            Corners({std::round(x), std::round(y), w, h}, {0, 0, 1, 1}, 0, {0, 0});
            m_batches.push_back({first, 6, m_gpu.TextureOf(tex), t.color, 0, 1, 0, true, t.clip});
        }
        y += lineH;
    }
}

void UiRenderer::Draw(std::span<const Draw2D::Item> items, int w, int h) {
    m_drawCalls = 0;
    if (!ok() || items.empty()) return;
    m_verts.clear();
    m_batches.clear();
    for (const Draw2D::Item& item : items) {
        if (item.isText)
            AddText(item.text);
        else
            AddQuad(item.quad);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform2f(m_screen, static_cast<float>(w), static_cast<float>(h));
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_verts.size() * sizeof(Vert)),
                 m_verts.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : m_batches) {
        const Rect& c = b.clip;
        const bool clipped = c.x > 0 || c.y > 0 || c.x + c.w < static_cast<float>(w) ||
                             c.y + c.h < static_cast<float>(h);
        if (clipped) {
            const int x0 = std::max(0, static_cast<int>(std::floor(c.x)));
            const int y0 = std::max(0, static_cast<int>(std::floor(c.y)));
            const int x1 = std::min(w, static_cast<int>(std::ceil(c.x + c.w)));
            const int y1 = std::min(h, static_cast<int>(std::ceil(c.y + c.h)));
            if (x1 <= x0 || y1 <= y0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, h - y1, x1 - x0, y1 - y0);  // GL counts rows from the bottom
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glUniform4fv(m_color, 1, &b.color.x);
        glUniform1i(m_fill, b.fill);
        glUniform1f(m_amount, b.amount);
        glUniform1i(m_origin, b.origin);
        glUniform1f(m_clockwise, b.clockwise ? 1.0f : 0.0f);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++m_drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace jl::gl
