#pragma once
#include <string>
#include <vector>

namespace engine {

// The key-value settings store: integers, floats and texts kept in SQLite (WAL) in
// `prefs.sqlite3` under the data folder, table prefs(key TEXT PRIMARY KEY, value).
// Every setter writes through at once. A value stored as another type reads as that value
// converted where it can be (numeric text as its number, a number as its text); one that can't
// reads as the default, with one warning naming the key, and stays stored as it is.
// Until Open succeeds (and after Close) calls work on a throwaway in-memory store.
// All calls are thread-safe.
class Prefs {
public:
    // Opens (creating when needed) the store in pFolder. Closes any store open before.
    // A damaged file (corrupt, not a database) is moved aside as prefs.sqlite3.corrupt-<n> and a
    // fresh store started. Any other failure (a read-only file, no permission) leaves the file
    // untouched: what it holds is copied into memory and the run works on that copy. False when
    // no store on disk is open for writing.
    static bool Open(const std::string& pFolder);
    // Closes the store on disk; later calls use the in-memory store.
    static void Close();
    // True while a store on disk is open.
    static bool IsOpen();

    // Stores pValue as an INTEGER.
    static void SetInt(const std::string& pKey, int pValue);
    // An INTEGER (clamped to int), a REAL (truncated toward zero), numeric TEXT as its number,
    // else pDefault.
    static int GetInt(const std::string& pKey, int pDefault = 0);
    // Stores pValue as a REAL; NaN is refused with a warning.
    static void SetFloat(const std::string& pKey, float pValue);
    // A REAL, an INTEGER or numeric TEXT as a float, else pDefault.
    static float GetFloat(const std::string& pKey, float pDefault = 0.0f);
    // Stores pValue as TEXT, byte-exact.
    static void SetString(const std::string& pKey, const std::string& pValue);
    // A TEXT value, a number as its text, else pDefault.
    static std::string GetString(const std::string& pKey, const std::string& pDefault = "");
    // True when pKey has a stored value of any type.
    static bool HasKey(const std::string& pKey);
    // Removes pKey; nothing happens when it is absent.
    static void DeleteKey(const std::string& pKey);
    // Removes every key.
    static void DeleteAll();
    // Writes are already durable; kept for callers that ask for it.
    static void Save();

    enum class Kind { Int, Float, String };
    struct Entry {
        std::string key;
        Kind kind;
        long long i = 0;
        double f = 0;
        std::string s;
    };
    // Every stored entry, ordered by key (the state snapshot lists them).
    // Values of other SQLite types (BLOB, NULL) are left out.
    static std::vector<Entry> All();
};

}  // namespace engine
