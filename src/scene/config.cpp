#include "scene/config.h"

// Placeholders until the publisher account exists; the house advert mode ignores them.
std::string Config::Interstitial = "pub-korastudio-jalan/1001";
std::string Config::VideoRewarded = "pub-korastudio-jalan/1002";
float Config::InterstitialMinutes = 3;

std::string Config::InstagramPage = "https://korastudio.example/instagram";
std::string Config::YoutubeChannel = "https://korastudio.example/youtube";
std::string Config::DeveloperPage = "https://korastudio.example/developer";
std::string Config::StorePage = "https://korastudio.example/jalan";
std::string Config::StoreDetails = "https://korastudio.example/store/details?id=";
