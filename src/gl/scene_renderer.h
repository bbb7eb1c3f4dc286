// Draws the 3D scene: a shadow map from the sun, then each camera pass into its render texture
// or into the screen (through a smaller buffer when the quality preset scales the resolution).
#pragma once

#include <epoxy/gl.h>

#include <utility>
#include <vector>

#include "gl/backend.h"
#include "gl/batching.h"
#include "gl/gpu.h"

namespace jl::gl {

// What the instance buffer holds per instance: the values of the shaders' placement attributes.
struct Instance {
    float model[16];
    float normal[9];
};

class SceneRenderer {
public:
    explicit SceneRenderer(GpuCache& gpu);
    ~SceneRenderer();
    bool ok() const { return m_lit.id && m_unlit.id && m_depth; }

    void BeginFrame(int screenWidth, int screenHeight);
    void Draw(backend::CameraPass& pass);
    void EndFrame();  // the scaled picture reaches the screen
    const RenderStats& stats() const { return m_stats; }

private:
    struct Program {
        GLuint id = 0;
        GLint viewProj, shadowViewProj, mainTex, mainST, color;
        GLint emissionMap, emissionST, emission, ambient, sunDir, sunColor, shadowMap, shadowOn;
        GLint shadowSoft, lightCount, lightPos, lightColor, lightSpot, cameraPos, fogColor;
        GLint fogRange;
        void Find();
    };
    struct SkyProgram {
        GLuint id = 0;
        GLint invViewProj, cameraPos, zenith, horizon, sunDir, sunDisc, sunSize, cloudColor;
        GLint cloudCover, stars, time, fog;
        void Find();
    };
    // The pass's sun and every local light; each drawn object gets those that reach it.
    struct Lights {
        Vec3 sunDir{0, -1, 0};
        Vec3 sunColor{0};
        std::vector<Vec4> pos;  // xyz, w = range
        std::vector<Vec3> color;
        std::vector<Vec4> spot;
    };

    static GLuint GlowPicture();
    void SizeShadowMap(int size);
    void ShadowPass();
    void BindTarget(const backend::CameraPass& pass);
    void SetCameraUniforms(Program& p, const backend::CameraPass& pass, const Lights& lights);
    size_t ChooseLights(Vec3 centre, float radius, int* chosen);
    uint64_t LightsKey(Vec3 centre, float radius);
    void PickLights(Vec3 centre, float radius);
    Program& UseMaterial(const Material& m, const Mat4& model);
    void DrawItem(const backend::DrawItem& item);
    void DrawRun(const std::vector<backend::DrawItem>& items, const backend::InstanceRun& run);
    void UploadInstances(const std::vector<backend::DrawItem>& items, size_t begin, size_t end);
    void DrawInstanced(const Mesh& mesh, GLsizei count);
    void Count(GLsizei indices, GLsizei instances);
    void DrawSky(const backend::CameraPass& pass);
    void DrawParticles(const backend::CameraPass& pass);
    void DrawGlows(const backend::CameraPass& pass);
    Program& ProgramFor(const Material& m);

    GpuCache& m_gpu;
    Program m_lit, m_unlit;
    SkyProgram m_sky;
    GLuint m_depth = 0;
    GLint m_depthViewProj = -1;
    GLuint m_shadowFbo = 0, m_shadowMap = 0;
    int m_shadowSize = 0;
    bool m_shadowOn = false;
    Mat4 m_shadowViewProj{1};
    Vec2 m_shadowSoft{0};
    GLuint m_glowTexture = 0;
    const Lights* m_lights = nullptr;          // of the pass being drawn
    Lights m_passLights;                       // its storage, kept for its capacity
    std::vector<Vertex> m_quads;               // glows' and particles' quads, likewise
    std::vector<std::pair<float, int>> m_pick;  // lights reaching an object, by reach
    std::vector<int> m_itemLights;             // what the lit program holds now
    // The screen cameras' buffer while the resolution is scaled down.
    GLuint m_sceneFbo = 0, m_sceneColor = 0, m_sceneDepth = 0;
    int m_sceneW = 0, m_sceneH = 0;
    int m_screenW = 0, m_screenH = 0;
    bool m_scaled = false;
    GLuint m_particleVao = 0, m_particleVbo = 0;
    GLuint m_instanceVbo = 0;
    std::vector<Instance> m_instances;
    std::vector<backend::DrawItem> m_casters;    // the shadow pass's, kept for its capacity
    std::vector<backend::InstanceRun> m_runs;    // a pass's instance runs, likewise
    RenderStats m_stats;
    int* m_passCalls = &m_stats.mainDrawCalls;  // the figure of the pass being drawn
    const Program* m_current = nullptr;
};

}  // namespace jl::gl
