#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"

namespace engine {

class AudioSource;

// The audio subsystem: the one backend every source plays through (the null backend until
// another is set), the clips known by resource path, the master volume and pause, and the
// frame step (animate phase) that starts play-on-awake sources and lets the backend work.
class Audio {
public:
    using ClipLoader = std::function<std::shared_ptr<AudioClip>(const std::string&)>;

    // Replaces the backend, normally once at start-up; null goes back to the null backend.
    // Sources move to the new backend on their next call, with nothing playing.
    static void SetBackend(std::unique_ptr<AudioBackend> pBackend);
    static AudioBackend& backend();
    // Changes with every SetBackend, so voices of an older backend are told apart.
    static unsigned backendGeneration();

    // Makes a clip known under a resource path such as "Sounds/corvella_bg".
    static void RegisterClip(const std::string& pPath, std::shared_ptr<AudioClip> pClip);
    // The clip under the path: a registered one, else one the loader finds (then kept);
    // null when there is none (nothing is logged: callers decide).
    static std::shared_ptr<AudioClip> LoadClip(const std::string& pPath);
    // Finds clips that were not registered (files, once a backend decodes them).
    static void SetClipLoader(ClipLoader pLoader);
    static void ClearClips();

    static float masterVolume();
    static void SetMasterVolume(float pVolume);
    static bool masterPaused();
    static void SetMasterPaused(bool pPaused);

    // Registers the frame step with the world unless it is there already; sources call it.
    static void EnsureInstalled();
    // Back to the start: null backend, no clips, no loader, full volume, not paused (tests).
    static void Reset();

private:
    friend class AudioSource;
    static void QueuePlayOnAwake(AudioSource* pSource);
    static void Step();
};

}  // namespace engine
