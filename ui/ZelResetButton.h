#pragma once
#include <string>

#include "ui/ZelCommButtonView.h"

// The debug build's wipe: a click erases every stored setting and the game's files in the
// data folder, so the next start is a first run (consent, tutorial, level 1), and then stops
// every common button until the game is started again. Shows itself on its first frame only
// in a debug build.
class ZelResetButton : public ZelCommButtonView {
public:
    // The data-folder files the wipe deletes, in this order.
    static constexpr const char* FilePatterns[] = {"*.rec", "*.gif", "*.set", "*.png"};

    // Erases the stored settings, deletes the matching files and switches common buttons off.
    void OnBtnClickEvent() override;
    // The wipe itself: settings and the matching files of pFolder, each pattern logged with
    // the number of files found.
    static void EraseAll(const std::string& pFolder);

    void Start() override;
};
