#pragma once
#include <filesystem>

#include "data/GameData.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "support/EngineFixture.h"
#include "support/RunProcess.h"

// A fresh world on a 540x960 screen with an empty data folder, no stored settings and no
// level rows; the test adds the tables and templates it needs.
class GameFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::SetSize(540, 960);
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.path())) std::filesystem::remove_all(entry.path());
        engine::Files::SetPersistentDataPath(m_Dir.path());
        engine::Prefs::Close();
        engine::Prefs::DeleteAll();
        GameData::Instance().AllLevelDic.clear();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Files::SetPersistentDataPath("");
        engine::Prefs::DeleteAll();
        GameData::Instance().AllLevelDic.clear();
    }
    // A fresh scene and data folder for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    TempDir m_Dir;
};
