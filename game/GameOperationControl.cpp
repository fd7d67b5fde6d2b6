/*
 * Folds five pointer callbacks into two actions, a press flag and a drag phase, passing the event
 * data through by reference.
 */
#include "game/GameOperationControl.h"

#include "engine/ui/PointerEventData.h"

void GameOperationControl::OnPointerDown(engine::PointerEventData& pData) { OnPressEvent.Invoke(true, pData); }

void GameOperationControl::OnPointerUp(engine::PointerEventData& pData) { OnPressEvent.Invoke(false, pData); }

// GameManager::OnDragEvent reads the same 0, 1, 2 phases, so change them together.
void GameOperationControl::OnBeginDrag(engine::PointerEventData& pData) { OnDragEvent.Invoke(0, pData); }

void GameOperationControl::OnDrag(engine::PointerEventData& pData) { OnDragEvent.Invoke(1, pData); }

void GameOperationControl::OnEndDrag(engine::PointerEventData& pData) { OnDragEvent.Invoke(2, pData); }
