// The driving HUD draws over everything the cameras draw: a red wall right in front of the
// camera covers the view, and every control and display still shows on top of it.
#include <gtest/gtest.h>

#include <memory>

#include "gl_fixture.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "scene/drive_test_util.h"

using namespace jl;
using namespace jl::testing;

namespace {

using HudOverScene = GlTest;

Material* UnlitRed() {
    auto m = std::make_unique<Material>();
    m->shader = "Unlit";
    m->color = Color(1, 0, 0, 1);
    return Assets::Add("test/hud_wall_red", std::move(m));
}

// The centre of an element in picture coordinates (rows from the top).
Color CentreOf(const Texture& shot, const char* name) {
    const GameObject* o = test::Named(name);
    EXPECT_TRUE(o) << name;
    if (!o) return Color(0);
    const Rect r = o->GetComponent<RectTransform>()->screenRect();
    return shot.GetPixel(static_cast<int>(r.x + r.w / 2),
                         shot.height - 1 - static_cast<int>(r.y + r.h / 2));
}

}  // namespace

TEST_F(HudOverScene, EveryControlShowsOverAWallInFrontOfTheCamera) {
    Start(640, 360);
    drive_test::ResetGameState();
    ASSERT_TRUE(run->LoadScene("Drive"));
    run->Step(3);
    // Without the fade-in from black the frame shows at once.
    GameManager* gm = GameObject::FindWithTag("GameController")->GetComponent<GameManager>();
    ASSERT_TRUE(gm && gm->screenFade);
    gm->screenFade->SetEnabled(false);
    // A wall half a metre in front of every camera that draws to the screen, parented to the
    // main camera so it stays there whatever the camera does.
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    GameObject* redWall = GameObject::Create("RedWall");
    redWall->transform().SetParent(&cam->transform(), false);
    redWall->transform().SetLocalPosition({0, 0, 0.5f});
    redWall->transform().SetLocalScale({4, 4, 0.01f});
    redWall->AddComponent<MeshFilter>()->mesh = Assets::Add("test/hud_wall", Mesh::Box());
    redWall->AddComponent<MeshRenderer>()->SetSharedMaterial(UnlitRed());
    run->Step(1);
    const auto shot = Frame();
    ASSERT_TRUE(shot);

    // Where no control is, the wall fills the view (so the checks below mean something): its
    // colour is the scene's red, whatever the light of the hour makes of it.
    const Color wall = shot->GetPixel(320, 300);
    EXPECT_TRUE(wall.x > 0.2f && wall.x > 4 * wall.y && wall.x > 4 * wall.z)
        << "no wall: " << glm::to_string(wall);
    for (const char* name : {"Hide", "Hazard", "Lampu", "MinimapFrame", "ComboGauge",
                             "CameraButton", "Media", "PintuKiri", "Rem", "Maju"}) {
        const Color c = CentreOf(*shot, name);
        EXPECT_FALSE(Near(c, wall, 0.05f))
            << name << " is covered by the wall: " << glm::to_string(c);
    }
}
