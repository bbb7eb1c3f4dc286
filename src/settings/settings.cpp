/*
 * Holds the table of settings keys with their types and defaults, matches concrete keys against
 * its patterns, builds the keys that carry a car, kit part, track or action, and serves the menu's
 * choices as typed values. The typed getters all go through Current(), which keeps one parsed copy
 * and refreshes it from jl::Prefs when the store's generation number has moved. Stored words
 * become enums through Parse, and the Name overloads turn enums back into the same words from the
 * same arrays. The builders and the table's patterns must agree, or Find will not recognise a key
 * that was built here.
 */
#include "settings/settings.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/prefs.h"

namespace settings {
namespace {

// Order matters because Find returns the first fit: "BestTimeFloat<track>" must stand before
// "BestTime<track>", which would otherwise claim those keys as a track whose name starts with
// "Float".
constexpr std::array kKeys = {
    Key{"Currency", Type::Int, "0", "the money balance (a new store starts with 10000)"},
    Key{"Setir", Type::String, "", "control scheme: Tombol (buttons), Tilt or Setir (wheel)"},
    Key{"Graphic", Type::String, "", "graphics level: Low, Medium or High"},
    Key{"Traffic", Type::String, "", "traffic level: Low, Medium or High"},
    Key{"GameType", Type::String, "", "FreePractice or SinglePlayer (a race)"},
    Key{"Track", Type::String, "", "scene name of the drive chosen in the menu"},
    Key{"BestTimeFloat<track>", Type::Float, "0", "best lap of a track, seconds"},
    Key{"BestTime<track>", Type::String, "", "best lap of a track, as shown"},
    Key{"FirstRun", Type::Int, "0", "3 once the first start has set the defaults"},
    Key{"CarID", Type::Int, "0", "car index of the chosen vehicle"},
    Key{"Car<car>", Type::Int, "0", "3 when the car is owned"},
    Key{"Livery<car>", Type::Int, "0", "livery number of the car"},
    Key{"Gambar<car>", Type::String, "", "device path of the car's gallery livery"},
    Key{"<car><kind>ID", Type::Int, "0", "fitted alternative of a body-kit kind"},
    Key{"<car><kind><n>", Type::Int, "0", "3 when that body-kit alternative is owned"},
    Key{"CamberFL<car>", Type::Float, "0", "front left wheel camber, degrees"},
    Key{"CamberFR<car>", Type::Float, "0", "front right wheel camber, degrees"},
    Key{"CamberRL<car>", Type::Float, "0", "rear left wheel camber, degrees"},
    Key{"CamberRR<car>", Type::Float, "0", "rear right wheel camber, degrees"},
    Key{"AirSus<car>", Type::Float, "0", "air-suspension height"},
    Key{"FolderMP3", Type::String, "", "folder of the music player"},
    Key{"LastMP3", Type::String, "", "last file the music player played"},
    Key{"Gallery", Type::String, "", "path of the last saved screenshot"},
    Key{"Waktu", Type::String, "", "time of day a drive starts at: Pagi, Siang, Sore, Malam or HH:MM"},
    Key{"VolumeMaster", Type::Float, "1", "master volume, 0 to 1"},
    Key{"VolumeMusic", Type::Float, "1", "volume of the music player, 0 to 1"},
    Key{"VolumeEffects", Type::Float, "1", "volume of every other sound, 0 to 1"},
    Key{"FullScreen", Type::Int, "0", "1: the window starts in full screen"},
    Key{"VSync", Type::Int, "1", "0: frames are not held to the display's refresh"},
    Key{"ShowFps", Type::Int, "0", "1: the frame-rate counter shows"},
    Key{"SteerSensitivity", Type::Float, "1", "steering sensitivity, 0.5 to 2"},
    Key{"SteerDeadZone", Type::Float, "0", "steering dead zone, 0 to 0.5 of the travel"},
    Key{"TiltCentre", Type::Float, "0", "roll of the phone that steers straight, degrees"},
    Key{"BindKey<action>", Type::String, "(default)", "keyboard key of a drive action"},
    Key{"BindPad<action>", Type::Int, "(default)", "controller button of a drive action, -1: none"},
};

// No kind is the beginning of another, so Fits can take the first one that matches without trying
// the rest.
constexpr std::string_view kKinds[] = {"FrontBumper", "RearBumper", "SideSkirt", "Rims",
                                       "Spoiler"};

// Length of the digits at the front of text.
size_t Digits(std::string_view text) {
    // The count stops at the first non-digit or at the end, so it is 0 for empty text. The cast is
    // needed because isdigit is undefined for negative char values, which bytes of non-ASCII text
    // can be.
    size_t n = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
    return n;
}

// Whether key fits pattern; <track> takes the rest of the key, so it ends a pattern.
bool Fits(std::string_view pattern, std::string_view key) {
    // Each round strips the same piece from the front of both views. "2Rims3" against
    // "<car><kind><n>" loses "2", then "Rims", then "3", and both end empty; against
    // "<car><kind>ID" it fails where "I" meets "3".
    while (!pattern.empty()) {
        // These placeholders accept any text but not none, so a bare "BestTime" or "BindKey" fits
        // nothing.
        if (pattern.starts_with("<track>") || pattern.starts_with("<action>")) return !key.empty();
        if (pattern.starts_with("<car>") || pattern.starts_with("<n>")) {
            const size_t n = Digits(key);
            if (n == 0) return false;
            // The whole run of digits goes at once, so a pattern must not put a digit or a second
            // number right after one.
            key.remove_prefix(n);
            // Cutting after the closing bracket serves both placeholders, whose lengths differ.
            pattern.remove_prefix(pattern.find('>') + 1);
            continue;
        }
        if (pattern.starts_with("<kind>")) {
            bool matched = false;
            for (std::string_view kind : kKinds)
                if (key.starts_with(kind)) {
                    key.remove_prefix(kind.size());
                    matched = true;
                    break;
                }
            if (!matched) return false;
            // 6 is the length of "<kind>".
            pattern.remove_prefix(6);
            continue;
        }
        if (key.empty() || key.front() != pattern.front()) return false;
        key.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    // Characters left over mean no fit: "Car2x" is not a "Car<car>" key.
    return key.empty();
}

// The index of the matching name becomes the enum value, so each array must list its names in the
// order of the enumerators. "Tilt" is at index 1 and gives ControlScheme::Tilt, while "tilt" gives
// Other because case counts.
template <class E, size_t N>
E Parse(const std::string& word, const std::array<std::string_view, N>& names, E absent) {
    if (word.empty()) return absent;
    for (size_t i = 0; i < N; ++i)
        if (names[i] == word) return static_cast<E>(i);
    return E::Other;
}

constexpr std::array<std::string_view, 3> kSchemeNames = {"Tombol", "Tilt", "Setir"};
constexpr std::array<std::string_view, 3> kLevelNames = {"Low", "Medium", "High"};
// The empty first name holds the place of GameType::None, keeping the other two at their enum
// values 1 and 2.
constexpr std::array<std::string_view, 3> kGameNames = {"", "FreePractice", "SinglePlayer"};

// The parsed choices, valid while the store's generation is unchanged.
struct Choices {
    // The store counts up from 0, so this start value differs from it and forces a parse on the
    // first call.
    uint64_t generation = UINT64_MAX;
    ControlScheme scheme = ControlScheme::Tombol;
    Level graphics = Level::Medium;
    Level traffic = Level::Medium;
    GameType game = GameType::None;
    float master = 1, music = 1, effects = 1;
    bool fullScreen = false, vsync = true, showFps = false;
    float sensitivity = 1, deadZone = 0, tiltCentre = 0;
};

// A stored float in its range; absent, not a number or not a float: the default.
float Ranged(std::string_view key, float absent, float lo, float hi) {
    const float v = jl::Prefs::GetFloat(std::string(key), absent);
    // NaN fails all four comparisons and so ends at the default. With a range of 0.5 to 2, a
    // stored 3 becomes 2 and 0.1 becomes 0.5.
    return v >= lo && v <= hi ? v : v > hi ? hi : v < lo ? lo : absent;
}
// The default counts only while the key is missing, so a stored 0 turns off a flag that is on by
// default. Nonzero integers read as on.
bool Flag(std::string_view key, bool absent) {
    return jl::Prefs::HasKey(std::string(key)) ? jl::Prefs::GetInt(std::string(key)) != 0 : absent;
}

const Choices& Current() {
    static Choices c;
    // The number is read before the values. If another thread changes a setting during the parse,
    // the older number is what gets remembered, and the next call parses again.
    const uint64_t now = jl::Prefs::Generation();
    if (c.generation == now) return c;
    c.generation = now;
    c.scheme = Parse(jl::Prefs::GetString(std::string(kScheme)), kSchemeNames,
                     ControlScheme::Tombol);
    c.graphics = Parse(jl::Prefs::GetString(std::string(kGraphic)), kLevelNames, Level::Medium);
    c.traffic = Parse(jl::Prefs::GetString(std::string(kTraffic)), kLevelNames, Level::Medium);
    c.game = Parse(jl::Prefs::GetString(std::string(kGameType)), kGameNames, GameType::None);
    c.master = Ranged(kVolumeMaster, 1, 0, 1);
    c.music = Ranged(kVolumeMusic, 1, 0, 1);
    c.effects = Ranged(kVolumeEffects, 1, 0, 1);
    c.fullScreen = Flag(kFullScreen, false);
    c.vsync = Flag(kVsync, true);
    c.showFps = Flag(kShowFps, false);
    c.sensitivity = Ranged(kSteerSensitivity, 1, kMinSensitivity, kMaxSensitivity);
    c.deadZone = Ranged(kSteerDeadZone, 0, 0, kMaxDeadZone);
    c.tiltCentre = Ranged(kTiltCentre, 0, -45, 45);
    return c;
}

// The number is written in plain decimal, which is what <car> matches; a negative index would add
// a minus sign and fit no pattern.
std::string Joined(std::string_view a, int car) { return std::string(a) + std::to_string(car); }

}  // namespace

std::span<const Key> Keys() { return kKeys; }

const Key* Find(std::string_view key) {
    // The result points into the constant table, so it stays valid for the whole run and must not
    // be freed.
    for (const Key& k : kKeys)
        if (Fits(k.pattern, key)) return &k;
    return nullptr;
}

std::string CarOwnedKey(int car) { return Joined("Car", car); }
std::string LiveryKey(int car) { return Joined("Livery", car); }
std::string GalleryPictureKey(int car) { return Joined("Gambar", car); }
std::string KitOwnedKey(int car, std::string_view kind, int n) {
    // Car 2, "Rims" and 3 give "2Rims3". The kind has to be spelled as in kKinds for Find to know
    // the key.
    return std::to_string(car) + std::string(kind) + std::to_string(n);
}
std::string KitFittedKey(int car, std::string_view kind) {
    // Ending in "ID" instead of a number keeps the fitted choice apart from the ownership keys of
    // the same car and kind.
    return std::to_string(car) + std::string(kind) + "ID";
}
std::string CamberKey(std::string_view wheel, int car) {
    return "Camber" + std::string(wheel) + std::to_string(car);
}
std::string AirSusKey(int car) { return Joined("AirSus", car); }
std::string BestTimeKey(std::string_view track) { return "BestTime" + std::string(track); }
std::string BestTimeFloatKey(std::string_view track) {
    return "BestTimeFloat" + std::string(track);
}

std::string KeyBindingKey(std::string_view action) { return "BindKey" + std::string(action); }
std::string PadBindingKey(std::string_view action) { return "BindPad" + std::string(action); }

ControlScheme Scheme() { return Current().scheme; }
float MasterVolume() { return Current().master; }
float MusicVolume() { return Current().music; }
float EffectsVolume() { return Current().effects; }
bool FullScreen() { return Current().fullScreen; }
bool Vsync() { return Current().vsync; }
bool ShowFps() { return Current().showFps; }
float SteerSensitivity() { return Current().sensitivity; }
float SteerDeadZone() { return Current().deadZone; }
float TiltCentre() { return Current().tiltCentre; }
Level Graphics() { return Current().graphics; }
Level TrafficLevel() { return Current().traffic; }
GameType Game() { return Current().game; }

std::string_view Name(ControlScheme s) {
    // Other comes after the last name, so indexing with it would read past the array. Its empty
    // result, if stored, reads back as the default scheme rather than as Other.
    return s == ControlScheme::Other ? "" : kSchemeNames[static_cast<size_t>(s)];
}
std::string_view Name(Level l) {
    return l == Level::Other ? "" : kLevelNames[static_cast<size_t>(l)];
}
std::string_view Name(GameType t) {
    // None also yields an empty word, through index 0, and Parse turns an empty word back into
    // None.
    return t == GameType::Other ? "" : kGameNames[static_cast<size_t>(t)];
}

}  // namespace settings
