// Procedural meshes and the mesh asset loader. Triangles are wound clockwise seen from their
// front, so cross(b - a, c - a) points out of the front face.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/render.h"

// ProceduralFromJson compares "procedural" with its own copies of these names, so a new or renamed
// shape has to be changed there and in Rebuild as well.
JL_ENUM_NAMES(jl::MeshShape, "Box", "Cylinder", "Sphere", "Plane", "Quad", "Strip")

namespace jl {
namespace {

// Appends to a mesh while keeping vertices, normals and uv the same length. It holds only a
// reference, so the mesh must outlive it. Cylinder, Sphere, Plane and Strip compute indices by
// arithmetic, which relies on the mesh being empty at the start and on the order of their Vertex
// calls.
class Builder {
public:
    explicit Builder(Mesh& m) : m_mesh(m) {}

    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m_mesh.vertices.push_back(p);
        m_mesh.normals.push_back(n);
        m_mesh.uv.push_back(uv);
        return static_cast<uint32_t>(m_mesh.vertices.size() - 1);
    }

    // Winds the triangle so that it faces `facing`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 facing) {
        const auto& v = m_mesh.vertices;
        // With facing up, a = (0,0,0), b = (1,0,0) and c = (0,0,1) give a cross product of
        // (0,-1,0); the dot product is -1, so b and c change places. A triangle with no area gives
        // 0 and keeps its order.
        if (Dot(Cross(v[b] - v[a], v[c] - v[a]), facing) < 0) std::swap(b, c);
        m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
    }

    // a b c d go round the quad.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 facing) {
        // Split along the a-c diagonal, each half wound by itself, so the corners may go round in
        // either direction. They must not be given crosswise, or the halves would overlap.
        Triangle(a, b, c, facing);
        Triangle(a, c, d, facing);
    }

private:
    Mesh& m_mesh;
};

std::unique_ptr<Mesh> Finish(std::unique_ptr<Mesh> m) {
    m->RecalculateBounds();
    return m;
}

}  // namespace

// Ids start at 1, so 0 is never handed out first, and the atomic increment gives threads that call
// at once different ids.
uint64_t AssetId::Next() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Sums the cross product of each triangle into its three corners, then normalises. Faces that
// share a vertex are therefore shaded smoothly across it; a hard edge needs separate vertices, as
// Box makes. Triangles with an index out of range and a trailing incomplete triangle are passed
// over.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Unnormalised: larger faces weigh more.
        const Vec3 n = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // A vertex that no face uses, or whose faces cancel out, has a zero sum that cannot be
    // normalised, so it gets kUp.
    for (Vec3& n : normals) n = SqrMagnitude(n) > 0 ? Normalized(n) : kUp;
    ++version;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    // Starting from the first vertex rather than zero keeps the origin out of the box of a mesh
    // that lies away from it.
    boundsMin = boundsMax = vertices[0];
    for (const Vec3& v : vertices) {
        boundsMin = glm::min(boundsMin, v);
        boundsMax = glm::max(boundsMax, v);
    }
}

// Each face gets four vertices of its own, 24 in all, because corners shared between faces could
// not hold three different normals and uvs.
std::unique_ptr<Mesh> Mesh::Box(Vec3 size) {
    auto m = std::make_unique<Mesh>();
    Builder b(*m);
    const Vec3 h = size * 0.5f;
    const Vec3 axes[] = {kRight, kLeft, kUp, kDown, kForward, kBack};
    for (const Vec3 n : axes) {
        // Seen from outside: u to the right, v up.
        const Vec3 v = std::fabs(n.y) > 0.5f ? (n.y > 0 ? kForward : kBack) : kUp;
        const Vec3 u = Cross(v, -n);
        // Each axis has a single non-zero component, so multiplying by h picks the half size along
        // it. For size (2, 4, 6) the top face is centred at (0, 2, 0), with hu of length 1 and hv
        // of length 3.
        const Vec3 c = n * h;
        const Vec3 hu = u * h, hv = v * h;
        const uint32_t i0 = b.Vertex(c - hu - hv, n, {0, 0});
        const uint32_t i1 = b.Vertex(c + hu - hv, n, {1, 0});
        const uint32_t i2 = b.Vertex(c + hu + hv, n, {1, 1});
        const uint32_t i3 = b.Vertex(c - hu + hv, n, {0, 1});
        b.Quad(i0, i1, i2, i3, n);
    }
    return Finish(std::move(m));
}

std::unique_ptr<Mesh> Mesh::Cylinder(float radius, float height, int sides) {
    sides = std::clamp(sides, 3, kMaxMeshSegments);
    auto m = std::make_unique<Mesh>();
    Builder b(*m);
    const float hy = height * 0.5f;
    // The loop includes i == sides, so the first column is repeated at the seam with u = 1.
    // Sharing column 0 would squeeze the whole texture backwards into the last side.
    for (int i = 0; i <= sides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const Vec3 n(std::cos(a), 0, std::sin(a));
        const float u = static_cast<float>(i) / static_cast<float>(sides);
        b.Vertex(n * radius + Vec3(0, -hy, 0), n, {u, 0});
        b.Vertex(n * radius + Vec3(0, hy, 0), n, {u, 1});
        if (i > 0) {
            const uint32_t k = static_cast<uint32_t>(2 * i);
            // Column i holds vertices 2i (bottom) and 2i + 1 (top), so i = 1 joins 0, 2, 3, 1. The
            // column's normal is at most 60 degrees from the side's own, at 3 sides, which is
            // close enough to settle the winding.
            b.Quad(k - 2, k, k + 1, k - 1, Normalized(Vec3(n.x, 0, n.z)));
        }
    }
    // The caps repeat the rim with flat normals instead of sharing the side's vertices. The facing
    // passed to Triangle turns the winding over for the bottom, so one loop serves both.
    for (const float side : {1.0f, -1.0f}) {
        const Vec3 n(0, side, 0);
        const uint32_t centre = b.Vertex({0, hy * side, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i <= sides; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            const Vec3 d(std::cos(a), 0, std::sin(a));
            const uint32_t k = b.Vertex(d * radius + Vec3(0, hy * side, 0), n,
                                        {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
            if (i > 0) b.Triangle(centre, k - 1, k, n);
        }
    }
    return Finish(std::move(m));
}

std::unique_ptr<Mesh> Mesh::Sphere(float radius, int rings, int sectors) {
    rings = std::clamp(rings, 2, kMaxMeshSegments);
    sectors = std::clamp(sectors, 3, kMaxMeshSegments);
    auto m = std::make_unique<Mesh>();
    Builder b(*m);
    // Rows run from the bottom pole (phi = 0, y = -radius, v = 0) to the top. Each has sectors + 1
    // vertices to repeat the seam, so 12 rings and 24 sectors make 13 * 25 = 325 vertices.
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= sectors; ++s) {
            const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(sectors);
            const Vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi),
                         std::sin(phi) * std::sin(theta));
            b.Vertex(n * radius, n,
                     {static_cast<float>(s) / static_cast<float>(sectors),
                      static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const uint32_t row = static_cast<uint32_t>(sectors + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            // The sum of the normals at two opposite corners points outwards through the cell,
            // which is enough for Triangle to choose the winding.
            const Vec3 out = m->normals[a] + m->normals[a + row + 1];
            // The pole rows hold degenerate triangles; they draw nothing.
            b.Triangle(a, a + 1, a + row + 1, out);
            b.Triangle(a, a + row + 1, a + row, out);
        }
    return Finish(std::move(m));
}

// Lies in the XZ plane, centred on the origin, with size.y as its depth along z. The uv spans 0 to
// 1 once over the whole plane, whatever the number of cells.
std::unique_ptr<Mesh> Mesh::Plane(Vec2 size, int cells) {
    cells = std::clamp(cells, 1, kMaxMeshSegments);
    auto m = std::make_unique<Mesh>();
    Builder b(*m);
    const auto n = static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const Vec2 t(static_cast<float>(x) / n, static_cast<float>(z) / n);
            b.Vertex({(t.x - 0.5f) * size.x, 0, (t.y - 0.5f) * size.y}, kUp, t);
        }
    const uint32_t row = static_cast<uint32_t>(cells + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
            // The index of the cell's low corner; the next row starts row vertices later. With 2
            // cells a side, row is 3 and cell (1, 1) joins 4, 5, 8, 7.
            const uint32_t a = z * row + x;
            b.Quad(a, a + 1, a + row + 1, a + row, kUp);
        }
    return Finish(std::move(m));
}

std::unique_ptr<Mesh> Mesh::Quad(Vec2 size) {
    auto m = std::make_unique<Mesh>();
    Builder b(*m);
    const Vec2 h = size * 0.5f;
    const uint32_t a = b.Vertex({-h.x, -h.y, 0}, kBack, {0, 0});
    const uint32_t c = b.Vertex({h.x, -h.y, 0}, kBack, {1, 0});
    const uint32_t d = b.Vertex({h.x, h.y, 0}, kBack, {1, 1});
    const uint32_t e = b.Vertex({-h.x, h.y, 0}, kBack, {0, 1});
    b.Quad(a, c, d, e, kBack);
    return Finish(std::move(m));
}

// Lays a left and a right vertex at each point, square to the path there, and joins each pair to
// the one before. The width stays level across the path while heights follow the points, and the
// normals are kUp even on slopes.
std::unique_ptr<Mesh> Mesh::Strip(const std::vector<Vec3>& input, float width, bool closed,
                                  float vPerMetre) {
    auto m = std::make_unique<Mesh>();
    std::vector<Vec3> points = input;
    // Repeating the first point lets the main loop draw the closing segment like any other.
    if (closed && points.size() > 2) points.push_back(points[0]);
    // Too few points give an empty mesh with zero bounds, not null.
    if (points.size() < 2) return Finish(std::move(m));
    Builder b(*m);
    const size_t n = points.size();
    float along = 0;
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour; an open end uses
        // its single segment. A closed path A B C is now A B C A, so both copies of A take C as
        // previous and B as next, and the two ends meet exactly.
        Vec3 prev = i > 0 ? points[i - 1] : (closed ? points[n - 2] : points[i]);
        Vec3 next = i + 1 < n ? points[i + 1] : (closed ? points[1] : points[i]);
        Vec3 dir = next - prev;
        dir.y = 0;
        // Repeated points, a vertical step or a path that doubles back leave no level direction,
        // and normalising zero would give NaN.
        if (SqrMagnitude(dir) < 1e-12f) dir = kForward;
        const Vec3 right = Normalized(Cross(kUp, Normalized(dir)));
        // Measured along the path with height included, so the texture does not stretch on slopes:
        // 20 units at a vPerMetre of 0.1 reach v = 2. On a closed path the repeated point has the
        // full length, not 0.
        if (i > 0) along += Distance(points[i], points[i - 1]);
        const float v = along * vPerMetre;
        b.Vertex(points[i] - right * (width * 0.5f), kUp, {0, v});
        b.Vertex(points[i] + right * (width * 0.5f), kUp, {1, v});
        if (i > 0) {
            const auto k = static_cast<uint32_t>(2 * i);
            b.Quad(k - 2, k - 1, k + 1, k, kUp);
        }
    }
    return Finish(std::move(m));
}

// --- ProceduralMesh ---

void ProceduralMesh::Reflect(TypeBuilder<ProceduralMesh>& b) {
    b.Field("shape", &ProceduralMesh::shape)
        .Field("size", &ProceduralMesh::size)
        .Field("segments", &ProceduralMesh::segments, Within(1, kMaxMeshSegments))
        .Field("points", &ProceduralMesh::points)
        .Field("width", &ProceduralMesh::width, Above(0))
        .Field("closed", &ProceduralMesh::closed)
        .Field("vPerMetre", &ProceduralMesh::vPerMetre);
}

void ProceduralMesh::Awake() {
    Rebuild();
}

// Makes the mesh anew from the current fields, so changes to them show only after a call. For
// Cylinder and Sphere size.x is the diameter; Plane takes size.x and size.z, Quad size.x and
// size.y.
void ProceduralMesh::Rebuild() {
    switch (shape) {
        case MeshShape::Box:
            m_mesh = Mesh::Box(size);
            break;
        case MeshShape::Cylinder:
            m_mesh = Mesh::Cylinder(size.x * 0.5f, size.y, segments);
            break;
        case MeshShape::Sphere:
            // Half as many rings as sectors gives cells of about equal angle: 24 segments make 12
            // rings. The minimum of 2 covers small counts, where the division gives 0 or 1.
            m_mesh = Mesh::Sphere(size.x * 0.5f, std::max(segments / 2, 2), segments);
            break;
        case MeshShape::Plane:
            m_mesh = Mesh::Plane({size.x, size.z}, segments);
            break;
        case MeshShape::Quad:
            m_mesh = Mesh::Quad({size.x, size.y});
            break;
        case MeshShape::Strip:
            m_mesh = Mesh::Strip(points, width, closed, vPerMetre);
            break;
    }
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject().AddComponent<MeshFilter>();
    // The filter gets a bare pointer while this component keeps the mesh, so it has to be set
    // again whenever m_mesh is replaced.
    filter->mesh = m_mesh.get();
}

JL_REGISTER(ProceduralMesh)

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& b) {
    b.Field("mesh", &MeshFilter::mesh);
}
JL_REGISTER(MeshFilter)

// --- mesh files ---
namespace {

// Appends the list under key to out, each entry having exactly N numbers, where N must match the
// components of V. A missing key is a success that adds nothing, so callers decide what is
// required. On failure out may hold the entries read so far.
template <class V, int N>
bool ReadList(const Json& doc, const char* key, std::vector<V>& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    for (const Json& e : *it) {
        if (!e.is_array() || e.size() != N) {
            error = std::string("\"") + key + "\" holds an entry that is not " + std::to_string(N) +
                    " numbers";
            return false;
        }
        V v{};
        for (int i = 0; i < N; ++i) {
            if (!e[i].is_number()) {
                error = std::string("\"") + key + "\" holds a value that is not a number";
                return false;
            }
            v[i] = e[i].get<float>();
        }
        out.push_back(v);
    }
    return true;
}

std::unique_ptr<Mesh> ProceduralFromJson(const Json& doc, std::string& error) {
    // The const lookup requires the key to exist; LoadMeshFile checks that before calling. A value
    // that is not a string becomes an empty name and ends in the unknown shape error.
    const std::string kind =
        doc["procedural"].is_string() ? doc["procedural"].get<std::string>() : "";
    // Lenient, unlike count: anything unusable silently leaves the default. For a Box, "size": [2,
    // 3] gives (2, 3, 1).
    auto vec = [&](const char* key, Vec3 def) {
        auto it = doc.find(key);
        if (it == doc.end() || !it->is_array() || it->size() < 2) return def;
        Vec3 v = def;
        for (size_t i = 0; i < std::min<size_t>(3, it->size()); ++i)
            if ((*it)[i].is_number()) v[static_cast<int>(i)] = (*it)[i].get<float>();
        return v;
    };
    auto num = [&](const char* key, float def) {
        auto it = doc.find(key);
        return it != doc.end() && it->is_number() ? it->get<float>() : def;
    };
    // Sides, rings and cells: whole numbers up to kMaxMeshSegments, or the mesh is refused.
    bool countsOk = true;
    auto count = [&](const char* key, int def) {
        auto it = doc.find(key);
        if (it == doc.end()) return def;
        // -1 stands for a value that is not a number and fails the range test below. 24.0 is
        // accepted as 24, while 24.5 is refused.
        const double v = it->is_number() ? it->get<double>() : -1;
        if (v >= 1 && v <= kMaxMeshSegments && v == std::floor(v)) return static_cast<int>(v);
        // Keeps the first message when several counts are bad, so wrong "rings" are reported even
        // if "sectors" are wrong too.
        if (countsOk)
            error = fmt::format("\"{}\" must be a whole number from 1 to {}", key,
                                kMaxMeshSegments);
        countsOk = false;
        return def;
    };
    if (kind == "Box") return Mesh::Box(vec("size", Vec3(1)));
    if (kind == "Cylinder") {
        // Read before the return, because countsOk is only settled once count has run. A count of
        // 1 or 2 passes here and Cylinder raises it to 3.
        const int sides = count("sides", 24);
        return countsOk ? Mesh::Cylinder(num("radius", 0.5f), num("height", 1), sides) : nullptr;
    }
    if (kind == "Sphere") {
        const int rings = count("rings", 12), sectors = count("sectors", 24);
        return countsOk ? Mesh::Sphere(num("radius", 0.5f), rings, sectors) : nullptr;
    }
    if (kind == "Plane") {
        const Vec3 s = vec("size", Vec3(10, 10, 0));
        const int cells = count("cells", 1);
        // In a file the second number of "size" is the depth, whereas the ProceduralMesh component
        // takes it from size.z.
        return countsOk ? Mesh::Plane({s.x, s.y}, cells) : nullptr;
    }
    if (kind == "Quad") {
        const Vec3 s = vec("size", Vec3(1, 1, 0));
        return Mesh::Quad({s.x, s.y});
    }
    if (kind == "Strip") {
        std::vector<Vec3> points;
        if (!ReadList<Vec3, 3>(doc, "points", points, error)) return nullptr;
        auto closed = doc.find("closed");
        return Mesh::Strip(points, num("width", 7),
                           closed != doc.end() && closed->is_boolean() && closed->get<bool>(),
                           num("vPerMetre", 0.1f));
    }
    error =
        "unknown \"procedural\" shape '" + kind + "' (Box, Cylinder, Sphere, Plane, Quad or Strip)";
    return nullptr;
}

std::unique_ptr<Mesh> ListsFromJson(const Json& doc, std::string& error) {
    auto m = std::make_unique<Mesh>();
    if (!ReadList<Vec3, 3>(doc, "vertices", m->vertices, error) ||
        !ReadList<Vec3, 3>(doc, "normals", m->normals, error) ||
        !ReadList<Vec2, 2>(doc, "uv", m->uv, error) ||
        !ReadList<Color, 4>(doc, "colors", m->colors, error))
        return nullptr;
    auto idx = doc.find("indices");
    // "indices" is required, though it may be empty; the lists above are optional as far as
    // ReadList is concerned.
    if (idx == doc.end() || !idx->is_array() || idx->size() % 3 != 0) {
        error = "\"indices\" must be a list of whole triangles";
        return nullptr;
    }
    for (const Json& i : *idx) {
        if (!i.is_number_unsigned() && !(i.is_number_integer() && i.get<int64_t>() >= 0)) {
            error = "\"indices\" holds a value that is not a vertex number";
            return nullptr;
        }
        const uint64_t v = i.get<uint64_t>();
        // Compared at 64 bits before narrowing, since 4294967296 cast to uint32_t would become 0
        // and pass as a valid index.
        if (v >= m->vertices.size()) {
            error = "index " + std::to_string(v) + " is past the " +
                    std::to_string(m->vertices.size()) + " vertices";
            return nullptr;
        }
        m->indices.push_back(static_cast<uint32_t>(v));
    }
    const size_t n = m->vertices.size();
    if ((!m->uv.empty() && m->uv.size() != n) || (!m->colors.empty() && m->colors.size() != n) ||
        (!m->normals.empty() && m->normals.size() != n)) {
        error = "\"normals\", \"uv\" and \"colors\" need one entry per vertex";
        return nullptr;
    }
    // Runs after the indices are read and checked, as the normals are computed from the triangles.
    // Missing uvs are filled with zeros, but missing colours stay empty.
    if (m->normals.empty()) m->RecalculateNormals();
    if (m->uv.empty()) m->uv.assign(n, Vec2(0));
    return m;
}

std::unique_ptr<Asset> LoadMeshFile(const AssetFile& f) {
    const std::string& file = f.path;
    Json doc;
    try {
        doc = Json::parse(f.bytes);
    } catch (const Json::exception& e) {
        LogError("mesh '{}': malformed JSON: {}", file, e.what());
        return nullptr;
    }
    // This text is logged only when the document is not an object; otherwise the reader that
    // returns null has put its own message here.
    std::string error = "a mesh file holds an object";
    std::unique_ptr<Mesh> m;
    if (doc.is_object())
        m = doc.contains("procedural") ? ProceduralFromJson(doc, error) : ListsFromJson(doc, error);
    if (!m) {
        LogError("mesh '{}': {}", file, error);
        return nullptr;
    }
    // ListsFromJson does not compute bounds, so it is done here; for procedural shapes it repeats
    // what Finish did, with the same result.
    m->RecalculateBounds();
    return m;
}

const bool g_meshLoader = [] {
    Assets::RegisterLoader(typeid(Mesh), {".mesh.json"}, LoadMeshFile);
    return true;
}();

}  // namespace
}  // namespace jl
