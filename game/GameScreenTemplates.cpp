/*
 * Builds the node trees of the tutorial, the level list with its items, and the settings screen,
 * and registers each builder under the TemplatePath of its component. The level list and the
 * settings take root and panel from BuildPopupFrame, add their content and fill the popup's fields
 * through FinishPopupFrame; the tutorial and the list item make their own root. Tutorial, list
 * item, switch rows and page links stay inactive until their component's main fields are set.
 * Button names given here are compared as strings by GameSettingPopup, so both sides must change
 * together.
 */
#include "game/GameScreenTemplates.h"

#include <string>

#include "ads/ZelAdsBtnRv.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/CanvasGroup.h"
#include "game/GameFtuePopup.h"
#include "game/GameFtueTipMotion.h"
#include "game/GameOperationControl.h"
#include "game/GameSettingPopup.h"
#include "game/GameStartPopItem.h"
#include "game/GameStartPopup.h"
#include "game/GameSystemServiceBtn.h"
#include "media/GameLocalization.h"
#include "media/GameShakeToogleBtn.h"
#include "media/ZelAudioToggleBtn.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelPopupTemplates.h"
#include "ui/ZelTextUnderline.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

constexpr Color kWell{0.93f, 0.89f, 0.82f, 1};
constexpr Color kSwitchOff{0.70f, 0.67f, 0.63f, 1};
constexpr Color kRowColour{1.0f, 0.99f, 0.96f, 1};

// The size goes to the node and to the sprite query alike, so the shape is drawn for the size it
// is shown at. The node is returned so that a caller can nest shapes in it or turn it.
GameObject* AddShape(engine::Transform* pParent, const std::string& pName, const std::string& pQuery, Vector2 pPosition,
                     Vector2 pSize, Color pColor) {
    GameObject* go = UiBuild::Placed(pName, pParent, pPosition, pSize);
    UiBuild::AddImage(go, UiPalette::Sdf(pQuery, pSize), pColor);
    return go;
}

// The round close button at the panel's top right corner; it broadcasts "BaseClosePop".
void BuildCloseButton(engine::Transform* pPanel, Vector2 pPanelSize) {
    // The centre lies 46 in from the top and right edges and half the button is 38, which leaves 8
    // units to each edge. On the 600 by 980 settings panel the centre is (254, 444).
    GameObject* close = UiBuild::Placed("CloseBtn", pPanel, {pPanelSize.x / 2 - 46, pPanelSize.y / 2 - 46}, {76, 76});
    UiBuild::AddImage(close, UiPalette::Sdf("circle?shadow=5&sy=-3&grad=0.2&gloss=0.3", {76, 76}), UiPalette::Cancel,
                      true);
    AddShape(close->transform(), "Cross", "cross?w=7", {0, 0}, {34, 34}, UiPalette::Label);
    close->AddComponent<ZelCommButtonView>()->buttonName = "BaseClosePop";
}

// ---- Level select ----

constexpr Vector2 kStartPanel{650, 1060};
constexpr Vector2 kCell{128, 128};
constexpr int kColumns = 4;
constexpr float kCellGap = 16;

// The root carries the item component, while all that is drawn or touched hangs under Face. Glow
// and Lock share the spot (0, -38), so showing both at once would draw one over the other.
GameObject* BuildStartPopItem(engine::Transform* pParent) {
    GameObject* root = UiBuild::Placed(GameStartPopItem::TemplatePath, pParent, {0, 0}, kCell, {0, 1});
    root->SetActive(false);
    // The face carries the item's touch area, so a face hidden out of view takes no touches.
    GameObject* face = UiBuild::Stretched("Face", root->transform());
    UiBuild::AddImage(face, UiPalette::Sdf("roundrect?r=26&shadow=6&sy=-3&grad=0.18&gloss=0.3", kCell), UiPalette::Action,
                      true);
    GameObject* label = UiBuild::Placed("Label", face->transform(), {0, 4}, {kCell.x - 8, 50});
    UiBuild::AddText(label, "", 28, UiPalette::Label);
    AddShape(face->transform(), "Check", "check?w=5", {38, -38}, {30, 30}, UiPalette::Label);
    AddShape(face->transform(), "Glow", "star?n=5&inner=0.5", {0, -38}, {30, 30}, UiPalette::Label);
    AddShape(face->transform(), "Lock", "lock", {0, -38}, {26, 26}, {1, 1, 1, 0.8f});
    auto* item = root->AddComponent<GameStartPopItem>();
    item->buttonName = GameStartPopItem::TemplatePath;
    item->handleNameSignal = false;
    root->SetActive(true);
    return root;
}

// Builds the scroll area only. No items are added here: the popup gets the empty GridParent node
// to put them under.
GameObject* BuildStartPopup(engine::Transform* pParent) {
    ZelPopupFrame frame = BuildPopupFrame(GameStartPopup::TemplatePath, pParent, kStartPanel, "txt_level_select_title");
    engine::Transform* panel = frame.Panel->transform();
    BuildCloseButton(panel, kStartPanel);

    // Four cells of 128 and three gaps of 16 make 560. The view adds 24 for the grid's left and
    // right padding of 12 each, giving 584, and the well adds 8 per side for 600. Changing the
    // padding below means changing the 24 here.
    const float gridWidth = kColumns * kCell.x + (kColumns - 1) * kCellGap;
    const Vector2 viewSize{gridWidth + 24, 880};
    GameObject* well = UiBuild::Placed("GridWell", panel, {0, -50}, {viewSize.x + 16, viewSize.y + 16});
    UiBuild::AddImage(well, UiPalette::Sdf("roundrect?r=28", {viewSize.x + 16, viewSize.y + 16}), kWell);
    GameObject* view = UiBuild::Placed("GridScroll", panel, {0, -50}, viewSize);
    // The view's image catches drags between items; the mask clips the grid to it.
    UiBuild::AddImage(view, nullptr, Color::Clear(), true);
    view->AddComponent<engine::Mask>()->SetShowMaskGraphic(false);
    auto* scroll = view->AddComponent<engine::ScrollRect>();

    GameObject* content = GameObject::CreateUI("GridParent", view->transform());
    engine::RectTransform* rect = content->rectTransform();
    // Anchors and pivot sit at the view's top edge, so added height extends downwards and the
    // first row stays in place. With a width delta of 0 the node is as wide as the view.
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({0, 0});
    // One view height holds exactly six rows: 6 * 128 + 5 * 16 + 32 of padding = 880. More than 24
    // items need a greater height to be reached by scrolling.
    rect->SetSizeDelta({0, viewSize.y});
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    grid->SetCellSize(kCell);
    grid->SetSpacing({kCellGap, kCellGap});
    grid->SetPadding({12, 12, 16, 16});
    grid->SetConstraint(engine::GridConstraint::FixedColumnCount);
    grid->SetConstraintCount(kColumns);
    grid->SetChildAlignment(engine::TextAnchor::UpperCenter);
    scroll->SetContent(rect);
    scroll->SetViewport(view->rectTransform());
    scroll->SetHorizontal(false);
    scroll->SetMovementType(engine::MovementType::Elastic);

    GameObject* debug = BuildPopupButton(panel, "DebugUnlockContainers", "txt_debug_unlock_tubes",
                                         {0, -kStartPanel.y / 2 + 2}, {380, 64}, {0.2f, 0.2f, 0.2f, 0.8f}, "DebugUnlockContainers",
                                         "DebugUnlockContainers");
    // The flag is read when the popup is built, so this line does not follow a later change of it.
    debug->SetActive(GlobalSettingData::Instance().isDebugMode);

    // The lambda refers to this function's locals, so it must run before the function returns and
    // must not be kept.
    FinishPopupFrame<GameStartPopup>(frame, [&](GameStartPopup& pPopup) {
        pPopup.popupKey = GameStartPopup::TemplatePath;
        pPopup.GridParent = content->transform();
        pPopup.GridScroll = scroll;
    });
    return frame.Root;
}

// ---- Settings ----

constexpr Vector2 kSettingPanel{600, 980};
constexpr Vector2 kRowSize{520, 104};

// An on/off switch look: a pill with its knob at the right (on) or the left (off).
GameObject* BuildSwitchLook(engine::Transform* pParent, const std::string& pName, bool pOn) {
    // The knob is 52 wide in a pill of 124 by 64. Centred at 30 it ends at 56 of 62, so it keeps
    // the same 6 units at the end as above and below. The state text takes the opposite half.
    GameObject* look = UiBuild::Placed(pName, pParent, {170, 0}, {124, 64});
    UiBuild::AddImage(look, UiPalette::Sdf("pill?shadow=3&sy=-2&grad=0.15", {124, 64}),
                      pOn ? UiPalette::Confirm : kSwitchOff);
    AddShape(look->transform(), "Knob", "circle?shadow=3&sy=-2&gloss=0.3", {pOn ? 30.0f : -30.0f, 0}, {52, 52},
             UiPalette::Label);
    UiBuild::AddLocalizedText(UiBuild::Placed("State", look->transform(), {pOn ? -22.0f : 22.0f, 0}, {60, 40}),
                              pOn ? "txt_switch_on" : "txt_switch_off", 20, UiPalette::Label);
    return look;
}

// A row of the switch list: an icon disc, a label and the switch; the whole row is the button.
template <class T>
T* BuildSwitchRow(engine::Transform* pPanel, const std::string& pName, const std::string& pLabelKey, float pY,
                  Color pIconColor, const std::string& pIconQuery) {
    GameObject* row = UiBuild::Placed(pName, pPanel, {0, pY}, kRowSize);
    row->SetActive(false);
    UiBuild::AddImage(row, UiPalette::Sdf("roundrect?r=30&shadow=5&sy=-2", kRowSize), kRowColour, true);
    GameObject* icon = AddShape(row->transform(), "Icon", "circle?grad=0.2&gloss=0.3", {-200, 0}, {72, 72}, pIconColor);
    AddShape(icon->transform(), "Glyph", pIconQuery, {0, 0}, {38, 38}, UiPalette::Label);
    UiBuild::AddLocalizedText(UiBuild::Placed("Label", row->transform(), {-40, 0}, {220, 60}), pLabelKey, 36,
                              UiPalette::Title, engine::TextAnchor::MiddleLeft);
    // Both looks lie on the same spot and neither is hidden here; the button gets the two nodes to
    // switch between.
    GameObject* on = BuildSwitchLook(row->transform(), "enableUi", true);
    GameObject* off = BuildSwitchLook(row->transform(), "disableUi", false);
    // T has to offer buttonName, toScale, enableUi and disableUi. The typed pointer is returned so
    // that a caller can set what only some buttons have, such as selfLayer.
    auto* button = row->AddComponent<T>();
    button->buttonName = pName;
    button->toScale = {1.04f, 1.04f, 1.04f};
    button->enableUi = on;
    button->disableUi = off;
    row->SetActive(true);
    return button;
}

GameObject* BuildSettingPopup(engine::Transform* pParent) {
    ZelPopupFrame frame = BuildPopupFrame(GameSettingPopup::TemplatePath, pParent, kSettingPanel, "txt_setting_title");
    engine::Transform* panel = frame.Panel->transform();
    BuildCloseButton(panel, kSettingPanel);

    // Rows are 104 high and 120 apart, which leaves a gap of 16. Music and sound share one
    // component type and are told apart by selfLayer.
    BuildSwitchRow<ZelAudioToggleBtn>(panel, "MusicToggleBtn", "txt_setting_music", 300, UiPalette::Action,
                                      "circle?outline=6")
        ->selfLayer = SoundLayer::Music;
    BuildSwitchRow<ZelAudioToggleBtn>(panel, "SoundToggleBtn", "txt_setting_sound", 180, UiPalette::Reward,
                                      "triangle?rot=90")
        ->selfLayer = SoundLayer::Main;
    BuildSwitchRow<GameShakeToogleBtn>(panel, "ShakeToggleBtn", "txt_setting_vibration", 60, UiPalette::Cancel,
                                       "roundrect?r=6");

    BuildPopupButton(panel, "SettingResetBtn", "txt_setting_restart", {0, -80}, {440, 100}, UiPalette::Confirm,
                     "SettingResetBtn", "SettingResetBtn");
    // The skip offer plays a rewarded video under a key of its own, so the main screen's skip
    // button does not skip a second time on the same outcome.
    GameObject* skip =
        BuildPopupButton(panel, "SettingRvSkipBtn", "txt_setting_skip", {0, -200}, {440, 100}, UiPalette::Reward, "");
    GameObject* play = UiBuild::Placed("PlayIcon", skip->transform(), {-170, 0}, {52, 52});
    UiBuild::AddImage(play, UiPalette::Sdf("circle", {52, 52}), {1, 1, 1, 0.3f});
    AddShape(play->transform(), "Triangle", "triangle", {3, 0}, {24, 24}, UiPalette::Label);
    // The plain button component has to be gone at once, before Dress runs. If it lingered, the
    // GetComponent lookup below could return it, and the cast to ZelAdsBtnRv in ProcessStart would
    // then fail.
    engine::Object::DestroyImmediate(skip->GetComponent<ZelCommButtonView>());
    ZelAdsBtnRv::Dress(skip, {440, 100}, "SettingRvSkipBtn");

    struct Link {
        const char* name;
        const char* label;
        SystemBtnType type;
        float x;
    };
    // Each link is 284 wide and centred 146 from the middle, so it spans 4 to 288 on its side: 8
    // units between the two and 12 to the panel's edge.
    for (const Link& link : {Link{"PolicyBtn", "txt_btn_privacy_policy", SystemBtnType::PrivacyPolicy, -146},
                             Link{"ServiceBtn", "txt_btn_service_agreement", SystemBtnType::Service, 146}}) {
        GameObject* button = UiBuild::Placed(link.name, panel, {link.x, -330}, {284, 60});
        button->SetActive(false);
        UiBuild::AddImage(button, nullptr, Color::Clear(), true);
        engine::Text* label = UiBuild::AddLocalizedText(UiBuild::Stretched("Label", button->transform()), link.label,
                                                        26, UiPalette::Action);
        // The line takes the label's width in the current language once the label has its text.
        GameObject* line =
            AddShape(button->transform(), "Underline", "rect", {0, -20}, {0, 3}, {0.27f, 0.56f, 0.89f, 0.6f});
        line->AddComponent<ZelTextUnderline>()->Label = label;
        auto* view = button->AddComponent<GameSystemServiceBtn>();
        view->buttonName = link.name;
        view->m_CurBtnType = link.type;
        button->SetActive(true);
    }
    UiBuild::AddText(UiBuild::Placed("VersionText", panel, {0, -410}, {400, 40}),
                     GameLocalization::Format(GameSettingPopup::VersionKey, {engine::Application::version()}), 24,
                     UiPalette::Body);

    GameObject* skipView = skip;
    FinishPopupFrame<GameSettingPopup>(frame, [&](GameSettingPopup& pPopup) {
        pPopup.popupKey = GameSettingPopup::TemplatePath;
        // Looked up by the base type; GameSettingPopup::ProcessStart casts it to ZelAdsBtnRv to
        // attach the reward callback and attaches nothing if the cast fails.
        pPopup.RvSkipBtn = skipView->GetComponent<ZelCommButtonView>();
    });
    return frame.Root;
}

// ---- Tutorial ----

// A white pointing hand whose index fingertip is at the node's origin: the finger points up,
// the palm and the curled fingers hang below it.
GameObject* BuildHand(engine::Transform* pParent) {
    // The 18 degree tilt sits on the inner Lean node, so moving or turning Hand does not overwrite
    // it. Both nodes have their origin at the fingertip, so the tilt leaves the tip where it
    // points.
    GameObject* hand = UiBuild::Placed("Hand", pParent, {0, 0}, {10, 10});
    GameObject* lean = UiBuild::Placed("Lean", hand->transform(), {0, 0}, {10, 10});
    lean->transform()->SetLocalEulerAngles({0, 0, 18});
    engine::Transform* at = lean->transform();
    const std::string skin = "roundrect?r=-1&outline=4&oc=3b2b21&shadow=6&sy=-3";
    // Later siblings are drawn over earlier ones, so the order matters: the palm comes first, the
    // index finger covers it and the nail lies on the finger.
    AddShape(at, "Palm", "roundrect?r=30&outline=4&oc=3b2b21&shadow=6&sy=-3", {14, -112}, {92, 96}, Color::White());
    for (int i = 0; i < 3; ++i)
        AddShape(at, "Knuckle" + std::to_string(i), skin, {38, -74 - 22.0f * i}, {52, 28}, Color::White());
    AddShape(at, "Thumb", skin, {-30, -104}, {30, 62}, Color::White())->transform()->SetLocalEulerAngles({0, 0, -28});
    AddShape(at, "Finger", skin, {0, -44}, {30, 92}, Color::White());
    AddShape(at, "Nail", "roundrect?r=-1", {0, -16}, {16, 20}, {1.0f, 0.86f, 0.80f, 1});
    AddShape(at, "Cuff", "roundrect?r=12&outline=4&oc=3b2b21&grad=0.2", {22, -170}, {84, 30}, UiPalette::Action);
    return hand;
}

// Built without the shared popup frame: a full-screen touch surface lies at the back, and the
// visible Content is laid over it.
GameObject* BuildFtuePopup(engine::Transform* pParent) {
    GameObject* root = UiBuild::Stretched(GameFtuePopup::TemplatePath, pParent);
    root->SetActive(false);
    // The touch area takes every press from the start, so none reaches the board's own.
    GameObject* surface = UiBuild::Stretched("OpeCtrl", root->transform());
    UiBuild::AddImage(surface, nullptr, Color::Clear(), true);
    auto* control = surface->AddComponent<GameOperationControl>();

    GameObject* content = UiBuild::Stretched("Content", root->transform());
    auto* group = content->AddComponent<engine::CanvasGroup>();
    // Content lies in front of OpeCtrl, so it must let presses through to the touch surface behind
    // it.
    group->SetBlocksRaycasts(false);

    GameObject* banner = UiBuild::Placed("TipBanner", content->transform(), {0, -332}, {640, 104}, {0.5f, 1});
    UiBuild::AddImage(banner, UiPalette::PillSprite(), UiPalette::Overlay, false, engine::ImageType::Sliced);
    GameObject* tipText = UiBuild::Placed("TipText", banner->transform(), {0, 0}, {600, 104});
    engine::Text* text = UiBuild::AddText(tipText, "", 32, UiPalette::Label);
    // Longer advice takes a second line.
    text->SetWrap(true);

    GameObject* tip = UiBuild::Placed("TipBtnTrans", content->transform(), {0, 0}, {40, 40});
    // Pulse is created before the hand and so stays behind it, centred on the point the fingertip
    // touches. Its image starts with alpha 0, so it is not seen until that is raised.
    GameObject* pulse = UiBuild::Placed("Pulse", tip->transform(), {0, 0}, {130, 130});
    engine::Image* pulseImage = UiBuild::AddImage(pulse, UiPalette::Sdf("ring?w=9", {130, 130}), {1, 0.92f, 0.45f, 0});
    GameObject* hand = BuildHand(tip->transform());
    auto* motion = tip->AddComponent<GameFtueTipMotion>();
    motion->Hand = hand->transform();
    motion->Pulse = pulse->transform();
    motion->PulseImage = pulseImage;
    tip->SetActive(false);

    auto* popup = root->AddComponent<GameFtuePopup>();
    popup->popupKey = GameFtuePopup::TemplatePath;
    // The group sits on Content and not on the root, so fading it leaves the touch surface as it
    // is.
    popup->scaleParent = group;
    // The board stays in full view: no dimming, and the tip fades in where it points.
    popup->useScale = false;
    popup->alphaTime = 0.25f;
    popup->OpeCtrl = control;
    popup->TipBtnTrans = tip->transform();
    popup->TipText = text;
    root->SetActive(true);
    return root;
}

}  // namespace

// Hands the builders over without calling them. Each has to be registered before its TemplatePath
// is first requested.
void RegisterScreenTemplates() {
    engine::Resources::RegisterTemplate(GameFtuePopup::TemplatePath, BuildFtuePopup);
    engine::Resources::RegisterTemplate(GameStartPopItem::TemplatePath, BuildStartPopItem);
    engine::Resources::RegisterTemplate(GameStartPopup::TemplatePath, BuildStartPopup);
    engine::Resources::RegisterTemplate(GameSettingPopup::TemplatePath, BuildSettingPopup);
}
