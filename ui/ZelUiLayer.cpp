/*
 * Lets code raise and restore canvases by id or group through two static registries of weak
 * references. Awake registers a layer, Start records its default order, and OnDestroy removes it.
 * Raise a layer only after its Start, or the raised order is recorded as the default.
 */
#include "ui/ZelUiLayer.h"

#include <algorithm>
#include <climits>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

engine::Canvas* ZelUiLayer::SelfCanvas() {
    if (!m_Canvas.Get()) m_Canvas = gameObject()->GetComponent<engine::Canvas>();
    return m_Canvas.Get();
}

void ZelUiLayer::Awake() {
    if (!UnqueId.empty()) UiLayerDic[UnqueId] = this;
    if (!GroupId.empty()) UiLayerGroupDic[GroupId].emplace_back(this);
}

void ZelUiLayer::Start() {
    engine::Canvas* canvas = SelfCanvas();
    if (!canvas) return;
    canvas->SetOverrideSorting(true);
    // SetLayer adds the offset back: order 10 with OffsetLayer 3 stores 7, and restoring gives 7 +
    // 3 = 10.
    OldLayer = canvas->sortingOrder() - OffsetLayer;
}

void ZelUiLayer::OnDestroy() {
    if (!UnqueId.empty()) {
        // Only this layer's own entry goes: a later layer may have taken the id.
        auto it = UiLayerDic.find(UnqueId);
        // Expired entries go too. An earlier layer that lost the id is not put back.
        if (it != UiLayerDic.end() && (it->second.Get() == this || !it->second.Get())) UiLayerDic.erase(it);
    }
    if (!GroupId.empty()) {
        auto it = UiLayerGroupDic.find(GroupId);
        if (it != UiLayerGroupDic.end()) {
            auto& layers = it->second;
            // The group's key stays even when its list empties, so later raises of that group
            // still count.
            std::erase_if(layers, [this](const engine::Weak<ZelUiLayer>& pLayer) {
                return pLayer.Get() == this || !pLayer.Get();
            });
        }
    }
}

void ZelUiLayer::SetLayer(int pLayer) {
    if (engine::Canvas* canvas = SelfCanvas()) canvas->SetSortingOrder(pLayer + OffsetLayer);
}

void ZelUiLayer::SetDefaultLayer() { SetLayer(OldLayer); }

void ZelUiLayer::SetAsTopLayerById(const std::string& pId, int pLayer) {
    auto it = UiLayerDic.find(pId);
    if (it == UiLayerDic.end()) return;
    if (ZelUiLayer* layer = it->second.Get()) layer->SetLayer(pLayer);
}

void ZelUiLayer::SetAsLowLayerById(const std::string& pId) {
    auto it = UiLayerDic.find(pId);
    if (it == UiLayerDic.end()) return;
    if (ZelUiLayer* layer = it->second.Get()) layer->SetDefaultLayer();
}

void ZelUiLayer::SetAsTopLayerByGroup(const std::string& pGroup, int pLayer) {
    auto it = UiLayerGroupDic.find(pGroup);
    if (it == UiLayerGroupDic.end()) return;
    // The limit check avoids signed overflow, which is undefined behaviour in C++.
    if (AsTopCount < INT_MAX) ++AsTopCount;
    // A copy: a layer's canvas change must not disturb the walk.
    const auto layers = it->second;
    for (const auto& weak : layers)
        if (ZelUiLayer* layer = weak.Get()) layer->SetLayer(pLayer);
}

void ZelUiLayer::SetAsLowLayerByGroup(const std::string& pGroup) {
    auto it = UiLayerGroupDic.find(pGroup);
    if (it == UiLayerGroupDic.end()) return;
    if (AsTopCount > INT_MIN) --AsTopCount;
    // After two raises of one group the first restore leaves 1 and changes no canvas; the second
    // reaches 0 and restores the layers.
    if (AsTopCount > 0) return;
    const auto layers = it->second;
    for (const auto& weak : layers)
        if (ZelUiLayer* layer = weak.Get()) layer->SetDefaultLayer();
}
