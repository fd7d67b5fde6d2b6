#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/GameData.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Prefs.h"

// A progress store of its own in a fresh folder, and a resources root with no level tables.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gamestore_XXXXXX";
        m_Folder = mkdtemp(pattern);
        ASSERT_TRUE(engine::Prefs::Open(m_Folder));
        engine::Prefs::DeleteAll();
        m_OldRoot = engine::TextAssets::Root();
        engine::TextAssets::SetRoot(m_Folder);
    }
    void TearDown() override {
        engine::TextAssets::SetRoot(m_OldRoot);
        engine::Prefs::Close();
        std::filesystem::remove_all(m_Folder);
    }
    GameData data;
    std::string m_Folder;
    std::string m_OldRoot;
};
