#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The GL context as a whole: whether there is one, the size of the frame in pixels, the
// frame target that every pass draws into, and the ordered list of drawing passes.
//
// Drawing order of a frame. The window backend opens the device after making its context;
// the device then adds one step to the World's Draw phase, which:
//   1. binds the frame target (multisampled when the driver allows), sets the viewport to
//      the whole frame and clears colour, depth and stencil;
//   2. runs the passes by ascending order value; passes of equal order run in the order
//      they were added. Before each pass the state is reset (see ResetState);
//   3. resolves the frame into a single-sample copy, which Present shows and screenshots
//      read, so a screenshot taken after the frame was shown still has its pixels.
// The 3D scene is the pass at kScenePass; UI canvases and text go at kOverlayPass, so
// they always land on top of the 3D, whichever was added first.
//
// On the edge-filter device the filter finishes the frame on the window itself. When the window
// keeps its picture between presents (SetWindowKeepsPicture), a frame finishes again only the
// tiles whose picture changed and the backend shows only those (TakeWindowDamage).
//
// Headless there is no device: Available() is false, the Draw step is never added, passes
// may still be added (they are kept and never run) and no GL object exists.
class GlDevice {
public:
    // Pass order values: lower draws first.
    static constexpr int kScenePass = 0;
    static constexpr int kOverlayPass = 100;

    // True while a GL context is open and current; false headless.
    static bool Available();
    // The frame size in drawable pixels (window size times the pixel scale on high-DPI).
    static int Width();
    static int Height();
    // Drawable pixels per window point (1 without high-DPI).
    static float PixelScale();
    // Time in seconds for ambient shader animation (the water). It runs with the unscaled game
    // time (so it follows a fixed frame step and screenshots of a scripted run repeat) while the
    // picture changes; once nothing has moved for a while it slows down and stops, so a scene at
    // rest stops being drawn. Any change to the picture makes it run at full rate again.
    static float Seconds();

    // Hash of what a pass will draw this frame; equal hashes mean an equal picture.
    using Signature = std::function<std::uint64_t()>;
    // Adds a drawing pass; returns an id for RemovePass. pName shows in error lines. pPrepare,
    // when given, runs before any pass draws: it does the pass's CPU work for the frame (what
    // to draw, in which order) and returns its signature. A frame whose passes all have the
    // signatures of the frame last drawn is not drawn again; a pass without pPrepare is taken
    // to change every frame.
    static int AddPass(int pOrder, std::string pName, std::function<void()> pDraw, Signature pPrepare = {});
    // A pass at kOverlayPass (UI over the 3D).
    static int AddOverlayPass(std::function<void()> pDraw);
    static void RemovePass(int pId);
    // Pass names in the order they run (for checks and logs; needs no GL).
    static std::vector<std::string> PassOrder();

    // Called by a prepare step of a pass below kOverlayPass: this frame it draws nothing the
    // edge filter would change (no 3D objects, a plain background). When every such pass says
    // so, the frame skips the filter and its passes draw straight into the finished frame.
    static void MarkFlat();
    // True when the frame last prepared had nothing for the edge filter (see MarkFlat).
    static bool LastFrameFlat();
    // Adds work that readies later frames without showing anything: building programs and the
    // driver's pipelines for the states they are drawn with, so the first frame that needs
    // them does not pay for it. One step runs per frame, after the first frame was drawn and
    // only while frames are flat (nothing 3D on screen, so the 3D frame target is free): the
    // 3D frame target is bound with a one-pixel viewport and the state of ResetState. A step
    // returns true while it has more to do, and is dropped once it returns false.
    // pFirst: the step runs before those already waiting (work the very next frames may need).
    static void AddWarmUp(std::function<bool()> pStep, bool pFirst = false);
    // True while warm-up steps are waiting to run.
    static bool WarmingUp();

    // Adds a step run just before the context goes away, to delete the GL objects a
    // subsystem made; they are kept for later contexts too. Returns an id for RemoveReleaseHandler.
    static int AddReleaseHandler(std::function<void()> pRelease);
    static void RemoveReleaseHandler(int pId);

    // Puts back the state each pass starts with: frame target bound, full viewport, no
    // depth test, depth writes on, no blending, no culling, no scissor, no stencil test,
    // all colour channels written, front faces clockwise, texture unit 0 active, no program.
    static void ResetState();
    // The framebuffer that passes draw into (rebind it after drawing to a texture).
    static unsigned int FrameFramebuffer();
    // The framebuffer the overlay passes draw into (the window's back buffer when the edge
    // filter finishes frames there). A warm-up step for an overlay program binds it and draws
    // a pixel that leaves it as it was.
    static unsigned int OverlayFramebuffer();
    // Multisample count of the frame target (0 when not multisampled).
    static int Samples();

    // How the edges of the 3D picture are smoothed: by multisampling the frame target, by a
    // filter over the finished 3D picture before the overlay passes, or not at all.
    enum class Smoothing { None, Multisample, Filter };
    static Smoothing EdgeSmoothing();
    // The choice for a driver, by its renderer name: multisampling on graphics hardware, where
    // it is cheap; the filter on a software rasteriser, where multisampling doubles the cost of
    // every pixel drawn and the filter costs one pass over the frame.
    static Smoothing PreferredSmoothing(const char* pRenderer);

    // Window backend: after the context is made current. False (and logged) when the
    // context lacks GL ES 3.0; nothing is left allocated then.
    static bool Open(int pWidth, int pHeight, float pPixelScale);
    // Window backend: the drawable changed size.
    static void Resize(int pWidth, int pHeight, float pPixelScale);
    // Window backend: before the context is destroyed; runs the release handlers.
    static void Close();
    // Draws one frame (the Draw phase step) unless it would be the picture already finished;
    // a no-op without a device.
    static void DrawFrame();
    // True when the last DrawFrame drew (and the window needs a present); false when the
    // picture was unchanged and the last finished frame still stands.
    static bool FrameDrawn();
    // The next DrawFrame draws whatever the signatures say (the window was uncovered, its
    // contents are lost).
    static void RequestRedraw();
    // Frames drawn since the device opened (for benchmarks and checks).
    static long long FramesDrawn();
    // Called by a pass while it draws (before the edge filter runs): edges can be in the
    // rectangle of frame pixels [pX0, pX1) x [pY0, pY1), rows counted from the bottom. Once a
    // frame names such a rectangle the filter runs only in the named ones (rounded out to
    // whole tiles) and the rest of the picture is copied as it is; a frame that names none, or
    // calls SmoothEverywhere, is filtered everywhere.
    static void SmoothRegion(int pX0, int pY0, int pX1, int pY1);
    static void SmoothEverywhere();
    // The share of the frame's pixels the edge filter ran over in the last frame it filtered
    // (1 when everywhere).
    static float SmoothedShare();
    // Drawing only what changed (the edge-filter device; elsewhere every frame is drawn whole).
    // Called by a prepare step of a pass below kOverlayPass: since the frame last drawn, this
    // pass's picture changed only inside the rectangles of frame pixels it names this way (rows
    // counted from the bottom; an empty one names nothing). When every such pass names its
    // changes, the frame target keeps last frame's picture and only the 8-pixel tiles the
    // rectangles touch are drawn again: the others are masked by depth before the passes draw.
    // A frame whose changes cover much of the picture is drawn whole, as is any frame after the
    // picture was lost or left behind (first frame, resize, a frame read back, a flat frame).
    static void Changed(int pX0, int pY0, int pX1, int pY1);
    // As Changed, for what changes only while the ambient clock runs (see Seconds): the rectangle
    // counts as changed in a frame drawn at another ambient time than the frame last drawn.
    static void ChangedOverTime(int pX0, int pY0, int pX1, int pY1);
    // The pass cannot tell what changed (a new view, light or background): the frame is drawn whole.
    static void ChangedEverywhere();
    // Called while a pass draws: false when no pixel of the rectangle of frame pixels is drawn
    // this frame (it lies wholly in tiles that keep last frame's picture), so what lies inside
    // need not be submitted. Always true in a frame drawn whole.
    static bool Redrawn(float pX0, float pY0, float pX1, float pY1);
    // The share of the frame's pixels drawn again in the last frame drawn (1 when whole).
    static float RedrawnShare();
    // Side of the tiles that Changed rounds out to, in frame pixels.
    static constexpr int kChangeTile = 8;
    // A rectangle of frame pixels [X0, X1) x [Y0, Y1), rows counted from the bottom.
    struct PixelRect {
        int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    };
    // Window backend: its presents can show rectangles of the back buffer and leave the back
    // buffer's picture as it was. The edge-filter device then finishes on the window only the
    // tiles whose picture changed (the 3D tiles drawn again, grown by the filter's reach, and the
    // tiles where the overlay changed) and the backend shows only those. Off (the default), every
    // frame is finished whole and swapped in.
    static void SetWindowKeepsPicture(bool pKeeps);
    static bool WindowKeepsPicture();
    // Window backend, at present: false when the frame is to be swapped in whole (the back
    // buffer's picture counts as lost afterwards); true with pRects the rectangles of the window
    // that changed since the last present (none: the shown picture stands), to be shown with the
    // back buffer kept as it is. Never more than pMaxRects: the closest are merged into the
    // rectangle around them (which shows some unchanged pixels again).
    static bool TakeWindowDamage(std::vector<PixelRect>& pRects, std::size_t pMaxRects = 64);
    // Called by a prepare step of an overlay pass (order kOverlayPass and above) for each thing it
    // draws, in drawing order: something whose look hashes to pHash covers at most the rectangle
    // of frame pixels (an empty one names nothing, and says the pass names what it draws). Where
    // the sequence of hashes over a tile equals the frame last finished on the window, the overlay
    // there is unchanged. A pass that never calls it has the window finished whole every frame.
    static void OverlayDraws(int pX0, int pY0, int pX1, int pY1, std::uint64_t pHash);
    // For an overlay pass while it draws: true when this frame finishes only part of the window;
    // the pass then draws only inside OverlayRects (scissored), and nowhere else.
    static bool OverlayClipped();
    static const std::vector<PixelRect>& OverlayRects();
    // The share of the window's pixels finished again in the last frame drawn (1 when whole).
    static float WindowRedrawnShare();
    // Filters the 3D picture into the finished frame and makes it the target of the passes
    // that follow (the Filter smoothing only).
    static void SmoothInto();
    // Copies the last finished frame to the default framebuffer, ready for the swap; nothing to
    // do when the edge filter finished the frame on the window itself.
    static void BlitToWindow();
    // The last finished frame as RGBA bytes, rows top to bottom; false without a device. A
    // frame finished on the window is drawn once more, unchanged, into a texture for this.
    static bool ReadFrame(std::vector<unsigned char>& pRgba, int& pWidth, int& pHeight);
};

}  // namespace engine
