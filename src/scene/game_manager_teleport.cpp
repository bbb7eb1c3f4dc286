// GameManager: the teleport to the nearest teleport point, paid with money or with a rewarded
// video, the advert events, and the maker's pages.
#include <limits>

#include "platform/adverts.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "scene/config.h"
#include "scene/game_manager.h"
#include "scene/keuangan.h"

namespace {
constexpr int kTeleportPrice = 1000;
}

// Compares squared distances, which order the points as true distances would and need no square
// root. Squares of 25, 9 and 4 pick the third point. Without a player, or with an empty list, the
// result is whatever closestPosition already held, possibly null, so TeleportMove tests it.
jl::Transform* GameManager::GetClosestTeleportPosition() {
    if (!player) return closestPosition;
    const jl::Vec3 from = player->transform().position();
    float best = std::numeric_limits<float>::infinity();
    for (jl::Transform* point : teleportPositions) {
        const float d = jl::SqrDistance(point->position(), from);
        if (d < best) {  // ties keep the earlier point
            closestPosition = point;
            best = d;
        }
    }
    return closestPosition;
}

void GameManager::TeleportMove() {
    jl::Transform* point = GetClosestTeleportPosition();
    if (!point || !player) return;
    player->transform().SetPositionAndRotation(point->position(), point->rotation());
    if (auto* body = player->GetComponent<jl::Rigidbody>()) {
        // Setting the transform leaves the body's motion as it was; without these two resets the
        // vehicle would arrive still moving and spinning.
        body->SetVelocity(jl::Vec3(0));
        body->SetAngularVelocity(jl::Vec3(0));
    }
}

void GameManager::teleportPlayerPay() {
    if (teleportPositions.empty()) {
        // Nowhere to go: charging would take the money for nothing.
        jl::LogWarning("teleport: this scene has no teleport point");
        return;
    }
    // A balance of exactly 1000 is enough, since 1000 < 1000 is false; at 999 the shop opens and
    // nothing is charged.
    if (jl::Prefs::GetInt("Currency") < kTeleportPrice) {
        if (Shop) Shop->SetActive(true);
        return;
    }
    Keuangan::DeductCurrency(kTeleportPrice);
    TeleportMove();
}

void GameManager::teleportPlayer() {
    if (teleportPositions.empty()) {
        jl::LogWarning("teleport: this scene has no teleport point");
        return;
    }
    // Only starts the video and moves nothing. The outcome comes back through
    // onRewardedVideoEvent; with no video ready, the call ends silently.
    if (jl::Adverts::IsRewardedVideoReady()) jl::Adverts::ShowRewardedVideo();
}

void GameManager::onRewardedVideoEvent(const std::string& eventName, const std::string& msg) {
    jl::LogInfo("rewarded video event {}: {}", eventName, msg);
    if (eventName == jl::Adverts::kRewarded) rewarded = true;
    // Separate from the reward: a video closed early sets reload but leaves rewarded as it was.
    if (eventName == jl::Adverts::kCompleted || eventName == jl::Adverts::kClosed) reload = true;
}

void GameManager::TombolInstagram() {
    jl::Application::OpenURL(Config::InstagramPage);
}

void GameManager::TombolYoutube() {
    jl::Application::OpenURL(Config::YoutubeChannel);
}
