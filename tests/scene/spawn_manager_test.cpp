// The vehicle's scene-change sensor.
#include "scene/spawn_manager.h"

#include <gtest/gtest.h>

#include "drive_test_util.h"
#include "engine/engine.h"
#include "input/car_input.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "scene/scene_loader.h"
#include "race/race_controller.h"
#include "traffic/traffic_test_util.h"

namespace {

TEST(SpawnManagerSensor, NotesTheMarkerAndLowersItOutOfReach) {
    jl::HeadlessRunner run;
    auto roots = traffictest::Build({
        R"({"name": "Gerbang", "children": [
            {"name": "Tanda", "tag": "SpawnPoint", "position": [0, 1, 10],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 3, 2]},
                            {"type": "SceneLoader", "nextScene": "NoSuchScene"}]},
            {"name": "Muncul", "position": [0, 0, 30]}]})",
        R"({"name": "Vehicle", "tag": "Player", "position": [0, 1, 0], "components": [
            {"type": "Rigidbody", "isKinematic": true},
            {"type": "BoxCollider", "size": [2, 1.5, 4]},
            {"type": "SpawnManager"}]})",
        R"({"name": "Other", "tag": "Untagged", "position": [20, 1, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]})"});
    jl::GameObject* marker = &roots[0]->transform().GetChild(0)->gameObject();
    jl::GameObject* vehicle = roots[1];
    SpawnManager* sensor = vehicle->GetComponent<SpawnManager>();
    run.Step(2);
    EXPECT_EQ(sensor->Tanda, nullptr);
    vehicle->transform().SetPosition({20, 1, 0});  // an untagged volume is ignored
    run.Step(2);
    EXPECT_EQ(sensor->Tanda, nullptr);
    EXPECT_FALSE(sensor->loadingScene);
    vehicle->transform().SetPosition({0, 1, 9});
    for (int i = 0; i < 10 && !sensor->Tanda; ++i) run.Step();
    ASSERT_EQ(sensor->Tanda, marker);
    EXPECT_EQ(sensor->nextScene, "NoSuchScene");
    EXPECT_EQ(sensor->currentScene, marker->GetComponent<SceneLoader>()->currentScene);
    EXPECT_EQ(sensor->posisi, roots[0]->transform().GetChild(1));
    EXPECT_NEAR(marker->transform().position().y, -9, 1e-4f);
    // Lowered 10 m, the marker leaves the vehicle's reach: the contact ends.
    bool seenLoading = sensor->loadingScene;
    for (int i = 0; i < 10 && sensor->loadingScene; ++i) run.Step();
    EXPECT_TRUE(seenLoading);
    EXPECT_FALSE(sensor->loadingScene);
    EXPECT_NEAR(marker->transform().position().y, -9, 1e-4f);  // moved once, never back
}

// Two scenes joined by gates (assets/scenes/GateTestA.json and GateTestB.json): driving into A's
// gate goes on in B, the vehicle standing at B's gate back, turned as that gate's place is.
TEST(SceneGates, DrivingThroughAGateGoesOnInTheOtherSceneAtItsGateBack) {
    jl::HeadlessRunner run;
    SpawnManager::arrivingFrom.clear();
    ASSERT_TRUE(run.LoadScene("GateTestA"));
    jl::GameObject* vehicle = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(vehicle, nullptr);
    vehicle->transform().SetPosition({0, 1, 9.5f});
    for (int i = 0; i < 20 && jl::SceneManager::activeSceneName() != "GateTestB"; ++i) run.Step();
    ASSERT_EQ(jl::SceneManager::activeSceneName(), "GateTestB");
    run.Step(2);
    vehicle = jl::GameObject::FindWithTag("Player");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_LT(jl::Distance(vehicle->transform().position(), {50, 0.5f, 60}), 1e-3f);
    EXPECT_NEAR(jl::Dot(vehicle->transform().forward(), {1, 0, 0}), 1, 1e-4f);
    EXPECT_TRUE(SpawnManager::arrivingFrom.empty());
    // A scene entered any other way keeps its own start.
    ASSERT_TRUE(run.LoadScene("GateTestB"));
    run.Step(2);
    EXPECT_LT(jl::Distance(jl::GameObject::FindWithTag("Player")->transform().position(),
                           {0, 1, 0}),
              1e-3f);
}

// The real scenes: the town's gate on the coast road leads to the coastal track, whose gate by
// the right-hand wall leads back; each crossing lands the car at the far gate's place, in a free
// drive. Rows run in order, each from where the one before left the car.
struct Crossing {
    const char* from;
    const char* gate;  // the gate driven into
    const char* to;
    const char* back;  // the gate there that leads back, whose second child is the arrival place
};

jl::GameObject* Child(const char* gate, int i) {
    jl::GameObject* root = jl::test::Named(gate);
    return root && root->transform().childCount() > i ? &root->transform().GetChild(i)->gameObject()
                                                      : nullptr;
}

void ExpectFreeDrive(jl::GameObject& player, const char* scene) {
    EXPECT_EQ(jl::Prefs::GetString("GameType"), "FreePractice") << scene;
    EXPECT_TRUE(player.GetComponent<CarInput>()->enabled()) << scene;
    if (jl::GameObject* race = jl::GameObject::Find("RaceManager")) {
        EXPECT_FALSE(race->activeSelf()) << scene;
        EXPECT_EQ(race->GetComponent<RaceController>()->state, RaceState::Grid) << scene;
    }
    if (jl::GameObject* ui = jl::GameObject::Find("RaceUI")) {
        EXPECT_FALSE(ui->activeSelf()) << scene;
    }
}

TEST(SceneGates, TheTownAndTheCoastalTrackAreJoinedByGatesBothWays) {
    jl::HeadlessRunner run(1.0f / 50);
    drive_test::ResetGameState();
    SpawnManager::arrivingFrom.clear();
    jl::Prefs::SetString("GameType", "FreePractice");  // the town, as its menu card starts it
    ASSERT_TRUE(run.LoadScene("Drive"));
    run.Step(2);
    // Whatever the store says of the last drive, a gate leads to a free drive, not a race.
    jl::Prefs::SetString("GameType", "SinglePlayer");
    const Crossing crossings[] = {{"Drive", "GerbangSirkuit", "Track2", "GerbangKota"},
                                  {"Track2", "GerbangKota", "Drive", "GerbangSirkuit"}};
    for (const Crossing& c : crossings) {
        SCOPED_TRACE(c.gate);
        ASSERT_EQ(jl::SceneManager::activeSceneName(), c.from);
        jl::GameObject* player = jl::GameObject::FindWithTag("Player");
        jl::GameObject* marker = Child(c.gate, 0);
        ASSERT_TRUE(player && marker);
        ASSERT_TRUE(marker->activeInHierarchy());
        // The car rolls in through the way in: from 4 m before the marker, at walking pace.
        const jl::Vec3 in = marker->transform().forward();
        player->transform().SetPositionAndRotation(
            marker->transform().position() - in * 4.0f + jl::Vec3(0, -0.5f, 0),
            marker->transform().rotation());
        player->GetComponent<jl::Rigidbody>()->SetVelocity(in * 4.0f);
        for (int i = 0; i < 100 && jl::SceneManager::activeSceneName() == c.from; ++i) run.Step();
        ASSERT_EQ(jl::SceneManager::activeSceneName(), c.to);
        run.Step(5);
        player = jl::GameObject::FindWithTag("Player");
        const jl::GameObject* place = Child(c.back, 1);
        ASSERT_TRUE(player && place);
        EXPECT_LT(jl::Distance(player->transform().position(), place->transform().position()), 0.6f);
        EXPECT_GT(jl::Dot(player->transform().forward(), place->transform().forward()), 0.99f);
        EXPECT_TRUE(SpawnManager::arrivingFrom.empty());
        ExpectFreeDrive(*player, c.to);
        // Standing at the place, the car is clear of the gate back: it stays in this scene.
        run.StepSeconds(1);
        EXPECT_EQ(jl::SceneManager::activeSceneName(), c.to);
    }
}

// In a race the track's gate is not there: the car racing along the wall stays on the track.
TEST(SceneGates, TheTracksGateIsAbsentInARace) {
    jl::HeadlessRunner run(1.0f / 50);
    drive_test::ResetGameState();
    jl::Prefs::SetString("GameType", "SinglePlayer");
    ASSERT_TRUE(run.LoadScene("Track2"));
    run.Step(2);
    ASSERT_NE(jl::test::Named("GerbangKota"), nullptr);
    EXPECT_FALSE(jl::test::Named("GerbangKota")->activeSelf());
    EXPECT_TRUE(jl::GameObject::Find("RaceManager")->activeSelf());
}

}  // namespace
