// Draws the 3D scene: a shadow map from the sun, then each camera pass into its render texture
// or into the screen (through a smaller buffer when the quality preset scales the resolution).
#pragma once

#include <epoxy/gl.h>

#include "gl/backend.h"
#include "gl/gpu.h"

namespace jl::gl {

class SceneRenderer {
public:
    explicit SceneRenderer(GpuCache& gpu);
    ~SceneRenderer();
    bool ok() const { return m_lit.id && m_unlit.id && m_depth; }

    void BeginFrame(int screenWidth, int screenHeight);
    void Draw(backend::CameraPass& pass);
    void EndFrame();  // the scaled picture reaches the screen

private:
    struct Program {
        GLuint id = 0;
        GLint viewProj, model, normalMatrix, shadowViewProj, mainTex, mainST, color;
        GLint emissionMap, emissionST, emission, ambient, sunDir, sunColor, shadowMap, shadowOn;
        GLint lightCount, lightPos, lightColor, lightSpot, cameraPos, fogColor, fogRange;
        void Find();
    };
    struct Lights;

    void ShadowPass();
    void BindTarget(const backend::CameraPass& pass);
    void SetCameraUniforms(Program& p, const backend::CameraPass& pass, const Lights& lights);
    void DrawItem(const backend::DrawItem& item);
    void DrawParticles(const backend::CameraPass& pass);
    Program& ProgramFor(const Material& m);

    GpuCache& m_gpu;
    Program m_lit, m_unlit;
    GLuint m_depth = 0;
    GLint m_depthViewProj = -1, m_depthModel = -1;
    GLuint m_shadowFbo = 0, m_shadowMap = 0;
    bool m_shadowOn = false;
    Mat4 m_shadowViewProj{1};
    // The screen cameras' buffer while the resolution is scaled down.
    GLuint m_sceneFbo = 0, m_sceneColor = 0, m_sceneDepth = 0;
    int m_sceneW = 0, m_sceneH = 0;
    int m_screenW = 0, m_screenH = 0;
    bool m_scaled = false;
    GLuint m_particleVao = 0, m_particleVbo = 0;
    const Program* m_current = nullptr;
};

}  // namespace jl::gl
