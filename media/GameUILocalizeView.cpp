/*
 * Resolves a text key when the object is enabled and puts the result on the sibling text or image
 * component. Enabling looks it up until Start sets the flag, so later enablings leave the display
 * alone.
 */
#include "media/GameUILocalizeView.h"

#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "media/GameLocalization.h"

namespace {

std::mt19937& Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

}  // namespace

void GameUILocalizeView::SeedRandom(std::uint32_t pSeed) { Random().seed(pSeed); }

void GameUILocalizeView::OnEnable() {
    if (!mStarted) OnLocalize();
}

void GameUILocalizeView::Start() { mStarted = true; }

void GameUILocalizeView::OnLocalize() {
    if (!PosStrs.empty()) {
        // The bounds are inclusive, hence size - 1, which the check above keeps from wrapping.
        // With key "tip_" and suffixes "a" and "b", index 1 looks up "tip_b".
        std::uniform_int_distribution<size_t> pick(0, PosStrs.size() - 1);
        key += PosStrs[pick(Random())];
    }
    if (key.empty())
        if (auto* text = gameObject()->GetComponent<engine::Text>()) key = text->text();
    if (!key.empty()) SetValue(GameLocalization::Get(key));
}

void GameUILocalizeView::SetValue(const std::string& pValue) {
    if (pValue.empty()) return;
    if (auto* text = gameObject()->GetComponent<engine::Text>()) {
        text->SetText(pValue);
        return;
    }
    // Reached only without a text component, so text wins when both exist.
    if (auto* image = gameObject()->GetComponent<engine::Image>()) {
        image->SetSprite(engine::Resources::Load<engine::Sprite>(pValue));
        image->SetNativeSize();
    }
}
