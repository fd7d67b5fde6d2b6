#include "game/GameBoardFraming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "ui/UiBuild.h"
#include "ui/ZelIphoneXAdaptor.h"

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// The largest board (three rows of five containers, balls lifted above the back row) on the
// reference framing, in UI units from the screen's middle (y up).
constexpr float kBoardTop = 405.0f;
constexpr float kBoardBottom = -498.0f;
constexpr float kBoardHalfWidth = 348.0f;
// The HUD around the board (UI units): the top bar reaches this far down from the safe area's
// top, the bottom buttons this far up from its bottom.
constexpr float kTopBarDepth = 120.0f;
constexpr float kBottomRowHeight = 142.0f;
// The title: the level number's centre on the reference framing, how far its caption reaches
// above that centre and the number below it, and its width.
constexpr float kTitleY = 437.0f;
constexpr float kTitleAbove = 53.0f;
constexpr float kTitleBelow = 26.0f;
constexpr float kTitleWidth = 440.0f;
constexpr float kCaptionAbove = 40.0f;
// Free space kept between the title, the board and the HUD (UI units); the number's bottom
// and the board's top are closer on the reference framing.
constexpr float kGap = 8.0f;
constexpr float kTitleToBoard = kTitleY - kTitleBelow - kBoardTop;
// Landscape: the board grows up to this much, keeping this margin from the top and bottom.
constexpr float kLandscapeMaxZoom = 1.35f;
constexpr float kLandscapeMargin = 60.0f;
constexpr float kLandscapeTitleDrop = 60.0f;
}  // namespace

float GameBoardFraming::UiScale(engine::Vector2 pScreen) {
    if (!(pScreen.x > 0 && pScreen.y > 0)) return 1.0f;
    // The same rule as the canvases: the whole reference area stays in view.
    return std::min(pScreen.x / GameCanvasReferenceWidth, pScreen.y / GameCanvasReferenceHeight);
}

float GameBoardFraming::FieldOfViewFor(engine::Vector2 pScreen) {
    if (!(pScreen.x > 0 && pScreen.y > 0)) return ReferenceFieldOfView;
    // Pixels per unit of view height scale with UiScale: the screen's height in reference
    // units widens the view by the same share.
    const float unitsHigh = pScreen.y / UiScale(pScreen);
    const float half = std::tan(ReferenceFieldOfView / 2.0f / kDegrees) * unitsHigh / GameCanvasReferenceHeight;
    return 2.0f * std::atan(half) * kDegrees;
}

GameBoardFraming::Layout GameBoardFraming::LayoutFor(engine::Vector2 pScreen, engine::Rect pSafe) {
    Layout layout;
    layout.title = {0, kTitleY};
    if (!(pScreen.x > 0 && pScreen.y > 0)) return layout;
    const float scale = UiScale(pScreen);
    if (!(pSafe.width > 0 && pSafe.height > 0)) pSafe = {0, 0, pScreen.x, pScreen.y};
    // The safe area's edges in UI units from the screen's middle.
    const float safeTop = (pSafe.yMax() - pScreen.y / 2) / scale;
    const float safeBottom = (pSafe.y - pScreen.y / 2) / scale;
    const float safeLeft = (pSafe.x - pScreen.x / 2) / scale;

    if (pScreen.x > pScreen.y) {
        // Landscape: the board fills the height between the top bar and the bottom edge,
        // centred, and the title stands left of it, under the left buttons.
        const float top = safeTop - kTopBarDepth, bottom = safeBottom + kLandscapeMargin;
        // The title grows with the board, so both must fit side by side.
        const float roomAcross = -safeLeft - 2 * kGap;
        layout.zoom = std::clamp(
            std::min((top - bottom) / (kBoardTop - kBoardBottom), roomAcross / (kBoardHalfWidth + kTitleWidth)), 0.5f,
            kLandscapeMaxZoom);
        layout.shift = (top + bottom) / 2 - (kBoardTop + kBoardBottom) / 2 * layout.zoom;
        layout.titleScale = std::max(1.0f, layout.zoom);
        const float boardLeft = -kBoardHalfWidth * layout.zoom;
        layout.title = {(safeLeft + boardLeft) / 2,
                        top - kGap - (kTitleAbove + kLandscapeTitleDrop) * layout.titleScale};
        return layout;
    }

    // Portrait: the title keeps its place above the board unless the top bar (pushed down by
    // a notch) needs the room; the board then moves down, and shrinks when the bottom row of
    // buttons leaves it too little height.
    layout.title.y = std::min(kTitleY, safeTop - kTopBarDepth - kGap - kTitleAbove);
    const float boardTop = std::min(kBoardTop, layout.title.y - kTitleBelow - kTitleToBoard);
    const float bottom = std::min(kBoardBottom, safeBottom + kBottomRowHeight);
    layout.zoom = std::min(1.0f, (boardTop - bottom) / (kBoardTop - kBoardBottom));
    // Nearest to the reference place that keeps the board inside the room.
    const float lowest = bottom - kBoardBottom * layout.zoom, highest = boardTop - kBoardTop * layout.zoom;
    layout.shift = std::clamp(0.0f, lowest, std::max(lowest, highest));
    return layout;
}

engine::Vector2 GameBoardFraming::BoardUiPoint(engine::Vector2 pReference) {
    const engine::Camera* camera = engine::Camera::main();
    const GameBoardFraming* framing = camera ? camera->gameObject()->GetComponent<GameBoardFraming>() : nullptr;
    Layout layout = framing ? LayoutFor({float(engine::Screen::width()), float(engine::Screen::height())},
                                        framing->CurrentSafeArea())
                            : Layout{};
    return pReference * layout.zoom + engine::Vector2(0, layout.shift);
}

engine::Rect GameBoardFraming::CurrentSafeArea() const {
    if (const ZelIphoneXAdaptor* adaptor = SafeArea.Get()) return adaptor->GetSafeArea();
    return {0, 0, float(engine::Screen::width()), float(engine::Screen::height())};
}

void GameBoardFraming::Reframe() {
    m_Width = engine::Screen::width();
    m_Height = engine::Screen::height();
    m_Safe = CurrentSafeArea();
    const engine::Vector2 screen{float(m_Width), float(m_Height)};
    const Layout layout = LayoutFor(screen, m_Safe);
    if (m_Camera) {
        // A zoom narrows the view about the screen's middle; the shift moves the picture
        // without turning the camera, so the board keeps its look.
        const float half = std::tan(FieldOfViewFor(screen) / 2.0f / kDegrees) / layout.zoom;
        m_Camera->SetFieldOfView(2.0f * std::atan(half) * kDegrees);
        const float unitsHigh = screen.y > 0 ? screen.y / UiScale(screen) : GameCanvasReferenceHeight;
        m_Camera->SetLensShift({0.0f, layout.shift / (unitsHigh / 2)});
    }
    const engine::Vector3 size(layout.titleScale, layout.titleScale, 1.0f);
    if (engine::RectTransform* title = Title.Get()) {
        title->SetAnchoredPosition(layout.title);
        title->SetLocalScale(size);
    }
    if (engine::RectTransform* caption = Caption.Get()) {
        caption->SetAnchoredPosition(layout.title + engine::Vector2(0, kCaptionAbove * layout.titleScale));
        caption->SetLocalScale(size);
    }
}

void GameBoardFraming::ReframeIfChanged() {
    if (engine::Screen::width() != m_Width || engine::Screen::height() != m_Height || !(CurrentSafeArea() == m_Safe))
        Reframe();
}

void GameBoardFraming::Awake() {
    m_Camera = gameObject()->GetComponent<engine::Camera>();
    Reframe();
}

// Both steps check, so presses in this frame's update and this frame's drawing see the new shape.
void GameBoardFraming::Update() { ReframeIfChanged(); }
void GameBoardFraming::LateUpdate() { ReframeIfChanged(); }
