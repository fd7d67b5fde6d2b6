#pragma once
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/AnimatorState.h"
#include "engine/core/Component.h"

namespace engine {

class Transform;

// Plays named states (clips) on independent layers, advanced once per frame in the animate
// phase by game time (or real time when asked). Each frame a layer moves its time on, raises
// the clip's events it passed, hands over to the next state when a non-looping clip ends,
// and then poses the animated object and its named descendants; higher layers pose last.
// Enabling the animator restarts its default state on layer 0.
class Animator : public Component {
public:
    static constexpr int kMaxLayers = 8;
    static constexpr float kDefaultStart = -std::numeric_limits<float>::infinity();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Adds a state, or replaces the one of the same name; the first state added becomes the
    // default one (and starts at once when the animator is already running).
    void AddState(AnimatorState pState);
    // Same, for a state at speed 1 starting at its clip's start.
    void AddState(const std::string& pName, std::shared_ptr<AnimationClip> pClip, const std::string& pNextState = "");
    bool HasState(const std::string& pName) const { return m_States.count(pName) != 0; }
    // The state, or null.
    const AnimatorState* GetState(const std::string& pName) const;
    const std::string& defaultState() const { return m_DefaultState; }
    void SetDefaultState(const std::string& pName);

    // Starts the state on the layer from pNormalizedTime (0 = start, 1 = end), or from the
    // state's own start offset when the time is negative. Restarts a state already playing.
    // Events at the start time itself are raised on the next step. Layer -1 means 0.
    void Play(const std::string& pStateName, int pLayer = 0, float pNormalizedTime = kDefaultStart);
    // The state playing on the layer and how far it is.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int pLayer = 0) const;

    // Multiplies the speed of every state.
    float speed() const { return m_Speed; }
    void SetSpeed(float pSpeed);
    // Advance by real frame time instead of game time (menus shown while the game is paused).
    bool useUnscaledTime() const { return m_UnscaledTime; }
    void SetUseUnscaledTime(bool pUnscaled) { m_UnscaledTime = pUnscaled; }

    // Moves every layer on by pDeltaSeconds, raises events and applies the poses; the frame
    // step calls it.
    void Advance(float pDeltaSeconds);

private:
    struct Layer {
        const AnimatorState* state = nullptr;
        double time = 0;      // seconds into the state, not wrapped
        bool fresh = false;   // the next step also raises events at `time` itself
        unsigned plays = 0;   // bumped by every Play, to notice plays made by events
    };

    void AdvanceLayer(int pLayer, double pDelta);
    // Raises the events of pState's clip between the two times; false when an event
    // restarted the layer or stopped this animator.
    bool RaiseEvents(int pLayer, const AnimatorState& pState, double pFrom, double pTo, bool pIncludeFrom);
    void ApplyPose(const Layer& pLayer);
    Transform* Target(const std::string& pPath);
    bool Running() const;
    void WarnOnce(const std::string& pKey, const std::string& pText);

    std::map<std::string, AnimatorState> m_States;
    std::string m_DefaultState;
    std::vector<Layer> m_Layers;
    float m_Speed = 1;
    bool m_UnscaledTime = false;
    std::vector<std::string> m_Warned;  // problems already logged, so each is logged once
};

}  // namespace engine
