// The camera pass's grid of cells and cached bounds, against the plain test of every renderer's
// fresh bounds with every camera's frustum: the same renderers come out visible while objects
// move across cells, grow, switch off and on, and cameras turn — with a window, headless, and
// headless without a picture (where only the renderers asked about are culled).
#include <gtest/gtest.h>

#include <random>

#include "gl/backend.h"
#include "gl_fixture.h"
#include "platform/time.h"

using namespace jl;
using namespace jl::testing;

namespace {

enum class Mode { Window, Headless, HeadlessNoPicture };

class Culling : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        EngineOptions o = GetParam() == Mode::Window ? WindowOptions() : EngineOptions{};
        o.headlessPicture = GetParam() != Mode::HeadlessNoPicture;
        run.emplace(1.0f / 60.0f, o);
        if (GetParam() == Mode::Window && !ScreenInfo().glContext)
            GTEST_SKIP() << "no OpenGL context";
    }
    std::optional<HeadlessRunner> run;
};

// Sizes and distances keep every box above the smallest drawn size, even on the small test
// window (a 4 m box still covers 2 pixels at 600 m): only the frustum decides.
bool SeenByPlainTest(const Renderer& r, const std::vector<Camera*>& cams) {
    for (const Camera* c : cams) {
        const Frustum f(c->projectionMatrix() * c->worldToCameraMatrix());
        if (f.Intersects(r.boundsCenter(), r.boundsRadius())) return true;
    }
    return false;
}

TEST_P(Culling, TheGridFindsWhatTestingEveryRendererFinds) {
    static const std::unique_ptr<Mesh> box = Mesh::Box();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-300, 300), size(4, 8), unit(0, 1);
    std::vector<Renderer*> boxes;
    for (int i = 0; i < 300; ++i) {
        GameObject* o = GameObject::Create("box");
        o->transform().SetPosition({across(rng), 0, across(rng)});
        o->transform().SetLocalScale(Vec3(size(rng)));
        o->AddComponent<MeshFilter>()->mesh = box.get();
        boxes.push_back(o->AddComponent<MeshRenderer>());
    }
    Camera* driver = GameObject::Create("driver")->AddComponent<Camera>();
    Camera* map = GameObject::Create("map")->AddComponent<Camera>();
    map->orthographic = true;
    map->orthographicSize = 60;
    map->depth = 1;
    const std::vector<Camera*> cams{driver, map};

    int checked = 0;
    for (int frame = 0; frame < 40; ++frame) {
        driver->transform().SetPosition({across(rng) * 0.5f, 3, across(rng) * 0.5f});
        driver->transform().SetEulerAngles({0, unit(rng) * 360, 0});
        map->transform().SetPosition({across(rng) * 0.5f, 200, across(rng) * 0.5f});
        map->transform().SetEulerAngles({90, 0, 0});
        for (Renderer* r : boxes) {
            const float roll = unit(rng);
            Transform& t = r->transform();
            if (roll < 0.2f) t.SetPosition(t.position() + Vec3(across(rng) * 0.3f, 0, across(rng) * 0.3f));
            else if (roll < 0.25f) t.SetLocalScale(Vec3(size(rng)));
            else if (roll < 0.3f) r->SetEnabled(!r->enabled());
        }
        // Asked about (and so watched) from the second frame on, as game code starts to ask.
        if (frame == 1)
            for (Renderer* r : boxes) (void)r->isVisible();
        run->Step(1);
        if (frame == 0) continue;
        for (Renderer* r : boxes) {
            const bool expected = r->enabled() && SeenByPlainTest(*r, cams);
            EXPECT_EQ(r->isVisible(), expected) << "frame " << frame << " at "
                                                << r->transform().position().x << ","
                                                << r->transform().position().z;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Culling,
                         ::testing::Values(Mode::Window, Mode::Headless, Mode::HeadlessNoPicture),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Mode::Window: return "Window";
                                 case Mode::Headless: return "Headless";
                                 case Mode::HeadlessNoPicture: return "HeadlessNoPicture";
                             }
                             return "";
                         });

}  // namespace
