#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/ZelPopupBase.h"

namespace engine {
class PointerEventData;
class Text;
class Transform;
}  // namespace engine

class GameOperationControl;

// The first-time tutorial over level 1: a pointing hand at the container to press next. Every
// press on its touch area reaches the board as an ordinary press and moves the tutorial one step
// on, whether it hit the container under the hand or not. After every press the board and the
// step are stored, so a player who leaves resumes at the same step on the same board; the
// twelfth press finishes the tutorial. The back key passes through to older listeners.
class GameFtuePopup : public ZelPopupBase {
public:
    static constexpr const char* TemplatePath = "GameFtuePopup";
    // The advice over the board: on a lift press and on a drop press.
    static constexpr const char* LiftTipKey = "txt_ftue_lift";
    static constexpr const char* DropTipKey = "txt_ftue_drop";
    // Seconds the hand stays hidden after a press, while the ball moves.
    static constexpr float StepPause = 0.25f;

    // The popup's own touch area, above the board's.
    engine::Weak<GameOperationControl> OpeCtrl;
    // The tip: its position is the point pressed; the hand and the pulse move within it.
    engine::Weak<engine::Transform> TipBtnTrans;
    // The line of advice above the board; follows the step (lift or drop).
    engine::Weak<engine::Text> TipText;
    // The step shown, an index into GameData::FtueStepList.
    int CurStep = 0;

    // The show animation, then the stored step, its tip and the press handler.
    void ProcessStart() override;
    // Stores the finished tutorial and stops listening when the popup really closes, then the
    // base.
    void ClosePopup() override;
    // Answers false: the key goes on to the level controller and the tutorial stays.
    bool ProcessBackKeyEvent() override;

    // Passes a press-down to the board and starts the next step; press-ups are ignored.
    void OnPressEvent(bool pDown, engine::PointerEventData& pData);
    // Shows the tip over the container of CurStep; nothing once every step is done.
    void SetTipPos();
    // Hides the tip, waits StepPause, moves on a step and stores it with the board (or closes
    // after the last one), then shows the next tip.
    engine::Routine ProcessNextFtue();

protected:
    void OnDestroy() override;

private:
    void Detach();
    bool m_Listening = false;
};
