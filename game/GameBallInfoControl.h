#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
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
    // The colour material of the ball; empty when its colour id has no material.
    std::vector<std::shared_ptr<engine::Material>> CurMats;

    // A copy of the ball template under pParent, named TemplatePath and set up for pInfo; null
    // (with an error line) when the template is missing or carries no ball view.
    static GameBallInfoControl* Create(const GameBallInfo& pInfo, engine::Transform* pParent);
    // Stores the record, loads its colour material and puts on the current ball skin.
    void Init(const GameBallInfo& pInfo);
    // Swaps in the model of the current ball skin unless it is shown already, and dresses every
    // renderer of the new model in CurMats.
    void UpdateModel();
};
