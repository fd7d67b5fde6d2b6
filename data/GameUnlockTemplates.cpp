/*
 * Builds the object trees of the skin unlock screen and of a single skin tile in code, and
 * registers both builders with Resources under the template paths of their classes.
 * BuildUnlockPopup assembles the frame, coin bar, clipped pages and buttons first, and attaches
 * the popup component near the end, with its references filled in. Because the buttons exist
 * before the popup they report to, they share a weak reference that is set last. The pages hold
 * empty grids; tiles come from the separate item template.
 */
#include "data/GameUnlockTemplates.h"

#include <memory>
#include <string>

#include "ads/ZelAdsBtnRv.h"
#include "data/GameUnlockPopItem.h"
#include "data/GameUnlockPopup.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelPopupTemplates.h"
#include "ui/ZelScrollRectHelper.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Colours of the screen beyond the shared palette.
constexpr Color kTileColor{1.0f, 1.0f, 1.0f, 1};
// Opaque, because the locked cover lies over the finished tile and has to hide the icon and name
// beneath it.
constexpr Color kTileLockedColor{0.78f, 0.74f, 0.69f, 1};
constexpr Color kFrameColor{1.0f, 0.78f, 0.20f, 1};
constexpr Color kLockColor{0.45f, 0.40f, 0.36f, 1};
constexpr Color kArrowColor{0.55f, 0.42f, 0.32f, 1};
constexpr Color kMarkerColor{0.93f, 0.22f, 0.20f, 1};
// Tint of the buy button when no ball skin is left to buy.
constexpr Color kGray{0.62f, 0.62f, 0.62f, 1};

// Sizes in UI units.
constexpr Vector2 kPanelSize{660, 1040};
constexpr Vector2 kPageSize{560, 560};
// Four columns take 4 × 124 + 3 × 12 = 532 units of the 560 page width, and three rows take 3 ×
// 160 + 2 × 14 = 508 of its height. A fourth row would need 682 and be cut off by the page window,
// so change cell, spacing and column count together.
constexpr Vector2 kCellSize{124, 160};
constexpr Vector2 kCellSpacing{12, 14};
constexpr int kColumns = 4;

// The size passed here should match the rectangle the sprite is drawn in, as the callers do, so
// that the shape isn't stretched.
engine::SpriteHandle Shape(const std::string& pQuery, Vector2 pSize) { return UiPalette::Sdf(pQuery, pSize); }

// A common button on pObject reporting pName to the popup's ClickChildBtn and broadcasting it.
ZelCommButtonView* AddPopupButton(GameObject* pObject, const std::string& pName,
                                  const std::shared_ptr<engine::Weak<GameUnlockPopup>>& pPopup) {
    // The popup doesn't exist yet when this runs, so the callback captures the shared cell and
    // looks inside it at press time. The name is captured by value because the callback outlives
    // this call.
    auto* button = pObject->AddComponent<ZelCommButtonView>();
    button->buttonName = pName;
    button->handleEvent = true;
    button->targetEvent.push_back([pPopup, pName] {
        // While the cell yields no popup the press does nothing here.
        if (GameUnlockPopup* popup = pPopup->Get()) popup->ClickChildBtn(pName);
    });
    return button;
}

// The coin balance: a dark pill with a coin and the number, and the "Pose" shake played when
// the balance is too low or coins arrive.
engine::Text* BuildCoinBar(engine::Transform* pPanel) {
    GameObject* bar = UiBuild::Placed("CoinBar", pPanel, {0, 380}, {250, 66});
    UiBuild::AddImage(bar, UiPalette::PillSprite(), UiPalette::Overlay);
    GameObject* coin = UiBuild::Placed("CoinIcon", bar->transform(), {-88, 0}, {56, 56});
    UiBuild::AddImage(coin, UiPalette::CoinSprite(), UiPalette::Coin);
    GameObject* number = UiBuild::Placed("TotalCoinsText", bar->transform(), {24, 0}, {170, 60});
    engine::Text* text = UiBuild::AddText(number, "0", 38, UiPalette::Label);

    // A single key at time zero: Idle simply holds the bar at its natural scale.
    auto rest = std::make_shared<engine::AnimationClip>("CoinBarIdle", 0.0f, false);
    rest->AddCurve("", engine::AnimatedProperty::LocalScale, {{0.0f, Vector3(1, 1, 1)}});
    auto pose = std::make_shared<engine::AnimationClip>("CoinBarPose", 0.4f, false);
    // A fading wobble: up to 1.18, down to 0.94, up to 1.05 and back to 1. The last key falls on
    // the clip's 0.4 second length and equals Idle's scale, so passing to Idle causes no jump.
    pose->AddCurve("", engine::AnimatedProperty::LocalScale,
                   {{0.0f, Vector3(1, 1, 1)},
                    {0.1f, Vector3(1.18f, 1.18f, 1)},
                    {0.22f, Vector3(0.94f, 0.94f, 1)},
                    {0.32f, Vector3(1.05f, 1.05f, 1)},
                    {0.4f, Vector3(1, 1, 1)}},
                   engine::CurveInterpolation::Smooth);
    auto* animator = bar->AddComponent<engine::Animator>();
    animator->AddState("Idle", rest);
    // Pose names Idle as the state that follows it, and it scales the whole bar, coin and number
    // included.
    animator->AddState("Pose", pose, "Idle");
    return text;
}

// One page: a grid of kColumns tiles centred in a page-sized rectangle at pX.
GameObject* BuildPage(const std::string& pName, engine::Transform* pPages, float pX, engine::Transform*& pGrid) {
    GameObject* page = UiBuild::Placed(pName, pPages, {pX, 0}, kPageSize);
    // The grid's name is derived from the page's: "BallPage" gives "BallGrid", and a different
    // name gives "ContainerGrid".
    GameObject* grid = UiBuild::Stretched(pName == "BallPage" ? "BallGrid" : "ContainerGrid", page->transform());
    auto* layout = grid->AddComponent<engine::GridLayoutGroup>();
    layout->SetCellSize(kCellSize);
    layout->SetSpacing(kCellSpacing);
    // The column count set next takes effect under this constraint; rows then grow with the number
    // of tiles.
    layout->SetConstraint(engine::GridConstraint::FixedColumnCount);
    layout->SetConstraintCount(kColumns);
    layout->SetChildAlignment(engine::TextAnchor::MiddleCenter);
    // Handed back through the reference parameter, since the popup fills the grid while the return
    // value is the page around it.
    pGrid = grid->transform();
    return page;
}

// Works in a fixed order: frame, visuals, button components, then the popup component, whose setup
// needs the pointers collected on the way. Children created later draw over earlier siblings.
GameObject* BuildUnlockPopup(engine::Transform* pParent) {
    ZelPopupFrame frame = BuildPopupFrame(GameUnlockPopup::TemplatePath, pParent, kPanelSize, "");
    engine::Transform* panel = frame.Panel->transform();
    // Empty until the popup is created at the end; the button callbacks keep the cell itself alive
    // through their shared pointer.
    auto popupRef = std::make_shared<engine::Weak<GameUnlockPopup>>();

    GameObject* close = UiBuild::Placed("CloseBtn", panel, {288, 478}, {78, 78});
    UiBuild::AddImage(close, Shape("circle?shadow=4&gloss=0.35", {78, 78}), UiPalette::Cancel, true);
    UiBuild::AddImage(UiBuild::Placed("Cross", close->transform(), {0, 0}, {34, 34}), Shape("cross?w=9", {34, 34}),
                      UiPalette::Label);
    // Gets a name but no callback to ClickChildBtn, unlike the buttons made by AddPopupButton.
    close->AddComponent<ZelCommButtonView>()->buttonName = "BaseClosePop";

    engine::Text* coins = BuildCoinBar(panel);

    // The pages slide under a clipping window one page wide.
    GameObject* window = UiBuild::Placed("PageView", panel, {0, 20}, kPageSize);
    // Mask needs a graphic to clip with; this colourless image supplies it, and hiding the mask
    // graphic keeps it from being drawn.
    UiBuild::AddImage(window, nullptr, Color::Clear());
    window->AddComponent<engine::Mask>()->SetShowMaskGraphic(false);
    GameObject* pages = UiBuild::Placed("PageUiRoot", window->transform(), {0, 0}, kPageSize);
    // Dragged sideways with the finger; the helper lets the pages glide to the nearest one.
    auto* scrollView = window->AddComponent<engine::ScrollRect>();
    // The content is the parent of both pages, so a drag moves them together while the window and
    // its mask stay put.
    scrollView->SetContent(pages->rectTransform());
    scrollView->SetHorizontal(true);
    scrollView->SetVertical(false);
    // With no limits, the scroll view doesn't pull the pages back by itself, which would work
    // against the helper that glides them to a page.
    scrollView->SetMovementType(engine::MovementType::Unrestricted);
    // Momentum is off for the same reason: after release the helper alone should decide where the
    // pages come to rest.
    scrollView->SetInertia(false);
    auto* pageScroll = window->AddComponent<ZelScrollRectHelper>();
    engine::Transform* ballGrid = nullptr;
    engine::Transform* containerGrid = nullptr;
    BuildPage("BallPage", pages->transform(), 0, ballGrid);
    // Both pages start at the same spot. The container page is kept so that the popup can shift it
    // sideways once it knows the root width.
    GameObject* containerPage = BuildPage("ContainerPage", pages->transform(), 0, containerGrid);

    // The direction is part of the sprite query, not a rotation of the object: 180 produces
    // "arrow?w=9&rot=180". The fraction of a rotation is dropped.
    auto arrow = [&](const std::string& pName, float pX, float pRotation) {
        GameObject* go = UiBuild::Placed(pName, panel, {pX, 20}, {60, 120});
        UiBuild::AddImage(go, UiPalette::ButtonSprite(), kArrowColor, true);
        UiBuild::AddImage(UiBuild::Placed("Arrow", go->transform(), {0, 0}, {36, 36}),
                          Shape("arrow?w=9&rot=" + std::to_string(int(pRotation)), {36, 36}), UiPalette::Label);
        return go;
    };
    GameObject* previous = arrow("PreBtn", -300, 180);
    GameObject* next = arrow("NextBtn", 300, 0);
    // As a child of the next button, the marker moves and hides with it.
    GameObject* marker = UiBuild::Placed("NewContainerTip", next->transform(), {22, 52}, {26, 26});
    UiBuild::AddImage(marker, Shape("circle?outline=3&oc=ffffff", {26, 26}), kMarkerColor);

    GameObject* buy = UiBuild::Placed("UnlockBtn", panel, {-150, -400}, {270, 112});
    // The image is kept because the popup swaps its material to show whether buying is possible.
    engine::Image* buyImage = UiBuild::AddImage(buy, UiPalette::ButtonSprite(), UiPalette::Confirm, true);
    UiBuild::AddLocalizedText(UiBuild::Placed("Label", buy->transform(), {0, 24}, {250, 40}), "txt_unlock_random_ball",
                              28, UiPalette::Label);
    UiBuild::AddImage(UiBuild::Placed("CoinIcon", buy->transform(), {-42, -20}, {40, 40}), UiPalette::CoinSprite(),
                      UiPalette::Coin);
    // This zero and the "+0" of the video button are starting texts that the popup replaces with
    // real amounts.
    engine::Text* price = UiBuild::AddText(UiBuild::Placed("UnlockPriceText", buy->transform(), {45, -20}, {110, 44}),
                                           "0", 34, UiPalette::Label, engine::TextAnchor::MiddleLeft);

    // The rewarded-video button: a play mark and the coins it pays.
    GameObject* video = UiBuild::Placed("RvBtn", panel, {150, -400}, {270, 112});
    UiBuild::AddImage(video, UiPalette::ButtonSprite(), UiPalette::Reward, true);
    UiBuild::AddImage(UiBuild::Placed("PlayIcon", video->transform(), {-80, 0}, {46, 46}), Shape("triangle", {46, 46}),
                      UiPalette::Label);
    UiBuild::AddImage(UiBuild::Placed("CoinIcon", video->transform(), {-24, 0}, {40, 40}), UiPalette::CoinSprite(),
                      UiPalette::Coin);
    engine::Text* reward = UiBuild::AddText(UiBuild::Placed("RvRewardText", video->transform(), {62, 0}, {110, 44}),
                                            "+0", 34, UiPalette::Label, engine::TextAnchor::MiddleLeft);

    ZelCommButtonView* previousButton = AddPopupButton(previous, "PreBtn", popupRef);
    ZelCommButtonView* nextButton = AddPopupButton(next, "NextBtn", popupRef);
    AddPopupButton(buy, "UnlockBtn", popupRef);
    // Dress supplies this button's component, so AddPopupButton isn't used for it. The size
    // repeats that of the rectangle above and has to change with it.
    ZelAdsBtnRv* videoButton = ZelAdsBtnRv::Dress(video, {270, 112}, "UnlockPopupRv");

    // Held by shared pointer; the popup's GrayMat takes a share, which keeps the material alive
    // after this function returns.
    auto gray = std::make_shared<engine::Material>("UnlockBtnGray", engine::ShadingKind::Unlit);
    gray->SetColor(kGray);

    // The setup lambda captures locals by reference, so it has to run before this function
    // returns.
    GameUnlockPopup* popup = FinishPopupFrame<GameUnlockPopup>(frame, [&](GameUnlockPopup& pPopup) {
        pPopup.popupKey = GameUnlockPopup::TemplatePath;
        // The frame's title doubles as the page name and changes with the open page.
        pPopup.PageNameText = frame.Title;
        pPopup.TotalCoinsText = coins;
        pPopup.UnlockPriceText = price;
        pPopup.RvRewardText = reward;
        pPopup.PageUiRoot = pages->transform();
        pPopup.PageScroll = pageScroll;
        pPopup.ContainerUiParent = containerPage->transform();
        pPopup.BallGridTrans = ballGrid;
        pPopup.ContainerGridTrans = containerGrid;
        pPopup.PreBtn = previousButton;
        pPopup.NextBtn = nextButton;
        pPopup.RvBtn = videoButton;
        pPopup.UnlockBtn = buyImage;
        pPopup.GrayMat = gray;
        pPopup.NewContainerTip = marker;
    });
    *popupRef = popup;
    return frame.Root;
}

// The child order is the drawing order: selection frame, tile, icon, name, then the locked cover
// on top. Reordering them would let the frame hide the tile or the icon show through the lock.
GameObject* BuildUnlockItem(engine::Transform* pParent) {
    GameObject* root = GameObject::CreateUI(GameUnlockPopItem::TemplatePath, pParent);
    root->rectTransform()->SetSizeDelta(kCellSize);
    // The whole cell takes the tap; the visible tile sits on top of the selection frame.
    UiBuild::AddImage(root, nullptr, Color::Clear(), true);

    GameObject* frame = UiBuild::Stretched("SelectUi", root->transform());
    // Reaches 6 units past the cell on each side, leaving a visible rim around the tile: 124 + 12
    // = 136 by 160 + 12 = 172, the size of the sprite below.
    frame->rectTransform()->SetOffsets({-6, -6}, {6, 6});
    UiBuild::AddImage(frame, Shape("roundrect?r=26&shadow=6", {136, 172}), kFrameColor);
    GameObject* tile = UiBuild::Stretched("Tile", root->transform());
    UiBuild::AddImage(tile, Shape("roundrect?r=22&grad=0.12", {124, 160}), kTileColor);

    GameObject* icon = UiBuild::Placed("IconImage", root->transform(), {0, 12}, {90, 90});
    engine::Image* iconImage = UiBuild::AddImage(icon, nullptr, Color::White());
    // Icons of other proportions are fitted into the 90 by 90 square instead of being stretched.
    iconImage->SetPreserveAspect(true);
    GameObject* name = UiBuild::Placed("NameText", root->transform(), {0, -62}, {120, 30});
    engine::Text* nameText = UiBuild::AddText(name, "", 22, UiPalette::Title);

    GameObject* locked = UiBuild::Stretched("LockedUi", root->transform());
    // Same shape and size as the tile, so the cover hides it exactly, rounded corners included.
    engine::Image* cover = UiBuild::AddImage(locked, Shape("roundrect?r=22&grad=0.12", {124, 160}), kTileLockedColor);
    UiBuild::AddImage(UiBuild::Placed("Lock", locked->transform(), {0, 6}, {60, 60}), Shape("lock", {60, 60}),
                      kLockColor);

    auto* item = root->AddComponent<GameUnlockPopItem>();
    // Tiles built here share this name, so it can't tell which skin was tapped.
    item->buttonName = GameUnlockPopItem::TemplatePath;
    item->SelectUi = frame;
    item->IconImage = iconImage;
    item->NameText = nameText;
    item->LockedUi = cover;
    // The locked cover stays active, so a fresh tile appears locked and unselected until its state
    // is applied.
    frame->SetActive(false);
    return root;
}

}  // namespace

// The keys are the same constants the builders pass on as object names, so lookup and naming stay
// in step.
void RegisterUnlockTemplates() {
    engine::Resources::RegisterTemplate(GameUnlockPopup::TemplatePath, BuildUnlockPopup);
    engine::Resources::RegisterTemplate(GameUnlockPopItem::TemplatePath, BuildUnlockItem);
}
