// The settings store: 32-bit int, float and string values under case-sensitive keys.
// Reads come from memory; changes are written to SQLite once per frame and on quit.
// Safe to call from any thread (the advert plugin writes from its own).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace jl {

using PrefValue = std::variant<int, float, std::string>;

struct PrefEntry {
    std::string key;
    PrefValue value;
};

class Prefs {
public:
    // Absent keys read 0, 0.0 and "" (or the given default). A key holding another type reads
    // as absent.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static std::vector<PrefEntry> List();  // sorted by key
    // Changes whenever a value is written, deleted or the store is opened or closed: readers
    // that parse a value keep the result until it changes.
    static uint64_t Generation();

    // Opens (or creates) the store file; a corrupt file is moved aside and logged, and the store
    // starts empty. An empty path keeps the store in memory only (tests). Replaces any open store.
    static bool Open(const std::string& path);
    static void Close();                 // writes pending changes
    // Writes pending changes in one transaction. False when they could not be written; they stay
    // pending and the next Save tries again.
    static bool Save();
    static std::string DefaultPath();    // <user data folder>/prefs.db
    static std::string OpenPath();       // "" when in memory
};

}  // namespace jl
