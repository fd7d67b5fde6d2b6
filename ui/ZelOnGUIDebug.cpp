/*
 * Shows log messages on an overlay canvas that outlives scene changes. Log creates the overlay on
 * first use and passes the message to AddMessage, which only stores it and marks the overlay
 * dirty; LateUpdate then redraws, so several messages in one frame cost one layout. Redraw reuses
 * a pool of line objects, growing it when needed and hiding the surplus. m_Instance refers to the
 * current overlay and is cleared by HideLog or OnDestroy.
 */
#include "ui/ZelOnGUIDebug.h"

#include <algorithm>

#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "ui/UiBuild.h"

namespace {

// Above every canvas of the game and above the phone's own overlays.
constexpr int kLogSortingOrder = 32000;
constexpr float kLeftMargin = 8.0f;
constexpr float kPadding = 4.0f;

// Text size in pixels: readable on a phone-sized window and on a full-resolution display.
int FontSizeFor(int pScreenHeight) { return std::clamp(pScreenHeight / 50, 14, 40); }

}  // namespace

void ZelOnGUIDebug::Log(const std::string& pMessage) {
    // With the overlay switched off, the message goes to the engine log as an error and no object
    // is created.
    if (!GlobalSettingData::Instance().EnableGUIDebug) {
        engine::Log::Error(pMessage);
        return;
    }
    ZelOnGUIDebug* log = m_Instance.Get();
    // An overlay already waiting for destruction would take the message with it, so a new one
    // replaces it.
    if (!log || log->IsDestroyRequested()) {
        engine::GameObject* go = engine::GameObject::CreateUI(ObjectName);
        go->DontDestroyOnLoad();
        log = go->AddComponent<ZelOnGUIDebug>();
        m_Instance = log;
    }
    log->AddMessage(pMessage);
}

void ZelOnGUIDebug::Trace(const std::string& pMessage) { Trace(pMessage, pMessage); }

void ZelOnGUIDebug::Trace(const std::string& pMessage, const std::string& pShown) {
    engine::Log::Info(pMessage);
    // The flag is checked here because Log, with the overlay off, would write the message a second
    // time as an error.
    if (GlobalSettingData::Instance().EnableGUIDebug) Log(pShown);
}

void ZelOnGUIDebug::HideLog() {
    if (ZelOnGUIDebug* log = m_Instance.Get()) engine::Object::Destroy(log->gameObject());
    // Cleared at once rather than in OnDestroy, so the next Log builds a new overlay.
    m_Instance.Reset();
}

void ZelOnGUIDebug::AddMessage(const std::string& pMessage) {
    if (MessageList.size() > MaxMessages) MessageList.erase(MessageList.begin());
    MessageList.push_back(pMessage);
    m_Dirty = true;
}

void ZelOnGUIDebug::Awake() {
    // Laid out in screen pixels: no scaler, one UI unit per pixel.
    auto* canvas = gameObject()->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(kLogSortingOrder);
    canvas->SetScaleFactor(1.0f);
}

void ZelOnGUIDebug::LateUpdate() {
    // The font size depends on the screen height, so a resize needs a new layout even without new
    // messages.
    if (m_ScreenHeight != engine::Screen::height()) m_Dirty = true;
    if (m_Dirty) Redraw();
}

void ZelOnGUIDebug::Redraw() {
    m_Dirty = false;
    m_ScreenHeight = engine::Screen::height();
    // A height of 1920 gives 38 pixels and a line height of 51.3; 2400 would give 48 but is held
    // at 40, with a line height of 54.
    const int fontSize = FontSizeFor(m_ScreenHeight);
    const float lineHeight = static_cast<float>(fontSize) * 1.35f;
    float top = TopMargin;
    std::size_t used = 0;
    for (const std::string& message : MessageList) {
        // Empty messages stay in the list but take no row.
        if (message.empty()) continue;
        // At most one line is added per message, so used never passes the pool's size.
        if (used == m_LineObjects.size()) m_LineObjects.push_back(NewLine(used));
        engine::GameObject* band = m_LineObjects[used++];
        auto* text = band->GetComponentInChildren<engine::Text>(true);
        text->SetText(message);
        text->SetFontSize(fontSize);
        const engine::Vector2 size = engine::TextMetrics::Measure(message, text->font(), fontSize);
        // A message measured taller than one line, such as one with line breaks, gets a taller
        // band and pushes the next ones down.
        const float height = std::max(lineHeight, size.y);
        // Lines are anchored at the top-left with y up, so moving down is negative.
        band->rectTransform()->SetAnchoredPosition({kLeftMargin, -top});
        band->rectTransform()->SetSizeDelta({size.x + 2 * kPadding, height});
        band->SetActive(true);
        top += height;
    }
    // Lines left from a longer earlier layout are hidden and kept for reuse.
    for (std::size_t i = used; i < m_LineObjects.size(); ++i) m_LineObjects[i]->SetActive(false);
}

engine::GameObject* ZelOnGUIDebug::NewLine(std::size_t pIndex) {
    // A dark band behind each line keeps it readable over any part of the game.
    engine::GameObject* band =
        UiBuild::Placed("Line" + std::to_string(pIndex), transform(), {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f});
    band->rectTransform()->SetPivot({0.0f, 1.0f});
    UiBuild::AddImage(band, nullptr, {0.0f, 0.0f, 0.0f, 0.55f});
    engine::GameObject* label = UiBuild::Stretched("Text", band->transform());
    label->rectTransform()->SetOffsets({kPadding, 0.0f}, {-kPadding, 0.0f});
    UiBuild::AddText(label, "", 14, {1.0f, 1.0f, 1.0f, 1.0f}, engine::TextAnchor::MiddleLeft);
    return band;
}

void ZelOnGUIDebug::OnDestroy() {
    // After HideLog a new overlay may already be registered when the old one is destroyed; it must
    // stay registered.
    if (m_Instance.Get() == this) m_Instance.Reset();
}
