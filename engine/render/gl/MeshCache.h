#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/render/Mesh.h"

namespace engine {

// Per-mesh data made once and reused (the GPU buffers of a mesh), keyed by the mesh's
// address. An entry is made again when its mesh's vertex or index arrays changed size or
// moved in memory, and is handed back for release once the mesh is gone, so a new mesh
// that happens to reuse a freed address never gets a stale entry.
template <class Entry>
class MeshCache {
public:
    using Make = std::function<Entry(const Mesh&)>;
    using Release = std::function<void(Entry&)>;

    // The entry of pMesh, made with pMake when absent or out of date (the old one goes to
    // pRelease first). Null for a null mesh.
    Entry* Get(const std::shared_ptr<Mesh>& pMesh, const Make& pMake, const Release& pRelease) {
        if (!pMesh) return nullptr;
        auto it = m_Entries.find(pMesh.get());
        if (it != m_Entries.end()) {
            Slot& slot = it->second;
            if (slot.mesh.lock() == pMesh && slot.shape == ShapeOf(*pMesh)) return &slot.entry;
            if (pRelease) pRelease(slot.entry);
            m_Entries.erase(it);
        }
        Slot slot{pMesh, ShapeOf(*pMesh), pMake(*pMesh)};
        return &m_Entries.insert_or_assign(pMesh.get(), std::move(slot)).first->second.entry;
    }

    // Releases the entries whose mesh no longer exists; returns how many.
    std::size_t Collect(const Release& pRelease) {
        std::size_t released = 0;
        for (auto it = m_Entries.begin(); it != m_Entries.end();) {
            if (it->second.mesh.expired()) {
                if (pRelease) pRelease(it->second.entry);
                it = m_Entries.erase(it);
                ++released;
            } else {
                ++it;
            }
        }
        return released;
    }

    // Releases every entry.
    void Clear(const Release& pRelease) {
        if (pRelease)
            for (auto& [mesh, slot] : m_Entries) pRelease(slot.entry);
        m_Entries.clear();
    }

    std::size_t Size() const { return m_Entries.size(); }

private:
    struct Shape {
        const void* vertices = nullptr;
        const void* indices = nullptr;
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        bool operator==(const Shape&) const = default;
    };
    struct Slot {
        std::weak_ptr<Mesh> mesh;
        Shape shape;
        Entry entry;
    };
    static Shape ShapeOf(const Mesh& pMesh) {
        return {pMesh.vertices.data(), pMesh.indices.data(), pMesh.vertices.size(), pMesh.indices.size()};
    }

    std::unordered_map<const Mesh*, Slot> m_Entries;
};

}  // namespace engine
