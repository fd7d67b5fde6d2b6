/*
 * Checks the settings that drive the simulated phone: their defaults, changes made while it runs,
 * and loading from a file. Patches and files are merged over the defaults member by member, and
 * refused input leaves the earlier values in place and fills in an error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "device/DeviceProfile.h"
#include "support/RunProcess.h"

namespace {

using nlohmann::json;

TEST(DeviceProfile, DefaultsAreAHealthyPhone) {
    device::DeviceProfile profile;
    EXPECT_EQ(profile.Entry("login")["codes"], json::array({0}));
    EXPECT_TRUE(profile.Entry("login")["screen"]);
    // The last argument is returned when the setting doesn't exist. -1 differs from any sensible
    // delay, so 0.6 must come from the profile itself.
    EXPECT_DOUBLE_EQ(profile.Seconds("login", "delay", -1), 0.6);
    EXPECT_EQ(profile.Entry("permissions")["answer"], "auto");
    EXPECT_TRUE(profile.Entry("nothing").is_null());
    EXPECT_DOUBLE_EQ(profile.Seconds("nothing", "delay", 2.5), 2.5);
}

TEST(DeviceProfile, ChangesReplaceMembersAndRestartTheirCallCount) {
    device::DeviceProfile profile;
    // Calls are counted from 0 and separately for each entry, so the exit count isn't moved by the
    // two login calls.
    EXPECT_EQ(profile.NextCall("login"), 0);
    EXPECT_EQ(profile.NextCall("login"), 1);
    EXPECT_EQ(profile.NextCall("exit"), 0);
    std::string error;
    // The codes list is replaced as a whole. Only login and ads are in the patch, so the login
    // count starts again at 0 while exit goes on to 1.
    ASSERT_TRUE(profile.Merge(json::parse(R"({"login": {"codes": [-102, 0]}, "ads": {"fill": false}})"), error));
    EXPECT_EQ(profile.Entry("login")["codes"], json::parse("[-102, 0]"));
    EXPECT_DOUBLE_EQ(profile.Seconds("login", "delay", -1), 0.6) << "members left out are kept";
    EXPECT_EQ(profile.Entry("ads")["fill"], false) << "later stand-ins add their own entries";
    EXPECT_EQ(profile.NextCall("login"), 0);
    EXPECT_EQ(profile.NextCall("exit"), 1);
    EXPECT_FALSE(profile.Merge(json::array({1}), error));
    EXPECT_FALSE(error.empty());
}

TEST(DeviceProfile, UnreadableOrBrokenFilesKeepTheDefaults) {
    TempDir dir;
    // The first text is cut off and can't be parsed; the second is valid JSON but a list where an
    // object is needed. In both cases the error must name the file.
    const std::pair<const char*, const char*> files[] = {{"broken.json", "{\"login\": [1, 2"}, {"list.json", "[1, 2]"}};
    for (const auto& [name, text] : files) {
        dir.Write(name, text);
        device::DeviceProfile profile;
        std::string error;
        EXPECT_FALSE(profile.Load(dir.File(name), error)) << name;
        EXPECT_NE(error.find(dir.File(name)), std::string::npos) << error;
        EXPECT_EQ(profile.Entry("login")["codes"], json::array({0})) << name;
    }
    // A profile nested past any real one is refused like a broken one, not walked.
    dir.Write("deep.json", "{\"login\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    {
        // 100000 nested lists could exhaust the stack if they were walked recursively.
        device::DeviceProfile deep;
        std::string error;
        EXPECT_FALSE(deep.Load(dir.File("deep.json"), error));
        EXPECT_EQ(deep.Entry("login")["codes"], json::array({0}));
    }
    device::DeviceProfile profile;
    std::string error;
    EXPECT_FALSE(profile.Load(dir.File("missing.json"), error));
    dir.Write("good.json", R"({"permissions": {"answer": "deny"}})");
    EXPECT_TRUE(profile.Load(dir.File("good.json"), error)) << error;
    // The same profile object loads a good file after a failed one, and the delay that the file
    // leaves out keeps its default of 0.4.
    EXPECT_EQ(profile.Entry("permissions")["answer"], "deny");
    EXPECT_DOUBLE_EQ(profile.Seconds("permissions", "delay", -1), 0.4);
}

}  // namespace
