#pragma once
#include <string>

#include "ui/ZelTapRunButton.h"

// The hidden version display, in every build: empty until a run of nine quick taps (pauses
// under 0.6 s), which shows the application version, the platform's version code, the
// platform and the installation's channel id on its text.
class ZelVersionView : public ZelTapRunButton {
public:
    ZelVersionView();

    // "v{version} build{code} {platform} {channel}" of this build and installation.
    static std::string VersionLine();

    void Start() override;

protected:
    void OnTapRun() override;
};
