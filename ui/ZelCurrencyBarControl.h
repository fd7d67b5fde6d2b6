#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

// A currency display that counts towards its value whenever it is added to: every change,
// large or small, takes 1/1.2 s (about 0.83 s) after its effect delay. Bars are found by
// their SelfName, so code that grants or spends a currency reaches the bar on screen through
// AddCurrency without holding it.
//
// Templates build the bar's object inactive, add the component, set SelfName and the other
// fields and then activate it, because the bar registers its name when it wakes.
class ZelCurrencyBarControl : public engine::Component {
public:
    // Highest value a bar counts to.
    static constexpr float kMaxValue = 2147483648.0f;

    // Bars registered by SelfName.
    static inline std::map<std::string, engine::Weak<ZelCurrencyBarControl>> ExistCurrencyBar;

    // The bar's own name, its key in ExistCurrencyBar.
    std::string SelfName;
    // The currency shown ("Gold", "Gem", "Popularity" or another).
    std::string CurrencyName;
    // Show values in the short form (9,999, 12.34K); otherwise as a plain whole number.
    bool UseTextKMStyle = true;
    // The currency icon.
    engine::Weak<engine::Transform> IconTrans;
    // The number.
    engine::Weak<engine::Text> ValueText;
    // Template option kept for templates; nothing reads it.
    bool UseNumberScroll = false;

    // The bar registered as pName, or null.
    static ZelCurrencyBarControl* GetCurrencyBar(const std::string& pName);
    // AddValue on the bar registered as pName; false (with a log line) when there is none.
    static bool AddCurrency(const std::string& pName, float pValue, bool pSave, float pEffectDelay);

    // Moves the target by pValue (kept within 0..kMaxValue) and starts counting towards it
    // pEffectDelay seconds of game time from now; with pSave the change is also recorded.
    void AddValue(float pValue, bool pSave, float pEffectDelay);
    // Shows pValue in ValueText.
    void UpdateText(float pValue);
    // Shows the target value at once, ending any count in progress.
    void Init();

    // The value shown now.
    float CurValue() const { return m_CurValue; }
    // The value being counted towards.
    float ToValue() const { return m_ToValue; }
    // True once this bar is the registered entry for SelfName.
    bool IsRegistered() const { return m_RecordInDic; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool m_RecordInDic = false;
    float m_CurValue = 0;
    float m_ToValue = 0;
    // Units per second; set by AddValue so that every change takes the same time.
    float m_AddSpeed = 200;
    // Game time after which counting runs.
    double m_TimeCount = 0;
};
