// Settings of the build: advert unit identifiers and the addresses the game opens.
#pragma once

#include <string>

class Config {
public:
    // Advert units, each "<publisher>/<unit>".
    static std::string Interstitial;
    static std::string VideoRewarded;
    // At most one interstitial in this many minutes (leaving a drive, a race, the garage).
    static float InterstitialMinutes;

    // The maker's pages and the game's own store page.
    static std::string InstagramPage;
    static std::string YoutubeChannel;
    static std::string DeveloperPage;
    static std::string StorePage;
    // The store's details page of an app, followed by its package identifier.
    static std::string StoreDetails;
};
