#include "game/GameIcons.h"

#include <functional>

#include "data/GameData.h"
#include "data/GameUnlockPopItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshRasterizer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureData.h"
#include "engine/ui/Sprite.h"
#include "game/GameResources.h"

namespace {

// Colour id ball icons show; every ball skin is pictured in the same colour so the store
// compares shapes only.
constexpr int kIconBallColor = 1;
// Icons show at twice their pixel size in UI units, like the store's 256-pixel art.
constexpr float kIconPixelsPerUnit = 50;

}  // namespace

std::shared_ptr<engine::TextureData> RenderSkinIcon(const std::string& pType, int pIndex) {
    std::string path = SkinModelPath(pType, pIndex);
    if (!engine::Resources::HasTemplate(path)) {
        engine::Log::Warning("icon of skin \"" + path + "\" has no model to draw; left blank");
        return engine::TextureData::Create(IconSize, IconSize, 0);
    }
    // The model lives only while it is drawn: made and destroyed within this call, no frame
    // ever sees it.
    engine::GameObject* model = engine::Resources::Instantiate(path, nullptr);
    if (!model) return engine::TextureData::Create(IconSize, IconSize, 0);
    if (pType == GameData::BallType)
        if (auto colour = engine::Resources::LoadMaterial(BallColorMaterialPath(kIconBallColor)))
            for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(true))
                renderer->SetSharedMaterials({colour});
    auto picture = engine::MeshRasterizer::Render(model, IconSize, IconSize);
    engine::Object::DestroyImmediate(model);
    return picture;
}

void RegisterGameIcons() {
    struct Kind {
        const char* type;
        int count;
    };
    for (Kind kind : {Kind{GameData::BallType, GameData::MaxBallSkins},
                      Kind{GameData::ContainerType, GameData::MaxContainerSkins}}) {
        std::string type = kind.type;
        for (int i = 1; i <= kind.count; ++i) {
            std::string path = GameUnlockPopItem::IconPath(type, i);
            engine::Resources::Register<engine::TextureData>(
                path, std::function<std::shared_ptr<engine::TextureData>()>([type, i] { return RenderSkinIcon(type, i); }));
            auto sprite = engine::Sprite::Create(path.substr(path.find('/') + 1), path,
                                                 {float(IconSize), float(IconSize)}, {0, 0, 0, 0}, kIconPixelsPerUnit);
            engine::Resources::Register<engine::Sprite>(path, std::make_shared<engine::Sprite>(*sprite));
        }
    }
}
