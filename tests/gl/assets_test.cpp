// CPU-side render assets: untrusted pictures, texture, material and mesh files, procedural mesh
// winding, and per-renderer material copies. No GPU needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/render.h"
#include "support/temp_dir.h"

using namespace jl;

namespace {

using jl::test::TempDir;

// Writes the number with its highest byte first, the order PNG uses for lengths and sizes. Each
// cast keeps the low eight bits of the shifted value: 117833 becomes 00 01 CC 49.
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A PNG signature and IHDR claiming w × h, followed by garbage: a decoder that trusted the
// header would allocate w × h × 4 bytes.
std::string PngClaiming(uint32_t w, uint32_t h) {
    // The header chunk is 13 bytes long: two sizes of four bytes and five bytes of format. Lengths
    // are passed to std::string because those five contain zeros, at which a plain C string would
    // end. The 64 trailing letters sit where the next chunk belongs, so "xxxx" reads as a length
    // of about two billion, far past the end of the file.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           std::string("\x08\x06\x00\x00\x00", 5) + Be32(0) + std::string(64, 'x');
}

// A 16x16 PNG whose first image data chunk claims `claimed` bytes and holds `data`.
std::string PngWithImageData(uint32_t claimed, const std::string& data) {
    // The claimed length is separate from the size of the data, so a caller can make them agree or
    // not. 8 with "garbage!" gives a complete chunk whose content is no image data; 117833 with 40
    // bytes gives a chunk that runs past the end of the file.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(16) + Be32(16) +
           std::string("\x08\x06\x00\x00\x00", 5) + Be32(0) + Be32(claimed) + "IDAT" + data +
           Be32(0) + Be32(0) + "IEND" + Be32(0);
}

// Found by fuzzing: a 128x128 PNG of 100 bytes whose image data chunk claims 117,833. The
// decoder spent seconds reading on past its end before it gave up.
std::string PngCutInItsImageData() {
    static const char kBytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x80\x00\x00"
        "\x00\x80\x08\x06\x00\x00\x00\xc3\x3e\x61\xcb\x04\x00\x01\xcc\x49\x44\x41\x54\x78\xda\xed"
        "\xdd\xd1\x0d\x82\x30\x14\x40\x51\x07\x61\x91\x0e\xd2\x25\x3b\x48\xd7\xaa\x98\xc8\x8f\x7e"
        "\x50\x12\x81\xfa\x7a\x5e\x72\x17\xa0\x07\x51\x49\xda\x47\x6b\xed\xa1\x79\x73\x11\x00\x70"
        "\x11\x00\x10\x00\x02\x40\x00\x08\x00\x01\x20\x00";
    // The array size keeps the zero bytes inside the data, and the 1 taken off drops the
    // terminator that the compiler adds to the literal.
    return std::string(kBytes, sizeof kBytes - 1);
}

// Builds the start of a JPEG up to its frame header, followed by filler instead of picture data,
// so there are sizes to read but nothing to decode. The 16-bit parameters match the format's size
// fields, which end at 65535.
std::string JpegClaiming(uint16_t w, uint16_t h) {
    std::string s("\xFF\xD8", 2);
    s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    s += std::string("\xFF\xC0\x00\x11\x08", 5);
    // JPEG stores the height before the width, both with the high byte first. Swapping them would
    // turn the 1x9000 case into 9000x1 and miss the expected message.
    s += {static_cast<char>(h >> 8), static_cast<char>(h), static_cast<char>(w >> 8),
          static_cast<char>(w)};
    s += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10) + std::string(64, 'x');
    return s;
}

TEST(UntrustedPicture, IsRefusedWithOneLogLineBeforeDecoding) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // The cases cover a refusal by size, by content that does not decode, by a chunk running past
    // the end and by an unknown signature. 8193 is one more than the largest side, which the next
    // test decodes. 1x9000 has few pixels in all, which shows that the limit holds for each side
    // and not just for the area.
    const Case cases[] = {
        {"huge.png", PngClaiming(100000, 100000), "100000x100000 pixels is refused"},
        {"wide.png", PngClaiming(8193, 1), "8193x1 pixels is refused"},
        {"zero.png", PngClaiming(0, 10), "0x10 pixels is refused"},
        {"huge.jpg", JpegClaiming(60000, 60000), "60000x60000 pixels is refused"},
        {"tall.jpg", JpegClaiming(1, 9000), "1x9000 pixels is refused"},
        {"corrupt.png", PngWithImageData(8, "garbage!"), "cannot be decoded"},
        // A chunk past the end of the file: the decoder would read on for seconds.
        {"cut.png", PngWithImageData(117833, std::string(40, 'x')), "the PNG file is cut short"},
        {"fuzzed.png", PngCutInItsImageData(), "the PNG file is cut short"},
        {"cut-header.png", PngClaiming(16, 16), "the PNG file is cut short"},
        {"text.png", "hello, not a picture", "not a PNG or JPEG picture"},
        {"empty.jpg", "", "not a PNG or JPEG picture"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the counts below belong to this one load.
        LogCapture cap;
        const std::string path = dir.Write(c.name, c.bytes);
        EXPECT_EQ(Texture::LoadFile(path), nullptr) << c.name;
        // One line in total, and it must hold both the reason and the path, so that the log tells
        // which file was refused and why.
        EXPECT_EQ(cap.lines().size(), 1u) << c.name;
        EXPECT_EQ(cap.Count(c.logged), 1) << c.name;
        EXPECT_EQ(cap.Count(path), 1) << c.name;
    }
    LogCapture cap;
    // A file that does not exist has its own message and also gives null.
    EXPECT_EQ(Texture::LoadFile(dir.path() + "/absent.png"), nullptr);
    EXPECT_EQ(cap.Count("cannot be opened"), 1);
}

TEST(UntrustedPicture, LargestAllowedSideDecodesAndRoundTripsThroughPngAndJpeg) {
    TempDir dir;
    Texture wide;
    wide.width = 8192;
    wide.height = 2;
    // Four bytes per pixel, so 8192 x 2 x 4 = 65536 bytes, all 255: opaque white.
    wide.pixels.assign(8192 * 2 * 4, 255);
    // The last pixel of the last row is made blue. A picture that came back flipped or shifted
    // would have white there.
    wide.SetPixel(8191, 1, {0, 0, 1, 1});
    const std::string png = dir.path() + "/wide.png";
    ASSERT_TRUE(SaveTextureFile(wide, png));
    auto back = Texture::LoadFile(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 8192);
    EXPECT_EQ(back->GetPixel(8191, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(back->GetPixel(0, 0), Color(1, 1, 1, 1));

    // JPEG is lossy, so the green channel is compared within 0.05, whereas the PNG colours above
    // must match exactly. One solid colour keeps the loss small.
    auto solid = Texture::Solid({0.2f, 0.6f, 0.4f, 1}, 32, 16);
    const std::string jpg = dir.path() + "/solid.jpg";
    ASSERT_TRUE(SaveTextureFile(*solid, jpg));
    auto j = Texture::LoadFile(jpg);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->width, 32);
    EXPECT_EQ(j->height, 16);
    EXPECT_NEAR(j->GetPixel(10, 10).y, 0.6f, 0.05f);
}

// For tests that load through Assets. The loaded assets and the root folder are static state
// shared by the whole process, so they are put back after each test; otherwise a later one would
// look in a temporary folder that is already gone.
class AssetFiles : public ::testing::Test {
protected:
    void TearDown() override {
        Assets::Clear();
        Assets::SetRoot("");
    }
    HeadlessRunner run;
};

TEST_F(AssetFiles, PackagedTextureMaterialAndMeshesLoadByPath) {
    const Texture* checker = Assets::Load<Texture>("test/render/checker");
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->width, 64);
    // Colours are kept as fractions, so the byte values are divided by 255 before comparing. The
    // two pixels lie in squares of different colour.
    EXPECT_EQ(checker->GetPixel(0, 0), Color(220, 220, 220, 255) / 255.0f);
    EXPECT_EQ(checker->GetPixel(8, 0), Color(30, 60, 160, 255) / 255.0f);

    const Material* m = Assets::Load<Material>("test/render/emission");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader, "Lit");
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color(1));
    EXPECT_EQ(m->GetVector("_EmissionMapScaleOffset"), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    // Compares pointers: the texture the material refers to and the one loaded by path must be the
    // same object, not two copies.
    EXPECT_EQ(m->GetTexture("_EmissionMap"), Assets::Load<Texture>("test/render/sheet"));
    EXPECT_EQ(Assets::Load<Material>("test/render/red")->color,
              Color(0xe0, 0x18, 0x18, 0xff) / 255.0f);
    EXPECT_EQ(Assets::Load<Material>("test/render/checker")->mainTextureScale, Vec2(2));

    struct MeshCase {
        const char* path;
        size_t vertices, indices;
    };
    // A box needs 24 vertices and not 8, because each of its six faces has four of its own with
    // its own normal. Two triangles a face give 6 x 2 x 3 = 36 indices; a single face has 4 and 6.
    for (const MeshCase c : {MeshCase{"mesh/box", 24, 36}, MeshCase{"mesh/quad", 4, 6},
                             MeshCase{"mesh/plane", 4, 6}}) {
        const Mesh* mesh = Assets::Load<Mesh>(c.path);
        ASSERT_TRUE(mesh) << c.path;
        EXPECT_EQ(mesh->vertices.size(), c.vertices) << c.path;
        EXPECT_EQ(mesh->indices.size(), c.indices) << c.path;
    }
    EXPECT_TRUE(Assets::Load<Mesh>("mesh/cylinder"));
    EXPECT_TRUE(Assets::Load<Mesh>("mesh/sphere"));
    // A render texture is requested as a plain Texture, and the cast shows which kind the loader
    // made.
    auto* rt = dynamic_cast<RenderTexture*>(Assets::Load<Texture>("test/render/overlay"));
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->width, 256);
}

TEST_F(AssetFiles, MissingOrMalformedFilesGiveOneLineAndNull) {
    TempDir dir;
    // Paths now resolve inside the temporary folder. The file type is not part of the path:
    // "bad/key" loaded as a Material finds bad/key.mat.json.
    Assets::SetRoot(dir.path());
    dir.Write("bad/syntax.mat.json", "{ \"shader\": ");
    dir.Write("bad/key.mat.json", "{ \"colour\": [1, 0, 0] }");
    dir.Write("bad/color.mat.json", "{ \"color\": \"red\" }");
    dir.Write("bad/index.mesh.json",
              R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 7]})");
    dir.Write("bad/shape.mesh.json", R"({"procedural": "Torus"})");
    dir.Write("bad/rt.rt.json", R"({"width": 100000, "height": 2})");
    dir.Write("bad/picture.png", "not really");
    // Each load is wrapped in a function returning bool, because the asset types differ and one
    // table could not otherwise hold them.
    struct Case {
        const char* what;
        std::function<bool()> load;
        const char* logged;
    };
    // The first three cases ask for the same absent path as three types. The others each have one
    // fault, such as index 7 where three vertices allow 0 to 2, or a width of 100000 where the
    // limit is 4096.
    const Case cases[] = {
        {"texture", [] { return Assets::Load<Texture>("nothing/here") != nullptr; },
         "missing asset 'nothing/here'"},
        {"material", [] { return Assets::Load<Material>("nothing/here") != nullptr; },
         "missing asset 'nothing/here'"},
        {"mesh", [] { return Assets::Load<Mesh>("nothing/here") != nullptr; },
         "missing asset 'nothing/here'"},
        {"syntax", [] { return Assets::Load<Material>("bad/syntax") != nullptr; },
         "malformed JSON"},
        {"key", [] { return Assets::Load<Material>("bad/key") != nullptr; },
         "unknown key \"colour\""},
        {"colour", [] { return Assets::Load<Material>("bad/color") != nullptr; },
         "\"color\" is not a colour"},
        {"index", [] { return Assets::Load<Mesh>("bad/index") != nullptr; },
         "index 7 is past the 3 vertices"},
        {"shape", [] { return Assets::Load<Mesh>("bad/shape") != nullptr; },
         "unknown \"procedural\" shape 'Torus'"},
        {"render texture", [] { return Assets::Load<Texture>("bad/rt") != nullptr; }, "1 to 4096"},
        {"picture", [] { return Assets::Load<Texture>("bad/picture") != nullptr; },
         "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        // The capture starts afresh for each case, so a message from an earlier load cannot
        // satisfy this one.
        LogCapture cap;
        EXPECT_FALSE(c.load()) << c.what;
        EXPECT_EQ(cap.lines().size(), 1u) << c.what;
        EXPECT_EQ(cap.Count(c.logged), 1)
            << c.what << ": " << (cap.lines().empty() ? "" : cap.lines()[0].text);
    }
}

// Every triangle is wound clockwise seen from its front: its cross product points the way its
// vertex normals do, so back-face culling keeps the outside.
TEST(ProceduralMeshes, TrianglesFaceTheirNormals) {
    // A bend made of 10 units north, a diagonal of 10 by 10 and 10 units east, so the strips are
    // tested straight and turning.
    const std::vector<Vec3> road = {{0, 0, 0}, {0, 0, 10}, {10, 0, 20}, {20, 0, 20}};
    struct Case {
        const char* name;
        std::unique_ptr<Mesh> mesh;
    };
    Case cases[] = {
        {"box", Mesh::Box({2, 1, 3})},
        {"cylinder", Mesh::Cylinder(0.5f, 2, 12)},
        {"sphere", Mesh::Sphere(1, 8, 12)},
        {"plane", Mesh::Plane({10, 4}, 3)},
        {"quad", Mesh::Quad({2, 1})},
        {"strip", Mesh::Strip(road, 7)},
        {"closed strip", Mesh::Strip(road, 7, true)},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        ASSERT_FALSE(m.indices.empty()) << c.name;
        ASSERT_EQ(m.normals.size(), m.vertices.size()) << c.name;
        int faces = 0;
        // Three indices make one triangle, and its corners a, b and d are taken in stored order,
        // since that order decides which way the cross product points.
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const uint32_t a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
            const Vec3 n = Cross(m.vertices[b] - m.vertices[a], m.vertices[d] - m.vertices[a]);
            // Where two corners meet in one point the triangle has no area and so no facing to
            // check.
            if (SqrMagnitude(n) < 1e-10f) continue;  // the sphere's poles
            ++faces;
            // On round shapes the corner normals differ from the face's own direction, so their
            // sum is used and just the sign matters: positive means the same side.
            EXPECT_GT(Dot(n, m.normals[a] + m.normals[b] + m.normals[d]), 0)
                << c.name << " triangle " << i / 3;
        }
        // Guards against a mesh whose triangles were all skipped, which would otherwise pass
        // without a check.
        EXPECT_GT(faces, 0) << c.name;
    }
    const auto quad = Mesh::Quad();
    EXPECT_EQ(quad->normals[0], kBack);  // towards a camera looking along +Z
    const auto strip = Mesh::Strip(road, 7, false, 0.5f);
    // The texture coordinate along the strip is the length of its centre line times the last
    // argument: (10 + 14.14 + 10) x 0.5 is about 17.07.
    EXPECT_FLOAT_EQ(strip->uv.back().y, (10 + std::sqrt(200.0f) + 10) * 0.5f);
    EXPECT_FLOAT_EQ(strip->boundsMin.x, -3.5f);  // the start runs north: its left edge is west
    // The road ends at x = 20 heading east, so its width there spreads along z and adds nothing to
    // x.
    EXPECT_FLOAT_EQ(strip->boundsMax.x, 20);
}

TEST(ProceduralMeshes, SceneFilesPlaceShapesByMeshPathOrDescription) {
    HeadlessRunner run;
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromText(run.world(), R"({"objects": [
        {"id": "road", "components": [
            {"type": "ProceduralMesh", "shape": "Strip", "width": 8,
             "points": [[0, 0, -150], [0, 0, 150]]},
            {"type": "MeshRenderer", "materials": ["test/render/checker"]}]},
        {"id": "crate", "components": [{"type": "MeshFilter", "mesh": "mesh/box"},
                                       {"type": "MeshRenderer"}]}]})",
                              "inline", roots));
    // The text gives the objects; activating them is a separate step, done here before any mesh is
    // read.
    for (GameObject* r : roots) run.world().Activate(*r);
    const Mesh* road = roots[0]->GetComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(road);
    // The filter points at the mesh held by the ProceduralMesh component and has no copy of its
    // own.
    EXPECT_EQ(road, roots[0]->GetComponent<ProceduralMesh>()->mesh());
    // The points run from z = -150 to 150, hence a length of 300; the other extent is the width of
    // 8.
    EXPECT_FLOAT_EQ(road->boundsMax.z - road->boundsMin.z, 300);
    EXPECT_FLOAT_EQ(road->boundsMax.x - road->boundsMin.x, 8);
    EXPECT_EQ(roots[0]->GetComponent<Renderer>()->sharedMaterial(),
              Assets::Load<Material>("test/render/checker"));
    // A mesh named by path is the shared asset itself, so the pointers are equal, unlike the strip
    // built for one object.
    EXPECT_EQ(roots[1]->GetComponent<MeshFilter>()->mesh, Assets::Load<Mesh>("mesh/box"));
    // The radius reaches from the centre of a box with sides of 1 to its corner: half the
    // diagonal, sqrt(3) / 2, about 0.866.
    EXPECT_NEAR(roots[1]->GetComponent<Renderer>()->boundsRadius(), std::sqrt(3.0f) / 2, 1e-5f);
    // A copy builds its own mesh, so it never points into the original's.
    GameObject* copy = Instantiate(*roots[0]);
    EXPECT_NE(copy->GetComponent<MeshFilter>()->mesh, road);
    EXPECT_TRUE(copy->GetComponent<MeshFilter>()->mesh);
    // This test has no fixture to clear the loaded assets, so it does so itself.
    Assets::Clear();
}

TEST(RendererMaterials, OwnCopyLeavesTheSharedMaterialAloneAndSurvivesInstantiate) {
    HeadlessRunner run;
    Material shared;
    shared.color = {1, 0, 0, 1};
    GameObject* a = GameObject::Create("a");
    Renderer* ra = a->AddComponent<MeshRenderer>();
    // Both renderers get the same material object, so a change made to it by way of one would be
    // seen on the other.
    ra->SetSharedMaterial(&shared);
    Renderer* rb = GameObject::Create("b")->AddComponent<MeshRenderer>();
    rb->SetSharedMaterial(&shared);

    // material() gives the renderer a copy of its own on first use, while sharedMaterial() returns
    // what is assigned without copying. Reading through material() therefore already parts this
    // renderer from the shared one.
    Material* own = ra->material();
    EXPECT_NE(own, &shared);
    EXPECT_EQ(ra->material(), own);  // made once
    own->SetColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ(shared.color, Color(1, 0, 0, 1));
    EXPECT_EQ(rb->sharedMaterial(), &shared);

    // A copy of the object gets a copy of the material, not the original's instance, so
    // destroying the original leaves it intact.
    GameObject* copy = Instantiate(*a);
    Renderer* rc = copy->GetComponent<Renderer>();
    ASSERT_TRUE(rc);
    EXPECT_NE(rc->sharedMaterial(), own);
    EXPECT_EQ(rc->sharedMaterial()->color, Color(0, 1, 0, 1));
    // The frame after Destroy lets the removal take place before the copy's colour is read again.
    // A copy still pointing at the original's material would not hold up here.
    Destroy(a);
    run.Step(1);
    EXPECT_EQ(rc->sharedMaterial()->color, Color(0, 1, 0, 1));
    // The copied object already counts its material as its own, so asking for it makes no further
    // copy.
    EXPECT_EQ(rc->material(), rc->sharedMaterial());
}

TEST(MaterialProperties, NamedPropertiesMapToTheirFields) {
    Material m;
    Texture t;
    m.SetTexture("_MainTex", &t);
    // The four numbers are the scale in x and y, then the offset in x and y: 2, 3 and 0.5, 0.25.
    // They land in two separate fields and are put together again when read as a vector.
    m.SetVector("_MainTex_ST", {2, 3, 0.5f, 0.25f});
    m.SetColor("_EmissionColor", {1, 0.5f, 0, 1});
    EXPECT_EQ(m.mainTexture, &t);
    EXPECT_EQ(m.mainTextureScale, Vec2(2, 3));
    EXPECT_EQ(m.mainTextureOffset, Vec2(0.5f, 0.25f));
    EXPECT_EQ(m.GetVector("_MainTex_ST"), Vec4(2, 3, 0.5f, 0.25f));
    EXPECT_TRUE(m.HasProperty("_EmissionColor"));
    EXPECT_FALSE(m.HasProperty("_EmissionMap"));
    // A colour that was never set reads as all zeros instead of failing, so HasProperty is the way
    // to tell the two apart.
    EXPECT_EQ(m.GetColor("_Missing"), Color(0));
    m.EnableKeyword("_EMISSION");
    // Enabling a keyword that is already on must not add it a second time.
    m.EnableKeyword("_EMISSION");
    EXPECT_EQ(m.keywords.size(), 1u);
    // A clone has its own property values, so changing its emission leaves the original alone, but
    // it refers to the same texture object.
    auto c = m.Clone();
    c->SetColor("_EmissionColor", {0, 0, 1, 1});
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(c->GetTexture("_MainTex"), &t);
}

}  // namespace
