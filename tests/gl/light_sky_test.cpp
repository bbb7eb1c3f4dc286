// Pictures of light and sky: the sky by day and night, fog, shadows, lamps and glow at each
// "Graphic" level, lights per object, and the coarse and small-object rules of the presets.
#include <gtest/gtest.h>

#include "gl/backend.h"
#include "gl_fixture.h"
#include "platform/time.h"
#include "world/day_night.h"

using namespace jl;
using namespace jl::testing;

namespace {

// Brightness as one number, with green weighing most and blue least. The weights add up to 1, so
// black gives 0 and white gives 1, and thresholds in the tests read as shares of full white.
float Luma(Color c) {
    return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}

class LightAndSky : public GlTest {
protected:
    // The quality level is set for the whole application and the tests here change it, so it goes
    // back to 2 for whichever test runs next, before the base class takes the engine down.
    void TearDown() override {
        Application::SetQualityLevel(2);
        GlTest::TearDown();
    }
    // The position is set before LookAt, because the direction to the target depends on it. The
    // default black background lets a test tell anything drawn from nothing drawn.
    Camera* MakeCamera(Vec3 at, Vec3 target, ClearFlags clear = ClearFlags::SolidColor) {
        GameObject* o = GameObject::Create("Camera");
        o->transform().SetPosition(at);
        o->transform().LookAt(target);
        Camera* c = o->AddComponent<Camera>();
        c->clearFlags = clear;
        c->backgroundColor = {0, 0, 0, 1};
        return c;
    }
    // The mesh is handed to Assets and the object keeps only a pointer to it. It lasts until
    // GlTest::TearDown clears the assets, after the engine is gone.
    GameObject* Shape(std::unique_ptr<Mesh> mesh, const char* name, Material* m, Vec3 at) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        o->AddComponent<MeshFilter>()->mesh = Assets::Add(std::string("test/") + name, std::move(mesh));
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return o;
    }
    // Lit materials take the scene's light. Tests that compare a pixel with an exact colour pass
    // "Unlit", so that the colour does not depend on any lamp.
    Material* Paint(const char* name, Color c, const char* shader = "Lit") {
        auto m = std::make_unique<Material>();
        m->color = c;
        m->shader = shader;
        return Assets::Add(std::string("test/") + name, std::move(m));
    }
    DayNight* Clock(float hour) {
        GameObject* o = GameObject::Create("Clock");
        // The object stays inactive until its fields are set, so the clock wakes up with the given
        // hour and not with its defaults.
        o->SetActive(false);
        DayNight* d = o->AddComponent<DayNight>();
        d->startHour = hour;
        d->secondsPerHour = 0;
        d->cloudCover = 0;  // a clear sky, so pixels show the sky's own colours
        o->SetActive(true);
        return d;
    }
    Light* Sun() {
        GameObject* o = GameObject::Create("Sun");
        Light* l = o->AddComponent<Light>();
        l->lightType = LightType::Directional;
        l->shadows = true;
        return l;
    }
    // Samples every fourth pixel in both directions. The divisor equals the number of samples only
    // when width and height are multiples of 4, as in the default window: 320 by 240 gives 80 * 60
    // = 4800.
    float MeanLuma(const Texture& t) {
        double sum = 0;
        for (int y = 0; y < t.height; y += 4)
            for (int x = 0; x < t.width; x += 4) sum += Luma(t.GetPixel(x, y));
        return static_cast<float>(sum / ((t.height / 4) * (t.width / 4)));
    }
};

TEST_F(LightAndSky, SkyIsBlueAboveBrightAtTheHorizonWithTheSunAndDarkWithStarsAtNight) {
    Start();
    Sun();
    DayNight* clock = Clock(12);
    // Looking up and away from the sun (which stands high over +z at noon).
    Camera* up = MakeCamera({0, 2, 0}, {0, 20, -30}, ClearFlags::Skybox);
    run->Step(1);
    auto day = Frame();
    // Rows count from the top of a picture 240 high, so row 30 is high in the sky and row 225 lies
    // near the lower edge, closer to the horizon.
    const Color zenith = day->GetPixel(160, 30), low = day->GetPixel(160, 225);
    EXPECT_GT(zenith.z, zenith.x + 0.2f) << glm::to_string(zenith);  // blue
    EXPECT_GT(Luma(low), Luma(zenith));  // paler towards the horizon

    // Looking at the sun: its disc is the brightest thing in the sky.
    up->transform().LookAt(up->transform().position() + clock->look().toSun);
    auto sun = Frame();
    // The camera was turned straight at the sun, so its disc must cover the middle of the 320 by
    // 240 picture.
    EXPECT_GT(Luma(sun->GetPixel(160, 120)), 0.95f);

    clock->SetHour(23);
    // Back to the view of the day picture, so that the two mean brightnesses compare the same part
    // of the sky.
    up->transform().LookAt({0, 20, -30});
    auto night = Frame();
    EXPECT_LT(MeanLuma(*night), MeanLuma(*day) / 4);
    // Counts bright pixels, not separate stars; one star may cover several.
    int stars = 0;
    for (int y = 0; y < night->height; ++y)
        for (int x = 0; x < night->width; ++x)
            if (Luma(night->GetPixel(x, y)) > 0.35f) ++stars;
    EXPECT_GT(stars, 3);
    // A camera clearing to a solid colour shows that colour, not the sky.
    up->clearFlags = ClearFlags::SolidColor;
    up->backgroundColor = {1, 0, 1, 1};
    EXPECT_TRUE(Near(Frame()->GetPixel(160, 30), {1, 0, 1, 1}));
}

TEST_F(LightAndSky, FogTurnsFarThingsTheFogColourAndLeavesNearOnesAlone) {
    Start();
    Material* white = Paint("white", {1, 1, 1, 1}, "Unlit");
    Shape(Mesh::Box(Vec3(2)), "near", white, {-3, 0, 10});
    // The front face is at 500 - 30 = 470, beyond fogEnd at 400, so it must take the fog colour
    // entirely. The near box's face at 9 lies well before fogStart at 50. They stand on opposite
    // sides of the view, so neither hides the other.
    Shape(Mesh::Box(Vec3(60)), "far", white, {150, 0, 500});
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 10});
    cam->fieldOfView = 90;
    RenderSettings::fog = true;
    RenderSettings::fogColor = {0.2f, 0.4f, 0.6f, 1};
    RenderSettings::fogStart = 50;
    RenderSettings::fogEnd = 400;
    auto shot = Frame();
    EXPECT_TRUE(Near(PixelAt(*shot, *cam, {-3, 0, 9}), {1, 1, 1, 1}));
    EXPECT_TRUE(Near(PixelAt(*shot, *cam, {150, 0, 470}), {0.2f, 0.4f, 0.6f, 1}))
        << glm::to_string(PixelAt(*shot, *cam, {150, 0, 470}));
    // The same point must turn white again, which shows that its colour came from the fog and not
    // from the box.
    RenderSettings::fog = false;
    shot = Frame();
    EXPECT_TRUE(Near(PixelAt(*shot, *cam, {150, 0, 470}), {1, 1, 1, 1}));
}

TEST_F(LightAndSky, ShadowsAtMediumAndHighOnlyAndSofterAtHigh) {
    Start();
    Material* ground = Paint("ground", {1, 1, 1, 1});
    Shape(Mesh::Plane({30, 30}), "ground", ground, {0, 0, 0});
    Shape(Mesh::Box(), "box", ground, {0, 1.5f, 0});
    Light* sun = Sun();
    // Straight down, so the box's shadow lies right beneath it, about half a metre to each side of
    // the origin. The box hangs with its underside 1 m up, and the camera's line to the origin
    // passes below it, so the shadowed ground is in sight.
    sun->transform().SetEulerAngles({90, 0, 0});
    Camera* cam = MakeCamera({0, 5, -8}, {0, 0, 0});
    for (int level = 0; level < 4; ++level) {
        Application::SetQualityLevel(level);
        auto shot = Frame();
        const Color under = PixelAt(*shot, *cam, {0, 0, 0});
        const Color open = PixelAt(*shot, *cam, {3, 0, 0});
        if (level >= 2)
            EXPECT_LT(under.x, open.x - 0.2f) << level;
        else
            EXPECT_NEAR(under.x, open.x, 0.05f) << level;
    }
}

TEST_F(LightAndSky, AtNightTheLandIsDarkAndLitLampsStandOut) {
    Start();
    Sun();
    DayNight* clock = Clock(12);
    Material* grey = Paint("grey", {0.6f, 0.6f, 0.6f, 1});
    Material* lamp = Paint("lamp", {0.9f, 0.9f, 0.8f, 1});
    // The lamp's own glow colour has a luma of about 0.95 (0.3 + 0.56 + 0.09), which is why it can
    // pass the 0.85 asked for at night with hardly any light falling on it.
    lamp->SetColor("_EmissionColor", {1, 0.95f, 0.8f, 1});
    Shape(Mesh::Plane({40, 40}), "land", grey, {0, 0, 0});
    Shape(Mesh::Box(Vec3(0.6f)), "lamp", lamp, {0, 1, 5});
    Camera* cam = MakeCamera({0, 2, -3}, {0, 0.5f, 6});
    run->Step(1);
    auto day = Frame();
    clock->SetHour(22);
    auto night = Frame();
    const float landDay = Luma(PixelAt(*day, *cam, {2, 0, 6})), landNight = Luma(PixelAt(*night, *cam, {2, 0, 6}));
    // The lamp is 0.6 m wide around z = 5, so 4.7 is the face turned to the camera.
    const float lampNight = Luma(PixelAt(*night, *cam, {0, 1, 4.7f}));
    EXPECT_LT(landNight, landDay / 3);
    EXPECT_GT(lampNight, 0.85f);
    EXPECT_GT(lampNight, 4 * landNight);
}

TEST_F(LightAndSky, GlowHalosAtMediumAndHighButNotAtLow) {
    Start();
    GameObject* lamp = GameObject::Create("lamp");
    lamp->transform().SetPosition({0, 0, 6});
    Glow* glow = lamp->AddComponent<Glow>();
    glow->color = {1, 0.5f, 0.2f, 1};
    glow->size = 2;
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 6});
    for (int level = 0; level < 4; ++level) {
        Application::SetQualityLevel(level);
        const Color c = PixelAt(*Frame(), *cam, {0, 0, 6});
        if (level >= 2)
            EXPECT_GT(c.x, 0.5f) << level;
        else
            EXPECT_TRUE(Near(c, {0, 0, 0, 1})) << level;
    }
    // At this level the glow was just seen, so a black pixel now can only come from switching the
    // lamp off.
    Application::SetQualityLevel(3);
    lamp->SetActive(false);  // the lamp goes out
    EXPECT_TRUE(Near(PixelAt(*Frame(), *cam, {0, 0, 6}), {0, 0, 0, 1}));
}

TEST_F(LightAndSky, EachObjectGetsTheLightsThatReachItUpToThePresetsNumber) {
    Start();
    Material* grey = Paint("grey", {0.5f, 0.5f, 0.5f, 1});
    // Without ambient light the walls are lit by the lamps alone, and brightness follows the
    // number of lamps used.
    RenderSettings::ambient = {0, 0, 0, 1};
    // Two walls far apart, each with its own ring of six weak lamps in front.
    for (const float x : {-20.0f, 20.0f}) {
        Shape(Mesh::Box({6, 6, 0.2f}), x < 0 ? "left" : "right", grey, {x, 0, 10});
        for (int i = 0; i < 6; ++i) {
            GameObject* o = GameObject::Create("lamp");
            // Steps of 1.047 radians, a sixth of a turn, put the six lamps in a ring. Each is
            // about 2.4 m from the middle of its wall and far out of range of the other wall, 40 m
            // away.
            o->transform().SetPosition({x + std::cos(i * 1.047f) * 1.5f, std::sin(i * 1.047f) * 1.5f, 8});
            Light* l = o->AddComponent<Light>();
            l->range = 6;
            l->intensity = 0.3f;
        }
    }
    Camera* cam = MakeCamera({0, 0, -25}, {0, 0, 10});
    Application::SetQualityLevel(0);  // two lights an object
    auto low = Frame();
    Application::SetQualityLevel(3);  // eight
    auto high = Frame();
    for (const float x : {-20.0f, 20.0f}) {
        const float l = Luma(PixelAt(*low, *cam, {x, 0, 9.85f})), h = Luma(PixelAt(*high, *cam, {x, 0, 9.85f}));
        EXPECT_GT(l, 0.05f) << x;  // both walls lit by their own lamps, not only the nearest to the camera
        // All six lamps count equally at the middle of the wall. Two of them at level 0 against
        // all six at level 3 is about three times the light, and the check asks for more than
        // twice.
        EXPECT_GT(h, 2 * l) << x;
    }
}

// Culling only: which mesh each object draws and which objects are left out.
TEST(QualityCulling, FarMeshesDrawTheirCoarseVersionAndTinyObjectsAreLeftOut) {
    HeadlessRunner run;
    auto fine = Mesh::Sphere(0.5f, 24, 48), coarse = Mesh::Sphere(0.5f, 6, 12);
    fine->coarse = coarse.get();
    auto place = [&](Vec3 at, float scale) {
        GameObject* o = GameObject::Create("ball");
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(Vec3(scale));
        o->AddComponent<MeshFilter>()->mesh = fine.get();
        return o->AddComponent<MeshRenderer>();
    };
    Renderer* near = place({0, 0, 10}, 1);
    Renderer* mid = place({5, 0, 70}, 1);
    Renderer* speck = place({0, 5, 200}, 0.2f);  // about a pixel at 200 m
    GameObject* cam = GameObject::Create("cam");
    cam->AddComponent<Camera>();
    struct Case {
        int level;
        bool midCoarse;
        bool speckDrawn;
    };
    // Level 0 and level 2 must swap the ball at 70 m for its coarse mesh and drop the speck; level
    // 3 must keep the fine mesh and draw the speck.
    for (const Case c : {Case{0, true, false}, Case{2, true, false}, Case{3, false, true}}) {
        Application::SetQualityLevel(c.level);
        std::map<const Renderer*, const Mesh*> drawn;
        // Runs the camera passes with a callback that only notes which mesh each renderer would
        // draw, so the choice can be checked without a window or a picture.
        backend::RunCameras(Time::frameCount(), [&](backend::CameraPass& pass) {
            for (const backend::DrawItem& i : pass.opaque) drawn[i.renderer] = i.mesh;
        });
        // Looking up a renderer that was left out yields a null mesh, so this check and the next
        // also fail if the ball was not drawn at all. The speck is looked up with count, since
        // being absent is a valid result for it.
        EXPECT_EQ(drawn[near], fine.get()) << c.level;
        EXPECT_EQ(drawn[mid], c.midCoarse ? coarse.get() : fine.get()) << c.level;
        EXPECT_EQ(drawn.count(speck) > 0, c.speckDrawn) << c.level;
    }
    // This test does not use the fixture above, so it puts the level back itself.
    Application::SetQualityLevel(2);
}

}  // namespace
