#pragma once
#include "ui/ZelCommButtonView.h"

// A common button that counts runs of quick taps: a tap within DurationCount seconds of the
// one before continues the run, a slower one starts a new run. The first tap of a run only
// starts it; once more than TapCount taps followed it, this and every further tap of the run
// fires OnTapRun. The common button's click cool-down applies to every tap.
class ZelTapRunButton : public ZelCommButtonView {
public:
    // Game time by which the next tap must come to continue the run.
    float m_TimeCount = 0;
    // Taps that continued the current run.
    int m_Count = 0;
    // The run fires once m_Count exceeds this.
    int TapCount = 0;
    // Longest pause, in seconds, between two taps of a run (the pause must be shorter).
    float DurationCount = 0;

    // Counts the accepted click and fires OnTapRun when the run is long enough.
    void OnBtnClickEvent() override;

protected:
    // A tap of a long enough run.
    virtual void OnTapRun() = 0;
};
