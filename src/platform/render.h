// Rendering: meshes, textures, materials, renderers, cameras, lights, render textures and screen
// capture. Assets here are plain CPU data; the GL back-end (src/gl/) uploads them when drawn, so
// everything but drawing works headless (culling, visibility and camera hooks included).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace jl {

// Identity for the back-end's GPU copies: never reused, and a copied asset gets a fresh one, so
// an address reused by a new asset never picks up a stale upload.
class AssetId {
public:
    AssetId() : m_value(Next()) {}
    AssetId(const AssetId&) : m_value(Next()) {}
    AssetId& operator=(const AssetId&) {
        m_value = Next();
        return *this;
    }
    uint64_t value() const { return m_value; }

private:
    static uint64_t Next();
    uint64_t m_value;
};

// Asset files: "mesh/box" is assets/mesh/box.mesh.json, either {"procedural": "Box", "size":
// [1,1,1]} (Box, Cylinder, Sphere, Plane, Quad, Strip with "points") or explicit lists
// {"vertices": [[x,y,z]…], "normals": […], "uv": [[u,v]…], "colors": […], "indices": […]}.
class Mesh : public Asset {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;      // optional, per vertex
    std::vector<uint32_t> indices;  // triangles, clockwise seen from the front
    uint32_t version = 0;           // bump after editing so the GPU copy refreshes
    AssetId id;
    // A version with fewer triangles, drawn instead beyond the quality preset's detail
    // distance (a model's mesh "X@1" is the coarse version of "X").
    const Mesh* coarse = nullptr;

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

// Asset files: ".png" and ".jpg" under assets/ ("Livery/Livery-7").
class Texture : public Asset {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, rows from the top
    bool repeat = true;
    bool filter = true;
    uint32_t version = 0;  // SetPixel bumps it; bump it after writing pixels directly
    AssetId id;

    Color GetPixel(int x, int y) const;  // (0, 0) is the top-left pixel; outside reads clear
    void SetPixel(int x, int y, Color c);
    static std::unique_ptr<Texture> Solid(Color c, int w = 4, int h = 4);
    // Decodes a PNG or JPEG file anywhere on disk (untrusted: the size is checked before the
    // pixels are decoded). Logs one line and returns nullptr on failure.
    static std::unique_ptr<Texture> LoadFile(const std::string& path);
    // The same from bytes in memory (a picture inside a model); label names it in the log.
    static std::unique_ptr<Texture> Decode(const std::vector<uint8_t>& data,
                                           const std::string& label);
};

// Writes a PNG or a JPEG (".jpg", ".jpeg") by the file's extension; logs one line on failure.
bool SaveTextureFile(const Texture& texture, const std::string& path);

// A texture cameras draw into, shown on the HUD (minimap, mirror) through Draw2D or on a
// material. Its pixels live on the GPU only. Asset files: ".rt.json" {"width": 256, "height":
// 256}, loaded as a Texture so that a camera's target and a HUD picture share one by path.
class RenderTexture : public Texture {
public:
    RenderTexture(int w, int h) {
        width = w;
        height = h;
        repeat = false;
    }
};

// Render-texture fields of scene files load the texture asset of that path, so "ui/minimap"
// names the same object for the camera and for the picture showing it.
void LoadRenderTexturePath(RenderTexture*& v, const Json& j, LoadContext& c);
template <>
struct Codec<RenderTexture*> {
    static void Load(RenderTexture*& v, const Json& j, LoadContext& c) {
        LoadRenderTexturePath(v, j, c);
    }
};

// Shaders: "Lit" (sun, ambient, point lights, fog, main texture, colour, emission) and "Unlit"
// (texture and colour only). Properties by name, as the game code sets them ("_Color",
// "_MainTex", "_MainTex_ST", "_EmissionMap", "_EmissionColor", "_EmissionMapScaleOffset").
// Asset files: ".mat.json" or ".json", e.g.
//   {"shader": "Lit", "color": [1,0,0,1], "mainTexture": "test/render/checker",
//    "mainTextureScale": [2,2], "mainTextureOffset": [0,0], "transparent": false,
//    "doubleSided": false, "colors": {"_EmissionColor": [1,1,1,1]},
//    "textures": {"_EmissionMap": "path"}, "vectors": {"_EmissionMapScaleOffset": [1,1,0,0]},
//    "floats": {}, "keywords": []}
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

    void SetColor(std::string_view name, Color c);
    Color GetColor(std::string_view name) const;  // clear black when absent
    void SetTexture(std::string_view name, Texture* t);
    Texture* GetTexture(std::string_view name) const;
    void SetVector(std::string_view name, Vec4 v);
    Vec4 GetVector(std::string_view name) const;
    void SetFloat(std::string_view name, float f);
    float GetFloat(std::string_view name) const;
    bool HasProperty(std::string_view name) const;
    void EnableKeyword(const std::string& k);
    void DisableKeyword(const std::string& k);
    bool IsKeywordEnabled(std::string_view k) const;
    std::unique_ptr<Material> Clone() const;

    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, Texture*, std::less<>> textures;
    std::map<std::string, Vec4, std::less<>> vectors;
    std::map<std::string, float, std::less<>> floats;
    std::vector<std::string> keywords;
};

class MeshFilter : public Component {
    JL_COMPONENT(MeshFilter, Component)
    Mesh* mesh = nullptr;
};

// Builds its object's mesh from a shape description when the object is created, so scene files
// can place roads and other shapes without mesh files. The mesh belongs to this component.
// Sides, sectors or cells of a built shape: a mesh of this many still fits a frame's budget.
inline constexpr int kMaxMeshSegments = 1024;

enum class MeshShape { Box, Cylinder, Sphere, Plane, Quad, Strip };

class ProceduralMesh : public Component {
    JL_COMPONENT(ProceduralMesh, Component)
    MeshShape shape = MeshShape::Box;
    Vec3 size{1};       // Box: x, y, z; Cylinder and Sphere: diameter x, height y; Plane: x, z;
                        // Quad: x, y
    int segments = 24;  // Cylinder sides, Sphere sectors, Plane cells
    std::vector<Vec3> points;  // Strip
    float width = 7;           // Strip
    bool closed = false;       // Strip
    float vPerMetre = 0.1f;    // Strip

    Mesh* mesh() const { return m_mesh.get(); }
    void Rebuild();  // after changing the fields

protected:
    void Awake() override;

private:
    std::unique_ptr<Mesh> m_mesh;
};

// Draws its object's MeshFilter mesh with one or more materials (one per sub-mesh; the first
// is used for a single-mesh object).
class Renderer : public Component {
    JL_COMPONENT(Renderer, Component)
    std::vector<Material*> materials;  // shared: editing one changes every renderer using it
    bool castShadows = true;

    ~Renderer() override;
    Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    void SetSharedMaterial(Material* m);  // replaces the first material
    // A copy for this renderer alone, made on first use (as code that changes one renderer's
    // colour expects).
    Material* material();
    void SetMaterials(std::vector<Material*> m) { materials = std::move(m); }
    bool isVisible() const;  // drawn by some camera in the last rendered frame
    void MarkVisible(int frame) const { m_visibleFrame = frame; }
    // Drawn as part of a merged static batch (StaticBatching), not on its own.
    bool batched() const { return m_batched; }
    void SetBatched(bool b) { m_batched = b; }
    Vec3 boundsCenter() const;
    float boundsRadius() const;

    static const std::vector<Renderer*>& all();  // enabled and active, any order

    // Kept by the renderer back-end's camera pass: what the renderer draws and its bounds,
    // worked out again only when its mesh or transform changes, and its place in the pass's
    // spatial index.
    struct CullCache {
        Weak<MeshFilter> filter;
        const Mesh* mesh = nullptr;
        Vec3 meshMin{0}, meshMax{0};
        Vec3 localCentre{0};
        float localRadius = 0;
        uint32_t version = ~0u;  // of the transform, when the world bounds were taken
        Vec3 centre{0};
        float radius = 0;
        int cell = -1;  // in the index: a cell, kLarge, or -1 outside it
        int slot = -1;  // in that cell's list
        int8_t sprite = -1;  // unknown yet
        bool watched = false;  // its visibility is asked (see isVisible)
        static constexpr int kLarge = -2;
    };
    CullCache& cullCache() const { return m_cull; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::unique_ptr<Material>> m_owned;
    mutable int m_visibleFrame = -100;
    int m_index = -1;  // in all()
    bool m_batched = false;
    mutable CullCache m_cull;
};

class MeshRenderer : public Renderer {
    JL_COMPONENT(MeshRenderer, Renderer)
};

// Marks its object's subtree as still scenery (roads, buildings, trees, props that never
// move): when the object starts, its mesh renderers are merged per material into square chunks
// of chunkSize metres and drawn as one each (see gl/batching.h).
class StaticBatching : public Component {
    JL_COMPONENT(StaticBatching, Component)
    float chunkSize = 100;

protected:
    void Start() override;
    void OnDestroy() override;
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
    float farClipPlane = 1000.0f;  // the quality preset's draw distance clamps it
    bool orthographic = false;
    float orthographicSize = 5.0f;
    Vec4 rect{0, 0, 1, 1};  // viewport x, y, w, h in 0…1 of the target, from the bottom left
    float depth = 0;        // lower draws first
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1};
    int cullingMask = ~0;  // bit per layer
    RenderTexture* targetTexture = nullptr;

    ~Camera() override;
    Mat4 projectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m);  // overrides until ResetProjectionMatrix
    void ResetProjectionMatrix();
    Mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m);
    void ResetWorldToCameraMatrix();
    float aspect() const;
    Vec2 pixelSize() const;                     // of the viewport in the target
    Vec3 WorldToScreenPoint(Vec3 world) const;  // pixels from the bottom left, z = distance
    Vec3 ScreenToWorldDirection(Vec2 screen) const;

    // Hooks around this camera's drawing (mirror cameras flip culling in them).
    std::function<void(Camera&)> onPreCull, onPreRender, onPostRender;

    static Camera* main();  // the enabled camera tagged "MainCamera", else the first enabled
    static const std::vector<Camera*>& allCameras();  // enabled, in enabling order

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
    float spotAngle = 30.0f;  // full cone, degrees
    bool shadows = false;     // the sun's shadows, when the quality preset has them

    ~Light() override;
    static const std::vector<Light*>& all();  // enabled and active, in enabling order

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Scene-wide look: ambient light, fog, the sun (the first directional light when null), and
// the sky that cameras clearing to "Skybox" show: a gradient from the horizon to the zenith,
// the sun's disc in the sun light's direction, drifting clouds and, at night, stars.
struct RenderSettings {
    static Color ambient;
    static bool fog;
    static Color fogColor;
    static float fogStart;
    static float fogEnd;
    static bool invertCulling;  // the global switch mirror cameras flip while they draw
    static Light* sun;
    static Color skyZenith;
    static Color skyHorizon;
    static Color sunDisc;      // colour of the disc and its halo (black: none)
    static float sunDiscSize;  // angular radius, degrees
    static Color cloudColor;
    static float cloudCover;   // 0 clear … 1 overcast
    static float stars;        // 0 … 1
    static float glowScale;    // brightness of Glow halos (dimmer by day)
    static void Reset();  // the defaults (a new engine starts with them)
};

// A soft halo drawn round a lit lamp (traffic lights, street lamps, lit signs), facing the
// camera and added to the picture; drawn only where the quality preset has glow. Switching its
// object off puts it out.
class Glow : public Component {
    JL_COMPONENT(Glow, Component)
    Color color{1, 0.8f, 0.5f, 1};
    float size = 1.5f;  // metres across

    ~Glow() override;
    static const std::vector<Glow*>& all();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class Screen {
public:
    static int width();  // pixels of the window's drawable, or the engine's size when headless
    static int height();
    static float dpi();
    static bool fullScreen();
    static void SetFullScreen(bool on);
    static bool vsync();  // frames wait for the display's refresh
    static void SetVsync(bool on);
};

// Screen capture to a PNG or JPEG file (by extension); runs at the end of the frame it is asked
// in, with the interface on the picture. onDone reports success (false without a window).
void CaptureScreenshot(const std::string& path, std::function<void(bool)> onDone = {});
// The same grab as a picture (rows from the top); null without a window.
void CaptureScreenshotTexture(std::function<void(std::unique_ptr<Texture>)> onGrabbed);
// The picture of the end of this frame too, without the main thread waiting for the frame to be
// drawn: it is copied back while the next frames run and handed over at the end of the first
// frame that finds it ready (usually the next). The screenshot saver grabs this way.
void CaptureScreenshotTextureLater(std::function<void(std::unique_ptr<Texture>)> onGrabbed);

// What each "Graphic" level draws, so a slow phone stays fluid.
// What the 3D renderer drew in the last frame, shadows, sky and halos included (zero without a
// window).
struct RenderStats {
    int drawCalls = 0;  // of every pass below but the interface
    int64_t triangles = 0;
    int shadowDrawCalls = 0;  // the sun's shadow map
    int mainDrawCalls = 0;    // the main camera's picture on the screen: what is in view
    int cameraDrawCalls = 0;  // the other cameras (mirror, minimap)
    int uiDrawCalls = 0;      // the interface drawn over it all
};
RenderStats LastRenderStats();

// What each "Graphic" level draws, so a slow phone stays fluid.
struct QualityPreset {
    float resolutionScale;  // of the 3D picture; the interface stays sharp
    bool shadows;
    float drawDistance;   // metres: the far plane of every camera at most
    int shadowMapSize;    // texels a side
    float shadowRadius;   // metres of ground the sun's shadows cover around the view
    bool softShadows;     // four filtered taps instead of one
    int maxLights;        // point and spot lights on one drawn object, at most 8
    bool glow;            // halos round lit lamps (Glow)
    float detailDistance; // metres: farther meshes draw their coarse version (Mesh::coarse)
    float minPixels;      // objects smaller than this on the screen are not drawn
};
QualityPreset CurrentQuality();  // of Application::qualityLevel(), 0…3

}  // namespace jl
