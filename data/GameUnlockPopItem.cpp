/*
 * Drives a single skin tile, from copying its template to reacting to taps. Create makes the copy
 * and Init binds it to a skin, draws it and subscribes it to two events. One event makes the tile
 * re-read the progress store; the other only moves the selection frame and leaves the store alone.
 * A tap writes the store and then raises the first event, which comes back to the tapped tile and
 * its siblings, so the old frame goes out as the new one lights. ProcessDestroy ends the
 * subscriptions.
 */
#include "data/GameUnlockPopItem.h"

#include <array>
#include <cstdio>

#include "app/GameEvents.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "ui/UiPalette.h"

namespace {

// Icon scale of ball skins; every other type shows at kOtherIconScale.
constexpr float kBallIconScale = 0.45f;
constexpr float kOtherIconScale = 0.75f;

// Stand-in icon colours by skin number, for skins whose picture is not packaged.
constexpr std::array<engine::Color, 12> kPlaceholderColors = {{{0.93f, 0.33f, 0.31f, 1},
                                                               {0.26f, 0.55f, 0.96f, 1},
                                                               {0.99f, 0.80f, 0.18f, 1},
                                                               {0.30f, 0.73f, 0.42f, 1},
                                                               {0.98f, 0.56f, 0.20f, 1},
                                                               {0.62f, 0.38f, 0.85f, 1},
                                                               {0.45f, 0.82f, 0.92f, 1},
                                                               {0.96f, 0.55f, 0.70f, 1},
                                                               {0.55f, 0.40f, 0.30f, 1},
                                                               {0.80f, 0.83f, 0.88f, 1},
                                                               {0.35f, 0.36f, 0.45f, 1},
                                                               {0.62f, 0.80f, 0.30f, 1}}};

// A coloured shape of the icon's usual size: a disc for balls, a tall rounded tube otherwise.
engine::SpriteHandle PlaceholderIcon(const std::string& pType) {
    if (pType == GameData::BallType) return UiPalette::Sdf("circle?shadow=6&gloss=0.5&grad=0.25", {200, 200});
    return UiPalette::Sdf("roundrect?r=40&outline=6&oc=ffffffcc&gloss=0.4", {90, 160});
}

}  // namespace

std::string GameUnlockPopItem::IconPath(const std::string& pType, int pIndex) {
    char digits[16];
    // Pads to three digits, so ball skin 7 gives "_Balls/ball_icon_007". The buffer has room for
    // any 32-bit int.
    std::snprintf(digits, sizeof digits, "%03d", pIndex);
    return "_Balls/" + pType + "_icon_" + digits;
}

GameUnlockPopItem* GameUnlockPopItem::Create(int pIndex, const std::string& pType, engine::Transform* pParent) {
    engine::GameObject* copy = engine::Resources::Instantiate(TemplatePath, pParent);
    if (!copy) return nullptr;
    auto* item = copy->GetComponent<GameUnlockPopItem>();
    if (!item) {
        engine::Log::Error(std::string("template \"") + TemplatePath + "\" has no GameUnlockPopItem; tile dropped");
        // The copy already sits under pParent, so it is destroyed rather than left as a tile that
        // nothing initialises.
        engine::Object::Destroy(copy);
        return nullptr;
    }
    item->Init(pIndex, pType);
    return item;
}

void GameUnlockPopItem::Init(int pIndex, const std::string& pType) {
    SelfIndex = pIndex;
    SelfType = pType;
    UpdateUis();
    // Init may run again to show another skin; the flag keeps the handlers from being added twice.
    if (!m_Subscribed) {
        GameEvents::SelectUnlockItemAc.Add<&GameUnlockPopItem::OnSelectEvent>(this);
        GameEvents::SetUnlockItemSelectUiAc.Add<&GameUnlockPopItem::OnSetSelectUiEvent>(this);
        m_Subscribed = true;
    }
    if (engine::Text* name = NameText.Get()) {
        name->SetText(SelfType + "_" + std::to_string(SelfIndex + 1));
        name->SetEnabled(false);
    }
    ShowIcon();
}

void GameUnlockPopItem::ShowIcon() {
    engine::Image* icon = IconImage.Get();
    if (!icon) return;
    engine::SpriteHandle sprite = engine::Resources::Load<engine::Sprite>(IconPath(SelfType, SelfIndex));
    if (sprite) {
        // Resets the tint, which may still be a placeholder colour from an earlier Init and would
        // stain the picture.
        icon->SetColor(engine::Color::White());
    } else {
        // The picture comes with the art; until then a coloured shape stands in, silently.
        sprite = PlaceholderIcon(SelfType);
        // Skin numbers start at 1 and the array at 0: skin 12 uses entry 11, while 0 or 13 falls
        // back to white.
        const bool known = SelfIndex >= 1 && SelfIndex <= static_cast<int>(kPlaceholderColors.size());
        icon->SetColor(known ? kPlaceholderColors[SelfIndex - 1] : engine::Color::White());
    }
    // The sprite goes in before SetNativeSize, which takes the size from it.
    icon->SetSprite(sprite);
    const float scale = SelfType == GameData::BallType ? kBallIconScale : kOtherIconScale;
    icon->transform()->SetLocalScale({scale, scale, scale});
    icon->SetNativeSize();
}

void GameUnlockPopItem::UpdateUis() {
    const GameData& data = GameData::Instance();
    if (engine::GameObject* frame = SelectUi.Get()) frame->SetActive(data.GetCurSkinByType(SelfType) == SelfIndex);
    // Kept in a field because taps and the popup's draw of locked skins test this value, not the
    // store. It is as fresh as the last call of this method.
    IsUnlocked = data.IsSkinUnlocked(SelfType, SelfIndex);
    if (engine::Image* icon = IconImage.Get()) icon->gameObject()->SetActive(IsUnlocked);
    if (engine::Text* name = NameText.Get()) name->gameObject()->SetActive(IsUnlocked);
    if (engine::Image* cover = LockedUi.Get()) cover->gameObject()->SetActive(!IsUnlocked);
}

// pIndex is not needed, since the tile re-reads the store. Whoever raises the event must therefore
// have updated the store first.
void GameUnlockPopItem::OnSelectEvent(const std::string& pType, int pIndex) {
    if (pType == SelfType) UpdateUis();
}

// Nothing is read or saved here, so the popup can run the frame over locked tiles during its draw.
// With pIndex 5, tile 5 lights and the others of the type go dark.
void GameUnlockPopItem::OnSetSelectUiEvent(const std::string& pType, int pIndex) {
    if (pType != SelfType) return;
    if (engine::GameObject* frame = SelectUi.Get()) frame->SetActive(pIndex == SelfIndex);
}

void GameUnlockPopItem::OnBtnClickEvent() {
    if (!IsUnlocked) return;
    GameData& data = GameData::Instance();
    if (data.GetCurSkinByType(SelfType) == SelfIndex) return;
    // Must come before the event, whose handlers read the skin in use back from the store.
    data.SetCurSkinByType(SelfType, SelfIndex);
    GameEvents::SelectUnlockItemAc.Invoke(SelfType, SelfIndex);
}

void GameUnlockPopItem::ProcessDestroy() {
    // The events call the tile through the pointer given to Add, so it has to be taken out before
    // the tile is gone.
    if (m_Subscribed) {
        GameEvents::SelectUnlockItemAc.Remove<&GameUnlockPopItem::OnSelectEvent>(this);
        GameEvents::SetUnlockItemSelectUiAc.Remove<&GameUnlockPopItem::OnSetSelectUiEvent>(this);
        m_Subscribed = false;
    }
    ZelCommButtonView::ProcessDestroy();
}
