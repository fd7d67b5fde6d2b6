#pragma once

namespace engine {

// GLSL functions the surface shaders share, for a fragment shader to include ahead of its own
// code: toDisplay(vec3) and toDisplay(float), linear light to display values with a soft shoulder
// for highlights (c^(1/2.2) below it), sinTurns(float), the sine of a phase given in turns,
// sinCosTurns(float, out float, out float), its sine and cosine together, and
// sinTurnsCoarse(float), a cheaper sine within 1e-4.
// All are written to cost few instructions per pixel on a software rasteriser, whose general
// power, sine and cosine are long polynomial sequences.
const char* ShadingMathSource();

}  // namespace engine
