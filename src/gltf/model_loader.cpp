// glTF 2.0 models through tinygltf. The file is parsed by the library; every index, offset and
// count it hands over is checked here before it is read, since a model is data like any other
// asset: a bad one logs one line naming the file and what is wrong, and loads as nothing.
// Only what is inside the file is read (a .glb's own buffer, data: URIs); a model naming outside
// files is refused, so no path in a model reaches the file system.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/log.h"
#include "platform/model.h"

namespace jl {
namespace {

// 128 MiB. The limit also keeps a file's size within the unsigned int the parser takes, so the
// casts in LoadModelFile cannot cut it short.
constexpr size_t kMaxFileBytes = size_t{128} << 20;
constexpr size_t kMaxVertices = 4u * 1024 * 1024;  // per primitive
// Bounds the recursion of AddNode. A root has depth 0, so a chain of 65 nodes still loads and the
// 66th is refused.
constexpr int kMaxNodeDepth = 64;

// Carries a refusal from any depth of the conversion up to LoadModelFile, which adds the file's
// name and logs it. It is not a std::exception, so only a handler that names it takes it.
struct BadModel {
    std::string message;
};

// Being noreturn lets a check stand as a plain statement: the code after it may rely on the
// condition, and Index can end in it without returning a value.
[[noreturn]] void Bad(const std::string& message) {
    throw BadModel{message};
}

// glTF colour factors are linear; the game's colours are the picture's own (sRGB) values.
float ToSrgb(double linear) {
    // Values outside 0…1 are clamped first, so a brighter factor comes out as 1. For example 0.002
    // takes the straight part and gives about 0.026, while 0.5 takes the curve and gives about
    // 0.735.
    const double c = std::clamp(linear, 0.0, 1.0);
    return static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

// glTF is right-handed with +X the model's left; the game is left-handed with +X its right. The
// same model in the game's numbers has x negated, and its triangles, anticlockwise seen from the
// front in glTF, are wound the other way round to be clockwise.
Vec3 FromGltf(Vec3 v) {
    return {-v.x, v.y, v.z};
}
// Mirroring x turns a rotation's sense round but keeps the x part of its axis, so y and z change
// sign and x does not. A turn of 90 degrees about y, (w 0.707, y 0.707), becomes (w 0.707, y
// -0.707). The constructor takes w first.
Quat FromGltf(Quat q) {
    return {q.w, q.x, -q.y, -q.z};
}

// One accessor's elements as floats, checked against its buffer.
class Reader {
public:
    // Follows the chain from accessor to buffer view to buffer, checking each index before it is
    // used. After it returns, any element below count() and component below components() lies
    // inside the buffer, so Get and Index do no checks of their own. What it reads stays in the
    // tinygltf model, which must outlive the Reader.
    Reader(const tinygltf::Model& m, int index, const char* what) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size()))
            Bad(std::string(what) + ": no accessor " + std::to_string(index));
        const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
        if (a.sparse.isSparse) Bad(std::string(what) + ": sparse accessors are not supported");
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
            Bad(std::string(what) + ": accessor without a buffer view");
        const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size()))
            Bad(std::string(what) + ": buffer view without a buffer");
        const std::vector<unsigned char>& data = m.buffers[static_cast<size_t>(v.buffer)].data;
        m_components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        m_size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        // tinygltf answers -1 for a type it does not know. This has to be caught before the two
        // numbers are cast to size_t and multiplied below.
        if (m_components <= 0 || m_size <= 0) Bad(std::string(what) + ": unknown element type");
        m_type = a.componentType;
        m_normalized = a.normalized;
        m_count = a.count;
        const size_t element = static_cast<size_t>(m_components) * static_cast<size_t>(m_size);
        // A stride of 0 means the elements are packed with no space between them, so x, y, z
        // floats are 12 bytes apart.
        m_stride = v.byteStride ? v.byteStride : element;
        // A stride shorter than an element would make neighbours overlap. The upper limit, with
        // the one on the count, keeps the multiplication for the span from overflowing.
        if (m_stride < element || m_stride > v.byteLength)
            Bad(std::string(what) + ": stride does not fit its elements");
        // Compared by subtraction, offset first: adding two huge numbers from the file could wrap
        // round and look small, and the difference cannot go below zero once the offset has
        // passed.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
            Bad(std::string(what) + ": buffer view outside its buffer");
        // An empty accessor is allowed and leaves m_data null, so callers may only loop up to
        // count().
        if (m_count == 0) return;
        // Three times the vertex limit, since an index list may name three vertices a triangle and
        // uses this class too. MeshOf holds positions to the limit itself.
        if (m_count > kMaxVertices * 3) Bad(std::string(what) + ": too many elements");
        // The last element needs only its own bytes, not a whole stride: three elements of 12
        // bytes at stride 32 span 2 * 32 + 12 = 76. The offset is also tested alone below, because
        // a huge one could wrap this sum.
        const size_t span = a.byteOffset + (m_count - 1) * m_stride + element;
        if (a.byteOffset > v.byteLength || span > v.byteLength)
            Bad(std::string(what) + ": accessor outside its buffer view");
        m_data = data.data() + v.byteOffset + a.byteOffset;
    }

    size_t count() const { return m_count; }
    int components() const { return m_components; }
    bool isFloat() const { return m_type == TINYGLTF_COMPONENT_TYPE_FLOAT; }

    // Component c of element i; integers are scaled to 0…1 (or -1…1) when normalised.
    float Get(size_t i, int c) const {
        // Offsets in the file need not be aligned for the type read, which is why the wider types
        // are copied out with memcpy instead of being read through a cast pointer.
        const unsigned char* p = m_data + i * m_stride + static_cast<size_t>(c * m_size);
        switch (m_type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                // Infinities and NaN become 0 here, so no attribute read through Get brings one
                // into a mesh.
                return std::isfinite(f) ? f : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return m_normalized ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto b = static_cast<int8_t>(*p);
                // Signed bytes reach one step further down than up: -128 / 127 is about -1.008, so
                // it is held at -1, the same as -127. The 16-bit case below does likewise.
                return m_normalized ? std::max(b / 127.0f, -1.0f) : b;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                return m_normalized ? s / 65535.0f : s;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p, 2);
                return m_normalized ? std::max(s / 32767.0f, -1.0f) : s;
            }
            // Types not listed, such as 32-bit integers, read as 0. MeshOf therefore insists on
            // floats for POSITION.
            default:
                return 0;
        }
    }

    // Reads the first component as a whole number and ignores the normalised flag, so the caller
    // has to make sure there is just one component. Signed and float types are refused rather than
    // converted.
    uint32_t Index(size_t i) const {
        const unsigned char* p = m_data + i * m_stride;
        switch (m_type) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                return s;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p, 4);
                return u;
            }
            default:
                Bad("indices are not unsigned integers");
        }
    }

private:
    const unsigned char* m_data = nullptr;
    size_t m_count = 0, m_stride = 0;
    int m_components = 0, m_size = 0, m_type = 0;
    bool m_normalized = false;
};

// Gives the accessor's index, or -1 when the primitive lacks the attribute; MeshOf refuses the
// model for a missing POSITION and passes over the others.
int Attribute(const tinygltf::Primitive& p, const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
}

// Builds one mesh in the game's coordinates. The number of positions, n, is the measure for the
// rest: each other attribute read must have exactly n elements and each index must be below n. Any
// mismatch throws through Bad, which refuses the whole model and not just this primitive.
std::unique_ptr<Mesh> MeshOf(const tinygltf::Model& m, const tinygltf::Primitive& p,
                             const std::string& what) {
    const int position = Attribute(p, "POSITION");
    if (position < 0) Bad(what + ": no POSITION");
    const Reader pos(m, position, (what + " POSITION").c_str());
    if (!pos.isFloat() || pos.components() != 3) Bad(what + ": POSITION is not float x, y, z");
    if (pos.count() > kMaxVertices) Bad(what + ": too many vertices");
    const size_t n = pos.count();
    auto mesh = std::make_unique<Mesh>();
    mesh->vertices.resize(n);
    for (size_t i = 0; i < n; ++i)
        mesh->vertices[i] = FromGltf(Vec3(pos.Get(i, 0), pos.Get(i, 1), pos.Get(i, 2)));

    // Runs store only when the attribute is there and fits. More components than the minimum are
    // accepted, which lets COLOR_0 come with or without alpha.
    auto optional = [&](const char* name, int minComponents, auto&& store) {
        const int index = Attribute(p, name);
        if (index < 0) return;
        const Reader r(m, index, (what + " " + name).c_str());
        if (r.count() != n || r.components() < minComponents)
            Bad(what + ": " + name + " does not match the vertices");
        store(r);
    };
    optional("NORMAL", 3, [&](const Reader& r) {
        mesh->normals.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Vec3 v = FromGltf(Vec3(r.Get(i, 0), r.Get(i, 1), r.Get(i, 2)));
            // A normal of zero length has no direction to normalise and would mean dividing by
            // zero, so it points up instead.
            mesh->normals[i] = SqrMagnitude(v) > 0 ? Normalized(v) : kUp;
        }
    });
    optional("TEXCOORD_0", 2, [&](const Reader& r) {
        mesh->uv.resize(n);
        // glTF's v runs down the picture; the game's from its bottom.
        for (size_t i = 0; i < n; ++i) mesh->uv[i] = {r.Get(i, 0), 1 - r.Get(i, 1)};
    });
    optional("COLOR_0", 3, [&](const Reader& r) {
        mesh->colors.resize(n);
        // Alpha is an amount of cover and not a colour, so it is only clamped and not put through
        // the sRGB curve. Colours of three components are opaque.
        for (size_t i = 0; i < n; ++i)
            mesh->colors[i] = {ToSrgb(r.Get(i, 0)), ToSrgb(r.Get(i, 1)), ToSrgb(r.Get(i, 2)),
                               r.components() > 3 ? Clamp01(r.Get(i, 3)) : 1.0f};
    });
    // A mesh without texture coordinates still gets one per vertex, so uv is as long as vertices
    // either way.
    if (mesh->uv.empty()) mesh->uv.assign(n, Vec2(0));

    if (p.indices >= 0) {
        const Reader idx(m, p.indices, (what + " indices").c_str());
        if (idx.components() != 1 || idx.count() % 3 != 0)
            Bad(what + ": indices are not whole triangles");
        mesh->indices.resize(idx.count());
        for (size_t i = 0; i < idx.count(); ++i) {
            const uint32_t v = idx.Index(i);
            // The indices are used to look up vertices from here on, so one past the end must not
            // get into the mesh.
            if (v >= n) Bad(what + ": index " + std::to_string(v) + " is past the vertices");
            mesh->indices[i] = v;
        }
    } else {
        // Without an index list each three vertices in a row are a triangle, so the indices
        // written are simply 0, 1, 2 and so on.
        if (n % 3 != 0) Bad(what + ": vertices are not whole triangles");
        mesh->indices.resize(n);
        for (size_t i = 0; i < n; ++i) mesh->indices[i] = static_cast<uint32_t>(i);
    }
    // Makes up for the negated x: triangle 0, 1, 2 becomes 0, 2, 1. It covers both kinds of index
    // list above and comes before the normals are recalculated, so they are worked out from the
    // final order.
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
        std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);
    if (mesh->normals.empty()) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// A glTF texture only points to a picture, so there are two lookups, each checked. A negative
// index means no texture and gives null. The pointer returned is not owned; the Model's texture
// list holds the object.
Texture* TextureOf(const tinygltf::Model& m, int index, const std::vector<Texture*>& images) {
    if (index < 0) return nullptr;
    if (index >= static_cast<int>(m.textures.size())) Bad("no texture " + std::to_string(index));
    const tinygltf::Texture& t = m.textures[static_cast<size_t>(index)];
    if (t.source < 0 || t.source >= static_cast<int>(images.size()))
        Bad("texture " + std::to_string(index) + " has no picture");
    return images[static_cast<size_t>(t.source)];
}

std::unique_ptr<Material> MaterialOf(const tinygltf::Model& m, const tinygltf::Material& g,
                                     const std::vector<Texture*>& images) {
    auto mat = std::make_unique<Material>();
    const auto& pbr = g.pbrMetallicRoughness;
    // The parser gives the factor as a list of doubles. Any length but four leaves the material's
    // own default colour. The fourth number is alpha, clamped but left linear.
    if (pbr.baseColorFactor.size() == 4)
        mat->color = {ToSrgb(pbr.baseColorFactor[0]), ToSrgb(pbr.baseColorFactor[1]),
                      ToSrgb(pbr.baseColorFactor[2]),
                      static_cast<float>(std::clamp(pbr.baseColorFactor[3], 0.0, 1.0))};
    mat->mainTexture = TextureOf(m, pbr.baseColorTexture.index, images);
    // The property is set only when a channel is above zero, and the HasProperty test below
    // depends on that.
    if (g.emissiveFactor.size() == 3 &&
        (g.emissiveFactor[0] > 0 || g.emissiveFactor[1] > 0 || g.emissiveFactor[2] > 0))
        mat->SetColor("_EmissionColor", {ToSrgb(g.emissiveFactor[0]), ToSrgb(g.emissiveFactor[1]),
                                         ToSrgb(g.emissiveFactor[2]), 1});
    if (Texture* e = TextureOf(m, g.emissiveTexture.index, images)) {
        mat->SetTexture("_EmissionMap", e);
        if (!mat->HasProperty("_EmissionColor")) mat->SetColor("_EmissionColor", Color(1));
    }
    if (g.extensions.count("KHR_materials_unlit")) mat->shader = "Unlit";
    mat->transparent = g.alphaMode == "BLEND";
    mat->doubleSided = g.doubleSided;
    mat->version = 0;
    return mat;
}

// A node is placed either by a matrix or by separate translation, rotation and scale; a matrix
// wins and the rest is not looked at. Parts that are absent keep the defaults of Model::Node.
void ReadNodeTransform(const tinygltf::Node& g, Model::Node& node) {
    if (g.matrix.size() == 16) {
        Mat4 local;
        // Both sides store columns one after another, so i / 4 is the column and i % 4 the row:
        // number 12 goes to local[3][0], the x of the translation.
        for (int i = 0; i < 16; ++i)
            local[i / 4][i % 4] = static_cast<float>(g.matrix[static_cast<size_t>(i)]);
        // Mirrors x before and after the matrix, the same change of coordinates that FromGltf
        // makes for separate parts. A translation of (2, 0, 0) becomes (-2, 0, 0), and a plain
        // scale stays as it was.
        const Mat4 mirror = ScaleMatrix({-1, 1, 1});
        Vec3 skew;
        Vec4 perspective;
        // Decomposing fails for a matrix that cannot be inverted, such as one with a zero scale.
        // Skew and perspective are outputs the call demands; the node has no use for them.
        if (!glm::decompose(mirror * local * mirror, node.scale, node.rotation, node.position, skew,
                            perspective))
            Bad("node '" + g.name + "' has a matrix that is not a placement");
        return;
    }
    if (g.translation.size() == 3)
        node.position = FromGltf(Vec3(g.translation[0], g.translation[1], g.translation[2]));
    // glTF writes x, y, z, w while Quat takes w first, hence the 3 in front. Normalising takes out
    // the rounding of the file's numbers.
    if (g.rotation.size() == 4)
        node.rotation = glm::normalize(
            FromGltf(Quat(static_cast<float>(g.rotation[3]), static_cast<float>(g.rotation[0]),
                          static_cast<float>(g.rotation[1]), static_cast<float>(g.rotation[2]))));
    // Scale is the same in both systems: mirroring x twice cancels out, so nothing is negated.
    if (g.scale.size() == 3) node.scale = Vec3(g.scale[0], g.scale[1], g.scale[2]);
}

// Turns a parsed file into a Model in one Run. m_images and m_meshParts have one entry for each
// glTF picture and mesh, in the file's order, so glTF indices can be used on them directly. It
// keeps references to its three arguments, which must outlive it.
class Converter {
public:
    Converter(const tinygltf::Model& g, Model& out, const std::string& file)
        : m_g(g), m_out(out), m_file(file) {}

    // The order matters: materials point to pictures, mesh parts to materials, and nodes copy the
    // mesh parts. Coarse meshes are linked once all the meshes have their names.
    void Run() {
        for (size_t i = 0; i < m_g.images.size(); ++i) Image(i);
        // One material is added for each in the file, before anything else is, so glTF material i
        // is m_out.materials[i]; MeshParts counts on this.
        for (const tinygltf::Material& g : m_g.materials)
            m_out.materials.push_back({g.name, MaterialOf(m_g, g, m_images)});
        for (size_t i = 0; i < m_g.meshes.size(); ++i) MeshParts(i);
        LinkCoarse();
        std::vector<int> roots;
        // Only one scene is loaded: the default one, or the first when the default is unset or out
        // of range.
        if (!m_g.scenes.empty()) {
            const size_t s =
                m_g.defaultScene >= 0 && m_g.defaultScene < static_cast<int>(m_g.scenes.size())
                    ? static_cast<size_t>(m_g.defaultScene)
                    : 0;
            roots = m_g.scenes[s].nodes;
        } else {  // no scene: every node that is no other node's child
            std::vector<bool> child(m_g.nodes.size());
            for (const tinygltf::Node& n : m_g.nodes)
                for (int c : n.children)
                    if (c >= 0 && c < static_cast<int>(child.size()))
                        child[static_cast<size_t>(c)] = true;
            for (size_t i = 0; i < child.size(); ++i)
                if (!child[i]) roots.push_back(static_cast<int>(i));
        }
        // Shared by all the roots, so a node listed under two of them is refused as well.
        m_visited.assign(m_g.nodes.size(), false);
        for (int r : roots) AddNode(r, -1, 0);
    }

private:
    void Image(size_t i) {
        const tinygltf::Image& img = m_g.images[i];
        auto t = std::make_unique<Texture>();
        // Accepts just what DecodeImage produces, four channels of 8 bits with the right number of
        // bytes. Anything else leaves an empty texture, still added below so that later pictures
        // keep their index.
        if (img.width > 0 && img.height > 0 && img.component == 4 && img.bits == 8 &&
            img.image.size() == static_cast<size_t>(img.width) * img.height * 4) {
            t->width = img.width;
            t->height = img.height;
            t->pixels = img.image;
        }
        // The raw pointer stays good after the move below, since only the ownership moves and not
        // the Texture.
        m_images.push_back(t.get());
        m_out.textures.push_back({img.name, std::move(t)});
    }

    // The default material of primitives that name none: plain white, lit.
    Material* DefaultMaterial() {
        // Made on first call and shared after that. It goes behind the file's own materials, so
        // their indices do not shift.
        if (!m_default) {
            m_out.materials.push_back({"", std::make_unique<Material>()});
            m_default = m_out.materials.back().asset.get();
        }
        return m_default;
    }

    void MeshParts(size_t index) {
        const tinygltf::Mesh& g = m_g.meshes[index];
        std::vector<Model::Primitive> parts;
        for (size_t p = 0; p < g.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = g.primitives[p];
            // The parser leaves -1 when the file gives no mode, which in glTF means triangles.
            // Other kinds are skipped with a warning, and the rest of the model still loads.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
                LogWarning("model '{}': mesh '{}' primitive {} is not triangles; skipped", m_file,
                           g.name, p);
                continue;
            }
            const std::string what = "mesh '" + g.name + "' primitive " + std::to_string(p);
            Material* mat = DefaultMaterial();
            std::string matName;
            if (prim.material >= 0) {
                if (prim.material >= static_cast<int>(m_g.materials.size()))
                    Bad(what + ": no material " + std::to_string(prim.material));
                mat = m_out.materials[static_cast<size_t>(prim.material)].asset.get();
                matName = m_out.materials[static_cast<size_t>(prim.material)].name;
            }
            std::unique_ptr<Mesh> mesh = MeshOf(m_g, prim, what);
            parts.push_back({mesh.get(), mat});
            // These are the names LinkCoarse and Part look for. A mesh "Car" of one primitive
            // stays "Car"; with two, of which only the first has a material, "Glass", they are
            // "Car/Glass" and "Car/1".
            const std::string name =
                g.primitives.size() == 1
                    ? g.name
                    : g.name + "/" + (matName.empty() ? std::to_string(p) : matName);
            m_out.meshes.push_back({name, std::move(mesh)});
        }
        // Added even when every primitive was skipped, so that a node's mesh index still finds its
        // own entry.
        m_meshParts.push_back(std::move(parts));
    }

    // The mesh "A@1" (or "A@1/M") is the coarse version of "A" (or "A/M").
    void LinkCoarse() {
        // "@1" goes in before the first slash: "Car/Glass" looks for "Car@1/Glass". All pairs are
        // compared because a coarse mesh may stand before or after its fine one. The link does not
        // own the mesh, as both belong to the same Model.
        for (auto& fine : m_out.meshes) {
            const size_t slash = fine.name.find('/');
            const std::string coarse = slash == std::string::npos
                                           ? fine.name + "@1"
                                           : fine.name.substr(0, slash) + "@1" + fine.name.substr(slash);
            for (const auto& c : m_out.meshes)
                if (c.name == coarse) fine.asset->coarse = c.asset.get();
        }
    }

    // Adds the node and then its children, depth first, so a parent stands before its children in
    // m_out.nodes and parent is always a smaller index. These positions follow the walk and not
    // the file's numbering.
    void AddNode(int index, int parent, int depth) {
        if (index < 0 || index >= static_cast<int>(m_g.nodes.size()))
            Bad("no node " + std::to_string(index));
        // A node may be reached only once. This stops loops, and it also refuses a node shared by
        // two parents, which a single parent index could not describe.
        if (m_visited[static_cast<size_t>(index)] || depth > kMaxNodeDepth)
            Bad("node " + std::to_string(index) + " is its own ancestor or nested too deep");
        m_visited[static_cast<size_t>(index)] = true;
        const tinygltf::Node& g = m_g.nodes[static_cast<size_t>(index)];
        Model::Node node;
        node.name = g.name.empty() ? "Node" + std::to_string(index) : g.name;
        node.parent = parent;
        ReadNodeTransform(g, node);
        if (g.mesh >= 0) {
            if (g.mesh >= static_cast<int>(m_meshParts.size()))
                Bad("node '" + node.name + "' names no mesh " + std::to_string(g.mesh));
            // Copies pointers only: nodes that name the same mesh share its Mesh and Material
            // objects.
            node.primitives = m_meshParts[static_cast<size_t>(g.mesh)];
        }
        // Kept as an index because the calls for the children make the vector grow, which would
        // leave a reference to this node dangling.
        const int self = static_cast<int>(m_out.nodes.size());
        m_out.nodes.push_back(std::move(node));
        for (int c : g.children) AddNode(c, self, depth + 1);
    }

    const tinygltf::Model& m_g;
    Model& m_out;
    const std::string& m_file;
    std::vector<Texture*> m_images;
    std::vector<std::vector<Model::Primitive>> m_meshParts;
    std::vector<bool> m_visited;
    Material* m_default = nullptr;
};

// Pictures are decoded by the game's own checked decoder.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* label) {
    if (!bytes || size <= 0) {
        *err = "picture " + std::to_string(index) + " is empty";
        return false;
    }
    const std::vector<uint8_t> data(bytes, bytes + size);
    std::unique_ptr<Texture> t = Texture::Decode(
        data, *static_cast<const std::string*>(label) + " picture " + std::to_string(index));
    if (!t) {
        *err = "picture " + std::to_string(index) + " cannot be decoded";
        return false;
    }
    image->width = t->width;
    image->height = t->height;
    // These values and the four bytes a pixel are what Converter::Image tests for; if they change
    // here, the pictures load empty there.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(t->pixels);
    return true;
}

// Every outside file "exists", so that reading it is refused with a message saying so.
bool AnyFile(const std::string&, void*) {
    return true;
}
// The parser asks for paths to be expanded before use; this hands them back as they are, with no
// variables or home directory filled in.
std::string SamePath(const std::string& path, void*) {
    return path;
}
bool ReadNoFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    *err = "the model names an outside file '" + path + "'; only embedded data is read";
    return false;
}
bool WriteNoFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    *err = "models are never written";
    return false;
}

// Works in two stages, parsing and then converting. Each failure is logged once and gives null, so
// a caller never sees half a model.
std::unique_ptr<Asset> LoadModelFile(const AssetFile& f) {
    const std::string& file = f.path;
    if (f.bytes.empty() || f.bytes.size() > kMaxFileBytes) {
        LogError("model '{}': a file of {} bytes is refused", file, f.bytes.size());
        return nullptr;
    }
    const std::string& bytes = f.bytes;

    tinygltf::TinyGLTF parser;
    // The cast is needed only because the parser carries a void pointer; DecodeImage reads the
    // name as const. It refers to f.path, which outlives the parser.
    parser.SetImageLoader(DecodeImage, const_cast<std::string*>(&file));
    parser.SetFsCallbacks({AnyFile, SamePath, ReadNoFile, WriteNoFile, nullptr});
    tinygltf::Model g;
    std::string err, warn;
    bool ok = false;
    // A standard exception thrown while parsing is turned into an ordinary error text, and ok
    // stays false.
    try {
        // The first four bytes decide between binary and JSON, not the extension, so a .glb
        // renamed to .gltf still loads.
        const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        ok = binary ? parser.LoadBinaryFromMemory(&g, &err, &warn,
                                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<unsigned int>(bytes.size()))
                    : parser.LoadASCIIFromString(&g, &err, &warn,
                                                 reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<unsigned int>(bytes.size()), "");
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        // The parser's errors may run over several lines; the log gets one.
        std::replace(err.begin(), err.end(), '\n', ' ');
        LogError("model '{}': not a readable glTF file: {}", file, err);
        return nullptr;
    }
    auto model = std::make_unique<Model>();
    try {
        Converter(g, *model, file).Run();
    } catch (const BadModel& b) {
        LogError("model '{}': {}", file, b.message);
        return nullptr;
    }
    return model;
}

// The lambda runs while the program's static objects are set up, which registers the loader
// without any call from elsewhere. The bool exists only to make that happen.
const bool g_modelLoader = [] {
    Assets::RegisterLoader(typeid(Model), {".glb", ".gltf"}, LoadModelFile);
    Assets::RegisterContainer(typeid(Model));
    return true;
}();

}  // namespace

// Finds a part by its exact type and name, such as a Mesh called "Car/Glass". The first of equal
// names is returned, and null when there is none or the type is not one of the three. The Model
// keeps ownership, so the pointer lasts no longer than it does.
Asset* Model::Part(std::type_index kind, std::string_view name) const {
    auto find = [&](const auto& list) -> Asset* {
        for (const auto& n : list)
            if (n.name == name) return n.asset.get();
        return nullptr;
    };
    if (kind == typeid(Mesh)) return find(meshes);
    if (kind == typeid(Material)) return find(materials);
    if (kind == typeid(Texture)) return find(textures);
    return nullptr;
}

}  // namespace jl
