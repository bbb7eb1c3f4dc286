// The hand-written input script tests/garage/menu_to_drive.txt, played as jalan plays it: from
// the menu to the garage, the sedan bought, a GT wing, livery 12 and camber fitted, then a free
// drive that shows that car with those parts and a store that holds their keys.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "app/game.h"
#include "engine/replay.h"
#include "garage/menu_manager.h"
#include "garage/part_holders.h"
#include "garage/vehicle_camber.h"
#include "menu_test_util.h"
#include "platform/assets.h"
#include "platform/render.h"

using jl::Prefs;

namespace {

// A recorded input script is played twice, and both runs must end in a drive with the car it
// bought. The first test feeds the frames to a HeadlessRunner itself, then checks the settings
// store and after it the objects of the drive scene. The second gives the same file to RunGame and
// reads only the printed statistics. A change to the menu's layout, prices or timing can therefore
// fail both tests at once.
std::string ScriptPath() {
    return JALAN_TEST_DIR "/garage/menu_to_drive.txt";
}

// Turns an angle above 180 into its negative equal, so that it compares with the signed camber in
// the store: 354 becomes -6, while 6 stays 6.
float Roll(const jl::GameObject* o) {
    const float z = o->transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

}  // namespace

TEST(MenuScript, FromTheGarageToAFreeDriveInTheCarJustBoughtAndFitted) {
    std::optional<jl::InputTimeline> script = jl::LoadInputFile(ScriptPath(), true);
    ASSERT_TRUE(script) << ScriptPath();
    ASSERT_EQ(script->scene, "Menu");
    jl::HeadlessRunner run;
    drive_test::ResetGameState();
    ASSERT_TRUE(run.LoadScene(*script->scene));
    // Must be read before the next line, which moves the timeline into the player.
    const int64_t frames = script->frameCount();
    jl::InputPlayer player(std::move(*script));
    for (int64_t i = 0; i < frames; ++i) {
        // The frame's length has to be set before the step that uses it, so the run keeps the
        // script's own timing.
        run.SetFrameTime(player.NextFrame());
        run.Step(1);
    }
    jl::Adverts::WaitIdle();

    // The store holds every choice.
    EXPECT_EQ(Prefs::GetInt("Car1"), 3);
    EXPECT_EQ(Prefs::GetInt("CarID"), 1);
    EXPECT_EQ(Prefs::GetInt("1Spoiler3"), 3);
    EXPECT_EQ(Prefs::GetInt("1SpoilerID"), 3);
    EXPECT_EQ(Prefs::GetInt("Livery1"), 12);
    EXPECT_FALSE(Prefs::HasKey("Gambar1"));
    EXPECT_NEAR(Prefs::GetFloat("CamberFL1"), 6, 0.3f);
    EXPECT_NEAR(Prefs::GetFloat("CamberFR1"), -6, 0.3f);
    EXPECT_NEAR(Prefs::GetFloat("CamberRL1"), -4, 0.3f);
    EXPECT_NEAR(Prefs::GetFloat("CamberRR1"), 4, 0.3f);
    // The three payments come to 9500, which leaves 500 of the first-run 10000; the camber adds
    // nothing to the sum.
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000 - 6000 - 1500 - 2000);
    EXPECT_EQ(Prefs::GetString("GameType"), "FreePractice");
    EXPECT_EQ(Prefs::GetString("Track"), "Drive");

    // The drive shows that car, with those parts.
    ASSERT_EQ(jl::SceneManager::activeSceneName(), "Drive");
    const jl::GameObject* car = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "Sedan");
    const auto* spoiler = car->GetComponent<T_Spoiler>();
    ASSERT_NE(spoiler, nullptr);
    EXPECT_EQ(spoiler->SpoilerID, 3);
    // The stored ID is also the index in Spoilers: holder 3 must be visible and the others hidden.
    for (size_t i = 0; i < spoiler->Spoilers.size(); ++i)
        EXPECT_EQ(spoiler->Spoilers[i]->activeInHierarchy(), i == 3) << "spoiler " << i;
    const auto* camber = car->GetComponent<VehicleCamber>();
    ASSERT_NE(camber, nullptr);
    // Compared with the stored value and not with 6, so the narrow tolerance tests the way from
    // store to wheel, whatever the exact angle the script reached.
    EXPECT_NEAR(Roll(camber->WheelFL), Prefs::GetFloat("CamberFL1"), 1e-3f);
    EXPECT_NEAR(Roll(camber->WheelRR), Prefs::GetFloat("CamberRR1"), 1e-3f);
    const jl::Transform* lower = car->transform().Find("AirSus/Body/Paint");
    ASSERT_NE(lower, nullptr);
    const auto* body = lower->gameObject().GetComponent<jl::Renderer>();
    ASSERT_NE(body, nullptr);
    // Comparing pointers works because loading the same path again gives the same texture object.
    EXPECT_EQ(body->sharedMaterial()->mainTexture, jl::Assets::Load<jl::Texture>("Livery/Livery-12"));
}

TEST(MenuScript, JalanPlaysItAndCountsTheCarsParts) {
    drive_test::ResetGameState();
    jl::GameOptions o;
    o.script = ScriptPath();
    o.headless = true;
    o.memoryPrefs = true;
    o.stats = true;
    std::ostringstream out;
    ASSERT_EQ(jl::RunGame(o, out), 0);
    const std::string stats = out.str();
    // The line end belongs to each text, so a count of 1 cannot match 10 or 12.
    for (const char* line : {"objects_tag Player 1\n", "components T_Spoiler 1\n",
                             "components T_Rings 1\n", "components VehicleCamber 1\n",
                             "components CarInput 1\n", "components GameManager 1\n"})
        EXPECT_NE(stats.find(line), std::string::npos) << line << "in\n" << stats;
    EXPECT_EQ(stats.find("components MenuManager"), std::string::npos) << "the menu is gone";
}
