#pragma once

namespace engine {

// Draws every canvas in the UI pass of the graphics device, over the 3D scene: graphics in
// the order UiDrawList gives (the reverse of the hit-test order), coloured by their colour
// times the canvas groups above, clipped by masks with the scissor, in as few batches as
// textures and clips allow. Images draw sprites from textures or procedural "sdf:" shapes;
// raw images draw textures; texts draw through TextRenderer. Headless nothing is installed
// and no GL object exists.
class UiRenderer {
public:
    // Adds the UI pass when a GL device is open; false (and nothing done) without one.
    // Installing twice keeps one pass.
    static bool Install();
    // Removes the pass and deletes the GL objects.
    static void Uninstall();
    // Whether the pass is in place.
    static bool installed();

    // Batches (draw calls) and triangles of the last frame.
    static int lastBatchCount();
    static int lastTriangleCount();
    // True while canvases are drawn with a program made for the first frame's kinds of drawing
    // only (a device that had never built the UI program), before the full one is built.
    static bool drawingWithSubset();
};

}  // namespace engine
