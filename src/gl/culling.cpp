// The camera pass: which renderers each camera draws, in what order.
//
// Every renderer keeps its bounds (Renderer::CullCache), worked out again only when its mesh or
// its transform changes; renderers sit in square cells of a grid by the centre of their bounds,
// each cell with a box round its members, so a camera tests a cell before its members and never
// looks at what lies behind it. A renderer too large for a cell is tested on its own. Nothing in
// the pass asks an object's dynamic type or builds a list anew: the passes, the cells and the
// records of the last frame keep their storage.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "engine/small_sort.h"
#include "gl/backend.h"
#include "gl/batching.h"
#include "platform/profile.h"
#include "platform/render.h"

namespace jl::backend {
namespace {

constexpr float kCellSize = 64;  // metres a side
constexpr size_t kCellRoom = 128;  // renderers a cell has room for beyond its own (~15 cars)
constexpr int64_t kMostFilledCells = 128 * 128;  // a grid over 8 km a side

struct Cell {
    std::vector<Renderer*> members;
    Vec3 lo{1e30f}, hi{-1e30f};  // round the members' spheres; grows until the cell empties
};

// The camera tests of one camera in a frame, as kept for questions asked after the frame.
struct View {
    Frustum frustum{Mat4(1)};
    int cullingMask = ~0;
    Vec3 position{0};
    float pixels = 0;  // a metre covers: at one metre's distance, or anywhere for a map
    bool ortho = false;
    bool picture = false;  // drawn into a texture the interface shows (mirror, minimap)
};

struct Index {
    std::vector<Cell> cells;
    std::unordered_map<uint64_t, int> cellAt;
    std::vector<Renderer*> large;
    std::vector<const Renderer*> watched;
    std::vector<Camera*> order;
    std::vector<CameraPass> passes;  // one per camera of the frame, kept for their lists
    std::vector<View> views;         // of the last frame
    bool everything = true;          // the last frame culled every renderer
    bool fresh = false;              // the bounds are this frame's (until its cameras have run)
    bool grew = false;               // cells were added since the grid was last filled
    int32_t loX = 0, hiX = -1, loZ = 0, hiZ = -1;  // the grid's extent, in cells
};

Index& I() {
    static Index index;
    return index;
}

// The cell at grid square (x, z), made with room for members when there was none.
int CellAt(Index& index, int32_t x, int32_t z) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    auto [it, added] = index.cellAt.try_emplace(key, static_cast<int>(index.cells.size()));
    if (added) {
        index.cells.emplace_back().members.reserve(kCellRoom);
        if (index.hiX < index.loX) {
            index.loX = index.hiX = x;
            index.loZ = index.hiZ = z;
        }
        index.loX = std::min(index.loX, x);
        index.hiX = std::max(index.hiX, x);
        index.loZ = std::min(index.loZ, z);
        index.hiZ = std::max(index.hiZ, z);
        index.grew = true;
    }
    return it->second;
}

// Makes every cell of the rectangle the scenery spans, each with room for traffic beyond what
// it holds, so things moving about the town later allocate nothing (a grid too large to fill
// is left as it is).
void FillGrid(Index& index) {
    index.grew = false;
    const int64_t w = int64_t{index.hiX} - index.loX + 1, h = int64_t{index.hiZ} - index.loZ + 1;
    if (w * h > kMostFilledCells) return;
    index.cells.reserve(static_cast<size_t>(w * h));
    index.cellAt.reserve(static_cast<size_t>(w * h));
    const int32_t loX = index.loX, hiX = index.hiX, loZ = index.loZ, hiZ = index.hiZ;
    for (int32_t x = loX; x <= hiX; ++x)
        for (int32_t z = loZ; z <= hiZ; ++z) CellAt(index, x, z);
    for (Cell& cell : index.cells) cell.members.reserve(cell.members.size() + kCellRoom);
    index.grew = false;
}

std::vector<Renderer*>& ListOf(Index& index, int cell) {
    return cell == Renderer::CullCache::kLarge ? index.large
                                               : index.cells[static_cast<size_t>(cell)].members;
}

void Unplace(Index& index, Renderer& r) {
    Renderer::CullCache& c = r.cullCache();
    if (c.cell == -1) return;
    std::vector<Renderer*>& list = ListOf(index, c.cell);
    Renderer* last = list.back();
    list[static_cast<size_t>(c.slot)] = last;
    last->cullCache().slot = c.slot;
    list.pop_back();
    if (list.empty() && c.cell >= 0) {
        Cell& cell = index.cells[static_cast<size_t>(c.cell)];
        cell.lo = Vec3(1e30f);
        cell.hi = Vec3(-1e30f);
    }
    c.cell = c.slot = -1;
}

void Place(Index& index, Renderer& r) {
    Renderer::CullCache& c = r.cullCache();
    int cell = Renderer::CullCache::kLarge;
    if (c.radius <= kCellSize) {
        cell = CellAt(index, static_cast<int32_t>(std::floor(c.centre.x / kCellSize)),
                      static_cast<int32_t>(std::floor(c.centre.z / kCellSize)));
    }
    if (cell != c.cell) {
        Unplace(index, r);
        std::vector<Renderer*>& list = ListOf(index, cell);
        c.cell = cell;
        c.slot = static_cast<int>(list.size());
        list.push_back(&r);
    }
    if (cell >= 0) {
        Cell& home = index.cells[static_cast<size_t>(cell)];
        home.lo = glm::min(home.lo, c.centre - Vec3(c.radius));
        home.hi = glm::max(home.hi, c.centre + Vec3(c.radius));
    }
}

bool IsSprite(const Renderer& r) {
    Renderer::CullCache& c = r.cullCache();
    if (c.sprite < 0) c.sprite = r.type().IsA(SpriteRenderer::StaticType()) ? 1 : 0;
    return c.sprite == 1;
}

const Mesh* MeshOf(const Renderer& r) {
    Renderer::CullCache& c = r.cullCache();
    const MeshFilter* f = c.filter.get();
    if (!f) {
        f = r.GetComponent<MeshFilter>();
        c.filter = const_cast<MeshFilter*>(f);
    }
    return f ? f->mesh : nullptr;
}

// Brings the renderer's bounds up to date; true when they changed.
bool Refresh(const Renderer& r) {
    Renderer::CullCache& c = r.cullCache();
    const Transform& t = r.transform();
    if (IsSprite(r)) {
        const Mat4& world = t.localToWorldMatrix();
        Vec3 centre;
        float radius;
        LocalBounds(r, centre, radius);
        c.centre = TransformPoint(world, centre);
        c.radius = radius * MaxScale(world);
        return true;
    }
    Mesh* mesh = const_cast<Mesh*>(MeshOf(r));
    if (mesh && mesh->boundsMin == mesh->boundsMax && !mesh->vertices.empty())
        mesh->RecalculateBounds();
    if (mesh != c.mesh ||
        (mesh && (mesh->boundsMin != c.meshMin || mesh->boundsMax != c.meshMax))) {
        c.mesh = mesh;
        c.meshMin = mesh ? mesh->boundsMin : Vec3(0);
        c.meshMax = mesh ? mesh->boundsMax : Vec3(0);
        c.localCentre = (c.meshMin + c.meshMax) * 0.5f;
        c.localRadius = Magnitude(c.meshMax - c.meshMin) * 0.5f;
        c.version = ~0u;
    }
    if (c.version == t.version()) return false;
    const Mat4& world = t.localToWorldMatrix();
    c.centre = TransformPoint(world, c.localCentre);
    c.radius = c.localRadius * MaxScale(world);
    c.version = t.version();
    return true;
}

// Screen pixels a metre of size covers: at one metre's distance for a perspective camera, at
// any distance for an orthographic one (a minimap).
float PixelsPerMetre(const Camera& cam) {
    if (cam.orthographic) return cam.pixelSize().y * 0.5f / std::max(cam.orthographicSize, 0.01f);
    return cam.pixelSize().y * 0.5f / std::tan(cam.fieldOfView * 0.5f * kDeg2Rad);
}

// The tests a drawn item passes: in view, and not too small to see from here.
bool Seen(const View& v, const QualityPreset& q, Vec3 centre, float radius, float& distance) {
    if (!v.frustum.Intersects(centre, radius)) return false;
    distance = Distance(centre, v.position);
    const float least = v.picture ? std::max(q.minPixels, kPictureMinPixels) : q.minPixels;
    if (v.ortho) return 2 * radius * v.pixels >= least;
    return !(distance > radius && 2 * radius * v.pixels < least * distance);
}

bool DrawnBy(const Renderer& r, int cullingMask) {
    return (cullingMask & (1 << (r.gameObject().layer() & 31))) != 0;
}

// What a renderer draws, or false when it draws nothing.
bool ItemOf(const Renderer& r, const CameraPass& pass, DrawItem& item) {
    item.renderer = const_cast<Renderer*>(&r);
    item.material = r.sharedMaterial() ? r.sharedMaterial() : &DefaultMaterial();
    const Renderer::CullCache& c = r.cullCache();
    item.centre = c.centre;
    item.radius = c.radius;
    if (IsSprite(r)) {
        const Mat4& world = r.transform().localToWorldMatrix();
        const Vec3 scale(Magnitude(Vec3(world[0])), Magnitude(Vec3(world[1])), 1);
        const Vec2 size = static_cast<const SpriteRenderer&>(r).size;
        item.mesh = &SpriteQuad();
        item.model = TRS(Vec3(world[3]), pass.rotation, Vec3(size, 1) * scale);
        return true;
    }
    if (!c.mesh || c.mesh->indices.empty()) return false;
    item.mesh = c.mesh;
    item.model = r.transform().localToWorldMatrix();
    return true;
}

// Whether a camera sees the renderer (or the batch it is merged into).
bool Sees(const View& v, const QualityPreset& q, const Renderer& r) {
    if (!DrawnBy(r, v.cullingMask)) return false;
    float distance;
    if (r.batched() && Batching().staticBatching) {
        const StaticBatch* b = BatchOf(r);
        if (!b) return false;
        const DrawItem item = BatchItem(*b);
        return Seen(v, q, item.centre, item.radius, distance);
    }
    const Renderer::CullCache& c = r.cullCache();
    if (!IsSprite(r) && (!c.mesh || c.mesh->indices.empty())) return false;
    return Seen(v, q, c.centre, c.radius, distance);
}

void Consider(Renderer& r, CameraPass& pass, const View& v, const QualityPreset& q, int frame) {
    if (!DrawnBy(r, v.cullingMask) || (r.batched() && Batching().staticBatching)) return;
    DrawItem item;
    if (!ItemOf(r, pass, item)) return;
    if (!Seen(v, q, item.centre, item.radius, item.distance)) return;
    // Seen from far, or from high above by a map, a mesh needs no detail.
    if (item.mesh->coarse && (v.ortho || item.distance - item.radius > q.detailDistance))
        item.mesh = item.mesh->coarse;
    r.MarkVisible(frame);
    (item.material->transparent ? pass.transparent : pass.opaque).push_back(item);
}

void CullInto(CameraPass& pass, const View& v, int frame) {
    const QualityPreset q = CurrentQuality();
    const Index& index = I();
    for (const Cell& cell : index.cells) {
        if (cell.members.empty() || !v.frustum.IntersectsBox(cell.lo, cell.hi)) continue;
        for (Renderer* r : cell.members) Consider(*r, pass, v, q, frame);
    }
    for (Renderer* r : index.large) Consider(*r, pass, v, q, frame);
    for (const StaticBatch* b : StaticBatches()) {
        if ((v.cullingMask & (1 << (b->layer & 31))) == 0) continue;
        DrawItem item = BatchItem(*b);
        if (!Seen(v, q, item.centre, item.radius, item.distance)) continue;
        for (Renderer* r : b->sources) r->MarkVisible(frame);
        pass.opaque.push_back(item);
    }
    // Few state changes: by program, then texture, material and mesh (runs of one mesh and
    // material are drawn as instances).
    for (DrawItem& d : pass.opaque) d.unlit = DrawnUnlit(*d.material);
    std::sort(pass.opaque.begin(), pass.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        return std::tie(a.unlit, a.material->mainTexture, a.material, a.mesh) <
               std::tie(b.unlit, b.material->mainTexture, b.material, b.mesh);
    });
    std::sort(pass.transparent.begin(), pass.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

// Only the watched renderers: their visibility, no lists.
void MarkWatched(const View& v, int frame) {
    const QualityPreset q = CurrentQuality();
    for (const Renderer* r : I().watched)
        if (r->isActiveAndEnabled() && Sees(v, q, *r)) r->MarkVisible(frame);
}

}  // namespace

bool DrawnUnlit(const Material& m) {
    const std::string& s = m.shader;
    return s.find("Unlit") != std::string::npos || s.rfind("Sprites/", 0) == 0 ||
           s.rfind("Particles/", 0) == 0 || s.rfind("UI/", 0) == 0;
}

void LocalBounds(const Renderer& r, Vec3& centre, float& radius) {
    centre = Vec3(0);
    radius = 0;
    if (IsSprite(r)) {
        const Vec2 size = static_cast<const SpriteRenderer&>(r).size;
        radius = 0.71f * std::max(size.x, size.y);
        return;
    }
    const MeshFilter* f = r.GetComponent<MeshFilter>();
    if (!f || !f->mesh) return;
    Mesh& m = *f->mesh;
    if (m.boundsMin == m.boundsMax && !m.vertices.empty()) m.RecalculateBounds();
    centre = (m.boundsMin + m.boundsMax) * 0.5f;
    radius = Magnitude(m.boundsMax - m.boundsMin) * 0.5f;
}

void Forget(const Renderer& r) {
    Renderer::CullCache& c = r.cullCache();
    if (c.cell != -1) Unplace(I(), const_cast<Renderer&>(r));
    if (c.watched) std::erase(I().watched, &r);
    c.watched = false;
}

// Asked for the first time: from now on every pass works it out. This time the answer comes
// from the last frame's cameras, which gives what that frame would have found for a renderer
// that has not moved since.
void Watch(const Renderer& r) {
    Index& index = I();
    if (!r.isActiveAndEnabled()) return;  // not drawn: asked again once it is
    r.cullCache().watched = true;
    index.watched.push_back(&r);
    if (index.everything) return;
    Refresh(r);
    const QualityPreset q = CurrentQuality();
    for (const View& v : index.views)
        if (Sees(v, q, r)) r.MarkVisible(LastRenderedFrame());
}

void RefreshRenderers(bool everything) {
    Index& index = I();
    if (index.fresh && index.everything == everything) return;
    const profile::Scope zone(profile::Zone::Culling);
    index.fresh = true;
    index.everything = everything;
    if (everything) {
        RefreshStaticBatches();
        for (Renderer* r : Renderer::all())
            if (Refresh(*r) || r->cullCache().cell == -1) Place(index, *r);
        if (index.grew) FillGrid(index);
    } else {
        for (const Renderer* r : index.watched) Refresh(*r);
    }
}

void RunCameras(int frame, const std::function<void(CameraPass&)>& draw, bool everything) {
    Index& index = I();
    RefreshRenderers(everything);
    index.order = Camera::allCameras();
    StableSortSmall(index.order.begin(), index.order.end(), [](const Camera* a, const Camera* b) {
        if ((a->targetTexture != nullptr) != (b->targetTexture != nullptr))
            return a->targetTexture != nullptr;
        return a->depth < b->depth;
    });
    if (index.passes.size() < index.order.size()) index.passes.resize(index.order.size());
    index.views.clear();
    for (size_t i = 0; i < index.order.size(); ++i) {
        Camera* cam = index.order[i];
        // A hook may disable or destroy cameras; each is checked before it draws.
        const std::vector<Camera*>& enabled = Camera::allCameras();
        if (std::find(enabled.begin(), enabled.end(), cam) == enabled.end()) continue;
        if (cam->onPreCull) cam->onPreCull(*cam);
        CameraPass& pass = index.passes[i];
        pass.camera = cam;
        pass.view = cam->worldToCameraMatrix();
        pass.projection = cam->projectionMatrix();
        pass.position = Vec3(glm::inverse(pass.view)[3]);
        pass.rotation = cam->transform().rotation();
        pass.opaque.clear();
        pass.transparent.clear();
        const View v{Frustum(pass.projection * pass.view), cam->cullingMask, pass.position,
                     PixelsPerMetre(*cam), cam->orthographic, cam->targetTexture != nullptr};
        index.views.push_back(v);
        {
            const profile::Scope zone(profile::Zone::Culling);
            if (everything)
                CullInto(pass, v, frame);
            else
                MarkWatched(v, frame);
        }
        if (cam->onPreRender) cam->onPreRender(*cam);
        if (draw) draw(pass);
        if (cam->onPostRender) cam->onPostRender(*cam);
    }
    LastRenderedFrame() = frame;
    index.fresh = false;
}

void CollectCasters(const Frustum& f, std::vector<DrawItem>& out) {
    const profile::Scope zone(profile::Zone::Culling);
    out.clear();
    CameraPass none;
    none.rotation = kIdentity;
    for (const StaticBatch* b : StaticBatches()) {
        if (!b->castShadows) continue;
        const DrawItem item = BatchItem(*b);
        if (f.Intersects(item.centre, item.radius)) out.push_back(item);
    }
    const bool merged = Batching().staticBatching;
    auto consider = [&](Renderer& r) {
        if (!r.castShadows || IsSprite(r) || (merged && r.batched())) return;
        DrawItem item;
        if (!ItemOf(r, none, item) || item.material->transparent) return;
        if (!f.Intersects(item.centre, item.radius)) return;
        if (item.mesh->coarse) item.mesh = item.mesh->coarse;  // a shadow needs no detail
        out.push_back(item);
    };
    const Index& index = I();
    for (const Cell& cell : index.cells) {
        if (cell.members.empty() || !f.IntersectsBox(cell.lo, cell.hi)) continue;
        for (Renderer* r : cell.members) consider(*r);
    }
    for (Renderer* r : index.large) consider(*r);
}

}  // namespace jl::backend
