#pragma once

// The build's packaged settings: the debug switches now; the platform selection, the app-info
// text and the channel draw join it with the start-up flow. Lives for the process.
class GlobalSettingData {
public:
    // The loaded settings (a new record with the defaults until the packaged one is loaded).
    static GlobalSettingData& Instance();

    // Debug build: debug buttons and developer shortcuts answer.
    bool isDebugMode = false;
    // The on-screen debug log.
    bool EnableGUIDebug = false;
    // A build without ads: rewarded videos count as ready and granted.
    bool IsEmptyPackage = false;
    // The analytics calls' log switch.
    bool EnableAnalysisLog = false;
};
