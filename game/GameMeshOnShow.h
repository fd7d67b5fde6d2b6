#pragma once
#include <functional>
#include <memory>

#include "engine/core/Component.h"

namespace engine {
class Mesh;
}

// Gives the MeshFilter on its object a mesh the first time the object is shown, made then by
// the maker it was given. A part most containers never show (the selection light, the finish
// band and its pool) holds no vertices until it first appears. Add it while the object is
// hidden: on a shown object it makes the mesh at once.
class GameMeshOnShow : public engine::Component {
public:
    explicit GameMeshOnShow(std::function<std::shared_ptr<engine::Mesh>()> pMake);

    // Makes the mesh and hands it to the MeshFilter, the first time only.
    void OnEnable() override;
    // True until the mesh has been made.
    bool pending() const { return bool(m_Make); }

private:
    std::function<std::shared_ptr<engine::Mesh>()> m_Make;
};
