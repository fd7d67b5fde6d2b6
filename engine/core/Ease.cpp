/*
 * Turns a curve and a time fraction into an eased fraction, and converts curves to and from their
 * names. EaseValue settles the two ends itself and hands everything between them to the matching
 * tweeny curve through Unit. EaseName and EaseFromName share one name table, indexed by the
 * numeric value of the enum. Nothing here keeps state between calls.
 */
#include "engine/core/Ease.h"

#include <tweeny/easing.h>

#include <array>

namespace engine {
namespace {

// Entries must stand in the same order as the Ease enumerators, because the position is the enum
// value. The array size comes from EaseCount: a surplus name fails to compile, but a missing one
// would just leave an empty entry at the end.
constexpr std::array<std::string_view, EaseCount> kNames = {
    "Linear",    "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",  "InOutQuart", "InQuint",      "OutQuint",  "InOutQuint", "InSine",
    "OutSine",   "InOutSine", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",    "OutBack",    "InOutBack",    "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce", "InOutBounce",
};

// The curves are evaluated on the unit range only: some of the library's curves are wrong for
// other start values, and callers interpolate their own types from the eased fraction.
template <class Curve>
float Unit(const Curve& pCurve, float pT) {
    // With start 0 and end 1 the result is the fraction itself: InQuad at 0.5 gives 0.25, which a
    // caller going from 10 to 20 turns into 12.5.
    return pCurve.run(pT, 0.0f, 1.0f);
}

}  // namespace

// The first test is written as a negated comparison so that NaN, which compares false with
// everything, also returns 0 and never reaches a curve.
float EaseValue(Ease pEase, float pT) {
    // The exponential curves miss 0 and 1 by a little at the ends; pin them exactly.
    if (!(pT > 0.0f)) return 0.0f;
    if (pT >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    switch (pEase) {
        case Ease::Linear: return Unit(E::linear, pT);
        case Ease::InQuad: return Unit(E::quadraticIn, pT);
        case Ease::OutQuad: return Unit(E::quadraticOut, pT);
        case Ease::InOutQuad: return Unit(E::quadraticInOut, pT);
        case Ease::InCubic: return Unit(E::cubicIn, pT);
        case Ease::OutCubic: return Unit(E::cubicOut, pT);
        case Ease::InOutCubic: return Unit(E::cubicInOut, pT);
        case Ease::InQuart: return Unit(E::quarticIn, pT);
        case Ease::OutQuart: return Unit(E::quarticOut, pT);
        case Ease::InOutQuart: return Unit(E::quarticInOut, pT);
        case Ease::InQuint: return Unit(E::quinticIn, pT);
        case Ease::OutQuint: return Unit(E::quinticOut, pT);
        case Ease::InOutQuint: return Unit(E::quinticInOut, pT);
        case Ease::InSine: return Unit(E::sinusoidalIn, pT);
        case Ease::OutSine: return Unit(E::sinusoidalOut, pT);
        case Ease::InOutSine: return Unit(E::sinusoidalInOut, pT);
        case Ease::InExpo: return Unit(E::exponentialIn, pT);
        case Ease::OutExpo: return Unit(E::exponentialOut, pT);
        case Ease::InOutExpo: return Unit(E::exponentialInOut, pT);
        case Ease::InCirc: return Unit(E::circularIn, pT);
        case Ease::OutCirc: return Unit(E::circularOut, pT);
        case Ease::InOutCirc: return Unit(E::circularInOut, pT);
        case Ease::InBack: return Unit(E::backIn, pT);
        case Ease::OutBack: return Unit(E::backOut, pT);
        case Ease::InOutBack: return Unit(E::backInOut, pT);
        case Ease::InElastic: return Unit(E::elasticIn, pT);
        case Ease::OutElastic: return Unit(E::elasticOut, pT);
        case Ease::InOutElastic: return Unit(E::elasticInOut, pT);
        case Ease::InBounce: return Unit(E::bounceIn, pT);
        case Ease::OutBounce: return Unit(E::bounceOut, pT);
        case Ease::InOutBounce: return Unit(E::bounceInOut, pT);
    }
    // Reached only by a value that matches no enumerator, such as an integer cast to Ease;
    // progress then stays linear.
    return pT;
}

std::string_view EaseName(Ease pEase) {
    int i = int(pEase);
    // The bounds test protects the table lookup from cast values. "Unknown" is not in the table,
    // so EaseFromName does not turn it back into a curve.
    if (i < 0 || i >= EaseCount) return "Unknown";
    return kNames[size_t(i)];
}

// The index of the matching entry becomes the curve: "OutQuad" is found at index 2, the value of
// Ease::OutQuad.
std::optional<Ease> EaseFromName(std::string_view pName) {
    for (int i = 0; i < EaseCount; ++i)
        if (kNames[size_t(i)] == pName) return Ease(i);
    return std::nullopt;
}

}  // namespace engine
