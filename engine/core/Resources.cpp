/*
 * Keeps a process-wide registry of template builders by path and of shared assets by type and
 * path. Instantiate runs a builder anew for each object tree, whereas LoadAsset runs a factory and
 * keeps its result for later loads. Failures are logged and returned as null, so callers have to
 * check the pointer.
 */
#include "engine/core/Resources.h"

#include <exception>
#include <map>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
struct Asset {
    std::function<std::shared_ptr<void>()> factory;
    std::shared_ptr<void> loaded;
};

struct Registry {
    std::map<std::string, Resources::TemplateBuilder> templates;
    // The type is part of the key, so a mesh and a material can share one path.
    std::map<std::pair<std::type_index, std::string>, Asset> assets;
};

Registry& State() {
    // Built on the first call, so registration from another file's static initialiser finds it
    // ready.
    static Registry registry;
    return registry;
}
}  // namespace

void Resources::RegisterTemplate(const std::string& pPath, TemplateBuilder pBuilder) {
    if (!pBuilder) {
        Log::Warning("template without a builder ignored: " + pPath);
        return;
    }
    State().templates[pPath] = std::move(pBuilder);
}

bool Resources::HasTemplate(const std::string& pPath) { return State().templates.count(pPath) != 0; }

GameObject* Resources::Instantiate(const std::string& pPath, Transform* pParent) {
    auto it = State().templates.find(pPath);
    if (it == State().templates.end()) {
        Log::Error("no template at resource path \"" + pPath + "\"");
        return nullptr;
    }
    if (pParent && pParent->gameObject()->IsDestroyRequested()) {
        Log::Warning("template \"" + pPath + "\" asked for under a destroyed parent; building it at the root");
        pParent = nullptr;
    }
    // Copy: the builder may register templates itself.
    TemplateBuilder builder = it->second;
    GameObject* root = nullptr;
    try {
        // Only exceptions derived from std::exception are turned into null; others pass through to
        // the caller.
        root = builder(pParent);
    } catch (const std::exception& e) {
        Log::Error("template \"" + pPath + "\" failed to build: " + e.what());
        return nullptr;
    }
    if (!root || root->IsDestroyRequested()) {
        Log::Error("template \"" + pPath + "\" built no object");
        return nullptr;
    }
    // Covers builders that ignore the parent they were given. Passing false keeps the local
    // position, rotation and scale the builder set.
    if (root->transform()->parent() != pParent) root->transform()->SetParent(pParent, false);
    return root;
}

void Resources::RegisterAsset(std::type_index pType, const std::string& pPath,
                              std::function<std::shared_ptr<void>()> pFactory) {
    // Replacing an entry drops the registry's reference; holders of the old asset keep it alive
    // through their own pointers.
    State().assets[{pType, pPath}] = Asset{std::move(pFactory), nullptr};
}

std::shared_ptr<void> Resources::LoadAsset(std::type_index pType, const std::string& pPath) {
    auto it = State().assets.find({pType, pPath});
    if (it == State().assets.end()) return nullptr;
    Asset& asset = it->second;
    // A factory that returned null is tried again on the next load, since loaded is still empty.
    if (!asset.loaded && asset.factory) {
        asset.loaded = asset.factory();
        if (!asset.loaded) Log::Warning("resource \"" + pPath + "\" could not be made");
    }
    return asset.loaded;
}

bool Resources::HasAsset(std::type_index pType, const std::string& pPath) {
    return State().assets.count({pType, pPath}) != 0;
}

void Resources::Clear() {
    State().templates.clear();
    State().assets.clear();
}

}  // namespace engine
