#include "engine/platform/Prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

constexpr const char* kFileName = "prefs.sqlite3";
constexpr int kBusyTimeoutMs = 2000;

// One open database with the statements every call needs, prepared once.
struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* all = nullptr;

    void Close() {
        for (sqlite3_stmt** stmt : {&set, &get, &remove, &removeAll, &all}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }
};

struct PrefsState {
    std::mutex mutex;
    Store disk;
    Store memory;
    bool warnedMemory = false;
    // Keys whose stored value could not be read as asked, each reported once per store.
    std::set<std::string> warnedKeys;
};

PrefsState& State() {
    static PrefsState s;
    return s;
}

// Resets a statement when the call that bound it is done, whichever way it leaves.
struct StatementUse {
    sqlite3_stmt* stmt;
    explicit StatementUse(sqlite3_stmt* pStmt) : stmt(pStmt) {}
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
};

struct OpenFailure {
    int code = SQLITE_OK;
    std::string text;
};

std::string ErrorText(sqlite3* pDb, int pCode) {
    std::string text = sqlite3_errstr(pCode);
    if (pDb) {
        std::string detail = sqlite3_errmsg(pDb);
        if (!detail.empty() && detail != text) text += " (" + detail + ")";
    }
    return text;
}

bool Exec(sqlite3* pDb, const char* pSql, OpenFailure& pFailure) {
    int rc = sqlite3_exec(pDb, pSql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    pFailure = {rc, ErrorText(pDb, rc)};
    return false;
}

// Runs a one-row pragma and returns its first column.
std::optional<std::string> PragmaText(sqlite3* pDb, const char* pSql, OpenFailure& pFailure) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(pDb, pSql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::optional<std::string> result;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        pFailure = {rc, ErrorText(pDb, rc)};
    }
    sqlite3_finalize(stmt);
    return result;
}

bool PrepareAll(Store& pStore, OpenFailure& pFailure) {
    struct Sql {
        sqlite3_stmt** stmt;
        const char* text;
    };
    const Sql statements[] = {
        {&pStore.set,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&pStore.get, "SELECT value FROM prefs WHERE key = ?1"},
        {&pStore.remove, "DELETE FROM prefs WHERE key = ?1"},
        {&pStore.removeAll, "DELETE FROM prefs"},
        {&pStore.all, "SELECT key, value FROM prefs ORDER BY key"},
    };
    for (const Sql& sql : statements) {
        int rc = sqlite3_prepare_v3(pStore.db, sql.text, -1, SQLITE_PREPARE_PERSISTENT, sql.stmt,
                                    nullptr);
        if (rc != SQLITE_OK) {
            pFailure = {rc, ErrorText(pStore.db, rc)};
            return false;
        }
    }
    return true;
}

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)";

// Opens the file at pPath, checks it is a sound database and gets it ready for use.
bool OpenFile(const std::string& pPath, Store& pStore, OpenFailure& pFailure) {
    int rc = sqlite3_open_v2(pPath.c_str(), &pStore.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        pFailure = {rc, ErrorText(pStore.db, rc)};
        pStore.Close();
        return false;
    }
    sqlite3_busy_timeout(pStore.db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(pStore.db, "main") == 1) {
        pFailure = {SQLITE_READONLY, "the file can only be opened read-only"};
        pStore.Close();
        return false;
    }
    bool ok = true;
    std::optional<std::string> check = PragmaText(pStore.db, "PRAGMA quick_check", pFailure);
    if (!check) {
        ok = false;
    } else if (*check != "ok") {
        pFailure = {SQLITE_CORRUPT, "integrity check failed: " + *check};
        ok = false;
    }
    if (ok) {
        std::optional<std::string> mode = PragmaText(pStore.db, "PRAGMA journal_mode=WAL", pFailure);
        if (!mode) {
            ok = false;
        } else if (*mode != "wal") {
            Log::Warning("Prefs: '" + pPath + "' cannot use WAL here; journal mode is " + *mode);
        }
    }
    // With WAL, NORMAL still keeps every commit across a process kill; only a power loss can
    // drop the last few, and never corrupts the file.
    ok = ok && Exec(pStore.db, "PRAGMA synchronous=NORMAL", pFailure) &&
         Exec(pStore.db, kCreateTable, pFailure) && PrepareAll(pStore, pFailure);
    if (!ok) pStore.Close();
    return ok;
}

bool OpenMemory(Store& pStore) {
    OpenFailure failure;
    int rc = sqlite3_open_v2(":memory:", &pStore.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) failure = {rc, ErrorText(pStore.db, rc)};
    bool ok = rc == SQLITE_OK && Exec(pStore.db, kCreateTable, failure) && PrepareAll(pStore, failure);
    if (!ok) {
        Log::Error("Prefs: cannot create the in-memory store: " + failure.text);
        pStore.Close();
    }
    return ok;
}

// Only a file that is really damaged is moved aside. Every other failure (read-only file or
// folder, another process holding it, a full disk, no memory, no permission) says nothing about
// the progress inside, which must stay where it is.
bool IsFileDamaged(int pCode) {
    switch (pCode & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

bool PathExists(const std::string& pPath) { return ::access(pPath.c_str(), F_OK) == 0; }

// Something other than a file (a folder, a device) where the store belongs holds no store.
bool IsNotAFile(const std::string& pPath) {
    struct stat info {};
    return ::stat(pPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Copies what the file at pPath holds into the in-memory store, for a run that can read its
// progress but not write it. A WAL file whose journal can't be opened read-only is read as it
// stands on disk (immutable), which can miss only its last unmerged commits.
bool CopyIntoMemory(const std::string& pPath, Store& pMemory, OpenFailure& pFailure) {
    for (const bool immutable : {false, true}) {
        sqlite3* source = nullptr;
        std::string name = pPath;
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
        if (immutable) {
            name = "file:" + pPath + "?immutable=1";
            flags |= SQLITE_OPEN_URI;
        }
        int rc = sqlite3_open_v2(name.c_str(), &source, flags, nullptr);
        std::optional<std::string> check;
        if (rc == SQLITE_OK) check = PragmaText(source, "PRAGMA quick_check", pFailure);
        if (check && *check != "ok") pFailure = {SQLITE_CORRUPT, "integrity check failed: " + *check};
        bool copied = false;
        if (check && *check == "ok") {
            sqlite3_backup* backup = sqlite3_backup_init(pMemory.db, "main", source, "main");
            if (backup) {
                rc = sqlite3_backup_step(backup, -1);
                sqlite3_backup_finish(backup);
                copied = rc == SQLITE_DONE;
            }
            if (!copied) pFailure = {sqlite3_errcode(pMemory.db), ErrorText(pMemory.db, sqlite3_errcode(pMemory.db))};
        } else if (rc != SQLITE_OK) {
            pFailure = {rc, ErrorText(source, rc)};
        }
        sqlite3_close(source);
        if (copied) {
            // The copy brings the file's table (or none, for an empty file); the prepared
            // statements follow the new schema on their next use.
            return Exec(pMemory.db, kCreateTable, pFailure);
        }
    }
    return false;
}

// Renames the broken database (and the journals that belong to it) to the first free
// prefs.sqlite3.corrupt-<n>, so a fresh store can start while the old data is kept for a look.
bool MoveAside(const std::string& pPath, std::string& pAside) {
    for (int n = 1;; ++n) {
        pAside = pPath + ".corrupt-" + std::to_string(n);
        if (!PathExists(pAside) && !PathExists(pAside + "-wal") && !PathExists(pAside + "-journal")) {
            break;
        }
    }
    if (PathExists(pPath) && std::rename(pPath.c_str(), pAside.c_str()) != 0) {
        Log::Error("Prefs: cannot move '" + pPath + "' aside to '" + pAside + "'");
        return false;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string journal = pPath + suffix;
        if (PathExists(journal) && std::rename(journal.c_str(), (pAside + suffix).c_str()) != 0) {
            Log::Error("Prefs: cannot move '" + journal + "' aside");
            return false;
        }
    }
    ::unlink((pPath + "-shm").c_str());
    return true;
}

// The store calls work on: the file when open, else the in-memory one. Caller holds the lock.
Store* Active(PrefsState& pState) {
    if (pState.disk.db) return &pState.disk;
    if (!pState.memory.db && !OpenMemory(pState.memory)) return nullptr;
    if (!pState.warnedMemory) {
        pState.warnedMemory = true;
        Log::Warning("Prefs: used before a store was opened; settings are kept in memory only");
    }
    return &pState.memory;
}

float ToFloat(double pValue) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (pValue > kMax) return std::numeric_limits<float>::infinity();
    if (pValue < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(pValue);
}

int ToInt(long long pValue) {
    if (pValue > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (pValue < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(pValue);
}

int TruncateToInt(double pValue) {
    if (pValue >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (pValue <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(pValue);
}

// The double a reader expects for pValue: 0.1f is stored as 0.1, not 0.100000001490116,
// as long as it still reads back as exactly the same float.
double StoredDouble(float pValue) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, pValue);
    double shortest = 0;
    auto parsed = std::from_chars(text, written.ptr, shortest);
    if (written.ec == std::errc() && parsed.ec == std::errc() &&
        static_cast<float>(shortest) == pValue) {
        return shortest;
    }
    return static_cast<double>(pValue);
}

std::string ColumnText(sqlite3_stmt* pStmt, int pColumn) {
    const unsigned char* text = sqlite3_column_text(pStmt, pColumn);
    int bytes = sqlite3_column_bytes(pStmt, pColumn);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

void BindKey(sqlite3_stmt* pStmt, const std::string& pKey) {
    sqlite3_bind_text(pStmt, 1, pKey.data(), static_cast<int>(pKey.size()), SQLITE_TRANSIENT);
}

// Stores one value under pKey; pBind binds it as parameter 2.
template <typename Bind>
void Write(const std::string& pKey, Bind pBind) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Store* store = Active(s);
    if (!store) return;
    StatementUse use(store->set);
    BindKey(store->set, pKey);
    pBind(store->set);
    int rc = sqlite3_step(store->set);
    if (rc != SQLITE_DONE) {
        Log::Error("Prefs: cannot store '" + pKey + "': " + ErrorText(store->db, rc));
    }
}

// Looks pKey up and hands its value column to pRead; pFallback when absent or unreadable. A
// stored value pRead can't use (nullopt) is reported once per key, and never replaced here.
template <typename T, typename Read>
T ReadValue(const std::string& pKey, T pFallback, const char* pWanted, Read pRead) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Store* store = Active(s);
    if (!store) return pFallback;
    StatementUse use(store->get);
    BindKey(store->get, pKey);
    int rc = sqlite3_step(store->get);
    if (rc == SQLITE_ROW) {
        std::optional<T> value = pRead(store->get);
        if (value) return std::move(*value);
        if (s.warnedKeys.insert(pKey).second) {
            std::string stored = sqlite3_column_type(store->get, 0) == SQLITE_TEXT
                                     ? "the text \"" + ColumnText(store->get, 0).substr(0, 40) + "\""
                                     : std::string("a value of SQLite type ") +
                                           (sqlite3_column_type(store->get, 0) == SQLITE_BLOB ? "BLOB" : "NULL");
            Log::Warning("Prefs: '" + pKey + "' holds " + stored + ", not " + pWanted +
                         "; it reads as the default and is kept as it is");
        }
        return pFallback;
    }
    if (rc != SQLITE_DONE) {
        Log::Error("Prefs: cannot read '" + pKey + "': " + ErrorText(store->db, rc));
    }
    return pFallback;
}

std::string_view Trimmed(std::string_view pText) {
    while (!pText.empty() && (pText.front() == ' ' || pText.front() == '\t')) pText.remove_prefix(1);
    while (!pText.empty() && (pText.back() == ' ' || pText.back() == '\t')) pText.remove_suffix(1);
    return pText;
}

// A number written as text (by hand, or by a tool that stores every value as text): a decimal
// integer, or a finite decimal number.
std::optional<double> NumberInText(const std::string& pText, std::optional<long long>& pInteger) {
    std::string_view text = Trimmed(pText);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long integer = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (ec == std::errc() && end == text.data() + text.size()) {
        pInteger = integer;
        return static_cast<double>(integer);
    }
    double real = 0;
    auto [realEnd, realEc] = std::from_chars(text.data(), text.data() + text.size(), real);
    if (realEc != std::errc() || realEnd != text.data() + text.size() || !std::isfinite(real)) return std::nullopt;
    // An integer past 64 bits saturates like any other huge number.
    if (ec == std::errc::result_out_of_range && end == text.data() + text.size())
        pInteger = text.starts_with('-') ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return real;
}

void RunKeyStatement(sqlite3_stmt* Store::*pWhich, const std::string* pKey, const char* pWhat) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Store* store = Active(s);
    if (!store) return;
    sqlite3_stmt* stmt = store->*pWhich;
    StatementUse use(stmt);
    if (pKey) BindKey(stmt, *pKey);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        Log::Error(std::string("Prefs: cannot ") + pWhat + ": " + ErrorText(store->db, rc));
    }
}

}  // namespace

bool Prefs::Open(const std::string& pFolder) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.disk.Close();
    s.memory.Close();
    s.warnedMemory = false;
    s.warnedKeys.clear();
    if (!Files::EnsureFolder(pFolder)) {
        Log::Error("Prefs: no folder '" + pFolder + "' for the store; settings stay in memory");
        return false;
    }
    std::string path = pFolder + "/" + kFileName;
    OpenFailure failure;
    if (OpenFile(path, s.disk, failure)) return true;
    if (IsNotAFile(path)) failure = {SQLITE_NOTADB, "'" + path + "' is not a file"};
    if (!IsFileDamaged(failure.code)) {
        // Progress the file holds is kept: read into memory when it can be read, and the file
        // itself never touched, so nothing this run does can replace it with defaults.
        s.warnedMemory = true;
        if (!OpenMemory(s.memory)) return false;
        OpenFailure readFailure;
        if (PathExists(path) && CopyIntoMemory(path, s.memory, readFailure)) {
            Log::Error("Prefs: cannot write '" + path + "' (" + failure.text +
                       "); the settings it holds are used and this run's changes are kept in memory only");
            return false;
        }
        if (IsFileDamaged(readFailure.code)) {
            failure = readFailure;
        } else {
            Log::Error("Prefs: cannot use '" + path + "' (" + failure.text +
                       "); the file is left as it is and settings stay in memory");
            return false;
        }
        s.memory.Close();
        s.warnedMemory = false;
    }
    Log::Error("Prefs: cannot use '" + path + "': " + failure.text);
    std::string aside;
    if (!PathExists(path) && !PathExists(path + "-wal")) {
        Log::Error("Prefs: cannot create '" + path + "'; settings stay in memory");
        return false;
    }
    if (!MoveAside(path, aside)) {
        Log::Error("Prefs: settings stay in memory");
        return false;
    }
    Log::Error("Prefs: moved the unusable store to '" + aside + "' and started a fresh one");
    if (OpenFile(path, s.disk, failure)) return true;
    Log::Error("Prefs: cannot create a fresh '" + path + "': " + failure.text +
               "; settings stay in memory");
    return false;
}

void Prefs::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.disk.Close();
}

bool Prefs::IsOpen() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.disk.db != nullptr;
}

void Prefs::SetInt(const std::string& pKey, int pValue) {
    Write(pKey, [&](sqlite3_stmt* pStmt) { sqlite3_bind_int64(pStmt, 2, pValue); });
}

int Prefs::GetInt(const std::string& pKey, int pDefault) {
    return ReadValue(pKey, pDefault, "an integer", [](sqlite3_stmt* pStmt) -> std::optional<int> {
        switch (sqlite3_column_type(pStmt, 0)) {
            case SQLITE_INTEGER: return ToInt(sqlite3_column_int64(pStmt, 0));
            case SQLITE_FLOAT: return TruncateToInt(sqlite3_column_double(pStmt, 0));
            case SQLITE_TEXT: {
                std::optional<long long> integer;
                std::optional<double> number = NumberInText(ColumnText(pStmt, 0), integer);
                if (!number) return std::nullopt;
                return integer ? ToInt(*integer) : TruncateToInt(*number);
            }
            default: return std::nullopt;
        }
    });
}

void Prefs::SetFloat(const std::string& pKey, float pValue) {
    if (std::isnan(pValue)) {
        Log::Warning("Prefs: refusing to store NaN under '" + pKey + "'");
        return;
    }
    Write(pKey, [&](sqlite3_stmt* pStmt) { sqlite3_bind_double(pStmt, 2, StoredDouble(pValue)); });
}

float Prefs::GetFloat(const std::string& pKey, float pDefault) {
    return ReadValue(pKey, pDefault, "a number", [](sqlite3_stmt* pStmt) -> std::optional<float> {
        switch (sqlite3_column_type(pStmt, 0)) {
            case SQLITE_INTEGER: return static_cast<float>(sqlite3_column_int64(pStmt, 0));
            case SQLITE_FLOAT: return ToFloat(sqlite3_column_double(pStmt, 0));
            case SQLITE_TEXT: {
                std::optional<long long> integer;
                std::optional<double> number = NumberInText(ColumnText(pStmt, 0), integer);
                if (!number) return std::nullopt;
                return ToFloat(*number);
            }
            default: return std::nullopt;
        }
    });
}

void Prefs::SetString(const std::string& pKey, const std::string& pValue) {
    Write(pKey, [&](sqlite3_stmt* pStmt) {
        sqlite3_bind_text(pStmt, 2, pValue.data(), static_cast<int>(pValue.size()), SQLITE_TRANSIENT);
    });
}

std::string Prefs::GetString(const std::string& pKey, const std::string& pDefault) {
    return ReadValue(pKey, pDefault, "a text", [](sqlite3_stmt* pStmt) -> std::optional<std::string> {
        switch (sqlite3_column_type(pStmt, 0)) {
            case SQLITE_TEXT: return ColumnText(pStmt, 0);
            // A number stored where a text belongs reads as the number written out.
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: return ColumnText(pStmt, 0);
            default: return std::nullopt;
        }
    });
}

bool Prefs::HasKey(const std::string& pKey) {
    return ReadValue(pKey, false, "a value", [](sqlite3_stmt*) -> std::optional<bool> { return true; });
}

void Prefs::DeleteKey(const std::string& pKey) {
    RunKeyStatement(&Store::remove, &pKey, ("delete '" + pKey + "'").c_str());
}

void Prefs::DeleteAll() { RunKeyStatement(&Store::removeAll, nullptr, "delete every key"); }

void Prefs::Save() {}

std::vector<Prefs::Entry> Prefs::All() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<Entry> entries;
    Store* store = Active(s);
    if (!store) return entries;
    StatementUse use(store->all);
    int rc;
    while ((rc = sqlite3_step(store->all)) == SQLITE_ROW) {
        if (sqlite3_column_type(store->all, 0) == SQLITE_NULL) continue;
        Entry entry;
        entry.key = ColumnText(store->all, 0);
        entry.kind = Kind::Int;
        switch (sqlite3_column_type(store->all, 1)) {
            case SQLITE_INTEGER:
                entry.i = sqlite3_column_int64(store->all, 1);
                break;
            case SQLITE_FLOAT:
                entry.kind = Kind::Float;
                entry.f = sqlite3_column_double(store->all, 1);
                break;
            case SQLITE_TEXT:
                entry.kind = Kind::String;
                entry.s = ColumnText(store->all, 1);
                break;
            default:
                continue;
        }
        entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        Log::Error("Prefs: cannot list the stored keys: " + ErrorText(store->db, rc));
    }
    return entries;
}

}  // namespace engine
