/*
 * Builds a ball's view from its template and dresses it in two layers: a colour material chosen by
 * the record and a model chosen by the current skin index. Init loads the material before it calls
 * UpdateModel, because CurMats is applied only to a model that has just been instantiated.
 */
#include "game/GameBallInfoControl.h"

#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "game/GameResources.h"

GameBallInfoControl* GameBallInfoControl::Create(const GameBallInfo& pInfo, engine::Transform* pParent) {
    engine::GameObject* go = engine::Resources::Instantiate(TemplatePath, pParent);
    if (!go) return nullptr;
    auto* view = go->GetComponent<GameBallInfoControl>();
    if (!view) {
        engine::Log::Error(std::string("template \"") + TemplatePath + "\" has no ball view");
        engine::Object::Destroy(go);
        return nullptr;
    }
    go->SetName(TemplatePath);
    view->Init(pInfo);
    return view;
}

void GameBallInfoControl::Init(const GameBallInfo& pInfo) {
    SelfInfo = pInfo;
    CurMats.clear();
    if (auto material = engine::Resources::LoadMaterial(BallColorMaterialPath(SelfInfo.TypeIndex)))
        CurMats.push_back(std::move(material));
    UpdateModel();
}

void GameBallInfoControl::UpdateModel() {
    std::string path = SkinModelPath(GameData::BallType, CurrentSkinIndex(GameData::BallType));
    if (engine::GameObject* current = CurBallModel.Get()) {
        // The model's object name doubles as the record of which skin is shown, so the SetName
        // call below must keep storing the exact path.
        if (current->name() == path) return;
        engine::Object::Destroy(current);
    }
    // Cleared before the early returns, which leave the ball without a model.
    CurBallModel.Reset();
    // A skin without a model leaves the ball bare; that is not worth a log line per ball.
    if (!engine::Resources::HasTemplate(path)) return;
    engine::GameObject* model = engine::Resources::Instantiate(path, transform());
    if (!model) return;
    model->SetName(path);
    CurBallModel = model;
    // Without a colour material the model keeps the materials it came with.
    if (CurMats.empty()) return;
    for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(true))
        renderer->SetSharedMaterials(CurMats);
}
