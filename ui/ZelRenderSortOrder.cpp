/*
 * Copies sortOrder to the object's renderer once, on waking; without a renderer nothing happens.
 */
#include "ui/ZelRenderSortOrder.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

void ZelRenderSortOrder::Awake() {
    if (auto* renderer = gameObject()->GetComponent<engine::Renderer>()) renderer->SetSortingOrder(sortOrder);
}
