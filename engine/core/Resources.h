#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class GameObject;
class Material;
class Mesh;
class Transform;

// The packaged resources reached by path ("_Balls/BallInfoControl"): templates, which
// build a fresh object tree on every Instantiate, and shared assets (materials, meshes
// and any other type), made once on first load and then handed out as the same object.
// Registering a path again replaces the earlier entry. Main thread only.
class Resources {
public:
    // Builds a template's tree under the given parent (null: at the scene root) and returns its root.
    using TemplateBuilder = std::function<GameObject*(Transform* pParent)>;

    static void RegisterTemplate(const std::string& pPath, TemplateBuilder pBuilder);
    static bool HasTemplate(const std::string& pPath);
    // A new copy of the template under pParent, or null (with an error line) when the path
    // has no template or its builder fails.
    static GameObject* Instantiate(const std::string& pPath, Transform* pParent = nullptr);

    // An asset of type T: a ready object, or a factory run on the first Load.
    template <class T>
    static void Register(const std::string& pPath, std::shared_ptr<T> pAsset) {
        RegisterAsset(typeid(T), pPath, [pAsset]() -> std::shared_ptr<void> { return pAsset; });
    }
    template <class T>
    static void Register(const std::string& pPath, std::function<std::shared_ptr<T>()> pFactory) {
        RegisterAsset(typeid(T), pPath, [f = std::move(pFactory)]() -> std::shared_ptr<void> { return f(); });
    }
    // The shared asset of type T at pPath, or null when there is none of that type.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& pPath) {
        return std::static_pointer_cast<T>(LoadAsset(typeid(T), pPath));
    }
    template <class T>
    static bool Has(const std::string& pPath) {
        return HasAsset(typeid(T), pPath);
    }

    static void RegisterMaterial(const std::string& pPath, std::shared_ptr<Material> pMaterial);
    static void RegisterMaterial(const std::string& pPath, std::function<std::shared_ptr<Material>()> pFactory);
    // The shared material asset; change a renderer's private copy (Renderer::material) instead.
    static std::shared_ptr<Material> LoadMaterial(const std::string& pPath);
    static void RegisterMesh(const std::string& pPath, std::shared_ptr<Mesh> pMesh);
    static void RegisterMesh(const std::string& pPath, std::function<std::shared_ptr<Mesh>()> pFactory);
    static std::shared_ptr<Mesh> LoadMesh(const std::string& pPath);

    // Forgets every template and asset (tests).
    static void Clear();

    // Type-erased core of the asset templates above.
    static void RegisterAsset(std::type_index pType, const std::string& pPath,
                              std::function<std::shared_ptr<void>()> pFactory);
    static std::shared_ptr<void> LoadAsset(std::type_index pType, const std::string& pPath);
    static bool HasAsset(std::type_index pType, const std::string& pPath);
};

}  // namespace engine
