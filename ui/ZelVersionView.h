#pragma once
#include <string>

#include "ui/ZelTapRunButton.h"

// The hidden version display, in every build: empty until a run of nine quick taps (pauses
// under 0.6 s), which shows the application version, the platform's version code, the
// platform and the installation's channel id on its text.
class ZelVersionView : public ZelTapRunButton {
public:
    ZelVersionView();

    // Text of the version line: {0} version, {1} version code, {2} platform, {3} channel id.
    static constexpr const char* LineKey = "txt_debug_version_line";

    // The version line of this build and installation in the current language.
    static std::string VersionLine();

    void Start() override;

protected:
    void OnTapRun() override;
};
