/*
 * Reads the skin state out of the progress store and writes it as JSON under three keys of a
 * snapshot section.
 */
#include "data/GameSkinSnapshot.h"

#include "data/GameData.h"

nlohmann::json GameSkinSnapshot::Skins(const GameData& pData) {
    // Each inner pair starts with a string, so the JSON library builds an object, not an array.
    return {{GameData::BallType, pData.GetCurSkinByType(GameData::BallType)},
            {GameData::ContainerType, pData.GetCurSkinByType(GameData::ContainerType)}};
}

nlohmann::json GameSkinSnapshot::Unlocked(const GameData& pData) {
    nlohmann::json out = nlohmann::json::object();
    for (const char* type : {GameData::BallType, GameData::ContainerType}) {
        // Created before the loop, so a type with no unlocked skins still appears, as an empty
        // array.
        nlohmann::json skins = nlohmann::json::array();
        for (int skin : pData.UnlockedSkins(type)) skins.push_back(skin);
        out[type] = std::move(skins);
    }
    return out;
}

nlohmann::json GameSkinSnapshot::UnlockProgress(const GameData& pData) { return pData.UnlockContainerProgress(); }

void GameSkinSnapshot::AddTo(const GameData& pData, nlohmann::json& pSection) {
    pSection["skins"] = Skins(pData);
    pSection["unlocked"] = Unlocked(pData);
    pSection["unlock_progress"] = UnlockProgress(pData);
}
