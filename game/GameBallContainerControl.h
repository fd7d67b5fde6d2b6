#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "game/GameBallContainer.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

class GameAnimatorEvents;
class GameBallInfoControl;

// The view of one container: its skin model, its ball views, and the lift, drop and move
// animations that carry out the move rules. Input is switched off through the level
// controller while a ball is in flight; without a controller the animations still run.
class GameBallContainerControl : public engine::Component {
public:
    static constexpr const char* TemplatePath = "_Balls/BallContainerControl";
    // Name of the animator state played when the container becomes finished.
    static constexpr const char* FinishState = "Pose";
    // Text argument of the finish animation's event.
    static constexpr const char* FinishedEventKey = "ContainerFinishedAnim";

    // The record shown, shared with the level controller's board.
    std::shared_ptr<GameBallContainer> SelfContainer;
    // Ball views, bottom first, in step with SelfContainer->AllBalls; ball i rests at local
    // (0, i + 1, 0) under SelfAnim's node.
    std::vector<engine::Weak<GameBallInfoControl>> AllBalls;
    // The container skin model shown, named by its resource path.
    engine::Weak<engine::GameObject> CurContainerModel;
    // Seconds of the final lift to UpPosY.
    float UpAnimTime = 0.03f;
    // Seconds of a drop: a quarter rising to FallMaxPosY, the rest falling (a move adds 0.05).
    float FallAnimTime = 0.12f;
    // Seconds of a move's travel and of bringing a dragged ball back over the container.
    float MoveAnimTime = 0.15f;
    // Local height of a lifted ball.
    float UpPosY = 5.5f;
    // Local height balls drop into the container from.
    float FallMaxPosY = 7.0f;
    // The animator whose node holds the skin model and the ball views (set by the template).
    engine::Animator* SelfAnim = nullptr;
    // The animation-event forwarder on SelfAnim's object.
    engine::Weak<GameAnimatorEvents> m_AnimEvents;
    // Whether the finish animation's event vibrates.
    bool EnableShake = true;
    // The light under the container while its top ball is lifted (set by the template).
    engine::Weak<engine::GameObject> SelectGlow;
    // The lid a finished container wears (set by the template, under SelfAnim's node).
    engine::Weak<engine::GameObject> FinishCap;
    // Seconds and sideways reach (local units) of the shake of a container that can't take a ball.
    float FullShakeTime = 0.35f;
    float FullShakeReach = 0.28f;

    // A copy of the container template under pParent, named "_Balls/BallContainerControl_<sibling
    // index>", initialised with pContainer. Null (with an error line) when the template is
    // missing or broken.
    static GameBallContainerControl* Create(std::shared_ptr<GameBallContainer> pContainer, engine::Transform* pParent);
    // Subscribes to the finish event and to skin changes, puts on the container skin and
    // creates a ball view per ball record; a selected record shows its top ball lifted and
    // becomes the controller's selection.
    void Init(std::shared_ptr<GameBallContainer> pContainer);
    // Swaps in the model of the current container skin unless it is shown already.
    void UpdateContainerModel();
    // Lets every ball view put on the current ball skin.
    void UpdateBallModels();
    // A skin of pType was chosen: re-dresses balls or container; pIndex is not used.
    void OnSelectSkinEvent(const std::string& pType, int pIndex);

    // More than 3 balls in the record.
    bool IsFull() const;
    // No ball views, or an empty record, or at least 4 balls all of the bottom ball's colour.
    bool IsFinished() const;
    // Lifts the top ball (pUp) or drops it back, counting a step; nothing when there is no ball
    // view or the record's IsSelect already equals pUp.
    void SetFirstBallUpDown(bool pUp);
    // Moves the top ball of pFromContain onto this container, counting a step. The caller
    // clears the source's IsSelect.
    void MoveBall(GameBallContainerControl* pFromContain);
    // Plays the finish state on pLayer from normalised time pTime, or from its own start when
    // pTime is negative.
    void PlayFinishAnim(int pLayer, float pTime);
    // Receives the animator's events.
    void OnAnimEvents(const std::string& pKey);
    // Shakes the container sideways: a ball was sent to it while it is full.
    void PlayFullShake();
    // True while the container wears its finished lid.
    bool ShowsFinishCap() const;

    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Transform* BallParent() const;
    void Unsubscribe();
    // The last step of a lift or drop back, once the ball is back over the container.
    void FinishUpDown(engine::Weak<GameBallInfoControl> pBall, bool pUp, int pTopIndex);
    // The moved ball is above this container: hand it over and drop it into the top slot.
    void ArriveFrom(engine::Weak<GameBallContainerControl> pFrom, std::shared_ptr<GameBallContainer> pFromRecord,
                    engine::Weak<GameBallInfoControl> pBall);
    // The moved ball has landed: win check, then the finish animation.
    void Land();
    // Puts the lid on when the container holds four balls of one colour at rest; pPop lets it
    // drop in.
    void RefreshFinishCap(bool pPop);
    bool IsFinishedFull() const;
    engine::Vector3 m_ShakeBase{};
    bool m_Shaking = false;
};
