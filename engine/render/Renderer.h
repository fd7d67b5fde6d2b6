#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Base of everything that draws an object: an ordered list of material slots and a
// drawing order. Slots hold shared materials (assets) until material() or materials()
// is read, which gives this renderer private copies to change freely.
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    // The first slot's material as stored, without copying; null when there are no slots.
    std::shared_ptr<Material> sharedMaterial() const;
    // Puts pMaterial into the first slot (adding one when there is none), shared.
    void SetSharedMaterial(std::shared_ptr<Material> pMaterial);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_Materials; }
    // Replaces every slot with these shared materials.
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> pMaterials);

    // The first slot's material as this renderer's private copy: the first read copies
    // a shared material into the slot, later reads return that copy. Null without slots.
    std::shared_ptr<Material> material();
    // Every slot as a private copy, made as in material().
    std::vector<std::shared_ptr<Material>> materials();
    int materialCount() const { return int(m_Materials.size()); }

    // Drawing order among renderers of one render queue: higher draws later (on top).
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int pOrder) { m_SortingOrder = pOrder; }

    // World-space box around what is drawn; a point at the object's position by default.
    virtual Bounds bounds() const;

    // Every renderer alive, in creation order.
    static const std::vector<Renderer*>& All();

private:
    std::shared_ptr<Material> PrivateCopy(size_t pSlot);

    std::vector<std::shared_ptr<Material>> m_Materials;
    // Per slot: the material there is this renderer's own copy.
    std::vector<bool> m_Owned;
    int m_SortingOrder = 0;
};

}  // namespace engine
