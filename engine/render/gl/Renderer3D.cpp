#include "engine/render/gl/Renderer3D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/FacingOrder.h"
#include "engine/render/gl/FrameHash.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/RenderQueue.h"
#include "engine/render/gl/ShadingMath.h"

namespace engine {

namespace {

// Contact shadows are drawn as soft discs on the ground, one quad each, so their cost follows
// the pixels they cover instead of every ground pixel testing every caster.
constexpr int kMaxShadows = 128;

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uNormalMatrix) * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Lit surfaces. The same surface is drawn many times in one call (every ball on the board, a trim
// on every container): each copy's model and normal matrices and its material's lit values come
// from its instance attributes, so copies in different colours still share the call. A surface
// drawn by itself (a blended one, in its place among the transparent ones) is one copy whose values
// are constant attributes (DrawLitSingle): one program for both. The material values pass to the
// pixels unchanged (flat), as uniforms would.
const char* kMeshInstancedVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aBaseShininess;
layout(location = 11) in vec4 aEmissionGloss;
layout(location = 12) in vec4 aMetallicSpecularRimCoverage;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vBaseShininess;
flat out vec4 vEmissionGloss;
flat out vec4 vMetallicSpecularRimCoverage;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv;
    vBaseShininess = aBaseShininess;
    vEmissionGloss = aEmissionGloss;
    vMetallicSpecularRimCoverage = aMetallicSpecularRimCoverage;
    gl_Position = uViewProj * world;
}
)";

// Shared by every surface shader (after the display conversion and the sine of ShadingMath.h):
// lights and the studio environment that glossy surfaces reflect.
const char* kLightingCommon = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uKeyDir;
uniform vec3 uKeyColor;
uniform vec3 uFillDir;
uniform vec3 uFillColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uRimColor;
uniform vec4 uColor;
uniform vec3 uBase;        // uColor.rgb in linear light (converted once per draw, not per pixel)
uniform vec2 uKeyHeading;  // the key light's direction across the ground, normalised
uniform float uTime;

vec3 surfaceNormal() {
    vec3 n = normalize(vNormal);
    return gl_FrontFacing ? n : -n;
}
vec3 ambient(vec3 n) { return mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5); }
// A bright sky above, a warm floor below and a tall soft box on the key light's side.
vec3 environment(vec3 r) {
    vec3 sky = mix(vec3(0.55, 0.62, 0.7), vec3(1.15, 1.2, 1.3), smoothstep(-0.15, 0.7, r.y));
    vec3 env = mix(uGroundAmbient * 0.8, sky, smoothstep(-0.35, 0.05, r.y));
    vec2 rh = normalize(r.xz + vec2(1e-4));
    float box = smoothstep(0.93, 0.985, dot(uKeyHeading, rh)) * smoothstep(-0.1, 0.25, r.y) * (1.0 - smoothstep(0.85, 0.98, r.y));
    return env + vec3(2.2) * box;
}
// x^shininess as exp2 of the power times the logarithm, the logarithm from its series about 1:
// the highlight is more than nothing only near 1 (shininess is 8 or more), and far from 1 the
// series still gives a power too small to see.
float blinn(vec3 n, vec3 v, vec3 l, float shininess) {
    vec3 h = normalize(l + v);
    float d = 1.0 - max(dot(n, h), 0.0);
    float lnx = -d * (1.0 + d * (0.5 + d * (0.3333333 + d * 0.25)));
    float s = exp2(shininess * 1.4426950 * lnx) * (shininess + 8.0) / 25.0;
    return s * smoothstep(-0.05, 0.15, dot(n, l));
}
// blinn(n, v, l, 6.0) with the sixth power multiplied out.
float broadSheen(vec3 n, vec3 v, vec3 l) {
    vec3 h = normalize(l + v);
    float x = max(dot(n, h), 0.0);
    float x2 = x * x;
    return x2 * x2 * x2 * (14.0 / 25.0) * smoothstep(-0.05, 0.15, dot(n, l));
}
)";

// A lit surface's material values, each copy's own. The coverage is the colour's alpha of a
// blended copy, below zero for an opaque one.
const char* kLitMaterial = R"(
flat in vec4 vBaseShininess;
flat in vec4 vEmissionGloss;
flat in vec4 vMetallicSpecularRimCoverage;
#define uBase vBaseShininess.rgb
#define uShininess vBaseShininess.a
#define uEmission vEmissionGloss.rgb
#define uGloss vEmissionGloss.a
#define uMetallic vMetallicSpecularRimCoverage.x
#define uSpecular vMetallicSpecularRimCoverage.y
#define uRim vMetallicSpecularRimCoverage.z
#define uCoverage vMetallicSpecularRimCoverage.w
)";

const char* kLitFragment = R"(
void main() {
    vec3 n = surfaceNormal();
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 base = uBase;
    float ndv = clamp(dot(n, v), 0.0, 1.0);
    float rim1 = 1.0 - ndv;
    float rim3 = rim1 * rim1 * rim1;
    float key = max((dot(n, uKeyDir) + 0.3) / 1.3, 0.0);
    float fill = max(dot(n, uFillDir), 0.0);
    vec3 diffuse = base * (ambient(n) + uKeyColor * key * 0.95 + uFillColor * fill) * (1.0 - 0.75 * uMetallic);
    float shininess = uShininess;
    vec3 specTint = mix(vec3(1.0), base * 1.4, uMetallic);
    // One sharp highlight from the key light; the fill only adds a broad sheen.
    vec3 highlight = specTint * uSpecular * (uKeyColor * blinn(n, v, uKeyDir, shininess) * 0.35 +
                                        uFillColor * broadSheen(n, v, uFillDir) * 0.05);
    float fresnel = 0.04 + 0.96 * rim3 * rim1 * rim1;
    vec3 env = environment(reflect(-v, n)) * mix(vec3(1.0), base, uMetallic);
    vec3 reflection = env * mix(0.05, 0.85, uMetallic + (1.0 - uMetallic) * fresnel) * uGloss;
    vec3 rim = uRimColor * uRim * rim3 * (0.4 + 0.6 * clamp(n.y + 0.5, 0.0, 1.0));
    // Both sides of a branch run for every pixel here, so the two kinds share one conversion: an
    // opaque surface converts its whole colour, a blended one its body (its highlight is added
    // apart, as light).
    bool blended = uCoverage >= 0.0;
    vec3 own = diffuse + reflection + rim + uEmission;
    vec3 shown = toDisplay(blended ? own : own + highlight);
    if (blended) {
        float a = uCoverage;
        float glint = clamp(dot(highlight, vec3(0.333)), 0.0, 1.0);
        fragColor = vec4(shown * a + toDisplay(highlight), clamp(a + glint, 0.0, 1.0));
    } else {
        fragColor = vec4(shown, 1.0);
    }
}
)";

// Glass. A glass mesh may be one wall only, its inner side left to the shader (the material's
// "_InnerWall": the ratio of the outer to the inner radius, 1 for flat parallel walls; the mesh's
// u coordinate says where an inner side lies behind the surface). Each pixel then shades the
// surface drawn and the inner side the same ray crosses: the inner side's angle to the view comes
// from where the ray meets the smaller radius, so its bright edge sits inside the outer one (the
// wall's thickness at the rim) and vanishes where the ray passes through the wall only. Half the
// layers a pixel shades, for the same picture.
const char* kGlassFragment = R"(
uniform float uGloss;
uniform float uShininess;
uniform float uSpecular;
uniform float uRim;
uniform float uInnerWall;  // outer over inner radius; 0: the mesh has its inner side
uniform mat4 uModel;
// toDisplay's curve with the power taken from a square root and a polynomial (within 1.6 of 255
// at the darkest, far less above a tenth): glass weighs its body by its small coverage, and the
// power was most of the glass's cost per pixel.
vec3 glassDisplay(vec3 c) {
    vec3 shoulder = 1.0 - exp(-c * 1.15);
    c = mix(c, shoulder, smoothstep(0.55, 1.6, c));
    vec3 s = sqrt(clamp(c, 0.0, 1.0));
    return s * (1.2063922 + s * (-0.3505481 + s * 0.1459477));
}
// blinn() for the glass's sharp highlights: x^s as exp2(s log2 x) with the logarithm from its
// series about 1, where a highlight this sharp lives (below x = 0.9 it is nothing either way).
float glassBlinn(vec3 n, vec3 v, vec3 l) {
    vec3 h = normalize(l + v);
    float d = 1.0 - max(dot(n, h), 0.0);
    float lnx = -d * (1.0 + d * (0.5 + d * 0.3333333));
    return exp2(uShininess * 1.4426950 * lnx) * (uShininess + 8.0) / 25.0 * smoothstep(-0.05, 0.15, dot(n, l));
}
void main() {
    vec3 n = surfaceNormal();
    vec3 v = normalize(uCameraPos - vWorld);
    float ndv = clamp(abs(dot(n, v)), 0.0, 1.0);
    vec3 tint = uBase;
    float edge1 = 1.0 - ndv;
    float edge = edge1 * edge1 * edge1;
    float back = gl_FrontFacing ? 1.0 : 0.5;
    float alpha = clamp(uColor.a * 0.3 + edge * uRim, 0.0, 0.8) * back;
    vec3 lit = tint * (ambient(n) * 0.8 + uKeyColor * max(dot(n, uKeyDir), 0.0) * 0.3);
    vec3 rimTint = tint * uRimColor * 0.4;
    vec3 body = lit + rimTint * edge;
    vec3 highlight = uSpecular * (uKeyColor * glassBlinn(n, v, uKeyDir) * 0.5 + uFillColor * glassBlinn(n, v, uFillDir) * 0.4);
    // Highlights add light as display values: small reflections stay small.
    vec3 envTint = environment(reflect(-v, n)) * tint * uGloss;
    vec3 light = clamp(highlight + envTint * (0.015 + 0.35 * edge), 0.0, 1.0) * back;
    float lightAlpha = clamp(dot(light, vec3(0.3)), 0.0, 1.0);
    vec4 own = vec4(glassDisplay(body) * alpha + light, clamp(alpha + lightAlpha * 0.6, 0.0, 1.0));
    if (uInnerWall <= 0.0) {
        fragColor = own;
        return;
    }
    // The inner side: behind the near wall, in front of the far wall, facing the other way.
    // Around the axis the ray meets the inner radius at a steeper angle: its sideways part
    // (along the wall's circumference) grows by the radius ratio.
    vec3 around = cross(normalize(uModel[1].xyz), n);
    float side = dot(v, around);
    float ndv2sq = ndv * ndv - (uInnerWall * uInnerWall - 1.0) * side * side;
    float present = vUv.x * step(0.0, ndv2sq);
    float e2 = 1.0 - sqrt(max(ndv2sq, 0.0));
    float edge2 = e2 * e2 * e2;
    float back2 = 1.5 - back;
    float alpha2 = clamp(uColor.a * 0.3 + edge2 * uRim, 0.0, 0.8) * back2;
    vec3 light2 = clamp(highlight + envTint * (0.015 + 0.35 * edge2), 0.0, 1.0) * back2;
    float lightAlpha2 = clamp(dot(light2, vec3(0.3)), 0.0, 1.0);
    vec4 inner = vec4(glassDisplay(lit + rimTint * edge2) * alpha2 + light2, clamp(alpha2 + lightAlpha2 * 0.6, 0.0, 1.0)) * present;
    // Nearer over farther: the near wall over the inner side behind it, the inner side over
    // the far wall.
    vec4 nearer = gl_FrontFacing ? own : inner;
    vec4 farther = gl_FrontFacing ? inner : own;
    fragColor = nearer + farther * (1.0 - nearer.a);
}
)";

const char* kWaterFragment = R"(
uniform float uWaveSpeed;
uniform float uWaveScale;
uniform float uWaveHeight;
uniform float uSparkle;
uniform vec3 uKeyDisplay;    // the key light's colour as a display value
uniform vec3 uDeepColor;     // linear
uniform vec3 uCausticColor;  // linear
uniform vec4 uShore;  // centre x, z and half sizes of the ground footprint (0 size: none)
uniform float uDrift;  // strength of the slow light drifting over the water beyond the ground
// When the water is drawn before the camera's background (uOverBackground 1), it blends that
// background's colour in itself and covers the pixel: the background then skips its pixels.
uniform float uOverBackground;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uGlow;
uniform float uAspect;
uniform vec2 uBackgroundScale;  // frame pixels to the background's coordinates
// The drifting patches' centres (x, z) and falloff, moved on the CPU: the same for every pixel.
uniform vec3 uDriftPatch0;
uniform vec3 uDriftPatch1;
uniform vec3 uDriftPatch2;
const float kTurn = 0.15915494;  // radians to turns
float driftPatch(vec3 pPatch) {
    vec2 d = vWorld.xz - pPatch.xy;
    return exp(dot(d, d) * pPatch.z);
}

void waves(vec2 p, float t, out vec2 slope, out float crest) {
    slope = vec2(0.0);
    crest = 0.0;
    const vec2 dirs[5] = vec2[5](vec2(0.8, 0.6), vec2(-0.6, 0.8), vec2(0.2, -1.0), vec2(-0.9, -0.45), vec2(0.95, -0.3));
    const float freqs[5] = float[5](0.55, 0.9, 1.6, 2.7, 4.1);
    const float amps[5] = float[5](0.5, 0.32, 0.18, 0.1, 0.06);
    const float speeds[5] = float[5](0.9, 1.2, 1.7, 2.3, 3.1);
    // Each wave's phase in turns; its sine and cosine come from the one wrap of that phase.
    for (int i = 0; i < 5; ++i) {
        float phase = (dot(dirs[i], p) * freqs[i] + t * speeds[i]) * kTurn;
        float s, c;
        sinCosTurns(phase, s, c);
        slope += dirs[i] * freqs[i] * amps[i] * c;
        crest += amps[i] * s;
    }
}

void main() {
    vec2 p = vWorld.xz * 0.6 * uWaveScale;
    float t = uTime * uWaveSpeed;
    vec2 slope;
    float crest;
    waves(p, t, slope, crest);
    vec3 n = normalize(vec3(-slope.x * 0.22 * uWaveHeight, 1.0, -slope.y * 0.22 * uWaveHeight));
    vec3 v = normalize(uCameraPos - vWorld);
    float ndv = clamp(dot(n, v), 0.0, 1.0);

    // Distance outside the ground's footprint: shallow near the shore, deep farther out.
    float shore = 40.0;
    if (uShore.z > 0.0) {
        vec2 d = abs(vWorld.xz - uShore.xy) - uShore.zw;
        shore = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
    }
    float deepness = smoothstep(0.0, 9.0, shore);
    vec3 shallow = uBase * 1.15 + vec3(0.04, 0.06, 0.06);
    vec3 deep = uDeepColor;
    vec3 body = mix(shallow, deep, deepness);
    body *= 0.78 + 0.3 * (0.5 + 0.5 * crest);
    body *= ambient(n) * 0.7 + uKeyColor * max(dot(n, uKeyDir), 0.0) * 0.55;

    // Shimmering light lines where waves focus the sun.
    vec2 q = vWorld.xz * 2.1 * uWaveScale + slope * 0.8;
    float lines = sinTurnsCoarse((q.x + t * 1.3) * kTurn) + sinTurnsCoarse((q.y * 1.1 - t * 1.1) * kTurn) +
                  sinTurnsCoarse(((q.x + q.y) * 0.7 + t * 0.9) * kTurn);
    float focus = 1.0 - clamp(abs(lines) * 0.55, 0.0, 1.0);
    float focus3 = focus * focus * focus;
    float caustic = focus3 * focus3 * (1.0 - 0.6 * deepness);
    body += uCausticColor * caustic * 0.18;

    // Calm light beyond the ground's far edge: broad soft patches wandering across and wide
    // slanted rays sliding along, slow enough to read as a mood, on the waves' clock.
    if (uDrift > 0.0) {
        float farEdge = uShore.z > 0.0 ? uShore.y + uShore.w : 0.0;
        float beyond = smoothstep(farEdge + 1.0, farEdge + 9.0, vWorld.z);
        float patches = driftPatch(uDriftPatch0) + driftPatch(uDriftPatch1) + driftPatch(uDriftPatch2);
        float ray = dot(vWorld.xz, vec2(0.8, 0.6)) * 0.3 + uTime * 0.1;
        float crestRay = 0.5 + 0.5 * sinTurnsCoarse(ray * kTurn);
        float crestRay2 = crestRay * crestRay;
        float rays = crestRay * crestRay2 * crestRay2 * (0.55 + 0.45 * sinTurnsCoarse((ray * 0.37 - uTime * 0.04) * kTurn));
        body += vec3(1.0, 0.9, 0.7) * (patches * 0.13 + rays * 0.1) * uDrift * beyond;
    }

    // A bright rim of foam hugging the ground.
    float foamNoise = 0.5 + 0.5 * sinTurnsCoarse((vWorld.x * 5.0 + t * 2.0) * kTurn) * sinTurnsCoarse((vWorld.z * 4.3 - t * 1.7) * kTurn);
    float foam = (1.0 - smoothstep(0.0, 0.6 + 0.35 * foamNoise, shore)) * step(-0.2, shore) * 0.8;

    float edge = 1.0 - ndv;
    float edge2 = edge * edge;
    float fresnel = 0.04 + 0.96 * edge2 * edge2 * edge;
    vec3 reflection = environment(reflect(-v, n)) * mix(vec3(1.0), shallow, 0.5) * (0.03 + 0.6 * fresnel);
    vec3 h = normalize(uKeyDir + v);
    // Both highlights raise the same cosine to a power: one logarithm serves the two, taken from
    // its series about 1 (where either highlight is more than nothing), in base 2.
    float d = 1.0 - max(dot(n, h), 0.0);
    float logNdh = -1.4426950 * d * (1.0 + d * (0.5 + d * 0.3333333));
    float glint = exp2(logNdh * 3000.0) * 1.4 * uSparkle * smoothstep(0.2, 0.6, crest);
    glint += exp2(logNdh * 80.0) * 0.12 * uSparkle;

    vec3 color = mix(body + reflection, vec3(1.0), foam);
    float alpha = clamp(mix(uColor.a, 1.0, 0.5 + 0.5 * max(deepness, fresnel)) + foam, 0.0, 1.0);
    // The glints are the key light's colour at one brightness: that brightness is converted for
    // display and tinted by the key colour's display value (the same as converting the colour,
    // but where a glint is bright enough to clip).
    vec3 light = toDisplay(glint) * uKeyDisplay;
    vec4 water = vec4(toDisplay(color) * alpha + light, clamp(alpha + dot(light, vec3(0.3)), 0.0, 1.0));
    // As the frame would have held it: clamped and in whole 8-bit steps.
    vec3 behind = background(gl_FragCoord.xy * uBackgroundScale, uTop, uBottom, uGlow, uAspect);
    behind = floor(clamp(behind, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
    fragColor = vec4(water.rgb + behind * (1.0 - water.a) * uOverBackground, mix(water.a, 1.0, uOverBackground));
}
)";

const char* kGroundFragment = R"(
uniform float uVignette;
uniform vec4 uExtent;       // centre x, z and half sizes of this ground
vec4 ground() {
    vec3 n = surfaceNormal();
    vec3 base = uBase;
    float key = max((dot(n, uKeyDir) + 0.5) / 1.5, 0.0);
    vec3 light = ambient(n) * 0.9 + uKeyColor * key * 0.75 + uFillColor * max(dot(n, uFillDir), 0.0) * 0.5;
    vec3 color = base * light;
    vec2 q = (vWorld.xz - uExtent.xy) / max(uExtent.zw, vec2(1e-3));
    float vignette = smoothstep(0.35, 1.35, length(q));
    color *= 1.0 - vignette * uVignette;
    // A light lip along the top edge reads as a rounded bevel.
    float edge = smoothstep(0.9, 1.0, max(abs(q.x), abs(q.y))) * step(0.5, n.y);
    color += base * edge * 0.12;
    return vec4(toDisplay(color), 1.0);
}
)";

// The camera's background at pUv (0..1 over the frame): a soft vertical gradient and a glow.
const char* kBackgroundCommon = R"(
vec3 background(vec2 pUv, vec3 pTop, vec3 pBottom, vec3 pGlow, float pAspect) {
    vec3 c = mix(pBottom, pTop, smoothstep(0.0, 1.0, pUv.y));
    vec2 d = vec2((pUv.x - 0.5) * pAspect, pUv.y - 0.78);
    c += pGlow * exp(-dot(d, d) * 3.5);
    // A whisper of noise keeps the gradient from banding: an integer hash of the pixel, cheaper
    // per pixel than a sine-based one.
    uvec2 q = uvec2(gl_FragCoord.xy);
    uint h = (q.x * 0x8DA6B343u) ^ (q.y * 0xD8163841u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    float n = float(h >> 8) * (1.0 / 16777216.0);
    return c + (n - 0.5) / 255.0;
}
)";

// The plain kinds and the ground share one program (a program costs the driver its memory
// whatever its size): uPlain picks the camera's background (0), a flat-coloured surface (1), the
// contact shadows (2) or the ground (3, lit, its vignette and lip).
// - The background: one triangle over the frame at the far plane; drawn after the opaque surfaces,
//   it only fills what they left empty.
// - A flat-coloured surface: a mesh in its own colour, no light.
// - Contact shadows: one quad per shadow lying on the ground top, darkening what is under it by
//   multiplying the displayed colour.
const char* kPlainVertex = R"(
layout(location = 0) in vec3 aPosition;
// A mesh's normal (x, y, z), or a contact shadow's centre x, z, radius, darkness (0..1).
layout(location = 1) in vec4 aNormalOrShadow;
layout(location = 2) in vec2 aUv;
uniform int uPlain;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vShadow;
void main() {
    vShadow = aNormalOrShadow;
    vNormal = mat3(uNormalMatrix) * aNormalOrShadow.xyz;
    if (uPlain == 0) {
        vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
        vUv = p * 0.5;
        vWorld = vec3(0.0);
        gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
    } else {
        vUv = uPlain == 3 ? aUv : vec2(0.0);
        vec4 world = uPlain == 2 ? vec4(aPosition, 1.0) : uModel * vec4(aPosition, 1.0);
        vWorld = world.xyz;
        gl_Position = uViewProj * world;
    }
}
)";

// Every pixel works out all four (both sides of a branch run here): the three plain kinds are a
// few operations each, the ground's light a few more.
const char* kPlainFragment = R"(
flat in vec4 vShadow;
uniform int uPlain;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uGlow;
uniform float uAspect;
uniform float uBlended;
void main() {
    vec4 backdrop = vec4(background(vUv, uTop, uBottom, uGlow, uAspect), 1.0);
    vec3 c = uColor.rgb;
    vec4 flatColor = uBlended > 0.5 ? vec4(c * uColor.a, uColor.a) : vec4(c, 1.0);
    float d = length(vWorld.xz - vShadow.xy) / max(vShadow.z, 1e-6);
    float core = 1.0 - smoothstep(0.15, 1.25, d);
    float shadow = vShadow.w * core * core * (3.0 - 2.0 * core);
    // The ground is lit in linear light; the frame holds display values.
    vec4 darken = vec4(vec3(pow(1.0 - shadow, 1.0 / 2.2)), 1.0);
    vec4 plain = uPlain == 0 ? backdrop : (uPlain == 1 ? flatColor : darken);
    fragColor = uPlain == 3 ? ground() : plain;
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSize;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = aCenter + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aSize * 0.5;
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uColor;
uniform float uAdditive;
uniform float uSparkle;
void main() {
    float d = length(vCorner);
    if (d > 1.0) discard;
    float core = 1.0 - smoothstep(0.0, 0.55, d);
    float halo = exp(-d * d * 5.0) * (1.0 - d);
    vec2 a = abs(vCorner);
    float flare = (max(0.0, 1.0 - a.x * 9.0) * (1.0 - a.y) + max(0.0, 1.0 - a.y * 9.0) * (1.0 - a.x)) * uSparkle;
    float shape = clamp(core * 0.9 + halo * 0.8 + flare * 0.7, 0.0, 1.0);
    vec4 tint = vColor * uColor;
    float alpha = tint.a * shape;
    vec3 rgb = mix(tint.rgb, vec3(1.0), core * core * core * 0.35);
    fragColor = vec4(rgb * alpha, alpha * (1.0 - uAdditive));
}
)";

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei indexCount = 0;
};

struct ParticleVertex {
    float center[3];
    float corner[2];
    float color[4];
    float size;
};

enum class Program { Lit, Glass, Water, Plain, Particle, Count };

// One copy of a lit surface: its model matrix and the normal matrix (columns), and its material's
// lit values as the lit shader reads them (the coverage below zero: opaque).
struct InstanceData {
    float model[16];
    float normal[9];
    float baseShininess[4];
    float emissionGloss[4];
    float metallicSpecularRimCoverage[4];
};

// A run of opaque lit items sharing a mesh (in any materials), drawn in one instanced call.
struct InstanceGroup {
    std::size_t first = 0;  // into RendererState::instanceOrder
    std::size_t count = 0;
};

struct ShadowVertex {
    float position[3];
    float shadow[4];
};

struct FrameView {
    Matrix4 viewProj{1.0f};
    Matrix4 view{1.0f};
    Vector3 cameraPos{0.0f};
    Vector3 cameraRight{1, 0, 0};
    Vector3 cameraUp{0, 1, 0};
};

struct RendererState {
    bool installed = false;
    bool built = false;
    GlProgram programs[int(Program::Count)];
    bool tried[int(Program::Count)] = {};
    MeshCache<GpuMesh> meshes;
    GLuint emptyVao = 0;
    GLuint particleVao = 0;
    GLuint particleVbo = 0;
    size_t particleCapacity = 0;
    GLuint shadowVao = 0;
    GLuint shadowVbo = 0;
    size_t shadowCapacity = 0;
    std::vector<ShadowVertex> shadowScratch;
    std::vector<ParticleVertex> particleScratch;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    std::vector<InstanceData> instanceScratch;
    std::vector<std::size_t> instanceOrder;   // opaque item indices, grouped
    std::vector<InstanceGroup> instanceGroups;
    std::vector<std::size_t> singles;         // opaque items drawn one by one
    // This camera's glass, each item's triangles far side first (see OrderGlass): one index
    // buffer for the frame, and where each blended item's run starts in it.
    GLuint glassIbo = 0;
    size_t glassIboCapacity = 0;
    std::vector<std::uint32_t> glassIndices;
    std::vector<std::size_t> glassFirst;
    // This frame's cameras, particle systems and one queue per camera, made by the prepare
    // step and kept (with their storage) from frame to frame.
    std::vector<Camera*> cameras;
    std::vector<ParticleSystem*> systems;
    std::vector<GameObject*> objects;
    std::vector<ContactShadow> mergedShadows;
    std::vector<RenderQueue> queues;
    Renderer3D::Lighting lighting;
    int drawCalls = 0;
    const GlProgram* current = nullptr;
    FrameView frame;
    std::vector<ContactShadow> shadows;
    Vector4 groundExtent{0.0f};
    std::vector<std::string> warnedMeshes;
    // While the first camera's water is drawn ahead of its background: that background's colour.
    bool waterOverBackground = false;
    Color backdrop{0, 0, 0, 1};
    // Warm-up: the next surface to draw, and the triangle and material it is drawn with.
    int warmNext = 0;
    std::shared_ptr<Mesh> warmMesh;
    Material warmMaterial{"warm-up"};
    // A second triangle drawn as many instanced batches, each in a material of its own.
    std::shared_ptr<Mesh> warmBatchMesh;
    std::vector<Material> warmBatchMaterials;
    // What the frame last drawn showed (one entry per surface and per shadow disc), the view it
    // was seen with and the ambient time; and the same for the frame being prepared. Compared,
    // they tell the device which parts of the picture changed.
    std::vector<RenderQueue::Shown> shown;
    std::vector<RenderQueue::Shown> showing;
    std::uint64_t shownView = 0;
    std::uint64_t showingView = 0;
    bool shownValid = false;
    bool showingValid = false;
    std::vector<ContactShadow> showingCasts;
    std::vector<ContactShadow> showingShadows;
    std::vector<Vector4> changedBoxes;
    // This frame's opaque items that touch the tiles drawn again.
    std::vector<DrawItem> redrawnOpaque;
};

RendererState& S() {
    static RendererState state;
    return state;
}

struct Source {
    Program id;
    const char* name;
    const char* vertex;
    std::string fragment;
};

const Source& SourceOf(Program pProgram) {
    static const std::string common = std::string(ShadingMathSource()) + kLightingCommon;
    static const Source sources[] = {
        {Program::Lit, "lit", kMeshInstancedVertex, common + kLitMaterial + kLitFragment},
        {Program::Glass, "glass", kMeshVertex, common + kGlassFragment},
        {Program::Water, "water", kMeshVertex, common + kBackgroundCommon + kWaterFragment},
        {Program::Plain, "plain", kPlainVertex, common + kBackgroundCommon + kGroundFragment + kPlainFragment},
        {Program::Particle, "particle", kParticleVertex, kParticleFragment},
    };
    return sources[int(pProgram)];
}

// A program is built (or loaded from the program cache) the first time something is drawn with
// it, so a scene pays only for the kinds of surface it shows. One that fails is logged once and
// its surfaces are not drawn.
GlProgram& P(Program pProgram) {
    RendererState& s = S();
    GlProgram& program = s.programs[int(pProgram)];
    if (!s.tried[int(pProgram)]) {
        s.tried[int(pProgram)] = true;
        const Source& src = SourceOf(pProgram);
        if (!program.Build(src.name, src.vertex, src.fragment))
            Log::Error(std::string("3D drawing of ") + src.name + " surfaces is off: its shader did not build");
    }
    return program;
}

void BuildBuffers() {
    RendererState& s = S();
    glGenVertexArrays(1, &s.emptyVao);
    glGenVertexArrays(1, &s.particleVao);
    glGenBuffers(1, &s.particleVbo);
    glBindVertexArray(s.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
    auto attrib = [](GLuint pIndex, GLint pSize, size_t pOffset) {
        glEnableVertexAttribArray(pIndex);
        glVertexAttribPointer(pIndex, pSize, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              reinterpret_cast<const void*>(pOffset));
    };
    attrib(0, 3, offsetof(ParticleVertex, center));
    attrib(1, 2, offsetof(ParticleVertex, corner));
    attrib(2, 4, offsetof(ParticleVertex, color));
    attrib(3, 1, offsetof(ParticleVertex, size));
    glGenVertexArrays(1, &s.shadowVao);
    glGenBuffers(1, &s.shadowVbo);
    glBindVertexArray(s.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.shadowVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                          reinterpret_cast<const void*>(offsetof(ShadowVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                          reinterpret_cast<const void*>(offsetof(ShadowVertex, shadow)));
    glGenBuffers(1, &s.instanceVbo);
    glGenBuffers(1, &s.glassIbo);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ReleaseMesh(GpuMesh& pMesh) {
    if (pMesh.vao) glDeleteVertexArrays(1, &pMesh.vao);
    if (pMesh.vbo) glDeleteBuffers(1, &pMesh.vbo);
    if (pMesh.ibo) glDeleteBuffers(1, &pMesh.ibo);
    pMesh = {};
}

void ReleaseAll() {
    RendererState& s = S();
    s.meshes.Clear(ReleaseMesh);
    for (GlProgram& p : s.programs) p.Release();
    std::fill(std::begin(s.tried), std::end(s.tried), false);
    if (s.emptyVao) glDeleteVertexArrays(1, &s.emptyVao);
    if (s.particleVao) glDeleteVertexArrays(1, &s.particleVao);
    if (s.particleVbo) glDeleteBuffers(1, &s.particleVbo);
    if (s.shadowVao) glDeleteVertexArrays(1, &s.shadowVao);
    if (s.shadowVbo) glDeleteBuffers(1, &s.shadowVbo);
    if (s.instanceVbo) glDeleteBuffers(1, &s.instanceVbo);
    if (s.glassIbo) glDeleteBuffers(1, &s.glassIbo);
    s.emptyVao = s.particleVao = s.particleVbo = s.shadowVao = s.shadowVbo = s.instanceVbo = s.glassIbo = 0;
    s.particleCapacity = s.shadowCapacity = s.instanceCapacity = s.glassIboCapacity = 0;
    s.built = false;
    s.current = nullptr;
    s.warmMesh.reset();
    s.warmBatchMesh.reset();
}

GpuMesh Upload(const Mesh& pMesh) {
    GpuMesh gpu;
    std::string why;
    if (!pMesh.IsValid(&why)) {
        auto& warned = S().warnedMeshes;
        if (std::find(warned.begin(), warned.end(), pMesh.name) == warned.end()) {
            warned.push_back(pMesh.name);
            Log::Warning("mesh " + pMesh.name + " is not drawn: " + why);
        }
        return gpu;
    }
    std::vector<float> data;
    data.reserve(pMesh.vertices.size() * 8);
    for (size_t i = 0; i < pMesh.vertices.size(); ++i) {
        Vector3 p = pMesh.vertices[i];
        Vector3 n = i < pMesh.normals.size() ? pMesh.normals[i] : Vector3(0, 1, 0);
        Vector2 uv = i < pMesh.uvs.size() ? pMesh.uvs[i] : Vector2(0);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(pMesh.indices.size() * sizeof(std::uint32_t)), pMesh.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gpu.indexCount = GLsizei(pMesh.indices.size());
    return gpu;
}

Vector3 Rgb(Color pColor) { return {pColor.r, pColor.g, pColor.b}; }

// Makes pProgram current and gives it this frame's camera, lights and time.
const GlProgram& UseProgram(Program pProgram) {
    RendererState& s = S();
    const GlProgram& p = P(pProgram);
    if (s.current == &p) return p;
    s.current = &p;
    p.Use();
    const Renderer3D::Lighting& l = s.lighting;
    p.SetMat4("uViewProj", s.frame.viewProj);
    p.SetVec3("uCameraPos", s.frame.cameraPos);
    p.SetVec3("uCameraRight", s.frame.cameraRight);
    p.SetVec3("uCameraUp", s.frame.cameraUp);
    Vector3 key = glm::normalize(l.keyDirection);
    p.SetVec3("uKeyDir", key);
    p.SetVec2("uKeyHeading", glm::normalize(Vector2(key.x, key.z) + Vector2(1e-4f)));
    p.SetVec3("uKeyColor", l.keyColor);
    p.SetVec3("uFillDir", glm::normalize(l.fillDirection));
    p.SetVec3("uFillColor", l.fillColor);
    p.SetVec3("uSkyAmbient", l.skyAmbient);
    p.SetVec3("uGroundAmbient", l.groundAmbient);
    p.SetVec3("uRimColor", l.rimColor);
    p.SetFloat("uTime", GlDevice::Seconds());
    return p;
}

Program ProgramFor(ShadingKind pShading) {
    switch (pShading) {
        case ShadingKind::Lit:
        case ShadingKind::Transparent:
            return Program::Lit;
        case ShadingKind::Glass:
            return Program::Glass;
        case ShadingKind::Water:
            return Program::Water;
        case ShadingKind::Ground:
        case ShadingKind::Unlit:
            return Program::Plain;
        case ShadingKind::Particle:
            return Program::Particle;
    }
    return Program::Lit;
}

// Display colour to linear light, as the shaders light in linear light.
float ToLinear(float pChannel) { return std::pow(std::max(pChannel, 0.0f), 2.2f); }
Vector3 ToLinear(Vector3 pColor) { return {ToLinear(pColor.x), ToLinear(pColor.y), ToLinear(pColor.z)}; }

// The background's gradient and glow for a camera's colour, as its shaders read them.
void SetBackgroundUniforms(const GlProgram& pProgram, Color pColor) {
    Vector3 c = Rgb(pColor);
    pProgram.SetVec3("uTop", glm::mix(c, Vector3(1.0f), 0.42f));
    pProgram.SetVec3("uBottom", c * Vector3(0.86f, 0.9f, 0.97f));
    pProgram.SetVec3("uGlow", Vector3(0.12f, 0.11f, 0.08f));
    pProgram.SetFloat("uAspect", GlDevice::Height() > 0 ? float(GlDevice::Width()) / float(GlDevice::Height()) : 1.0f);
}

// A material's values as the lit and glass shaders read them.
struct SurfaceValues {
    Vector3 base;  // the colour in linear light
    float gloss;
    float shininess;
    float metallic;
    float specular;
    float rim;
    Vector3 emission;
};

SurfaceValues SurfaceValuesOf(const Material& pMaterial) {
    bool glass = pMaterial.shading() == ShadingKind::Glass;
    SurfaceValues v;
    v.base = ToLinear(Rgb(pMaterial.color()));
    v.gloss = std::clamp(pMaterial.GetFloat("_Glossiness", glass ? 0.95f : 0.8f), 0.0f, 1.0f);
    // Glass keeps tighter highlights than lit surfaces of the same gloss.
    v.shininess = glass ? std::exp2(4.0f + 6.0f * v.gloss) : std::exp2(3.0f + 6.5f * v.gloss);
    v.metallic = std::clamp(pMaterial.GetFloat("_Metallic", 0.0f), 0.0f, 1.0f);
    v.specular = std::max(0.0f, pMaterial.GetFloat("_Specular", 1.0f));
    v.rim = std::max(0.0f, pMaterial.GetFloat("_RimStrength", glass ? 0.6f : 0.35f));
    v.emission = Rgb(pMaterial.GetColor("_EmissionColor", Color{0, 0, 0, 1}));
    return v;
}

void SetMaterialUniforms(const GlProgram& pProgram, const Material& pMaterial, bool pBlended) {
    ShadingKind kind = pMaterial.shading();
    bool glass = kind == ShadingKind::Glass;
    const SurfaceValues v = SurfaceValuesOf(pMaterial);
    pProgram.SetColor("uColor", pMaterial.color());
    pProgram.SetVec3("uBase", v.base);
    pProgram.SetFloat("uBlended", pBlended ? 1.0f : 0.0f);
    pProgram.SetFloat("uGloss", v.gloss);
    pProgram.SetFloat("uShininess", v.shininess);
    pProgram.SetFloat("uMetallic", v.metallic);
    pProgram.SetFloat("uSpecular", v.specular);
    pProgram.SetFloat("uRim", v.rim);
    pProgram.SetVec3("uEmission", v.emission);
    if (glass) pProgram.SetFloat("uInnerWall", std::max(0.0f, pMaterial.GetFloat("_InnerWall", 0.0f)));
    if (kind == ShadingKind::Water) {
        Color c = pMaterial.color();
        // Deeper water: darker and more saturated than the shallows.
        auto deepen = [](float pChannel) { return pChannel * (0.3f + 0.5f * pChannel); };
        Color deepFallback{deepen(c.r), deepen(c.g), deepen(c.b), 1};
        pProgram.SetFloat("uWaveSpeed", pMaterial.GetFloat("_WaveSpeed", 1.0f));
        pProgram.SetFloat("uWaveScale", std::max(0.01f, pMaterial.GetFloat("_WaveScale", 1.0f)));
        pProgram.SetFloat("uWaveHeight", pMaterial.GetFloat("_WaveHeight", 1.0f));
        pProgram.SetFloat("uSparkle", pMaterial.GetFloat("_Sparkle", 1.0f));
        const Vector3& key = S().lighting.keyColor;
        pProgram.SetVec3("uKeyDisplay", Vector3(std::pow(std::max(key.x, 0.0f), 1.0f / 2.2f),
                                                std::pow(std::max(key.y, 0.0f), 1.0f / 2.2f),
                                                std::pow(std::max(key.z, 0.0f), 1.0f / 2.2f)));
        pProgram.SetVec3("uDeepColor", ToLinear(Rgb(pMaterial.GetColor("_DeepColor", deepFallback))));
        pProgram.SetVec3("uCausticColor", ToLinear(Rgb(c) + Vector3(0.35f)));
        const Vector4& g = S().groundExtent;
        pProgram.SetVec4("uShore", g);
        const RendererState& s = S();
        pProgram.SetFloat("uOverBackground", s.waterOverBackground ? 1.0f : 0.0f);
        if (s.waterOverBackground) {
            SetBackgroundUniforms(pProgram, s.backdrop);
            // The background's triangle maps 0..1 over twice the frame (its corners lie at
            // -1 and 3 in clip space), so a pixel's coordinate is half its share of the frame.
            pProgram.SetVec2("uBackgroundScale", Vector2(0.5f / float(std::max(1, GlDevice::Width())),
                                                         0.5f / float(std::max(1, GlDevice::Height()))));
        }
        float drift = std::clamp(pMaterial.GetFloat("_DriftLight", 0.0f), 0.0f, 2.0f);
        pProgram.SetFloat("uDrift", drift);
        if (drift > 0.0f) {
            // The patches wander on the waves' clock; where they are is the same for every pixel.
            float time = GlDevice::Seconds();
            float farEdge = g.z > 0.0f ? g.y + g.w : 0.0f;
            static constexpr const char* kPatches[] = {"uDriftPatch0", "uDriftPatch1", "uDriftPatch2"};
            for (int i = 0; i < 3; ++i) {
                float k = float(i);
                pProgram.SetVec3(kPatches[i],
                                 Vector3(std::sin(time * (0.045f + 0.02f * k) + k * 2.1f) * 12.0f,
                                         farEdge + 13.0f + 5.0f * k + std::cos(time * (0.035f + 0.015f * k) + k * 1.3f) * 4.0f,
                                         -1.0f / (28.0f + 14.0f * k)));
            }
        }
    }
    if (kind == ShadingKind::Unlit) pProgram.SetInt("uPlain", 1);
    if (kind == ShadingKind::Ground) {
        pProgram.SetInt("uPlain", 3);
        pProgram.SetFloat("uVignette", std::clamp(pMaterial.GetFloat("_VignetteStrength", 0.35f), 0.0f, 1.0f));
    }
}

constexpr std::size_t kNotOrdered = std::size_t(-1);

// One lit copy's values: pModel with its normal matrix and pValues; pCoverage the colour's alpha of
// a blended copy, below zero for an opaque one.
void FillInstance(InstanceData& pOut, const Matrix4& pModel, const SurfaceValues& pValues, float pCoverage) {
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(pModel)));
    std::memcpy(pOut.model, &pModel[0][0], sizeof pOut.model);
    std::memcpy(pOut.normal, &normal[0][0], sizeof pOut.normal);
    pOut.baseShininess[0] = pValues.base.x;
    pOut.baseShininess[1] = pValues.base.y;
    pOut.baseShininess[2] = pValues.base.z;
    pOut.baseShininess[3] = pValues.shininess;
    pOut.emissionGloss[0] = pValues.emission.x;
    pOut.emissionGloss[1] = pValues.emission.y;
    pOut.emissionGloss[2] = pValues.emission.z;
    pOut.emissionGloss[3] = pValues.gloss;
    pOut.metallicSpecularRimCoverage[0] = pValues.metallic;
    pOut.metallicSpecularRimCoverage[1] = pValues.specular;
    pOut.metallicSpecularRimCoverage[2] = pValues.rim;
    pOut.metallicSpecularRimCoverage[3] = pCoverage;
}

// A lit surface drawn by itself (a blended one, in its place among the transparent ones): the lit
// program with one copy, its values given as constant attributes (the mesh's instance arrays off),
// so no program of its own is built for it and no instance buffer is written mid-frame.
void DrawLitSingle(const DrawItem& pItem, GpuMesh& pGpu, bool pBlended) {
    RendererState& s = S();
    const GlProgram& p = UseProgram(Program::Lit);
    if (!p.Valid()) return;
    InstanceData d;
    FillInstance(d, pItem.model, SurfaceValuesOf(*pItem.material), pBlended ? pItem.material->color().a : -1.0f);
    glBindVertexArray(pGpu.vao);
    for (GLuint a = 3; a <= 12; ++a) glDisableVertexAttribArray(a);
    for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(3 + c, d.model + 4 * c);
    for (GLuint c = 0; c < 3; ++c) glVertexAttrib3fv(7 + c, d.normal + 3 * c);
    glVertexAttrib4fv(10, d.baseShininess);
    glVertexAttrib4fv(11, d.emissionGloss);
    glVertexAttrib4fv(12, d.metallicSpecularRimCoverage);
    glDrawElements(GL_TRIANGLES, pGpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++s.drawCalls;
}

// pOrdered: where the item's triangles start in the frame's glass index buffer (OrderGlass), or
// kNotOrdered.
void DrawMesh(const DrawItem& pItem, bool pBlended, std::size_t pOrdered = kNotOrdered) {
    RendererState& s = S();
    GpuMesh* gpu = s.meshes.Get(pItem.mesh, Upload, ReleaseMesh);
    if (!gpu || !gpu->vao || gpu->indexCount == 0) return;
    if (ProgramFor(pItem.shading) == Program::Lit) {
        DrawLitSingle(pItem, *gpu, pBlended);
        return;
    }
    const GlProgram& p = UseProgram(ProgramFor(pItem.shading));
    if (!p.Valid()) return;
    SetMaterialUniforms(p, *pItem.material, pBlended);
    p.SetMat4("uModel", pItem.model);
    p.SetMat4("uNormalMatrix", glm::transpose(glm::inverse(pItem.model)));
    if (pItem.shading == ShadingKind::Ground) {
        Vector3 c = pItem.bounds.center, e = pItem.bounds.extents;
        p.SetVec4("uExtent", Vector4(c.x, c.z, e.x, e.z));
    }
    glBindVertexArray(gpu->vao);
    if (pItem.shading == ShadingKind::Glass && pOrdered != kNotOrdered) {
        // Both sides in one call: the far side's triangles come first in the ordered indices,
        // so the near side blends over it as with one pass per side.
        glDisable(GL_CULL_FACE);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.glassIbo);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(pOrdered * sizeof(std::uint32_t)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo);
        glEnable(GL_CULL_FACE);
        ++s.drawCalls;
    } else if (pItem.shading == ShadingKind::Glass) {
        // Far side of the glass first, then the near side over it.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        glCullFace(GL_BACK);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        s.drawCalls += 2;
    } else if (pItem.shading == ShadingKind::Water && pBlended) {
        // The water, the farthest blended layer, writes its depth: the background drawn after it
        // skips the pixels it covers.
        glDepthMask(GL_TRUE);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        glDepthMask(GL_FALSE);
        ++s.drawCalls;
    } else {
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++s.drawCalls;
    }
}

// Opaque lit surfaces are drawn instanced: the same mesh, in whatever lit materials (every ball on
// the board, a trim on every container), costs one call instead of one per copy.
bool Instanced(const DrawItem& pItem) {
    return pItem.shading == ShadingKind::Lit && pItem.material && pItem.mesh && !pItem.particles;
}

bool SameLayer(const DrawItem& pA, const DrawItem& pB) {
    return pA.queue == pB.queue && pA.sortingOrder == pB.sortingOrder;
}

bool SameBatch(const DrawItem& pA, const DrawItem& pB) {
    return SameLayer(pA, pB) && pA.mesh == pB.mesh;
}

void DrawGroup(const std::vector<DrawItem>& pItems, const InstanceGroup& pGroup) {
    RendererState& s = S();
    const DrawItem& item = pItems[s.instanceOrder[pGroup.first]];
    GpuMesh* gpu = s.meshes.Get(item.mesh, Upload, ReleaseMesh);
    if (!gpu || !gpu->vao || gpu->indexCount == 0) return;
    const GlProgram& p = UseProgram(Program::Lit);
    if (!p.Valid()) return;
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    const GLsizei stride = sizeof(InstanceData);
    const size_t base = pGroup.first * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + c * 4 * sizeof(float)));
        glVertexAttribDivisor(3 + c, 1);
    }
    for (GLuint c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(7 + c);
        glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, normal) + c * 3 * sizeof(float)));
        glVertexAttribDivisor(7 + c, 1);
    }
    const struct {
        GLint size;
        size_t offset;
    } material[] = {{4, offsetof(InstanceData, baseShininess)},
                    {4, offsetof(InstanceData, emissionGloss)},
                    {4, offsetof(InstanceData, metallicSpecularRimCoverage)}};
    for (GLuint c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(10 + c);
        glVertexAttribPointer(10 + c, material[c].size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + material[c].offset));
        glVertexAttribDivisor(10 + c, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(pGroup.count));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++s.drawCalls;
}

// Draws the opaque items. Within each run of equal queue and sorting order the lit items go
// first, grouped by mesh into instanced calls (copies in the order of their materials), and the rest (the ground) follow in
// their order: the surfaces standing on the ground are drawn before it, so the ground skips the
// pixels they hide.
void DrawOpaque(const std::vector<DrawItem>& pItems) {
    RendererState& s = S();
    auto& order = s.instanceOrder;
    auto& groups = s.instanceGroups;
    auto& instances = s.instanceScratch;
    order.clear();
    groups.clear();
    instances.clear();
    for (std::size_t i = 0; i < pItems.size(); ++i)
        if (Instanced(pItems[i])) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const DrawItem& x = pItems[a];
        const DrawItem& y = pItems[b];
        return std::tuple(x.queue, x.sortingOrder, x.mesh.get(), x.material, a) <
               std::tuple(y.queue, y.sortingOrder, y.mesh.get(), y.material, b);
    });
    for (std::size_t k = 0; k < order.size();) {
        std::size_t j = k + 1;
        while (j < order.size() && SameBatch(pItems[order[k]], pItems[order[j]])) ++j;
        groups.push_back({k, j - k});
        k = j;
    }
    // Copies are sorted by material within a mesh, so each material's values are worked out
    // once a frame.
    const Material* last = nullptr;
    SurfaceValues values{};
    for (std::size_t index : order) {
        const DrawItem& item = pItems[index];
        if (item.material != last) {
            last = item.material;
            values = SurfaceValuesOf(*last);
        }
        FillInstance(instances.emplace_back(), item.model, values, -1.0f);
    }
    if (!instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
        size_t bytes = instances.size() * sizeof(InstanceData);
        if (bytes > s.instanceCapacity) {
            s.instanceCapacity = std::max(bytes, s.instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instanceCapacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    std::size_t g = 0;
    for (std::size_t a = 0; a < pItems.size();) {
        std::size_t b = a + 1;
        while (b < pItems.size() && SameLayer(pItems[a], pItems[b])) ++b;
        while (g < groups.size() && SameLayer(pItems[order[groups[g].first]], pItems[a])) DrawGroup(pItems, groups[g++]);
        for (std::size_t i = a; i < b; ++i)
            if (!Instanced(pItems[i])) DrawMesh(pItems[i], false);
        a = b;
    }
}

// Binds pVao and fills its buffer with this frame's vertices, growing the buffer (doubling) only
// when they no longer fit.
template <class Vertex>
void StreamVertices(GLuint pVao, GLuint pVbo, size_t& pCapacity, const std::vector<Vertex>& pVertices) {
    glBindVertexArray(pVao);
    glBindBuffer(GL_ARRAY_BUFFER, pVbo);
    size_t bytes = pVertices.size() * sizeof(Vertex);
    if (bytes > pCapacity) {
        pCapacity = std::max(bytes, pCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), pVertices.data());
}

void DrawParticles(const DrawItem& pItem) {
    RendererState& s = S();
    const auto& particles = pItem.particles->particles();
    if (particles.empty()) return;
    const GlProgram& p = UseProgram(Program::Particle);
    if (!p.Valid()) return;
    Color tint = Color::White();
    float additive = 0.35f, sparkle = 0.5f;
    if (pItem.material) {
        tint = pItem.material->color();
        additive = std::clamp(pItem.material->GetFloat("_Additive", additive), 0.0f, 1.0f);
        sparkle = std::clamp(pItem.material->GetFloat("_Sparkle", sparkle), 0.0f, 1.0f);
    }
    p.SetColor("uColor", tint);
    p.SetFloat("uAdditive", additive);
    p.SetFloat("uSparkle", sparkle);

    struct Ordered {
        float depth;
        size_t index;
        Vector3 world;
    };
    std::vector<Ordered> order;
    order.reserve(particles.size());
    for (size_t i = 0; i < particles.size(); ++i) {
        Vector3 w = Vector3(pItem.model * Vector4(particles[i].position, 1.0f));
        order.push_back({(s.frame.view * Vector4(w, 1.0f)).z, i, w});
    }
    std::sort(order.begin(), order.end(), [](const Ordered& a, const Ordered& b) { return a.depth > b.depth; });
    auto& verts = s.particleScratch;
    verts.clear();
    static const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (const Ordered& o : order) {
        const auto& part = particles[o.index];
        if (part.size <= 0 || part.color.a <= 0) continue;
        for (const auto& c : corners) {
            verts.push_back({{o.world.x, o.world.y, o.world.z},
                             {c[0], c[1]},
                             {part.color.r, part.color.g, part.color.b, part.color.a},
                             part.size});
        }
    }
    if (verts.empty()) return;
    StreamVertices(s.particleVao, s.particleVbo, s.particleCapacity, verts);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++s.drawCalls;
}

// Lays this frame's contact shadows on the ground: one quad per disc, cut to the ground top,
// all in one draw. Each darkens what the opaque pass left there, and only where the ground top
// is the nearest surface (the depth test hides it under containers and balls).
// The quad a shadow disc is drawn on: its centre, leaned by pLean times its radius, and the square
// it fades out in (1.25 radii) cut to its ground's top. False when nothing of it is on the ground.
bool ShadowQuad(const ContactShadow& c, Vector2 pLean, Vector2& pCentre, float& pX0, float& pZ0, float& pX1, float& pZ1) {
    pCentre = Vector2(c.x, c.z) + pLean * c.radius;
    float reach = c.radius * 1.25f;
    Vector3 lo = c.ground.min(), hi = c.ground.max();
    pX0 = std::max(pCentre.x - reach, lo.x);
    pX1 = std::min(pCentre.x + reach, hi.x);
    pZ0 = std::max(pCentre.y - reach, lo.z);
    pZ1 = std::min(pCentre.y + reach, hi.z);
    return pX0 < pX1 && pZ0 < pZ1;
}

// Pixels around a surface's projected box that its drawing may still touch (rounding, the quads
// of the contact shadows).
constexpr float kChangeMargin = 2.0f;

// False when the world box lies wholly in tiles that keep last frame's picture this frame.
bool BoxRedrawn(const Bounds& pBox) {
    Vector4 r;
    // Off the frame: left out only in a frame drawn in part (where an empty rectangle is never
    // redrawn); a whole frame, and the warm-up's draws into their one pixel, send everything.
    if (!RenderQueue::ScreenBox(pBox, S().frame.viewProj, float(GlDevice::Width()), float(GlDevice::Height()), kChangeMargin, r))
        return GlDevice::Redrawn(0, 0, 0, 0);
    return GlDevice::Redrawn(r.x, r.y, r.z, r.w);
}

void DrawShadows() {
    RendererState& s = S();
    if (s.shadows.empty()) return;
    const GlProgram& p = P(Program::Plain);
    if (!p.Valid()) return;
    Vector3 key = glm::normalize(s.lighting.keyDirection);
    // Shadows lean a little away from the key light.
    Vector2 lean = -glm::normalize(Vector2(key.x, key.z) + Vector2(1e-4f)) * 0.18f;
    auto& verts = s.shadowScratch;
    verts.clear();
    RenderQueue::MergeStacked(s.shadows, s.mergedShadows);
    for (const ContactShadow& c : s.mergedShadows) {
        float strength = c.strength;
        if (c.groundMaterial) strength *= std::clamp(c.groundMaterial->GetFloat("_ShadowStrength", 0.55f), 0.0f, 1.0f);
        else strength *= 0.55f;
        if (strength <= 0 || c.radius <= 0) continue;
        Vector2 centre;
        float x0, z0, x1, z1;
        if (!ShadowQuad(c, lean, centre, x0, z0, x1, z1)) continue;
        float y = c.groundY;
        if (!BoxRedrawn(Bounds::FromMinMax({x0, y, z0}, {x1, y, z1}))) continue;
        const float corners[6][2] = {{x0, z0}, {x0, z1}, {x1, z1}, {x0, z0}, {x1, z1}, {x1, z0}};
        for (const auto& k : corners)
            verts.push_back({{k[0], y, k[1]}, {centre.x, centre.y, c.radius, std::min(strength, 1.0f)}});
    }
    if (verts.empty()) return;
    // The plain program's frame uniforms are set here alone: the next UseProgram sets them all.
    s.current = nullptr;
    p.Use();
    p.SetInt("uPlain", 2);
    p.SetMat4("uViewProj", s.frame.viewProj);
    StreamVertices(s.shadowVao, s.shadowVbo, s.shadowCapacity, verts);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // Pulled towards the camera so the discs win against the ground top they lie on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++s.drawCalls;
}

void DrawBackground(Color pColor) {
    RendererState& s = S();
    const GlProgram& p = P(Program::Plain);
    if (!p.Valid()) return;
    s.current = nullptr;
    p.Use();
    p.SetInt("uPlain", 0);
    SetBackgroundUniforms(p, pColor);
    // Depth-tested at the far plane: pixels the opaque surfaces (and the water drawn ahead of
    // it) already cover are skipped. Where it passes the depth is the cleared far plane, so its
    // depth write leaves the buffer as it was; it is drawn in the opaque surfaces' state
    // (depth written) so that the driver shares one pipeline between them and it.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++s.drawCalls;
}

void CollectParticleSystems(std::vector<ParticleSystem*>& pOut) {
    RendererState& s = S();
    pOut.clear();
    World::Get().AllObjectsInHierarchyOrder(s.objects);
    for (GameObject* go : s.objects) {
        if (!go->activeInHierarchy()) continue;
        for (const auto& c : go->components())
            if (!c->IsDestroyRequested())
                if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) pOut.push_back(p);
    }
}

using framehash::Mix;
using framehash::MixBytes;

template <class T>
std::uint64_t MixValue(std::uint64_t pHash, const T& pValue) {
    return MixBytes(pHash, &pValue, sizeof(T));
}

// Everything of a material the shaders read.
std::uint64_t MixMaterial(std::uint64_t pHash, const Material& pMaterial) {
    pHash = Mix(pHash, reinterpret_cast<std::uintptr_t>(&pMaterial));
    pHash = MixValue(pHash, pMaterial.color());
    pHash = Mix(pHash, std::uint64_t(pMaterial.shading()) << 32 | std::uint32_t(pMaterial.renderQueue()));
    pHash = Mix(pHash, std::hash<std::string>{}(pMaterial.texture()));
    for (const auto& [name, value] : pMaterial.floats()) pHash = MixValue(pHash, value);
    for (const auto& [name, value] : pMaterial.colors()) pHash = MixValue(pHash, value);
    for (const auto& [name, value] : pMaterial.vectors()) pHash = MixValue(pHash, value);
    return Mix(pHash, pMaterial.floats().size() << 40 ^ pMaterial.colors().size() << 20 ^ pMaterial.vectors().size());
}

std::uint64_t MixItem(std::uint64_t pHash, const DrawItem& pItem) {
    if (const Mesh* mesh = pItem.mesh.get()) {
        pHash = Mix(pHash, reinterpret_cast<std::uintptr_t>(mesh));
        pHash = Mix(pHash, reinterpret_cast<std::uintptr_t>(mesh->vertices.data()) ^ mesh->vertices.size() << 40);
        pHash = Mix(pHash, reinterpret_cast<std::uintptr_t>(mesh->indices.data()) ^ mesh->indices.size() << 40);
    }
    if (pItem.material) pHash = MixMaterial(pHash, *pItem.material);
    if (pItem.particles) {
        const auto& particles = pItem.particles->particles();
        pHash = MixBytes(pHash, particles.data(), particles.size() * sizeof(particles[0]));
    }
    pHash = MixValue(pHash, pItem.model);
    return Mix(pHash, std::uint64_t(pItem.shading) << 32 | std::uint32_t(pItem.sortingOrder));
}

// The ground is a slab: where its top face lies in front of the water, the water never shows.
// The face is taken a little inside its box and only for a ground not turned (its box is then
// the slab's own), seen from above. Its outline on the frame, as the x0 side, the x1 side and the
// y range between the near and far sides; false when it cannot be placed.
struct GroundFace {
    Vector2 left0, left1;    // the side at the lower x on the frame, its two ends
    Vector2 right0, right1;  // the side at the higher x
    float bottom = 0, top = 0;
};
bool WaterHidden(const DrawItem& pGround, const DrawItem& pWater, const Matrix4& pViewProj, Vector3 pCamera, GroundFace& pOut) {
    constexpr float kShoreInset = 0.15f;
    const Matrix4& m = pGround.model;
    const float turned = std::abs(m[0].y) + std::abs(m[0].z) + std::abs(m[1].x) + std::abs(m[1].z) + std::abs(m[2].x) + std::abs(m[2].y);
    if (turned > 1e-5f) return false;
    const float w = float(GlDevice::Width()), h = float(GlDevice::Height());
    Vector3 lo = pGround.bounds.min(), hi = pGround.bounds.max();
    float top = hi.y;
    if (pWater.bounds.max().y >= top || pCamera.y <= top) return false;
    float x0 = lo.x + kShoreInset, x1 = hi.x - kShoreInset, z0 = lo.z + kShoreInset, z1 = hi.z - kShoreInset;
    if (x0 >= x1 || z0 >= z1) return false;
    Vector2 c[4];  // (x0, z0), (x1, z0), (x1, z1), (x0, z1)
    const Vector2 xz[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    for (int i = 0; i < 4; ++i) {
        Vector4 p = pViewProj * Vector4(xz[i].x, top, xz[i].y, 1.0f);
        if (p.w < 1e-3f) return false;
        c[i] = Vector2((p.x / p.w * 0.5f + 0.5f) * w, (p.y / p.w * 0.5f + 0.5f) * h);
    }
    // The x0 side is (c0, c3), the x1 side (c1, c2), the z0 side (c0, c1), the z1 side (c2, c3),
    // whichever way round the camera sees them.
    bool x0Left = std::max(c[0].x, c[3].x) < std::min(c[1].x, c[2].x);
    bool x1Left = std::max(c[1].x, c[2].x) < std::min(c[0].x, c[3].x);
    if (!x0Left && !x1Left) return false;
    pOut.left0 = x0Left ? c[0] : c[1];
    pOut.left1 = x0Left ? c[3] : c[2];
    pOut.right0 = x0Left ? c[1] : c[0];
    pOut.right1 = x0Left ? c[2] : c[3];
    float z0Low = std::max(c[0].y, c[1].y), z1High = std::min(c[2].y, c[3].y);
    float z1Low = std::max(c[2].y, c[3].y), z0High = std::min(c[0].y, c[1].y);
    if (z0Low < z1High) {
        pOut.bottom = z0Low;
        pOut.top = z1High;
    } else if (z1Low < z0High) {
        pOut.bottom = z1Low;
        pOut.top = z0High;
    } else {
        return false;
    }
    return true;
}

// x of the segment pA..pB at height pY (within its height range).
float SideAt(Vector2 pA, Vector2 pB, float pY) {
    if (std::abs(pB.y - pA.y) < 1e-6f) return std::min(pA.x, pB.x);
    return glm::mix(pA.x, pB.x, std::clamp((pY - pA.y) / (pB.y - pA.y), 0.0f, 1.0f));
}

// Tells the device what changed in the single camera's picture since the frame last drawn: the
// old and new places of every surface and shadow disc whose look or place changed, came or went;
// the water wherever the ground does not hide it while the ambient clock runs; everything when
// the view, the lights or the background changed, or particles are up (they are not boxed).
void NameChanges(const Camera& pCamera, const RenderQueue& pQueue, std::uint64_t pView) {
    RendererState& s = S();
    const float w = float(GlDevice::Width()), h = float(GlDevice::Height());
    const Matrix4 viewProj = pCamera.projectionMatrix() * pCamera.worldToCameraMatrix();
    s.showing.clear();
    s.showingView = pView;
    s.showingValid = true;
    bool everywhere = false;
    const DrawItem* ground = nullptr;
    const DrawItem* water = nullptr;
    auto add = [&](const DrawItem& pItem) {
        if (pItem.particles) {
            everywhere = true;
            return;
        }
        RenderQueue::Shown shown;
        shown.hash = Mix(MixItem(0x5EED, pItem), std::uint64_t(std::uint32_t(pItem.queue)));
        if (pItem.shading == ShadingKind::Ground && !ground) ground = &pItem;
        if (pItem.shading == ShadingKind::Water) {
            // Its shallows follow the ground's outline.
            if (ground) shown.hash = MixValue(shown.hash, ground->bounds);
            if (!water) water = &pItem;
        }
        if (!RenderQueue::ScreenBox(pItem.bounds, viewProj, w, h, kChangeMargin, shown.box)) shown.box = Vector4(0.0f);
        s.showing.push_back(shown);
    };
    for (const DrawItem& item : pQueue.Opaque()) add(item);
    for (const DrawItem& item : pQueue.Transparent()) add(item);
    pQueue.ContactShadows(kMaxShadows, 4.0f, s.showingCasts);
    RenderQueue::MergeStacked(s.showingCasts, s.showingShadows);
    Vector3 key = glm::normalize(s.lighting.keyDirection);
    Vector2 lean = -glm::normalize(Vector2(key.x, key.z) + Vector2(1e-4f)) * 0.18f;
    for (const ContactShadow& c : s.showingShadows) {
        Vector2 centre;
        float x0, z0, x1, z1;
        if (!ShadowQuad(c, lean, centre, x0, z0, x1, z1)) continue;
        RenderQueue::Shown shown;
        shown.hash = MixValue(MixValue(MixValue(0x5AD0, c.x), c.z), c.radius);
        shown.hash = MixValue(MixValue(MixValue(shown.hash, c.strength), c.groundY), c.ground);
        shown.hash = Mix(shown.hash, reinterpret_cast<std::uintptr_t>(c.groundMaterial));
        Bounds quad = Bounds::FromMinMax({x0, c.groundY, z0}, {x1, c.groundY, z1});
        if (!RenderQueue::ScreenBox(quad, viewProj, w, h, kChangeMargin, shown.box)) shown.box = Vector4(0.0f);
        s.showing.push_back(shown);
    }
    if (everywhere || !s.shownValid || s.shownView != pView) {
        GlDevice::ChangedEverywhere();
        return;
    }
    // Says that this pass names its changes, even when there are none.
    GlDevice::Changed(0, 0, 0, 0);
    auto changed = [](const Vector4& pBox) {
        GlDevice::Changed(int(std::floor(pBox.x)), int(std::floor(pBox.y)), int(std::ceil(pBox.z)), int(std::ceil(pBox.w)));
    };
    s.changedBoxes.clear();
    RenderQueue::Changes(s.shown, s.showing, s.changedBoxes);
    for (const Vector4& box : s.changedBoxes) changed(box);
    auto mark = [](const Vector4& pBox) {
        GlDevice::ChangedOverTime(int(std::floor(pBox.x)), int(std::floor(pBox.y)), int(std::ceil(pBox.z)),
                                  int(std::ceil(pBox.w)));
    };
    // The water moves with the ambient clock: all of it but what the ground hides, tile row by
    // tile row inside the ground face's outline.
    if (water) {
        Vector4 all;
        GroundFace face;
        if (RenderQueue::ScreenBox(water->bounds, viewProj, w, h, kChangeMargin, all)) {
            if (!ground || !WaterHidden(*ground, *water, viewProj, pCamera.transform()->position(), face)) {
                mark(all);
            } else {
                constexpr float kTile = float(GlDevice::kChangeTile);
                float rowLo = std::ceil(face.bottom / kTile) * kTile, rowHi = std::floor(face.top / kTile) * kTile;
                if (rowLo >= rowHi) {
                    mark(all);
                } else {
                    mark({all.x, all.y, all.z, rowLo});
                    mark({all.x, rowHi, all.z, all.w});
                    for (float y = rowLo; y < rowHi; y += kTile) {
                        float left = std::max(SideAt(face.left0, face.left1, y), SideAt(face.left0, face.left1, y + kTile));
                        float right = std::min(SideAt(face.right0, face.right1, y), SideAt(face.right0, face.right1, y + kTile));
                        left = std::ceil(left / kTile) * kTile;
                        right = std::floor(right / kTile) * kTile;
                        if (left >= right) {
                            mark({all.x, y, all.z, y + kTile});
                        } else {
                            mark({all.x, y, left, y + kTile});
                            mark({right, y, all.z, y + kTile});
                        }
                    }
                }
            }
        }
    }
}

// The CPU half of the 3D pass: what each camera draws, in order, and the signature of it all.
std::uint64_t PrepareScene() {
    RendererState& s = S();
    std::uint64_t hash = MixValue(0x3D, s.lighting);
    if (!GlDevice::Available()) return hash;
    Camera::AllCameras(s.cameras);
    // Without a camera the pass is a plain colour: nothing for the edge filter.
    if (s.cameras.empty()) GlDevice::MarkFlat();
    CollectParticleSystems(s.systems);
    if (s.queues.size() < s.cameras.size()) s.queues.resize(s.cameras.size());
    for (std::size_t i = 0; i < s.cameras.size(); ++i) {
        Camera* camera = s.cameras[i];
        RenderQueue& q = s.queues[i];
        Matrix4 view = camera->worldToCameraMatrix();
        q.Clear();
        q.AddRenderers(Renderer::All(), camera->cullingMask());
        q.AddParticleSystems(s.systems, camera->cullingMask());
        q.Sort(view);
        q.ChooseDetail(camera->projectionMatrix(), float(GlDevice::Height()));
        hash = Mix(hash, reinterpret_cast<std::uintptr_t>(camera));
        hash = MixValue(hash, view);
        hash = MixValue(hash, camera->projectionMatrix());
        hash = MixValue(hash, camera->backgroundColor());
        std::uint64_t seen = hash;
        for (const DrawItem& item : q.Opaque()) hash = MixItem(hash, item);
        for (const DrawItem& item : q.Transparent()) hash = MixItem(hash, item);
        if (s.cameras.size() == 1) NameChanges(*camera, q, Mix(seen, std::uint64_t(GlDevice::Width()) << 32 | std::uint32_t(GlDevice::Height())));
    }
    if (s.cameras.size() != 1) {
        // Several cameras clear depth between them (and none is a plain colour): drawn whole.
        GlDevice::ChangedEverywhere();
        s.showingValid = false;
    }
    return Mix(hash, s.cameras.size());
}

void OpaqueState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void BlendedState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// One triangle, for the warm-up draws.
std::shared_ptr<Mesh> WarmUpTriangle(const char* pName) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = pName;
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh->uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh->indices = {0, 1, 2};
    mesh->RecalculateBounds();
    return mesh;
}

// Instanced batches drawn from one mesh in a frame (the same mesh in several layers): each batch
// points the mesh's instance attributes at its own part of the instance buffer. After a few such
// changes the driver treats the mesh's vertex layout as often-changing and fetches its attributes
// another way, which it compiles as a pipeline of its own; both ways are readied.
constexpr int kWarmUpBatches = 8;

// Draws one surface of each kind a scene usually shows, one per call, with the state the pass
// draws it with (the driver builds a pipeline per program and state on first use), into the
// one-pixel warm-up viewport; in the order a board's first frame needs them. False when done.
bool WarmUpNext() {
    RendererState& s = S();
    // Besides the shading kinds: the contact shadows, the background, and lit surfaces drawn
    // as many instanced batches of one mesh.
    static constexpr int kShadows = -1, kBackground = -2, kLitBatches = -3;
    static const int order[] = {int(ShadingKind::Ground), int(ShadingKind::Lit), kLitBatches, kShadows, kBackground,
                                int(ShadingKind::Water), int(ShadingKind::Glass), int(ShadingKind::Transparent),
                                int(ShadingKind::Unlit)};
    std::shared_ptr<Mesh>& mesh = s.warmMesh;
    Material& material = s.warmMaterial;
    int& next = s.warmNext;
    if (!GlDevice::Available() || !s.cameras.empty() || next >= int(std::size(order))) {
        // Done (or a scene with 3D is up and builds what it draws): the meshes go with the
        // next frame's collection.
        mesh.reset();
        s.warmBatchMesh.reset();
        return false;
    }
    if (!s.built) {
        s.built = true;
        BuildBuffers();
    }
    // The other surfaces keep a mesh whose layout never changes, as the pass's own meshes do.
    if (!mesh) mesh = WarmUpTriangle("warm-up");
    s.current = nullptr;
    int kind = order[next++];
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (kind == kLitBatches) {
        if (!s.warmBatchMesh) s.warmBatchMesh = WarmUpTriangle("warm-up batches");
        s.warmBatchMaterials.resize(kWarmUpBatches, Material("warm-up batch", ShadingKind::Lit));
        std::vector<DrawItem> items(kWarmUpBatches);
        for (int i = 0; i < kWarmUpBatches; ++i) {
            items[i].mesh = s.warmBatchMesh;
            items[i].shading = ShadingKind::Lit;
            items[i].material = &s.warmBatchMaterials[i];
            items[i].bounds = s.warmBatchMesh->bounds();
            // Each in a layer of its own, so each is a batch of its own.
            items[i].sortingOrder = i;
        }
        OpaqueState();
        DrawOpaque(items);
    } else if (kind == kShadows) {
        OpaqueState();
        ContactShadow c;
        c.radius = 1;
        c.strength = 0.5f;
        c.ground = Bounds::FromMinMax({-2, -1, -2}, {2, 0, 2});
        s.shadows = {c};
        DrawShadows();
        s.shadows.clear();
    } else if (kind == kBackground) {
        DrawBackground(Color{0.55f, 0.7f, 0.85f, 1});
    } else {
        DrawItem item;
        item.mesh = mesh;
        item.shading = ShadingKind(kind);
        material.SetShading(item.shading);
        item.material = &material;
        item.bounds = mesh->bounds();
        // Through the pass's own paths: opaque lit surfaces are drawn instanced there.
        if (material.isTransparent()) {
            BlendedState();
            DrawMesh(item, true);
        } else {
            OpaqueState();
            DrawOpaque({item});
        }
    }
    s.current = nullptr;
    return next < int(std::size(order));
}

// Pixels around a silhouette the edge filter may change: it compares a pixel with its diagonal
// neighbours, so an edge pixel lies within one pixel of where a surface ends.
constexpr float kEdgeMargin = 3.0f;

// Cuts the segment pFrom..pTo to the frame's rectangle [0, pWidth] x [0, pHeight]; false when
// none of it is on the frame.
bool ClipToFrame(Vector2& pFrom, Vector2& pTo, float pWidth, float pHeight) {
    float t0 = 0.0f, t1 = 1.0f;
    Vector2 d = pTo - pFrom;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {pFrom.x, pWidth - pFrom.x, pFrom.y, pHeight - pFrom.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) return false;
            continue;
        }
        float t = q[i] / p[i];
        if (p[i] < 0.0f) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    Vector2 from = pFrom;
    pFrom = from + d * t0;
    pTo = from + d * t1;
    return true;
}

// Tells the edge filter where this camera's edges can be. A surface's edges are inside its
// box's screen rectangle. The ground and the water are smooth inside (their shading has no
// sharp steps), so only the outlines of their boxes are named. Anything that cannot be placed
// (a box reaching behind the camera, particles) has the filter run everywhere.
void MarkEdges(const RenderQueue& pQueue) {
    const Matrix4& viewProj = S().frame.viewProj;
    const float w = float(GlDevice::Width()), h = float(GlDevice::Height());
    auto toPixels = [&](Vector4 pClip) { return Vector2((pClip.x / pClip.w * 0.5f + 0.5f) * w, (pClip.y / pClip.w * 0.5f + 0.5f) * h); };
    auto mark = [&](Vector2 pLo, Vector2 pHi) {
        GlDevice::SmoothRegion(int(std::floor(pLo.x - kEdgeMargin)), int(std::floor(pLo.y - kEdgeMargin)),
                               int(std::ceil(pHi.x + kEdgeMargin)), int(std::ceil(pHi.y + kEdgeMargin)));
    };
    constexpr float kNear = 1e-3f;
    auto corners = [](const Bounds& pBox, Vector3* pOut) {
        Vector3 lo = pBox.min(), hi = pBox.max();
        for (int i = 0; i < 8; ++i) pOut[i] = Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    };
    auto markItem = [&](const DrawItem& pItem) {
        if (pItem.particles) {
            GlDevice::SmoothEverywhere();
            return;
        }
        Vector3 c[8];
        corners(pItem.bounds, c);
        if (pItem.shading == ShadingKind::Ground || pItem.shading == ShadingKind::Water) {
            // The twelve edges of the box, cut at the near plane, marked along their length.
            for (int a = 0; a < 8; ++a)
                for (int bit = 1; bit < 8; bit <<= 1) {
                    if (a & bit) continue;
                    Vector4 p = viewProj * Vector4(c[a], 1.0f), q = viewProj * Vector4(c[a | bit], 1.0f);
                    if (p.w < kNear && q.w < kNear) continue;
                    if (p.w < kNear) p = glm::mix(p, q, (kNear - p.w) / (q.w - p.w));
                    if (q.w < kNear) q = glm::mix(q, p, (kNear - q.w) / (p.w - q.w));
                    Vector2 from = toPixels(p), to = toPixels(q);
                    // Only the part on the frame is stepped along.
                    if (!ClipToFrame(from, to, w, h)) continue;
                    int steps = std::clamp(int(glm::length(to - from) / 8.0f) + 1, 1, 1024);
                    for (int i = 0; i <= steps; ++i) {
                        Vector2 at = glm::mix(from, to, float(i) / float(steps));
                        mark(at - Vector2(4.0f), at + Vector2(4.0f));
                    }
                }
            return;
        }
        Vector2 lo(1e30f), hi(-1e30f);
        for (const Vector3& corner : c) {
            Vector4 p = viewProj * Vector4(corner, 1.0f);
            if (p.w < kNear) {
                GlDevice::SmoothEverywhere();
                return;
            }
            Vector2 px = toPixels(p);
            lo = glm::min(lo, px);
            hi = glm::max(hi, px);
        }
        if (hi.x < 0.0f || hi.y < 0.0f || lo.x > w || lo.y > h) return;
        mark(lo, hi);
    };
    for (const DrawItem& item : pQueue.Opaque()) markItem(item);
    for (const DrawItem& item : pQueue.Transparent()) markItem(item);
}

// Glass is drawn far side first, then the near side over it. Instead of two passes culling one
// side each, every glass item's triangles are put in that order for this camera: those facing
// away from it (what the first pass kept), then those facing it, each in the mesh's own order,
// so one call draws what the two did, and each vertex is shaded once.
void OrderGlass(const std::vector<DrawItem>& pBlended) {
    RendererState& s = S();
    auto& indices = s.glassIndices;
    auto& first = s.glassFirst;
    indices.clear();
    first.assign(pBlended.size(), kNotOrdered);
    for (std::size_t k = 0; k < pBlended.size(); ++k) {
        const DrawItem& item = pBlended[k];
        if (item.shading != ShadingKind::Glass || item.particles || !item.mesh || !item.mesh->IsValid()) continue;
        first[k] = indices.size();
        facingorder::FarSideFirst(*item.mesh, item.model, s.frame.cameraPos, indices);
    }
    if (indices.empty()) return;
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.glassIbo);
    size_t bytes = indices.size() * sizeof(std::uint32_t);
    if (bytes > s.glassIboCapacity) {
        s.glassIboCapacity = std::max(bytes, s.glassIboCapacity * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.glassIboCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytes), indices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DrawCamera(Camera* pCamera, bool pFirst, RenderQueue& q) {
    RendererState& s = S();
    Transform* t = pCamera->transform();
    s.frame.view = pCamera->worldToCameraMatrix();
    s.frame.viewProj = pCamera->projectionMatrix() * s.frame.view;
    s.frame.cameraPos = t->position();
    s.frame.cameraRight = t->right();
    s.frame.cameraUp = t->up();
    s.current = nullptr;

    if (!pFirst) glClear(GL_DEPTH_BUFFER_BIT);
    MarkEdges(q);

    q.ContactShadows(kMaxShadows, 4.0f, s.shadows);
    s.groundExtent = Vector4(0.0f);
    for (const DrawItem& item : q.Opaque())
        if (item.shading == ShadingKind::Ground) {
            s.groundExtent = Vector4(item.bounds.center.x, item.bounds.center.z, item.bounds.extents.x, item.bounds.extents.z);
            break;
        }

    OpaqueState();
    // Surfaces lying wholly in tiles that keep last frame's picture are not sent at all.
    s.redrawnOpaque.clear();
    for (const DrawItem& item : q.Opaque())
        if (BoxRedrawn(item.bounds)) s.redrawnOpaque.push_back(item);
    DrawOpaque(s.redrawnOpaque);
    DrawShadows();
    // Blended surfaces use premultiplied alpha: shaders output colour times coverage, so
    // highlights can add light where the body is nearly clear.
    const std::vector<DrawItem>& blended = q.Transparent();
    OrderGlass(blended);
    std::size_t next = 0;
    if (pFirst) {
        // The water, the farthest blended layer, covers most of the frame beyond the ground: it
        // is drawn ahead of the background with the background's colour blended in by its own
        // shader, and writes its depth (DrawMesh), so the background skips every pixel it covers.
        s.backdrop = pCamera->backgroundColor();
        s.waterOverBackground = true;
        BlendedState();
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (; next < blended.size() && blended[next].shading == ShadingKind::Water && !blended[next].particles; ++next)
            DrawMesh(blended[next], true);
        s.waterOverBackground = false;
        s.current = nullptr;
        // The first camera's background fills what no surface covers, under the blended ones.
        DrawBackground(pCamera->backgroundColor());
    }
    s.current = nullptr;

    BlendedState();
    for (; next < blended.size(); ++next) {
        const DrawItem& item = blended[next];
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        if (item.particles)
            DrawParticles(item);
        else if (BoxRedrawn(item.bounds))
            DrawMesh(item, true, s.glassFirst[next]);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void DrawScene() {
    RendererState& s = S();
    if (!GlDevice::Available()) return;
    if (!s.built) {
        s.built = true;
        BuildBuffers();
    }
    s.drawCalls = 0;
    if (s.cameras.empty()) {
        // A plain clear: no program for the 2D scenes that show no 3D at all.
        glClearColor(0.55f, 0.7f, 0.85f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    for (std::size_t i = 0; i < s.cameras.size(); ++i) DrawCamera(s.cameras[i], i == 0, s.queues[i]);
    // What this frame shows becomes what the next one is compared with.
    std::swap(s.shown, s.showing);
    s.shownView = s.showingView;
    s.shownValid = s.showingValid;
    s.meshes.Collect(ReleaseMesh);
    s.current = nullptr;
}

}  // namespace

void Renderer3D::Install() {
    RendererState& s = S();
    if (s.installed) return;
    s.installed = true;
    GlDevice::AddPass(GlDevice::kScenePass, "3D scene", DrawScene, PrepareScene);
    GlDevice::AddReleaseHandler(ReleaseAll);
    GlDevice::AddWarmUp(WarmUpNext);
}

const Renderer3D::Lighting& Renderer3D::lighting() { return S().lighting; }
void Renderer3D::SetLighting(const Lighting& pLighting) { S().lighting = pLighting; }
int Renderer3D::LastDrawCalls() { return S().drawCalls; }
int Renderer3D::CachedMeshCount() { return int(S().meshes.Size()); }

}  // namespace engine
