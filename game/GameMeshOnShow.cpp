/*
 * Builds a mesh lazily, when its object is first enabled.
 */
#include "game/GameMeshOnShow.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

GameMeshOnShow::GameMeshOnShow(std::function<std::shared_ptr<engine::Mesh>()> pMake) : m_Make(std::move(pMake)) {}

void GameMeshOnShow::OnEnable() {
    if (!m_Make) return;
    auto make = std::move(m_Make);
    // A moved-from std::function is left unspecified; this null is what stops later enables and
    // turns pending() false.
    m_Make = nullptr;
    if (auto* filter = gameObject()->GetComponent<engine::MeshFilter>()) filter->SetMesh(make());
}
