/*
 * Builds and tracks modal dialogs on one canvas that is made on demand and held by a weak
 * reference. Show removes a screen of the same name, lays out a card with optional header, title,
 * body and button rows, and gives each button its action; no button closes the screen by itself,
 * so its action has to call Close. The canvas's children are the only record of what is up, so
 * lookups walk them and pass over objects already marked for destruction. The state has no lock
 * and belongs to the main thread.
 */
#include "device/DeviceOverlay.h"

#include "device/DeviceButton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace device {
namespace {

// The phone's screens are laid out on a 720 x 1280 portrait canvas scaled by height.
constexpr Vector2 kReference{720, 1280};
constexpr float kCardWidth = 600;

// Weak, so it doesn't keep the canvas alive: once the object is gone, Get() gives null and Layer
// builds another.
engine::Weak<GameObject>& LayerRef() {
    static engine::Weak<GameObject> layer;
    return layer;
}

// The query serves as the sprite's name and, after "sdf:", as its source. pBorder matters for
// sliced images: the borders keep their size and the middle stretches, so rounded corners aren't
// distorted.
engine::SpriteHandle Shape(const std::string& pQuery, Vector2 pSize, engine::Vector4 pBorder = {0, 0, 0, 0}) {
    return engine::Sprite::Create(pQuery, "sdf:" + pQuery, pSize, pBorder);
}

// Both anchors share one point, so pSize is the object's real size and pPosition runs from that
// point to its centre. With the anchor {0.5, 1} at the parent's top edge, a negative y goes down;
// with {0.5, 0}, a positive y goes up from the bottom.
GameObject* Placed(const std::string& pName, engine::Transform* pParent, Vector2 pPosition, Vector2 pSize,
                   Vector2 pAnchor = {0.5f, 0.5f}) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    auto* rect = go->rectTransform();
    rect->SetAnchors(pAnchor, pAnchor);
    rect->SetAnchoredPosition(pPosition);
    rect->SetSizeDelta(pSize);
    return go;
}

engine::Image* AddImage(GameObject* pObject, engine::SpriteHandle pSprite, Color pColor, bool pTouchable,
                        engine::ImageType pType = engine::ImageType::Simple) {
    auto* image = pObject->AddComponent<engine::Image>();
    image->SetSprite(std::move(pSprite));
    image->SetType(pType);
    image->SetColor(pColor);
    image->SetRaycastTarget(pTouchable);
    return image;
}

engine::Text* AddText(GameObject* pObject, const std::string& pText, int pSize, Color pColor, bool pWrap,
                      engine::TextAnchor pAlignment = engine::TextAnchor::MiddleCenter) {
    auto* text = pObject->AddComponent<engine::Text>();
    text->SetText(pText);
    text->SetFontSize(pSize);
    text->SetColor(pColor);
    text->SetAlignment(pAlignment);
    text->SetWrap(pWrap);
    // Text lets touches through, so a tap on a label reaches the button image behind it.
    text->SetRaycastTarget(false);
    return text;
}

GameObject* FindShown(const std::string& pName) {
    GameObject* layer = LayerRef().Get();
    if (!layer) return nullptr;
    for (engine::Transform* child : layer->transform()->children()) {
        GameObject* go = child->gameObject();
        // A closed screen can still be among the children until its destruction is carried out;
        // skipping it keeps it from hiding a new screen of the same name.
        if (go->name() == pName && !go->IsDestroyRequested()) return go;
    }
    return nullptr;
}

}  // namespace

engine::Transform* DeviceOverlay::Layer() {
    if (GameObject* layer = LayerRef().Get()) return layer->transform();
    GameObject* layer = GameObject::CreateUI("DeviceOverlay");
    layer->DontDestroyOnLoad();
    layer->AddComponent<engine::Canvas>()->SetSortingOrder(SortingOrder);
    auto* scaler = layer->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReference);
    scaler->SetScreenMatchMode(engine::ScreenMatchMode::MatchWidthOrHeight);
    // A match of 1 follows the height alone: a display 1920 pixels high is scaled by 1920 / 1280 =
    // 1.5, whatever its width.
    scaler->SetMatchWidthOrHeight(1.0f);
    LayerRef() = engine::Weak<GameObject>(layer);
    return layer->transform();
}

GameObject* DeviceOverlay::Show(const Dialog& pDialog) {
    Close(pDialog.Name);
    GameObject* root = GameObject::CreateUI(pDialog.Name, Layer());
    root->rectTransform()->StretchFull();
    // The scrim takes every touch: the app underneath gets none while a system screen is up.
    AddImage(root, nullptr, {0.0f, 0.0f, 0.0f, 0.55f}, true);

    const float height = pDialog.Height;
    GameObject* card = Placed(pDialog.Name + "Card", root->transform(), {0, 0}, {kCardWidth, height});
    AddImage(card, Shape("roundrect?r=28&shadow=16&sy=-6", {112, 112}, {40, 40, 40, 40}), Color::White(), true,
             engine::ImageType::Sliced);
    engine::Transform* c = card->transform();

    // Distance from the card's top edge to where the title area begins, negative because y points
    // up. A header spans -12 to -92, so it pushes the start down to -120.
    float top = -40;
    if (!pDialog.Header.empty()) {
        GameObject* header = Placed("Header", c, {0, -52}, {kCardWidth - 24, 80}, {0.5f, 1.0f});
        AddImage(header, Shape("roundrect?r=22", {96, 96}, {30, 30, 30, 30}), pDialog.HeaderColor, false,
                 engine::ImageType::Sliced);
        AddText(Placed("HeaderText", header->transform(), {0, 0}, {kCardWidth - 80, 60}), pDialog.Header, 32,
                Color::White(), false);
        top = -120;
    }
    const Color ink{0.13f, 0.13f, 0.15f, 1};
    const Color soft{0.36f, 0.36f, 0.40f, 1};
    GameObject* title = Placed("Title", c, {0, top - 40}, {kCardWidth - 80, 70}, {0.5f, 1.0f});
    AddText(title, pDialog.Title, 36, ink, true);
    // Two buttons share a row of 110 units and an odd one gets its own: 2 buttons give (2 + 1) / 2
    // = 1 row, 3 give 2 rows.
    const float buttonsHeight = 110.0f * float((pDialog.Buttons.size() + 1) / 2);
    // The body gets what is left. A 600-unit card with a header and two buttons leaves 600 - 120 -
    // 90 - 110 - 40 = 240. Nothing stops this from going negative, so Height must grow with the
    // number of button rows.
    const float bodyHeight = height + top - 90 - buttonsHeight - 40;
    GameObject* body = Placed("Body", c, {0, top - 90 - bodyHeight / 2}, {kCardWidth - 90, bodyHeight}, {0.5f, 1.0f});
    AddText(body, pDialog.Body, 27, soft, true, engine::TextAnchor::UpperLeft)->SetLineSpacing(1.15f);

    // Buttons side by side in pairs along the bottom, the first on the left.
    const size_t count = pDialog.Buttons.size();
    for (size_t i = 0; i < count; ++i) {
        const Button& b = pDialog.Buttons[i];
        const size_t row = i / 2;
        // The last button of an odd count takes the full width, centred.
        const bool alone = count % 2 == 1 && i == count - 1;
        const float width = alone ? kCardWidth - 80 : (kCardWidth - 100) / 2;
        // Paired buttons are (600 - 100) / 2 = 250 wide with centres at -135 and 135, which leaves
        // a gap of 20 between them.
        const float x = alone ? 0 : (i % 2 == 0 ? -1.0f : 1.0f) * (width / 2 + 10);
        // Measured up from the card's bottom edge, so the last row sits at 95 and earlier rows 110
        // higher each. With 3 buttons, the first two are at 205 and the third at 95. The unsigned
        // subtraction can't wrap, as row never exceeds (count - 1) / 2.
        const float y = 40 + 55 + 110.0f * float((count - 1) / 2 - row);
        GameObject* button = Placed(b.Name, c, {x, y}, {width, 88}, {0.5f, 0.0f});
        // A flat button swaps the roles of its colours: grey fill, with its own colour on the
        // label.
        Color fill = b.Flat ? Color{0.93f, 0.93f, 0.95f, 1} : b.Color;
        AddImage(button, Shape("roundrect?r=-1&shadow=4&sy=-2", {96, 96}, {44, 44, 44, 44}), fill, true,
                 engine::ImageType::Sliced);
        AddText(Placed("Label", button->transform(), {0, 0}, {width - 24, 80}), b.Label, 30,
                b.Flat ? b.Color : Color::White(), false);
        button->AddComponent<DeviceButton>()->OnClick = b.OnClick;
    }
    return root;
}

void DeviceOverlay::Close(const std::string& pName) {
    if (GameObject* shown = FindShown(pName)) engine::Object::Destroy(shown);
}

bool DeviceOverlay::IsShown(const std::string& pName) { return FindShown(pName) != nullptr; }

// Child order is drawing order, which gives bottom first. Inactive screens are left out here,
// while IsShown still counts them.
std::vector<std::string> DeviceOverlay::Shown() {
    std::vector<std::string> names;
    GameObject* layer = LayerRef().Get();
    if (!layer) return names;
    for (engine::Transform* child : layer->transform()->children()) {
        GameObject* go = child->gameObject();
        if (go->activeSelf() && !go->IsDestroyRequested()) names.push_back(go->name());
    }
    return names;
}

// Drops the reference without destroying the canvas; the next call to Layer makes a new one.
void DeviceOverlay::Forget() { LayerRef() = {}; }

}  // namespace device
