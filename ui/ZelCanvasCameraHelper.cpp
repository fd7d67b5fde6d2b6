/*
 * Hands the dialog manager's UiCamera to the canvas on Start; without a canvas or a manager
 * nothing changes.
 */
#include "ui/ZelCanvasCameraHelper.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "ui/ZelDialogManager.h"

void ZelCanvasCameraHelper::Start() {
    auto* canvas = gameObject()->GetComponent<engine::Canvas>();
    if (!canvas || !ZelDialogManager::Instance) return;
    canvas->SetWorldCamera(ZelDialogManager::Instance->UiCamera.Get());
}
