// The vehicle's scene-change sensor.
#include "scene/spawn_manager.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "scene/scene_loader.h"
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

}  // namespace
