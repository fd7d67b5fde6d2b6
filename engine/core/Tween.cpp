/*
 * Forwards each call on a handle to Tweens by id, which looks the tween up anew. The setters
 * return a copy of the handle, which refers to the same tween, so chained calls all configure that
 * one.
 */
#include "engine/core/Tween.h"

#include "engine/core/Tweens.h"

namespace engine {

Tween Tween::SetEase(Ease pEase) const {
    Tweens::SetEase(m_Id, pEase);
    return *this;
}

Tween Tween::SetDelay(float pSeconds) const {
    Tweens::SetDelay(m_Id, pSeconds);
    return *this;
}

Tween Tween::OnComplete(std::function<void()> pCallback) const {
    Tweens::SetOnComplete(m_Id, std::move(pCallback));
    return *this;
}

Tween Tween::SetIgnoreTimeScale(bool pIgnore) const {
    Tweens::SetIgnoreTimeScale(m_Id, pIgnore);
    return *this;
}

void Tween::Kill(bool pComplete) const { Tweens::Kill(*this, pComplete); }

bool Tween::IsActive() const { return Tweens::IsActive(m_Id); }

}  // namespace engine
