/*
 * Shows the coin balance, read again on a timer and on the store's refresh event; both go through
 * Refresh, which touches the text only when the number has changed.
 */
#include "game/GameCoinCounter.h"

#include <string>

#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace {
constexpr int kFontSize = 34;
constexpr int kLongFontSize = 26;
constexpr std::size_t kLongDigits = 7;
}  // namespace

void GameCoinCounter::Refresh() {
    m_SinceRefresh = 0;
    const int coins = GameData::Instance().CurCoins();
    // While ValueText is null m_Shown stays as it was, so a later refresh still writes the number.
    if (coins == m_Shown || !ValueText) return;
    m_Shown = coins;
    const std::string text = std::to_string(coins);
    ValueText->SetText(text);
    // 9999999 keeps the large font; 10000000 takes the small one.
    ValueText->SetFontSize(text.size() > kLongDigits ? kLongFontSize : kFontSize);
}

void GameCoinCounter::Start() {
    ZelEvents::refreshStoreItemEvent.Add<&GameCoinCounter::Refresh>(this);
    m_Subscribed = true;
    Refresh();
}

void GameCoinCounter::Update() {
    m_SinceRefresh += engine::Time::deltaTime();
    if (m_SinceRefresh >= RefreshInterval) Refresh();
}

void GameCoinCounter::OnDestroy() {
    if (m_Subscribed) ZelEvents::refreshStoreItemEvent.Remove<&GameCoinCounter::Refresh>(this);
    m_Subscribed = false;
}
