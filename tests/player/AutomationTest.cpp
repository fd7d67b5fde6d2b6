/*
 * Runs a test scene as a separate process, feeds it a script with one JSON object per line, and
 * judges it by exit code, error output and a dumped state. RunScene puts the script, the data
 * folder and the error output into one temporary folder, which the caller reads afterwards. The
 * cases expect 0 for a run that ends as asked, 2 for a script or option that is not accepted, and
 * 3 for a step that fails while running.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/RunProcess.h"

namespace {
int RunScene(const TempDir& pDir, const std::string& pScript, std::vector<std::string> pExtra = {}) {
    pDir.Write("script.jsonl", pScript);
    // The fixed options come first and pExtra after them, so a case can add a bad option without
    // touching the rest.
    std::vector<std::string> args{"--headless", "--data-dir", pDir.File("data"), "--script", pDir.File("script.jsonl")};
    args.insert(args.end(), pExtra.begin(), pExtra.end());
    return RunProcess(BALLSORT_TEST_SCENE, args, pDir.File("stderr.txt"));
}
}  // namespace

TEST(Automation, ScriptDrivesTapsDragsKeysWaitsAndDumps) {
    TempDir dir;
    // The same button is tapped by name and then by path, which gives the two clicks expected
    // below. The dump comes last so that it sees the effect of every earlier step.
    std::string script =
        "{\"tap\": \"Button\"}\n"
        "{\"tap\": \"Canvas/Button\"}\n"
        "{\"drag\": {\"from\": \"Slider\", \"to\": [400, 180], \"seconds\": 0.2}}\n"
        "{\"tap\": \"Cube\"}\n"
        "{\"key\": \"Escape\"}\n"
        "{\"wait_for\": \"Later\", \"timeout\": 2}\n"
        "{\"wait\": 0.25}\n"
        "{\"dump\": \"" + dir.File("state.json") + "\"}\n";
    ASSERT_EQ(RunScene(dir, script), 0) << dir.Read("stderr.txt");
    nlohmann::json s = dir.ReadJson("state.json");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["prefs"]["clicks"], 2);
    EXPECT_EQ(s["prefs"]["drag_begins"], 1);
    EXPECT_EQ(s["prefs"]["drag_ends"], 1);
    // The number of moves depends on how many frames fall into the 0.2 seconds, so only a lower
    // bound is checked.
    EXPECT_GE(s["prefs"]["drag_moves"].get<int>(), 2);
    EXPECT_EQ(s["prefs"]["cube_hits"], 1);
    EXPECT_EQ(s["prefs"]["escapes"], 1);
    EXPECT_EQ(s["scene"], 0);
    EXPECT_TRUE(s["frame"].is_number_integer());
    // The drag and the plain wait account for 0.45 seconds; the rest has to pass in the other
    // steps, such as waiting for the object that appears later.
    EXPECT_GE(s["time"].get<double>(), 0.75);
    EXPECT_EQ(s["test"]["ok"], true);
    bool sawLabel = false, sawLater = false;
    for (auto& o : s["objects"]) {
        EXPECT_TRUE(o.contains("path") && o.contains("name") && o["active"] == true);
        if (o["name"] == "Label") {
            sawLabel = true;
            EXPECT_EQ(o["path"], "Canvas/Button/Label");
            EXPECT_EQ(o["text"], "Press");
            EXPECT_EQ(o["screen"].size(), 2u);
        }
        if (o["name"] == "Later") sawLater = true;
    }
    EXPECT_TRUE(sawLabel);
    EXPECT_TRUE(sawLater);
}

TEST(Automation, ExitCodesTellFailuresApart) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> extra;
        int code;
    };
    // Reaching the frame limit counts as success even though 100 seconds of waiting are left, and
    // quit ends the run before the wait after it.
    const Case cases[] = {
        {"done", "{\"frames\": 3}\n", {}, 0},
        {"frame limit", "{\"wait\": 100}\n", {"--frames", "5"}, 0},
        {"quit", "{\"quit\": true}\n{\"wait\": 100}\n", {}, 0},
        {"missing target", "{\"tap\": \"NoSuchObject\"}\n", {}, 3},
        {"wait_for timeout", "{\"wait_for\": \"Never\", \"timeout\": 0.2}\n", {}, 3},
        {"wait_gone timeout", "{\"wait_gone\": \"Button\", \"timeout\": 0.2}\n", {}, 3},
        {"not a command", "{\"fly\": 1}\n", {}, 2},
        {"bad option", "{\"frames\": 1}\n", {"--frames", "many"}, 2},
        {"unknown option", "{\"frames\": 1}\n", {"--colour"}, 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        EXPECT_EQ(RunScene(dir, c.script, c.extra), c.code) << c.what << ": " << dir.Read("stderr.txt");
    }
}

TEST(Automation, MalformedStepFailsWithItsLineNumber) {
    // Sixty levels are still read as a command, so this target fails when its step runs, with 3,
    // unlike the far deeper one at the end of the test.
    const std::string deepTarget = std::string(60, '[') + std::string(60, ']');
    const std::string steps[] = {
        R"({"tap": {"name": "Button", "index": "a"}})",
        R"({"tap": {"name": "Button", "index": -1}})",
        R"({"tap": {"name": "Button", "index": 1e300}})",
        R"({"down": {"name": 5}})",
        R"({"tap": [1]})",
        R"({"tap": ["a", "b"]})",
        R"({"tap": )" + deepTarget + "}",
        R"({"drag": {"from": "Button", "to": [1, 2], "seconds": "x"}})",
        R"({"drag": {"from": "Button", "to": 7}})",
        R"({"drag": [1, 2]})",
        R"({"wait": "x"})",
        R"({"frames": "x"})",
        R"({"frames": -1})",
        R"({"key": 5})",
        R"({"wait_for": "Never", "timeout": "x"})",
        R"({"dump": 5})",
        R"({"screenshot": {}})",
    };
    for (const std::string& step : steps) {
        TempDir dir;
        EXPECT_EQ(RunScene(dir, "{\"frames\": 1}\n" + step + "\n"), 3) << step << ": " << dir.Read("stderr.txt");
        EXPECT_NE(dir.Read("stderr.txt").find("line 2"), std::string::npos) << step;
    }
    // Nesting past what any command needs is not read as a command at all.
    TempDir dir;
    EXPECT_EQ(RunScene(dir, "{\"tap\": " + std::string(100000, '[') + std::string(100000, ']') + "}\n"), 2);
    // The script holds 200000 brackets; the bound shows that the message does not echo them.
    EXPECT_LT(dir.Read("stderr.txt").size(), 400u);
}
