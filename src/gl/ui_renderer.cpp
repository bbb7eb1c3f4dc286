#include "gl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gl/shaders.h"
#include "gl/text.h"

namespace jl::gl {
namespace {

constexpr Vec4 kWhole{0, 0, 1, 1};
// How far back a quad looks for a call it may join: batches, and quads tested on the way (keeps
// a long queue linear).
constexpr int kLookBack = 16, kLookBackQuads = 256;

bool Intersect(const Vec4& a, const Vec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// The clip rectangle in whole pixels inside the screen (as a scissor box would be); false when
// nothing of it is left.
bool ClipBounds(const Rect& c, int w, int h, Vec4& out) {
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    out = {std::clamp(std::floor(c.x), 0.0f, fw), std::clamp(std::floor(c.y), 0.0f, fh),
           std::clamp(std::ceil(c.x + c.w), 0.0f, fw), std::clamp(std::ceil(c.y + c.h), 0.0f, fh)};
    return out.z > out.x && out.w > out.y;
}

}  // namespace

// --- the text lines' atlas ---

UiRenderer::LineAtlas::LineAtlas() {
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Lines are drawn pixel for pixel, so no mipmaps; the gap keeps neighbours apart.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_fbo);
    Clear();
}

UiRenderer::LineAtlas::~LineAtlas() {
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteTextures(1, &m_texture);
}

// Starts empty and clear (gaps included) under a generation no line has seen.
void UiRenderer::LineAtlas::Clear() {
    static uint64_t s_generations = 0;
    m_generation = ++s_generations;
    m_x = m_y = m_shelf = 0;
    m_full = false;
    // Rare (start-up, a full atlas): the state the clear changes is put back as it was.
    GLint previous = 0, viewport[4];
    GLfloat colour[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

bool UiRenderer::LineAtlas::Hold(text::LinePicture& line) {
    if (line.atlasGeneration == m_generation) return true;
    const Texture& t = *line.texture;
    if (m_full || t.width > kWidth || t.height > kHeight) return false;
    if (m_x + t.width > kWidth) {  // next shelf
        m_y += m_shelf + kGap;
        m_x = m_shelf = 0;
    }
    if (m_y + t.height > kHeight) {
        m_full = true;
        return false;
    }
    line.atlasX = m_x;
    line.atlasY = m_y;
    line.atlasGeneration = m_generation;
    m_x += t.width + kGap;
    m_shelf = std::max(m_shelf, t.height);
    // The line's first row goes to the atlas's row atlasY: UvOf counts v from that end.
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, line.atlasX, line.atlasY, t.width, t.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, t.pixels.data());
    return true;
}

// The shader reads row 1 - v, as for pictures uploaded bottom row first.
Vec4 UiRenderer::LineAtlas::UvOf(const text::LinePicture& line) const {
    const auto x = static_cast<float>(line.atlasX), y = static_cast<float>(line.atlasY);
    const auto w = static_cast<float>(line.texture->width);
    const auto h = static_cast<float>(line.texture->height);
    return {x / kWidth, 1 - y / kHeight, (x + w) / kWidth, 1 - (y + h) / kHeight};
}

// --- pictures of one size in array textures ---

UiRenderer::SpriteArrays::~SpriteArrays() {
    for (const Array& a : m_arrays) glDeleteTextures(1, &a.texture);
}

bool UiRenderer::SpriteArrays::Find(const Texture& t, Source& out) {
    // A render texture's pixels are on the GPU only, so it never passes the size check.
    if (t.width <= 0 || t.height <= 0 || t.width > kMaxSide || t.height > kMaxSide ||
        t.pixels.size() < static_cast<size_t>(t.width) * t.height * 4)
        return false;
    auto holds = [&t](const Array& a) {
        return a.width == t.width && a.height == t.height && a.repeat == t.repeat &&
               a.filter == t.filter;
    };
    if (auto it = m_slots.find(&t); it != m_slots.end() && it->second.id == t.id.value() &&
                                    holds(m_arrays[static_cast<size_t>(it->second.array)])) {
        Slot& slot = it->second;
        const Array& a = m_arrays[static_cast<size_t>(slot.array)];
        if (slot.version != t.version) {
            slot.version = t.version;
            Upload(t, a, slot.layer);
        }
        out = {a.texture, true, static_cast<float>(slot.layer)};
        return true;
    }
    int index = 0;
    while (index < static_cast<int>(m_arrays.size()) && !holds(m_arrays[static_cast<size_t>(index)]))
        ++index;
    if (index == static_cast<int>(m_arrays.size())) {
        if (index == kMaxArrays) return false;
        Array a{t.width, t.height, t.repeat, t.filter, 0, 0};
        glGenTextures(1, &a.texture);
        glBindTexture(GL_TEXTURE_2D_ARRAY, a.texture);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, a.width, a.height, kLayers, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        const GLint wrap = a.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER,
                        a.filter ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                        a.filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        m_arrays.push_back(a);
    }
    Array& a = m_arrays[static_cast<size_t>(index)];
    if (a.layers == kLayers) return false;
    // A picture destroyed and another made at its address takes a new layer: the old one's is
    // not reused (a HUD's pictures are few and live long).
    const int layer = a.layers++;
    m_slots[&t] = {t.id.value(), t.version, index, layer};
    Upload(t, a, layer);
    out = {a.texture, true, static_cast<float>(layer)};
    return true;
}

// Rows from the bottom, as GpuCache uploads a picture; the mipmaps made again as its own would be.
void UiRenderer::SpriteArrays::Upload(const Texture& t, const Array& a, int layer) {
    const size_t row = static_cast<size_t>(t.width) * 4;
    m_rows.resize(row * static_cast<size_t>(t.height));
    for (int y = 0; y < t.height; ++y)
        std::copy_n(t.pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    m_rows.begin() + static_cast<std::ptrdiff_t>((t.height - 1 - y) * row));
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, t.width, t.height, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, m_rows.data());
    if (a.filter) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

// --- the renderer ---

UiRenderer::UiRenderer(GpuCache& gpu) : m_gpu(gpu) {
    const shaders::Program* programs[4] = {&shaders::kUi, &shaders::kUiArray, &shaders::kUiFill,
                                           &shaders::kUiArrayFill};
    for (int i = 0; i < 4; ++i) m_programs[i] = BuildProgram(*programs[i]);
    if (!ok()) return;
    for (int i = 0; i < 4; ++i) {
        m_screens[i] = glGetUniformLocation(m_programs[i], "uScreen");
        glUseProgram(m_programs[i]);
        glUniform1i(glGetUniformLocation(m_programs[i], "uTexture"), 0);
    }
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    auto attribute = [](GLuint at, GLint size, size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(Vert)),
                              reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, offsetof(Vert, position));
    attribute(1, 3, offsetof(Vert, uv));
    attribute(2, 2, offsetof(Vert, local));
    attribute(3, 4, offsetof(Vert, color));
    attribute(4, 4, offsetof(Vert, clip));
    attribute(5, 4, offsetof(Vert, fill));
    attribute(6, 1, offsetof(Vert, textured));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    for (const GLuint p : m_programs) glDeleteProgram(p);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ibo);
}

bool UiRenderer::ok() const {
    return std::all_of(std::begin(m_programs), std::end(m_programs),
                       [](GLuint p) { return p != 0; });
}

// Four corners of the rect turned clockwise (on screen) by rotation degrees about the pivot.
void UiRenderer::Corners(Rect r, Vec4 uv, float rotation, Vec2 pivot, Vert style,
                         const Source& source) {
    const Vec2 origin(r.x + pivot.x * r.w, r.y + pivot.y * r.h);
    const float c = std::cos(rotation * kDeg2Rad), s = std::sin(rotation * kDeg2Rad);
    const Vec2 local[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec4 bounds{1e30f, 1e30f, -1e30f, -1e30f};
    style.textured = source.texture != 0 ? 1.0f : 0.0f;
    for (const Vec2 l : local) {
        const Vec2 d = Vec2(r.x + l.x * r.w, r.y + l.y * r.h) - origin;
        style.position = origin + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
        style.uv = {uv.x + (uv.z - uv.x) * l.x, uv.y + (uv.w - uv.y) * l.y, source.layer};
        style.local = l;
        m_verts.push_back(style);
        bounds = {std::min(bounds.x, style.position.x), std::min(bounds.y, style.position.y),
                  std::max(bounds.z, style.position.x), std::max(bounds.w, style.position.y)};
    }
    const Vec4& clip = style.clip;
    bounds = {std::max(bounds.x, clip.x), std::max(bounds.y, clip.y), std::min(bounds.z, clip.z),
              std::min(bounds.w, clip.w)};
    m_quadBatch.push_back(BatchFor(source, bounds));
    m_quadBounds.push_back(bounds);
}

// Whether a quad in a call after this batch's covers any of these bounds; also when the quads to
// look at run past the budget.
bool UiRenderer::DrawnAfter(int batch, const Vec4& bounds, int& budget) const {
    const auto quads = static_cast<int>(m_quadBatch.size());
    const int from = m_batches[static_cast<size_t>(batch) + 1].firstQuad;
    for (int q = from; q < quads; ++q) {
        if (m_quadBatch[static_cast<size_t>(q)] <= batch) continue;
        if (--budget < 0 || Intersect(m_quadBounds[static_cast<size_t>(q)], bounds)) return true;
    }
    return false;
}

// The call a quad of this texture (0: none) goes in: the earliest one that can take its
// texture with nothing drawn since covering the quad, else a new one (the plain way makes one
// for every quad). Drawn as early as it may be, a quad stands in the way of fewer later ones.
int UiRenderer::BatchFor(const Source& source, const Vec4& bounds) {
    const GLuint texture = source.texture;
    const int last = static_cast<int>(m_batches.size()) - 1;
    int best = -1;
    if (!m_plain) {
        int budget = kLookBackQuads;
        for (int b = last; b >= 0 && b >= last - kLookBack; --b) {
            const Batch& candidate = m_batches[static_cast<size_t>(b)];
            const GLuint has = candidate.texture;
            if (candidate.fill != source.fill || (texture != 0 && has != 0 && has != texture))
                continue;
            // An earlier batch would have to pass the same quads and more.
            if (b < last && DrawnAfter(b, bounds, budget)) break;
            best = b;
        }
    }
    if (best < 0) {
        m_batches.push_back(
            {texture, source.array, source.fill, static_cast<int>(m_quadBatch.size())});
        return last + 1;
    }
    if (texture != 0) {
        m_batches[static_cast<size_t>(best)].texture = texture;
        m_batches[static_cast<size_t>(best)].array = source.array;
    }
    return best;
}

// Where a quad's picture is read from (the plain way: always a texture of its own).
UiRenderer::Source UiRenderer::SourceOf(const Texture* t) {
    if (!t) return {};
    Source s;
    if (!m_plain && m_sprites.Find(*t, s)) return s;
    return {m_gpu.TextureOf(t)};
}

void UiRenderer::AddQuad(const QuadDraw& q, int w, int h) {
    Vert style{};
    if (!ClipBounds(q.clip, w, h, style.clip)) return;
    style.color = q.color;
    style.fill = {static_cast<float>(q.fill), Clamp01(q.fillAmount),
                  static_cast<float>(q.fillOrigin), q.fillClockwise ? 1.0f : 0.0f};
    Source source = SourceOf(q.texture);
    source.fill = q.fill != FillMethod::None && style.fill.y < 1;
    Corners(q.rect, q.uv, q.rotation, q.pivot, style, source);
}

void UiRenderer::AddText(const TextDraw& t, int w, int h) {
    Vert style{};
    if (!ClipBounds(t.clip, w, h, style.clip)) return;
    style.color = t.color;
    style.fill = {0, 1, 0, 1};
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
        if (text::LinePicture* picture = text::Line(line, t.size, t.bold)) {
            const Texture& tex = *picture->texture;
            const auto lw = static_cast<float>(tex.width), lh = static_cast<float>(tex.height);
            const float x = t.rect.x + (t.rect.w - lw) * 0.5f * static_cast<float>(column);
            const bool atlas = !m_plain && m_atlas.Hold(*picture);
            // Whole pixels keep the glyphs sharp.
            Corners({std::round(x), std::round(y), lw, lh}, atlas ? m_atlas.UvOf(*picture) : kWhole,
                    0, {0, 0}, style,
                    atlas ? Source{m_atlas.texture()} : Source{m_gpu.TextureOf(&tex)});
        }
        y += lineH;
    }
}

// Puts the queue's quads into batches; false when the line atlas filled up on the way (what was
// put in so far names places that starting the atlas over has given away).
bool UiRenderer::Build(std::span<const Draw2D::Item> items, int w, int h) {
    m_verts.clear();
    m_quadBatch.clear();
    m_quadBounds.clear();
    m_batches.clear();
    for (const Draw2D::Item& item : items) {
        if (item.isText)
            AddText(item.text, w, h);
        else
            AddQuad(item.quad, w, h);
        if (m_atlas.full() && !m_atlasStartedOver) return false;
    }
    return true;
}

// The quads' triangles grouped by batch, each batch in the queue's order.
void UiRenderer::Flush(int w, int h) {
    for (Batch& b : m_batches) b.quads = 0;
    for (const int b : m_quadBatch) ++m_batches[static_cast<size_t>(b)].quads;
    m_cursor.clear();
    int first = 0;
    for (Batch& b : m_batches) {
        b.firstIndex = first;
        m_cursor.push_back(first);
        first += b.quads * 6;
    }
    m_indices.resize(static_cast<size_t>(first));
    for (size_t q = 0; q < m_quadBatch.size(); ++q) {
        int& at = m_cursor[static_cast<size_t>(m_quadBatch[q])];
        const auto v = static_cast<uint32_t>(q * 4);
        for (const uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
            m_indices[static_cast<size_t>(at++)] = v + corner;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 4; ++i) {
        glUseProgram(m_programs[i]);
        glUniform2f(m_screens[i], static_cast<float>(w), static_cast<float>(h));
    }
    int program = -1;
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_verts.size() * sizeof(Vert)),
                 m_verts.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m_indices.size() * sizeof(uint32_t)), m_indices.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : m_batches) {
        if (b.quads == 0) continue;
        if (const int p = (b.array ? 1 : 0) + (b.fill ? 2 : 0); p != program) {
            program = p;
            glUseProgram(m_programs[p]);
        }
        glBindTexture(b.array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, b.texture);
        glDrawElements(GL_TRIANGLES, b.quads * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) *
                                               sizeof(uint32_t)));
        ++m_drawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void UiRenderer::Draw(std::span<const Draw2D::Item> items, int w, int h) {
    m_drawCalls = 0;
    if (!ok() || items.empty()) return;
    m_atlasStartedOver = false;
    if (!Build(items, w, h)) {
        // Lines of earlier frames filled the atlas: start it over with this frame's alone.
        m_atlas.Clear();
        m_atlasStartedOver = true;
        Build(items, w, h);
    }
    if (!m_verts.empty()) Flush(w, h);
}

}  // namespace jl::gl
