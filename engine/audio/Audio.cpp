#include "engine/audio/Audio.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// A clip whose samples a worker thread makes. The worker writes only the result fields and
// then raises done; the main thread reads them after seeing done and joining the worker.
struct BackgroundClip {
    std::shared_ptr<AudioClip> clip;
    std::vector<float> floats;
    std::vector<std::int16_t> pcm;
    std::shared_ptr<const AudioStream> stream;
    std::string error;
    std::atomic<bool> done{false};
    std::jthread worker;  // last member: stopped and joined before the results go
};

struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    unsigned generation = 1;
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    Audio::ClipLoader loader;
    float masterVolume = 1;
    bool masterPaused = false;
    std::vector<Weak<AudioSource>> awakePending;
    std::weak_ptr<int> hookToken;  // expires when the world drops its hooks
    // Last member, so at process exit running workers are stopped and joined first.
    std::vector<std::unique_ptr<BackgroundClip>> background;
    // Clips waiting for the sound output to be chosen (HoldBackgroundClips).
    struct Held {
        std::shared_ptr<AudioClip> clip;
        Audio::SampleMaker make;
        Audio::Pcm16Maker makePcm16;
        Audio::StreamMaker makeStream;
        std::size_t frames;
    };
    bool holding = false;
    std::vector<Held> held;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// Hands the whole pages within [pBegin, pEnd) back to the system; they read as zeros if
// touched again. Only ever given memory the caller owns and will not read again. Returns
// where the next release may begin (pBegin when nothing was released).
const void* ReleasePages(const void* pBegin, const void* pEnd) {
#if defined(__linux__)
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    auto begin = (std::uintptr_t(pBegin) + page - 1) / page * page;
    auto end = std::uintptr_t(pEnd) / page * page;
    if (end <= begin) return pBegin;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    return reinterpret_cast<const void*>(end);
#else
    (void)pEnd;
    return pBegin;
#endif
}

// The samples as 16-bit values, converted a stretch at a time; the float pages already
// converted are released as it goes, so the two copies are never resident together (the
// 16-bit buffer's pages are only touched as it fills). pSamples is emptied.
std::vector<std::int16_t> ConvertReleasing(std::vector<float>& pSamples) {
    constexpr std::size_t kStretch = 1 << 16;
    std::vector<std::int16_t> out;
    out.reserve(pSamples.size());
    const void* unreleased = pSamples.data();
    for (std::size_t at = 0; at < pSamples.size(); at += kStretch) {
        std::size_t end = std::min(pSamples.size(), at + kStretch);
        out.resize(end);
        std::transform(pSamples.begin() + std::ptrdiff_t(at), pSamples.begin() + std::ptrdiff_t(end),
                       out.begin() + std::ptrdiff_t(at), AudioClip::ToPcm16);
        unreleased = ReleasePages(unreleased, pSamples.data() + end);
    }
    std::vector<float>().swap(pSamples);
    return out;
}
}  // namespace

void Audio::Step() {
    CollectBackgroundClips(false);
    auto& s = State();
    auto pending = std::move(s.awakePending);
    s.awakePending.clear();
    for (auto& w : pending)
        if (AudioSource* source = w.Get()) source->SettlePlayOnAwake();
    s.backend->Update();
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> pBackend) {
    auto& s = State();
    s.backend = pBackend ? std::move(pBackend) : std::make_unique<NullAudioBackend>();
    ++s.generation;
    s.backend->SetMasterVolume(s.masterVolume);
    s.backend->SetMasterPaused(s.masterPaused);
}

AudioBackend& Audio::backend() { return *State().backend; }
unsigned Audio::backendGeneration() { return State().generation; }

void Audio::RegisterClip(const std::string& pPath, std::shared_ptr<AudioClip> pClip) {
    if (pPath.empty()) return;
    if (pClip)
        State().clips[pPath] = std::move(pClip);
    else
        State().clips.erase(pPath);
}

std::shared_ptr<AudioClip> Audio::LoadClip(const std::string& pPath) {
    if (pPath.empty()) return nullptr;
    auto& s = State();
    auto it = s.clips.find(pPath);
    if (it != s.clips.end()) return it->second;
    if (!s.loader) return nullptr;
    auto clip = s.loader(pPath);
    if (clip) s.clips[pPath] = clip;
    return clip;
}

std::shared_ptr<AudioClip> Audio::MakeClipInBackground(std::string pName, int pChannels, int pFrequency,
                                                       std::size_t pFrames, SampleMaker pMake, Pcm16Maker pMakePcm16,
                                                       StreamMaker pMakeStream) {
    auto clip = AudioClip::MakePending(std::move(pName), pChannels, pFrequency, pFrames);
    if (!clip->pending()) return clip;  // a bad format, already logged
    if (!pMake) {
        Log::Warning("audio clip " + clip->name() + ": nothing makes its samples; it plays silently");
        DeliverSamples(clip, std::vector<float>{});
        return clip;
    }
    auto& s = State();
    EnsureInstalled();
    if (s.holding) {
        s.held.push_back({clip, std::move(pMake), std::move(pMakePcm16), std::move(pMakeStream), pFrames});
        return clip;
    }
    StartBackground(clip, std::move(pMake), std::move(pMakePcm16), std::move(pMakeStream), pFrames);
    return clip;
}

void Audio::StartBackground(const std::shared_ptr<AudioClip>& pClip, SampleMaker pMake, Pcm16Maker pMakePcm16,
                            StreamMaker pMakeStream, std::size_t pFrames) {
    auto& s = State();
    const std::shared_ptr<AudioClip>& clip = pClip;
    auto job = std::make_unique<BackgroundClip>();
    job->clip = clip;
    const std::size_t count = pFrames * std::size_t(clip->channels());
    const bool toPcm16 = s.backend->PlaysPcm16(clip->channels(), clip->frequency());
    if (!s.backend->PlaysStreams(clip->channels(), clip->frequency())) pMakeStream = nullptr;
    auto run = [result = job.get(), make = std::move(pMake), makePcm16 = std::move(pMakePcm16),
                makeStream = std::move(pMakeStream), count, toPcm16](std::stop_token pStop) {
        try {
            if (makeStream) {
                result->stream = makeStream(pStop);
            } else if (toPcm16 && makePcm16) {
                result->pcm = makePcm16(pStop);
            } else {
                std::vector<float> samples = make(pStop);
                if (toPcm16 && samples.size() == count) {
                    result->pcm = ConvertReleasing(samples);
                } else {
                    result->floats = std::move(samples);
                }
            }
        } catch (const std::exception& e) {
            result->error = e.what();
        } catch (...) {
            result->error = "unknown exception";
        }
        result->done.store(true, std::memory_order_release);
    };
    // Shared, so the work is still there to run here when no thread can be started.
    auto task = std::make_shared<decltype(run)>(std::move(run));
    try {
        job->worker = std::jthread([task](std::stop_token pStop) { (*task)(pStop); });
    } catch (const std::system_error& e) {
        Log::Warning("audio clip " + clip->name() + ": no worker thread (" + e.what() + "), made here");
        (*task)(std::stop_token());
    }
    s.background.push_back(std::move(job));
}

void Audio::HoldBackgroundClips() { State().holding = true; }

void Audio::ReleaseHeldClips(bool pMake) {
    auto& s = State();
    s.holding = false;
    std::vector<AudioState::Held> held = std::move(s.held);
    s.held.clear();
    for (auto& h : held) {
        if (pMake) {
            StartBackground(h.clip, std::move(h.make), std::move(h.makePcm16), std::move(h.makeStream), h.frames);
        } else {
            Log::Info("audio clip " + h.clip->name() + ": not made, there is no sound output to play it");
            DeliverSamples(h.clip, std::vector<float>{});
        }
    }
}

// The results stay with their jobs until the main thread takes them here (at every frame
// step), rather than being posted to the MainThreadQueue: a posted hand-over could be dropped
// by MainThreadQueue::Clear, leaving the clip pending for good, and a worker that ends while
// the process exits would post into a queue that is already gone.
void Audio::CollectBackgroundClips(bool pWait) {
    auto& s = State();
    for (std::size_t i = 0; i < s.background.size();) {
        if (!pWait && !s.background[i]->done.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        // Out of the list before the hand-over, which reaches the backend.
        std::unique_ptr<BackgroundClip> job = std::move(s.background[i]);
        s.background.erase(s.background.begin() + std::ptrdiff_t(i));
        if (job->worker.joinable()) job->worker.join();
        const std::string& name = job->clip->name();
        if (!job->error.empty())
            Log::Error("audio clip " + name + ": making its samples failed (" + job->error + "); it plays silently");
        else if (job->pcm.empty() && job->floats.empty() && !job->stream)
            Log::Warning("audio clip " + name + ": its samples came back empty; it plays silently");
        if (job->stream)
            DeliverSamples(job->clip, std::move(job->stream));
        else if (!job->pcm.empty())
            DeliverSamples(job->clip, std::move(job->pcm));
        else
            DeliverSamples(job->clip, job->error.empty() ? std::move(job->floats) : std::vector<float>{});
    }
}

void Audio::WaitForPendingClips() { CollectBackgroundClips(true); }

int Audio::pendingClipCount() { return int(State().background.size()); }

void Audio::DeliverSamples(const std::shared_ptr<AudioClip>& pClip, std::vector<float> pSamples) {
    if (!pClip) return;
    bool waited = pClip->pending();
    pClip->Deliver(std::move(pSamples));
    if (waited) State().backend->SamplesArrived(*pClip);
}

void Audio::DeliverSamples(const std::shared_ptr<AudioClip>& pClip, std::vector<std::int16_t> pSamples) {
    if (!pClip) return;
    bool waited = pClip->pending();
    pClip->Deliver(std::move(pSamples));
    if (waited) State().backend->SamplesArrived(*pClip);
}

void Audio::DeliverSamples(const std::shared_ptr<AudioClip>& pClip, std::shared_ptr<const AudioStream> pStream) {
    if (!pClip) return;
    bool waited = pClip->pending();
    pClip->Deliver(std::move(pStream));
    if (waited) State().backend->SamplesArrived(*pClip);
}

void Audio::SetClipLoader(ClipLoader pLoader) { State().loader = std::move(pLoader); }
void Audio::ClearClips() { State().clips.clear(); }

float Audio::masterVolume() { return State().masterVolume; }

void Audio::SetMasterVolume(float pVolume) {
    auto& s = State();
    s.masterVolume = std::isfinite(pVolume) ? std::clamp(pVolume, 0.0f, 1.0f) : 0.0f;
    s.backend->SetMasterVolume(s.masterVolume);
}

bool Audio::masterPaused() { return State().masterPaused; }

void Audio::SetMasterPaused(bool pPaused) {
    State().masterPaused = pPaused;
    State().backend->SetMasterPaused(pPaused);
}

void Audio::EnsureInstalled() {
    auto& s = State();
    if (!s.hookToken.expired()) return;
    auto token = std::make_shared<int>(0);
    s.hookToken = token;
    World::Get().AddPhaseHook(FramePhase::Animate, [token] { Step(); });
}

void Audio::QueuePlayOnAwake(AudioSource* pSource) {
    EnsureInstalled();
    State().awakePending.emplace_back(pSource);
}

void Audio::Reset() {
    auto& s = State();
    s.holding = false;
    for (auto& h : s.held) DeliverSamples(h.clip, std::vector<float>{});
    s.held.clear();
    WaitForPendingClips();
    s.awakePending.clear();
    s.clips.clear();
    s.loader = nullptr;
    s.masterVolume = 1;
    s.masterPaused = false;
    SetBackend(nullptr);
}

}  // namespace engine
