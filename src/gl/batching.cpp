#include "gl/batching.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/log.h"
#include "platform/reflect.h"

namespace jl {
namespace backend {
namespace {

// What a source is merged by: materials drawn alike but for their colour share a key (a null
// material); any other material is a key of its own. Then the layer and the shadows.
using Key = std::tuple<const Material*, bool, const Texture*, float, float, float, float, bool,
                       int, bool>;

struct Source {
    Renderer* renderer;
    const Mesh* mesh;  // as last merged
    const Material* material;
    Mat4 placed;  // in the root's space
    bool drawn;   // active and enabled when last merged
    Key key{};    // as last merged, with the colour put in the vertices when the key has one
    Color colour{1};
};

struct Chunk {
    const StaticBatching* owner = nullptr;
    std::vector<Source> sources;
    std::vector<std::unique_ptr<StaticBatch>> batches;
    bool dirty = true;
};

struct State {
    std::vector<const StaticBatching*> pending;  // started, not merged yet
    std::map<std::tuple<const StaticBatching*, int, int>, Chunk> chunks;
    std::unordered_map<const Renderer*, Chunk*> chunkOf;
    std::vector<const StaticBatch*> all;
    bool listDirty = false;
};

State& S() {
    static State s;
    return s;
}

const Mesh* MeshOf(const Renderer& r) {
    const MeshFilter* f = r.GetComponent<MeshFilter>();
    return f && f->mesh && !f->mesh->indices.empty() ? f->mesh : nullptr;
}

// Still scenery under root: plain mesh renderers of opaque materials.
void Gather(Transform& t, std::vector<Renderer*>& out) {
    if (auto* r = t.gameObject().GetComponent<MeshRenderer>();
        r && MeshOf(*r) && r->sharedMaterial() && !r->sharedMaterial()->transparent)
        out.push_back(r);
    for (int i = 0; i < t.childCount(); ++i) Gather(*t.GetChild(i), out);
}

// Where a renderer is in its batching root's space: the product of the local placements up to
// the root, which stays exact however far the root has travelled.
Mat4 Placed(const Renderer& r, const Transform& root) {
    Mat4 m(1);
    for (const Transform* t = &r.transform(); t && t != &root; t = t->parent())
        m = TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
    return m;
}

void Merge(const StaticBatching& owner) {
    std::vector<Renderer*> found;
    Gather(owner.transform(), found);
    const float size = std::max(owner.chunkSize, 1.0f);
    State& s = S();
    for (Renderer* r : found) {
        if (r->batched()) continue;  // under two batching roots: the first keeps it
        const Mat4 placed = Placed(*r, owner.transform());
        const Vec3 c = TransformPoint(owner.transform().worldToLocalMatrix(), r->boundsCenter());
        Chunk& chunk = s.chunks[{&owner, static_cast<int>(std::floor(c.x / size)),
                                 static_cast<int>(std::floor(c.z / size))}];
        chunk.owner = &owner;
        chunk.dirty = true;
        chunk.sources.push_back({r, MeshOf(*r), r->sharedMaterial(), placed, r->isActiveAndEnabled()});
        r->SetBatched(true);
        s.chunkOf[r] = &chunk;
    }
}

// Appends a source's mesh in world space, its vertex colours times tint.
void Append(Mesh& out, const Mesh& m, const Mat4& world, Color tint) {
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    const glm::mat3 basis(world);
    const glm::mat3 normal = glm::transpose(glm::inverse(basis));
    const bool mirrored = glm::determinant(basis) < 0;
    const bool colours = !out.colors.empty() || !m.colors.empty() || tint != Color(1);
    if (colours && out.colors.size() < out.vertices.size()) out.colors.resize(out.vertices.size(), Color(1));
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        out.vertices.push_back(TransformPoint(world, m.vertices[i]));
        const Vec3 n = i < m.normals.size() ? normal * m.normals[i] : kUp;
        out.normals.push_back(SqrMagnitude(n) > 0 ? Normalized(n) : kUp);
        out.uv.push_back(i < m.uv.size() ? m.uv[i] : Vec2(0));
        if (colours) out.colors.push_back((i < m.colors.size() ? m.colors[i] : Color(1)) * tint);
    }
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        if (a >= m.vertices.size() || b >= m.vertices.size() || c >= m.vertices.size()) continue;
        // A mirroring placement turns the winding; the merged mesh has none to undo it.
        out.indices.insert(out.indices.end(),
                           {base + a, base + (mirrored ? c : b), base + (mirrored ? b : c)});
    }
}

// A material whose colour can go into vertex colours: one without glow, which the shaders
// would tint by them too.
bool Bakeable(const Material& m) {
    return !m.colors.contains("_EmissionColor") && !m.textures.contains("_EmissionMap");
}

Key KeyOf(const Renderer& r, const Material& m) {
    const int layer = r.gameObject().layer();
    const bool shadows = r.castShadows;
    if (!Bakeable(m) || !Batching().mergeColours)
        return {&m, false, nullptr, 0, 0, 0, 0, false, layer, shadows};
    return {nullptr, DrawnUnlit(m), m.mainTexture, m.mainTextureScale.x, m.mainTextureScale.y,
            m.mainTextureOffset.x, m.mainTextureOffset.y, m.doubleSided, layer, shadows};
}

void Rebuild(Chunk& chunk) {
    std::map<Key, std::unique_ptr<StaticBatch>> byKey;
    for (Source& src : chunk.sources) {
        if (!src.drawn || !src.mesh || !src.material) continue;
        const Key key = KeyOf(*src.renderer, *src.material);
        const bool baked = !std::get<0>(key);
        auto& b = byKey[key];
        if (!b) {
            b = std::make_unique<StaticBatch>();
            b->material = src.material;
            if (baked) {
                b->look = src.material->Clone();
                b->look->color = Color(1);
                b->material = b->look.get();
            }
            b->mesh = std::make_unique<Mesh>();
            b->layer = std::get<8>(key);
            b->castShadows = std::get<9>(key);
        }
        src.key = key;
        src.colour = src.material->color;
        Append(*b->mesh, *src.mesh, src.placed, baked ? src.material->color : Color(1));
        b->sources.push_back(src.renderer);
    }
    chunk.batches.clear();
    for (auto& [key, b] : byKey) {
        b->root = &chunk.owner->transform();
        b->mesh->RecalculateBounds();
        b->centre = (b->mesh->boundsMin + b->mesh->boundsMax) * 0.5f;
        b->radius = Magnitude(b->mesh->boundsMax - b->mesh->boundsMin) * 0.5f;
        chunk.batches.push_back(std::move(b));
    }
    chunk.dirty = false;
    S().listDirty = true;
}

// Notes what changed in a chunk's sources since it was merged; a moved source leaves.
void Check(Chunk& chunk) {
    auto& list = chunk.sources;
    const Transform& root = chunk.owner->transform();
    for (size_t i = 0; i < list.size();) {
        Source& src = list[i];
        Renderer& r = *src.renderer;
        const Material* m = r.sharedMaterial();
        // Moved against the root, or now see-through (drawn in order with the other
        // see-through things): it is drawn on its own from now on.
        if (Placed(r, root) != src.placed || (m && m->transparent)) {
            r.SetBatched(false);
            S().chunkOf.erase(&r);
            list[i] = list.back();
            list.pop_back();
            chunk.dirty = true;
            continue;
        }
        const bool drawn = r.isActiveAndEnabled();
        const Mesh* mesh = MeshOf(r);
        // Materials are also changed in place (a livery, a paint colour).
        const bool restyled = drawn && m && m == src.material && mesh && mesh == src.mesh &&
                              (KeyOf(r, *m) != src.key || (!std::get<0>(src.key) && m->color != src.colour));
        if (drawn != src.drawn || m != src.material || mesh != src.mesh || restyled) {
            src.drawn = drawn;
            src.material = m;
            src.mesh = mesh;
            chunk.dirty = true;
        }
        ++i;
    }
}

}  // namespace

DrawItem BatchItem(const StaticBatch& b) {
    const Mat4& world = b.root->localToWorldMatrix();
    const float scale = std::sqrt(std::max({glm::dot(Vec3(world[0]), Vec3(world[0])),
                                            glm::dot(Vec3(world[1]), Vec3(world[1])),
                                            glm::dot(Vec3(world[2]), Vec3(world[2]))}));
    DrawItem item{nullptr, b.mesh.get(), b.material, world, TransformPoint(world, b.centre),
                  b.radius * scale, 0};
    return item;
}

BatchingSwitches& Batching() {
    static BatchingSwitches b;
    return b;
}

void RefreshStaticBatches() {
    State& s = S();
    for (const StaticBatching* owner : s.pending) Merge(*owner);
    s.pending.clear();
    for (auto& [key, chunk] : s.chunks) {
        Check(chunk);
        if (chunk.dirty) Rebuild(chunk);
    }
    if (s.listDirty) {
        s.all.clear();
        for (auto& [key, chunk] : s.chunks)
            for (const auto& b : chunk.batches) s.all.push_back(b.get());
        s.listDirty = false;
    }
}

const std::vector<const StaticBatch*>& StaticBatches() {
    static const std::vector<const StaticBatch*> none;
    return Batching().staticBatching ? S().all : none;
}

const StaticBatch* BatchOf(const Renderer& r) {
    auto it = S().chunkOf.find(&r);
    if (it == S().chunkOf.end()) return nullptr;
    for (const auto& b : it->second->batches)
        if (std::find(b->sources.begin(), b->sources.end(), &r) != b->sources.end()) return b.get();
    return nullptr;
}

void ForgetBatched(const Renderer& r) {
    State& s = S();
    auto it = s.chunkOf.find(&r);
    if (it == s.chunkOf.end()) return;
    auto& list = it->second->sources;
    std::erase_if(list, [&](const Source& src) { return src.renderer == &r; });
    it->second->dirty = true;
    s.chunkOf.erase(it);
}

void GroupInstances(std::vector<DrawItem>& items, std::vector<InstanceRun>& runs) {
    runs.clear();
    if (!Batching().instancing) return;
    auto mirrored = [](const DrawItem& d) { return glm::determinant(glm::mat3(d.model)) < 0; };
    for (size_t begin = 0; begin < items.size();) {
        size_t end = begin + 1;
        while (end < items.size() && items[end].material == items[begin].material &&
               items[end].mesh == items[begin].mesh)
            ++end;
        if (end - begin >= 2 && items[begin].renderer) {
            // In place (a stable sort would take a buffer from the heap every frame); the
            // renderer breaks ties, so a frame draws in the same order as the last.
            std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin),
                      items.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const DrawItem& a, const DrawItem& b) {
                          return std::make_tuple(mirrored(a), a.lights, a.renderer) <
                                 std::make_tuple(mirrored(b), b.lights, b.renderer);
                      });
            for (size_t i = begin; i < end;) {
                size_t j = i + 1;
                while (j < end && mirrored(items[j]) == mirrored(items[i]) &&
                       items[j].lights == items[i].lights)
                    ++j;
                if (j - i >= 2) runs.push_back({i, j});
                i = j;
            }
        }
        begin = end;
    }
}

}  // namespace backend

// --- the component ---

void StaticBatching::Reflect(TypeBuilder<StaticBatching>& b) {
    b.Field("chunkSize", &StaticBatching::chunkSize);
}
JL_REGISTER(StaticBatching)

void StaticBatching::Start() {
    backend::S().pending.push_back(this);
}

void StaticBatching::OnDestroy() {
    backend::State& s = backend::S();
    std::erase(s.pending, this);
    for (auto it = s.chunks.begin(); it != s.chunks.end();) {
        if (std::get<0>(it->first) != this) {
            ++it;
            continue;
        }
        for (backend::Source& src : it->second.sources) {
            src.renderer->SetBatched(false);
            s.chunkOf.erase(src.renderer);
        }
        it = s.chunks.erase(it);
        s.listDirty = true;
    }
    if (s.listDirty) {
        s.all.clear();
        for (auto& [key, chunk] : s.chunks)
            for (const auto& b : chunk.batches) s.all.push_back(b.get());
        s.listDirty = false;
    }
}

}  // namespace jl
