/*
 * Builds the two consent screens in code and registers the builders under the template paths that
 * the Create methods ask for. The start scene's screen holds two complete layouts, one of which is
 * shown; the in-scene popup puts the same text, links and buttons into the shared popup frame.
 * Each button carries a callback that looks up its screen among its parents when clicked and
 * passes on the button's name. Those names must match the strings tested in the two ClickChildBtn
 * methods.
 */
#include "app/GamePolicyTemplates.h"

#include <functional>
#include <string>

#include "app/GamePolicyPopup.h"
#include "app/GamePolicyServicePopup.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelTextUnderline.h"
#include "ui/ZelPopupTemplates.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

constexpr const char* kTitleKey = "txt_policy_title";
constexpr const char* kConsentKey = "txt_policy_text";
// The store channel's layout adds a line on the store's own sign-in terms.
constexpr const char* kStoreConsentKey = "txt_policy_text_store";

// A clicked button hands its name to the screen above it.
void HandToScreen(ZelCommButtonView* pView, GameObject* pButton, const std::string& pName,
                  std::function<void(GameObject*, const std::string&)> pDeliver) {
    // The callback keeps pButton as a plain pointer. That holds because each caller passes the
    // object that carries pView, so the callback goes away with its button.
    pView->buttonName = pName;
    pView->handleNameSignal = false;
    pView->handleEvent = true;
    pView->targetEvent.push_back([pButton, pName, deliver = std::move(pDeliver)] { deliver(pButton, pName); });
}

void ToServiceScreen(GameObject* pButton, const std::string& pName) {
    // The lookup waits for the click because the screen component is added to the root only after
    // the layouts are built. A button with no such screen above it does nothing.
    if (auto* screen = pButton->GetComponentInParent<GamePolicyServicePopup>()) screen->ClickChildBtn(pName);
}

// A link to a page: an underlined label in the action colour.
GameObject* BuildLink(engine::Transform* pParent, const std::string& pName, const std::string& pLabelKey, Vector2 pAt,
                      float pWidth) {
    GameObject* link = UiBuild::Placed(pName, pParent, pAt, {pWidth, 64});
    // The clear image makes the whole 64-high area take touches, not just the letters of the
    // label.
    UiBuild::AddImage(link, nullptr, Color::Clear(), true);
    engine::Text* label = UiBuild::AddLocalizedText(UiBuild::Placed("Label", link->transform(), {0, 4}, {pWidth, 44}),
                                                    pLabelKey, 28, UiPalette::Action);
    GameObject* underline = UiBuild::Placed("Underline", link->transform(), {0, -18}, {0, 3});
    UiBuild::AddImage(underline, nullptr, UiPalette::Action);
    // The bar starts with zero width; the underline component is given the label it belongs to.
    underline->AddComponent<ZelTextUnderline>()->Label = label;
    return link;
}

GameObject* BuildPill(engine::Transform* pParent, const std::string& pName, const std::string& pLabelKey, Vector2 pAt,
                      Color pColor) {
    GameObject* button = UiBuild::Placed(pName, pParent, pAt, {250, 96});
    // The sliced sprite keeps its rounded ends undistorted at the button's size of 250 by 96.
    UiBuild::AddImage(button, UiPalette::ButtonSprite(), pColor, true, engine::ImageType::Sliced);
    UiBuild::AddLocalizedText(UiBuild::Stretched("Label", button->transform()), pLabelKey, 36, UiPalette::Label);
    return button;
}

// One layout of the start scene's screen: badge, title, text, page links and the two choices.
GameObject* BuildConsentLayout(engine::Transform* pParent, const std::string& pName, bool pStore) {
    GameObject* layout = UiBuild::Stretched(pName, pParent);
    // The store layout needs 80 more for its extra line of text and 60 more for a second row of
    // links.
    const float textHeight = pStore ? 620.0f : 540.0f;
    const float linksHeight = pStore ? 124.0f : 64.0f;
    // Header, text, gap, links and button area added up: 226 + 540 + 24 + 64 + 170 = 1024 for the
    // general layout and 226 + 620 + 24 + 124 + 170 = 1164 for the store's. A new row has to be
    // added here as well, or it runs into the buttons.
    const float height = 226 + textHeight + 24 + linksHeight + 170;
    GameObject* panel = UiBuild::Placed("Panel", layout->transform(), {0, 0}, {628, height});
    UiBuild::AddImage(panel, UiPalette::PanelSprite(), UiPalette::Panel, true, engine::ImageType::Sliced);
    engine::Transform* p = panel->transform();
    // Positions count from the panel's centre, so the upper edge is at half the height: 512 or
    // 582.
    const float top = height / 2;

    GameObject* badge = UiBuild::Placed("Badge", p, {0, top - 90}, {104, 104});
    UiBuild::AddImage(badge, UiPalette::Sdf("circle?outline=5&oc=ffffff&shadow=6&grad=0.2", {104, 104}),
                      UiPalette::Confirm);
    UiBuild::AddImage(UiBuild::Placed("Check", badge->transform(), {0, 0}, {54, 54}),
                      UiPalette::Sdf("check?w=9", {54, 54}), UiPalette::Label);
    UiBuild::AddLocalizedText(UiBuild::Placed("Title", p, {0, top - 186}, {560, 60}), kTitleKey, 44, UiPalette::Title);

    // The position is that of the box's centre, hence half the text height. In the general layout
    // it is 512 - 230 - 270 = 12, so the text runs from 282 down to -258.
    GameObject* body = UiBuild::Placed("ConsentText", p, {0, top - 230 - textHeight / 2}, {556, textHeight});
    engine::Text* text = UiBuild::AddLocalizedText(body, pStore ? kStoreConsentKey : kConsentKey, 24, UiPalette::Body,
                                                   engine::TextAnchor::UpperLeft);
    text->SetWrap(true);

    // Centre of the first link row: 24 below the text plus half of the 64-high link. In the
    // general layout this gives -314, and in the store's -324.
    const float y = top - 230 - textHeight - 24 - 32;
    GameObject* policy = BuildLink(p, "PolicyBtn", "txt_btn_privacy_policy", {-152, y}, 300);
    HandToScreen(policy->AddComponent<ZelCommButtonView>(), policy, "PolicyBtn", ToServiceScreen);
    GameObject* service = BuildLink(p, "ServiceBtn", "txt_btn_service_agreement", {152, y}, 300);
    HandToScreen(service->AddComponent<ZelCommButtonView>(), service, "ServiceBtn", ToServiceScreen);
    if (pStore) {
        // One row lower, at -384 in the store layout, and wide enough to sit alone on its line.
        GameObject* store = BuildLink(p, "XiaoMiSever", "txt_btn_store_privacy", {0, y - 60}, 540);
        HandToScreen(store->AddComponent<ZelCommButtonView>(), store, "XiaoMiSever", ToServiceScreen);
    }

    // Measured from the lower edge, so the buttons keep their place however tall the panel is:
    // -422 or -492. Either way 28 is left between the lowest link and the buttons.
    const float buttonsY = -top + 90;
    GameObject* cancel = BuildPill(p, "CancelBtn", "txt_btn_decline", {-140, buttonsY}, {0.62f, 0.60f, 0.58f, 1});
    HandToScreen(cancel->AddComponent<ZelCommButtonView>(), cancel, "CancelBtn", ToServiceScreen);
    GameObject* agree = BuildPill(p, "AgreeBtn", "txt_btn_agree", {140, buttonsY}, UiPalette::Confirm);
    HandToScreen(agree->AddComponent<ZelCommButtonView>(), agree, "AgreeBtn", ToServiceScreen);
    return layout;
}

GameObject* BuildServiceScreen(engine::Transform* pParent) {
    GameObject* root = UiBuild::Stretched(GamePolicyServicePopup::TemplatePath, pParent);
    // The scrim takes every touch, so the start scene underneath stays still.
    UiBuild::AddImage(root, nullptr, {0.05f, 0.08f, 0.16f, 0.55f}, true);
    GameObject* general = BuildConsentLayout(root->transform(), "GeneralLayout", false);
    GameObject* store = BuildConsentLayout(root->transform(), "XiaoMiLayout", true);
    // Both layouts fill the same area, so one has to be hidden until GamePolicyServicePopup::Start
    // chooses by channel.
    store->SetActive(false);
    auto* screen = root->AddComponent<GamePolicyServicePopup>();
    // The order matters: Start shows element 1 on the Xiaomi channel and element 0 elsewhere.
    screen->gamePolicyType = {engine::Weak<GameObject>(general), engine::Weak<GameObject>(store)};
    return root;
}

GameObject* BuildPolicyPopup(engine::Transform* pParent) {
    ZelPopupFrame frame = BuildPopupFrame(GamePolicyPopup::TemplatePath, pParent, {628, 920}, kTitleKey, true);
    engine::Transform* panel = frame.Panel->transform();
    // Half the panel height of 920, less 140 for the header and half the text height, puts the
    // centre at 50. A change of the panel size has to be carried over here and to the fixed link
    // and button positions below.
    GameObject* body = UiBuild::Placed("ConsentText", panel, {0, 460 - 140 - 270}, {556, 540});
    engine::Text* text =
        UiBuild::AddLocalizedText(body, kConsentKey, 24, UiPalette::Body, engine::TextAnchor::UpperLeft);
    text->SetWrap(true);
    // The counterpart of ToServiceScreen for the popup class; using that one here would find no
    // screen and drop the click.
    auto toPopup = [](GameObject* pButton, const std::string& pName) {
        if (auto* popup = pButton->GetComponentInParent<GamePolicyPopup>()) popup->ClickChildBtn(pName);
    };
    GameObject* policy = BuildLink(panel, "PolicyBtn", "txt_btn_privacy_policy", {-152, -242}, 300);
    HandToScreen(policy->AddComponent<ZelCommButtonView>(), policy, "PolicyBtn", toPopup);
    GameObject* service = BuildLink(panel, "ServiceBtn", "txt_btn_service_agreement", {152, -242}, 300);
    HandToScreen(service->AddComponent<ZelCommButtonView>(), service, "ServiceBtn", toPopup);
    GameObject* cancel = BuildPill(panel, "CancelBtn", "txt_btn_decline", {-140, -360}, {0.62f, 0.60f, 0.58f, 1});
    HandToScreen(cancel->AddComponent<ZelCommButtonView>(), cancel, "CancelBtn", toPopup);
    GameObject* agree = BuildPill(panel, "AgreeBtn", "txt_btn_agree", {140, -360}, UiPalette::Confirm);
    HandToScreen(agree->AddComponent<ZelCommButtonView>(), agree, "AgreeBtn", toPopup);
    // popupKey gets the same path that Create hands to the popup manager.
    FinishPopupFrame<GamePolicyPopup>(frame,
                                      [](GamePolicyPopup& pPopup) { pPopup.popupKey = GamePolicyPopup::TemplatePath; });
    return frame.Root;
}

}  // namespace

// Has to run before either Create method is called, since both screens are made from these paths.
void RegisterPolicyTemplates() {
    engine::Resources::RegisterTemplate(GamePolicyServicePopup::TemplatePath, BuildServiceScreen);
    engine::Resources::RegisterTemplate(GamePolicyPopup::TemplatePath, BuildPolicyPopup);
}
