/*
 * Fills the five labels once at Start from the stored best times, counting tracks from 1: Best1
 * gets the entry for "Track1", Best5 that for "Track5". Labels left unset are skipped.
 */
#include "scene/track_manager.h"

#include <string>

#include "platform/prefs.h"
#include "platform/reflect.h"
#include "settings/settings.h"

void TrackManager::Start() {
    jl::Text* texts[] = {Best1, Best2, Best3, Best4, Best5};
    for (int i = 0; i < 5; ++i)
        if (texts[i])
            texts[i]->text = jl::Prefs::GetString(settings::BestTimeKey("Track" + std::to_string(i + 1)));
}

void TrackManager::Reflect(jl::TypeBuilder<TrackManager>& b) {
    b.Field("Best1", &TrackManager::Best1)
        .Field("Best2", &TrackManager::Best2)
        .Field("Best3", &TrackManager::Best3)
        .Field("Best4", &TrackManager::Best4)
        .Field("Best5", &TrackManager::Best5);
}
JL_REGISTER(TrackManager)
