// State shared by the rendering back-end's parts: pending screen captures,
// and the camera pass that both the GL renderer and headless engines run (culling, visibility
// and the camera hooks work without a GPU).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render.h"

struct SDL_Surface;

namespace jl::backend {

// A CPU texture (RGBA8, rows from the top) copied from any SDL surface; the surface stays the
// caller's. Null when SDL cannot convert it.
std::unique_ptr<Texture> TextureFromSurface(SDL_Surface* surface);
// The same into an existing picture, whose pixel storage is reused; bumps its version.
bool CopySurface(SDL_Surface* surface, Texture& into);

struct CaptureRequest {
    std::string path;  // empty: only the picture is wanted
    std::function<void(bool)> onDone;
    std::function<void(std::unique_ptr<Texture>)> onGrabbed;
    bool later = false;  // copied back while later frames run (CaptureScreenshotTextureLater)
};
std::vector<CaptureRequest>& CaptureRequests();
// Headless engines answer every request with failure.
void FailCaptureRequests();

// The frame whose visibility Renderer::isVisible reports; -1 before the first pass.
int& LastRenderedFrame();
// What the GL renderer drew in its last frame.
RenderStats& LastStats();

struct DrawItem {
    Renderer* renderer;
    const Mesh* mesh;
    const Material* material;
    Mat4 model;
    Vec3 centre{0};   // bounding sphere in the world
    float radius = 0;
    float distance = 0;  // from the camera, for sorting transparent items
    bool unlit = false;  // drawn by the unlit program
    uint64_t lights = 0;  // which local lights reach it (set by the GL renderer): instances share them
};

// Whether a material is drawn by the unlit program (its shader's name says so).
bool DrawnUnlit(const Material& m);

struct CameraPass {
    Camera* camera;
    Mat4 view;
    Mat4 projection;
    Vec3 position;
    Quat rotation;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;  // far to near
};

// The local bounding sphere of what a renderer draws.
void LocalBounds(const Renderer& r, Vec3& centre, float& radius);

const Material& DefaultMaterial();
const Mesh& SpriteQuad();

// Every enabled camera by depth, render-texture cameras first: hooks, culling (marking the drawn
// renderers visible) and, when draw is set, drawing between the pre- and post-render hooks. The
// passes' lists are kept from frame to frame.
//
// A headless engine that makes no picture culls only the renderers whose visibility game code
// asks about (Renderer::isVisible), with the same tests, so their answers are those a window
// would give; everything = false selects that.
void RunCameras(int frame, const std::function<void(CameraPass&)>& draw, bool everything = true);
// The renderers' bounds and places for this frame (before the shadow pass; RunCameras does it
// itself when it has not been done since the last frame's cameras ran).
void RefreshRenderers(bool everything = true);

// A camera drawing into a texture the interface shows small (a mirror, a map) leaves out what
// would cover fewer of its texels than this: too little to tell apart there, a draw call each.
constexpr float kPictureMinPixels = 6;

// Renderers that cast shadows into a box seen from the sun, into out (cleared first).
void CollectCasters(const Frustum& f, std::vector<DrawItem>& out);

// Kept by Renderer itself: it leaves the pass's index when switched off or destroyed, and its
// visibility is worked out from then on once something asks for it.
void Forget(const Renderer& r);
void Watch(const Renderer& r);

}  // namespace jl::backend
