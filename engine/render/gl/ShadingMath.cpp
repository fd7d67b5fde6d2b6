/*
 * Keeps a block of GLSL helper functions in one string and hands out a pointer to it. The helpers
 * turn linear light into display values and compute sines of phases given in turns. The text has
 * no version line, no precision statement and no main, so it has to be joined into a shader that
 * supplies them.
 */
#include "engine/render/gl/ShadingMath.h"

namespace engine {

namespace {

const char* kShadingMath = R"(
vec3 toDisplay(vec3 c) {
    // A soft shoulder keeps bright highlights from clipping into flat patches.
    vec3 shoulder = 1.0 - exp(-c * 1.15);
    c = mix(c, shoulder, smoothstep(0.55, 1.6, c));
    // c^(1/2.2) as a polynomial in the fourth root (two square roots): within 0.11 of 255 over
    // the whole range, where the power's logarithm and exponential cost several times more.
    vec3 q = sqrt(sqrt(clamp(c, 0.0, 1.0)));
    return q * (0.0335414 + q * (1.2403639 + q * (-0.4139827 + q * 0.1405054)));
}
// toDisplay for one brightness.
float toDisplay(float c) {
    float shoulder = 1.0 - exp(-c * 1.15);
    c = mix(c, shoulder, smoothstep(0.55, 1.6, c));
    float q = sqrt(sqrt(clamp(c, 0.0, 1.0)));
    return q * (0.0335414 + q * (1.2403639 + q * (-0.4139827 + q * 0.1405054)));
}
// sin(2 pi y), y in turns: one wrap onto a quarter turn and an odd polynomial (within 1e-6),
// a fraction of the driver's general sine; the cosine is sinTurns(y + 0.25).
float sinTurns(float y) {
    float w = 1.0 - 4.0 * abs(fract(y + 0.25) - 0.5);
    float w2 = w * w;
    return w * (1.5707910 + w2 * (-0.6458930 + w2 * (0.0794347 - w2 * 0.0043333)));
}
// The sine and cosine of one phase y in turns from one wrap: the wrap puts the angle at a
// quarter-turn offset w (-1..1) from a zero of the sine, where the cosine is an even polynomial
// in the same w (within 1e-5), its sign set by the half turn the wrap landed in.
void sinCosTurns(float y, out float pSin, out float pCos) {
    float u = fract(y + 0.25);
    float w = 1.0 - 4.0 * abs(u - 0.5);
    float w2 = w * w;
    pSin = w * (1.5707910 + w2 * (-0.6458930 + w2 * (0.0794347 - w2 * 0.0043333)));
    float c = 1.0 + w2 * (-1.2335417 + w2 * (0.2526978 - w2 * 0.0191640));
    pCos = u < 0.5 ? c : -c;
}
// sinTurns within 1e-4, one term shorter: for light patterns whose brightness a step in the
// fourth decimal never reaches.
float sinTurnsCoarse(float y) {
    float w = 1.0 - 4.0 * abs(fract(y + 0.25) - 0.5);
    float w2 = w * w;
    return w * (1.5702400 + w2 * (-0.6417000 + w2 * 0.0714600));
}
)";

}  // namespace

// The pointer refers to static storage: callers may keep it and must not free it.
const char* ShadingMathSource() { return kShadingMath; }

}  // namespace engine
