#pragma once
#include <optional>
#include <string_view>

namespace engine {

// The named easing curves of tweens: how progress through a tween's time maps to progress
// between its start and end values.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Number of curves in Ease; every value below it is a valid curve.
inline constexpr int EaseCount = int(Ease::InOutBounce) + 1;

// Eased progress for time progress pT (clamped to 0..1): exactly 0 at 0 and 1 at 1; the back
// and elastic curves leave 0..1 in between. An out-of-range curve value eases linearly.
float EaseValue(Ease pEase, float pT);
// The curve's name as written in data, e.g. "OutQuad".
std::string_view EaseName(Ease pEase);
// The curve with that name (exact, case-sensitive), or nothing.
std::optional<Ease> EaseFromName(std::string_view pName);

}  // namespace engine
