#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/GameBallContainer.h"

namespace engine {
class Camera;
class GameObject;
class ParticleSystem;
class PointerEventData;
class Renderer;
class Text;
class Transform;
}  // namespace engine

class GameBallContainerControl;
class GameBallInfoControl;
class GameOperationControl;

// The controller of the game scene: chooses the level's board, builds its views, applies
// the selection rules to presses and drags, detects a won level and keeps the play-time
// counters. Reached by other components through Instance.
class GameManager : public engine::Component {
public:
    // The live controller; set when it starts, never cleared.
    static inline GameManager* Instance = nullptr;

    int FullScreenAdsDuration = 90;
    float FuScAdsTime = 0;
    int m_AdEnableLevel = 2;
    float m_TimeCount = 0;
    float m_BannerTime = 0;

    // Scene references, set by the scene builder.
    engine::Transform* ModelParent = nullptr;
    GameOperationControl* operationControl = nullptr;
    engine::Text* CurLevelTitle = nullptr;
    engine::Transform* GroundTrans = nullptr;
    engine::Renderer* WaterRender = nullptr;
    engine::GameObject* UnlockBtnTip = nullptr;
    engine::GameObject* DebugSelectBtn = nullptr;
    engine::ParticleSystem* FinishParticle = nullptr;

    GameBoard AllBallContainers;
    int WaterMaterialAmount = 8;
    int CurWaterMatIndex = 0;
    std::vector<engine::Weak<GameBallContainerControl>> m_AllContainerCtrl;
    engine::Camera* m_MainCam = nullptr;
    engine::Weak<GameBallContainerControl> CurSelectContainer;
    int CurPlayLevel = 1;
    engine::Weak<GameBallInfoControl> DraggedBall;

    // Builds the board of CurPlayLevel and its views.
    void CreateModels();
    void OnSelectLevelEvent(int tLevel);
    void OnBtnClickEvent(const std::string& pName);
    void UpdateUis();
    void OnRefreshUis();
    void PlayUnlockBtnAnim();
    // Reports a won level once every container view is finished.
    void CheckAllFinished();
    void MoveToNextLevel();
    // Switches touch input on or off by scaling the input surface.
    void SetOperationStatus(bool pStatus);
    // True while no popup is open.
    bool enableOperation() const;
    bool ProcessBackKeyEvent();
    void SaveFtueProgress();
    void ProcessPressEvent(bool pDown, engine::Vector2 pPos);
    void OnPressEvent(bool pDown, engine::PointerEventData& pData);
    void OnDragEvent(int pStatus, engine::PointerEventData& pData);

    // The board for random level pLevel, replayed from its record while the level is the same.
    GameBoard GetDataByRandom(int pLevel);
    // A new random board of pTotalCount containers of which pEmptyCount are empty.
    static GameBoard GetDataByNum(int pTotalCount, int pEmptyCount);
    std::string m_RandomLevelRecordFilePath() const;
    std::string m_FtueRecordFilePath() const;
    int m_LastRandomLevel() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    engine::Routine PrepareRoutine();
};
