/*
 * Tests the Prefs store against real files: typed reads with defaults, exact values after
 * reopening, the number of transactions per save, failing saves, bad files and use from two
 * threads. One store is open at a time, and changes wait in memory until Save, Close or the Open
 * of another store writes them. Tests of persistence therefore set values, close, reopen and read
 * back. To look at or disturb a file from outside, the tests read the write-ahead log's bytes or
 * use an SQLite connection of their own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>

#include "platform/log.h"
#include "platform/prefs.h"
#include "sqlite/prefs_test_util.h"

namespace jl::testing {
namespace {

namespace fs = std::filesystem;

// The header fields of SQLite's write-ahead log are big-endian on every machine. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended over the higher bits. The bytes
// 00 00 10 00 give 4096. The caller makes sure that four bytes exist at the offset.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Counts the transactions committed to the write-ahead log since it was last reset: every frame
// that ends a transaction records the database size, the others record 0.
int WalCommits(const std::string& dbPath) {
    const std::string wal = ReadFile(dbPath + "-wal");
    // A log shorter than its 32-byte header holds no frames.
    if (wal.size() < 32) return 0;
    const uint32_t pageSize = BigEndian32(wal, 8);
    const uint32_t salt1 = BigEndian32(wal, 16), salt2 = BigEndian32(wal, 20);
    int commits = 0;
    // A frame is a 24-byte header and one page, so with 4096-byte pages the frames start at 32,
    // 4152, 8272 and so on. The bound leaves out a frame cut short at the end.
    for (size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        // SQLite can restart the log from the top without shortening it, and then changes the
        // salts. Frames with other salts are leftovers from before, and counting them would report
        // old commits as new.
        if (BigEndian32(wal, at + 8) != salt1 || BigEndian32(wal, at + 12) != salt2) break;
        commits += BigEndian32(wal, at + 4) != 0;
    }
    return commits;
}

// Runs SQL on a store file through a connection of the test's own.
void Exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before it is freed, and the connection is closed before the result is
    // asserted, because a failed ASSERT returns from the function at once and would skip the
    // cleanup.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Keeps List's order, so comparing with an expected vector checks the sorting as well as the
// contents.
std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const PrefEntry& e : Prefs::List()) keys.push_back(e.key);
    return keys;
}

using PrefsStoreTest = PrefsFolderTest;

TEST_F(PrefsStoreTest, AbsentKeysReadDefaults) {
    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Prefs::GetInt("Currency"), 0);
    EXPECT_EQ(Prefs::GetFloat("CamberFL0"), 0.0f);
    EXPECT_EQ(Prefs::GetString("Setir"), "");
    EXPECT_EQ(Prefs::GetInt("Currency", 10000), 10000);
    EXPECT_EQ(Prefs::GetFloat("CamberFL0", -2.5f), -2.5f);
    EXPECT_EQ(Prefs::GetString("Setir", "Tombol"), "Tombol");
    EXPECT_FALSE(Prefs::HasKey("Currency"));
    // Reading with a default must not store that default.
    EXPECT_TRUE(Prefs::List().empty());
}

// A key holding one type reads as absent through the other two, and keeps its value.
TEST_F(PrefsStoreTest, KeyOfAnotherTypeReadsAsAbsent) {
    ASSERT_TRUE(Prefs::Open(m_path));
    Prefs::SetInt("i", 7);
    Prefs::SetFloat("f", 1.5f);
    Prefs::SetString("s", "Tilt");

    // A mismatch gives the caller's default, or 0 or "" without one, and no conversion is tried:
    // the int 7 reads as neither 7.0 nor "7".
    EXPECT_EQ(Prefs::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(Prefs::GetString("i", "none"), "none");
    EXPECT_EQ(Prefs::GetInt("f", -1), -1);
    EXPECT_EQ(Prefs::GetString("f"), "");
    EXPECT_EQ(Prefs::GetInt("s"), 0);
    EXPECT_EQ(Prefs::GetFloat("s"), 0.0f);

    // HasKey ignores the type, so it can be true while a getter returns its default.
    EXPECT_TRUE(Prefs::HasKey("i") && Prefs::HasKey("f") && Prefs::HasKey("s"));
    EXPECT_EQ(Prefs::GetInt("i"), 7);
    EXPECT_EQ(Prefs::GetFloat("f"), 1.5f);
    EXPECT_EQ(Prefs::GetString("s"), "Tilt");
}

TEST_F(PrefsStoreTest, SettingAnotherTypeReplacesTheValueAndPersists) {
    ASSERT_TRUE(Prefs::Open(m_path));
    Prefs::SetInt("Track", 3);
    // Saving here puts the int in the file, so the string has to replace a stored value and not
    // just a pending one.
    Prefs::Save();
    Prefs::SetString("Track", "Track3");
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Prefs::GetString("Track"), "Track3");
    EXPECT_EQ(Prefs::GetInt("Track", -1), -1);
    ASSERT_EQ(Prefs::List().size(), 1u);
}

// Every value, including the awkward ones, comes back exactly after the store is reopened.
TEST_F(PrefsStoreTest, ValuesSurviveCloseAndOpenExactly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Minus zero, NaN and the smallest denormal expose a store that rounds or goes through text.
    // The embedded NUL exposes C-string handling; its length must be given, or the literal would
    // end after the "a". The quotes and SQL in keys and values expose statements pasted together
    // from text.
    const std::vector<PrefEntry> entries = {
        {"int.max", std::numeric_limits<int>::max()},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.minus1", -1},
        {"int.zero", 0},
        {"float.tenth", 0.1f},
        {"float.minusZero", -0.0f},
        {"float.denormMin", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.inf", std::numeric_limits<float>::infinity()},
        {"float.minusInf", -std::numeric_limits<float>::infinity()},
        {"float.nan", nan},
        {"string.empty", std::string()},
        {"string.utf8", std::string("Jalan Raya \xE2\x80\x93 \xC3\xB1 \xE6\x97\xA5")},
        {"string.sql", std::string("'); DROP TABLE prefs; --")},
        {"string.long", std::string(100000, 'x')},
        {"string.nul", std::string("a\0b", 3)},
        {"", std::string("empty key")},
        {"'; DELETE FROM prefs; --", 5},
        {"key with spaces", 6},
    };
    ASSERT_TRUE(Prefs::Open(m_path));
    for (const PrefEntry& e : entries) {
        // The alternative held by the variant picks the setter. The branches need "if constexpr"
        // because a string passed to SetInt or SetFloat would not compile.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) Prefs::SetInt(e.key, v);
                if constexpr (std::is_same_v<T, float>) Prefs::SetFloat(e.key, v);
                if constexpr (std::is_same_v<T, std::string>) Prefs::SetString(e.key, v);
            },
            e.value);
    }
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_path));

    // Equal counts show that no two keys were merged and that the empty key was kept as a key of
    // its own.
    ASSERT_EQ(Prefs::List().size(), entries.size());
    for (const PrefEntry& e : entries) {
        SCOPED_TRACE(e.key);
        if (const int* i = std::get_if<int>(&e.value)) {
            // The defaults passed in these reads (1, "default" and 1.0) occur nowhere among the
            // entries, so a lost key can't pass for a stored one.
            EXPECT_EQ(Prefs::GetInt(e.key, 1), *i);
        }
        if (const std::string* s = std::get_if<std::string>(&e.value)) {
            EXPECT_EQ(Prefs::GetString(e.key, "default"), *s);
        }
        if (const float* f = std::get_if<float>(&e.value)) {
            const float read = Prefs::GetFloat(e.key, 1.0f);
            // NaN is unequal even to itself, so it needs its own check; its exact bits are not
            // compared.
            if (std::isnan(*f)) {
                EXPECT_TRUE(std::isnan(read));
            } else {
                // Comparing bits tells -0.0 from 0.0, which == treats as equal.
                EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(*f)) << read;
            }
        }
    }
}

TEST_F(PrefsStoreTest, KeysAreCaseSensitive) {
    ASSERT_TRUE(Prefs::Open(m_path));
    Prefs::SetInt("Car1", 3);
    Prefs::SetInt("car1", 1);
    Prefs::SetString("CAR1", "x");
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_path));

    EXPECT_EQ(Prefs::GetInt("Car1"), 3);
    EXPECT_EQ(Prefs::GetInt("car1"), 1);
    EXPECT_EQ(Prefs::GetString("CAR1"), "x");
    EXPECT_FALSE(Prefs::HasKey("cAr1"));
    // Deleting one spelling must leave the other two alone.
    Prefs::DeleteKey("car1");
    EXPECT_TRUE(Prefs::HasKey("Car1"));
    EXPECT_EQ(Prefs::List().size(), 2u);
}

// Sorted by bytes, so capitals come before lower case.
TEST_F(PrefsStoreTest, ListIsSortedByKey) {
    ASSERT_TRUE(Prefs::Open(""));
    for (const char* key : {"b", "Currency", "a", "Car10", "Car2", "B"}) Prefs::SetInt(key, 1);
    // Digits compare as characters too: Car10 comes before Car2 because '1' is less than '2'.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"B", "Car10", "Car2", "Currency", "a", "b"}));
}

TEST_F(PrefsStoreTest, DeletionsPersist) {
    ASSERT_TRUE(Prefs::Open(m_path));
    Prefs::SetInt("Currency", 500);
    Prefs::SetInt("Car0", 3);
    Prefs::SetString("Setir", "Tilt");
    // Saved first, so that the deletion below has to remove a row from the file and not merely
    // drop a pending change.
    Prefs::Save();

    Prefs::DeleteKey("Car0");
    // Deleting a key that doesn't exist must change nothing.
    Prefs::DeleteKey("NeverSet");
    EXPECT_FALSE(Prefs::HasKey("Car0"));
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Currency", "Setir"}));

    // Set-then-delete and delete-then-set within one frame: the last operation wins.
    Prefs::SetInt("Temp", 1);
    // Temp never reached the file, while Setir is already in it. The pairs thus cover a pending
    // value that must vanish and a stored one that must survive its own deletion.
    Prefs::DeleteKey("Temp");
    Prefs::DeleteKey("Setir");
    Prefs::SetString("Setir", "Setir");
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Currency", "Setir"}));
    EXPECT_EQ(Prefs::GetString("Setir"), "Setir");
}

TEST_F(PrefsStoreTest, DeleteAllPersistsAndKeysSetAfterItSurvive) {
    ASSERT_TRUE(Prefs::Open(m_path));
    for (int i = 0; i < 20; ++i) Prefs::SetInt("Car" + std::to_string(i), 3);
    Prefs::Save();

    // The deletion has to take effect before the keys set after it, or Currency would be lost with
    // the rest.
    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::List().empty());
    Prefs::SetInt("Currency", 10000);  // what the wallet's reset does in the same frame
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Keys(), std::vector<std::string>{"Currency"});
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
}

TEST_F(PrefsStoreTest, EachSaveIsOneTransactionAndUnchangedSavesWriteNothing) {
    ASSERT_TRUE(Prefs::Open(m_path));
    for (int i = 0; i < 10; ++i) Prefs::SetInt("Old" + std::to_string(i), i);
    ASSERT_TRUE(Prefs::Save());
    // The baseline is taken after a first save, so commits made while creating the store don't
    // count. The store then stays open to the end of the test, because closing the last connection
    // folds the log into the database and removes it.
    const int before = WalCommits(m_path);
    ASSERT_GT(before, 0) << "the store does not use a write-ahead log";

    // A hundred sets, a change of type and five deletions are all pending at once and must land as
    // a single commit.
    for (int i = 0; i < 100; ++i) Prefs::SetInt("Key" + std::to_string(i), i);
    Prefs::SetFloat("Key0", 0.5f);
    for (int i = 0; i < 5; ++i) Prefs::DeleteKey("Old" + std::to_string(i));
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(WalCommits(m_path), before + 1);

    // Commits go to the log first and reach the database file later, so both are watched: a save
    // without changes must leave the log's size and the database's time as they were.
    const auto walSize = fs::file_size(m_path + "-wal");
    const auto dbTime = fs::last_write_time(m_path);
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("Key5", 5);  // same values as stored: nothing to write
    Prefs::SetFloat("Key0", 0.5f);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(WalCommits(m_path), before + 1);
    EXPECT_EQ(fs::file_size(m_path + "-wal"), walSize);
    EXPECT_EQ(fs::last_write_time(m_path), dbTime);

    // Clearing and setting in one save also makes one commit: the batch above was the first after
    // the baseline, this is the second.
    Prefs::DeleteAll();
    Prefs::SetInt("Currency", 1);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(WalCommits(m_path), before + 2);
}

TEST_F(PrefsStoreTest, EmptyPathKeepsTheStoreInMemory) {
    ASSERT_TRUE(Prefs::Open(""));
    EXPECT_EQ(Prefs::OpenPath(), "");
    Prefs::SetInt("Currency", 5);
    // With no file behind the store, saving succeeds and writes nothing.
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::GetInt("Currency"), 5);
    EXPECT_TRUE(fs::is_empty(m_dir));
    Prefs::Close();
    // Closing discards a store in memory. Lookups after Close are still allowed and find nothing.
    EXPECT_FALSE(Prefs::HasKey("Currency"));
}

TEST_F(PrefsStoreTest, OpenSavesTheStoreItReplaces) {
    const std::string other = (m_dir / "other.db").string();
    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Prefs::OpenPath(), m_path);
    Prefs::SetInt("First", 1);

    // Neither Save nor Close comes before this, so Open itself has to write First to the old file
    // before it switches.
    ASSERT_TRUE(Prefs::Open(other));
    EXPECT_EQ(Prefs::OpenPath(), other);
    EXPECT_FALSE(Prefs::HasKey("First"));
    Prefs::SetInt("Second", 2);

    // This switch saves Second in the same way, which the last check relies on.
    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Keys(), std::vector<std::string>{"First"});
    ASSERT_TRUE(Prefs::Open(other));
    EXPECT_EQ(Keys(), std::vector<std::string>{"Second"});
}

TEST_F(PrefsStoreTest, DefaultPathHonoursTheOverrideElseTheUserDataFolder) {
    {
        const ScopedEnv prefs("JALAN_PREFS", m_path);
        EXPECT_EQ(Prefs::DefaultPath(), m_path);
    }
    // Unsets the variable, since one inherited from the environment would win over the user data
    // folder.
    const ScopedEnv prefs("JALAN_PREFS", std::nullopt);
    const ScopedEnv data("XDG_DATA_HOME", m_dir.string());
    EXPECT_EQ(Prefs::DefaultPath(), (m_dir / "KORA STUDIO" / "Jalan" / "prefs.db").string());
}

TEST_F(PrefsStoreTest, OpenMakesMissingFolders) {
    // Two levels of folders are missing, so creating just the last one would not be enough.
    const std::string path = (m_dir / "new" / "folder" / "prefs.db").string();
    ASSERT_TRUE(Prefs::Open(path));
    Prefs::SetInt("Currency", 1);
    Prefs::Close();
    EXPECT_TRUE(fs::exists(path));
}

// Another program holds the file's write lock: saves fail, keep their changes and log once, and
// the first save after the lock is gone writes everything.
TEST_F(PrefsStoreTest, FailedSavesKeepTheirChangesAndLogOnce) {
    ASSERT_TRUE(Prefs::Open(m_path));
    Prefs::SetInt("Kept", 1);
    Prefs::SetInt("Deleted", 2);
    ASSERT_TRUE(Prefs::Save());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. The store's
    // saves then fail until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    // The stored value is already 1, so this leaves nothing pending and the save succeeds in spite
    // of the lock.
    Prefs::SetInt("Kept", 1);
    EXPECT_TRUE(Prefs::Save()) << "a save with nothing to write must not reach the file";
    Prefs::SetInt("Currency", 500);
    Prefs::DeleteKey("Deleted");
    EXPECT_FALSE(Prefs::Save());
    // Added after the first failure, so the pending set now mixes changes that failed once with a
    // new one.
    Prefs::SetString("Setir", "Tilt");
    EXPECT_FALSE(Prefs::Save());
    // Two saves have failed, but only the first may log; otherwise a lock held for long would fill
    // the log with one line per save.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count(m_path), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(Prefs::Save());
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_path));
    // The set from before the first failure, the deletion and the later set have all arrived:
    // Currency and Setir are there, and Deleted is gone.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Currency", "Kept", "Setir"}));
    EXPECT_EQ(log.lines().size(), 1u);
}

// The folder cannot hold a file (its name is taken by a plain file): the game goes on with the
// settings in memory.
TEST_F(PrefsStoreTest, UnwritableFolderKeepsWorkingInMemory) {
    WriteFile(m_dir / "file", "x");
    const std::string path = (m_dir / "file" / "prefs.db").string();
    LogCapture log;
    // Open reports the failure but still leaves a usable store. The empty OpenPath below shows
    // that it is the one in memory.
    EXPECT_FALSE(Prefs::Open(path));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count(path), 1);
    EXPECT_EQ(Prefs::OpenPath(), "");

    Prefs::SetInt("Currency", 42);
    // Succeeds because no file is involved any more, so the failed Open stays the single logged
    // line.
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::GetInt("Currency"), 42);
    EXPECT_EQ(log.lines().size(), 1u);
}

// ---- Bad store files --------------------------------------------------------------------------

// Files (relative to the folder) whose names start with the store's followed by ".corrupt-".
std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with("prefs.db.corrupt-")) {
            found.push_back(entry.path());
        }
    }
    // Directory order is unspecified. Sorting puts a file right before its own "-wal", as the
    // shorter name comes first, and the journal test below relies on that.
    std::sort(found.begin(), found.end());
    return found;
}

// A fixed seed gives the same bytes each time, so a test can rebuild the contents for comparison
// instead of keeping them.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// A way to spoil a store: make leaves a bad file at the path and no store open. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores and must be unique.
struct BadStore {
    const char* name;
    void (*make)(const std::string& path);
};

void PrintTo(const BadStore& bad, std::ostream* os) {
    *os << bad.name;
}

// Ranges from files that aren't databases to intact SQLite files with the wrong contents. SQLite
// itself would accept the file of zero bytes as a new, empty database, but the store treats it as
// bad like the rest.
const BadStore kBadStores[] = {
    {"RandomBytes", [](const std::string& path) { WriteFile(path, RandomBytes(8192, 1)); }},
    {"TextFile", [](const std::string& path) { WriteFile(path, "Currency=10000\n"); }},
    {"ZeroBytes", [](const std::string& path) { WriteFile(path, ""); }},
    {"ForeignDatabase",
     [](const std::string& path) {
         // A healthy database of some other program: it has no prefs table, and its data must
         // survive the move.
         Exec(path,
              "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores "
              "VALUES ('a', 1)");
     }},
    {"WrongColumns",
     [](const std::string& path) {
         Exec(path,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version "
              "= 1; INSERT INTO prefs VALUES ('Currency', '10')");
     }},
    {"UnreadableRow",
     [](const std::string& path) {
         // The store makes the file itself, so the table is right and one added row is at fault.
         // That row condemns the whole file, the readable Currency included.
         Prefs::Open(path);
         Prefs::SetInt("Currency", 10);
         Prefs::Close();
         Exec(path, "INSERT INTO prefs VALUES ('Odd', 7, x'00')");
     }},
    {"IntegerOutOfRange",
     [](const std::string& path) {
         Prefs::Open(path);
         Prefs::Close();
         // SQLite's integers have 64 bits, so the file can hold 3000000000, which is beyond int's
         // 2147483647. It must be refused, not cut down to fit.
         Exec(path, "INSERT INTO prefs VALUES ('Currency', 0, 3000000000)");
     }},
    {"DamagedPage",
     [](const std::string& path) {
         Prefs::Open(path);
         // 400 values of 100 characters make at least 40000 bytes, enough to spread over many
         // pages.
         for (int i = 0; i < 400; ++i) {
             Prefs::SetString("Key" + std::to_string(i), std::string(100, 'a' + i % 26));
         }
         // Closing moves the log's pages into the main file, so the bytes read next are the
         // complete store.
         Prefs::Close();
         std::string bytes = ReadFile(path);
         ASSERT_GT(bytes.size(), 4u * 4096);
         // Overwrites bytes 8192 to 12287, the third page if pages have 4096 bytes. The file's
         // header stays intact, so the damage shows only once the contents are read. The size
         // check above keeps the replacement inside the file.
         bytes.replace(2 * 4096, 4096, RandomBytes(4096, 2));
         WriteFile(path, bytes);
     }},
};

class PrefsBadStoreTest : public PrefsFolderTest, public ::testing::WithParamInterface<BadStore> {};

TEST_P(PrefsBadStoreTest, IsMovedAsideLoggedOnceAndReplacedByAnEmptyStore) {
    GetParam().make(m_path);
    // Read before Open, because afterwards a new store lies at this path.
    const std::string badBytes = ReadFile(m_path);

    LogCapture log;
    // Unlike a folder that can't be used, a bad file still lets Open succeed, with an empty store
    // at the same path.
    EXPECT_TRUE(Prefs::Open(m_path));
    EXPECT_TRUE(Prefs::List().empty());

    const std::vector<fs::path> aside = AsideFiles(m_dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), badBytes);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos) << log.lines()[0].text;
    // The quotes pin down the store's own path, since the path of the moved file begins with the
    // same text.
    EXPECT_EQ(log.Count("\"" + m_path + "\""), 1) << log.lines()[0].text;
    EXPECT_EQ(log.Count(aside[0].string()), 1) << log.lines()[0].text;

    // The new store at the original path works and persists.
    EXPECT_EQ(Prefs::OpenPath(), m_path);
    Prefs::SetInt("Currency", 10000);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
    // Reopening the replacement logs nothing more, so it was accepted as a good store.
    EXPECT_EQ(log.lines().size(), 1u);
}

// Names each test after its kind of damage instead of its index.
INSTANTIATE_TEST_SUITE_P(Kinds, PrefsBadStoreTest, ::testing::ValuesIn(kBadStores),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad file never replaces an earlier one moved aside, whatever its name.
TEST_F(PrefsStoreTest, MovedAsideFilesAreNeverOverwritten) {
    // Names the next move may pick (the clock may tick over a second meanwhile).
    std::vector<fs::path> existing;
    const std::time_t now = std::time(nullptr);
    // The stamp has a resolution of one second, so the names for this second and the next two are
    // all taken in advance.
    for (std::time_t t = now; t <= now + 2; ++t) {
        std::tm utc{};
        gmtime_r(&t, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
        existing.push_back(m_dir / ("prefs.db.corrupt-" + std::string(stamp)));
        WriteFile(existing.back(), "earlier " + std::to_string(t));
    }
    // Only the journal's name is taken here, not that of the file it would belong to. A choice
    // that looked just for a free file name could later overwrite this journal.
    WriteFile(existing[0].string() + "-1-wal", "journal of an earlier bad file");

    // Three bad files within moments compete for the same stamp, so they also have to avoid one
    // another's names.
    for (unsigned round = 0; round < 3; ++round) {
        WriteFile(m_path, RandomBytes(1000, 10 + round));
        LogCapture log;
        ASSERT_TRUE(Prefs::Open(m_path));
        EXPECT_EQ(log.lines().size(), 1u);
        Prefs::Close();
    }

    for (size_t i = 0; i < existing.size(); ++i) {
        EXPECT_EQ(ReadFile(existing[i]), "earlier " + std::to_string(now + i));
    }
    EXPECT_EQ(ReadFile(existing[0].string() + "-1-wal"), "journal of an earlier bad file");
    std::vector<std::string> moved;
    for (const fs::path& p : AsideFiles(m_dir)) {
        const std::string bytes = ReadFile(p);
        // The files written earlier are all much shorter, so the size picks out the three moved
        // ones.
        if (bytes.size() == 1000) moved.push_back(bytes);
    }
    ASSERT_EQ(moved.size(), 3u);
    // Each is searched for by its contents, because the names need not sort in the order of the
    // moves.
    for (unsigned round = 0; round < 3; ++round) {
        EXPECT_NE(std::find(moved.begin(), moved.end(), RandomBytes(1000, 10 + round)),
                  moved.end());
    }
}

// The journal of a bad file goes with it, so its pages never reach the new store.
TEST_F(PrefsStoreTest, BadFileTakesItsJournalAlong) {
    WriteFile(m_path, RandomBytes(4096, 3));
    const std::string wal = RandomBytes(5000, 4);
    WriteFile(m_path + "-wal", wal);

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_path));
    const std::vector<fs::path> aside = AsideFiles(m_dir);
    ASSERT_EQ(aside.size(), 2u);  // the file and its journal
    EXPECT_EQ(ReadFile(aside[1]), wal);
    // SQLite finds a log by adding "-wal" to the database's name, so the pair has to keep matching
    // names to belong together after the move.
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
    Prefs::SetInt("Currency", 1);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Keys(), std::vector<std::string>{"Currency"});
}

// ---- Threads ----------------------------------------------------------------------------------

// The main thread and the advert plugin's thread use the store at once; every value read is one
// that was written, the balance never goes back, and the last writes are what gets persisted.
TEST_F(PrefsStoreTest, ConcurrentWritersReadersAndSaves) {
    ASSERT_TRUE(Prefs::Open(m_path));
    constexpr int kRounds = 20000;
    // Both threads count bad reads here, so it is atomic. It is checked once, after both have been
    // joined.
    std::atomic<int> badReads = 0;

    std::thread game([&] {
        for (int i = 1; i <= kRounds; ++i) {
            Prefs::SetInt("Currency", i);
            const std::string message = Prefs::GetString("Advert");
            // An empty string is allowed because the other thread may not have written its first
            // message yet.
            if (!message.empty() && !message.starts_with("reward ")) ++badReads;
            // The value is ignored; the read is there to run against the other thread's writes to
            // the same ten keys.
            Prefs::GetFloat("Camber" + std::to_string(i % 10));
            if (i % 100 == 0) Prefs::Save();
        }
    });
    std::thread advert([&] {
        int lastSeen = 0;
        for (int i = 1; i <= kRounds; ++i) {
            Prefs::SetString("Advert", "reward " + std::to_string(i));
            Prefs::SetFloat("Camber" + std::to_string(i % 10), static_cast<float>(i));
            Prefs::SetInt("Scratch", i);
            Prefs::DeleteKey("Scratch");
            const int currency = Prefs::GetInt("Currency");
            // Only the game thread writes Currency, and always a higher number, so a lower one
            // than last time would be an old value coming back.
            if (currency < lastSeen) ++badReads;
            lastSeen = currency;
            // Listing and saving at different intervals, and saving from the other thread as well,
            // makes them fall among sets and deletions still under way.
            if (i % 500 == 0) Prefs::List();
            if (i % 300 == 0) Prefs::Save();
        }
    });
    game.join();
    advert.join();
    EXPECT_EQ(badReads, 0);
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(m_path));
    EXPECT_EQ(Prefs::GetInt("Currency"), kRounds);
    EXPECT_EQ(Prefs::GetString("Advert"), "reward " + std::to_string(kRounds));
    for (int k = 0; k < 10; ++k) {
        // The last round that wrote this key, the largest i up to kRounds with i % 10 == k. For k
        // = 3, (20000 - 3) % 10 is 7, which gives 19993; for k = 0 it is 20000 itself. A float
        // holds whole numbers of this size exactly.
        const int last = kRounds - (kRounds - k) % 10;
        EXPECT_EQ(Prefs::GetFloat("Camber" + std::to_string(k)), static_cast<float>(last)) << k;
    }
    EXPECT_FALSE(Prefs::HasKey("Scratch"));
    // Ten Camber keys, Currency and Advert. Scratch was deleted in the same round that set it, so
    // it must not be among them.
    EXPECT_EQ(Prefs::List().size(), 12u);
}

}  // namespace
}  // namespace jl::testing
