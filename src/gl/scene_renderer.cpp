/*
 * Draws the 3D part of a frame with OpenGL, and needs BeginFrame, then one Draw per camera pass,
 * then EndFrame. BeginFrame clears the targets and renders the shadow map; Draw gathers the lights
 * in view, then paints opaque objects, sky, particles, transparent objects and halos in that
 * order; EndFrame stretches a reduced picture to the screen. The steps share GL state through
 * members: m_current names the program in use so that a switch can be skipped, and code that binds
 * another program must update it. m_passCalls points at the draw counter of the pass under way,
 * and m_lights is set only during Draw.
 */
#include "gl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gl/batching.h"
#include "gl/shaders.h"
#include "platform/particles.h"
#include "platform/time.h"

namespace jl::gl {
namespace {

// LightsKey also packs one byte per chosen light into 64 bits, so more than eight would shift past
// the end of the number.
constexpr int kMaxLights = 8;  // the lit shader's arrays

// The sun named in the settings counts only while it is in the light list; otherwise the first
// directional light takes its place. The result is null when there is none, and callers must allow
// for that.
Light* FindSun() {
    const auto& all = Light::all();
    if (RenderSettings::sun && std::find(all.begin(), all.end(), RenderSettings::sun) != all.end())
        return RenderSettings::sun;
    for (Light* l : all)
        if (l->lightType == LightType::Directional) return l;
    return nullptr;
}

Vec3 Rgb(Color c, float scale = 1) {
    return Vec3(c) * scale;
}

void SetMat4(GLint loc, const Mat4& m) {
    // GL_FALSE leaves the matrix untransposed, because glm stores columns one after another, as GL
    // expects.
    glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
}

// The inverse transpose keeps normals at right angles to a surface that is scaled unevenly.
// Scaling x by 2 turns the tangent (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5,
// 1, 0), and their product is still zero.
glm::mat3 NormalMatrix(const Mat4& model) {
    return glm::transpose(glm::inverse(glm::mat3(model)));
}

// One object's placement, as the constant values of the shaders' placement attributes.
void SetPlacement(const Mat4& model) {
    // Attributes 4 to 7 take the columns of the model matrix and 8 to 10 those of the normal
    // matrix. GL reads these constants only while the matching arrays are disabled, which is why
    // DrawInstanced disables them again.
    for (int i = 0; i < 4; ++i) glVertexAttrib4fv(static_cast<GLuint>(4 + i), &model[i][0]);
    const glm::mat3 n = NormalMatrix(model);
    for (int i = 0; i < 3; ++i) glVertexAttrib3fv(static_cast<GLuint>(8 + i), &n[i][0]);
}

constexpr GLsizei kInstanceStride = sizeof(Instance);

// Switches the placement attributes of the bound vertex array between the instance buffer and the
// constants of SetPlacement. When turning them on, the instance buffer must be bound to
// GL_ARRAY_BUFFER, because glVertexAttribPointer records the buffer bound at that moment.
void PointPlacementAt(bool instanced) {
    for (GLuint i = 4; i <= 10; ++i) {
        if (!instanced) {
            glDisableVertexAttribArray(i);
            continue;
        }
        const bool normal = i >= 8;
        // Each attribute is one matrix column: 5 starts 16 bytes into model, and 9 starts 12 bytes
        // into normal.
        const size_t offset = normal ? offsetof(Instance, normal) + (i - 8) * 3 * sizeof(float)
                                     : offsetof(Instance, model) + (i - 4) * 4 * sizeof(float);
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, normal ? 3 : 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<void*>(offset));
        // A divisor of 1 moves to the next placement once per instance instead of once per vertex.
        glVertexAttribDivisor(i, 1);
    }
}

}  // namespace

void SceneRenderer::Program::Find() {
    // A name the program does not use gives -1, and GL ignores values set there, so one list of
    // uniforms serves both the lit and the unlit program.
    auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
    viewProj = u("uViewProj");
    shadowViewProj = u("uShadowViewProj");
    mainTex = u("uMainTex");
    mainST = u("uMainST");
    color = u("uColor");
    emissionMap = u("uEmissionMap");
    emissionST = u("uEmissionST");
    emission = u("uEmission");
    ambient = u("uAmbient");
    sunDir = u("uSunDir");
    sunColor = u("uSunColor");
    shadowMap = u("uShadowMap");
    shadowOn = u("uShadowOn");
    shadowSoft = u("uShadowSoft");
    lightCount = u("uLightCount");
    lightPos = u("uLightPos");
    lightColor = u("uLightColor");
    lightSpot = u("uLightSpot");
    cameraPos = u("uCameraPos");
    fogColor = u("uFogColor");
    fogRange = u("uFogRange");
    // glUniform1i writes to the program in use, so this must come first. The units match the
    // drawing code: main texture on 0, emission map on 1, shadow map on 2.
    glUseProgram(id);
    glUniform1i(mainTex, 0);
    glUniform1i(emissionMap, 1);
    glUniform1i(shadowMap, 2);
}

SceneRenderer::SceneRenderer(GpuCache& gpu) : m_gpu(gpu) {
    m_lit.id = BuildProgram(shaders::kLit);
    m_unlit.id = BuildProgram(shaders::kUnlit);
    m_depth = BuildProgram(shaders::kDepth);
    m_sky.id = BuildProgram(shaders::kSky);
    // When a shader failed to build, the remaining GL objects are not made; the render system
    // checks ok() and then skips BeginFrame, Draw and EndFrame.
    if (!ok()) return;
    m_lit.Find();
    m_unlit.Find();
    m_depthViewProj = glGetUniformLocation(m_depth, "uViewProj");
    m_sky.Find();
    glGenFramebuffers(1, &m_shadowFbo);
    m_glowTexture = GlowPicture();

    glGenBuffers(1, &m_instanceVbo);
    glGenVertexArrays(1, &m_particleVao);
    glGenBuffers(1, &m_particleVbo);
    glBindVertexArray(m_particleVao);
    // The buffer must be bound before SetVertexLayout, since the vertex array remembers which
    // buffer its attributes read. Later uploads refill this same buffer, so the layout stays valid
    // for particles, halos and the sky.
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    SetVertexLayout();
    glBindVertexArray(0);
}

// Needs the GL context to be current still. GL ignores the name zero, so the shadow map and the
// reduced target, which are made on demand, may be absent.
SceneRenderer::~SceneRenderer() {
    glDeleteProgram(m_lit.id);
    glDeleteProgram(m_unlit.id);
    glDeleteProgram(m_depth);
    glDeleteProgram(m_sky.id);
    glDeleteTextures(1, &m_glowTexture);
    glDeleteFramebuffers(1, &m_shadowFbo);
    glDeleteTextures(1, &m_shadowMap);
    glDeleteFramebuffers(1, &m_sceneFbo);
    glDeleteTextures(1, &m_sceneColor);
    glDeleteRenderbuffers(1, &m_sceneDepth);
    glDeleteVertexArrays(1, &m_particleVao);
    glDeleteBuffers(1, &m_particleVbo);
    glDeleteBuffers(1, &m_instanceVbo);
}

void SceneRenderer::Count(GLsizei indices, GLsizei instances) {
    ++m_stats.drawCalls;
    // m_passCalls must already point at a counter; ShadowPass and Draw set it before they draw. An
    // instanced call counts once, but its triangles count per instance: 36 indices drawn 10 times
    // add 120.
    ++*m_passCalls;
    m_stats.triangles += static_cast<int64_t>(indices / 3) * instances;
}

// Fills the instance buffer with the placements of items [begin, end).
void SceneRenderer::UploadInstances(const std::vector<backend::DrawItem>& items, size_t begin,
                                    size_t end) {
    m_instances.resize(end - begin);
    for (size_t i = begin; i < end; ++i) {
        Instance& in = m_instances[i - begin];
        // Both matrices are copied column by column, the order in which PointPlacementAt lays out
        // the attributes.
        std::memcpy(in.model, &items[i].model[0][0], sizeof in.model);
        const glm::mat3 n = NormalMatrix(items[i].model);
        std::memcpy(in.normal, &n[0][0], sizeof in.normal);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    // New storage on each upload lets the driver keep the old contents for draws still queued
    // instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(Instance)),
                 m_instances.data(), GL_STREAM_DRAW);
}

// Draws a mesh once per placement now in the instance buffer.
void SceneRenderer::DrawInstanced(const Mesh& mesh, GLsizei count) {
    const MeshBuffers& b = m_gpu.MeshOf(mesh);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    PointPlacementAt(true);
    glDrawElementsInstanced(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr, count);
    // The enabled arrays belong to the mesh's own vertex array. Left on, the next single draw of
    // this mesh would read old instance data instead of its SetPlacement values.
    PointPlacementAt(false);
    Count(b.count, count);
}

void SceneRenderer::BeginFrame(int w, int h) {
    m_stats = {};
    m_screenW = w;
    m_screenH = h;
    const float scale = CurrentQuality().resolutionScale;
    // A scale this close to 1 draws straight to the screen and saves the extra target and the
    // copy.
    m_scaled = scale < 0.999f;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // glClear obeys both the scissor box and the depth mask, so both are reset before the whole
    // screen is cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_scaled) {
        // At scale 0.75 a 1920 by 1080 screen is drawn at 1440 by 810. The lower bound of 1 keeps
        // the target from having an empty side.
        const int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
        const int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
        if (!m_sceneFbo) {
            glGenFramebuffers(1, &m_sceneFbo);
            glGenTextures(1, &m_sceneColor);
            glGenRenderbuffers(1, &m_sceneDepth);
        }
        // Storage is made again only when the rounded size changes; the framebuffer and texture
        // names stay the same.
        if (sw != m_sceneW || sh != m_sceneH) {
            m_sceneW = sw;
            m_sceneH = sh;
            glBindTexture(GL_TEXTURE_2D, m_sceneColor);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sw, sh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glBindRenderbuffer(GL_RENDERBUFFER, m_sceneDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sw, sh);
            glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   m_sceneColor, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      m_sceneDepth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
        glViewport(0, 0, m_sceneW, m_sceneH);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // This comes last because ShadowPass ends by binding the target chosen above, so m_scaled and
    // m_sceneFbo must be settled first.
    ShadowPass();
}

void SceneRenderer::EndFrame() {
    if (m_scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied: GL does not allow linear filtering when depth is part of the
        // blit.
        glBlitFramebuffer(0, 0, m_sceneW, m_sceneH, 0, 0, m_screenW, m_screenH, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_screenW, m_screenH);
    // UseMaterial may have left the opposite winding set by a mirrored object.
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    glUseProgram(0);
    // No program is in use now, so the remembered one must be forgotten, or the next UseMaterial
    // could skip a switch it needs.
    m_current = nullptr;
}

// A soft round spot, white in the middle, for glow halos.
GLuint SceneRenderer::GlowPicture() {
    constexpr int kSize = 64;
    std::vector<uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Maps texel centres to the range -1 to 1: column 0 lies at about -0.98 and column 63
            // at about 0.98.
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            // Capping the distance at 1 makes the corners fully black, so the square outline of a
            // halo adds nothing to the picture.
            const float r = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            // A wide falloff carries 0.8 of the brightness and a tight core, which ends a third of
            // the way out, the other 0.2. The middle reaches 1; halfway out only the wide part is
            // left, about 0.17, stored as 44.
            const float v = std::pow(1 - r, 2.2f) * 0.8f + std::pow(std::max(1 - r * 3, 0.0f), 2.0f) * 0.2f;
            uint8_t* p = &px[static_cast<size_t>(y * kSize + x) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(Clamp01(v) * 255));
            p[3] = 255;
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Only one level is uploaded, and GL's default minifying filter expects mipmaps, without which
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// The shadow map at the preset's size, made again when the "Graphic" level changes it.
void SceneRenderer::SizeShadowMap(int size) {
    // Each renewal costs a texture, so an unchanged size returns at once and leaves the current
    // map attached.
    if (size == m_shadowSize) return;
    glDeleteTextures(1, &m_shadowMap);
    glGenTextures(1, &m_shadowMap);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a shadow sampler returns how much of the sample passes the depth test
    // instead of the depth itself, and linear filtering blends neighbouring results into a softer
    // edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowMap, 0);
    // The framebuffer has depth only, so its colour output and input are switched off; some GL
    // versions treat it as incomplete otherwise.
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
    m_shadowSize = size;
}

void SceneRenderer::ShadowPass() {
    // Stays false through each early return below, so the shaders are told to leave shadows out
    // when no map was drawn in this frame.
    m_shadowOn = false;
    Light* sun = FindSun();
    Camera* cam = Camera::main();
    const QualityPreset q = CurrentQuality();
    if (!q.shadows || q.shadowMapSize <= 0 || !sun || !sun->shadows || !cam) return;
    SizeShadowMap(q.shadowMapSize);
    const float radius = q.shadowRadius;
    // A sun within about 8 degrees of straight up or down takes kForward as its up direction
    // below, because an up vector parallel to the view direction leaves the rotation undefined.
    const Vec3 dir = Normalized(sun->transform().forward());
    const Transform& ct = cam->transform();
    // The map is centred half a radius ahead of the main camera, so more of it falls on what the
    // camera sees: a radius of 60 puts the centre 30 units in front.
    const Vec3 centre = ct.position() + ct.forward() * (radius * 0.5f);
    // A light view whose origin moves in whole shadow-map texels, so shadows do not shimmer
    // while the camera moves.
    const Quat rot = LookRotation(dir, std::fabs(dir.y) > 0.99f ? kForward : kUp);
    const Mat4 toLight = glm::mat4_cast(Inverse(rot));
    Vec3 c = TransformPoint(toLight, centre);
    // The width of one texel in world units: radius 60 on a 2048 map gives about 0.0586. A centre
    // at x = 1 then snaps down to 17 texels, about 0.996.
    const float texel = 2 * radius / static_cast<float>(m_shadowSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Sets the light's viewpoint 200 units before the centre, so the depth range of 1 to 400 takes
    // in casters up to 199 units nearer the sun and 200 beyond.
    const Mat4 view = glm::translate(Mat4(1), -(c - Vec3(0, 0, 200))) * toLight;
    const Mat4 proj = Orthographic(radius, 1, 1, 400);
    m_shadowViewProj = proj * view;
    // The second part is the size of one texel in texture coordinates, the step between
    // neighbouring shadow samples.
    m_shadowSoft = Vec2(q.softShadows ? 1.0f : 0.0f, 1.0f / static_cast<float>(m_shadowSize));

    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, m_shadowSize, m_shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Both sides of a triangle cast, so open or mirrored meshes leave no holes in their shadows.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, so that a lit surface does not shadow
    // itself through rounding.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(m_depth);
    SetMat4(m_depthViewProj, m_shadowViewProj);
    m_passCalls = &m_stats.shadowDrawCalls;
    std::vector<backend::DrawItem>& casters = m_casters;
    backend::CollectCasters(Frustum(m_shadowViewProj), casters);
    // The same mesh many times over (traffic, trees) is one call: depth needs no material.
    std::sort(casters.begin(), casters.end(),
              [](const backend::DrawItem& a, const backend::DrawItem& b) { return a.mesh < b.mesh; });
    // Walks groups of equal meshes, which the sort has made neighbours. For meshes A A A B, the
    // first group is items 0 to 2 and goes out as one instanced call; B follows as a single draw.
    // Comparing addresses gives no meaningful order, only the grouping needed here.
    for (size_t i = 0; i < casters.size();) {
        size_t j = i + 1;
        while (j < casters.size() && casters[j].mesh == casters[i].mesh) ++j;
        if (j - i >= 2 && backend::Batching().instancing) {
            UploadInstances(casters, i, j);
            DrawInstanced(*casters[i].mesh, static_cast<GLsizei>(j - i));
        } else {
            for (size_t k = i; k < j; ++k) {
                const MeshBuffers& b = m_gpu.MeshOf(*casters[k].mesh);
                SetPlacement(casters[k].model);
                glBindVertexArray(b.vao);
                glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
                Count(b.count, 1);
            }
        }
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The cameras draw to the reduced target or the screen, so the shadow framebuffer must not
    // stay bound.
    glBindFramebuffer(GL_FRAMEBUFFER, m_scaled ? m_sceneFbo : 0);
    m_current = nullptr;
    m_shadowOn = true;
}

void SceneRenderer::BindTarget(const backend::CameraPass& pass) {
    const Camera& cam = *pass.camera;
    int w = m_screenW, h = m_screenH;
    // A camera with its own texture draws at that texture's size; the resolution scale applies
    // only to the screen.
    if (cam.targetTexture) {
        const Target& t = m_gpu.TargetOf(*cam.targetTexture);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        w = t.width;
        h = t.height;
    } else if (m_scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
        w = m_sceneW;
        h = m_sceneH;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // cam.rect holds fractions of the target: x 0.5 and width 0.5 on a target 1920 wide give 960
    // pixels starting at 960.
    const int x = static_cast<int>(std::lround(cam.rect.x * w));
    const int y = static_cast<int>(std::lround(cam.rect.y * h));
    const int vw = std::max(1, static_cast<int>(std::lround(cam.rect.z * w)));
    const int vh = std::max(1, static_cast<int>(std::lround(cam.rect.w * h)));
    glViewport(x, y, vw, vh);
    // The viewport does not limit glClear, so without the scissor box a camera covering part of
    // the target would wipe the rest.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, vw, vh);
    glDepthMask(GL_TRUE);
    const Color bg = cam.backgroundColor;
    glClearColor(bg.x, bg.y, bg.z, 1);
    // Skybox clears colour as well, because Draw leaves the sky out for orthographic cameras and
    // the background colour must then show.
    switch (cam.clearFlags) {
        case ClearFlags::Skybox:
        case ClearFlags::SolidColor:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case ClearFlags::Nothing:
            break;
    }
    // Left on, the scissor box would also cut the blit in EndFrame.
    glDisable(GL_SCISSOR_TEST);
}

SceneRenderer::Program& SceneRenderer::ProgramFor(const Material& m) {
    // The result must be one of the two members themselves, since callers compare its address with
    // m_lit to decide whether lights matter.
    return backend::DrawnUnlit(m) ? m_unlit : m_lit;
}

void SceneRenderer::SetCameraUniforms(Program& p, const backend::CameraPass& pass,
                                      const Lights& l) {
    // Uniforms belong to a program, so Draw calls this once for each of the two programs in every
    // pass.
    glUseProgram(p.id);
    m_current = &p;
    const Mat4 viewProj = pass.projection * pass.view;
    SetMat4(p.viewProj, viewProj);
    SetMat4(p.shadowViewProj, m_shadowViewProj);
    glUniform3fv(p.cameraPos, 1, &pass.position.x);
    const Vec3 fog = Rgb(RenderSettings::fogColor);
    glUniform3fv(p.fogColor, 1, &fog.x);
    // A range of 0, 0 stands for no fog; DrawGlows uses the same pair to turn it off for halos.
    if (RenderSettings::fog)
        glUniform2f(p.fogRange, RenderSettings::fogStart, RenderSettings::fogEnd);
    else
        glUniform2f(p.fogRange, 0, 0);
    const Vec3 ambient = Rgb(RenderSettings::ambient);
    glUniform3fv(p.ambient, 1, &ambient.x);
    glUniform3fv(p.sunDir, 1, &l.sunDir.x);
    glUniform3fv(p.sunColor, 1, &l.sunColor.x);
    glUniform1f(p.shadowOn, m_shadowOn ? 1.0f : 0.0f);
    glUniform2fv(p.shadowSoft, 1, &m_shadowSoft.x);
    // The zero count and the empty list belong together. Indices refer to the lights of one pass,
    // so a list kept from the previous camera could match by chance and leave the wrong lights in
    // the shader.
    glUniform1i(p.lightCount, 0);
    m_itemLights.clear();
}

// The lights that reach an object, those with the widest reach over it first, up to the
// preset's number, into chosen (kMaxLights long); returns how many.
size_t SceneRenderer::ChooseLights(Vec3 centre, float radius, int* chosen) {
    const Lights& l = *m_lights;
    const int most = std::clamp(CurrentQuality().maxLights, 0, kMaxLights);
    m_pick.clear();
    for (size_t i = 0; i < l.pos.size(); ++i) {
        // The distance from the light to the object's bounding sphere, negative when the light is
        // inside it.
        const float gap = Distance(Vec3(l.pos[i]), centre) - radius;
        // The score is the gap less the range, so lower means deeper reach. For an object of
        // radius 1, a light 8 away with range 10 scores -3, while one 20 away with range 30 scores
        // -11 and is preferred.
        if (gap < l.pos[i].w) m_pick.push_back({gap - l.pos[i].w, static_cast<int>(i)});
    }
    // Below the limit the lights keep their list order, so objects reached by the same lights get
    // the same key. Above it only the best are kept, ordered by score.
    if (static_cast<int>(m_pick.size()) > most) {
        std::partial_sort(m_pick.begin(), m_pick.begin() + most, m_pick.end());
        m_pick.resize(static_cast<size_t>(most));
    }
    size_t count = 0;
    for (const auto& [score, index] : m_pick) chosen[count++] = index;
    return count;
}

// The chosen lights as one number: eight bytes of indices while they are small, else a hash
// (with the top bit set, so the two never meet).
uint64_t SceneRenderer::LightsKey(Vec3 centre, float radius) {
    int chosen[kMaxLights];
    const size_t count = ChooseLights(centre, radius, chosen);
    uint64_t packed = 0, hash = 14695981039346656037ull;
    bool small = true;
    for (size_t i = 0; i < count; ++i) {
        const auto index = static_cast<uint64_t>(chosen[i]);
        // An index is stored plus one, so that light 0 differs from an empty slot, and must stay
        // below 255 to fit its byte. Lights 0 and 2 pack to 1 + 3 * 256 = 769; no lights give 0.
        small = small && index < 255;
        packed |= (index + 1) << (8 * i);
        hash = (hash ^ index) * 1099511628211ull;
    }
    return small ? packed : hash | (1ull << 63);
}

// An object's lights, uploaded only when they differ from the last object's.
void SceneRenderer::PickLights(Vec3 centre, float radius) {
    const Lights& l = *m_lights;
    // On the stack and compared in place: a draw whose lights are the last draw's sets nothing
    // and allocates nothing.
    int chosen[kMaxLights];
    const size_t count = ChooseLights(centre, radius, chosen);
    // The comparison covers length too. After a camera change the list is empty and the count in
    // the shader is zero, so an object without lights needs no upload.
    if (std::equal(chosen, chosen + count, m_itemLights.begin(), m_itemLights.end())) return;
    m_itemLights.assign(chosen, chosen + count);
    Vec4 pos[kMaxLights], spot[kMaxLights];
    Vec3 color[kMaxLights];
    for (size_t i = 0; i < count; ++i) {
        pos[i] = l.pos[static_cast<size_t>(chosen[i])];
        color[i] = l.color[static_cast<size_t>(chosen[i])];
        spot[i] = l.spot[static_cast<size_t>(chosen[i])];
    }
    const auto n = static_cast<GLsizei>(count);
    // These locations belong to m_lit, which must be the program in use; callers run UseMaterial
    // first and check its result.
    glUniform1i(m_lit.lightCount, n);
    if (n > 0) {
        glUniform4fv(m_lit.lightPos, n, &pos[0].x);
        glUniform3fv(m_lit.lightColor, n, &color[0].x);
        glUniform4fv(m_lit.lightSpot, n, &spot[0].x);
    }
}

void SceneRenderer::Draw(backend::CameraPass& pass) {
    BindTarget(pass);
    // Only the main camera drawing to the screen counts towards mainDrawCalls; other passes go to
    // cameraDrawCalls.
    const bool inView = pass.camera == Camera::main() && !pass.camera->targetTexture;
    m_passCalls = inView ? &m_stats.mainDrawCalls : &m_stats.cameraDrawCalls;
    Lights& lights = m_passLights;
    // Without a sun the light is black, and the direction is still a valid unit vector.
    lights.sunDir = {0, -1, 0};
    lights.sunColor = Vec3(0);
    lights.pos.clear();
    lights.color.clear();
    lights.spot.clear();
    if (Light* sun = FindSun()) {
        lights.sunDir = Normalized(sun->transform().forward());
        lights.sunColor = Rgb(sun->color, sun->intensity);
    }
    const Frustum frustum(pass.projection * pass.view);
    for (Light* l : Light::all()) {
        // Directional lights other than the chosen sun add nothing to the picture.
        if (l->lightType == LightType::Directional || l->intensity <= 0) continue;
        const Vec3 at = l->transform().position();
        const float range = std::max(l->range, 0.01f);
        // A light whose sphere misses the view is left out, so light indices change from camera to
        // camera and hold for this pass only.
        if (!frustum.Intersects(at, range)) continue;
        lights.pos.emplace_back(at, range);
        lights.color.push_back(Rgb(l->color, l->intensity));
        // A spot stores the cosine of half its angle: 60 degrees gives about 0.87. Other lights
        // store -2, which lies below the cosine of every angle.
        lights.spot.push_back(l->lightType == LightType::Spot
                                  ? Vec4(Normalized(l->transform().forward()),
                                         std::cos(l->spotAngle * 0.5f * kDeg2Rad))
                                  : Vec4(0, 0, 0, -2));
    }
    m_lights = &lights;
    SetCameraUniforms(m_unlit, pass, lights);
    // The lit program goes last, so it is the one in use when the opaque objects begin.
    SetCameraUniforms(m_lit, pass, lights);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    // Instances are drawn with the lights each would get alone.
    for (backend::DrawItem& d : pass.opaque)
        d.lights = &ProgramFor(*d.material) == &m_lit ? LightsKey(d.centre, d.radius) : 0;
    std::vector<backend::InstanceRun>& runs = m_runs;
    // The light keys must be set before this, since a run may hold only items lit by the same
    // lights.
    backend::GroupInstances(pass.opaque, runs);
    size_t next = 0;
    for (size_t i = 0; i < pass.opaque.size();) {
        // Runs must come in order of begin and must not be empty, or the loop would miss one or
        // stand still. With six items and a run from 2 to 5, items 0 and 1 are drawn alone, then
        // the run, then item 5.
        if (next < runs.size() && runs[next].begin == i) {
            DrawRun(pass.opaque, runs[next]);
            i = runs[next++].end;
        } else {
            DrawItem(pass.opaque[i++]);
        }
    }
    if (pass.camera->clearFlags == ClearFlags::Skybox && !pass.camera->orthographic)
        DrawSky(pass);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are still tested against the depth of opaque objects but write none, so they
    // do not cut holes in one another. What is drawn later lies on top.
    glDepthMask(GL_FALSE);
    DrawParticles(pass);
    for (const backend::DrawItem& item : pass.transparent) DrawItem(item);
    if (CurrentQuality().glow) DrawGlows(pass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // DrawItem and DrawRun test this pointer before they pick lights, so it must not outlast the
    // pass.
    m_lights = nullptr;
}

void SceneRenderer::SkyProgram::Find() {
    auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
    invViewProj = u("uInvViewProj");
    cameraPos = u("uCameraPos");
    zenith = u("uZenith");
    horizon = u("uHorizon");
    sunDir = u("uSunDir");
    sunDisc = u("uSunDisc");
    sunSize = u("uSunSize");
    cloudColor = u("uCloudColor");
    cloudCover = u("uCloudCover");
    stars = u("uStars");
    time = u("uTime");
    fog = u("uFog");
}

void SceneRenderer::DrawSky(const backend::CameraPass& pass) {
    if (!m_sky.id) return;
    glUseProgram(m_sky.id);
    // The sky's program is not one of the two that m_current can name, so it is cleared to force a
    // switch at the next draw.
    m_current = nullptr;
    const Mat4 inv = glm::inverse(pass.projection * pass.view);
    SetMat4(m_sky.invViewProj, inv);
    glUniform3fv(m_sky.cameraPos, 1, &pass.position.x);
    const Vec3 zenith = Rgb(RenderSettings::skyZenith), horizon = Rgb(RenderSettings::skyHorizon);
    glUniform3fv(m_sky.zenith, 1, &zenith.x);
    glUniform3fv(m_sky.horizon, 1, &horizon.x);
    Light* sun = FindSun();
    const Vec3 dir = sun ? Normalized(sun->transform().forward()) : Vec3(0, -1, 0);
    glUniform3fv(m_sky.sunDir, 1, &dir.x);
    // A missing or disabled sun gets a black disc, while the sky itself is still drawn.
    const Vec3 disc = sun && sun->isActiveAndEnabled() ? Rgb(RenderSettings::sunDisc) : Vec3(0);
    glUniform3fv(m_sky.sunDisc, 1, &disc.x);
    // Passed as a cosine, so a larger disc gives a smaller number.
    glUniform1f(m_sky.sunSize, std::cos(RenderSettings::sunDiscSize * kDeg2Rad));
    const Vec3 cloud = Rgb(RenderSettings::cloudColor);
    glUniform3fv(m_sky.cloudColor, 1, &cloud.x);
    glUniform1f(m_sky.cloudCover, Clamp01(RenderSettings::cloudCover));
    glUniform1f(m_sky.stars, Clamp01(RenderSettings::stars));
    // A float loses fine steps as it grows; wrapping at 100000 seconds keeps them under a
    // hundredth of a second, at the price of one jump after about 28 hours.
    glUniform1f(m_sky.time, static_cast<float>(std::fmod(Time::time(), 100000.0)));
    const Vec4 fog(Rgb(RenderSettings::fogColor), RenderSettings::fog ? 1.0f : 0.0f);
    glUniform4fv(m_sky.fog, 1, &fog.x);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    // One triangle reaching to 3 covers the whole square from -1 to 1, with no diagonal seam as
    // two triangles would have.
    const Vertex screen[3] = {{{-1, -1, 0}, kUp, {0, 0}, Color(1)},
                              {{3, -1, 0}, kUp, {0, 0}, Color(1)},
                              {{-1, 3, 0}, kUp, {0, 0}, Color(1)}};
    glBufferData(GL_ARRAY_BUFFER, sizeof screen, screen, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Count(3, 1);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Halos as camera-facing quads added to the picture, fading into the fog as a lamp would.
void SceneRenderer::DrawGlows(const backend::CameraPass& pass) {
    const Vec3 right = Rotate(pass.rotation, kRight);
    const Vec3 up = Rotate(pass.rotation, kUp);
    const Vec3 toward = -(pass.rotation * kForward);
    std::vector<Vertex>& v = m_quads;
    // DrawParticles uses the same buffer and leaves its last quads in it.
    v.clear();
    const Frustum frustum(pass.projection * pass.view);
    const float far = pass.camera->farClipPlane;
    for (const Glow* g : Glow::all()) {
        // The mask keeps the shift within the 32 bits of an int.
        if ((pass.camera->cullingMask & (1 << (g->gameObject().layer() & 31))) == 0) continue;
        const Vec3 at = g->transform().position();
        const float half = g->size * 0.5f;
        if (!frustum.Intersects(at, half)) continue;
        // The distance also caps the pull towards the camera below at half its length, so a near
        // halo cannot pass the eye: size 4 at distance 3 moves by 1.5, not 2.
        const float d = Distance(at, pass.position);
        float fade = 1;
        // The range must have some width, or the division would be by zero. With fog from 50 to
        // 150, a halo at 100 keeps half its strength.
        if (RenderSettings::fog && RenderSettings::fogEnd > RenderSettings::fogStart)
            fade = 1 - Clamp01((d - RenderSettings::fogStart) /
                               (RenderSettings::fogEnd - RenderSettings::fogStart));
        // Fades over the last fifth of the view distance, so halos do not pop out at the far
        // plane: with a far plane of 1000 they are full up to 800 and gone at 1000.
        fade *= 1 - Clamp01((d - far * 0.8f) / (far * 0.2f));
        if (fade <= 0) continue;
        // The halo is added to the picture, so scaling its colour is what makes it fade.
        const Color c = g->color * (fade * RenderSettings::glowScale);
        // Pulled towards the camera, so the halo is not cut by the lamp's own housing.
        const Vec3 centre = at + toward * std::min(half, d * 0.5f);
        const Vec3 r = right * half, u = up * half;
        const Vertex a{centre - r - u, toward, {0, 0}, c};
        const Vertex b{centre + r - u, toward, {1, 0}, c};
        const Vertex e{centre + r + u, toward, {1, 1}, c};
        const Vertex f{centre - r + u, toward, {0, 1}, c};
        // Two triangles share the diagonal from a to e; the corners are repeated because the quads
        // are drawn without an index buffer.
        v.insert(v.end(), {a, e, b, a, f, e});
    }
    if (v.empty()) return;
    glUseProgram(m_unlit.id);
    m_current = &m_unlit;
    // The corners are already in world space, so the placement must be the identity; the constants
    // still hold the last object's.
    SetPlacement(Mat4(1));
    const Vec4 white(1), st(1, 1, 0, 0);
    glUniform4fv(m_unlit.color, 1, &white.x);
    glUniform4fv(m_unlit.mainST, 1, &st.x);
    // The fade above already covers the fog. Mixing fog colour in as well would add it to the
    // picture across the whole quad.
    glUniform2f(m_unlit.fogRange, 0, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_glowTexture);
    glDisable(GL_CULL_FACE);
    // Adding makes the result independent of the order in which halos are drawn.
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(m_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    Count(static_cast<GLsizei>(v.size()), 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Puts back what SetCameraUniforms had set; with fog off, the range is 0, 0 already.
    if (RenderSettings::fog)
        glUniform2f(m_unlit.fogRange, RenderSettings::fogStart, RenderSettings::fogEnd);
}

// Puts a material's program, faces and properties in place for what follows.
SceneRenderer::Program& SceneRenderer::UseMaterial(const Material& m, const Mat4& model) {
    Program& p = ProgramFor(m);
    if (&p != m_current) {
        glUseProgram(p.id);
        m_current = &p;
    }
    // A negative determinant means the object is mirrored, as with scale (-1, 1, 1), which
    // reverses the winding of its triangles. A mirrored object under invertCulling is reversed
    // twice and ends as GL_CW again. DrawRun passes only its first item's matrix, so a run must
    // not mix mirrored and plain items.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    glFrontFace((RenderSettings::invertCulling != mirrored) ? GL_CCW : GL_CW);
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glUniform4fv(p.color, 1, &m.color.x);
    const Vec4 st(m.mainTextureScale, m.mainTextureOffset);
    glUniform4fv(p.mainST, 1, &st.x);
    // Unit 0 has to be selected each time, because the previous lit material left unit 1 active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_gpu.TextureOf(m.mainTexture));
    if (&p == &m_lit) {
        // Without these properties the material gives off no light, and its emission map is
        // neither scaled nor shifted.
        auto c = m.colors.find("_EmissionColor");
        const Vec3 emission = c == m.colors.end() ? Vec3(0) : Vec3(c->second);
        glUniform3fv(p.emission, 1, &emission.x);
        auto v = m.vectors.find("_EmissionMapScaleOffset");
        const Vec4 est = v == m.vectors.end() ? Vec4(1, 1, 0, 0) : v->second;
        glUniform4fv(p.emissionST, 1, &est.x);
        auto t = m.textures.find("_EmissionMap");
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_gpu.TextureOf(t == m.textures.end() ? nullptr : t->second));
    }
    return p;
}

void SceneRenderer::DrawItem(const backend::DrawItem& item) {
    Program& p = UseMaterial(*item.material, item.model);
    // Comes after UseMaterial, since PickLights writes to the program in use.
    if (&p == &m_lit && m_lights) PickLights(item.centre, item.radius);
    SetPlacement(item.model);
    const MeshBuffers& b = m_gpu.MeshOf(*item.mesh);
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
    Count(b.count, 1);
}

// Items of one mesh and material, lit by the same lights, in one call.
void SceneRenderer::DrawRun(const std::vector<backend::DrawItem>& items,
                            const backend::InstanceRun& run) {
    const backend::DrawItem& first = items[run.begin];
    Program& p = UseMaterial(*first.material, first.model);
    // The first item's lights stand for the whole run, which is why Draw gives each item a light
    // key before grouping.
    if (&p == &m_lit && m_lights) PickLights(first.centre, first.radius);
    UploadInstances(items, run.begin, run.end);
    DrawInstanced(*first.mesh, static_cast<GLsizei>(run.end - run.begin));
}

void SceneRenderer::DrawParticles(const backend::CameraPass& pass) {
    const Vec3 right = Rotate(pass.rotation, kRight);
    const Vec3 up = Rotate(pass.rotation, kUp);
    std::vector<Vertex>& v = m_quads;
    v.clear();
    for (ParticleSystem* ps : ParticleSystem::all()) {
        if (ps->particles().empty()) continue;
        if ((pass.camera->cullingMask & (1 << (ps->gameObject().layer() & 31))) == 0) continue;
        // Each system is uploaded and drawn on its own, since its material may differ. Neither
        // systems nor particles are sorted by distance.
        v.clear();
        for (const ParticleSystem::Particle& p : ps->particles()) {
            // The share of life used up moves the colour from start to end: age 0.5 of 2 gives a
            // quarter. A lifetime of zero counts as finished instead of dividing by zero.
            const float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
            const Color c = glm::mix(ps->startColor, ps->endColor, t);
            const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const Vertex a{p.position - r - u, -pass.rotation * kForward, {0, 0}, c};
            const Vertex b{p.position + r - u, a.normal, {1, 0}, c};
            const Vertex d{p.position + r + u, a.normal, {1, 1}, c};
            const Vertex e{p.position - r + u, a.normal, {0, 1}, c};
            v.insert(v.end(), {a, d, b, a, e, d});
        }
        const Material& m = ps->material ? *ps->material : backend::DefaultMaterial();
        // Particles use the unlit program whatever their material asks for; only its colour, main
        // texture, scale and offset are taken.
        if (m_current != &m_unlit) {
            glUseProgram(m_unlit.id);
            m_current = &m_unlit;
        }
        SetPlacement(Mat4(1));
        glUniform4fv(m_unlit.color, 1, &m.color.x);
        const Vec4 st(m.mainTextureScale, m.mainTextureOffset);
        glUniform4fv(m_unlit.mainST, 1, &st.x);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_gpu.TextureOf(m.mainTexture));
        // Not turned back on here: UseMaterial sets culling for each object it prepares, and the
        // halo pass turns it off itself.
        glDisable(GL_CULL_FACE);
        glBindVertexArray(m_particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
        Count(static_cast<GLsizei>(v.size()), 1);
    }
}

}  // namespace jl::gl
