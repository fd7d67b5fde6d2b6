/*
 * Counts taps against a deadline that each tap moves on; with TapCount 2 the fourth quick tap is
 * the first to fire.
 */
#include "ui/ZelTapRunButton.h"

#include "engine/core/Time.h"

void ZelTapRunButton::OnBtnClickEvent() {
    const float now = static_cast<float>(engine::Time::time());
    bool fire = false;
    if (m_TimeCount > now) {
        ++m_Count;
        fire = m_Count > TapCount;
    } else {
        m_Count = 0;
    }
    m_TimeCount = now + DurationCount;
    if (fire) OnTapRun();
}
