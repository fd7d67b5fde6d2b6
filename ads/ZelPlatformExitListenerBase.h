#pragma once

// Answers of a store's exit dialog; nothing implements or calls it yet.
class ZelPlatformExitListenerBase {
public:
    virtual ~ZelPlatformExitListenerBase() = default;
    virtual void OnExitCancel() = 0;
    virtual void OnExitConfirm() = 0;
};
