#include "game/GameFtuePopup.h"

#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/GameBoardFraming.h"
#include "game/GameManager.h"
#include "game/GameOperationControl.h"
#include "media/GameLocalization.h"

namespace {
int StepCount() { return int(GameData::Instance().FtueStepList.size()); }
}  // namespace

void GameFtuePopup::ProcessStart() {
    ZelPopupBase::ProcessStart();
    CurStep = GameData::Instance().CurFtueStep();
    SetTipPos();
    if (GameOperationControl* control = OpeCtrl.Get()) {
        control->OnPressEvent.Add<&GameFtuePopup::OnPressEvent>(this);
        m_Listening = true;
    }
}

void GameFtuePopup::SetTipPos() {
    const GameData& data = GameData::Instance();
    if (CurStep < 0 || CurStep >= StepCount()) return;
    engine::Transform* tip = TipBtnTrans.Get();
    if (!tip) return;
    const int container = data.FtueStepList[std::size_t(CurStep)];
    if (container < 1 || container > int(data.FtuePosArray.size())) return;
    tip->gameObject()->SetActive(true);
    // The positions are those of the reference framing; the board may be moved or scaled here.
    const engine::Vector3 at = data.FtuePosArray[std::size_t(container - 1)];
    const engine::Vector2 onBoard = GameBoardFraming::BoardUiPoint({at.x, at.y});
    tip->SetLocalPosition({onBoard.x, onBoard.y, at.z});
    // Presses alternate: lift the top ball, then drop it on another tube.
    if (engine::Text* text = TipText.Get())
        text->SetText(GameLocalization::Get(CurStep % 2 == 0 ? LiftTipKey : DropTipKey));
}

void GameFtuePopup::OnPressEvent(bool pDown, engine::PointerEventData& pData) {
    if (!pDown) return;
    if (GameManager* manager = GameManager::Instance) manager->ProcessPressEvent(true, pData.position());
    StartRoutine(ProcessNextFtue());
}

engine::Routine GameFtuePopup::ProcessNextFtue() {
    if (engine::Transform* tip = TipBtnTrans.Get()) tip->gameObject()->SetActive(false);
    co_await engine::WaitSeconds{StepPause};
    CurStep += 1;
    if (CurStep < StepCount()) {
        // The board first: a step is never stored ahead of the board it belongs to.
        if (GameManager* manager = GameManager::Instance) manager->SaveFtueProgress();
        GameData::Instance().SetCurFtueStep(CurStep);
    } else {
        // A last press made while the popup was still animating in closes it once it is shown.
        while (State() == ZelPopupState::Showing || State() == ZelPopupState::Created) co_await engine::WaitFrame{};
        ClosePopup();
    }
    SetTipPos();
}

void GameFtuePopup::ClosePopup() {
    // A close request that the popup would ignore (still showing or already closing) must not
    // mark the tutorial finished while it stays on screen.
    if (handleBackEvent) {
        GameData::Instance().SetCurFtueStep(StepCount());
        Detach();
    }
    ZelPopupBase::ClosePopup();
}

bool GameFtuePopup::ProcessBackKeyEvent() { return false; }

void GameFtuePopup::Detach() {
    if (!m_Listening) return;
    if (GameOperationControl* control = OpeCtrl.Get()) control->OnPressEvent.Remove<&GameFtuePopup::OnPressEvent>(this);
    m_Listening = false;
}

void GameFtuePopup::OnDestroy() {
    Detach();
    ZelPopupBase::OnDestroy();
}
