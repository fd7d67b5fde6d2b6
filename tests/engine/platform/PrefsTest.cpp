/*
 * Drives the static Prefs store against real SQLite files in temporary folders. Values go in
 * through the setters and come back through the getters, while RawStore reads or seeds the same
 * file through plain SQLite and LogCapture records what Prefs logs. Prefs holds one store for the
 * whole process, so a test closes it before touching the file and opens it again to prove that a
 * value came from disk rather than from memory. Two tests use child processes: one reads a store
 * it may not write, the other is killed while writing, and the parent then checks what is left in
 * the file.
 */
#include "engine/platform/Prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::Prefs;

// mkdtemp writes the final name over the six X characters, so the pattern is a mutable string and
// holds the real path afterwards. On failure the result is an empty path, which callers must check
// before they use or remove it.
fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ballsort-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps a pointer to this object, so a capture must stay where it was built. The
        // lock lets lines arrive from another thread while Lines() is copying.
        m_sink = engine::Log::AddSink([this](LogLevel pLevel, const std::string& pText) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({pLevel, pText});
        });
    }
    // The destructor body runs before the members are destroyed, so the sink is unregistered while
    // m_mutex and m_lines still exist.
    ~LogCapture() { engine::Log::RemoveSink(m_sink); }

    // Returns a copy that later log lines don't change, so a test can take a count before and
    // after a step and compare them.
    std::vector<std::string> Lines(LogLevel pLevel) {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> lines;
        for (auto& [level, text] : m_lines) {
            if (level == pLevel) lines.push_back(text);
        }
        return lines;
    }

private:
    int m_sink = 0;
    std::mutex m_mutex;
    std::vector<std::pair<LogLevel, std::string>> m_lines;
};

// The store file as another tool sees it, through the plain SQLite API.
class RawStore {
public:
    explicit RawStore(const fs::path& pPath) {
        // SQLite sets the handle even when opening fails, short of running out of memory, so the
        // message can be read here and the destructor still has to close it.
        if (sqlite3_open(pPath.c_str(), &m_db) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(m_db);
    }
    ~RawStore() { sqlite3_close(m_db); }

    void Exec(const char* pSql) {
        // A failed ASSERT returns from Exec only; the calling test goes on with the failure
        // recorded.
        ASSERT_EQ(sqlite3_exec(m_db, pSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
    }
    // Stores a value under pKey; pBind binds it as parameter 2.
    void Put(const std::string& pKey, const std::function<void(sqlite3_stmt*)>& pBind) {
        sqlite3_stmt* stmt = Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2)");
        sqlite3_bind_text(stmt, 1, pKey.c_str(), -1, SQLITE_TRANSIENT);
        pBind(stmt);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
    }
    // The SQLite type of the value under pKey, or "" when absent.
    std::string TypeOf(const std::string& pKey) { return Column("SELECT typeof(value) FROM prefs WHERE key = ?1", pKey); }
    // An absent key gives NAN, which equals no number, so a comparison with it fails instead of
    // passing by chance.
    double Real(const std::string& pKey) {
        sqlite3_stmt* stmt = Prepare("SELECT value FROM prefs WHERE key = ?1");
        sqlite3_bind_text(stmt, 1, pKey.c_str(), -1, SQLITE_TRANSIENT);
        double value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_double(stmt, 0) : NAN;
        sqlite3_finalize(stmt);
        return value;
    }
    std::string JournalMode() { return Column("PRAGMA journal_mode", ""); }

private:
    sqlite3_stmt* Prepare(const char* pSql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, pSql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        return stmt;
    }
    std::string Column(const char* pSql, const std::string& pKey) {
        sqlite3_stmt* stmt = Prepare(pSql);
        // The journal mode query has no parameter, so there is nothing to bind for it.
        if (!pKey.empty()) sqlite3_bind_text(stmt, 1, pKey.c_str(), -1, SQLITE_TRANSIENT);
        std::string text;
        // The column text belongs to the statement and is freed by the finalize below, so it is
        // copied into a string first. No row leaves the string empty.
        if (sqlite3_step(stmt) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return text;
    }

    sqlite3* m_db = nullptr;
};

// Gives each test an open store in a folder of its own. If SetUp fails, the test body is skipped
// but TearDown still runs.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = MakeTempFolder();
        ASSERT_FALSE(m_folder.empty());
        ASSERT_TRUE(Prefs::Open(m_folder.string()));
    }
    void TearDown() override {
        // The store is closed first so that its files are no longer in use when the folder is
        // deleted.
        Prefs::Close();
        fs::remove_all(m_folder);
    }
    fs::path StorePath() const { return m_folder / "prefs.sqlite3"; }

    fs::path m_folder;
};

TEST_F(PrefsTest, ValuesKeepTheirTypeInTheFileAndSurviveReopening) {
    const int ints[] = {0, 1, -1, 1000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    // 1e-40f lies below the smallest normal float, so it shows that subnormal values survive. 0.1f
    // is the one whose stored form matters: widened bit for bit it would be about
    // 0.100000001490116 in the file.
    const float floats[] = {0.0f, 0.1f, -2.5f, 1e30f, 1e-40f, std::numeric_limits<float>::infinity()};
    // The explicit length 10 keeps the text behind the nul (3 + 1 + 6 characters); without it the
    // string would end at "nul".
    const std::string strings[] = {"", "plain", "关卡完成！金币 +50", "emoji 🎱 and\ttab", std::string("nul\0inside", 10)};
    auto key = [](const char* pKind, size_t pIndex) { return std::string(pKind) + std::to_string(pIndex); };
    for (size_t n = 0; n < std::size(ints); ++n) Prefs::SetInt(key("int", n), ints[n]);
    for (size_t n = 0; n < std::size(floats); ++n) Prefs::SetFloat(key("float", n), floats[n]);
    for (size_t n = 0; n < std::size(strings); ++n) Prefs::SetString(key("text", n), strings[n]);

    // The defaults 7 and "x" occur in none of the lists, so a lost key can't pass for a stored
    // zero or empty text. It runs once on the open store and once after reopening.
    auto expectAll = [&] {
        for (size_t n = 0; n < std::size(ints); ++n) EXPECT_EQ(Prefs::GetInt(key("int", n), 7), ints[n]);
        for (size_t n = 0; n < std::size(floats); ++n) EXPECT_EQ(Prefs::GetFloat(key("float", n), 7), floats[n]);
        for (size_t n = 0; n < std::size(strings); ++n) EXPECT_EQ(Prefs::GetString(key("text", n), "x"), strings[n]);
    };
    expectAll();

    Prefs::Close();
    {
        RawStore raw(StorePath());
        // SQLite records WAL mode in the database file, so this new connection reports it without
        // having set it.
        EXPECT_EQ(raw.JournalMode(), "wal");
        for (size_t n = 0; n < std::size(ints); ++n) EXPECT_EQ(raw.TypeOf(key("int", n)), "integer");
        for (size_t n = 0; n < std::size(floats); ++n) EXPECT_EQ(raw.TypeOf(key("float", n)), "real");
        for (size_t n = 0; n < std::size(strings); ++n) EXPECT_EQ(raw.TypeOf(key("text", n)), "text");
        // Another tool reads the float it would expect, not its binary expansion.
        EXPECT_EQ(raw.Real(key("float", 1)), 0.1);
    }
    ASSERT_TRUE(Prefs::Open(m_folder.string()));
    expectAll();
}

TEST_F(PrefsTest, KeysCanBeCheckedListedAndDeleted) {
    Prefs::SetString("b", "two");
    Prefs::SetInt("a", 1);
    Prefs::SetFloat("c", 3.5f);
    // Setting "a" again replaces its value instead of adding an entry, so three entries are
    // expected for four calls.
    Prefs::SetInt("a", 11);

    // The entries come back sorted by key, although "b" was set first.
    std::vector<Prefs::Entry> all = Prefs::All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].kind, Prefs::Kind::Int);
    EXPECT_EQ(all[0].i, 11);
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(all[1].kind, Prefs::Kind::String);
    EXPECT_EQ(all[1].s, "two");
    EXPECT_EQ(all[2].key, "c");
    EXPECT_EQ(all[2].kind, Prefs::Kind::Float);
    EXPECT_EQ(all[2].f, 3.5);

    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteKey("b");
    // Deleting a key that doesn't exist is allowed and leaves the others as they were.
    Prefs::DeleteKey("never-set");
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_EQ(Prefs::GetString("b", "gone"), "gone");
    EXPECT_TRUE(Prefs::HasKey("a"));

    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::All().empty());
    // Reopening shows that the deletion reached the file and not just the values held in memory.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_folder.string()));
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsTest, ValuesSeededByAnotherToolAreReadByTheirType) {
    Prefs::Close();
    // The fixture has already made a store here. It goes away so that the raw connection below can
    // create the table itself.
    fs::remove(StorePath());
    constexpr int kIntDefault = -7;
    constexpr float kFloatDefault = -7.5f;
    const std::string kTextDefault = "default";
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The key doubles as the name of the case in failure messages, and the last three fields are
    // what each getter must return for the one stored value.
    struct Case {
        const char* key;
        std::function<void(sqlite3_stmt*)> bind;  // empty: the key is not stored
        int asInt;
        float asFloat;
        std::string asText;
    };
    // The helpers return a function that binds parameter 2, as Put expects. The value is captured
    // by copy because that function runs long after the helper has returned.
    auto integer = [](long long pValue) { return [pValue](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, pValue); }; };
    auto real = [](double pValue) { return [pValue](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, pValue); }; };
    auto text = [](const char* pValue) { return [pValue](sqlite3_stmt* s) { sqlite3_bind_text(s, 2, pValue, -1, SQLITE_STATIC); }; };
    // Integers beyond the int range clamp: 1LL << 40 reads as the int maximum, yet as a float it
    // is exact. Reals drop their fraction toward zero, so -2.75 gives -2, and 1e300 becomes
    // infinity as a float. Text counts as a number only when all of it but outer blanks is one: "
    // 57 " gives 57, while "12 coins" and "inf" give the default. Blobs and nulls give the default
    // from every getter.
    const Case cases[] = {
        {"integer", integer(42), 42, 42.0f, "42"},
        {"negative integer", integer(-3), -3, -3.0f, "-3"},
        {"huge integer", integer(1LL << 40), kIntMax, 1099511627776.0f, "1099511627776"},
        {"huge negative integer", integer(-(1LL << 40)), kIntMin, -1099511627776.0f, "-1099511627776"},
        {"real", real(2.75), 2, 2.75f, "2.75"},
        {"negative real", real(-2.75), -2, -2.75f, "-2.75"},
        {"huge real", real(1e300), kIntMax, kInf, "1.0e+300"},
        {"numeric text", text("12"), 12, 12.0f, "12"},
        {"numeric text with blanks", text(" 57 "), 57, 57.0f, " 57 "},
        {"negative numeric text", text("-4"), -4, -4.0f, "-4"},
        {"decimal text", text("2.5"), 2, 2.5f, "2.5"},
        {"huge numeric text", text("99999999999999999999"), kIntMax, 1e20f, "99999999999999999999"},
        {"text with a number inside", text("12 coins"), kIntDefault, kFloatDefault, "12 coins"},
        {"infinite text", text("inf"), kIntDefault, kFloatDefault, "inf"},
        {"chinese text", text("音效：开"), kIntDefault, kFloatDefault, "音效：开"},
        {"blob", [](sqlite3_stmt* s) { sqlite3_bind_blob(s, 2, "ab", 2, SQLITE_STATIC); }, kIntDefault,
         kFloatDefault, kTextDefault},
        {"null", [](sqlite3_stmt* s) { sqlite3_bind_null(s, 2); }, kIntDefault, kFloatDefault, kTextDefault},
        {"missing", {}, kIntDefault, kFloatDefault, kTextDefault},
    };
    {
        RawStore raw(StorePath());
        // The value column has no declared type, so SQLite stores each value as it was bound; a
        // text column would turn the integer 42 into text.
        raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value)");
        for (const Case& c : cases) {
            if (c.bind) raw.Put(c.key, c.bind);
        }
    }
    // The capture starts before Open so that an error logged while opening would be seen.
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_folder.string()));
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The log keeps growing from case to case, so only the lines added from here on count for
        // this key.
        const std::size_t warningsBefore = log.Lines(LogLevel::Warning).size();
        EXPECT_EQ(Prefs::HasKey(c.key), static_cast<bool>(c.bind));
        EXPECT_EQ(Prefs::GetInt(c.key, kIntDefault), c.asInt);
        EXPECT_EQ(Prefs::GetFloat(c.key, kFloatDefault), c.asFloat);
        EXPECT_EQ(Prefs::GetString(c.key, kTextDefault), c.asText);
        // A value that can't be read as asked is named once, however often it is read.
        const bool unreadable = c.bind && (c.asInt == kIntDefault || c.asText == kTextDefault);
        // A repeated read must not warn again. For "blob" this is the fourth failed read after one
        // by each getter, and still one warning is expected. "missing" expects none, since an
        // absent key is no bad value.
        EXPECT_EQ(Prefs::GetInt(c.key, kIntDefault), c.asInt);
        const std::vector<std::string> warnings = log.Lines(LogLevel::Warning);
        EXPECT_EQ(warnings.size() - warningsBefore, unreadable ? 1u : 0u);
        if (unreadable && !warnings.empty()) {
            EXPECT_NE(warnings.back().find(c.key), std::string::npos);
        }
    }
    // The snapshot lists only the values it can type.
    EXPECT_EQ(Prefs::All().size(), std::size(cases) - 3);
}

// The threads write disjoint keys, and each value encodes its key: thread 2, number 17 stores
// 2017. A write that went to the wrong key or got lost therefore shows up in the final list. Each
// thread also reads its own write back at once.
TEST_F(PrefsTest, WritersOnManyThreadsAllLand) {
    constexpr int kThreads = 4;
    constexpr int kKeys = 100;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int n = 0; n < kKeys; ++n) {
                std::string key = "t" + std::to_string(t) + "-" + std::to_string(n);
                Prefs::SetInt(key, t * 1000 + n);
                EXPECT_EQ(Prefs::GetInt(key, -1), t * 1000 + n);
            }
        });
    }
    // The threads must be joined before the list is taken, and before the vector goes away, since
    // destroying a running std::thread ends the process.
    for (auto& writer : writers) writer.join();
    std::vector<Prefs::Entry> all = Prefs::All();
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kKeys));
    for (const Prefs::Entry& entry : all) {
        // For "t3-42", stoi reads "3-42" up to the dash and gives 3, and the part after the dash
        // gives 42, so the value must be 3042.
        int t = std::stoi(entry.key.substr(1));
        int n = std::stoi(entry.key.substr(entry.key.find('-') + 1));
        EXPECT_EQ(entry.i, t * 1000 + n) << entry.key;
    }
}

// Each kind of damage is done twice in the same folder, so the second rescue must pick the suffix
// 2 and leave the first file set aside in place.
TEST_F(PrefsTest, UnusableFileIsMovedAsideAndAFreshStoreStarted) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakStore;
    };
    const Case cases[] = {
        {"not a database",
         [](const fs::path& pPath) {
             std::ofstream out(pPath, std::ios::binary | std::ios::trunc);
             for (int n = 0; n < 512; ++n) out << "this is no database ";
         }},
        {"damaged pages",
         [](const fs::path& pPath) {
             // The file may not exist at this point, so a real store is built first, with enough
             // rows that the overwritten range falls on data.
             ASSERT_TRUE(Prefs::Open(pPath.parent_path().string()));
             for (int n = 0; n < 300; ++n) Prefs::SetString("key" + std::to_string(n), std::string(40, 'v'));
             Prefs::Close();
             // Opening for both reading and writing keeps the existing content; an output stream
             // alone would empty the file.
             std::fstream file(pPath, std::ios::binary | std::ios::in | std::ios::out);
             // The first 4096 bytes, SQLite's header among them, stay intact. The file still looks
             // like a database, and the damage shows only when later pages are read.
             file.seekp(4096);
             file << std::string(8192, '\x5a');
         }},
        {"a folder in its place",
         [](const fs::path& pPath) {
             fs::remove(pPath);
             // The inner folder makes the obstacle non-empty, so a plain file or empty-folder
             // removal would fail on it.
             fs::create_directories(pPath / "inside");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::Close();
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        for (int n = 1; n <= 2; ++n) {
            c.breakStore(StorePath());
            fs::path aside = m_folder / ("prefs.sqlite3.corrupt-" + std::to_string(n));
            // Created after the store is broken, so lines logged while breaking it don't count.
            LogCapture log;
            ASSERT_TRUE(Prefs::Open(m_folder.string()));
            EXPECT_TRUE(Prefs::IsOpen());
            std::vector<std::string> errors = log.Lines(LogLevel::Error);
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors.back().find(aside.string()), std::string::npos) << errors.back();
            EXPECT_TRUE(fs::exists(aside));
            EXPECT_TRUE(Prefs::All().empty());
            // The value differs between the two rounds, so reading n after a reopen proves that
            // the replacement store is saved to disk and is not the one from the round before.
            Prefs::SetInt("fresh", n);
            Prefs::Close();
            ASSERT_TRUE(Prefs::Open(m_folder.string()));
            EXPECT_EQ(Prefs::GetInt("fresh"), n);
            Prefs::Close();
        }
    }
}

// What a child process that may not write the store finds in it; one bit per failed check.
int ChildReadsUnwritableStore(const fs::path& pFolder) {
    // Root writes through any file mode; a child of a root test runs as nobody instead.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 1;
    LogCapture log;
    int failed = 0;
    // Open reports failure here, yet the reads below must still return what the file holds: a
    // store that can't be written is not treated as empty.
    if (Prefs::Open(pFolder.string()) || Prefs::IsOpen()) failed |= 2;
    if (Prefs::GetInt("curLevel") != 57 || Prefs::GetInt("GameCointNum") != 900) failed |= 4;
    if (Prefs::GetString("UnlockedSkinType_ball") != "tag_1,tag_4,") failed |= 8;
    // The new value is visible to this process, but the parent later checks that the file still
    // says 57.
    Prefs::SetInt("curLevel", 58);
    if (Prefs::GetInt("curLevel") != 58) failed |= 16;
    const std::vector<std::string> errors = log.Lines(LogLevel::Error);
    // One error covers the whole session; neither the reads nor the failed write may add another.
    if (errors.size() != 1 || errors[0].find("cannot write") == std::string::npos) failed |= 32;
    Prefs::Close();
    return failed;
}

TEST_F(PrefsTest, UnwritableStoreKeepsItsProgressAndStaysInPlace) {
    Prefs::SetInt("curLevel", 57);
    Prefs::SetInt("GameCointNum", 900);
    Prefs::SetString("UnlockedSkinType_ball", "tag_1,tag_4,");
    Prefs::Close();
    // mkdtemp makes the folder private to its owner. A child that has switched to another user
    // needs the read and execute bits to reach the file inside.
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit skips the parent's test cleanup, which would otherwise run in the child too. The
    // failure bits add up to 62 at most, so they fit in the eight bits of an exit status.
    if (child == 0) _exit(ChildReadsUnwritableStore(m_folder));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a child that crashed from one that finished and reported failed checks.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);

    // Missing write permission must not be mistaken for damage, so no file may have been moved
    // aside.
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(Prefs::Open(m_folder.string()));
    EXPECT_EQ(Prefs::GetInt("curLevel"), 57) << "the read-only run's change stays out of the file";
    EXPECT_EQ(Prefs::GetInt("GameCointNum"), 900);
}

TEST(PrefsWithoutStoreTest, CallsBeforeOpenUseMemoryAndWarnOnce) {
    fs::path folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    // Opening resets the warning, so this test sees it whatever ran before.
    ASSERT_TRUE(Prefs::Open(folder.string()));
    Prefs::Close();
    {
        LogCapture log;
        EXPECT_FALSE(Prefs::IsOpen());
        Prefs::SetInt("early", 5);
        Prefs::SetString("early-text", "早");
        EXPECT_EQ(Prefs::GetInt("early"), 5);
        EXPECT_EQ(Prefs::GetString("early-text"), "早");
        // Two writes and two reads ran without a store, and together they give one warning.
        EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
    }
    {
        // A folder that cannot exist: the failure is logged and calls stay in memory.
        std::ofstream(folder / "file") << "x";
        LogCapture log;
        // A path below a regular file can't be created even by root, so this fails whoever runs
        // the test.
        EXPECT_FALSE(Prefs::Open((folder / "file" / "sub").string()));
        EXPECT_FALSE(log.Lines(LogLevel::Error).empty());
        Prefs::SetInt("still", 1);
        EXPECT_EQ(Prefs::GetInt("still"), 1);
    }
    ASSERT_TRUE(Prefs::Open(folder.string()));
    // Values set while no store was open are dropped, not carried into the store opened later.
    EXPECT_FALSE(Prefs::HasKey("early"));
    EXPECT_FALSE(Prefs::HasKey("still"));
    Prefs::Close();
    fs::remove_all(folder);
}

// A child process writes rounds of (counter, text, half) and reports each finished round
// on stdout; it is killed at a random moment and the store must hold a state the
// write-through order allows: each key at round k (the last reported) or k + 1, set in order.
class KilledWriter {
public:
    explicit KilledWriter(const fs::path& pFolder) {
        int fds[2];
        // Both pipe ends close on exec, but the copy dup2 puts on stdout doesn't, so the helper
        // keeps just its stdout. If the pipe fails, m_pid stays -1 and Started() is false.
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            execl(BALLSORT_TEST_HELPER, BALLSORT_TEST_HELPER, pFolder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // While the parent held a write end, reading would never reach the end of the pipe, and
        // draining it after the kill would hang.
        close(fds[1]);
        if (m_pid > 0) {
            m_out = fds[0];
        } else {
            close(fds[0]);
        }
    }
    ~KilledWriter() {
        // Covers a test that leaves early through an ASSERT. Once the child has been reaped its
        // pid may belong to another process, so it is not signalled again.
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    KilledWriter(const KilledWriter&) = delete;
    KilledWriter& operator=(const KilledWriter&) = delete;
    bool Started() const { return m_pid > 0 && m_out >= 0; }

    // Blocks until the child reported its first round; false when it ended first.
    bool WaitForFirstRound() {
        // A line can arrive in pieces, so the search covers everything read so far. The text stays
        // in m_output for KillAndCollect.
        while (m_output.find('\n') == std::string::npos) {
            if (!ReadSome()) return false;
        }
        return true;
    }
    // Kills the child and returns the last round it reported (0: none), checking that
    // the rounds came in sequence; nullopt when the child had already ended by itself.
    std::optional<long long> KillAndCollect() {
        // A child that already ended remains a zombie until waitpid, so its pid is still its own
        // and the signal does no harm. The wait status then tells which came first.
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        // What the child wrote before it died stays in the pipe, so it is read to the end before
        // the rounds are counted.
        while (ReadSome()) {
        }
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return std::nullopt;
        long long last = 0;
        size_t start = 0;
        // Only complete lines count. If the kill cut the output to "1\n2\n3", the last round is 2,
        // because the 3 may be the start of a longer number.
        for (size_t end; (end = m_output.find('\n', start)) != std::string::npos; start = end + 1) {
            long long round = std::stoll(m_output.substr(start, end - start));
            EXPECT_EQ(round, last + 1);
            last = round;
        }
        return last;
    }

private:
    bool ReadSome() {
        char buffer[4096];
        ssize_t n;
        do {
            // A signal can interrupt the read before any data arrives; that is not the end of the
            // output, so it is tried again.
            n = read(m_out, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        m_output.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_out = -1;
    std::string m_output;
};

// The round a key was last set in, 0 when it never was; nullopt when its value fits no round.
std::optional<long long> CounterRound() {
    if (!Prefs::HasKey("counter")) return 0;
    int value = Prefs::GetInt("counter", -1);
    return value > 0 ? std::optional<long long>(value) : std::nullopt;
}
// "value-12" gives 12, while "value-" and "value-1x" give nullopt. The digits are checked first
// because stoll would accept the leading part of a damaged number.
std::optional<long long> TextRound() {
    if (!Prefs::HasKey("text")) return 0;
    std::string value = Prefs::GetString("text", "");
    const std::string prefix = "value-";
    if (value.rfind(prefix, 0) != 0 || value.size() == prefix.size()) return std::nullopt;
    std::string digits = value.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(digits);
}
// The key holds half the round number, so 1.5 means round 3. A stored 0.7 doubles to 1.4, which is
// no whole number and gives nullopt; an unreadable value falls back to -1 and is rejected as well.
std::optional<long long> HalfRound() {
    if (!Prefs::HasKey("half")) return 0;
    float twice = Prefs::GetFloat("half", -1.0f) * 2.0f;
    if (twice < 1.0f || twice != std::floor(twice)) return std::nullopt;
    return static_cast<long long>(twice);
}

TEST(PrefsKillTest, KilledWriterLeavesExactlyTheCommittedRounds) {
    constexpr int kRuns = 60;
    fs::path base = MakeTempFolder();
    ASSERT_FALSE(base.empty());
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The seed in the trace allows the same delays to be drawn again, though not the same process
    // scheduling.
    std::mt19937 rng(seed);
    long long longest = 0;

    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Half the runs are killed anywhere from start-up on, half only once writing is under way.
        bool waitForWriting = run % 2 == 0;
        fs::path folder = base / ("run-" + std::to_string(run));
        KilledWriter child(folder);
        ASSERT_TRUE(child.Started());
        if (waitForWriting) {
            ASSERT_TRUE(child.WaitForFirstRound());
        }
        // Waits between 0 and 11.999 milliseconds, so the kills land at different points of a
        // round.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 12000));
        std::optional<long long> last = child.KillAndCollect();
        ASSERT_TRUE(last.has_value()) << "the writer ended before it was killed";
        longest = std::max(longest, *last);

        LogCapture log;
        ASSERT_TRUE(Prefs::Open(folder.string()));
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
        std::optional<long long> counter = CounterRound();
        std::optional<long long> text = TextRound();
        std::optional<long long> half = HalfRound();
        Prefs::Close();
        ASSERT_TRUE(counter && text && half) << "a value fits no round";
        // A round sets counter, then text, then half. With 5 reported last, counter 6, text 6 and
        // half 5 is a kill before the last write of round 6 and passes. Counter 5 with text 6
        // would mean that a later write survived an earlier one, and fails.
        EXPECT_TRUE(*last <= *half && *half <= *text && *text <= *counter && *counter <= *last + 1)
            << "last reported " << *last << ", counter " << *counter << ", text " << *text << ", half "
            << *half;
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos);
        }
    }
    EXPECT_GT(longest, 0);
    fs::remove_all(base);
}

}  // namespace
