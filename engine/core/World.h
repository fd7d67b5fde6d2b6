#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class GameObject;
class Transform;

// Moments of the frame at which engine subsystems (tweens, UI events, animators, drawing)
// hook in. Listed in the order they run.
enum class FramePhase {
    Input,        // after platform input and the main-thread queue, before the first-frame step
    AfterUpdate,  // after the per-frame step, before routines
    Animate,      // after routines and delayed calls: tweens, animators, particles, audio
    Layout,       // after the late per-frame step: UI layout
    Draw,         // drawing
    EndOfFrame,   // after end-of-frame routines, before deferred destruction
};

// The scene: owns every object, runs the frame steps in order, carries out deferred
// destruction and scene loads, schedules routines and delayed calls.
class World {
public:
    static World& Get();

    // Runs one whole frame advancing time by pUnscaledDelta seconds.
    void Frame(float pUnscaledDelta);

    // Adds a subsystem step at a frame phase; returns an id for RemovePhaseHook.
    int AddPhaseHook(FramePhase pPhase, std::function<void()> pStep);
    void RemovePhaseHook(int pId);

    // Root objects in hierarchy order.
    const std::vector<GameObject*>& Roots() const { return m_Roots; }
    // Every object in hierarchy order (depth first), inactive included.
    std::vector<GameObject*> AllObjectsInHierarchyOrder() const;
    // The same into pOut, reusing its storage (for per-frame walks).
    void AllObjectsInHierarchyOrder(std::vector<GameObject*>& pOut) const;
    GameObject* FindActiveByName(const std::string& pName, int pIndex = 0) const;
    GameObject* FindByPath(const std::string& pPath) const;

    // Scenes by index with builder functions; a load happens at the end of the frame.
    void RegisterScene(int pIndex, std::function<void()> pBuilder);
    void LoadScene(int pIndex);
    // Loads at once (player start-up, tests).
    void LoadSceneNow(int pIndex);
    int ActiveScene() const { return m_ActiveScene; }
    bool HasScene(int pIndex) const;

    void BroadcastApplicationPause(bool pPaused);
    void BroadcastApplicationQuit();

    // Destroys everything and forgets scenes, hooks, routines and delayed calls (tests).
    void Reset();

    // Number of live objects and of running routines (benchmarks, tests).
    size_t ObjectCount() const { return m_All.size(); }
    size_t RoutineCount() const;

    // Internal to the engine.
    GameObject* NewObject(const std::string& pName, Transform* pParent, bool pUI);
    void OnComponentAttached(Component* pComponent);
    void OnActiveChanged(GameObject* pObject, bool pWasActive);
    void OnEnabledChanged(Component* pComponent);
    void RequestDestroy(Object* pObject);
    void DestroyNow(Object* pObject);
    void Reparent(GameObject* pChild, GameObject* pNewParent);
    int SiblingIndex(GameObject* pObject) const;
    void SetSiblingIndex(GameObject* pObject, int pIndex);
    RoutineHandle StartRoutine(Component* pOwner, Routine pRoutine);
    void StopRoutine(Component* pOwner, RoutineHandle pHandle);
    void StopAllRoutines(Component* pOwner);
    void Invoke(Component* pOwner, const std::string& pName, float pDelay);
    void CancelInvoke(Component* pOwner, const std::string* pName);
    bool IsInvoking(const Component* pOwner, const std::string& pName) const;

private:
    World() = default;
    struct RoutineEntry;
    struct InvokeEntry;
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> step;
    };
    enum class RoutinePass { Immediate, Frame, EndOfFrame };

    void RunPhase(FramePhase pPhase);
    void RunStarts();
    void RunUpdates(bool pLate);
    void RunRoutines(RoutinePass pPass);
    void RunInvokes();
    void RunDestructions();
    bool StepRoutine(RoutineEntry& pEntry, RoutinePass pPass);
    void ActivateTree(GameObject* pObject);
    void DeactivateTree(GameObject* pObject);
    void DestroyTree(GameObject* pObject);
    void DestroyComponent(Component* pComponent);
    void Forget(GameObject* pObject);

    std::vector<std::shared_ptr<GameObject>> m_All;
    std::vector<GameObject*> m_Roots;
    std::vector<Weak<Component>> m_Behaviours;
    std::vector<std::shared_ptr<Object>> m_DestroyQueue;
    std::vector<RoutineEntry*> m_Routines;
    std::vector<RoutineEntry*> m_RoutineScratch;  // RunRoutines' copy of the list, kept
    std::vector<InvokeEntry*> m_Invokes;
    std::vector<Hook> m_Hooks;
    std::vector<std::pair<int, std::function<void()>>> m_Scenes;
    int m_NextHook = 1;
    std::uint64_t m_NextRoutine = 1;
    long long m_Tick = 0;
    long long m_PhaseStartTick = 0;
    int m_ActiveScene = -1;
    int m_PendingScene = -1;
    size_t m_DeadBehaviours = 0;

public:
    ~World();
};

}  // namespace engine
