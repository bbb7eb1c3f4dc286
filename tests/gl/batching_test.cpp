// Static batching and instancing draw the same picture as drawing every object on its own, in
// far fewer calls; batched scenery that switches off, changes material, moves or is destroyed
// shows that at once.
#include "gl/batching.h"

#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/time.h"

using namespace jl;
using namespace jl::testing;

namespace {

class Batching : public GlTest {
protected:
    void SetUp() override {
        Start(320, 240);
        box = Assets::Add("test/box", Mesh::Box());
        const Color colours[3] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.9f, 0.8f, 0.2f, 1}};
        for (int i = 0; i < 3; ++i) {
            auto m = std::make_unique<Material>();
            m->color = colours[i];
            paint[i] = Assets::Add("test/paint" + std::to_string(i), std::move(m));
        }
        GameObject* sun = GameObject::Create("sun");
        sun->transform().SetEulerAngles({50, -30, 0});
        Light* l = sun->AddComponent<Light>();
        l->lightType = LightType::Directional;
        l->shadows = true;
        GameObject* cam = GameObject::Create("cam");
        cam->transform().SetPosition({0, 18, -30});
        cam->transform().LookAt({0, 0, 20});
        camera = cam->AddComponent<Camera>();
        camera->clearFlags = ClearFlags::SolidColor;
        camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    }
    void TearDown() override {
        backend::Batching() = {};
        GlTest::TearDown();
    }
    // A field of boxes, turned and scaled this way and that (one mirrored), under parent.
    std::vector<GameObject*> Field(Transform* parent, int count) {
        std::vector<GameObject*> out;
        for (int i = 0; i < count; ++i) {
            GameObject* o = GameObject::Create("box", parent);
            o->transform().SetPosition({(i % 20 - 9.5f) * 2.5f, 0.5f, (i / 20) * 3.0f});
            o->transform().SetEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
            o->transform().SetLocalScale(i == 7 ? Vec3(-1, 1.5f, 1) : Vec3(1, 1 + (i % 3) * 0.3f, 1));
            o->AddComponent<MeshFilter>()->mesh = box;
            o->AddComponent<MeshRenderer>()->SetSharedMaterial(paint[i % 3]);
            out.push_back(o);
        }
        return out;
    }
    // The share of pixels of two pictures that differ by more than a step of 2 in a channel.
    static float Differing(const Texture& a, const Texture& b) {
        int differ = 0;
        for (size_t i = 0; i < a.pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > 2) {
                    ++differ;
                    break;
                }
        return static_cast<float>(differ) / static_cast<float>(a.pixels.size() / 4);
    }
    // The scene drawn with instancing and without: the same picture, in fewer calls by a
    // factor of more than fewerBy.
    void ExpectInstancesLookPlain(int fewerBy) {
        auto instanced = Frame();
        const RenderStats few = LastRenderStats();
        backend::Batching().instancing = false;
        auto plain = Frame();
        const RenderStats many = LastRenderStats();
        EXPECT_LT(Differing(*instanced, *plain), 0.002f);
        EXPECT_LT(few.drawCalls * fewerBy, many.drawCalls) << few.drawCalls << " against " << many.drawCalls;
    }
    Mesh* box = nullptr;
    Material* paint[3] = {};
    Camera* camera = nullptr;
};

TEST_F(Batching, MergedSceneryLooksTheSameAsPlainInAFewCalls) {
    GameObject* town = GameObject::Create("Town");
    town->AddComponent<StaticBatching>()->chunkSize = 30;
    Field(&town->transform(), 200);
    run->Step(1);
    auto merged = Frame();
    const RenderStats few = LastRenderStats();
    backend::Batching() = {false, false};
    auto plain = Frame();
    const RenderStats many = LastRenderStats();
    EXPECT_LT(Differing(*merged, *plain), 0.002f);
    EXPECT_EQ(few.triangles, many.triangles);
    EXPECT_LT(few.drawCalls * 8, many.drawCalls) << few.drawCalls << " against " << many.drawCalls;
}

TEST_F(Batching, InstancesLookTheSameAsPlainInAFewCalls) {
    Field(nullptr, 200);  // not still: traffic, walkers
    ExpectInstancesLookPlain(8);
}

// Lamps at night, more of them over the field than one object takes: each instance is lit by
// the lamps it would get drawn alone, and the boxes that share their lamps still share calls.
TEST_F(Batching, InstancesUnderManyLampsLookTheSameAsPlain) {
    Field(nullptr, 200);
    for (int i = 0; i < 12; ++i) {
        GameObject* o = GameObject::Create("lamp");
        o->transform().SetPosition({(i % 4 - 1.5f) * 14.0f, 3, (i / 4) * 12.0f + 3});
        Light* l = o->AddComponent<Light>();
        l->lightType = LightType::Point;
        l->range = 9;
        l->intensity = 2;
        l->color = i % 2 ? Color(1, 0.3f, 0.2f, 1) : Color(0.2f, 0.5f, 1, 1);
    }
    ExpectInstancesLookPlain(2);
}

TEST_F(Batching, BatchedSceneryThatChangesShowsTheChangeAtOnce) {
    GameObject* town = GameObject::Create("Town");
    town->AddComponent<StaticBatching>();
    const std::vector<GameObject*> boxes = Field(&town->transform(), 40);
    GameObject* lamp = boxes[5];
    GameObject* gone = boxes[12];
    GameObject* mover = boxes[21];
    GameObject* destroyed = boxes[33];
    run->Step(1);
    ASSERT_TRUE(lamp->GetComponent<Renderer>()->batched());
    const Vec3 lampAt = lamp->transform().position() + Vec3(0, 0.9f, 0);
    const Vec3 goneAt = gone->transform().position() + Vec3(0, 0.6f, 0);
    const Vec3 moverAt = mover->transform().position() + Vec3(0, 0.6f, 0);
    const Vec3 destroyedAt = destroyed->transform().position() + Vec3(0, 0.6f, 0);
    const Color background = camera->backgroundColor;

    // Dusk: the lamp head takes its lit material; one box is switched off; one moves away; one
    // is destroyed.
    auto lit = std::make_unique<Material>();
    lit->shader = "Unlit";
    lit->color = {0, 1, 0, 1};
    lamp->GetComponent<Renderer>()->SetSharedMaterial(Assets::Add("test/lit", std::move(lit)));
    gone->SetActive(false);
    mover->transform().SetPosition(mover->transform().position() + Vec3(0, 0, 200));
    Destroy(destroyed);
    auto shot = Frame();
    EXPECT_TRUE(Near(PixelAt(*shot, *camera, lampAt), {0, 1, 0, 1})) << glm::to_string(PixelAt(*shot, *camera, lampAt));
    EXPECT_TRUE(Near(PixelAt(*shot, *camera, goneAt), background, 0.05f));
    EXPECT_TRUE(Near(PixelAt(*shot, *camera, moverAt), background, 0.05f));
    EXPECT_TRUE(Near(PixelAt(*shot, *camera, destroyedAt), background, 0.05f));
    EXPECT_TRUE(lamp->GetComponent<Renderer>()->batched());  // still merged, with its new colour
    EXPECT_FALSE(mover->GetComponent<Renderer>()->batched());  // drawn on its own from now on
    EXPECT_TRUE(mover->GetComponent<Renderer>()->isVisible());
    EXPECT_TRUE(lamp->GetComponent<Renderer>()->isVisible());  // through its batch

    gone->SetActive(true);
    shot = Frame();
    EXPECT_FALSE(Near(PixelAt(*shot, *camera, goneAt), background, 0.05f));

    Destroy(town);  // the scenery goes, batches and all
    run->Step(1);
    shot = Frame();
    EXPECT_TRUE(Near(PixelAt(*shot, *camera, lampAt), background, 0.05f));
}

// Materials merged by colour keep following their materials: a colour or a picture changed in
// place, and a material that starts to glow (which cannot share a mesh by colour any more).
TEST_F(Batching, MergedColoursFollowTheirMaterialsChangedInPlace) {
    GameObject* town = GameObject::Create("Town");
    town->AddComponent<StaticBatching>();
    Field(&town->transform(), 60);
    run->Step(1);
    const int mergedCalls = [&] {
        Frame();
        return LastRenderStats().mainDrawCalls;
    }();
    EXPECT_LE(mergedCalls, 2);  // three colours in one mesh in each of the field's two chunks
    paint[1]->color = {0.1f, 0.9f, 0.3f, 1};
    paint[2]->mainTexture = Assets::Load<Texture>("test/render/checker");
    paint[0]->SetColor("_EmissionColor", {0.8f, 0.1f, 0.6f, 1});
    auto merged = Frame();
    backend::Batching() = {false, false};
    auto plain = Frame();
    EXPECT_LT(Differing(*merged, *plain), 0.002f);
}

TEST_F(Batching, AMovingRootTakesItsMergedPartsAlongAndAPartThatTurnsLeaves) {
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<StaticBatching>();
    std::vector<GameObject*> parts = Field(&car->transform(), 20);
    GameObject* door = parts[3];
    run->Step(1);
    ASSERT_TRUE(parts[0]->GetComponent<Renderer>()->batched());
    const Vec3 offset(3000, 0, 4000);
    car->transform().SetPosition(offset);  // far from the origin, where floats are coarse
    camera->transform().SetPosition(camera->transform().position() + offset);
    door->transform().SetLocalEulerAngles({0, 75, 0});  // a door swings open
    auto moved = Frame();
    for (size_t i : {0, 1, 10})
        EXPECT_TRUE(parts[i]->GetComponent<Renderer>()->batched()) << i;
    EXPECT_FALSE(door->GetComponent<Renderer>()->batched());
    backend::Batching() = {false, false};
    auto plain = Frame();
    EXPECT_LT(Differing(*moved, *plain), 0.002f);
}

}  // namespace
