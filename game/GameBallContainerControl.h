#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/GameBallContainer.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

class GameAnimatorEvents;
class GameBallInfoControl;

// The view of one container: its skin model, its ball views, and the lift, drop and move
// animations that carry out the move rules.
class GameBallContainerControl : public engine::Component {
public:
    static constexpr const char* TemplatePath = "_Balls/BallContainerControl";

    std::shared_ptr<GameBallContainer> SelfContainer;
    std::vector<engine::Weak<GameBallInfoControl>> AllBalls;
    engine::Weak<engine::GameObject> CurContainerModel;
    float UpAnimTime = 0.03f;
    float FallAnimTime = 0.12f;
    float MoveAnimTime = 0.15f;
    float UpPosY = 5.5f;
    float FallMaxPosY = 7.0f;
    engine::Animator* SelfAnim = nullptr;
    GameAnimatorEvents* m_AnimEvents = nullptr;
    bool EnableShake = true;

    static GameBallContainerControl* Create(std::shared_ptr<GameBallContainer> pContainer, engine::Transform* pParent);
    void Init(std::shared_ptr<GameBallContainer> pContainer);
    void UpdateContainerModel();
    void UpdateBallModels();
    void OnSelectSkinEvent(const std::string& pType, int pIndex);

    // More than 3 balls in the record.
    bool IsFull() const;
    bool IsFinished() const;
    void SetFirstBallUpDown(bool pUp);
    void MoveBall(GameBallContainerControl* pFromContain);
    void PlayFinishAnim(int pLayer, float pTime);
    void OnAnimEvents(const std::string& pKey);

    void OnDestroy() override;
};
