// The clock of a driving scene: which time it starts at, how the light and sky change through
// the day, the lamp materials that follow the dark, and the look handed back when it ends.
#include "world/day_night.h"
#include "world/night_lights.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/cmdline.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"

using namespace jl;

namespace {

float Luma(Color c) {
    return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}

TEST(DayNight, TimesOfTheOptionAndTheSettingAreReadOrRefused) {
    struct Case {
        const char* text;
        std::optional<float> hour;
    };
    for (const Case& c : {Case{"06:30", 6.5f}, Case{"6:30", 6.5f}, Case{"23:59", 23 + 59 / 60.0f},
                          Case{"00:00", 0.0f}, Case{"Pagi", 7.0f}, Case{"Siang", 12.0f},
                          Case{"Sore", 17.7f}, Case{"Malam", 21.0f}, Case{"24:00", std::nullopt},
                          Case{"12:60", std::nullopt}, Case{"12:5", std::nullopt},
                          Case{"noon", std::nullopt}, Case{"", std::nullopt},
                          Case{"-1:30", std::nullopt}, Case{"123:00", std::nullopt},
                          Case{"1a:00", std::nullopt}}) {
        const auto got = DayNight::ParseTime(c.text);
        ASSERT_EQ(got.has_value(), c.hour.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.hour, 1e-4f) << c.text;
        }
    }
}

TEST(DayNight, TheSunRisesAtSixSetsAtSixAndTheNightIsDarkAndStarry) {
    const SkyLook noon = DayNight::LookAt(12), night = DayNight::LookAt(22);
    const SkyLook dawn = DayNight::LookAt(6.3f), dusk = DayNight::LookAt(17.9f);
    EXPECT_TRUE(noon.sunUp);
    EXPECT_GT(noon.toSun.y, 0.8f);
    EXPECT_FALSE(night.sunUp);  // the light is the moon's
    EXPECT_GT(night.toSun.y, 0.1f);
    EXPECT_GT(dawn.toSun.x, 0.5f);  // rises in the east
    EXPECT_LT(dusk.toSun.x, -0.5f);  // sets in the west
    EXPECT_EQ(noon.darkness, 0);
    EXPECT_EQ(night.darkness, 1);
    EXPECT_GT(dusk.darkness, 0);
    EXPECT_LT(dusk.darkness, 1);
    EXPECT_GT(Luma(noon.light), 4 * Luma(night.light));
    EXPECT_GT(Luma(noon.ambient), 3 * Luma(night.ambient));
    EXPECT_GT(Luma(noon.zenith), 5 * Luma(night.zenith));
    EXPECT_EQ(noon.stars, 0);
    EXPECT_EQ(night.stars, 1);
    // The low sun is redder than the high one.
    EXPECT_GT(dusk.light.x / dusk.light.z, 1.3f * noon.light.x / noon.light.z);
    // Every hour of the day looks like its neighbours: no jumps.
    for (float h = 0; h < 24; h += 0.25f) {
        const SkyLook a = DayNight::LookAt(h), b = DayNight::LookAt(h + 0.25f);
        EXPECT_LT(std::fabs(Luma(a.zenith) - Luma(b.zenith)), 0.12f) << h;
        EXPECT_LT(std::fabs(a.darkness - b.darkness), 0.25f) << h;
    }
}

class DayNightScene : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::Open("");
        CommandLine::Clear();
    }
    void TearDown() override {
        CommandLine::Clear();
        Prefs::DeleteAll();
    }
    // A scene with a sun and a clock, run one frame.
    DayNight* Start(float startHour = 10) {
        sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->lightType = LightType::Directional;
        GameObject* o = GameObject::Create("Clock", nullptr);
        o->SetActive(false);  // set up as a scene file would, before it wakes
        clock = o->AddComponent<DayNight>();
        clock->startHour = startHour;
        lamp.SetColor("_EmissionColor", {1, 0.9f, 0.6f, 1});
        clock->nightMaterials = {&lamp};
        o->SetActive(true);
        run.Step();
        return clock;
    }
    HeadlessRunner run;
    Light* sun = nullptr;
    DayNight* clock = nullptr;
    Material lamp;
};

TEST_F(DayNightScene, StartsAtTheOptionElseTheSettingElseItsOwnHour) {
    struct Case {
        const char* option;  // null: none given
        const char* setting;
        float hour;
        bool warned;
    };
    for (const Case& c : {Case{nullptr, "", 10, false}, Case{nullptr, "Malam", 21, false},
                          Case{"06:15", "Malam", 6.25f, false}, Case{"late", "Pagi", 7, true},
                          Case{"25:00", "", 10, true}, Case{nullptr, "whenever", 10, false}}) {
        CommandLine::Clear();
        if (c.option) CommandLine::Set({.time = c.option});
        Prefs::SetString("Waktu", c.setting);
        LogCapture log;
        DayNight* d = Start();
        EXPECT_NEAR(d->hour(), c.hour, 0.01f) << (c.option ? c.option : "-") << " " << c.setting;
        EXPECT_EQ(log.Count("--opt time="), c.warned ? 1 : 0);
        Destroy(&d->gameObject());
        Destroy(&sun->gameObject());
        run.Step();
    }
}

TEST_F(DayNightScene, TheClockRunsTheSunAndTheLampsAndHandsTheLookBackAtTheEnd) {
    const Color ambientBefore = RenderSettings::ambient;
    const bool fogBefore = RenderSettings::fog;
    DayNight* d = Start(12);
    d->secondsPerHour = 1;  // an hour a second
    EXPECT_EQ(RenderSettings::sun, sun);
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_GT(Dot(sun->transform().forward(), kDown), 0.8f);  // high: shining down
    const float dayLight = Luma(sun->color) * sun->intensity;
    EXPECT_NEAR(lamp.GetColor("_EmissionColor").x, d->dayGlow, 0.01f);

    run.StepSeconds(10);  // to 22:00
    EXPECT_NEAR(d->hour(), 22, 0.05f);
    EXPECT_EQ(DayNight::Darkness(), 1);
    EXPECT_TRUE(NightLights::IsNight());  // the town's lamps come on
    EXPECT_LT(Luma(sun->color) * sun->intensity, dayLight / 4);
    EXPECT_GT(RenderSettings::stars, 0.9f);
    EXPECT_NEAR(lamp.GetColor("_EmissionColor").x, 1, 0.01f);

    run.StepSeconds(4);  // past midnight the clock goes round
    EXPECT_NEAR(d->hour(), 2, 0.05f);

    Destroy(&d->gameObject());
    run.Step();
    EXPECT_EQ(DayNight::Darkness(), 0);
    EXPECT_EQ(RenderSettings::ambient, ambientBefore);
    EXPECT_EQ(RenderSettings::fog, fogBefore);
    EXPECT_EQ(lamp.GetColor("_EmissionColor"), Color(1, 0.9f, 0.6f, 1));
}

}  // namespace
