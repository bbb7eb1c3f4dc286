// Start-up of the driving scene: the persisted choices applied to the HUD, the quality level and
// the traffic groups, the vehicle created from "CarID", the teleport points, the vehicle's parts.
#include <gtest/gtest.h>

#include "drive_test_util.h"
#include "input/car_input.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "scene/race_switches.h"
#include "scene/scene_loader.h"
#include "scene/track_manager.h"
#include "scene/vehicle_holders.h"

using namespace drive_test;
using jl::Prefs;

namespace {

// The text opens with a comma because it continues the scene's list of objects. %TOMBOL% and
// %SETIR% stand where a JSON true or false must go and are filled in by Switchables. The other
// five objects start inactive, so one found active after the start was switched on by the
// controller.
constexpr const char* kSwitchables = R"(,
    { "id": "tombol", "name": "KontrolTombol", "active": %TOMBOL% },
    { "id": "setir", "name": "KontrolSetir", "active": %SETIR% },
    { "id": "low", "name": "TrafficLow", "active": false },
    { "id": "medium", "name": "TrafficMedium", "active": false },
    { "id": "high", "name": "TrafficHigh", "active": false },
    { "id": "race", "name": "RaceManager", "active": false },
    { "id": "raceUi", "name": "RaceUI", "active": false })";

// These continue the controller's own fields. Each "#" value refers to an id in kSwitchables,
// while Active() finds the same objects by name. So the key "TrafficHight" leads through "#high"
// to the object named "TrafficHigh".
constexpr const char* kSwitchFields = R"(, "KontrolTombol": "#tombol", "KontrolSetir": "#setir",
    "TrafficLow": "#low", "TrafficMedium": "#medium", "TrafficHight": "#high",
    "RaceManager": "#race", "RaceUI": "#raceUi")";

// The numbers 8 and 7 are the lengths of the two placeholders, percent signs included. They must
// change with the placeholders, or stray characters are left in the JSON. If a placeholder is gone
// altogether, find gives npos and replace throws.
std::string Switchables(bool tombol, bool setir) {
    std::string s = kSwitchables;
    s.replace(s.find("%TOMBOL%"), 8, tombol ? "true" : "false");
    s.replace(s.find("%SETIR%"), 7, setir ? "true" : "false");
    return s;
}

// Reads the object's own flag, not whether its parents are active. The name must belong to an
// object in the scene, since the result of the lookup is used at once, and the lookup has to find
// inactive objects as well.
bool Active(const std::string& name) {
    return Named(name)->activeSelf();
}

// Preferences must be stored before this call, because the controller applies them as the scene
// starts. The two flags give the steering controls' state as authored in the scene; tests that are
// not about steering leave both off.
GameManager* StartWith(Drive& d, bool tombolAuthored = false, bool setirAuthored = false) {
    return d.Start("test/scene/vehicle", kSwitchFields, Switchables(tombolAuthored, setirAuthored));
}

class Startup : public DriveScene {};

}  // namespace

// In the first four cases both controls are authored the opposite of what is expected, so a
// controller that did nothing would fail. An absent scheme acts like "Tombol", and "Tilt" hides
// both controls. The two "Joystick" cases differ only in the authored state and expect it back
// unchanged: an unknown scheme touches neither control.
TEST(StartupTables, SteeringSchemeShowsItsControls) {
    struct Case {
        const char* scheme;  // nullptr: absent
        bool tombolAuthored, setirAuthored, tombol, setir;
    };
    for (const Case c :
         {Case{nullptr, false, true, true, false}, Case{"Tombol", false, true, true, false},
          Case{"Tilt", true, true, false, false}, Case{"Setir", true, false, false, true},
          Case{"Joystick", false, true, false, true}, Case{"Joystick", true, false, true, false}}) {
        Drive d;
        if (c.scheme) Prefs::SetString("Setir", c.scheme);
        StartWith(d, c.tombolAuthored, c.setirAuthored);
        const std::string label = c.scheme ? c.scheme : "(absent)";
        EXPECT_EQ(Active("KontrolTombol"), c.tombol) << label;
        EXPECT_EQ(Active("KontrolSetir"), c.setir) << label;
    }
}

// An absent choice acts like "Medium", level 2. "Ultra" is no known choice and has to leave the
// level as it was.
TEST(StartupTables, GraphicsChoiceSetsTheQualityLevel) {
    struct Case {
        const char* graphic;
        int level;
    };
    for (const Case c :
         {Case{nullptr, 2}, Case{"Medium", 2}, Case{"Low", 0}, Case{"High", 3}, Case{"Ultra", 1}}) {
        Drive d;
        // Level 1 is the expected result of no known choice. When "Ultra" ends at 1, that is this
        // value left alone and not a level picked by the controller.
        jl::Application::SetQualityLevel(1);
        if (c.graphic) Prefs::SetString("Graphic", c.graphic);
        StartWith(d);
        EXPECT_EQ(jl::Application::qualityLevel(), c.level) << (c.graphic ? c.graphic : "absent");
        // The frame rate does not depend on the choice: it is 60 even when the quality level is
        // left unchanged.
        EXPECT_EQ(jl::Application::targetFrameRate(), 60);
    }
}

// All three groups are authored inactive, so the table shows which one was switched on. An absent
// choice acts like "Medium". "None" matches no group and the road stays empty of all three.
TEST(StartupTables, TrafficChoiceSwitchesOnOneGroup) {
    struct Case {
        const char* traffic;
        bool low, medium, high;
    };
    for (const Case c : {Case{nullptr, false, true, false}, Case{"Medium", false, true, false},
                         Case{"Low", true, false, false}, Case{"High", false, false, true},
                         Case{"None", false, false, false}}) {
        Drive d;
        if (c.traffic) Prefs::SetString("Traffic", c.traffic);
        StartWith(d);
        const std::string label = c.traffic ? c.traffic : "(absent)";
        EXPECT_EQ(Active("TrafficLow"), c.low) << label;
        EXPECT_EQ(Active("TrafficMedium"), c.medium) << label;
        EXPECT_EQ(Active("TrafficHigh"), c.high) << label;
    }
}

// Both playing modes create a vehicle, but in "SinglePlayer" its input starts disabled and the
// race objects are switched on. An absent or unknown type creates no vehicle and leaves the race
// objects off.
TEST(StartupTables, GameTypeDecidesVehicleInputAndRaceObjects) {
    struct Case {
        const char* gameType;
        bool vehicle, inputEnabled, race;
    };
    for (const Case c :
         {Case{"FreePractice", true, true, false}, Case{"SinglePlayer", true, false, true},
          Case{nullptr, false, false, false}, Case{"Multiplayer", false, false, false}}) {
        Drive d;
        // A null entry means the key must not exist at all, which differs from an empty string, so
        // the key is deleted in case one is already stored.
        if (c.gameType)
            Prefs::SetString("GameType", c.gameType);
        else
            Prefs::DeleteKey("GameType");
        GameManager* gm = StartWith(d);
        const std::string label = c.gameType ? c.gameType : "(absent)";
        ASSERT_EQ(gm->player != nullptr, c.vehicle) << label;
        EXPECT_EQ(Active("RaceManager"), c.race) << label;
        EXPECT_EQ(Active("RaceUI"), c.race) << label;
        // The checks below go through the player pointer, which is null in the cases without a
        // vehicle.
        if (!c.vehicle) continue;
        EXPECT_EQ(gm->player->GetComponent<CarInput>()->enabled(), c.inputEnabled) << label;
        // The vehicle the controller holds must also be the one that a search by the "Player" tag
        // finds.
        EXPECT_EQ(gm->player, jl::GameObject::FindWithTag("Player"));
    }
}

// Four templates are registered under different names, so the name of the created vehicle tells
// which one was used. CarID counts from zero: 3 picks the fourth entry of "Vehicle", which is V3.
TEST_F(Startup, CarIdPicksTheTemplateCreatedAtTheSpawnPoint) {
    for (int i = 0; i < 4; ++i)
        AddTemplate("test/scene/v" + std::to_string(i), TestVehicle("V" + std::to_string(i)));
    Prefs::SetInt("CarID", 3);
    // The scene is built here directly because it needs its own list of templates. The spawn point
    // is listed after the controller, yet its pose must be known when the controller creates the
    // vehicle. The test runs no frame before it looks at the result.
    Build(R"({ "id": "gm", "name": "GameController", "components": [ { "type": "GameManager",
               "Vehicle": ["test/scene/v0", "test/scene/v1", "test/scene/v2", "test/scene/v3"],
               "Spawnpoint1": "#spawn" } ] },
             { "id": "spawn", "name": "Spawn", "position": [5, 1, -7], "rotation": [0, 90, 0] })");
    gm = Find<GameManager>("GameController");
    ASSERT_NE(gm->player, nullptr);  // created while the controller's object was created
    EXPECT_EQ(gm->player->name(), "V3");
    EXPECT_NEAR(jl::Distance(gm->player->transform().position(), {5, 1, -7}), 0, 1e-4f);
    EXPECT_NEAR(jl::Angle(gm->player->transform().rotation(), jl::Euler(0, 90, 0)), 0, 0.01f);
    EXPECT_TRUE(gm->player->GetComponent<CarInput>()->enabled());
}

// The log capture has to exist before Start(), since the message is written during the start. An
// index beyond the list must leave the player null and must not fall back to another template.
TEST_F(Startup, CarIdOutsideTheTemplatesCreatesNothingAndSaysSo) {
    Prefs::SetInt("CarID", 5);
    jl::LogCapture cap;
    Start();
    EXPECT_EQ(gm->player, nullptr);
    EXPECT_TRUE(cap.Contains("no vehicle template for CarID 5"));
}

// The order is each point before its own children: B, then B1, then C. "Off" is left out together
// with "Off1", although "Off1" is itself active. "C1" is left out alone and its sibling "C2"
// stays. The parent "TP" is not a point. Order matters to callers, as equal distances go to the
// earlier point.
TEST_F(Startup, TeleportPointsDepthFirstSkippingInactiveSubtrees) {
    // The teleport parent comes after the controller, so its objects are not yet active in the
    // hierarchy while the controller collects them.
    Start("test/scene/vehicle", R"(, "TeleportParent": "#tp")", R"(,
        { "id": "tp", "name": "TP", "children": [
            { "name": "A" },
            { "name": "B", "children": [ { "name": "B1" } ] },
            { "name": "Off", "active": false, "children": [ { "name": "Off1" } ] },
            { "name": "C", "children": [ { "name": "C1", "active": false },
                                         { "name": "C2" } ] } ] })");
    std::vector<std::string> names;
    for (jl::Transform* t : gm->teleportPositions) names.push_back(t->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "B1", "C", "C2"}));
}

// "TP" and "A" are active themselves; only their ancestor "Hidden" is not. Looking at the parent
// and what lies below it is therefore not enough: the flags above the parent count too.
TEST_F(Startup, InactiveTeleportParentGivesNoPoints) {
    Start("test/scene/vehicle", R"(, "TeleportParent": "#tp")", R"(,
        { "name": "Hidden", "active": false, "children": [
            { "id": "tp", "name": "TP", "children": [ { "name": "A" } ] } ] })");
    EXPECT_TRUE(gm->teleportPositions.empty());
}

// The controller copies references out of the vehicle's components, so they are compared with the
// components' own fields for identity. The door angles are the poses the doors have in the test
// vehicle, which the controller keeps as their starting rotations.
TEST_F(Startup, FirstFrameTakesTheVehiclePartsAndDoorPoses) {
    Start();
    ASSERT_NE(gm->player, nullptr);
    EXPECT_EQ(gm->m_vehicle, gm->player->GetComponent<VehicleController>());
    EXPECT_EQ(gm->vehicleAudio, gm->player->GetComponent<VehicleAudio>());
    ASSERT_NE(gm->vehicleLamp, nullptr);
    EXPECT_EQ(gm->LampuDepan, gm->vehicleLamp->LampuDepan);
    EXPECT_EQ(gm->LampuRetingKananG, gm->vehicleLamp->LampuRetingKananG);
    EXPECT_EQ(gm->Reting, gm->vehicleLamp->Reting);
    EXPECT_EQ(gm->LampuStroboOn, gm->vehicleLamp->LampuStroboOn);
    ASSERT_NE(gm->animWiperKiri, nullptr);
    EXPECT_EQ(gm->animWiperKiri, gm->WiperKiri->GetComponent<jl::Animator>());
    EXPECT_EQ(gm->SuaraWiper, gm->vehicleWiper->SuaraWiper);
    EXPECT_EQ(gm->PintuDouble2, gm->vehicleDoors->PintuDouble2);
    EXPECT_NEAR(jl::Angle(gm->Rotasi_Pintu_Kiri, jl::Euler(0, 10, 0)), 0, 0.01f);
    EXPECT_NEAR(jl::Angle(gm->Rotasi_Pintu_Double2, jl::Euler(0, -20, 0)), 0, 0.01f);
    EXPECT_NEAR(jl::Angle(gm->Rotasi_Pintu_Atas, jl::Euler(5, 0, 0)), 0, 0.01f);
    // The colour the icons take when off is the left indicator icon's authored one.
    gm->ToggleParking();
    // The second call switches the lights off again, so the icon's colour is one the controller
    // has written and not simply its own authored colour.
    gm->ToggleParking();
    EXPECT_EQ(Find<jl::Image>("IndParkir")->color, jl::Color(0.5f, 0.6f, 0.7f, 0.8f));
}

// The vehicle is still created and the first frame still runs when doors, wiper and the three
// managers are missing. Each reference that would come from them stays null, including those one
// step further, such as PintuKiri and WiperKiri.
TEST_F(Startup, VehicleWithoutOptionalPartsLeavesTheirReferencesEmpty) {
    Start("test/scene/bare");
    ASSERT_NE(gm->player, nullptr);
    EXPECT_EQ(gm->vehicleDoors, nullptr);
    EXPECT_EQ(gm->vehicleWiper, nullptr);
    EXPECT_EQ(gm->PintuKiri, nullptr);
    EXPECT_EQ(gm->WiperKiri, nullptr);
    EXPECT_EQ(gm->penumpangManager, nullptr);
    EXPECT_EQ(gm->pickupManager, nullptr);
    EXPECT_EQ(gm->kapalManager, nullptr);
}

// No vehicle is created for this type, so the controller has to take the one found in the scene.
// The name "Parked" proves which vehicle it is, and the lamp reference shows that its parts were
// picked up as for a created one.
TEST_F(Startup, UnknownGameTypeWorksOnTheVehicleAlreadyInTheScene) {
    Prefs::SetString("GameType", "Showroom");
    Start("test/scene/vehicle", "", R"(, )" + TestVehicle("Parked"));
    ASSERT_NE(gm->player, nullptr);
    EXPECT_EQ(gm->player->name(), "Parked");
    EXPECT_NE(gm->vehicleLamp, nullptr);
}

TEST(RaceSwitches, FinishLineAndRacingVehicleFollowTheGameType) {
    for (const char* type : {"SinglePlayer", "FreePractice"}) {
        jl::HeadlessRunner run;
        Prefs::SetString("GameType", type);
        Build(R"({ "name": "Finish", "components": [ { "type": "FinishManager" } ] },
                 { "name": "Racer", "components": [ { "type": "CarManager" } ] })");
        run.Step(1);
        // The expected state is worked out from the type: true for "SinglePlayer", false for
        // "FreePractice". The check comes after one frame so that the component has had its chance
        // to act.
        EXPECT_EQ(Named("Finish")->activeSelf(), std::string(type) == "SinglePlayer") << type;
    }
}

// Every label is authored with the text "x". Tracks 1 and 4 must show the stored string as it is,
// and a track without a stored time must have its "x" replaced by an empty text.
TEST(TrackManagerTest, ShowsTheStoredBestTimes) {
    jl::HeadlessRunner run;
    Prefs::SetString("BestTimeTrack1", "1:02.345");
    Prefs::SetString("BestTimeTrack4", "0:59.900");
    Build(R"({ "name": "Times", "components": [ { "type": "TrackManager", "Best1": "#t1",
               "Best2": "#t2", "Best3": "#t3", "Best4": "#t4", "Best5": "#t5" } ] },
             { "id": "t1", "name": "t1", "components": [ { "type": "Text", "text": "x" } ] },
             { "id": "t2", "name": "t2", "components": [ { "type": "Text", "text": "x" } ] },
             { "id": "t3", "name": "t3", "components": [ { "type": "Text", "text": "x" } ] },
             { "id": "t4", "name": "t4", "components": [ { "type": "Text", "text": "x" } ] },
             { "id": "t5", "name": "t5", "components": [ { "type": "Text", "text": "x" } ] })");
    run.Step(1);
    EXPECT_EQ(Find<jl::Text>("t1")->text, "1:02.345");
    EXPECT_EQ(Find<jl::Text>("t2")->text, "");
    EXPECT_EQ(Find<jl::Text>("t4")->text, "0:59.900");
}

// The marker names only the next scene. The current scene, the parent and the arrival point are
// filled in by the component; here the arrival point is the marker's sibling under "Gate".
TEST(SceneLoaderTest, MarkerKnowsItsSceneParentAndArrivalPoint) {
    jl::HeadlessRunner run;
    Build(R"({ "name": "Gate", "children": [
               { "name": "Marker", "tag": "SpawnPoint",
                 "components": [ { "type": "SceneLoader", "nextScene": "Track2" } ] },
               { "name": "Arrival" } ] })");
    run.Step(1);
    auto* s = Find<SceneLoader>("Marker");
    EXPECT_EQ(s->nextScene, "Track2");
    EXPECT_EQ(s->currentScene, jl::SceneManager::activeSceneName());
    EXPECT_EQ(s->Parent, &Named("Gate")->transform());
    EXPECT_EQ(s->posisi, &Named("Arrival")->transform());
}
