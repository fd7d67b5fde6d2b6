#pragma once
#include "engine/core/MathTypes.h"

namespace engine {

// Draws the 3D scene as the GlDevice pass at GlDevice::kScenePass: for every enabled camera
// in drawing order (Camera::allCameras), the first one over a vertical gradient made from its
// background colour and the later ones over the picture so far (depth cleared), its mesh
// renderers and particle systems in the order RenderQueue gives. Mesh buffers are uploaded
// once per mesh and freed when the mesh is gone; nothing is made before the first frame
// drawn, and nothing at all without a GL context.
//
// How each ShadingKind looks, and the material parameters it reads (Material::SetFloat /
// SetColor; the defaults apply when a parameter was never set). Colours are the material's
// colour (alpha included) unless said otherwise.
//   Lit          glossy plastic: half-wrapped key light, a cool fill, a sky/ground ambient,
//                a sharp specular highlight, a soft studio reflection and a rim light.
//                "_Glossiness" 0..1 (0.8): highlight sharpness and reflection strength.
//                "_Metallic" 0..1 (0): tints highlight and reflection with the colour and
//                dims the diffuse part.
//                "_Specular" (1): highlight brightness.
//                "_RimStrength" (0.35): brightness of the light edge around the silhouette.
//                "_EmissionColor" colour (black): added as is, unaffected by light.
//   Transparent  as Lit, blended by the colour's alpha; the highlight stays opaque.
//   Glass        see-through body tinted by the colour, its alpha the body's opacity; edges
//                grow opaque and bright (fresnel), highlights and a vertical studio streak.
//                Back faces are drawn before front faces, so what is inside shows through.
//                "_Glossiness" (0.95), "_RimStrength" (0.6), "_Specular" (1).
//   Water        waves animated over time, shallow near the ground and deep away from it,
//                shimmering light lines, sky reflection and sparkles.
//                "_WaveSpeed" (1), "_WaveScale" (1): wave speed and size (higher = smaller
//                waves), "_WaveHeight" (1): how strongly the waves bend the light,
//                "_Sparkle" (1): sun glints, "_DeepColor" colour (the colour darkened).
//                "_DriftLight" 0..2 (0): soft light patches and slanted rays drifting slowly
//                over the water beyond the ground's far edge (the ambient clock moves them,
//                so they rest with the waves).
//   Ground       soft matte light, a radial vignette towards its edges and soft contact
//                shadows under the objects that stand on it.
//                "_ShadowStrength" 0..1 (0.55), "_VignetteStrength" 0..1 (0.35).
//   Unlit        the colour as is, blended when the material's queue is transparent.
//   Particle     (material of a renderer on the particle system's object, optional) soft
//                round glowing sprites facing the camera, tinted by the colour.
//                "_Additive" 0..1 (0.35): 0 blends over, 1 adds light.
//                "_Sparkle" 0..1 (0.5): a four-pointed glint across each sprite.
// Material textures are not drawn in 3D.
class Renderer3D {
public:
    // The lights of the scene, in world directions pointing towards the light; colours
    // linear. Changing them takes effect from the next frame.
    struct Lighting {
        Vector3 keyDirection{-0.35f, 0.85f, -0.45f};
        Vector3 keyColor{1.05f, 1.0f, 0.94f};
        Vector3 fillDirection{0.75f, 0.3f, -0.25f};
        Vector3 fillColor{0.32f, 0.38f, 0.5f};
        Vector3 skyAmbient{0.42f, 0.48f, 0.58f};
        Vector3 groundAmbient{0.3f, 0.26f, 0.22f};
        Vector3 rimColor{0.75f, 0.85f, 1.0f};
    };

    // Adds the scene pass to GlDevice and its release step; once per process, later calls
    // do nothing. Safe headless: the pass never runs there.
    static void Install();
    static const Lighting& lighting();
    static void SetLighting(const Lighting& pLighting);
    // Draw calls and meshes held on the GPU in the last frame (for checks and logs).
    static int LastDrawCalls();
    static int CachedMeshCount();
};

}  // namespace engine
