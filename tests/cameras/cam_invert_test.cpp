// The mirror camera: drawn for real on the GL renderer (SDL offscreen driver), its picture is the
// normal one flipped left to right, solid faces and all.
#include "cameras/cam_invert.h"

#include <gtest/gtest.h>

#include "gl/gl_fixture.h"
#include "platform/assets.h"

using namespace jl;
using namespace jl::testing;

namespace {

Material* Unlit(const std::string& path, Color c) {
    auto m = std::make_unique<Material>();
    m->shader = "Unlit";
    m->color = c;
    return Assets::Add(path, std::move(m));
}

void Box(const char* name, Vec3 position, Vec3 size, Quat rotation, Material* m) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPositionAndRotation(position, rotation);
    auto* shape = o->AddComponent<ProceduralMesh>();
    shape->size = size;
    shape->Rebuild();
    o->AddComponent<MeshFilter>()->mesh = shape->mesh();
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
}

class Mirror : public GlTest {
protected:
    // Nothing in it is symmetric: a red tower on the left, a green slab low on the right, a
    // turned blue box in front of the tower.
    Camera* BuildScene() {
        Box("Tower", {-2.5f, 1.5f, 4}, {1, 3, 1}, kIdentity, Unlit("test/cam/red", {1, 0, 0, 1}));
        Box("Slab", {2, 0.3f, 6}, {3, 0.6f, 2}, kIdentity, Unlit("test/cam/green", {0, 1, 0, 1}));
        Box("Turned", {-1, 1, 1}, {1, 1, 1}, Euler(0, 35, 20),
            Unlit("test/cam/blue", {0, 0, 1, 1}));
        GameObject* o = GameObject::Create("Camera");
        o->transform().SetPosition({0, 1.5f, -4});
        Camera* cam = o->AddComponent<Camera>();
        cam->clearFlags = ClearFlags::SolidColor;
        cam->backgroundColor = {0.2f, 0.2f, 0.2f, 1};
        return cam;
    }
};

// Share of pixels of the left half of `mirrored` that differ from the right half of `normal`,
// read back to front.
float MismatchOfMirroredHalves(const Texture& normal, const Texture& mirrored) {
    int differ = 0, total = 0;
    for (int y = 0; y < normal.height; ++y)
        for (int x = 0; x < normal.width / 2; ++x, ++total)
            if (!Near(mirrored.GetPixel(x, y), normal.GetPixel(normal.width - 1 - x, y), 0.1f))
                ++differ;
    return static_cast<float>(differ) / total;
}

TEST_F(Mirror, LeftHalfOfTheMirroredPictureIsTheRightHalfOfTheNormalOneFlipped) {
    Start(320, 240);
    Camera* cam = BuildScene();
    run->Step(1);
    const auto normal = Frame();
    ASSERT_TRUE(normal);
    ASSERT_GT(MismatchOfMirroredHalves(*normal, *normal), 0.05f) << "the scene is asymmetric";

    cam->gameObject().AddComponent<CamInvert>();
    run->Step(1);
    const auto mirrored = Frame();
    ASSERT_TRUE(mirrored);
    EXPECT_LT(MismatchOfMirroredHalves(*normal, *mirrored), 0.005f);
    // And the other half, so the whole picture is the flip.
    int differ = 0;
    for (int y = 0; y < normal->height; ++y)
        for (int x = normal->width / 2; x < normal->width; ++x)
            differ +=
                !Near(mirrored->GetPixel(x, y), normal->GetPixel(normal->width - 1 - x, y), 0.1f);
    EXPECT_LT(differ, normal->width * normal->height / 200);
    EXPECT_FALSE(RenderSettings::invertCulling) << "off again after the mirror has drawn";
}

TEST_F(Mirror, DisablingRestoresTheNormalPicture) {
    Start(320, 240);
    Camera* cam = BuildScene();
    run->Step(1);
    const auto normal = Frame();
    auto* invert = cam->gameObject().AddComponent<CamInvert>();
    run->Step(1);
    invert->SetEnabled(false);
    run->Step(1);
    const auto again = Frame();
    ASSERT_TRUE(normal && again);
    int differ = 0;
    for (int y = 0; y < normal->height; ++y)
        for (int x = 0; x < normal->width; ++x)
            differ += !Near(again->GetPixel(x, y), normal->GetPixel(x, y), 0.05f);
    EXPECT_EQ(differ, 0);
}

// Headless, the hooks still run around each camera's pass: only the mirror camera draws with
// culling inverted.
TEST(MirrorHooks, CullingIsInvertedOnlyWhileTheMirrorDraws) {
    HeadlessRunner run(1.0f / 60);
    GameObject* o = GameObject::Create("Mirror");
    Camera* cam = o->AddComponent<Camera>();
    o->AddComponent<CamInvert>();
    const Mat4 plain = cam->projectionMatrix();
    ASSERT_TRUE(cam->onPreCull && cam->onPreRender && cam->onPostRender);
    cam->onPreCull(*cam);
    const Mat4 flipped = cam->projectionMatrix();
    EXPECT_FLOAT_EQ(flipped[0][0], -plain[0][0]);
    EXPECT_FLOAT_EQ(flipped[1][1], plain[1][1]);
    cam->onPreCull(*cam);
    EXPECT_FLOAT_EQ(cam->projectionMatrix()[0][0], -plain[0][0]) << "flipped once, not twice";
    cam->onPreRender(*cam);
    EXPECT_TRUE(RenderSettings::invertCulling);
    cam->onPostRender(*cam);
    EXPECT_FALSE(RenderSettings::invertCulling);
    run.Step(2);
    EXPECT_FALSE(RenderSettings::invertCulling);
}

}  // namespace
