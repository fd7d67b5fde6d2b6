#include "ui/ZelCurrencyBarControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/ZelEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"

namespace {

// Every change is counted through in 1 / kCountRate seconds.
constexpr float kCountRate = 1.2f;
// Spends of this currency are counted in storage.
constexpr const char* kCountedSpendCurrency = "Gem";

// pValue rounded to a whole number.
long long Rounded(float pValue) { return std::llround(static_cast<double>(pValue)); }

// pValue rounded, with "," between groups of three digits (1,234,567).
std::string GroupedDigits(float pValue) {
    const long long n = Rounded(pValue);
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    const int len = static_cast<int>(digits.size());
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string NumberText(float pValue) {
    std::ostringstream out;
    out << pValue;
    return out.str();
}

}  // namespace

ZelCurrencyBarControl* ZelCurrencyBarControl::GetCurrencyBar(const std::string& pName) {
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
    if (it != ExistCurrencyBar.end() && (it->second.Get() == this || !it->second.Get())) ExistCurrencyBar.erase(it);
    m_RecordInDic = false;
}

void ZelCurrencyBarControl::Init() {
    m_CurValue = m_ToValue;
    UpdateText(m_CurValue);
}

void ZelCurrencyBarControl::AddValue(float pValue, bool pSave, float pEffectDelay) {
    if (!std::isfinite(pValue)) {
        engine::Log::Warning("ZelCurrencyBarControl [" + SelfName + "]: amount " + NumberText(pValue) + " ignored");
        return;
    }
    m_ToValue = std::clamp(m_ToValue + pValue, 0.0f, kMaxValue);
    m_AddSpeed = std::fabs(m_ToValue - m_CurValue) * kCountRate;
    m_TimeCount = engine::Time::time() + (std::isfinite(pEffectDelay) ? pEffectDelay : 0.0f);
    if (!pSave) return;
    if (ZelEvents::CurrencyValueChangedAc.HasHandlers()) ZelEvents::CurrencyValueChangedAc.Invoke(CurrencyName);
    if (CurrencyName == kCountedSpendCurrency && pValue < 0) {
        const std::string key = "SpendCount_" + CurrencyName;
        // The count holds at its limit instead of wrapping to a negative number.
        const int count = engine::Prefs::GetInt(key, 0);
        engine::Prefs::SetInt(key, count < std::numeric_limits<int>::max() ? std::max(count, 0) + 1 : count);
    }
}

void ZelCurrencyBarControl::Update() {
    if (m_CurValue == m_ToValue || engine::Time::time() <= m_TimeCount) return;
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
    text->SetText(UseTextKMStyle ? GroupedDigits(pValue) : std::to_string(Rounded(pValue)));
}
