/*
 * Supplies a game type at Awake only where the store has none, so a choice saved earlier is kept,
 * and passes the scene name given to SceneSwitch on to the scene manager.
 */
#include "scene/menu_stand_in.h"

#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/scenes.h"
#include "settings/settings.h"

void DefaultGameType::Awake() {
    const std::string key(settings::kGameType);
    if (!jl::Prefs::HasKey(key)) jl::Prefs::SetString(key, gameType);
}

void DefaultGameType::Reflect(jl::TypeBuilder<DefaultGameType>& b) {
    b.Field("gameType", &DefaultGameType::gameType);
}
JL_REGISTER(DefaultGameType)

void SceneSwitch::Load(std::string scene) {
    jl::SceneManager::LoadScene(scene);
}

void SceneSwitch::Reflect(jl::TypeBuilder<SceneSwitch>& b) {
    b.Method("Load", &SceneSwitch::Load);
}
JL_REGISTER(SceneSwitch)
