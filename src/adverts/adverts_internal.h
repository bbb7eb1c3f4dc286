// Shared by the advert plugin's core and its house-advert screen.
#pragma once

#include <string>
#include <string_view>

namespace jl::adverts_internal {

void PostVideoEvent(std::string_view name, const std::string& msg);
std::string VideoUnit();

// The house advert's screen (main thread).
void ShowHouse(bool rewardedVideo);
void HideHouse();

}  // namespace jl::adverts_internal
