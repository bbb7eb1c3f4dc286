// Rendering: meshes, textures, materials, renderers, cameras, lights, render textures and screen
// capture. Assets here are plain CPU data; the GL back-end (src/gl/) uploads them when drawn, so
// everything but drawing works headless.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace jl {

class Mesh : public Asset {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;      // optional, per vertex
    std::vector<uint32_t> indices;  // triangles
    uint32_t version = 0;           // bump after editing so the GPU copy refreshes

    void RecalculateNormals();
    void RecalculateBounds();
    Vec3 boundsMin{0}, boundsMax{0};

    // Procedural shapes, centred on the origin.
    static std::unique_ptr<Mesh> Box(Vec3 size = Vec3(1));
    static std::unique_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int sides = 24);
    static std::unique_ptr<Mesh> Sphere(float radius = 0.5f, int rings = 12, int sectors = 24);
    static std::unique_ptr<Mesh> Plane(Vec2 size = Vec2(10), int cells = 1);  // XZ, facing up
    static std::unique_ptr<Mesh> Quad(Vec2 size = Vec2(1));  // XY, facing -Z (towards a camera)
    // A flat strip along a polyline in XZ (roads), width across, v running along the length.
    static std::unique_ptr<Mesh> Strip(const std::vector<Vec3>& points, float width,
                                       bool closed = false, float vPerMetre = 0.1f);
};

class Texture : public Asset {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, rows from the top
    bool repeat = true;
    bool filter = true;
    uint32_t version = 0;

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    static std::unique_ptr<Texture> Solid(Color c, int w = 4, int h = 4);
    // Decodes a PNG or JPEG file anywhere on disk (untrusted: the size is checked before the
    // pixels are decoded). Logs one line and returns nullptr on failure.
    static std::unique_ptr<Texture> LoadFile(const std::string& path);
};

// A texture cameras draw into, shown on the HUD (minimap, mirror).
class RenderTexture : public Texture {
public:
    RenderTexture(int w, int h) {
        width = w;
        height = h;
    }
};

// Shaders: "Lit" (sun, ambient, fog, main texture, colour, emission) and "Unlit" (texture and
// colour only). Properties by name, as the game code sets them ("_Color", "_MainTex",
// "_EmissionMap", "_EmissionColor", "_EmissionMapScaleOffset", "_MainTex_ST").
class Material : public Asset {
public:
    std::string shader = "Lit";
    Color color{1};
    Texture* mainTexture = nullptr;
    Vec2 mainTextureScale{1};
    Vec2 mainTextureOffset{0};
    bool transparent = false;
    bool doubleSided = false;
    uint32_t version = 0;

    void SetColor(const std::string& name, Color c);
    Color GetColor(const std::string& name) const;
    void SetTexture(const std::string& name, Texture* t);
    Texture* GetTexture(const std::string& name) const;
    void SetVector(const std::string& name, Vec4 v);
    Vec4 GetVector(const std::string& name) const;
    void SetFloat(const std::string& name, float f);
    float GetFloat(const std::string& name) const;
    bool HasProperty(const std::string& name) const;
    void EnableKeyword(const std::string& k);
    void DisableKeyword(const std::string& k);
    bool IsKeywordEnabled(const std::string& k) const;
    std::unique_ptr<Material> Clone() const;

    std::map<std::string, Color> colors;
    std::map<std::string, Texture*> textures;
    std::map<std::string, Vec4> vectors;
    std::map<std::string, float> floats;
    std::vector<std::string> keywords;
};

class MeshFilter : public Component {
    JL_COMPONENT(MeshFilter, Component)
    Mesh* mesh = nullptr;
};

// Draws its object's MeshFilter mesh with one or more materials (one per sub-mesh; the first
// is used for a single-mesh object).
class Renderer : public Component {
    JL_COMPONENT(Renderer, Component)
    std::vector<Material*> materials;  // shared: editing one changes every renderer using it
    bool castShadows = true;

    Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    void SetSharedMaterial(Material* m);  // replaces the first material
    // A copy for this renderer alone, made on first use (as code that changes one renderer's
    // colour expects).
    Material* material();
    void SetMaterials(std::vector<Material*> m) { materials = std::move(m); }
    bool isVisible() const;  // drawn by some camera in the last rendered frame
    void MarkVisible(int frame) { m_visibleFrame = frame; }
    Vec3 boundsCenter() const;
    float boundsRadius() const;

private:
    std::vector<std::unique_ptr<Material>> m_owned;
    int m_visibleFrame = -100;
};

class MeshRenderer : public Renderer {
    JL_COMPONENT(MeshRenderer, Renderer)
};

// A camera-facing textured quad (strobe sprites, particles).
class SpriteRenderer : public Renderer {
    JL_COMPONENT(SpriteRenderer, Renderer)
    Vec2 size{1};
};

enum class ClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
    JL_COMPONENT(Camera, Component)
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    Vec4 rect{0, 0, 1, 1};  // viewport x, y, w, h in 0…1 of the target
    float depth = 0;        // lower draws first
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1};
    int cullingMask = ~0;
    RenderTexture* targetTexture = nullptr;

    Mat4 projectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m);  // overrides until ResetProjectionMatrix
    void ResetProjectionMatrix();
    Mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m);
    void ResetWorldToCameraMatrix();
    float aspect() const;
    Vec3 WorldToScreenPoint(Vec3 world) const;  // pixels, z = distance
    Vec3 ScreenToWorldDirection(Vec2 screen) const;

    // Hooks around this camera's drawing (mirror cameras flip culling in them).
    std::function<void(Camera&)> onPreCull, onPreRender, onPostRender;

    static Camera* main();  // the enabled camera tagged "MainCamera", else the first enabled
    static std::vector<Camera*> allCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_customProjection = false;
    bool m_customView = false;
    Mat4 m_projection{1};
    Mat4 m_view{1};
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
    JL_COMPONENT(Light, Component)
    LightType lightType = LightType::Point;
    Color color{1};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool shadows = false;
};

// Scene-wide look: ambient light, fog, the sun (the first directional light when null).
struct RenderSettings {
    static Color ambient;
    static bool fog;
    static Color fogColor;
    static float fogStart;
    static float fogEnd;
    static bool invertCulling;  // the global switch mirror cameras flip while they draw
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    static void SetFullScreen(bool on);
};

// Screen capture to a PNG or JPEG file (by extension); runs at the end of the frame it is asked
// in. onDone reports success.
void CaptureScreenshot(const std::string& path, std::function<void(bool)> onDone = {});

struct QualityPreset {
    float resolutionScale;
    bool shadows;
    float drawDistance;
};
QualityPreset CurrentQuality();  // of Application::qualityLevel(), 0…3

}  // namespace jl
