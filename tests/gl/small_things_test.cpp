// What the cameras drawing into a texture leave out for being small: the grid's answers against
// the plain rule applied to every renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gl/backend.h"
#include "gl_fixture.h"

using namespace jl;
using namespace jl::testing;

namespace {

// Scatters boxes of random size ahead of a camera that renders into a texture, steps one frame,
// and compares each renderer's visibility with a size rule worked out here from its bounding
// sphere. Boxes outside the view frustum are skipped, as size does not decide their answer.
float PixelsPerMetre(const Camera& c) {
    // Pixels covered by one metre at distance 1; at distance d it is this divided by d. With 96
    // rows and a 90 degree view: 96 * 0.5 / tan(45) = 48.
    return c.pixelSize().y * 0.5f / std::tan(c.fieldOfView * 0.5f * kDeg2Rad);
}

struct Scatter {
    std::vector<Renderer*> boxes;
    explicit Scatter(int count) {
        // Static because the filters hold a raw pointer to this one mesh.
        static const std::unique_ptr<Mesh> box = Mesh::Box();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> across(-40, 40), ahead(2, 250), size(0.05f, 3);
        for (int i = 0; i < count; ++i) {
            GameObject* o = GameObject::Create("box");
            o->transform().SetPosition({across(rng), 0, ahead(rng)});
            o->transform().SetLocalScale(Vec3(size(rng)));
            o->AddComponent<MeshFilter>()->mesh = box.get();
            boxes.push_back(o->AddComponent<MeshRenderer>());
        }
    }
};

bool BigEnough(const Renderer& r, const Camera& c, float least) {
    const float distance = Distance(r.boundsCenter(), c.transform().position());
    // Inside the sphere the box counts as big at once. Otherwise both sides are multiplied by the
    // distance, so nothing divides by it.
    return distance <= r.boundsRadius() ||
           2 * r.boundsRadius() * PixelsPerMetre(c) >= least * distance;
}

}  // namespace

TEST(SmallThings, ACameraDrawingIntoATextureLeavesOutWhatCoversFewerThanItsLeastTexels) {
    HeadlessRunner run(1.0f / 60.0f, EngineOptions{});
    const Scatter scatter(400);
    RenderTexture target(256, 96);
    Camera* mirror = GameObject::Create("mirror")->AddComponent<Camera>();
    mirror->targetTexture = &target;
    mirror->farClipPlane = 300;
    for (Renderer* r : scatter.boxes) (void)r->isVisible();
    run.Step(1);
    int kept = 0, left = 0;
    for (const Renderer* r : scatter.boxes) {
        const Frustum f(mirror->projectionMatrix() * mirror->worldToCameraMatrix());
        if (!f.Intersects(r->boundsCenter(), r->boundsRadius())) continue;
        const bool expected = BigEnough(*r, *mirror, backend::kPictureMinPixels);
        EXPECT_EQ(r->isVisible(), expected) << "box at " << r->boundsCenter().z;
        (expected ? kept : left) += 1;
    }
    // Without both kinds, a renderer that kept or dropped everything could pass.
    EXPECT_GT(kept, 20);  // the scatter has both kinds
    EXPECT_GT(left, 20);
}
