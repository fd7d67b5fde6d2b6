#pragma once
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/GameBallInfo.h"

namespace engine {
class GameObject;
class Material;
class Transform;
}  // namespace engine

// The view of one ball: its skin model wearing the ball's colour material.
class GameBallInfoControl : public engine::Component {
public:
    static constexpr const char* TemplatePath = "_Balls/BallInfoControl";

    GameBallInfo SelfInfo;
    engine::Weak<engine::GameObject> CurBallModel;
    std::vector<std::shared_ptr<engine::Material>> CurMats;

    static GameBallInfoControl* Create(const GameBallInfo& pInfo, engine::Transform* pParent);
    void Init(const GameBallInfo& pInfo);
    void UpdateModel();
};
