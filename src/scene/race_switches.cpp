/*
 * Asks the settings for the game type in each component's Start and enables components or shows
 * and hides whole objects to match. Nothing here looks again afterwards, so a later change of game
 * type has no effect on objects already started.
 */
#include "scene/race_switches.h"

#include "platform/reflect.h"
#include "settings/settings.h"

namespace {

// The racing package's components, found by name so a build without it still runs.
jl::Component* ComponentNamed(const jl::GameObject& o, std::string_view typeName) {
    const jl::TypeInfo* type = jl::TypeInfo::Find(typeName);
    return type ? o.GetComponent(*type) : nullptr;
}

}  // namespace

bool IsRace() {
    return settings::Game() == GameType::SinglePlayer;
}

void CarManager::Start() {
    statistics = ComponentNamed(gameObject(), "LapStatistics");
    progressTracker = ComponentNamed(gameObject(), "ProgressTracker");
    // Outside a race both components keep the enabled state they came with; nothing here turns
    // them off.
    if (!IsRace()) return;
    if (statistics) statistics->SetEnabled(true);
    if (progressTracker) progressTracker->SetEnabled(true);
}

void CarManager::Reflect(jl::TypeBuilder<CarManager>& b) {}
JL_REGISTER(CarManager)

void FinishManager::Start() {
    gameObject().SetActive(IsRace());
}

void FinishManager::Reflect(jl::TypeBuilder<FinishManager>& b) {}
JL_REGISTER(FinishManager)

void FreeDriveOnly::Start() {
    gameObject().SetActive(!IsRace());
}

void FreeDriveOnly::Reflect(jl::TypeBuilder<FreeDriveOnly>& b) {}
JL_REGISTER(FreeDriveOnly)
