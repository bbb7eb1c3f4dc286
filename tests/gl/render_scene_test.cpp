// Pictures the GL renderer draws: the RenderTest scene, mirrored cameras, render textures shown on
// the HUD, shadows and the fills of interface images.
#include <gtest/gtest.h>

#include <functional>

#include "gl/render_test_overlay.h"
#include "gl_fixture.h"
#include "platform/draw2d.h"
#include "platform/reflect.h"
#include "platform/time.h"

using namespace jl;
using namespace jl::testing;

namespace {

// Queues interface drawing in every frame (the queue starts empty each frame).
class GlTestDrawer : public Component {
    JL_COMPONENT(GlTestDrawer, Component)
    std::function<void()> draw;

protected:
    // Does nothing until a function is set, which Draw does only after AddComponent has returned.
    void Update() override {
        if (draw) draw();
    }
};
void GlTestDrawer::Reflect(TypeBuilder<GlTestDrawer>&) {}
JL_REGISTER(GlTestDrawer)

Material* UnlitMaterial(const std::string& path, Color c) {
    // Unlit, so lights do not change the colour and tests can compare pixels with it directly. The
    // asset store takes ownership; the returned pointer is only borrowed.
    auto m = std::make_unique<Material>();
    m->shader = "Unlit";
    m->color = c;
    return Assets::Add(path, std::move(m));
}

GameObject* MeshObject(const char* name, Mesh* mesh, Material* material, Vec3 position) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(position);
    o->AddComponent<MeshFilter>()->mesh = mesh;
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return o;
}

// The camera is not turned, so it looks along +z and sees things placed at a greater z than its
// own. A test that needs another direction aims it afterwards.
Camera* MakeCamera(Vec3 position, Color background) {
    GameObject* o = GameObject::Create("Camera");
    o->transform().SetPosition(position);
    Camera* cam = o->AddComponent<Camera>();
    cam->clearFlags = ClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
}

// The drawer stays in the world and calls f in every later frame. Whatever f captures by reference
// must therefore outlive the last Frame() of the test.
void Draw(std::function<void()> f) {
    GameObject::Create("drawer")->AddComponent<GlTestDrawer>()->draw = std::move(f);
}

// Which checker colour the test plane shows at a ground point: 10 m plane, texture twice across.
bool CheckerIsLight(const Texture& checker, float wx, float wz) {
    // Subtracting the floor keeps the result in 0..1 for negative values too, which a plain
    // remainder would not.
    auto frac = [](float v) { return v - std::floor(v); };
    // Adding 5 moves the plane's -5..5 to 0..10, and dividing by 5 gives two repeats of the
    // 64-pixel texture. For wx = 0.3125: 5.3125 / 5 = 1.0625, its fraction is 0.0625, and 0.0625 *
    // 64 is column 4. The row is turned over because texture coordinates run upwards while
    // GetPixel counts rows from the top.
    const int px = static_cast<int>(frac((wx + 5) / 5) * 64);
    const int py = static_cast<int>((1 - frac((wz + 5) / 5)) * 64);
    return checker.GetPixel(px, py).x > 0.5f;
}

using RenderScene = GlTest;

TEST_F(RenderScene, RenderTestShowsLitBoxTexturedPlaneEmissionTextAndHalfFilledImage) {
    Start(640, 360);
    ASSERT_TRUE(run->LoadScene("RenderTest"));
    run->Step(2);
    const auto shot = Frame();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 640);
    const Camera& cam = *Camera::main();

    // The box: red on both visible faces, lit differently (the sun comes from above).
    const Color top = PixelAt(*shot, cam, {-2, 1.5f, 0});
    const Color front = PixelAt(*shot, cam, {-2.375f, 0.75f, -0.65f});
    EXPECT_TRUE(Reddish(top)) << glm::to_string(top);
    EXPECT_TRUE(Reddish(front)) << glm::to_string(front);
    // Without lighting both faces would show the same red, so this difference is what proves that
    // light reaches the box.
    EXPECT_GT(std::fabs(top.x - front.x), 0.05f);

    // The plane shows its checker texture: neighbouring checks light and blue.
    const Texture* checker = Assets::Load<Texture>("test/render/checker");
    ASSERT_TRUE(checker);
    // With z = -3.4375 these points fall on row 44 and columns 4, 12 and 20 of the checker, eight
    // pixels apart. The expected colour is read from the texture itself, so the test does not fix
    // which check comes first.
    for (const float wx : {0.3125f, 0.9375f, 1.5625f}) {
        const Vec3 p(wx, 0, -3.4375f);
        const Color c = PixelAt(*shot, cam, p);
        if (CheckerIsLight(*checker, p.x, p.z))
            EXPECT_GT(std::min({c.x, c.y, c.z}), 0.75f) << wx << " " << glm::to_string(c);
        else
            EXPECT_TRUE(Bluish(c)) << wx << " " << glm::to_string(c);
    }

    // The emission sheet shows only its top-right tile (green) over the whole quad: the tile
    // scale and offset reach the emission texture.
    for (const Vec3 p : {Vec3(2, 1.5f, 0), Vec3(1.2f, 0.7f, 0), Vec3(2.8f, 2.3f, 0),
                         Vec3(1.2f, 2.3f, 0), Vec3(2.8f, 0.7f, 0)})
        EXPECT_TRUE(Greenish(PixelAt(*shot, cam, p))) << glm::to_string(p);

    // The text: white glyph pixels in its rect over the blue sky.
    const auto* overlay = GameObject::Find("Overlay")->GetComponent<RenderTestOverlay>();
    const Rect tr = overlay->textRect();
    // The smallest channel must exceed 0.9, which leaves out the blue sky with its weaker red. The
    // rect is used as picture pixels without turning y, since interface rows also count from the
    // top.
    int white = 0;
    for (int y = static_cast<int>(tr.y); y < tr.y + tr.h; ++y)
        for (int x = static_cast<int>(tr.x); x < tr.x + tr.w; ++x)
            if (std::min({shot->GetPixel(x, y).x, shot->GetPixel(x, y).y, shot->GetPixel(x, y).z}) >
                0.9f)
                ++white;
    EXPECT_GT(white, 200);

    // The picture, filled to one half from the left.
    const Rect pr = overlay->pictureRect();
    // Samples at 45% and 55% of the width pin the edge of the fill near the middle. The wider
    // tolerance of 0.2 makes the two negative checks stricter: even a faint trace of the orange
    // there fails.
    const int y = static_cast<int>(pr.y + pr.h / 2);
    EXPECT_TRUE(Near(shot->GetPixel(static_cast<int>(pr.x + pr.w * 0.25f), y), {1, 0.55f, 0, 1}));
    EXPECT_TRUE(Near(shot->GetPixel(static_cast<int>(pr.x + pr.w * 0.45f), y), {1, 0.55f, 0, 1}));
    EXPECT_FALSE(
        Near(shot->GetPixel(static_cast<int>(pr.x + pr.w * 0.55f), y), {1, 0.55f, 0, 1}, 0.2f));
    EXPECT_FALSE(
        Near(shot->GetPixel(static_cast<int>(pr.x + pr.w * 0.75f), y), {1, 0.55f, 0, 1}, 0.2f));
}

// A mirror camera multiplies its projection by a scale of -1 on x: the picture flips left to
// right, and every triangle's winding with it, so single-sided faces need the culling switch.
TEST_F(RenderScene, MirroredProjectionWithInvertedCullingFlipsThePicture) {
    Start();
    Mesh* quad = Assets::Add("test/quad", Mesh::Quad());
    MeshObject("left", quad, UnlitMaterial("test/red", {1, 0, 0, 1}), {-1.5f, 0, 5});
    MeshObject("right", quad, UnlitMaterial("test/blue", {0, 0, 1, 1}), {1.5f, 0, 5});
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0, 1});
    // Taken before the hooks change the projection, so both points keep the unmirrored places in
    // all three frames.
    const Vec3 l = cam->WorldToScreenPoint({-1.5f, 0, 5}),
               r = cam->WorldToScreenPoint({1.5f, 0, 5});
    // WorldToScreenPoint counts y from the bottom and GetPixel from the top, so y = 0 becomes the
    // last row, height - 1.
    auto at = [](const Texture& t, Vec3 s) {
        return t.GetPixel(static_cast<int>(s.x), t.height - 1 - static_cast<int>(s.y));
    };

    auto plain = Frame();
    EXPECT_TRUE(Near(at(*plain, l), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(at(*plain, r), {0, 0, 1, 1}));

    // The pre-render hook captures this by reference, so changing it later affects the next frame
    // without setting the hook again.
    bool invert = true;
    // Runs again for each frame, so it resets before it multiplies: a second flip on top of the
    // first would cancel it. The scale stands on the right and so acts on view-space x before
    // projection, taking the quad at -1.5 to 1.5.
    cam->onPreCull = [](Camera& c) {
        c.ResetWorldToCameraMatrix();
        c.ResetProjectionMatrix();
        c.SetProjectionMatrix(c.projectionMatrix() * ScaleMatrix({-1, 1, 1}));
    };
    cam->onPreRender = [&](Camera&) { RenderSettings::invertCulling = invert; };
    // The culling switch is global, not part of the camera. Left on, it would turn the culling
    // round for whatever is drawn next.
    cam->onPostRender = [](Camera&) { RenderSettings::invertCulling = false; };
    auto mirrored = Frame();
    EXPECT_TRUE(Near(at(*mirrored, l), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(at(*mirrored, r), {1, 0, 0, 1}));
    EXPECT_FALSE(RenderSettings::invertCulling);

    invert = false;  // without the switch the mirrored quads turn their backs and are culled
    auto culled = Frame();
    EXPECT_TRUE(Near(at(*culled, l), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(at(*culled, r), {0, 0, 0, 1}));
}

TEST_F(RenderScene, RenderTextureCameraPictureIsShownUprightOnTheHud) {
    Start();
    // The camera and the drawn quad hold plain pointers to this local, so it has to live through
    // the frame below.
    RenderTexture target(64, 64);
    Mesh* quad = Assets::Add("test/quad", Mesh::Quad());
    MeshObject("green", quad, UnlitMaterial("test/green", {0, 1, 0, 1}), {0, 0.5f, 0});
    Camera* rtCam = MakeCamera({0, 0, -5}, {1, 0, 1, 1});
    rtCam->targetTexture = &target;
    // With an empty mask this camera draws no objects, so green or magenta on the screen can only
    // come from the interface quad.
    MakeCamera({0, 0, -5}, {0, 0, 1, 1})->cullingMask = 0;  // the screen: plain blue
    Draw([&] {
        QuadDraw q;
        q.rect = {10, 10, 128, 128};
        q.texture = &target;
        Draw2D::Quad(q);
    });

    auto shot = Frame();
    // The green quad sits just above the middle of the camera's view.
    EXPECT_TRUE(Greenish(shot->GetPixel(74, 10 + static_cast<int>(128 * 0.42f))));
    // Column 74 is the middle of the quad, 10 + 64. Green is expected at row 10 + 53 = 63, above
    // the middle row 74, and magenta at 10 + 102 = 112. The next check, at row 84, mirrors the
    // green one about the middle, so a picture shown upside down would fail there.
    EXPECT_TRUE(Near(shot->GetPixel(74, 10 + static_cast<int>(128 * 0.8f)), {1, 0, 1, 1}));
    EXPECT_TRUE(Near(shot->GetPixel(74, 10 + static_cast<int>(128 * 0.58f)), {1, 0, 1, 1}));
    EXPECT_TRUE(Near(shot->GetPixel(250, 200), {0, 0, 1, 1}));
}

TEST_F(RenderScene, SunShadowsDarkenTheGroundUnderABoxWhenOn) {
    Start();
    auto white = std::make_unique<Material>();
    Material* ground = Assets::Add("test/white", std::move(white));
    MeshObject("ground", Assets::Add("test/plane", Mesh::Plane({20, 20})), ground, {0, 0, 0});
    MeshObject("box", Assets::Add("test/box", Mesh::Box()), ground, {0, 1.5f, 0});
    GameObject* sunObject = GameObject::Create("sun");
    // A quarter turn about x points the light straight down, so the shadow falls directly below
    // the box, on the origin. The box floats, which leaves that point in the camera's view.
    sunObject->transform().SetEulerAngles({90, 0, 0});
    Light* sun = sunObject->AddComponent<Light>();
    sun->lightType = LightType::Directional;
    sun->shadows = true;
    Camera* cam = MakeCamera({0, 5, -8}, {0, 0, 0, 1});
    cam->transform().LookAt({0, 0, 0});

    struct Case {
        int quality;
        bool shadows;
        bool darker;
    };
    // Shadows need both the light's own switch and a quality level that allows them. The second
    // and third cases each take away one of the two, and the ground must then be evenly lit.
    for (const Case c : {Case{2, true, true}, Case{2, false, false}, Case{0, true, false}}) {
        Application::SetQualityLevel(c.quality);
        sun->shadows = c.shadows;
        auto shot = Frame();
        const Color under = PixelAt(*shot, *cam, {0, 0, 0});
        // Three units to the side is clear of the box but still on the plane, which reaches 10
        // units each way.
        const Color open = PixelAt(*shot, *cam, {3, 0, 0});
        if (c.darker)
            EXPECT_LT(under.x, open.x - 0.2f) << c.quality;
        else
            EXPECT_NEAR(under.x, open.x, 0.05f) << c.quality << c.shadows;
    }
    // The quality level belongs to the application, not to this scene, so it is not left at the
    // last case's 0.
    Application::SetQualityLevel(2);
}

// Interface quads: fills, rotation about the pivot and clipping, white on the black screen.
TEST_F(RenderScene, ImageFillsRotationAndClipCoverTheRightPixels) {
    Start();
    struct Case {
        const char* name;
        QuadDraw quad;
        std::vector<Vec2> lit, dark;
    };
    // The square covers 50..150 both ways with its centre at (100, 100), so the sample points at
    // 60, 70, 130 and 140 keep well away from its edges and from the fill borders.
    auto square = [](FillMethod m, float amount, int origin, bool clockwise = true) {
        QuadDraw q;
        q.rect = {50, 50, 100, 100};
        q.fill = m;
        q.fillAmount = amount;
        q.fillOrigin = origin;
        q.fillClockwise = clockwise;
        return q;
    };
    // Lies across 50..150 by 90..110. A quarter turn about (100, 100) makes it 90..110 by 50..150,
    // so (100, 60) becomes lit and (60, 100) dark.
    QuadDraw bar;
    bar.rect = {50, 90, 100, 20};
    bar.rotation = 90;
    QuadDraw clipped = square(FillMethod::None, 1, 0);
    // The clip keeps x from 50 to 100: 75 is drawn and 125 is cut off.
    clipped.clip = {50, 50, 50, 100};
    // The meaning of the origin depends on the method: 0 is left for horizontal but bottom for
    // vertical and radial, and the top is 1 for vertical but 2 for radial. A clockwise quarter
    // from the top fills the upper right, where (130, 70) lies. Three quarters from the bottom
    // pass lower left, upper left and upper right, leaving (130, 130) dark.
    const std::vector<Case> cases = {
        {"horizontal from the left",
         square(FillMethod::Horizontal, 0.5f, 0),
         {{60, 100}},
         {{140, 100}}},
        {"horizontal from the right",
         square(FillMethod::Horizontal, 0.5f, 1),
         {{140, 100}},
         {{60, 100}}},
        {"vertical from the bottom",
         square(FillMethod::Vertical, 0.5f, 0),
         {{100, 140}},
         {{100, 60}}},
        {"vertical from the top", square(FillMethod::Vertical, 0.5f, 1), {{100, 60}}, {{100, 140}}},
        {"radial from the top, clockwise",
         square(FillMethod::Radial360, 0.25f, 2),
         {{130, 70}},
         {{70, 70}, {130, 130}, {70, 130}}},
        {"radial from the top, anticlockwise",
         square(FillMethod::Radial360, 0.25f, 2, false),
         {{70, 70}},
         {{130, 70}, {130, 130}}},
        {"radial from the bottom, three quarters",
         square(FillMethod::Radial360, 0.75f, 0),
         {{70, 130}, {70, 70}, {130, 70}},
         {{130, 130}}},
        {"empty fill", square(FillMethod::Horizontal, 0, 0), {}, {{60, 100}, {140, 100}}},
        {"rotated a quarter turn about its centre",
         bar,
         {{100, 60}, {100, 140}},
         {{60, 100}, {140, 100}}},
        {"clipped to its left half", clipped, {{75, 100}}, {{125, 100}}},
    };
    // One drawer serves all cases: the function reads this pointer in each frame, and the loop
    // moves it on before calling Frame(). It points into the constant list above, whose elements
    // stay in place.
    const QuadDraw* current = nullptr;
    Draw([&] {
        if (current) Draw2D::Quad(*current);
    });
    for (const Case& c : cases) {
        current = &c.quad;
        auto shot = Frame();
        // Both lists are needed: the lit points show that the quad is drawn, the dark ones that it
        // stops where it should. An empty list, as for "empty fill", just adds no checks.
        for (Vec2 p : c.lit)
            EXPECT_TRUE(
                Near(shot->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)), {1, 1, 1, 1}))
                << c.name << " at " << p.x << "," << p.y;
        for (Vec2 p : c.dark)
            EXPECT_TRUE(
                Near(shot->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)), {0, 0, 0, 1}))
                << c.name << " at " << p.x << "," << p.y;
    }
}

}  // namespace
