/*
 * Each marker notes its own scene and its place at Start, then checks whether the player has just
 * come from the scene it leads to. The static SpawnManager::arrivingFrom carries that fact across
 * the scene change.
 */
#include "scene/scene_loader.h"

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scenes.h"
#include "scene/spawn_manager.h"

namespace {
// A vehicle that came through the other scene's gate to here appears at this gate's place.
void Arrive(const std::string& gateLeadsTo, const jl::Transform* place) {
    // The empty test matters: a marker without a nextScene would otherwise equal an empty
    // arrivingFrom and pull the player to it.
    if (SpawnManager::arrivingFrom.empty() || SpawnManager::arrivingFrom != gateLeadsTo) return;
    jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    if (!place || !player) return;
    // Cleared once used, so a second marker leading to the same scene does not move the player
    // again.
    SpawnManager::arrivingFrom.clear();
    player->transform().SetPositionAndRotation(place->position(), place->rotation());
    if (jl::Rigidbody* body = player->GetComponent<jl::Rigidbody>()) {
        body->SetVelocity(jl::Vec3(0));
        body->SetAngularVelocity(jl::Vec3(0));
    }
}
}  // namespace

void SceneLoader::Start() {
    currentScene = jl::SceneManager::activeSceneName();
    Parent = transform().parent();
    posisi = Parent ? Parent->GetChild(1) : nullptr;
    Arrive(nextScene, posisi);
}

void SceneLoader::Reflect(jl::TypeBuilder<SceneLoader>& b) {
    b.Field("currentScene", &SceneLoader::currentScene)
        .Field("nextScene", &SceneLoader::nextScene)
        .Field("posisi", &SceneLoader::posisi)
        .Field("Parent", &SceneLoader::Parent);
}
JL_REGISTER(SceneLoader)
