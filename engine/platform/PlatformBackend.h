#pragma once
#include <string>

namespace engine {

struct PlayerOptions;

// What the player needs of its platform: events, presenting frames, screenshots.
// The headless backend has no window; a window backend draws and reads the mouse.
class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    virtual bool Init(const PlayerOptions& pOptions) = 0;
    // Turns platform events into engine input; a closed window requests a quit.
    virtual void PumpEvents() = 0;
    virtual void Present() = 0;
    // True when the last frame drew a new picture; false when it was the picture already
    // shown (nothing moved), so the player may wait for input instead of running at full rate.
    virtual bool FrameDrawn() const { return true; }
    // Waits until an input or window event arrives or pSeconds have passed.
    virtual void WaitForEvents(double pSeconds) { (void)pSeconds; }
    // Writes a PNG of the last frame; false when there is no window or it failed.
    virtual bool Screenshot(const std::string& pPath) = 0;
    virtual bool HasWindow() const = 0;
    virtual void Shutdown() {}
};

// No window, no GL, no audio device.
class HeadlessBackend : public PlatformBackend {
public:
    bool Init(const PlayerOptions& pOptions) override;
    void PumpEvents() override {}
    void Present() override {}
    bool Screenshot(const std::string& pPath) override;
    bool HasWindow() const override { return false; }
};

}  // namespace engine
