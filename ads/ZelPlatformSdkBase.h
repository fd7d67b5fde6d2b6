#pragma once

// One store platform's game SDK as the store-neutral manager drives it.
class ZelPlatformSdkBase {
public:
    virtual ~ZelPlatformSdkBase() = default;
    // Reads the store credentials and tells the SDK the player accepted the privacy terms.
    virtual void Init() = 0;
    virtual void RequestPermissionIfNecessary() = 0;
    // The store's exit flow.
    virtual void Exit() = 0;
    // The store's login; its result reaches GameData::gameIsStart.
    virtual void Login() = 0;
    virtual void JumpGameCenter() = 0;
};
