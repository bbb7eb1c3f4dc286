#include "scene/scene_loader.h"

#include "platform/reflect.h"
#include "platform/scenes.h"

void SceneLoader::Start() {
    currentScene = jl::SceneManager::activeSceneName();
    Parent = transform().parent();
    posisi = Parent ? Parent->GetChild(1) : nullptr;
}

void SceneLoader::Reflect(jl::TypeBuilder<SceneLoader>& b) {
    b.Field("currentScene", &SceneLoader::currentScene)
        .Field("nextScene", &SceneLoader::nextScene)
        .Field("posisi", &SceneLoader::posisi)
        .Field("Parent", &SceneLoader::Parent);
}
JL_REGISTER(SceneLoader)
