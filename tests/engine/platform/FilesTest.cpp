/*
 * Checks file reading, atomic writing, folder handling, pattern search and the choice of the data
 * folder against the real file system. The fixture gives each test a fresh temporary folder and
 * collects error log lines, so a test can check both the result of a call and whether it was
 * logged. Folder listings show that no stray files are left behind. The data path test stands
 * apart from the fixture: it changes environment variables of the whole process and puts them back
 * at the end.
 */
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Files;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ballsort-files-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer, and
        // afterwards pattern holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_sink = engine::Log::AddSink([this](engine::LogLevel pLevel, const std::string& pText) {
            if (pLevel == engine::LogLevel::Error) m_errors.push_back(pText);
        });
    }
    void TearDown() override {
        // The sink captures this, so it has to go before the fixture does.
        engine::Log::RemoveSink(m_sink);
        fs::remove_all(m_folder);
    }

    // Lists one level, folders and dot files included, so a leftover temporary file shows up under
    // any name. A set makes the unspecified order of directory_iterator irrelevant.
    std::set<std::string> Listing(const fs::path& pFolder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(pFolder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path m_folder;
    std::vector<std::string> m_errors;
    int m_sink = 0;
};

TEST_F(FilesTest, WriteAtomicReplacesContentsAndLeavesNoTemporaryFile) {
    std::string binary(1 << 20, '\0');
    // 251 is prime, so the bytes run through all values from 0 to 250, zero bytes and line ends
    // included. Code that stops at a zero or converts line ends would change them.
    for (size_t n = 0; n < binary.size(); ++n) binary[n] = static_cast<char>(n * 31 % 251);
    // The empty version follows the large one, so old contents must vanish completely, and an
    // empty file must read back as an empty string rather than nullopt.
    const std::string versions[] = {"first", binary, "", "关卡 3 完成\n"};
    const std::string path = (m_folder / "record.json").string();

    for (const std::string& contents : versions) {
        ASSERT_TRUE(Files::WriteAtomic(path, contents));
        EXPECT_EQ(Files::ReadAll(path), std::optional<std::string>(contents));
        EXPECT_EQ(Listing(m_folder), std::set<std::string>{"record.json"});
    }
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(FilesTest, FailedWriteReturnsFalseAndLeavesNothingBehind) {
    fs::create_directories(m_folder / "taken" / "inside");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing folder", (m_folder / "missing" / "record.json").string()},
        {"a folder is in the way", (m_folder / "taken").string()},
        {"a file is in the way of the folder", (m_folder / "taken" / "inside" / "x").string() + "/y"},
        {"empty path", ""},
    };
    // The table above only builds paths; x has to exist before the loop, since one case uses it as
    // if it were a folder.
    std::ofstream(m_folder / "taken" / "inside" / "x") << "keep";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_errors.clear();
        EXPECT_FALSE(Files::WriteAtomic(c.path, "new contents"));
        EXPECT_FALSE(m_errors.empty());
        // The three listings cover each level of the tree, so a temporary file left next to any
        // target would be noticed.
        EXPECT_EQ(Listing(m_folder), std::set<std::string>{"taken"});
        EXPECT_EQ(Listing(m_folder / "taken"), std::set<std::string>{"inside"});
        EXPECT_EQ(Listing(m_folder / "taken" / "inside"), std::set<std::string>{"x"});
    }
    EXPECT_EQ(Files::ReadAll((m_folder / "taken" / "inside" / "x").string()), "keep");
}

TEST_F(FilesTest, ReadAllOfWhatIsNoReadableFileIsNullopt) {
    fs::create_directory(m_folder / "folder");
    struct Case {
        const char* name;
        fs::path path;
        // A missing file is an ordinary answer and stays silent, while a folder in the file's
        // place is an error worth a log line.
        bool logged;
    };
    const Case cases[] = {
        {"missing file", m_folder / "none.json", false},
        {"file in a missing folder", m_folder / "none" / "none.json", false},
        {"a folder", m_folder / "folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_errors.clear();
        EXPECT_EQ(Files::ReadAll(c.path.string()), std::nullopt);
        EXPECT_EQ(!m_errors.empty(), c.logged);
    }
}

TEST_F(FilesTest, FoldersAreCreatedAndFilesDeleted) {
    const fs::path nested = m_folder / "a" / "b" / "c";
    EXPECT_TRUE(Files::EnsureFolder(nested.string()));
    // Asking again for a folder that exists counts as success; a file at that path, tried below,
    // does not.
    EXPECT_TRUE(Files::EnsureFolder(nested.string()));
    EXPECT_TRUE(fs::is_directory(nested));

    const std::string file = (nested / "f.txt").string();
    ASSERT_TRUE(Files::WriteAtomic(file, "x"));
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_FALSE(Files::EnsureFolder(file));

    EXPECT_TRUE(Files::Delete(file));
    EXPECT_FALSE(Files::Exists(file));
    // Deleting what is already gone also succeeds, since the file is absent afterwards. A folder
    // with contents is refused and left whole.
    EXPECT_TRUE(Files::Delete(file));
    EXPECT_FALSE(Files::Delete((m_folder / "a").string()));
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(FilesTest, FindListsMatchingFilesOfTheFolderItselfSorted) {
    // Near misses for the patterns: a star does not match a leading dot, "arec" lacks the dot,
    // "a.rec.tmp" needs a trailing star, and "y.PNG" shows that case matters.
    for (const char* name : {"b.rec", "a.rec", ".hidden.rec", "a.rec.tmp", "arec", "x.png", "y.PNG"})
        std::ofstream(m_folder / name) << "x";
    // The folder's own name matches *.rec but must not be listed, nor may the file inside it turn
    // up in a search of the parent.
    fs::create_directories(m_folder / "dir.rec" / "inner");
    std::ofstream(m_folder / "dir.rec" / "inner.rec") << "x";
    // Keeps the order in which Find returned the paths, so the comparison with found also checks
    // the sorting.
    const auto names = [](const std::vector<std::string>& pPaths) {
        std::vector<std::string> out;
        for (const auto& p : pPaths) out.push_back(fs::path(p).filename().string());
        return out;
    };
    struct Case {
        const char* pattern;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"*.rec", {"a.rec", "b.rec"}},
        {"?.rec", {"a.rec", "b.rec"}},
        {"*.png", {"x.png"}},
        {"*.gif", {}},
        {"a.rec*", {"a.rec", "a.rec.tmp"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(Files::Find(m_folder.string(), c.pattern)), c.found) << c.pattern;
    EXPECT_EQ(Files::Find((m_folder / "dir.rec").string(), "*.rec").size(), 1u);
    EXPECT_TRUE(Files::Find((m_folder / "missing").string(), "*.rec").empty());
    EXPECT_TRUE(m_errors.empty());
}

TEST(FilesDataPathTest, ResolvedFromOverrideThenXdgThenHome) {
    struct Env {
        const char* name;
        std::optional<std::string> saved;
    };
    Env saved[] = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
    for (Env& env : saved) {
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // runs.
        if (const char* value = std::getenv(env.name)) env.saved = value;
    }
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* overridePath;
        std::string expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and falls back to HOME. Trailing slashes
    // are dropped, and an override is used as it stands, without the application's folder added.
    const Case cases[] = {
        {"/xdg/data", "", "/xdg/data/ballsort"},
        {"/xdg/data/", "", "/xdg/data/ballsort"},
        {nullptr, "", "/home/player/.local/share/ballsort"},
        {"", "", "/home/player/.local/share/ballsort"},
        {"relative/data", "", "/home/player/.local/share/ballsort"},
        {"/xdg/data", "/chosen/dir/", "/chosen/dir"},
    };
    setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " override=" + c.overridePath);
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        Files::SetPersistentDataPath("");
        Files::SetPersistentDataPath(c.overridePath);
        EXPECT_EQ(Files::PersistentDataPath(), c.expected);
    }
    // A variable that was unset before must be unset again, not set to empty. The loop above uses
    // EXPECT, which does not return on failure, so this restore is still reached.
    for (const Env& env : saved) {
        if (env.saved) {
            setenv(env.name, env.saved->c_str(), 1);
        } else {
            unsetenv(env.name);
        }
    }
    Files::SetPersistentDataPath("");
}

}  // namespace
