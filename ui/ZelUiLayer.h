#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Canvas;
}

// Gives the canvas on its object a named drawing order that can be raised and restored, alone
// (by its unique id) or with every layer of its group. Layers register when they wake and
// leave the registries when destroyed.
class ZelUiLayer : public engine::Component {
public:
    // Layers by unique id; a later layer with the same id replaces the earlier one.
    static inline std::map<std::string, engine::Weak<ZelUiLayer>> UiLayerDic;
    // Layers by group id, in creation order.
    static inline std::map<std::string, std::vector<engine::Weak<ZelUiLayer>>> UiLayerGroupDic;
    // Group raises not yet restored, one count shared by every group.
    static inline int AsTopCount = 0;

    // Unique id; empty: not registered by id.
    std::string UnqueId;
    // Group id; empty: in no group.
    std::string GroupId;
    // The canvas's own drawing order less OffsetLayer, taken on the first frame.
    int OldLayer = 0;
    // Added to every drawing order this layer sets.
    int OffsetLayer = 0;

    // The canvas on the same object (null when there is none).
    engine::Canvas* SelfCanvas();
    // Drawing order pLayer + OffsetLayer.
    void SetLayer(int pLayer);
    // Back to the drawing order of the first frame.
    void SetDefaultLayer();

    // SetLayer / SetDefaultLayer on the layer registered as pId; unknown ids do nothing.
    static void SetAsTopLayerById(const std::string& pId, int pLayer);
    static void SetAsLowLayerById(const std::string& pId);
    // Raises every layer of pGroup to pLayer and counts the raise; unknown groups do nothing.
    static void SetAsTopLayerByGroup(const std::string& pGroup, int pLayer);
    // Counts a restore; once every raise is restored the layers of pGroup go back to their own
    // order. Unknown groups do nothing.
    static void SetAsLowLayerByGroup(const std::string& pGroup);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Weak<engine::Canvas> m_Canvas;
};
