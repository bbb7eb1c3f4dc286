// glTF models: the generator's test model drawn where it put each part (handedness, winding,
// node tree), its parts reached by name from scene files, and bad model files refused with one
// line each.
#include "platform/model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/loader.h"
#include "gl_fixture.h"
#include "platform/log.h"

using namespace jl;
using namespace jl::testing;

namespace {

using Models = GlTest;

// Clears to plain black, so a pixel that no part covers reads as {0, 0, 0, 1}; the check from
// behind relies on this. The position is set before LookAt because the direction to the target
// depends on it.
Camera* FrontCamera(Vec3 position, Vec3 target) {
    GameObject* o = GameObject::Create("Camera");
    o->transform().SetPosition(position);
    o->transform().LookAt(target);
    Camera* cam = o->AddComponent<Camera>();
    cam->clearFlags = ClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    return cam;
}

TEST_F(Models, TemplateOfAModelDrawsEveryNodeWhereTheGeneratorPutIt) {
    Start();
    const Prefab* prefab = Assets::Load<Prefab>("test/models/sides");
    ASSERT_TRUE(prefab);
    GameObject* model = Instantiate(*prefab);
    EXPECT_EQ(model->name(), "sides");
    ASSERT_TRUE(model->transform().Find("Left/Up"));
    // The node with two primitives holds one child per material.
    EXPECT_TRUE(model->transform().Find("Middle/White"));
    EXPECT_TRUE(model->transform().Find("Middle/Red"));
    EXPECT_EQ(model->transform().childCount(), 3);  // Right, Left, Middle: no far-away copies

    // The camera looks along +z from z = -7, which puts +x on the right of the picture. A loader
    // that kept glTF's x unchanged would swap the red and blue boxes here.
    Camera* cam = FrontCamera({0, 0.3f, -7}, {0, 0.3f, 0});
    auto shot = Frame();
    struct Spot {
        const char* what;
        Vec3 at;
        Color color;
    };
    // PixelAt takes a world point and finds its pixel through the camera. The box points lie at
    // negative z, on the faces turned to the camera, so that perspective does not shift the sample
    // off the part.
    for (const Spot& s :
         {Spot{"red box on the right", {1.5f, 0, -0.5f}, {1, 0, 0, 1}},
          Spot{"blue box on the left", {-2, 0, -0.5f}, {0, 0, 1, 1}},
          Spot{"green child above, right of its turned parent", {-1, 1, -0.25f}, {0, 1, 0, 1}},
          Spot{"white quad facing the camera", {0, 0.2f, 0}, {1, 1, 1, 1}},
          Spot{"second primitive under it", {0, -0.9f, -0.15f}, {1, 0, 0, 1}}})
        EXPECT_TRUE(Near(PixelAt(*shot, *cam, s.at), s.color))
            << s.what << ": " << glm::to_string(PixelAt(*shot, *cam, s.at));

    // From behind, the quad shows its back, which is not drawn; the boxes swap sides.
    cam->transform().SetPosition({0, 0.3f, 7});
    // Moving the camera does not turn it, so it has to be aimed at the model again. A new frame is
    // then needed, as the old picture still shows the front view.
    cam->transform().LookAt({0, 0.3f, 0});
    shot = Frame();
    EXPECT_TRUE(Near(PixelAt(*shot, *cam, {0, 0.2f, 0}), {0, 0, 0, 1}));
    EXPECT_LT(cam->WorldToScreenPoint({1.5f, 0, 0}).x, cam->WorldToScreenPoint({-2, 0, 0}).x);
    EXPECT_TRUE(Near(PixelAt(*shot, *cam, {1.5f, 0, 0.5f}), {1, 0, 0, 1}));
}

// Needs no window or pictures, only loaded assets and a world. TearDown also runs when an ASSERT
// ends a test early, so neither cached parts nor a changed asset root reach the next test.
class ModelFiles : public ::testing::Test {
protected:
    void TearDown() override {
        Assets::Clear();
        Assets::SetRoot("");
    }
    HeadlessRunner run;
};

TEST_F(ModelFiles, PartsLoadByNameAsMeshesAndMaterialsOfSceneFiles) {
    const Mesh* right = Assets::Load<Mesh>("test/models/sides#RightBox");
    ASSERT_TRUE(right);
    // Six faces with four corners each give 24 vertices, since faces do not share corners; two
    // triangles per face give 6 * 2 * 3 = 36 indices.
    EXPECT_EQ(right->vertices.size(), 24u);
    EXPECT_EQ(right->indices.size(), 36u);
    EXPECT_EQ(right->boundsMax, Vec3(0.5f));
    EXPECT_EQ(right->path(), "test/models/sides#RightBox");
    // "RightBox@1" is its far-away version, and no node of its own.
    EXPECT_EQ(right->coarse, Assets::Load<Mesh>("test/models/sides#RightBox@1"));
    // The comparison above would also hold for two null pointers; this line is what shows that the
    // coarse mesh exists.
    ASSERT_TRUE(right->coarse);
    EXPECT_FALSE(Assets::Load<Mesh>("test/models/sides#LeftBox")->coarse);
    // A mesh of several primitives gives one part per material.
    EXPECT_TRUE(Assets::Load<Mesh>("test/models/sides#Middle/White"));
    EXPECT_TRUE(Assets::Load<Mesh>("test/models/sides#Middle/Red"));
    const Material* red = Assets::Load<Material>("test/models/sides#Red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->shader, "Unlit");
    EXPECT_TRUE(Near(red->color, {1, 0, 0, 1}, 0.01f));

    const std::string scene = R"({"objects": [{"name": "Thing", "components": [
        {"type": "MeshFilter", "mesh": "test/models/sides#UpBox"},
        {"type": "MeshRenderer", "materials": ["test/models/sides#Green"]}]}]})";
    std::vector<GameObject*> roots;
    ASSERT_TRUE(BuildFromText(run.world(), scene, "inline", roots));
    ASSERT_EQ(roots.size(), 1u);
    // Compares pointers, not contents: a part named in a scene must be the same shared asset that
    // a direct load returns.
    EXPECT_EQ(roots[0]->GetComponent<MeshFilter>()->mesh,
              Assets::Load<Mesh>("test/models/sides#UpBox"));
    EXPECT_EQ(roots[0]->GetComponent<MeshRenderer>()->sharedMaterial(),
              Assets::Load<Material>("test/models/sides#Green"));
}

// A .glb file: the JSON chunk and one binary chunk.
std::string Glb(const std::string& json, const std::string& bin) {
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    std::string j = json, b = bin;
    // The outer % 4 keeps an aligned chunk as it is. 42 bytes get (4 - 2) % 4 = 2 more, while 44
    // get (4 - 0) % 4 = 0 instead of 4. JSON is padded with spaces so that it still parses.
    j.append((4 - j.size() % 4) % 4, ' ');
    b.append((4 - b.size() % 4) % 4, '\0');
    // 12 bytes of file header, then 8 bytes of length and type before each chunk. An empty bin
    // leaves out its whole chunk, header included, so the total must leave it out too.
    const uint32_t total =
        static_cast<uint32_t>(12 + 8 + j.size() + (b.empty() ? 0 : 8 + b.size()));
    std::string out =
        "glTF" + u32(2) + u32(total) + u32(static_cast<uint32_t>(j.size())) + "JSON" + j;
    // The zero byte is added as a string of length one, because a literal "BIN\0" would end at its
    // zero when appended.
    if (!b.empty()) out += u32(static_cast<uint32_t>(b.size())) + "BIN" + std::string(1, '\0') + b;
    return out;
}

// One triangle: three float positions (36 bytes) then three 16-bit indices.
std::string TriangleBin(uint16_t last = 2) {
    // Gives 36 + 6 = 42 bytes, the sizes that TriangleJson states in its buffer views and buffer;
    // change them together. A last index above 2 points past the three vertices.
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t i[3] = {0, 1, last};
    return std::string(reinterpret_cast<const char*>(p), sizeof p) +
           std::string(reinterpret_cast<const char*>(i), sizeof i);
}

const char* const kPositions =
    R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"})";

// The triangle's document with pieces replaced, to break one thing at a time.
std::string TriangleJson(const std::string& positionAccessor = kPositions,
                         const std::string& buffer = R"({"byteLength": 42})",
                         const std::string& nodes = R"([{"name": "T", "mesh": 0}])") {
    // Each argument is pasted in as raw JSON, so it must be a complete value: one accessor object,
    // one buffer object, the whole node array. The mesh name "Tri" is the part name the test asks
    // for.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" +
           nodes +
           R"(, "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "accessors": [)" +
           positionAccessor +
           R"(, {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                        {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
        "buffers": [)" +
           buffer + "]}";
}

TEST_F(ModelFiles, BadModelsAreRefusedWithOneLineNamingTheFault) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("jalan_models_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Assets::SetRoot(dir.string());
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything loads it.
        std::ofstream(dir / (name + ".glb"), std::ios::binary) << bytes;
    };
    // The control: it comes from the same helpers as most bad files, so a refusal there is due to
    // the one piece that was changed.
    write("good", Glb(TriangleJson(), TriangleBin()));
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // "truncated" keeps 60 bytes under a header that still states the full length. "outside"
    // starts at byte 24 and needs 3 * 12 = 36 more, ending at 60 in a view of 36. "external"
    // passes an empty bin, so the file has no binary chunk and only the uri names its data. In
    // "cycle" node 0 has child 1, which has child 0 again.
    const std::vector<Case> cases = {
        {"garbage", "this is not a model at all", "not a readable glTF file"},
        {"truncated", Glb(TriangleJson(), TriangleBin()).substr(0, 60), "not a readable glTF file"},
        {"index", Glb(TriangleJson(), TriangleBin(7)), "index 7 is past the vertices"},
        {"outside",
         Glb(TriangleJson(
                 R"({"bufferView": 0, "byteOffset": 24, "componentType": 5126, "count": 3, "type": "VEC3"})"),
             TriangleBin()),
         "accessor outside its buffer view"},
        {"external",
         Glb(TriangleJson(kPositions, R"({"byteLength": 42, "uri": "../../etc/passwd"})"), ""),
         "outside file"},
        {"cycle",
         Glb(TriangleJson(
                 kPositions, R"({"byteLength": 42})",
                 R"([{"name": "A", "mesh": 0, "children": [1]}, {"name": "B", "children": [0]}])"),
             TriangleBin()),
         "its own ancestor"},
        {"sparse",
         Glb(TriangleJson(R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                "sparse": {"count": 1, "indices": {"bufferView": 1, "componentType": 5123},
                           "values": {"bufferView": 0}}})"),
             TriangleBin()),
         "sparse"},
    };
    for (const Case& c : cases) write(c.name, c.bytes);

    LogCapture log;
    const Mesh* good = Assets::Load<Mesh>("good#Tri");
    ASSERT_TRUE(good);
    // glTF's x is the game's -x, and the winding turns round with it.
    EXPECT_EQ(good->vertices[1], Vec3(-1, 0, 0));
    EXPECT_EQ(good->indices, (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_TRUE(log.lines().empty());
    // Each file is asked for twice, as a mesh and as a prefab, yet only one line may be logged in
    // total. The log is cleared first so that the counts belong to this case alone.
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(Assets::Load<Mesh>(std::string(c.name) + "#Tri")) << c.name;
        EXPECT_FALSE(Assets::Load<Prefab>(c.name)) << c.name;
        EXPECT_EQ(log.Count(c.logged), 1)
            << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0].text);
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
    }
    log.Clear();
    EXPECT_FALSE(Assets::Load<Mesh>("good#Nothing"));
    EXPECT_EQ(log.Count("holds no such part"), 1);
    // The log is not cleared in between, as each count looks for its own text.
    EXPECT_FALSE(Assets::Load<Material>("absent#Paint"));
    EXPECT_EQ(log.Count("no model file 'absent'"), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
