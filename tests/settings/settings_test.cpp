// The settings-store keys named once, and the typed reads of the menu's choices.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "platform/prefs.h"

namespace {

TEST(SettingsChoices, ParseTheStoredWordsAndFollowEveryChange) {
    jl::HeadlessRunner run;  // an empty store in memory
    EXPECT_EQ(settings::Scheme(), ControlScheme::Tombol) << "absent";
    EXPECT_EQ(settings::Graphics(), Level::Medium);
    EXPECT_EQ(settings::TrafficLevel(), Level::Medium);
    EXPECT_EQ(settings::Game(), GameType::None);
    // Each row's word is stored under all four keys at once, so a row shows what each reader makes
    // of the same text. An empty word gives the default, as an absent key does, while an unknown
    // word gives Other. Matching is case-sensitive: "tilt" is not Tilt.
    const struct {
        const char* word;
        ControlScheme scheme;
        Level level;
        GameType game;
    } cases[] = {
        {"", ControlScheme::Tombol, Level::Medium, GameType::None},
        {"Tombol", ControlScheme::Tombol, Level::Other, GameType::Other},
        {"Tilt", ControlScheme::Tilt, Level::Other, GameType::Other},
        {"Setir", ControlScheme::Setir, Level::Other, GameType::Other},
        {"Low", ControlScheme::Other, Level::Low, GameType::Other},
        {"High", ControlScheme::Other, Level::High, GameType::Other},
        {"Medium", ControlScheme::Other, Level::Medium, GameType::Other},
        {"tilt", ControlScheme::Other, Level::Other, GameType::Other},
        {"SinglePlayer", ControlScheme::Other, Level::Other, GameType::SinglePlayer},
        {"FreePractice", ControlScheme::Other, Level::Other, GameType::FreePractice},
    };
    for (const auto& c : cases) {
        for (const char* key : {"Setir", "Graphic", "Traffic", "GameType"})
            jl::Prefs::SetString(key, c.word);
        // Read again in every round with no reload in between, so a reader that kept its first
        // answer would fail on a later row.
        EXPECT_EQ(settings::Scheme(), c.scheme) << c.word;
        EXPECT_EQ(settings::Graphics(), c.level) << c.word;
        EXPECT_EQ(settings::TrafficLevel(), c.level) << c.word;
        EXPECT_EQ(settings::Game(), c.game) << c.word;
    }
    jl::Prefs::SetInt("Setir", 1);  // another type reads as absent
    // The default, not Other: an integer under this key counts as no word at all.
    EXPECT_EQ(settings::Scheme(), ControlScheme::Tombol);
    // A value other than the default goes in first; otherwise the check after DeleteAll would pass
    // even if nothing had been deleted.
    jl::Prefs::SetString("Setir", "Tilt");
    jl::Prefs::DeleteAll();
    EXPECT_EQ(settings::Scheme(), ControlScheme::Tombol);
}

TEST(SettingsChoices, NamesAreTheStoredWords) {
    for (ControlScheme s : {ControlScheme::Tombol, ControlScheme::Tilt, ControlScheme::Setir}) {
        // A new engine for each scheme starts from an empty store, so no earlier word can stand in
        // for the one being tested.
        jl::HeadlessRunner run;
        // Name and Scheme must agree in both directions: a name the reader didn't know would come
        // back as Other.
        jl::Prefs::SetString("Setir", std::string(settings::Name(s)));
        EXPECT_EQ(settings::Scheme(), s);
    }
    EXPECT_EQ(settings::Name(Level::High), "High");
    EXPECT_EQ(settings::Name(GameType::SinglePlayer), "SinglePlayer");
}

// A part in angle brackets stands for something variable and the rest must match exactly. The null
// rows each break one rule: a missing number (Car, CamberFL), text after it (Car1x), an unknown
// kind (2Wings3), a kind with neither number nor ID (2Rims) or the wrong case (currency).
TEST(SettingsKeys, EveryKeyTheGameFormsFitsItsPattern) {
    const struct {
        std::string key;
        const char* pattern;  // null: not a key of the game
    } cases[] = {
        {"Currency", "Currency"},
        {settings::CarOwnedKey(0), "Car<car>"},
        {settings::CarOwnedKey(12), "Car<car>"},
        {settings::LiveryKey(3), "Livery<car>"},
        {settings::GalleryPictureKey(1), "Gambar<car>"},
        {settings::KitOwnedKey(2, "FrontBumper", 3), "<car><kind><n>"},
        {settings::KitFittedKey(2, "Spoiler"), "<car><kind>ID"},
        {settings::CamberKey("RL", 5), "CamberRL<car>"},
        {settings::AirSusKey(0), "AirSus<car>"},
        {settings::BestTimeKey("Track2"), "BestTime<track>"},
        {settings::BestTimeFloatKey("Track2"), "BestTimeFloat<track>"},
        {"Car", nullptr},
        {"CarX", nullptr},
        {"Car1x", nullptr},
        {"2Rims", nullptr},
        {"2Wings3", nullptr},
        {"CamberFL", nullptr},
        {"BestTime", nullptr},
        {"currency", nullptr},
    };
    for (const auto& c : cases) {
        // BestTimeFloat keys also begin with BestTime, so the lookup must not take "FloatTrack2"
        // for a track name and report the shorter pattern.
        const settings::Key* k = settings::Find(c.key);
        if (!c.pattern) {
            EXPECT_EQ(k, nullptr) << c.key << " fits " << k->pattern;
            continue;
        }
        // Stops the test here on a miss, since the next check reads through k.
        ASSERT_NE(k, nullptr) << c.key;
        EXPECT_EQ(k->pattern, c.pattern) << c.key;
    }
}

}  // namespace
