/*
 * Keeps the one audio backend, the known clips and the master settings in a single state, without
 * a lock. Sources queue themselves for play-on-awake, which also installs the frame hook; each
 * Step then settles the queued sources and updates the backend.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/NullAudioBackend.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace engine {
namespace {
struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    unsigned generation = 1;
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    Audio::ClipLoader loader;
    float masterVolume = 1;
    bool masterPaused = false;
    std::vector<Weak<AudioSource>> awakePending;
    std::weak_ptr<int> hookToken;  // expires when the world drops its hooks
};

AudioState& State() {
    static AudioState state;
    return state;
}
}  // namespace

void Audio::Step() {
    auto& s = State();
    // The list is moved out first, so a source queued while these settle waits for the next step
    // instead of changing the list being walked. Sources destroyed meanwhile come back null and
    // are skipped.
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
    // A new backend knows nothing of the master settings, so they are handed over again.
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
    // A miss is not remembered, so the loader is asked again next time.
    if (clip) s.clips[pPath] = clip;
    return clip;
}

void Audio::SetClipLoader(ClipLoader pLoader) { State().loader = std::move(pLoader); }
void Audio::ClearClips() { State().clips.clear(); }

float Audio::masterVolume() { return State().masterVolume; }

void Audio::SetMasterVolume(float pVolume) {
    auto& s = State();
    // NaN and infinities become 0, since clamp would pass NaN through; 1.5 becomes 1.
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
    // Only the hook's lambda keeps the token alive after this returns. Once the world drops the
    // hook, the token expires and the next call installs a new one.
    s.hookToken = token;
    World::Get().AddPhaseHook(FramePhase::Animate, [token] { Step(); });
}

void Audio::QueuePlayOnAwake(AudioSource* pSource) {
    EnsureInstalled();
    State().awakePending.emplace_back(pSource);
}

void Audio::Reset() {
    auto& s = State();
    s.awakePending.clear();
    s.clips.clear();
    s.loader = nullptr;
    s.masterVolume = 1;
    s.masterPaused = false;
    // Comes last so that the new null backend receives the default volume and pause set above.
    SetBackend(nullptr);
}

}  // namespace engine
