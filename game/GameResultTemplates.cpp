/*
 * Builds the widget tree of the screen shown after a won level and registers the builder as a
 * resource template. The builder fills a shared popup frame with blocks that partly occupy the
 * same space and hides those meant for later stages, so the popup component only has to switch or
 * fade them. Small helpers make the coin rows, the video buttons and the gift icon. The last step
 * hands the finished parts to the popup, which does the animating and paying; nothing is kept here
 * between builds. Later siblings are drawn over earlier ones, so creation order matters
 * throughout.
 */
#include "game/GameResultTemplates.h"

#include <string>

#include "ads/ZelAdsBtnRv.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/GameResultPopup.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelPopupTemplates.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

// Block positions count from the panel's middle, so the panel spans -310 to 310 across and -450 to
// 450 in height.
constexpr Vector2 kPanelSize{620, 900};
// Colours of the screen beyond the shared palette.
constexpr Color kBarBack{0.86f, 0.80f, 0.71f, 1};
constexpr Color kStar{1.0f, 0.78f, 0.16f, 1};
constexpr Color kGiftRibbon{0.90f, 0.30f, 0.30f, 1};

engine::Image* AddCoin(engine::Transform* pParent, Vector2 pPosition, float pSize) {
    return UiBuild::AddImage(UiBuild::Placed("CoinIcon", pParent, pPosition, {pSize, pSize}), UiPalette::CoinSprite(),
                             UiPalette::Coin);
}

// A coin icon followed by an amount text, the pair centred on pPosition.
engine::Text* BuildCoinAmount(const std::string& pName, engine::Transform* pParent, Vector2 pPosition, float pCoinSize,
                              int pFontSize, GameObject*& pRow) {
    // The row is handed back through pRow so that callers can hide or fade icon and number as one.
    // A coin size of 84 gives a row 94 high.
    pRow = UiBuild::Placed(pName + "Row", pParent, pPosition, {360, pCoinSize + 10});
    AddCoin(pRow->transform(), {-80, 0}, pCoinSize);
    GameObject* amount = UiBuild::Placed(pName, pRow->transform(), {90, 0}, {200, pCoinSize + 10});
    // Left alignment keeps the number's start beside the coin, so a longer amount grows to the
    // right. "+0" is only a placeholder.
    return UiBuild::AddText(amount, "+0", pFontSize, UiPalette::Title, engine::TextAnchor::MiddleLeft);
}

// A rewarded-video button under the request key pKey: a play mark and the reward on a pill.
ZelAdsBtnRv* BuildVideoButton(const std::string& pName, const std::string& pKey, engine::Transform* pParent,
                              Vector2 pPosition, const std::string& pLabelKey, Color pColor) {
    GameObject* button = UiBuild::Placed(pName, pParent, pPosition, {360, 112});
    UiBuild::AddImage(button, UiPalette::ButtonSprite(), pColor, true, engine::ImageType::Sliced);
    GameObject* play = UiBuild::Placed("PlayIcon", button->transform(), {-122, 0}, {62, 62});
    UiBuild::AddImage(play, UiPalette::Sdf("circle", {62, 62}), {1, 1, 1, 0.3f});
    UiBuild::AddImage(UiBuild::Placed("Triangle", play->transform(), {3, 0}, {30, 30}),
                      UiPalette::Sdf("triangle", {30, 30}), UiPalette::Label);
    // The label sits 30 right of the middle to leave the left end to the play mark.
    UiBuild::AddLocalizedText(UiBuild::Placed("Label", button->transform(), {30, 0}, {250, 60}), pLabelKey, 38,
                              UiPalette::Label);
    // The size repeats the one the button was placed with above; change both together.
    return ZelAdsBtnRv::Dress(button, {360, 112}, pKey);
}

// A wrapped gift: a box, a ribbon cross and a bow.
void BuildGiftIcon(engine::Transform* pParent, Vector2 pPosition) {
    GameObject* gift = UiBuild::Placed("GiftIcon", pParent, pPosition, {130, 130});
    UiBuild::AddImage(UiBuild::Placed("Box", gift->transform(), {0, -10}, {120, 100}),
                      UiPalette::Sdf("roundrect?r=14&shadow=6&grad=0.2&gloss=0.3", {120, 100}), UiPalette::Reward);
    UiBuild::AddImage(UiBuild::Placed("RibbonV", gift->transform(), {0, -10}, {24, 100}),
                      UiPalette::Sdf("rect", {24, 100}), kGiftRibbon);
    // The lid spans y 22 to 54 and covers the top of the upright ribbon, which ends at 40. That is
    // why the lid needs its own ribbon piece, added after it.
    UiBuild::AddImage(UiBuild::Placed("Lid", gift->transform(), {0, 38}, {136, 32}),
                      UiPalette::Sdf("roundrect?r=10&grad=0.2", {136, 32}), UiPalette::Reward);
    UiBuild::AddImage(UiBuild::Placed("RibbonLid", gift->transform(), {0, 38}, {24, 32}),
                      UiPalette::Sdf("rect", {24, 32}), kGiftRibbon);
    UiBuild::AddImage(UiBuild::Placed("Bow", gift->transform(), {0, 64}, {54, 34}),
                      UiPalette::Sdf("heart?rot=180", {54, 34}), kGiftRibbon);
}

// Creates the blocks from back to front under the frame's content and panel, then wires them into
// the popup and returns the frame's root. Each block is stretched over the whole panel, so
// positions in different blocks compare directly.
GameObject* BuildResultPopup(engine::Transform* pParent) {
    ZelPopupFrame frame = BuildPopupFrame(GameResultPopup::TemplatePath, pParent, kPanelSize, "");
    engine::Transform* content = frame.Content->transform();
    engine::Transform* panel = frame.Panel->transform();
    // Taps on the panel reach the tap-to-continue area behind it; only the video buttons keep theirs.
    frame.Panel->GetComponent<engine::Image>()->SetRaycastTarget(false);

    GameObject* grayBg = UiBuild::Stretched("GrayBgBtn", content);
    // Must come first among the content's children: in front of the panel, this full-size area
    // would take the taps meant for the video buttons.
    grayBg->transform()->SetAsFirstSibling();
    // No sprite and a clear colour draw nothing, but the image still has to be there to receive
    // taps.
    UiBuild::AddImage(grayBg, nullptr, Color::Clear(), true);
    auto* grayButton = grayBg->AddComponent<ZelCommButtonView>();
    grayButton->buttonName = "GrayBgBtn";
    grayButton->handleScale = false;
    grayButton->handleEvent = true;
    // The popup is looked up at tap time because it is not at hand yet while the tree is being
    // built. Without one among the parents, the tap does nothing.
    grayButton->targetEvent.push_back([grayBg] {
        if (auto* popup = grayBg->GetComponentInParent<GameResultPopup>()) popup->ClickChildBtn("GrayBgBtn");
    });

    // Main block: star, title, coins and the container-unlock bar.
    GameObject* center = UiBuild::Stretched("CenterUiParent", panel);
    // Centred at 440 and 170 high, the star spans 355 to 525 and so rises 75 above the panel's top
    // edge.
    GameObject* star = UiBuild::Placed("Star", center->transform(), {0, 440}, {170, 170});
    UiBuild::AddImage(star, UiPalette::Sdf("star?n=5&inner=0.5&outline=6&oc=ffffff&shadow=8&gloss=0.35", {170, 170}),
                      kStar);
    engine::Transform* title = frame.Title->transform();
    // The frame's title moves into the main block so that it is hidden together with it. The
    // layout is set after the move because it is relative to the new parent.
    title->SetParent(center->transform(), false);
    auto* titleRect = frame.Title->gameObject()->rectTransform();
    titleRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    titleRect->SetAnchoredPosition({0, 300});
    titleRect->SetSizeDelta({560, 100});
    frame.Title->SetFontSize(68);

    GameObject* coinRow = nullptr;
    engine::Text* gainCoins = BuildCoinAmount("GainCointText", center->transform(), {0, 175}, 84, 68, coinRow);
    // The popup receives only the text, so it has to find this group on the text's parent. On the
    // row, it fades the coin and the number together.
    coinRow->AddComponent<engine::CanvasGroup>();

    GameObject* progress = UiBuild::Placed("Progress", center->transform(), {0, 40}, {520, 80});
    UiBuild::AddImage(UiBuild::Placed("TubeIcon", progress->transform(), {-228, 0}, {40, 72}),
                      UiPalette::Sdf("roundrect?r=18&outline=4&oc=ffffffcc&gloss=0.4", {40, 72}), UiPalette::Action);
    GameObject* barBack = UiBuild::Placed("FillBack", progress->transform(), {26, 0}, {440, 48});
    UiBuild::AddImage(barBack, UiPalette::Sdf("pill", {96, 48}, {24, 24, 24, 24}), kBarBack, false,
                      engine::ImageType::Sliced);
    GameObject* fill = UiBuild::Stretched("FillPrgressImage", barBack->transform());
    // Insetting 5 on each side of the 440 by 48 bar leaves 430 by 38, the size the fill sprite is
    // made for.
    fill->rectTransform()->SetOffsets({5, 5}, {-5, -5});
    engine::Image* fillImage =
        UiBuild::AddImage(fill, UiPalette::Sdf("pill?grad=0.25&gloss=0.4", {430, 38}), UiPalette::Confirm);
    // A filled image reveals part of its sprite instead of resizing it, so the rounded shape is
    // never squeezed: an amount of 0.5 shows 215 of the 430 units.
    fillImage->SetType(engine::ImageType::Filled);
    fillImage->SetFillMethod(engine::FillMethod::Horizontal);
    fillImage->SetFillOrigin(0);
    fillImage->SetFillAmount(0);
    // Added after the fill, and as its sibling, so the percentage stays readable on top and is not
    // cut off with it.
    engine::Text* fillText =
        UiBuild::AddText(UiBuild::Stretched("FillProgressText", barBack->transform()), "0%", 30, UiPalette::Title);

    // Coin reward block: the multiplier button and, after the video, its shuffle and result.
    GameObject* coinBlock = UiBuild::Stretched("GainCoinUiParent", panel);
    auto* coinCanvas = coinBlock->AddComponent<engine::CanvasGroup>();
    ZelAdsBtnRv* multiButton = BuildVideoButton("RvMultiCoinBtn", "ResultMultiCoin", coinBlock->transform(), {0, -125},
                                                "txt_result_multi_coin", UiPalette::Reward);
    // This row and the multiplied coins below share the spot {0, 175} with the plain amount, so
    // only one of the three should be visible at a time. The times sign is a separate text, which
    // leaves just the number to be written into the factor text.
    GameObject* factorRow = UiBuild::Placed("MultiFactorUi", coinBlock->transform(), {0, 175}, {300, 120});
    UiBuild::AddText(UiBuild::Placed("Times", factorRow->transform(), {-50, 0}, {80, 110}), "\u00D7", 72,
                     UiPalette::Reward);
    engine::Text* factorText = UiBuild::AddText(
        UiBuild::Placed("MultiFactorText", factorRow->transform(), {30, 0}, {140, 120}), "2", 110, UiPalette::Reward);
    GameObject* multiRow = nullptr;
    engine::Text* multiGain = BuildCoinAmount("MultiGainText", coinBlock->transform(), {0, 175}, 84, 68, multiRow);
    // The rows are switched off, not the texts: the popup shows or hides each text's parent, so
    // each text must stay a direct child of its row.
    factorRow->SetActive(false);
    multiRow->SetActive(false);

    // Gift block: shown once the bar is full.
    GameObject* giftBlock = UiBuild::Stretched("GainGiftParent", panel);
    auto* giftCanvas = giftBlock->AddComponent<engine::CanvasGroup>();
    BuildGiftIcon(giftBlock->transform(), {0, -85});
    GameObject* giftTextUi = UiBuild::Placed("GiftText", giftBlock->transform(), {0, -180}, {560, 50});
    // The tip has its own group inside the block's group, so it can fade separately from the icon
    // and the button.
    auto* giftTextCanvas = giftTextUi->AddComponent<engine::CanvasGroup>();
    UiBuild::AddLocalizedText(giftTextUi, "txt_result_gift_tip", 32, UiPalette::Body);
    // The button spans y -321 to -209, which leaves the continue line's starting place, -390 to
    // -340, free below it.
    ZelAdsBtnRv* giftButton = BuildVideoButton("RvGiftBtn", "ResultGift", giftBlock->transform(), {0, -265},
                                               "txt_result_gift_open", UiPalette::Confirm);
    giftBlock->SetActive(false);

    // The tap-to-continue line; the screen sets its local y by whether the multiplier is offered.
    GameObject* continueRoot = UiBuild::Placed("ContinueRoot", panel, {0, -250}, {10, 10});
    GameObject* continueLine = UiBuild::Placed("ContinueUiTrans", continueRoot->transform(), {0, -115}, {560, 50});
    UiBuild::AddLocalizedText(continueLine, "txt_result_tap_continue", 32, UiPalette::Body);

    // Unlocked-skin block: replaces the main block after the gift video.
    GameObject* unlock = UiBuild::Stretched("UnlockCanvas", panel);
    auto* unlockCanvas = unlock->AddComponent<engine::CanvasGroup>();
    GameObject* unlockStar = UiBuild::Placed("Star", unlock->transform(), {0, 440}, {170, 170});
    UiBuild::AddImage(unlockStar,
                      UiPalette::Sdf("star?n=5&inner=0.5&outline=6&oc=ffffff&shadow=8&gloss=0.35", {170, 170}), kStar);
    GameObject* tip = UiBuild::Placed("UnlockedTipUi", unlock->transform(), {0, 290}, {560, 90});
    UiBuild::AddLocalizedText(tip, "txt_result_new_skin", 56, UiPalette::Title);
    // Created before the icon so that the glow lies behind it.
    GameObject* halo = UiBuild::Placed("Halo", unlock->transform(), {0, 80}, {280, 280});
    UiBuild::AddImage(halo, UiPalette::Sdf("circle?grad=0.3", {280, 280}), {1.0f, 0.86f, 0.45f, 0.55f});
    // Scaled by 1.3 below, the icon covers 117 by 208 and fits inside the 280 halo. It has no
    // sprite until a skin is known; white tint leaves the skin's colours unchanged, and the kept
    // aspect prevents stretching.
    GameObject* icon = UiBuild::Placed("UnlockIconImage", unlock->transform(), {0, 80}, {90, 160});
    engine::Image* iconImage = UiBuild::AddImage(icon, nullptr, Color::White());
    iconImage->SetPreserveAspect(true);
    icon->transform()->SetLocalScale({1.3f, 1.3f, 1.3f});
    GameObject* unlockRow = nullptr;
    engine::Text* unlockCoins = BuildCoinAmount("UnlockCoinText", unlock->transform(), {0, -130}, 72, 60, unlockRow);
    unlock->SetActive(false);

    // Connects the tree to the popup. The lambda captures locals by reference, so it may run only
    // during this call. The popup holds these parts weakly while the object tree keeps them alive;
    // a new part has to be both built above and assigned here. m_EventSystem is not set here,
    // since it is not part of this tree.
    FinishPopupFrame<GameResultPopup>(frame, [&](GameResultPopup& pPopup) {
        pPopup.popupKey = GameResultPopup::TemplatePath;
        pPopup.CenterUiParent = center;
        pPopup.GainCoinUiParent = coinBlock;
        pPopup.GainCoinCanvas = coinCanvas;
        pPopup.RvMultiCoinBtn = multiButton;
        pPopup.ContinueUiTrans = continueLine->transform();
        pPopup.LevelTitleText = frame.Title;
        pPopup.GainCointText = gainCoins;
        pPopup.MultiFactorText = factorText;
        pPopup.MultiGainText = multiGain;
        pPopup.FillPrgressImage = fillImage;
        pPopup.FillProgressText = fillText;
        pPopup.GainGiftParent = giftBlock;
        pPopup.GainGiftCanvas = giftCanvas;
        pPopup.GainGiftTextCanvas = giftTextCanvas;
        pPopup.RvGiftBtn = giftButton;
        pPopup.UnlockCanvas = unlockCanvas;
        pPopup.UnlockIconImage = iconImage;
        pPopup.UnlockCoinText = unlockCoins;
        pPopup.UnlockedTipUi = tip;
    });
    return frame.Root;
}

}  // namespace

// Only records the builder under the path; the tree is built when the template is requested. This
// has to run before the screen is first opened by that path.
void RegisterResultTemplates() { engine::Resources::RegisterTemplate(GameResultPopup::TemplatePath, BuildResultPopup); }
