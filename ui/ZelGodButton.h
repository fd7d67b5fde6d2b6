#pragma once
#include "ui/ZelCommButtonView.h"

// The debug build's store refresh: a click asks every coin and skin display to show the
// stored values again. Shows itself on its first frame only in a debug build.
class ZelGodButton : public ZelCommButtonView {
public:
    // Raises ZelEvents::refreshStoreItemEvent.
    void OnBtnClickEvent() override;

    void Start() override;
};
