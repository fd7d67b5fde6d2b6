/*
 * Shows a currency amount that counts up or down to its new value, and books changes in storage.
 * Awake registers the bar under SelfName so that the static AddCurrency can reach it, and Start
 * loads the stored amount. AddValue moves the target at once and saves on request; Update then
 * walks the shown value towards that target. The display can therefore lag behind storage while a
 * count runs.
 */
#include "ui/ZelCurrencyBarControl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

#include "ads/ZelAnalysisManager.h"
#include "app/ZelEvents.h"
#include "data/ZelKeys.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"

namespace {

// Every change is counted through in 1 / kCountRate seconds.
constexpr float kCountRate = 1.2f;
// Spends of this currency are counted in storage.
constexpr const char* kCountedSpendCurrency = "Gem";

std::string NumberText(float pValue) {
    std::ostringstream out;
    out << pValue;
    return out.str();
}

}  // namespace

ZelCurrencyBarControl* ZelCurrencyBarControl::GetCurrencyBar(const std::string& pName) {
    // The registry holds weak handles, so an entry whose bar has been destroyed also gives null.
    auto it = ExistCurrencyBar.find(pName);
    return it == ExistCurrencyBar.end() ? nullptr : it->second.Get();
}

bool ZelCurrencyBarControl::AddCurrency(const std::string& pName, float pValue, bool pSave, float pEffectDelay) {
    ZelCurrencyBarControl* bar = GetCurrencyBar(pName);
    if (!bar) {
        engine::Log::Warning("货币增加失败： " + pName + "   " + NumberText(pValue));
        return false;
    }
    bar->AddValue(pValue, pSave, pEffectDelay);
    return true;
}

void ZelCurrencyBarControl::Awake() {
    ZelCurrencyBarControl* existing = GetCurrencyBar(SelfName);
    // The first live bar keeps the name. A later one still shows its currency but cannot be
    // reached by name, and m_RecordInDic stays false for it.
    if (existing && existing != this) {
        engine::Log::Warning("ZelCurrencyBarControl 已经存在名为[" + SelfName + "]的货币条");
        return;
    }
    ExistCurrencyBar[SelfName] = this;
    m_RecordInDic = true;
}

void ZelCurrencyBarControl::Start() {
    Init();
    ZelEvents::CurrencyForceInitAc.Add<&ZelCurrencyBarControl::Init>(this);
}

void ZelCurrencyBarControl::OnDestroy() {
    ZelEvents::CurrencyForceInitAc.Remove<&ZelCurrencyBarControl::Init>(this);
    if (!m_RecordInDic) return;
    auto it = ExistCurrencyBar.find(SelfName);
    // Erases only this bar's own entry or a dead one, so that a live bar registered under the same
    // name stays reachable.
    if (it != ExistCurrencyBar.end() && (it->second.Get() == this || !it->second.Get())) ExistCurrencyBar.erase(it);
    m_RecordInDic = false;
}

// Sets the shown value and the target together, which ends a running count at once. It also serves
// as the handler of CurrencyForceInitAc.
void ZelCurrencyBarControl::Init() {
    m_ToValue = std::min(ZelKeys::GetCurrency(CurrencyName), kMaxValue);
    m_CurValue = m_ToValue;
    UpdateText(m_CurValue);
}

void ZelCurrencyBarControl::AddValue(float pValue, bool pSave, float pEffectDelay) {
    // A NaN or infinite amount would spread into the target and the stored balance, so it is
    // dropped before either changes.
    if (!std::isfinite(pValue)) {
        engine::Log::Warning("ZelCurrencyBarControl [" + SelfName + "]: amount " + NumberText(pValue) + " ignored");
        return;
    }
    m_ToValue = std::clamp(m_ToValue + pValue, 0.0f, kMaxValue);
    // The speed follows the distance: from 100 to 160 it is 60 × 1.2 = 72 a second, about 0.83 s
    // in all. A change during a count measures again from the value shown at that moment.
    m_AddSpeed = std::fabs(m_ToValue - m_CurValue) * kCountRate;
    m_TimeCount = engine::Time::time() + (std::isfinite(pEffectDelay) ? pEffectDelay : 0.0f);
    if (!pSave) return;
    // The new balance is built from the stored one, not from m_ToValue, because calls without
    // pSave move only the display.
    ZelKeys::SetCurrency(CurrencyName, std::clamp(ZelKeys::GetCurrency(CurrencyName) + pValue, 0.0f, kMaxValue));
    // The lifetime totals both grow: earnings by a gain, spendings by the size of a loss.
    if (pValue > 0) {
        const std::string earned = ZelKeys::GetAllEarnCurrencyKey(CurrencyName);
        ZelKeys::SetCurrency(earned, ZelKeys::GetCurrency(earned) + pValue);
    } else if (pValue < 0) {
        const std::string spent = ZelKeys::GetAllCostCurrencyKey(CurrencyName);
        ZelKeys::SetCurrency(spent, ZelKeys::GetCurrency(spent) - pValue);
    }
    if (ZelEvents::CurrencyValueChangedAc.HasHandlers()) ZelEvents::CurrencyValueChangedAc.Invoke(CurrencyName);
    if (CurrencyName == kCountedSpendCurrency && pValue < 0) {
        const std::string key = ZelKeys::GetSpendCountKey(CurrencyName);
        const int count = std::max(0, engine::Prefs::GetInt(key, 0));
        // A negative stored count restarts from zero, and a full one stays at INT_MAX instead of
        // overflowing.
        engine::Prefs::SetInt(key, count == INT_MAX ? count : count + 1);
        if (ZelAnalysisManager* analysis = ZelAnalysisManager::Instance)
            analysis->SendEventByDic("spend_diamond", {{"Count", std::to_string(engine::Prefs::GetInt(key, 0))}});
    }
}

void ZelCurrencyBarControl::Update() {
    if (m_CurValue == m_ToValue || engine::Time::time() <= m_TimeCount) return;
    // At 72 a second, a frame of 0.02 s moves the number by 1.44.
    const float step = engine::Time::deltaTime() * m_AddSpeed;
    const float left = m_ToValue - m_CurValue;
    // The last step lands exactly on the target, so the count never overshoots or stops short.
    if (std::fabs(left) <= step)
        m_CurValue = m_ToValue;
    else
        m_CurValue += left > 0 ? step : -step;
    UpdateText(m_CurValue);
}

void ZelCurrencyBarControl::UpdateText(float pValue) {
    engine::Text* text = ValueText.Get();
    if (!text) return;
    text->SetText(UseTextKMStyle ? ZelKeys::GetStringStr(pValue) : ZelKeys::GetWholeStr(pValue));
}
