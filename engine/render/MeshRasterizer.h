#pragma once
#include <memory>

namespace engine {

class GameObject;
struct TextureData;

// Draws an object tree into pixels on the CPU, with no graphics device: every active mesh
// renderer under the root (the root included) with its first material's colour, lit by a
// key light from the upper left, a sky/ground ambient, a Blinn highlight and a rim light.
// Opaque surfaces go through a depth buffer; Glass, Transparent and Water surfaces are
// blended over them from back to front, their edges growing more opaque. Each pixel
// averages 2x2 samples. The background stays transparent.
//
// The view is orthographic from a fixed three-quarter angle (in front, to the left and a
// little above), and the tree is framed so that its projected outline fills the picture
// less a margin on each side, centred.
class MeshRasterizer {
public:
    struct View {
        // Camera turn around the vertical axis, degrees; positive looks from the left.
        float yawDegrees = 30;
        // How far the camera looks down, degrees.
        float pitchDegrees = 22;
        // Empty part of the picture on each side, as a fraction of its smaller size.
        float margin = 0.06f;
    };

    // A pWidth x pHeight RGBA picture of the tree; fully transparent when nothing under
    // pRoot draws, and an empty texture (logged) for a size that is not positive.
    static std::shared_ptr<TextureData> Render(const GameObject* pRoot, int pWidth, int pHeight, const View& pView);
    static std::shared_ptr<TextureData> Render(const GameObject* pRoot, int pWidth, int pHeight);
};

}  // namespace engine
