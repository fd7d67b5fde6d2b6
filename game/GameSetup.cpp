#include "game/GameSetup.h"

#include "ads/UmengAnalysisControl.h"
#include "app/ZelServiceObject.h"
#include "data/GameData.h"
#include "data/GameUnlockTemplates.h"
#include "game/GameIcons.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "game/GameSnapshot.h"
#include "media/GameSoundBank.h"
#include "ui/ZelPopupTemplates.h"
#include "ui/ZelWidgetTemplates.h"

int SetUpGame() {
    GameData::Instance().InitGame();
    RegisterGameResources();
    RegisterGameIcons();
    GameSoundBank::Register();
    RegisterWidgetTemplates();
    RegisterPopupTemplates();
    RegisterUnlockTemplates();
    RegisterResultTemplates();
    RegisterGameScene();
    GameSnapshot::Register();
    UmengAnalysisControl::RegisterTemplates();
    CreateServiceObject();
    // Until a start-up flow exists the game opens straight on the game scene.
    return GameSceneIndex;
}
