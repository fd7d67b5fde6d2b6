/*
 * Runs the boot sequence in Awake: claims Instance, keeps the object across scene loads, readies
 * the player data, stores the channel id, preloads objects and starts the services. The services
 * therefore start after the preload copies have been made. OnDestroy gives up Instance only if
 * this component holds it, so a rejected duplicate leaves the live controller in place.
 */
#include "app/ZelMainController.h"

#include "app/ZelBasicService.h"
#include "data/GameData.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"

void ZelMainController::Awake() {
    if (Instance && Instance != this) {
        engine::Object::Destroy(this);
        return;
    }
    Instance = this;
    gameObject()->DontDestroyOnLoad();
    GameData::Instance().InitGame();
    BootChanelId = GlobalSettingData::Instance().CurChanelId();
    PreloadObjects();
    InitBasicServices();
}

void ZelMainController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ZelMainController::PreloadObjects() {
    const nlohmann::json* info = GlobalSettingData::Instance().AppInfoData();
    if (!info) return;
    auto list = info->find("PreLoadPrefabs");
    if (list == info->end() || !list->is_array()) return;
    for (const nlohmann::json& path : *list) {
        // Non-string entries are skipped as well; a path listed twice gives two copies with the
        // same name.
        if (!path.is_string() || !engine::Resources::HasTemplate(path.get<std::string>())) continue;
        if (engine::GameObject* copy = engine::Resources::Instantiate(path.get<std::string>(), transform()))
            copy->SetName(path.get<std::string>());
    }
}

void ZelMainController::InitBasicServices() {
    AllBasicServices = gameObject()->GetComponents<ZelBasicService>();
    for (ZelBasicService* service : AllBasicServices) service->InitService();
}
