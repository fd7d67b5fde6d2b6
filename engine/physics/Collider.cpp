/*
 * Keeps the list of live colliders that ray casts walk: construction appends to it and destruction
 * erases from it, so neither may happen inside a loop over All().
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Never freed: colliders may outlive any static at process exit.
std::vector<Collider*>& Registry() {
    static auto* colliders = new std::vector<Collider*>();
    return *colliders;
}
}  // namespace

Collider::Collider() { Registry().push_back(this); }

Collider::~Collider() { std::erase(Registry(), this); }

bool Collider::IsCastable() const {
    GameObject* go = gameObject();
    // The object is tested for null first because later checks call through it.
    return go && !IsDestroyRequested() && !go->IsDestroyRequested() && isActiveAndEnabled();
}

const std::vector<Collider*>& Collider::All() { return Registry(); }

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

}  // namespace engine
