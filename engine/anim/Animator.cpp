/*
 * Steps every enabled animator from one hook in the world's animate phase. A step first moves each
 * layer's time on, raising clip events and following state hand-overs, and only then writes poses.
 * Event handlers run in the middle of a step and may play states, add layers or states, or disable
 * the animator. The code therefore looks layers up again by index and checks after each event
 * whether to go on. Layers point into the state map, whose entries stay at the same address when
 * others are added or replaced.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {
// A state chain may hand over this many times in one step (guards zero-length cycles).
constexpr int kMaxHandovers = 16;
// A looping clip raises the events of at most this many passes in one step.
constexpr long long kMaxPasses = 64;

struct AnimatorSystem {
    std::vector<Weak<Animator>> running;  // enabled animators, in the order they were enabled
    std::weak_ptr<int> hookToken;         // expires when the world drops its hooks
};

AnimatorSystem& System() {
    static AnimatorSystem system;
    return system;
}

// Walks a copy of the list, because event handlers may enable or disable animators and so change
// the original. One enabled during the walk is first stepped on the next frame; one disabled or
// destroyed is skipped.
void StepAll() {
    auto list = System().running;
    for (auto& w : list) {
        Animator* a = w.Get();
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Advance(a->useUnscaledTime() ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

// The hook's lambda keeps the token alive after this function returns. Once the world drops the
// lambda the token expires, and the next animator to wake or be enabled installs a new hook.
void EnsureHook() {
    auto& s = System();
    if (!s.hookToken.expired()) return;
    auto token = std::make_shared<int>(0);
    s.hookToken = token;
    World::Get().AddPhaseHook(FramePhase::Animate, [token] { StepAll(); });
}

std::string Describe(const Component& pComponent) {
    return pComponent.gameObject() ? pComponent.gameObject()->name() : std::string("(no object)");
}
}  // namespace

void Animator::Awake() { EnsureHook(); }

void Animator::OnEnable() {
    EnsureHook();
    System().running.emplace_back(this);
    // Drops what every layer was playing before the animator was disabled, not just layer 0.
    m_Layers.clear();
    if (!m_DefaultState.empty()) Play(m_DefaultState, 0);
}

// Also clears out entries whose animator is already gone.
void Animator::OnDisable() {
    std::erase_if(System().running, [this](const Weak<Animator>& w) {
        Animator* a = w.Get();
        return !a || a == this;
    });
}

void Animator::AddState(AnimatorState pState) {
    if (pState.name.empty()) {
        Log::Warning("Animator on " + Describe(*this) + ": a state needs a name, ignored");
        return;
    }
    std::string name = pState.name;
    // Replacing assigns into the existing map entry, so a layer playing this state keeps a valid
    // pointer and carries on at its current time with the new clip and settings. The name was
    // copied first because pState is moved from here.
    m_States[name] = std::move(pState);
    if (m_DefaultState.empty()) {
        m_DefaultState = name;
        // A state already playing on layer 0 is not interrupted by the new default.
        bool idle = m_Layers.empty() || !m_Layers[0].state;
        if (idle && isActiveAndEnabled()) Play(name, 0);
    }
}

void Animator::AddState(const std::string& pName, std::shared_ptr<AnimationClip> pClip, const std::string& pNextState) {
    AnimatorState state;
    state.name = pName;
    state.clip = std::move(pClip);
    state.nextState = pNextState;
    AddState(std::move(state));
}

const AnimatorState* Animator::GetState(const std::string& pName) const {
    auto it = m_States.find(pName);
    return it == m_States.end() ? nullptr : &it->second;
}

// Only takes effect the next time the animator is enabled; what is playing now goes on.
void Animator::SetDefaultState(const std::string& pName) {
    if (!HasState(pName)) {
        Log::Warning("Animator on " + Describe(*this) + ": no state named '" + pName + "' to make the default");
        return;
    }
    m_DefaultState = pName;
}

void Animator::SetSpeed(float pSpeed) {
    if (!(pSpeed >= 0) || !std::isfinite(pSpeed)) {
        Log::Warning("Animator on " + Describe(*this) + ": speed must be 0 or more, got " + std::to_string(pSpeed));
        // A rejected speed freezes the layers' time instead of keeping the previous speed.
        pSpeed = 0;
    }
    m_Speed = pSpeed;
}

// A bad layer or an unknown state is logged and leaves the layers as they were.
void Animator::Play(const std::string& pStateName, int pLayer, float pNormalizedTime) {
    if (pLayer == -1) pLayer = 0;
    if (pLayer < 0 || pLayer >= kMaxLayers) {
        Log::Warning("Animator on " + Describe(*this) + ": layer " + std::to_string(pLayer) + " out of range");
        return;
    }
    auto it = m_States.find(pStateName);
    if (it == m_States.end()) {
        Log::Warning("Animator on " + Describe(*this) + ": no state named '" + pStateName + "'");
        return;
    }
    // Layers below a newly used one are created empty. This may move the whole array, so no
    // reference to a layer may be held across code that can call Play.
    if (int(m_Layers.size()) <= pLayer) m_Layers.resize(pLayer + 1);
    const AnimatorState& state = it->second;
    double length = state.clip ? state.clip->length() : 0;
    bool useDefault = std::isnan(pNormalizedTime) || pNormalizedTime < 0;
    // Turns a fraction of the clip into seconds: with a 2 second clip, 0.5 starts at 1 second, and
    // a cycleOffset of 0.25 at 0.5 seconds. Without a clip the start is 0.
    double start = (useDefault ? std::max(0.0f, state.cycleOffset) : pNormalizedTime) * length;
    Layer& layer = m_Layers[pLayer];
    layer.state = &state;
    layer.time = start;
    layer.fresh = true;
    // Counted even when the same state is restarted, which comparing state pointers would not
    // reveal.
    ++layer.plays;
}

// An unused layer gives a default info with an empty name. The speed reported is the state's own,
// without the animator's multiplier.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int pLayer) const {
    if (pLayer == -1) pLayer = 0;
    if (pLayer < 0 || pLayer >= kMaxLayers) {
        Log::Warning("Animator on " + Describe(*this) + ": layer " + std::to_string(pLayer) + " out of range");
        return {};
    }
    AnimatorStateInfo info;
    if (pLayer >= int(m_Layers.size()) || !m_Layers[pLayer].state) return info;
    const Layer& layer = m_Layers[pLayer];
    const AnimatorState& state = *layer.state;
    info.name = state.name;
    info.speed = state.speed;
    if (state.clip) {
        info.length = state.clip->length();
        info.loop = state.clip->loop();
    }
    // Time is not wrapped, so 5 seconds into a 2 second clip gives 2.5. A state without a clip or
    // with zero length counts as finished.
    info.normalizedTime = info.length > 0 ? float(layer.time / info.length) : 1.0f;
    return info;
}

bool Animator::Running() const { return !IsDestroyed() && isActiveAndEnabled(); }

void Animator::Advance(float pDeltaSeconds) {
    // An event may destroy this animator at once; keep it alive until the step is over.
    auto keep = shared_from_this();
    // Negative or non-finite frame times count as no time passing.
    double delta = std::isfinite(pDeltaSeconds) ? std::max(0.0f, pDeltaSeconds) * m_Speed : 0.0;
    // The size is read again on each round, so a higher layer started by an event is advanced
    // within this same step.
    for (int i = 0; i < int(m_Layers.size()); ++i) {
        AdvanceLayer(i, delta);
        if (!Running()) return;
    }
    // Posing waits until all layers have moved, so it shows the states that events and hand-overs
    // ended on. Where two layers drive the same property, the higher one overwrites the lower.
    for (const Layer& layer : m_Layers) ApplyPose(layer);
}

// Each round of the loop plays one state; a hand-over passes the unused time to the next round. A
// short state can thus start and finish within one long frame without losing time.
void Animator::AdvanceLayer(int pLayer, double pDelta) {
    double remaining = pDelta;
    for (int hop = 0; hop <= kMaxHandovers; ++hop) {
        const AnimatorState* state = m_Layers[pLayer].state;
        if (!state) return;
        // A negative state speed is treated as 0, so time never runs backwards.
        double speed = std::max(0.0f, state->speed);
        double from = m_Layers[pLayer].time;
        double to = from + remaining * speed;
        bool includeFrom = m_Layers[pLayer].fresh;
        // Cleared before any event is raised, so that a Play made by a handler can set it again
        // for the next step.
        m_Layers[pLayer].fresh = false;
        const AnimationClip* clip = state->clip.get();
        double length = clip ? clip->length() : 0;

        if (clip && clip->loop() && length > 0) {
            // When this returns false the layer's time is left alone, since a handler may just
            // have set it through Play.
            if (!RaiseEvents(pLayer, *state, from, to, includeFrom)) return;
            m_Layers[pLayer].time = to;
            return;
        }
        // Stops at the clip's end: going from 0.9 to 1.2 in a 1 second clip raises events up to
        // 1.0. Once the time is past the end, the held pose raises nothing more.
        if (clip && from <= length && !RaiseEvents(pLayer, *state, from, std::min(to, length), includeFrom)) return;
        m_Layers[pLayer].time = to;
        // A state without a clip has length 0, so it hands over at once.
        if (state->nextState.empty() || to < length || hop == kMaxHandovers) return;

        auto next = m_States.find(state->nextState);
        // The layer stays in the finished state and looks the name up again on each step, so
        // adding the state later lets the hand-over happen.
        if (next == m_States.end()) {
            WarnOnce("state:" + state->nextState,
                     "state '" + state->name + "' leads to the unknown state '" + state->nextState + "'");
            return;
        }
        const AnimatorState& target = next->second;
        double targetLength = target.clip ? target.clip->length() : 0;
        // Converts the overshoot back to time before state speed: at speed 2, ending 0.2 seconds
        // past the clip's end leaves 0.1 seconds for the next state, which applies its own speed.
        remaining = speed > 0 ? (to - length) / speed : 0;
        m_Layers[pLayer].state = &target;
        m_Layers[pLayer].time = std::max(0.0f, target.cycleOffset) * targetLength;
        // Lets an event placed exactly at the next state's start be raised. The play count is left
        // alone, as only Play changes it.
        m_Layers[pLayer].fresh = true;
    }
}

bool Animator::RaiseEvents(int pLayer, const AnimatorState& pState, double pFrom, double pTo, bool pIncludeFrom) {
    // A handler may replace the state and with it the last owner of the clip.
    std::shared_ptr<AnimationClip> keepClip = pState.clip;
    const AnimationClip& clip = *keepClip;
    if (clip.events().empty()) return true;
    unsigned plays = m_Layers[pLayer].plays;
    double length = clip.length();
    // The start is excluded unless asked for and the end is included, so an event on the border of
    // two steps is raised by the first and not repeated by the second.
    auto due = [&](double t) { return (t > pFrom || (pIncludeFrom && t == pFrom)) && t <= pTo; };
    auto raise = [&](const AnimationClip::Event& e) {
        GameObject* go = gameObject();
        bool received = false;
        // This scan only decides whether to warn; the message is sent either way.
        for (auto& c : go->components())
            if (!c->IsDestroyRequested() && c->HasMethod(e.methodName)) received = true;
        if (!received)
            Log::Warning("Animator on " + go->name() + ": animation event '" + e.methodName + "' of clip " +
                         clip.name() + " has no receiver");
        go->SendMessage(e.methodName, e.stringArgument);
        // After a restart or a stop, the remaining events of the old playback must not be raised.
        return Running() && m_Layers[pLayer].plays == plays;
    };

    long long firstPass = 0, lastPass = 0;
    if (clip.loop() && length > 0) {
        // Passes are numbered from the start of the state. In a 2 second clip, a step from 3 to 5
        // covers passes 1 and 2; an event at 0.5 falls at 2.5 and 4.5, and only 4.5 is due.
        firstPass = (long long)std::floor(pFrom / length);
        lastPass = (long long)std::floor(pTo / length);
        // After a very long step the oldest passes are given up and the latest are kept.
        firstPass = std::max(firstPass, lastPass - kMaxPasses);
    }
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        // Events may be added while raising: index, and re-read the size.
        for (size_t i = 0; i < clip.events().size(); ++i) {
            // Copied because a handler that adds events to this clip may reallocate the list.
            AnimationClip::Event e = clip.events()[i];
            // Clamped again, because SetLength can shorten a clip without adjusting events it
            // already has.
            double t = double(pass) * length + std::clamp(double(e.time), 0.0, length);
            if (due(t) && !raise(e)) return false;
        }
    }
    return true;
}

// An empty path means the animator's own object. A missing child gives null, and the caller skips
// that curve.
Transform* Animator::Target(const std::string& pPath) {
    if (pPath.empty()) return transform();
    if (Transform* t = transform()->Find(pPath)) return t;
    WarnOnce("path:" + pPath, "no child '" + pPath + "' to animate");
    return nullptr;
}

// The key identifies the problem, so one that recurs every frame is logged once per animator.
void Animator::WarnOnce(const std::string& pKey, const std::string& pText) {
    if (std::find(m_Warned.begin(), m_Warned.end(), pKey) != m_Warned.end()) return;
    m_Warned.push_back(pKey);
    Log::Warning("Animator on " + Describe(*this) + ": " + pText);
}

// Without a clip, nothing is written and the object keeps its current pose.
void Animator::ApplyPose(const Layer& pLayer) {
    if (!pLayer.state || !pLayer.state->clip) return;
    const AnimationClip& clip = *pLayer.state->clip;
    double length = clip.length();
    double t = 0;
    // A looping clip wraps: 5 seconds into a 2 second clip poses time 1, and exactly 2 seconds
    // poses time 0. A non-looping clip holds at its length.
    if (length > 0) t = clip.loop() ? std::fmod(pLayer.time, length) : std::min(pLayer.time, length);
    for (const auto& curve : clip.curves()) {
        Transform* target = Target(curve.path);
        if (!target) continue;
        Vector3 v = curve.Evaluate(float(t));
        switch (curve.property) {
            case AnimatedProperty::LocalPosition: target->SetLocalPosition(v); break;
            case AnimatedProperty::LocalEulerAngles: target->SetLocalEulerAngles(v); break;
            case AnimatedProperty::LocalScale: target->SetLocalScale(v); break;
            case AnimatedProperty::CanvasGroupAlpha:
                if (auto* group = target->gameObject()->GetComponent<CanvasGroup>())
                    group->SetAlpha(v.x);
                else
                    WarnOnce("alpha:" + curve.path, "no canvas group on '" + curve.path + "' to fade");
                break;
        }
    }
}

}  // namespace engine
