#pragma once
#include "engine/core/Component.h"

namespace engine {
class Text;
}

// The main screen's coin counter: shows the player's coins, refreshed when the store says its
// items changed and a few times a second, since paying coins raises no event of its own.
class GameCoinCounter : public engine::Component {
public:
    // Seconds between checks of the balance.
    static constexpr float RefreshInterval = 0.25f;
    // The number, set by the scene builder.
    engine::Text* ValueText = nullptr;

    // The coin count as the counter shows it: whole digits; a smaller font past seven digits
    // keeps the largest balance inside the counter.
    void Refresh();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    float m_SinceRefresh = 0;
    int m_Shown = -1;
    bool m_Subscribed = false;
};
