/*
 * Runs the registrations the game relies on, from resources and sounds to templates, scenes and
 * snapshot sections, and returns the index of the scene to start with. No scene is loaded here.
 */
#include "game/GameSetup.h"

#include "ads/UmengAnalysisControl.h"
#include "app/GameBootSnapshot.h"
#include "app/GamePolicyTemplates.h"
#include "app/GameStartScene.h"
#include "data/GameUnlockTemplates.h"
#include "game/GameIcons.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "game/GameScreenTemplates.h"
#include "game/GameSnapshot.h"
#include "media/GameSoundBank.h"
#include "ui/ZelPopupTemplates.h"
#include "ui/ZelWidgetTemplates.h"

int SetUpGame() {
    RegisterGameResources();
    RegisterGameIcons();
    GameSoundBank::Register();
    RegisterWidgetTemplates();
    RegisterPopupTemplates();
    RegisterUnlockTemplates();
    RegisterResultTemplates();
    RegisterPolicyTemplates();
    RegisterStartScene();
    // Must have run before the level list, settings or tutorial is requested by its TemplatePath.
    RegisterScreenTemplates();
    RegisterGameScene();
    GameSnapshot::Register();
    GameBootSnapshot::Register();
    UmengAnalysisControl::RegisterTemplates();
    // The start scene's boot creates the service object and loads the game scene.
    return StartSceneIndex;
}
