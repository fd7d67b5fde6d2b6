#pragma once

namespace engine {

class PointerEventData;

// Base of the UI event interfaces. A component receives an event by also deriving from
// the interface; the event system finds it on the hit object or the nearest parent with one.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

// The pointer went down over the object.
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& pData) = 0;
};

// The pointer that went down over the object was released (wherever it is now).
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& pData) = 0;
};

// Press and release on the same object, without a drag in between.
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& pData) = 0;
};

// The press found a drag handler: sent at once, before any movement.
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& pData) = 0;
};

// The pressed pointer moved past the drag threshold.
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& pData) = 0;
};

// Every pointer move during a drag.
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& pData) = 0;
};

// The pointer was released after a drag began.
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& pData) = 0;
};

}  // namespace engine
