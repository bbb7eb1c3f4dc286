// GPU copies of meshes, textures and render textures, made when first drawn and refreshed when
// an asset's version changes. Entries are keyed by address and checked against the asset's id,
// and those not drawn for a while are freed (assets made and dropped by code leave no leak).
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace jl::gl {

namespace shaders {
struct Program;
}

enum class ShaderStage { Vertex, Fragment };
// A shader's source as a context compiles it: the source's first line (its "#version 330 core")
// becomes "#version 300 es" for OpenGL ES, and the default precisions follow it (vertex: highp;
// fragment: mediump floats, highp shadow samplers). Desktop GL takes the same lines and ignores
// them, so both contexts run the same shader.
std::string PrepareShader(std::string_view source, ShaderStage stage, bool es);
// Whether the current context is OpenGL ES.
bool IsGles();

// Prepares, compiles and links for the current context; logs the driver's message and returns 0
// on failure.
GLuint BuildProgram(const shaders::Program& program);

struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// Interleaved vertex layout shared by every scene shader: position, normal, uv, colour.
struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
};
void SetVertexLayout();  // for the bound VAO and array buffer

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const MeshBuffers& MeshOf(const Mesh& mesh);
    GLuint TextureOf(const Texture* texture);  // null or empty: white; render textures: colour
    const Target& TargetOf(const RenderTexture& texture);
    void EndFrame(int frame);  // frees what was not used lately

private:
    struct Key {
        uint64_t id;
        uint32_t version;
        int lastUsed;
    };
    struct MeshEntry : Key {
        MeshBuffers buffers;
    };
    struct TextureEntry : Key {
        GLuint texture;
    };
    struct TargetEntry : Key {
        Target target;
    };
    void Upload(const Texture& t, GLuint texture);

    std::unordered_map<const Mesh*, MeshEntry> m_meshes;
    std::unordered_map<const Texture*, TextureEntry> m_textures;
    // Nodes of evicted entries, for the next entries made.
    std::vector<std::unordered_map<const Mesh*, MeshEntry>::node_type> m_spareMeshes;
    std::vector<std::unordered_map<const Texture*, TextureEntry>::node_type> m_spareTextures;
    // MeshOf's copies of a mesh on their way to the GPU, kept for their room.
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::unordered_map<const RenderTexture*, TargetEntry> m_targets;
    GLuint m_white = 0;
    int m_frame = 0;
    GLint m_maxSize = 4096;
};

}  // namespace jl::gl
