// Renderers, cameras, lights and the scene-wide render settings.
#include <algorithm>
#include <map>

#include "engine/engine.h"
#include "gl/backend.h"
#include "gl/batching.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/time.h"

JL_ENUM_NAMES(jl::ClearFlags, "Skybox", "SolidColor", "DepthOnly", "Nothing")
JL_ENUM_NAMES(jl::LightType, "Directional", "Point", "Spot")

namespace jl {
namespace {

// Registries of enabled components, kept by the components themselves, so the renderer never
// walks the whole scene. Removal swaps the last entry into the hole.
template <class T>
void AddTo(std::vector<T*>& list, T* item, int& index) {
    // The item must not be in the list yet: a second add would overwrite its index and leave the
    // first entry behind for good.
    index = static_cast<int>(list.size());
    list.push_back(item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, int& index, int T::*indexMember) {
    // An index of -1 means not listed, which lets the destructor call this again after OnDisable
    // has done so.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    T* last = list.back();
    // Removing A from [A, B, C] puts C in slot 0 and gives C index 0, leaving [C, B]. When the
    // item is itself the last, index refers to the same member as the one just written, so the -1
    // has to be stored at the end. The order of the list is not kept.
    list[static_cast<size_t>(index)] = last;
    last->*indexMember = index;
    list.pop_back();
    index = -1;
}

// The lists are function-local statics, built at the first call, so they are ready whichever
// caller comes first.
std::vector<Renderer*>& Renderers() {
    static std::vector<Renderer*> list;
    return list;
}
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> list;
    return list;
}
std::vector<Light*>& Lights() {
    static std::vector<Light*> list;
    return list;
}
std::vector<Glow*>& Glows() {
    static std::vector<Glow*> list;
    return list;
}

// Which renderer made each per-renderer material copy. A renderer copied from another (by
// Instantiate) starts with the original's copy in its list and takes its own in Awake, so it
// never points into an object that may be destroyed before it.
std::map<const Material*, const Renderer*>& InstanceOwners() {
    static std::map<const Material*, const Renderer*> owners;
    return owners;
}

}  // namespace

// --- Renderer ---

void Renderer::Reflect(TypeBuilder<Renderer>& b) {
    b.Field("materials", &Renderer::materials).Field("castShadows", &Renderer::castShadows);
}
JL_REGISTER(Renderer)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& b) {}
JL_REGISTER(MeshRenderer)

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& b) {
    b.Field("size", &SpriteRenderer::size);
}
JL_REGISTER(SpriteRenderer)

Renderer::~Renderer() {
    if (m_batched) backend::ForgetBatched(*this);
    backend::Forget(*this);
    // The entries go before m_owned frees the copies; a stale one would make a later material at
    // the same address look like this renderer's copy.
    for (const auto& m : m_owned) InstanceOwners().erase(m.get());
    // Does nothing when OnDisable has already taken the renderer out.
    RemoveFrom(Renderers(), m_index, &Renderer::m_index);
}

void Renderer::Awake() {
    for (Material*& m : materials) {
        auto it = InstanceOwners().find(m);
        // Materials without an owner are shared assets and stay shared, and null is not in the map
        // either. Only a copy belonging to another renderer is cloned, so that a colour change on
        // one object leaves the other alone.
        if (it == InstanceOwners().end() || it->second == this) continue;
        m_owned.push_back(m->Clone());
        m = m_owned.back().get();
        InstanceOwners()[m] = this;
    }
}

void Renderer::OnEnable() {
    AddTo(Renderers(), this, m_index);
}
void Renderer::OnDisable() {
    RemoveFrom(Renderers(), m_index, &Renderer::m_index);
    backend::Forget(*this);
}
const std::vector<Renderer*>& Renderer::all() {
    return Renderers();
}

// Changes the first slot only. A copy made earlier by material() is not freed here but stays in
// m_owned.
void Renderer::SetSharedMaterial(Material* m) {
    if (materials.empty())
        materials.push_back(m);
    else
        materials[0] = m;
}

// Gives this renderer a material it may change without touching others. The first call clones the
// shared one, or makes a default one for an empty slot, and puts the copy in slot 0; later calls
// find themselves as its owner and return the same copy. After SetSharedMaterial with a shared
// material, the next call clones again.
Material* Renderer::material() {
    if (materials.empty()) materials.push_back(nullptr);
    Material* current = materials[0];
    auto it = InstanceOwners().find(current);
    if (current && it != InstanceOwners().end() && it->second == this) return current;
    m_owned.push_back(current ? current->Clone() : std::make_unique<Material>());
    materials[0] = m_owned.back().get();
    InstanceOwners()[materials[0]] = this;
    return materials[0];
}

bool Renderer::isVisible() const {
    // Asking is what registers the renderer, because a headless engine may cull only those that
    // are watched. The answer concerns the last rendered frame and is false before the first.
    if (!m_cull.watched) backend::Watch(*this);
    const int frame = backend::LastRenderedFrame();
    return frame >= 0 && m_visibleFrame == frame;
}

Vec3 Renderer::boundsCenter() const {
    Vec3 c;
    float r;
    backend::LocalBounds(*this, c, r);
    return TransformPoint(transform().localToWorldMatrix(), c);
}

float Renderer::boundsRadius() const {
    Vec3 c;
    float r;
    backend::LocalBounds(*this, c, r);
    return r * MaxScale(transform().localToWorldMatrix());
}

// --- Camera ---

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("targetTexture", &Camera::targetTexture);
}
JL_REGISTER(Camera)

// Objects kept across scene loads may outlive OnDisable; the lists never hold a dead one.
Camera::~Camera() {
    std::erase(Cameras(), this);
}
void Camera::OnEnable() {
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    // Unlike RemoveFrom, this keeps the order of the others, which main() relies on when it picks
    // the first.
    std::erase(Cameras(), this);
}

Vec2 Camera::pixelSize() const {
    const Vec2 target = targetTexture ? Vec2(targetTexture->width, targetTexture->height)
                                      : Vec2(Screen::width(), Screen::height());
    // The rect's z and w are the width and height as fractions of the target: 0.5 of 1920 gives
    // 960. The minimum of one pixel keeps aspect() and ScreenToWorldDirection from dividing by
    // zero.
    return {std::max(1.0f, target.x * rect.z), std::max(1.0f, target.y * rect.w)};
}

float Camera::aspect() const {
    const Vec2 s = pixelSize();
    return s.x / s.y;
}

Mat4 Camera::projectionMatrix() const {
    if (m_customProjection) return m_projection;
    // The quality level can shorten the view but not lengthen it: a far plane of 2000 becomes 600
    // at Medium. The outer max keeps the far plane beyond the near one, as the projection would
    // otherwise degenerate. A custom projection skips all this.
    const float farPlane =
        std::max(nearClipPlane + 0.01f, std::min(farClipPlane, CurrentQuality().drawDistance));
    return orthographic ? Orthographic(orthographicSize, aspect(), nearClipPlane, farPlane)
                        : Perspective(fieldOfView, aspect(), nearClipPlane, farPlane);
}

// The matrix is used as given until ResetProjectionMatrix: changes to the field of view, the rect
// or the quality level have no effect on it meanwhile.
void Camera::SetProjectionMatrix(const Mat4& m) {
    m_projection = m;
    m_customProjection = true;
}
void Camera::ResetProjectionMatrix() {
    m_customProjection = false;
}

Mat4 Camera::worldToCameraMatrix() const {
    if (m_customView) return m_view;
    const Transform& t = transform();
    // Built with a scale of 1, so a scaled camera object or parent does not stretch the view.
    return glm::inverse(TRS(t.position(), t.rotation(), Vec3(1)));
}

void Camera::SetWorldToCameraMatrix(const Mat4& m) {
    m_view = m;
    m_customView = true;
}
void Camera::ResetWorldToCameraMatrix() {
    m_customView = false;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix() * view;
    const Vec2 size = pixelSize();
    // Keeps the division finite for points in the camera's plane. A negative w passes through, so
    // a point behind a perspective camera still gets x and y, mirrored; callers have to tell by z.
    const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    const Vec2 target = targetTexture ? Vec2(targetTexture->width, targetTexture->height)
                                      : Vec2(Screen::width(), Screen::height());
    // Clip -1..1 becomes pixels within the camera's rect, then moves by the rect's corner: the
    // middle of a right half of a 1920 wide target is 0.5 * 960 + 960 = 1440. The z returned is
    // the distance along the camera's z axis, not a depth buffer value.
    return {(clip.x / w * 0.5f + 0.5f) * size.x + rect.x * target.x,
            (clip.y / w * 0.5f + 0.5f) * size.y + rect.y * target.y, view.z};
}

Vec3 Camera::ScreenToWorldDirection(Vec2 screen) const {
    const Vec2 size = pixelSize();
    const Vec2 target = targetTexture ? Vec2(targetTexture->width, targetTexture->height)
                                      : Vec2(Screen::width(), Screen::height());
    // The reverse of WorldToScreenPoint's mapping: 1440 in that right half gives (1440 - 960) /
    // 960 = 0.5, then 0, the middle.
    const Vec2 ndc = ((screen - Vec2(rect.x, rect.y) * target) / size) * 2.0f - 1.0f;
    const Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // Takes the pixel back to the world at both ends of the clip depth and returns the direction
    // from one to the other. Needing only the matrices, it also serves orthographic and custom
    // projections.
    const Vec4 a = inv * Vec4(ndc, -1, 1);
    const Vec4 b = inv * Vec4(ndc, 1, 1);
    return Normalized(Vec3(b) / b.w - Vec3(a) / a.w);
}

// Looks at enabled cameras only, in the order they were enabled; without a tagged one the first
// stands in, and with none enabled the result is null.
Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (c->CompareTag("MainCamera")) return c;
    return Cameras().empty() ? nullptr : Cameras().front();
}

const std::vector<Camera*>& Camera::allCameras() {
    return Cameras();
}

// --- Light ---

void Light::Reflect(TypeBuilder<Light>& b) {
    b.Field("lightType", &Light::lightType)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows);
}
JL_REGISTER(Light)

Light::~Light() {
    // Erases by value, so it is harmless when OnDisable has already removed the light.
    std::erase(Lights(), this);
}
void Light::OnEnable() {
    Lights().push_back(this);
}
void Light::OnDisable() {
    std::erase(Lights(), this);
}
const std::vector<Light*>& Light::all() {
    return Lights();
}

// --- Glow ---

void Glow::Reflect(TypeBuilder<Glow>& b) {
    b.Field("color", &Glow::color).Field("size", &Glow::size);
}
JL_REGISTER(Glow)

Glow::~Glow() {
    std::erase(Glows(), this);
}
void Glow::OnEnable() {
    Glows().push_back(this);
}
void Glow::OnDisable() {
    std::erase(Glows(), this);
}
const std::vector<Glow*>& Glow::all() {
    return Glows();
}

// --- settings ---

Color RenderSettings::ambient;
bool RenderSettings::fog;
Color RenderSettings::fogColor;
float RenderSettings::fogStart;
float RenderSettings::fogEnd;
bool RenderSettings::invertCulling;
Light* RenderSettings::sun;
Color RenderSettings::skyZenith;
Color RenderSettings::skyHorizon;
Color RenderSettings::sunDisc;
float RenderSettings::sunDiscSize;
Color RenderSettings::cloudColor;
float RenderSettings::cloudCover;
float RenderSettings::stars;
float RenderSettings::glowScale;

// The statics above have no values of their own, so a new setting needs a line here too, or it
// would keep its last value through a reset.
void RenderSettings::Reset() {
    ambient = {0.35f, 0.37f, 0.42f, 1};
    fog = false;
    fogColor = {0.70f, 0.76f, 0.84f, 1};
    fogStart = 100;
    fogEnd = 600;
    invertCulling = false;
    sun = nullptr;
    skyZenith = {0.25f, 0.45f, 0.80f, 1};
    skyHorizon = {0.70f, 0.80f, 0.92f, 1};
    sunDisc = {1, 0.95f, 0.85f, 1};
    sunDiscSize = 1.2f;
    cloudColor = {1, 1, 1, 1};
    cloudCover = 0.35f;
    stars = 0;
    glowScale = 1;
}

namespace {
// Fills in the defaults during static initialisation. It must stay below the definitions: statics
// in one source file are initialised in order, and one defined later could be constructed over its
// default.
const bool g_settingsDefaults = [] {
    RenderSettings::Reset();
    return true;
}();
}  // namespace

QualityPreset CurrentQuality() {
    // resolution, shadows, draw distance, shadow map, shadow radius, soft shadows, lights per
    // object, glow, detail distance, smallest drawn object in pixels
    static const QualityPreset kPresets[4] = {
        {0.5f, false, 300, 0, 0, false, 2, false, 15, 3},         // Low
        {0.75f, false, 450, 0, 0, false, 3, false, 30, 2},        // between
        {1.0f, true, 600, 1024, 45, false, 4, true, 45, 1.5f},    // Medium, the default
        {1.0f, true, 1000, 2048, 70, true, 8, true, 100, 0.75f},  // High (and the menu)
    };
    // Levels out of range take the nearest row: -1 gives Low, 7 gives High.
    return kPresets[Clamp(Application::qualityLevel(), 0, 3)];
}

RenderStats LastRenderStats() {
    return backend::LastStats();
}

// Only queues the request; onDone is called once the back-end answers it, with false if that
// fails.
void CaptureScreenshot(const std::string& path, std::function<void(bool)> onDone) {
    backend::CaptureRequests().push_back({path, std::move(onDone), {}});
}

void CaptureScreenshotTexture(std::function<void(std::unique_ptr<Texture>)> onGrabbed) {
    backend::CaptureRequests().push_back({"", {}, std::move(onGrabbed)});
}

void CaptureScreenshotTextureLater(std::function<void(std::unique_ptr<Texture>)> onGrabbed) {
    // The last value sets CaptureRequest::later, the one difference from CaptureScreenshotTexture.
    backend::CaptureRequests().push_back({"", {}, std::move(onGrabbed), true});
}

void LoadRenderTexturePath(RenderTexture*& v, const Json& j, LoadContext& c) {
    // Cleared first, so v is null after a null entry, a failed load or an asset of the wrong kind;
    // only the last is reported here.
    v = nullptr;
    if (j.is_null()) return;
    std::string path;
    LoadAssetPath(path, j, c);
    Texture* t = Assets::Load<Texture>(path);
    v = dynamic_cast<RenderTexture*>(t);
    if (t && !v) LogError("texture '{}' is a picture, not a render texture (.rt.json)", path);
}

// --- the backend's shared state and camera pass ---
namespace backend {

std::vector<CaptureRequest>& CaptureRequests() {
    static std::vector<CaptureRequest> r;
    return r;
}

void FailCaptureRequests() {
    std::vector<CaptureRequest> requests;
    // Emptied before any callback runs: one that asks for another capture then adds to the shared
    // list rather than to the vector being walked, and its request waits for the next call.
    requests.swap(CaptureRequests());
    for (CaptureRequest& r : requests) {
        LogError("screen capture{}{}: no window to capture", r.path.empty() ? "" : " to ", r.path);
        if (r.onDone) r.onDone(false);
        if (r.onGrabbed) r.onGrabbed(nullptr);
    }
}

int& LastRenderedFrame() {
    static int frame = -1;
    return frame;
}

RenderStats& LastStats() {
    static RenderStats stats;
    return stats;
}

const Material& DefaultMaterial() {
    // One object with one address for the whole run. GroupInstances compares materials and meshes
    // by address, so items that hold this material, or the quad below, can share an instanced run.
    static const Material m;
    return m;
}

const Mesh& SpriteQuad() {
    static const std::unique_ptr<Mesh> quad = Mesh::Quad();
    return *quad;
}

}  // namespace backend
}  // namespace jl
