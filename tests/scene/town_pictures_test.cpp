// Pictures of the town (left out of the default ./test; ./test -R SoakTownPictures): the driving
// scene with a window on the offscreen driver, the player's vehicle put at a place and hour, the
// chase camera or a free camera, the frame saved as JPEG into $JALAN_PICTURES (default
// /tmp/town-pictures). The README's town screenshots are made this way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "drive_test_util.h"
#include "engine/screen.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "scene/game_manager.h"
#include "world/day_night.h"
#include "world/night_lights.h"

using namespace drive_test;

namespace {

struct Shot {
    const char* file;
    jl::Vec3 at;     // where the player's vehicle stands
    float heading;   // degrees
    float hour;
    float settle;    // seconds run before the picture
    std::optional<jl::Vec3> eye = {};  // a free camera instead of the chase camera
    jl::Vec3 look = {};
    const char* traffic = "Medium";
    bool hud = true;
    bool lamps = false;  // the player's headlights on
};

std::string Folder() {
    const char* f = std::getenv("JALAN_PICTURES");
    return f ? f : "/tmp/town-pictures";
}

void Take(const Shot& s) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    jl::EngineOptions o;
    o.window = true;
    o.audio = false;
    o.width = 1280;
    o.height = 720;
    jl::HeadlessRunner run(1.0f / 30, o);
    if (!jl::ScreenInfo().glContext) GTEST_SKIP() << "no OpenGL context";
    ResetGameState();
    jl::Prefs::SetString("Traffic", s.traffic);
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(1);
    jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    player->transform().SetPositionAndRotation(s.at + jl::Vec3(0, 0.6f, 0),
                                               jl::Euler(0, s.heading, 0));
    for (jl::GameObject* o : jl::World::Current().objects())
        if (auto* dn = o->GetComponent<DayNight>()) {
            dn->secondsPerHour = 0;
            dn->SetHour(s.hour);
        }
    if (s.lamps)
        for (jl::GameObject* o : jl::World::Current().objects())
            if (auto* gm = o->GetComponent<GameManager>()) gm->TombolLampuUtama();
    run.StepSeconds(s.settle);
    if (!s.hud)
        for (jl::GameObject* o : jl::World::Current().objects())
            if (o->GetComponent<jl::Canvas>() && !o->transform().parent()) o->SetActive(false);
    std::optional<jl::Vec3> eye = s.eye;
    jl::Vec3 look = s.look;
    if (!eye) {  // behind the vehicle, as the chase camera sits once it has caught up
        const jl::Transform& t = player->transform();
        const jl::Vec3 f = jl::Normalized({t.forward().x, 0, t.forward().z});
        eye = t.position() - f * 8.5f + jl::Vec3(0, 3.4f, 0);
        look = t.position() + f * 12.0f + jl::Vec3(0, 1.0f, 0);
    }
    if (eye) {
        jl::Camera* cam = jl::Camera::main();
        ASSERT_NE(cam, nullptr);
        for (const auto& c : cam->gameObject().components())
            if (c.get() != cam && c->type().name == "CameraController") c->SetEnabled(false);
        cam->transform().SetPosition(*eye);
        cam->transform().LookAt(look);
        run.Step(2);
    }
    std::filesystem::create_directories(Folder());
    const std::string path = Folder() + "/" + s.file;
    bool saved = false;
    jl::CaptureScreenshot(path, [&](bool ok) { saved = ok; });
    run.Step(1);
    EXPECT_TRUE(saved) << path;
    NightLights::SetDarkness(0);
}

class SoakTownPictures : public ::testing::TestWithParam<Shot> {};

TEST_P(SoakTownPictures, Saved) { Take(GetParam()); }

const Shot kShots[] = {
    {"town-day.jpg", {-325.25f, 0, 130}, 0, 10, 3},
    {"town-downtown-dusk.jpg", {63.25f, 0, -90}, 0, 18.6f, 4},
    {"town-highway.jpg", {-600, 0, -714.5f}, 90, 11, 3, jl::Vec3(-640, 14, -690),
     jl::Vec3(-520, 2, -716), "Medium", false},
    {"town-queue.jpg", {-325.25f, 0, 150}, 0, 9, 30, {}, {}, "High"},
    {"town-night.jpg", {-325.25f, 0, 130}, 0, 22, 4, {}, {}, "Medium", true, true},
    {"town-overview.jpg", {-325.25f, 0, 130}, 0, 10, 2, jl::Vec3(-420, 120, -260),
     jl::Vec3(-80, 0, 120), "Medium", false},
    {"town-harbour.jpg", {-320, 0, 420}, 0, 16, 2, jl::Vec3(-340, 25, 360),
     jl::Vec3(-150, 0, 470), "Medium", false},
    {"town-night-street.jpg", {63.25f, 0, -90}, 0, 21.5f, 3, jl::Vec3(70, 9, -120),
     jl::Vec3(60, 3, -40), "Medium", false},
    {"town-mosque.jpg", {-325.25f, 0, 130}, 0, 10, 2, jl::Vec3(-30, 28, 70),
     jl::Vec3(-110, 4, 150), "Medium", false},
    {"town-roundabout.jpg", {-325.25f, 0, 130}, 0, 10, 6, jl::Vec3(110, 30, -500),
     jl::Vec3(65, 0, -450), "High", false},
};

INSTANTIATE_TEST_SUITE_P(SoakTown, SoakTownPictures, ::testing::ValuesIn(kShots),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             n = n.substr(0, n.find('.'));
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
