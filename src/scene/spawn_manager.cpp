/*
 * Copies the touched marker's data, then changes scene if the marker names one that exists. The
 * name of the scene being left stays in a static, which outlives this component, for
 * SceneLoader::Start to read in the next scene.
 */
#include "scene/spawn_manager.h"

#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/scenes.h"
#include "scene/scene_loader.h"
#include "settings/settings.h"

void SpawnManager::Reflect(jl::TypeBuilder<SpawnManager>& b) {
    b.Field("currentScene", &SpawnManager::currentScene)
        .Field("nextScene", &SpawnManager::nextScene)
        .Field("posisi", &SpawnManager::posisi)
        .Field("Tanda", &SpawnManager::Tanda)
        .Field("loadingScene", &SpawnManager::loadingScene);
}
JL_REGISTER(SpawnManager)

std::string SpawnManager::arrivingFrom;

void SpawnManager::OnTriggerEnter(jl::Collider& other) {
    if (!other.CompareTag("SpawnPoint")) return;
    Tanda = &other.gameObject();
    if (const SceneLoader* marker = Tanda->GetComponent<SceneLoader>()) {
        currentScene = marker->currentScene;
        nextScene = marker->nextScene;
        posisi = marker->posisi;
    }
    // Set for a marker that leads nowhere too, so it means a marker was touched, not that a load
    // has begun.
    loadingScene = true;
    Tanda->transform().Translate(jl::Vec3(0, -10, 0), jl::Space::Self);
    if (!nextScene.empty() && jl::SceneManager::Exists(nextScene)) {
        // Driving from A to B stores "A"; in B, the marker whose nextScene is "A" then takes the
        // vehicle.
        arrivingFrom = currentScene;
        // A gate leads to a free drive: a track reached through one has no race to run.
        jl::Prefs::SetString(std::string(settings::kGameType),
                             std::string(settings::Name(GameType::FreePractice)));
        jl::SceneManager::LoadScene(nextScene);
    }
}

void SpawnManager::OnTriggerExit(jl::Collider& other) {
    if (other.CompareTag("SpawnPoint")) loadingScene = false;
}
