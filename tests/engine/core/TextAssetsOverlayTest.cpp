/*
 * Checks how TextAssets looks up a name, given without its file extension, across an overlay
 * folder and a packaged folder. Both are temporary folders filled by the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/TextAssets.h"
#include "support/RunProcess.h"

namespace {

// Resources are found in the overlay first and in the packaged root otherwise.
TEST(TextAssetsOverlay, OverlayFilesShadowPackagedOnesAndTheRestFallsThrough) {
    TempDir packaged, overlay;
    std::filesystem::create_directories(packaged.File("_GLD"));
    packaged.Write("appInfo.json", "packaged app info");
    packaged.Write("_GLD/table.csv", "packaged table");
    overlay.Write("appInfo.json", "overlay app info");
    overlay.Write("extra.txt", "only in the overlay");
    // The root is global state, so it is put back at the end. The EXPECT checks do not leave the
    // test on failure, so that line is still reached.
    const std::string oldRoot = engine::TextAssets::Root();
    engine::TextAssets::SetRoot(packaged.path());
    engine::TextAssets::SetOverlayRoot(overlay.path());
    EXPECT_EQ(engine::TextAssets::Load("appInfo"), "overlay app info");
    EXPECT_EQ(engine::TextAssets::Load("_GLD/table"), "packaged table");
    EXPECT_EQ(engine::TextAssets::Load("extra"), "only in the overlay");
    EXPECT_FALSE(engine::TextAssets::Load("missing"));
    engine::TextAssets::SetOverlayRoot("");
    // The answer changes with the overlay, so the text loaded earlier under this name was not
    // kept.
    EXPECT_EQ(engine::TextAssets::Load("appInfo"), "packaged app info");
    EXPECT_FALSE(engine::TextAssets::Exists("extra"));
    engine::TextAssets::SetRoot(oldRoot);
}

}  // namespace
