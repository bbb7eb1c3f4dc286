// The settings store behind jl::Prefs. Game systems read it every frame, so every value lives in
// memory and reads never reach SQLite; changed keys are remembered and written by Save() in one
// transaction. A bad file is moved aside rather than overwritten, so a player's data can always be
// recovered by hand.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/desktop.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace jl {
namespace {

namespace fs = std::filesystem;

using Values = std::unordered_map<std::string, PrefValue>;

// The type column holds the PrefValue alternative's index. The value column has no declared type,
// so SQLite keeps each value exactly as bound: floats are stored as doubles (every float converts
// to a double and back unchanged, -0.0 included) and NaN, which SQLite turns into NULL, is read
// back as NaN.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";
constexpr const char* kSetSchemaVersion = "PRAGMA user_version = 1";
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// Long enough to wait out a `jalan prefs` run writing the same file, short enough not to stall a
// frame for long.
constexpr int kBusyTimeoutMs = 100;

// A store file's journals: they may hold part of its data, so they move along with a bad file
// (which also keeps their stale pages out of the new store).
constexpr const char* kJournals[] = {"-wal", "-journal"};
// SQLite's shared-memory index of the write-ahead log, rebuilt from the log whenever needed.
constexpr const char* kWalIndex = "-shm";

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

bool IsCorruption(int rc) {
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// Why a file cannot serve as the store: either it holds bad data (it is moved aside) or it cannot
// be reached or written (it is left alone and the store stays in memory).
struct OpenFailure {
    bool corrupt = false;
    std::string reason;
};

// A key set or deleted since the last save; no value means deleted.
struct Change {
    std::string key;
    std::optional<PrefValue> value;
};

// Runs a query and hands its first row, if any, to `read`.
template <typename Read>
int QueryRow(sqlite3* db, const char* sql, Read&& read) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    const int step = sqlite3_step(raw);
    if (step == SQLITE_ROW) read(raw);
    return step == SQLITE_ROW || step == SQLITE_DONE ? SQLITE_OK : step;
}

std::string ColumnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string(text, sqlite3_column_bytes(row, column)) : std::string();
}

std::optional<PrefValue> DecodeValue(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) return std::nullopt;
    const int storage = sqlite3_column_type(row, 2);
    switch (sqlite3_column_int64(row, 1)) {
        case kTypeInt: {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (storage != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
                v > std::numeric_limits<int>::max()) {
                return std::nullopt;
            }
            return static_cast<int>(v);
        }
        case kTypeFloat:
            if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
            if (storage != SQLITE_FLOAT) return std::nullopt;
            return static_cast<float>(sqlite3_column_double(row, 2));
        case kTypeString:
            if (storage != SQLITE_TEXT) return std::nullopt;
            return ColumnText(row, 2);
    }
    return std::nullopt;
}

// One open store file with the statements that write it.
class Connection {
public:
    // Opens or creates the store at `path`. On success, and when the file is readable but cannot
    // be written, `loaded` receives the values it holds.
    static std::unique_ptr<Connection> Open(const std::string& path, Values& loaded,
                                            OpenFailure& failure);

    // Applies a save in one transaction; on failure nothing is written.
    bool Write(bool clearAll, const std::vector<Change>& changes);
    const std::string& lastError() const { return m_lastError; }

private:
    Connection() = default;
    OpenFailure Failure(int rc) const { return {IsCorruption(rc), sqlite3_errmsg(m_db.get())}; }
    void KeepFilesOnClose(bool keep);
    std::optional<OpenFailure> Verify(bool& fresh);
    std::optional<OpenFailure> Load(Values& loaded);
    std::optional<OpenFailure> PrepareWrites(bool fresh);
    bool Prepare(Stmt& stmt, const char* sql);
    bool Run(sqlite3_stmt* stmt);
    bool Bind(const PrefValue& value);

    Db m_db;  // declared before the statements, which must be finalized first
    Stmt m_begin, m_commit, m_rollback, m_upsert, m_delete, m_deleteAll;
    std::string m_lastError;
};

std::unique_ptr<Connection> Connection::Open(const std::string& path, Values& loaded,
                                             OpenFailure& failure) {
    std::unique_ptr<Connection> c(new Connection);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    c->m_db.reset(raw);
    if (rc != SQLITE_OK) {
        failure = {false, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
        return nullptr;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    // Everything is read and checked before anything is written, and until then closing must
    // neither copy the journal into the file nor delete it, so a bad file stays as it was.
    c->KeepFilesOnClose(true);
    bool fresh = false;
    Values values;
    std::optional<OpenFailure> failed = c->Verify(fresh);
    if (!failed && !fresh) failed = c->Load(values);
    if (failed) {
        failure = *failed;
        return nullptr;
    }
    c->KeepFilesOnClose(false);
    loaded = std::move(values);
    if (sqlite3_db_readonly(raw, "main") == 1) {
        failure = {false, "the file is read-only"};
        return nullptr;
    }
    if ((failed = c->PrepareWrites(fresh))) {
        failure = *failed;
        return nullptr;
    }
    return c;
}

void Connection::KeepFilesOnClose(bool keep) {
    int persistWal = keep ? 1 : 0;
    sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, persistWal, nullptr);
    sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
}

std::optional<OpenFailure> Connection::Verify(bool& fresh) {
    std::string check;
    int rc = QueryRow(m_db.get(), "PRAGMA quick_check(1)",
                      [&](sqlite3_stmt* row) { check = ColumnText(row, 0); });
    if (rc != SQLITE_OK) return Failure(rc);
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // the log takes one line
        return OpenFailure{true, "integrity check failed: " + check};
    }

    int version = -1;
    rc = QueryRow(m_db.get(), "PRAGMA user_version",
                  [&](sqlite3_stmt* row) { version = sqlite3_column_int(row, 0); });
    if (rc != SQLITE_OK) return Failure(rc);
    int objects = -1;
    std::string tableSql;
    rc = QueryRow(m_db.get(),
                  "SELECT count(*), (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = "
                  "'prefs') FROM sqlite_master",
                  [&](sqlite3_stmt* row) {
                      objects = sqlite3_column_int(row, 0);
                      tableSql = ColumnText(row, 1);
                  });
    if (rc != SQLITE_OK) return Failure(rc);

    fresh = objects == 0 && version == 0;
    if (!fresh && (version != kSchemaVersion || tableSql != kCreateTable)) {
        return OpenFailure{true, "the database does not hold settings"};
    }
    return std::nullopt;
}

std::optional<OpenFailure> Connection::Load(Values& loaded) {
    sqlite3_stmt* raw = nullptr;
    int rc =
        sqlite3_prepare_v2(m_db.get(), "SELECT key, type, value FROM prefs", -1, &raw, nullptr);
    const Stmt select(raw);
    if (rc != SQLITE_OK) return Failure(rc);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::string key = ColumnText(raw, 0);
        std::optional<PrefValue> value = DecodeValue(raw);
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT || !value) {
            return OpenFailure{true, "key \"" + key + "\" holds an unreadable value"};
        }
        loaded.emplace(std::move(key), std::move(*value));
    }
    if (rc != SQLITE_DONE) return Failure(rc);
    return std::nullopt;
}

std::optional<OpenFailure> Connection::PrepareWrites(bool fresh) {
    sqlite3* db = m_db.get();
    // WAL with NORMAL sync: a save costs no fsync, so it fits in a frame; a crash of the game
    // loses nothing and a power cut at worst the last saves, never the file.
    int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK && fresh) {
        const std::string create =
            std::string("BEGIN; ") + kCreateTable + "; " + kSetSchemaVersion + "; COMMIT";
        rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) return Failure(rc);
    const bool prepared =
        Prepare(m_begin, "BEGIN IMMEDIATE") && Prepare(m_commit, "COMMIT") &&
        Prepare(m_rollback, "ROLLBACK") &&
        Prepare(m_upsert, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)") &&
        Prepare(m_delete, "DELETE FROM prefs WHERE key = ?1") &&
        Prepare(m_deleteAll, "DELETE FROM prefs");
    if (!prepared) return Failure(sqlite3_extended_errcode(db));
    return std::nullopt;
}

bool Connection::Prepare(Stmt& stmt, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    stmt.reset(raw);
    return rc == SQLITE_OK;
}

bool Connection::Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) m_lastError = sqlite3_errmsg(m_db.get());
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

bool Connection::Bind(const PrefValue& value) {
    sqlite3_stmt* stmt = m_upsert.get();
    const int rc = std::visit(
        [stmt](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
                return sqlite3_bind_int(stmt, 3, v);
            } else if constexpr (std::is_same_v<T, float>) {
                return sqlite3_bind_double(stmt, 3, v);
            } else {
                return sqlite3_bind_text64(stmt, 3, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        },
        value);
    return rc == SQLITE_OK &&
           sqlite3_bind_int(stmt, 2, static_cast<int>(value.index())) == SQLITE_OK;
}

bool Connection::Write(bool clearAll, const std::vector<Change>& changes) {
    if (!Run(m_begin.get())) return false;
    bool ok = !clearAll || Run(m_deleteAll.get());
    for (const Change& change : changes) {
        if (!ok) break;
        sqlite3_stmt* stmt = change.value ? m_upsert.get() : m_delete.get();
        ok = sqlite3_bind_text64(stmt, 1, change.key.data(), change.key.size(), SQLITE_STATIC,
                                 SQLITE_UTF8) == SQLITE_OK &&
             (!change.value || Bind(*change.value)) && Run(stmt);
        if (!ok) m_lastError = sqlite3_errmsg(m_db.get());
    }
    if (ok) ok = Run(m_commit.get());
    if (!ok) {
        const std::string error = m_lastError;  // the rollback must not hide why the save failed
        Run(m_rollback.get());
        m_lastError = error;
    }
    return ok;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Moves a bad store file and its journal files to a name no file has yet. Returns the new name,
// or nothing (with `error` set) when the file could not be moved.
std::optional<std::string> MoveAside(const std::string& path, std::string& error) {
    const std::string base = path + ".corrupt-" + UtcStamp();
    const auto taken = [](const std::string& name) {
        if (Exists(name)) return true;
        for (const char* journal : kJournals) {
            if (Exists(name + journal)) return true;
        }
        return false;
    };
    std::string aside = base;
    for (int n = 1; taken(aside); ++n) aside = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // The folder took the first rename, so these succeed as well. An empty journal (SQLite makes
    // one while reading) holds nothing and is not worth keeping.
    for (const char* journal : kJournals) {
        const std::string name = path + journal;
        if (!Exists(name)) continue;
        if (fs::file_size(name, ec) == 0) {
            fs::remove(name, ec);
        } else {
            fs::rename(name, aside + journal, ec);
        }
    }
    fs::remove(path + kWalIndex, ec);
    return aside;
}

// A store file of no bytes whose write-ahead log holds nothing either: whatever it held is gone
// (a disk that filled up, a copy cut short), so it is treated as a bad file.
bool IsEmptyStore(const std::string& path) {
    std::error_code ec;
    if (fs::file_size(path, ec) != 0 || ec) return false;
    const uintmax_t wal = fs::file_size(path + "-wal", ec);
    return ec || wal == 0;
}

bool SameValue(int a, int b) {
    return a == b;
}
bool SameValue(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
bool SameValue(const std::string& a, const std::string& b) {
    return a == b;
}

class Store {
public:
    template <typename T>
    T Get(const std::string& key, const T& defaultValue) {
        const std::lock_guard lock(m_dataMutex);
        const auto it = m_values.find(key);
        if (it == m_values.end()) return defaultValue;
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : defaultValue;
    }

    template <typename T>
    void Set(const std::string& key, const T& value) {
        const std::lock_guard lock(m_dataMutex);
        const auto [it, inserted] = m_values.try_emplace(key, value);
        if (!inserted) {
            // Rewriting the same value each frame must not cost a database write.
            const T* old = std::get_if<T>(&it->second);
            if (old && SameValue(*old, value)) return;
            it->second = value;
        }
        m_dirty.insert(key);
        ++m_generation;
    }

    bool Has(const std::string& key) {
        const std::lock_guard lock(m_dataMutex);
        return m_values.contains(key);
    }

    void Delete(const std::string& key) {
        const std::lock_guard lock(m_dataMutex);
        if (m_values.erase(key) > 0) {
            m_dirty.insert(key);
            ++m_generation;
        }
    }

    void DeleteAll() {
        const std::lock_guard lock(m_dataMutex);
        m_values.clear();
        m_dirty.clear();
        m_clearAll = true;
        ++m_generation;
    }

    std::vector<PrefEntry> List() {
        std::vector<PrefEntry> entries;
        {
            const std::lock_guard lock(m_dataMutex);
            entries.reserve(m_values.size());
            for (const auto& [key, value] : m_values) entries.push_back({key, value});
        }
        std::sort(entries.begin(), entries.end(),
                  [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
        return entries;
    }

    bool Open(const std::string& path) {
        const std::lock_guard io(m_ioMutex);
        DetachLocked();
        Values loaded;
        const bool ok = path.empty() || OpenFileLocked(path, loaded);
        const std::lock_guard data(m_dataMutex);
        m_values = std::move(loaded);
        m_dirty.clear();
        m_clearAll = false;
        ++m_generation;
        return ok;
    }

    void Close() {
        const std::lock_guard io(m_ioMutex);
        DetachLocked();
        const std::lock_guard data(m_dataMutex);
        m_values.clear();
        m_dirty.clear();
        m_clearAll = false;
        ++m_generation;
    }

    bool Save() {
        const std::lock_guard io(m_ioMutex);
        return SaveLocked();
    }

    std::string OpenPath() {
        const std::lock_guard io(m_ioMutex);
        return m_path;
    }

    uint64_t Generation() const { return m_generation; }

private:
    // The I/O lock is taken first and held over database work; the data lock only while the
    // values are touched, so readers on other threads never wait for the disk.
    bool SaveLocked() {
        bool clearAll = false;
        {
            const std::lock_guard data(m_dataMutex);
            if (m_dirty.empty() && !m_clearAll) return true;
            if (!m_connection) {  // in memory only: nothing to write to
                m_dirty.clear();
                m_clearAll = false;
                return true;
            }
            clearAll = std::exchange(m_clearAll, false);
            m_changes.clear();
            for (const std::string& key : m_dirty) {
                const auto it = m_values.find(key);
                m_changes.push_back(
                    {key, it == m_values.end() ? std::nullopt : std::optional(it->second)});
            }
            m_dirty.clear();
        }
        if (m_connection->Write(clearAll, m_changes)) {
            m_changes.clear();
            m_saveFailing = false;
            return true;
        }
        // Saves run every frame; one line per run of failures keeps the log readable.
        if (!m_saveFailing) {
            LogError(
                "Cannot write the settings store \"{}\" ({}); the changes are kept and "
                "written at the next save",
                m_path, m_connection->lastError());
        }
        m_saveFailing = true;
        const std::lock_guard data(m_dataMutex);
        m_clearAll = m_clearAll || clearAll;
        for (Change& change : m_changes) m_dirty.insert(std::move(change.key));
        return false;
    }

    void DetachLocked() {
        SaveLocked();
        m_connection.reset();
        m_path.clear();
        m_saveFailing = false;
    }

    bool OpenFileLocked(const std::string& path, Values& loaded) {
        // A path given through JALAN_PREFS may name a folder that does not exist yet; when it
        // can't be made, opening fails below and says so.
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        OpenFailure failure;
        if (IsEmptyStore(path))  // SQLite would take it for a new store and say nothing
            failure = {true, "the file is empty"};
        else
            m_connection = Connection::Open(path, loaded, failure);
        if (!m_connection && failure.corrupt) {
            std::string moveError;
            const std::optional<std::string> aside = MoveAside(path, moveError);
            if (!aside) {
                LogError(
                    "The settings store \"{}\" is unreadable ({}) and could not be moved "
                    "aside ({}); settings are kept in memory only",
                    path, failure.reason, moveError);
                return false;
            }
            LogError(
                "The settings store \"{}\" is unreadable ({}); moved it to \"{}\" and "
                "started with empty settings",
                path, failure.reason, *aside);
            m_connection = Connection::Open(path, loaded, failure);
        }
        if (!m_connection) {
            LogError("Cannot use the settings store \"{}\" ({}); settings are kept in memory only",
                     path, failure.reason);
            return false;
        }
        m_path = path;
        return true;
    }

    std::mutex m_dataMutex;
    Values m_values;
    std::unordered_set<std::string> m_dirty;  // keys set or deleted since the last save
    bool m_clearAll = false;                  // every key was deleted since the last save
    std::atomic<uint64_t> m_generation{0};

    std::mutex m_ioMutex;
    std::unique_ptr<Connection> m_connection;  // none while in memory only
    std::string m_path;
    bool m_saveFailing = false;
    std::vector<Change> m_changes;  // kept between saves to reuse its storage
};

// Never destroyed: the advert thread may still reach the store while the process exits.
Store& TheStore() {
    static Store& store = *new Store;
    return store;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int defaultValue) {
    return TheStore().Get(key, defaultValue);
}
float Prefs::GetFloat(const std::string& key, float defaultValue) {
    return TheStore().Get(key, defaultValue);
}
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    return TheStore().Get(key, defaultValue);
}
void Prefs::SetInt(const std::string& key, int value) {
    TheStore().Set(key, value);
}
void Prefs::SetFloat(const std::string& key, float value) {
    TheStore().Set(key, value);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    TheStore().Set(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    return TheStore().Has(key);
}
void Prefs::DeleteKey(const std::string& key) {
    TheStore().Delete(key);
}
void Prefs::DeleteAll() {
    TheStore().DeleteAll();
}
std::vector<PrefEntry> Prefs::List() {
    return TheStore().List();
}
bool Prefs::Open(const std::string& path) {
    return TheStore().Open(path);
}
void Prefs::Close() {
    TheStore().Close();
}
bool Prefs::Save() {
    return TheStore().Save();
}
uint64_t Prefs::Generation() {
    return TheStore().Generation();
}
std::string Prefs::OpenPath() {
    return TheStore().OpenPath();
}

std::string Prefs::DefaultPath() {
    if (const char* overridden = std::getenv("JALAN_PREFS"); overridden && *overridden) {
        return overridden;
    }
    const std::string folder = Desktop().DataFolder();
    if (folder.empty()) {
        LogError("No user data folder: settings are kept in memory only");
        return "";
    }
    return folder + "prefs.db";
}

}  // namespace jl
