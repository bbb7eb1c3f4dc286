/*
 * Stores gameType as the saved game type on Awake, but only when none is saved yet, so an earlier
 * choice survives.
 */
#include "scene/default_game_type.h"

#include "platform/prefs.h"
#include "platform/reflect.h"
#include "settings/settings.h"

void DefaultGameType::Awake() {
    const std::string key(settings::kGameType);
    if (!jl::Prefs::HasKey(key)) jl::Prefs::SetString(key, gameType);
}

void DefaultGameType::Reflect(jl::TypeBuilder<DefaultGameType>& b) {
    b.Field("gameType", &DefaultGameType::gameType);
}
JL_REGISTER(DefaultGameType)
