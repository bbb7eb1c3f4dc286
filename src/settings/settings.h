// Every key of the settings store, named once: its type, what an absent key reads as, and what it
// means (`jalan prefs keys` prints this table). The menu writes the choices, the scenes read them.
//
//   if (settings::Scheme() == ControlScheme::Tilt) ...       // "Setir", parsed once per change
//   jl::Prefs::SetInt(settings::CarOwnedKey(2), settings::kOwned);
//
// The typed reads cost an integer comparison while the store is unchanged, so the per-step code
// may read them every step and still sees a changed setting at once.
#pragma once

#include <span>
#include <string>
#include <string_view>

// "Setir": how the player steers. Other: a value the game does not know (the HUD stays as
// authored, steering falls back to the buttons).
enum class ControlScheme { Tombol, Tilt, Setir, Other };
// "Graphic" and "Traffic".
enum class Level { Low, Medium, High, Other };
// "GameType".
enum class GameType { None, FreePractice, SinglePlayer, Other };

namespace settings {

enum class Type { Int, Float, String };

struct Key {
    // The key, or its pattern: <car> is a car index in decimal, <kind> a body-kit kind
    // ("FrontBumper", "RearBumper", "SideSkirt", "Rims", "Spoiler"), <n> an alternative number,
    // <track> the scene name of a track.
    std::string_view pattern;
    Type type;
    std::string_view absent;  // what an absent key reads as
    std::string_view meaning;
};
std::span<const Key> Keys();
// The entry whose pattern the key fits, or null.
const Key* Find(std::string_view key);

inline constexpr int kOwned = 3;  // the owned-and-done marker of "Car<car>", "FirstRun", kits

inline constexpr std::string_view kCurrency = "Currency";
inline constexpr std::string_view kScheme = "Setir";
inline constexpr std::string_view kGraphic = "Graphic";
inline constexpr std::string_view kTraffic = "Traffic";
inline constexpr std::string_view kGameType = "GameType";
inline constexpr std::string_view kTrack = "Track";
inline constexpr std::string_view kFirstRun = "FirstRun";
inline constexpr std::string_view kCarId = "CarID";
inline constexpr std::string_view kFolderMp3 = "FolderMP3";
inline constexpr std::string_view kLastMp3 = "LastMP3";
inline constexpr std::string_view kGallery = "Gallery";
// The settings screen's: sound, screen and steering (read through the typed reads below).
inline constexpr std::string_view kVolumeMaster = "VolumeMaster";
inline constexpr std::string_view kVolumeMusic = "VolumeMusic";
inline constexpr std::string_view kVolumeEffects = "VolumeEffects";
inline constexpr std::string_view kFullScreen = "FullScreen";
inline constexpr std::string_view kVsync = "VSync";
inline constexpr std::string_view kShowFps = "ShowFps";
inline constexpr std::string_view kSteerSensitivity = "SteerSensitivity";
inline constexpr std::string_view kSteerDeadZone = "SteerDeadZone";
inline constexpr std::string_view kTiltCentre = "TiltCentre";
inline constexpr float kMinSensitivity = 0.5f, kMaxSensitivity = 2.0f;  // of SteerSensitivity
inline constexpr float kMaxDeadZone = 0.5f;                              // of SteerDeadZone
inline constexpr std::string_view kTimeOfDay = "Waktu";

std::string CarOwnedKey(int car);                                   // "Car<car>"
std::string LiveryKey(int car);                                     // "Livery<car>"
std::string GalleryPictureKey(int car);                             // "Gambar<car>"
std::string KitOwnedKey(int car, std::string_view kind, int n);     // "<car><kind><n>"
std::string KitFittedKey(int car, std::string_view kind);           // "<car><kind>ID"
std::string CamberKey(std::string_view wheel, int car);  // "Camber<wheel><car>", wheel "FL"…"RR"
std::string AirSusKey(int car);                                     // "AirSus<car>"
std::string BestTimeKey(std::string_view track);                    // "BestTime<track>"
std::string BestTimeFloatKey(std::string_view track);               // "BestTimeFloat<track>"
std::string KeyBindingKey(std::string_view action);                 // "BindKey<action>"
std::string PadBindingKey(std::string_view action);                 // "BindPad<action>"

// Typed reads of the menu's choices (absent: Tombol, Medium, Medium, None).
ControlScheme Scheme();
Level Graphics();
Level TrafficLevel();
GameType Game();
// The stored words of the choices, for the menu's writes.
// The settings screen's choices, absent or unreadable values as their defaults and each kept in
// its range: volumes 0…1 (absent 1), full screen (absent off), vertical sync (absent on), the
// frame-rate counter (absent off), steering sensitivity 0.5…2 (absent 1), dead zone 0…0.5
// (absent 0), the tilt's centre −45…45 degrees of roll (absent 0).
float MasterVolume();
float MusicVolume();
float EffectsVolume();
bool FullScreen();
bool Vsync();
bool ShowFps();
float SteerSensitivity();
float SteerDeadZone();
float TiltCentre();
std::string_view Name(ControlScheme scheme);
std::string_view Name(Level level);
std::string_view Name(GameType type);

}  // namespace settings
