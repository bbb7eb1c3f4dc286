/*
 * Turns shader sources, meshes, pictures and render textures into GL objects, and frees those that
 * go unused. PrepareShader and BuildProgram serve the programs; GpuCache holds the rest in maps
 * keyed by the engine object's address. A lookup stamps its entry with m_frame and uploads only
 * when the stored id, version or size no longer matches. EndFrame moves m_frame on and evicts old
 * entries, so a name or reference handed out earlier must not be kept across it. All of it, the
 * cache's constructor and destructor included, needs a current GL context.
 */
#include "gl/gpu.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "gl/shaders.h"
#include "platform/log.h"

namespace jl::gl {
namespace {

// Frames an entry may go unused before its GL objects are freed: last used in frame 10, it
// survives EndFrame(310) and goes at EndFrame(311).
constexpr int kKeepFrames = 300;

// Returns 0 after logging the driver's message when the source does not compile; otherwise the
// caller owns the shader and must delete it.
GLuint Compile(const char* name, GLenum kind, const std::string& text) {
    const GLuint s = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError("shader '{}' ({}): {}", name, kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
                 log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Halves a picture until it fits the GPU's largest texture (phones allow 4096 or less).
std::vector<uint8_t> FitToSize(const Texture& t, int maxSize, int& w, int& h) {
    // Works on a copy, so the picture keeps its full size and its row order, which Upload flips
    // afterwards. The pixels must hold width * height * 4 bytes; TextureOf checks that beforehand.
    std::vector<uint8_t> px = t.pixels;
    w = t.width;
    h = t.height;
    // Both sides halve together to keep the proportions, though neither drops below 1: with a
    // limit of 4096, 10000x3 becomes 5000x1 and then 2500x1.
    while (w > maxSize || h > maxSize) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            // The clamp matters once a side is down to 1, where the second sample
                            // would fall outside and the single row or column is read twice. An
                            // odd side above 1 loses its last row or column: 5 wide gives 2, made
                            // from columns 0 to 3.
                            const int sx = std::min(w - 1, x * 2 + dx),
                                      sy = std::min(h - 1, y * 2 + dy);
                            sum += px[(static_cast<size_t>(sy) * w + sx) * 4 + c];
                        }
                    out[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
                }
        px.swap(out);
        w = nw;
        h = nh;
    }
    return px;
}

// Nodes taken out of a map, ready to be put back under another key without a new allocation.
template <class Map>
using Spares = std::vector<typename Map::node_type>;

// Evicted entries keep their nodes for the next entries made: a mesh or picture that comes back
// into view after a while costs the GPU its upload again, but no allocation.
template <class Map, class Free>
void Evict(Map& map, int frame, Free free, Spares<Map>* spares = nullptr) {
    for (auto it = map.begin(); it != map.end();) {
        // The second test catches a frame counter that went back: an entry stamped later than the
        // current frame would otherwise stay until the counter had caught up and passed it by the
        // full wait.
        if (frame - it->second.lastUsed > kKeepFrames || frame < it->second.lastUsed) {
            free(it->second);
            // Taken before the entry leaves the map, since extracting or erasing it makes its
            // iterator useless for moving on.
            auto next = std::next(it);
            if (spares)
                spares->push_back(map.extract(it));
            else
                map.erase(it);
            it = next;
        } else {
            ++it;
        }
    }
}

// The entry of `key`; a new one is made from a spare node when there is one.
template <class Map>
typename Map::mapped_type& EntryOf(Map& map, const typename Map::key_type& key,
                                   Spares<Map>& spares) {
    if (auto it = map.find(key); it != map.end()) return it->second;
    if (spares.empty()) return map[key];
    typename Map::node_type node = std::move(spares.back());
    spares.pop_back();
    node.key() = key;
    // A spare still carries the GL names that Evict deleted. Callers read a zero name as a new
    // entry, so the old ones must be wiped before the node goes back.
    node.mapped() = {};
    return map.insert(std::move(node)).position->second;
}

}  // namespace

std::string PrepareShader(std::string_view source, ShaderStage stage, bool es) {
    // GLSL wants the version directive ahead of all other code, so the source's own first line is
    // cut and one for the running GL takes its place. A source that is nothing but that line
    // leaves an empty body.
    std::string_view body = source;
    if (body.starts_with("#version")) {
        const size_t eol = body.find('\n');
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
    }
    std::string out = es ? "#version 300 es\n" : "#version 330 core\n";
    // GLSL ES has no default precision for floats in fragment shaders nor for shadow samplers, so
    // these lines are required there; desktop GLSL accepts them without effect.
    out += stage == ShaderStage::Vertex
               ? "precision highp float;\nprecision highp int;\n"
               : "precision mediump float;\nprecision mediump int;\n"
                 "precision highp sampler2DShadow;\n";
    out += body;
    return out;
}

bool IsGles() { return !epoxy_is_desktop_gl(); }

// Returns 0 when a stage fails to compile or the link fails, with the reason logged under the
// program's name. On success the caller owns the program.
GLuint BuildProgram(const shaders::Program& program) {
    const bool es = IsGles();
    const char* name = program.name;
    const GLuint vs =
        Compile(name, GL_VERTEX_SHADER, PrepareShader(program.vertex, ShaderStage::Vertex, es));
    const GLuint fs = Compile(name, GL_FRAGMENT_SHADER,
                              PrepareShader(program.fragment, ShaderStage::Fragment, es));
    if (!vs || !fs) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        LogError("shader '{}': link: {}", name, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Records the layout in the bound vertex array and ties it to the buffer bound to GL_ARRAY_BUFFER
// at this moment, so both must be bound first. Shaders must take position, normal, uv and colour
// at locations 0 to 3.
void SetVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
}

GpuCache::GpuCache() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxSize);
    // One white pixel, which TextureOf hands out when there is no usable picture, so a draw always
    // has a texture to bind.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    // Evicts everything: no stamp is later than m_frame, so a jump of 602 frames puts each entry
    // past the 300 allowed.
    EndFrame(m_frame + kKeepFrames * 2 + 2);
    glDeleteTextures(1, &m_white);
}

const MeshBuffers& GpuCache::MeshOf(const Mesh& mesh) {
    MeshEntry& e = EntryOf(m_meshes, &mesh, m_spareMeshes);
    const bool fresh = e.buffers.vao == 0;
    e.lastUsed = m_frame;
    // The address alone does not identify a mesh, since a new one may be allocated where a
    // destroyed one was; the id tells them apart, and the version tells of changed contents.
    if (!fresh && e.id == mesh.id.value() && e.version == mesh.version) return e.buffers;
    if (fresh) {
        glGenVertexArrays(1, &e.buffers.vao);
        glGenBuffers(1, &e.buffers.vbo);
        glGenBuffers(1, &e.buffers.ibo);
    }
    e.id = mesh.id.value();
    e.version = mesh.version;
    // Scratch storage shared by all mesh uploads, so it grows to the largest mesh and is then
    // reused. Missing normals, uvs and colours get up, zero and white.
    std::vector<Vertex>& v = m_vertices;
    v.resize(mesh.vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
        v[i].position = mesh.vertices[i];
        v[i].normal = i < mesh.normals.size() ? mesh.normals[i] : kUp;
        v[i].uv = i < mesh.uv.size() ? mesh.uv[i] : Vec2(0);
        v[i].color = i < mesh.colors.size() ? mesh.colors[i] : Color(1);
    }
    // Indices past the vertices would read outside the buffer; such triangles are dropped.
    std::vector<uint32_t>& idx = m_indices;
    idx.clear();
    idx.reserve(mesh.indices.size());
    // Steps by whole triangles, so one or two leftover indices are ignored. With 4 vertices, the
    // indices 0 1 2 0 2 4 keep only the first triangle.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        if (mesh.indices[i] < v.size() && mesh.indices[i + 1] < v.size() &&
            mesh.indices[i + 2] < v.size())
            idx.insert(idx.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(i),
                       mesh.indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
    // The vertex array must be bound before the index buffer, because that binding is stored in
    // it; it is unbound at the end so that later index buffer bindings do not alter this mesh.
    glBindVertexArray(e.buffers.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.buffers.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.buffers.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    SetVertexLayout();
    glBindVertexArray(0);
    // The count of indices kept, which may be lower than the mesh's own; drawing by the mesh's
    // count would read past the buffer.
    e.buffers.count = static_cast<GLsizei>(idx.size());
    return e.buffers;
}

void GpuCache::Upload(const Texture& t, GLuint texture) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = FitToSize(t, m_maxSize, w, h);
    // GL's first row is the bottom one, so texture coordinate (0, 0) is the picture's bottom
    // left as meshes expect.
    const size_t row = static_cast<size_t>(w) * 4;
    // Swaps rows from the two ends inwards; with 5 rows, 0 trades with 4 and 1 with 3, while the
    // middle one stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(px.begin() + static_cast<std::ptrdiff_t>(y * row),
                         px.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         px.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filter ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t.filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    // Has to follow the upload of level 0, from which the smaller levels are made. Without them
    // the mipmapped filter set above would leave the texture incomplete.
    if (t.filter) glGenerateMipmap(GL_TEXTURE_2D);
}

GLuint GpuCache::TextureOf(const Texture* t) {
    if (!t) return m_white;
    // Comes before the pixel checks because a render texture's picture lives on the GPU. Sampling
    // one also stamps its target as used, which keeps it from eviction.
    if (const auto* rt = dynamic_cast<const RenderTexture*>(t)) return TargetOf(*rt).color;
    // Too few pixels would make FitToSize read past their end. The cast comes first so that the
    // product is worked out in size_t rather than int.
    if (t->width <= 0 || t->height <= 0 ||
        t->pixels.size() < static_cast<size_t>(t->width) * t->height * 4)
        return m_white;
    TextureEntry& e = EntryOf(m_textures, t, m_spareTextures);
    e.lastUsed = m_frame;
    if (e.texture != 0 && e.id == t->id.value() && e.version == t->version) return e.texture;
    if (e.texture == 0) glGenTextures(1, &e.texture);
    e.id = t->id.value();
    e.version = t->version;
    Upload(*t, e.texture);
    return e.texture;
}

const Target& GpuCache::TargetOf(const RenderTexture& rt) {
    TargetEntry& e = m_targets[&rt];
    e.lastUsed = m_frame;
    const int w = std::clamp(rt.width, 1, static_cast<int>(m_maxSize));
    const int h = std::clamp(rt.height, 1, static_cast<int>(m_maxSize));
    Target& t = e.target;
    // A change of size or id gives the same GL names new storage, and what was drawn there before
    // is lost.
    if (t.fbo != 0 && e.id == rt.id.value() && t.width == w && t.height == h) return t;
    if (t.fbo == 0) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    e.id = rt.id.value();
    t.width = w;
    t.height = h;
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    // This may be called while another framebuffer is being drawn to, so its binding is put back
    // at the end. The 2D texture and renderbuffer bindings are left changed.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LogError("render texture {}x{}: the framebuffer is incomplete", w, h);
    // New storage has undefined contents; clearing it makes a target sampled before its first draw
    // show black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return t;
}

void GpuCache::EndFrame(int frame) {
    // Lookups from here until the next call are stamped with this number.
    m_frame = frame;
    Evict(
        m_meshes, frame,
        [](MeshEntry& e) {
            glDeleteVertexArrays(1, &e.buffers.vao);
            glDeleteBuffers(1, &e.buffers.vbo);
            glDeleteBuffers(1, &e.buffers.ibo);
        },
        &m_spareMeshes);
    Evict(
        m_textures, frame, [](TextureEntry& e) { glDeleteTextures(1, &e.texture); },
        &m_spareTextures);
    // Targets pass no spare list, so their nodes are freed along with their GL objects.
    Evict(m_targets, frame, [](TargetEntry& e) {
        glDeleteFramebuffers(1, &e.target.fbo);
        glDeleteTextures(1, &e.target.color);
        glDeleteRenderbuffers(1, &e.target.depth);
    });
}

}  // namespace jl::gl
