#include "scene/interstitial.h"

#include "platform/adverts.h"
#include "platform/time.h"
#include "scene/config.h"

namespace interstitial {
namespace {
bool g_shown = false;
float g_shownAt = 0;  // unscaled seconds of the engine that showed it
}  // namespace

bool ShowWhenDue() {
    const float now = jl::Time::unscaledTime();
    // An earlier time than the last showing is a new engine's clock: nothing recent was shown.
    const bool recent =
        g_shown && now >= g_shownAt && now - g_shownAt < Config::InterstitialMinutes * 60;
    if (recent || !jl::Adverts::IsInterstitialReady()) return false;
    jl::Adverts::ShowInterstitial();
    g_shown = true;
    g_shownAt = now;
    return true;
}

void Forget() {
    g_shown = false;
}

}  // namespace interstitial
