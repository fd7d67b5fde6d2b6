#pragma once
#include "app/ZelAction.h"
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class PointerEventData;
}

// The full-screen invisible input surface: reports presses and drags.
class GameOperationControl : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler {
public:
    // Raised with true on pointer down and false on pointer up.
    ZelAction<bool, engine::PointerEventData&> OnPressEvent{ZelActionInit::NoOp};
    // Raised with 0 at drag begin, 1 on every move, 2 at drag end.
    ZelAction<int, engine::PointerEventData&> OnDragEvent{ZelActionInit::NoOp};

    void OnPointerDown(engine::PointerEventData& pData) override;
    void OnPointerUp(engine::PointerEventData& pData) override;
    void OnBeginDrag(engine::PointerEventData& pData) override;
    void OnDrag(engine::PointerEventData& pData) override;
    void OnEndDrag(engine::PointerEventData& pData) override;
};
