// The advert plugin: an interstitial advert and a rewarded video, each loaded by unit identifier,
// queried for readiness and shown; rewarded-video events go to registered handlers.
//
// Events are delivered on the plugin's own thread, never on the main thread: a handler may only
// set atomic flags, write the settings store, call the wallet and log. It must not touch scene
// objects, nor add or remove handlers.
//
// Modes (jalan --ads): "off" never has an advert ready; "instant" shows a video as its full event
// sequence at once; "house" (the default) covers the screen with the game's own advert, a
// countdown and a close button, and rewards only a video watched to the end.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace jl {

enum class AdvertMode { Off, Instant, House };

class Adverts {
public:
    // Rewarded-video event names, in the order a watched video sends them.
    static constexpr std::string_view kLoaded = "onRewardedVideoAdLoaded";
    static constexpr std::string_view kFailedToLoad = "onRewardedVideoAdFailedToLoad";
    static constexpr std::string_view kOpened = "onRewardedVideoAdOpened";
    static constexpr std::string_view kRewarded = "onRewardedVideoAdRewarded";
    static constexpr std::string_view kCompleted = "onRewardedVideoAdCompleted";
    static constexpr std::string_view kClosed = "onRewardedVideoAdClosed";

    using Handler = std::function<void(const std::string& eventName, const std::string& msg)>;

    static void LoadInterstitial(const std::string& unitId);
    static bool IsInterstitialReady();
    static void ShowInterstitial();  // ignored when none is ready; a shown advert is used up

    static void LoadRewardedVideo(const std::string& unitId);
    static bool IsRewardedVideoReady();
    static void ShowRewardedVideo();  // ignored when none is ready; a shown video is used up

    // Returns an id for removal. Removing waits for a delivery in progress, so after it returns
    // the handler is never called again and its owner may go.
    static int AddRewardedVideoEventHandler(Handler handler);
    static void RemoveRewardedVideoEventHandler(int id);

    static void SetMode(AdvertMode mode);
    static bool SetMode(std::string_view name);  // "off", "instant", "house"; false if unknown
    static AdvertMode mode();

    // The house advert on screen, for tests and the HUD: seconds left until the reward (0 once
    // earned) and the close button.
    static bool isShowing();
    static float secondsLeft();
    static void CloseShowing();

    // Blocks until the plugin thread has delivered every event asked for so far (tests).
    static void WaitIdle();
};

}  // namespace jl
