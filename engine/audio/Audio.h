#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;

// The audio subsystem: the one backend every source plays through (the null backend until
// another is set), the clips known by resource path, clips whose samples are made on worker
// threads, the master volume and pause, and the frame step (animate phase) that hands over
// finished samples, starts play-on-awake sources and lets the backend work.
class Audio {
public:
    using ClipLoader = std::function<std::shared_ptr<AudioClip>(const std::string&)>;
    // Makes a clip's float samples (interleaved) away from the main thread. It should return
    // soon, with anything, once pStop is requested (the process is ending).
    using SampleMaker = std::function<std::vector<float>(std::stop_token pStop)>;
    // Makes the same samples as signed 16-bit values (AudioClip::ToPcm16 of each float).
    using Pcm16Maker = std::function<std::vector<std::int16_t>(std::stop_token pStop)>;
    // Makes a stream that gives the same 16-bit samples as they are played (null when stopped).
    using StreamMaker = std::function<std::shared_ptr<const AudioStream>(std::stop_token pStop)>;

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

    // A pending clip of pFrames frames whose samples pMake computes on a worker thread; it
    // returns at once. The samples are handed over on the main thread at the first frame step
    // after they are done (or by WaitForPendingClips). When the backend installed now plays
    // this format from 16-bit samples, the worker converts them (AudioClip::ToPcm16) and the
    // clip keeps only those. A maker that throws or returns the wrong count leaves the clip
    // without samples (logged): it plays silently. Workers still running when the process
    // ends are asked to stop and joined.
    // With pMakePcm16 as well, that maker is run instead of pMake (and of the conversion) when
    // the clip is to hold 16-bit samples, so the float samples are never held whole. With
    // pMakeStream, a backend that plays streams of this format (AudioBackend::PlaysStreams)
    // gets a streamed clip from it instead, which holds no samples at all.
    static std::shared_ptr<AudioClip> MakeClipInBackground(std::string pName, int pChannels, int pFrequency,
                                                           std::size_t pFrames, SampleMaker pMake,
                                                           Pcm16Maker pMakePcm16 = {}, StreamMaker pMakeStream = {});
    // From now on clips made in the background wait (pending) for the sound output to be
    // chosen, so they are made once, in the format it plays, or not at all without one.
    static void HoldBackgroundClips();
    // Ends the wait: the held clips are made now for the installed backend when pMake, else
    // they get no samples (logged; they play silently).
    static void ReleaseHeldClips(bool pMake);
    // Blocks until every clip made in the background has its samples and hands them over
    // (main thread): runs that must not depend on thread timing call it.
    static void WaitForPendingClips();
    // Clips made in the background whose samples were not handed over yet.
    static int pendingClipCount();
    // Ends the wait of a pending clip with its samples (main thread) and lets the backend
    // start the voices that wait for them.
    static void DeliverSamples(const std::shared_ptr<AudioClip>& pClip, std::vector<float> pSamples);
    static void DeliverSamples(const std::shared_ptr<AudioClip>& pClip, std::vector<std::int16_t> pSamples);
    static void DeliverSamples(const std::shared_ptr<AudioClip>& pClip, std::shared_ptr<const AudioStream> pStream);

    static float masterVolume();
    static void SetMasterVolume(float pVolume);
    static bool masterPaused();
    static void SetMasterPaused(bool pPaused);

    // Registers the frame step with the world unless it is there already; sources call it.
    static void EnsureInstalled();
    // Back to the start: null backend, no clips, no loader, full volume, not paused (tests).
    // Clips being made in the background are waited for and handed over first.
    static void Reset();

private:
    friend class AudioSource;
    static void QueuePlayOnAwake(AudioSource* pSource);
    static void Step();
    // Hands over the samples of finished background clips; every one when pWait.
    static void CollectBackgroundClips(bool pWait);
    // Starts the worker that makes pClip's samples.
    static void StartBackground(const std::shared_ptr<AudioClip>& pClip, SampleMaker pMake, Pcm16Maker pMakePcm16,
                                StreamMaker pMakeStream, std::size_t pFrames);
};

}  // namespace engine
