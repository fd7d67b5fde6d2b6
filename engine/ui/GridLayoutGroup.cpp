/*
 * Places the child rectangles of a UI object in a grid of equal cells. LayoutChildren picks the
 * children, CellCounts works out the columns and rows the constraint allows, and ActualCounts cuts
 * these down to what the children fill. ApplyLayout and PreferredSize share these steps, so the
 * reported size matches the block that is placed. The setters only store values; a change shows at
 * the next ApplyLayout.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"

namespace engine {
namespace {

// Cells of pCell with pSpacing between them that fit in pAvailable; at least 1.
int CellsThatFit(float pAvailable, float pCell, float pSpacing, int pChildren) {
    float step = pCell + pSpacing;
    // Spacing can be negative enough to cancel the cell size; all children then go on one line
    // instead of dividing by zero.
    if (step <= 0) return std::max(1, pChildren);
    // The last cell has no spacing after it, so one spacing is added to the space: 320 with cells
    // of 100 and spacing 10 gives 330 / 110 = 3. The 0.001 keeps rounding from losing a cell that
    // just fits.
    return std::max(1, int(std::floor((pAvailable + pSpacing + 0.001f) / step)));
}

int CeilDiv(int pA, int pB) { return pB > 0 ? (pA + pB - 1) / pB : 0; }

}  // namespace

void GridLayoutGroup::SetCellSize(Vector2 pSize) {
    // Written as a negated test so that NaN, which fails every comparison, is caught too.
    if (!(pSize.x >= 0 && pSize.y >= 0)) {
        Log::Warning("grid layout " + name() + ": cell size can't be negative, using 0");
        pSize = glm::max(pSize, Vector2(0, 0));
        if (std::isnan(pSize.x)) pSize.x = 0;
        if (std::isnan(pSize.y)) pSize.y = 0;
    }
    m_CellSize = pSize;
}

void GridLayoutGroup::SetConstraintCount(int pCount) {
    if (pCount < 1) {
        Log::Warning("grid layout " + name() + ": constraint count " + std::to_string(pCount) + " is below 1, using 1");
        pCount = 1;
    }
    m_ConstraintCount = pCount;
}

std::vector<RectTransform*> GridLayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    if (!gameObject()) return out;
    for (Transform* t : transform()->children()) {
        GameObject* g = t->gameObject();
        if (g->IsDestroyRequested() || !g->activeSelf()) continue;
        auto* rt = dynamic_cast<RectTransform*>(t);
        if (!rt) continue;
        // A disabled LayoutElement has no say, so its child still gets a cell.
        if (auto* e = g->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout()) continue;
        out.push_back(rt);
    }
    return out;
}

void GridLayoutGroup::CellCounts(int pChildren, int& pColumns, int& pRows) const {
    Rect r = gameObject()->rectTransform() ? gameObject()->rectTransform()->rect() : Rect{};
    float width = r.width - float(m_Padding.left + m_Padding.right);
    float height = r.height - float(m_Padding.top + m_Padding.bottom);
    switch (m_Constraint) {
        case GridConstraint::FixedColumnCount:
            pColumns = m_ConstraintCount;
            pRows = std::max(1, CeilDiv(pChildren, pColumns));
            break;
        case GridConstraint::FixedRowCount:
            pRows = m_ConstraintCount;
            pColumns = std::max(1, CeilDiv(pChildren, pRows));
            break;
        case GridConstraint::Flexible:
            pColumns = CellsThatFit(width, m_CellSize.x, m_Spacing.x, pChildren);
            pRows = CellsThatFit(height, m_CellSize.y, m_Spacing.y, pChildren);
            break;
    }
}

void GridLayoutGroup::ActualCounts(int pChildren, int& pColumns, int& pRows) const {
    pColumns = pRows = 0;
    // A group without a game object has no children and leaves here, before CellCounts, which uses
    // the object unchecked.
    if (pChildren <= 0) return;
    int columns, rows;
    CellCounts(pChildren, columns, rows);
    // The start axis fills first; the other axis takes as many lines as the children need.
    if (m_StartAxis == GridAxis::Horizontal) {
        pColumns = std::min(columns, pChildren);
        // Five children with room for 3 columns take 3 columns and 2 rows; two children take 2
        // columns and 1 row.
        pRows = CeilDiv(pChildren, columns);
    } else {
        pRows = std::min(rows, pChildren);
        pColumns = CeilDiv(pChildren, rows);
    }
}

Vector2 GridLayoutGroup::GridShape() const {
    int columns, rows;
    ActualCounts(int(LayoutChildren().size()), columns, rows);
    return {float(columns), float(rows)};
}

Vector2 GridLayoutGroup::PreferredSize() const {
    Vector2 shape = GridShape();
    Vector2 need{0, 0};
    if (shape.x > 0) need.x = shape.x * m_CellSize.x + (shape.x - 1) * m_Spacing.x;
    if (shape.y > 0) need.y = shape.y * m_CellSize.y + (shape.y - 1) * m_Spacing.y;
    return need + Vector2(float(m_Padding.left + m_Padding.right), float(m_Padding.top + m_Padding.bottom));
}

void GridLayoutGroup::ApplyLayout() {
    RectTransform* own = gameObject() ? gameObject()->rectTransform() : nullptr;
    if (!own) return;
    std::vector<RectTransform*> children = LayoutChildren();
    int n = int(children.size());
    int columns, rows;
    ActualCounts(n, columns, rows);
    if (n == 0) return;
    // With at least one child both counts are 1 or more, so the division and remainder below are
    // defined.
    int perLine = m_StartAxis == GridAxis::Horizontal ? columns : rows;

    Rect r = own->rect();
    Vector2 step = m_CellSize + m_Spacing;
    Vector2 required{columns * m_CellSize.x + (columns - 1) * m_Spacing.x, rows * m_CellSize.y + (rows - 1) * m_Spacing.y};
    Vector2 available{r.width - float(m_Padding.left + m_Padding.right), r.height - float(m_Padding.top + m_Padding.bottom)};
    // The fraction shares out the spare space: 80 units left over at 0.5 move the block by 40.
    // When the cells need more than there is, the spare space is negative and the block starts
    // further out.
    Vector2 align = AnchorFractions(m_ChildAlignment);
    // Offsets of the first cell from the rectangle's left and top edges.
    float startLeft = float(m_Padding.left) + (available.x - required.x) * align.x;
    float startTop = float(m_Padding.top) + (available.y - required.y) * align.y;
    bool fromRight = m_StartCorner == GridCorner::UpperRight || m_StartCorner == GridCorner::LowerRight;
    bool fromBottom = m_StartCorner == GridCorner::LowerLeft || m_StartCorner == GridCorner::LowerRight;

    for (int i = 0; i < n; ++i) {
        int column = m_StartAxis == GridAxis::Horizontal ? i % perLine : i / perLine;
        int row = m_StartAxis == GridAxis::Horizontal ? i / perLine : i % perLine;
        // Mirroring uses the occupied counts: with 3 columns, the first child goes from column 0
        // to column 2.
        if (fromRight) column = columns - 1 - column;
        if (fromBottom) row = rows - 1 - row;
        float left = startLeft + step.x * float(column);
        float top = startTop + step.y * float(row);
        RectTransform* child = children[i];
        Vector2 pivot = child->pivot();
        child->SetAnchors({0, 1}, {0, 1});
        child->SetSizeDelta(m_CellSize);
        // Top is measured downwards but positions go up, hence the minus signs. The position is
        // that of the pivot: a 100 by 100 cell at left 110, top 0 with a centred pivot gives (160,
        // -50).
        child->SetAnchoredPosition({left + m_CellSize.x * pivot.x, -top - m_CellSize.y * (1 - pivot.y)});
    }
}

void GridLayoutGroup::OnEnable() {
    Canvas::TrackLayoutGroup(this, true);
    ApplyLayout();
}

// Ends the tracking OnEnable began; the children stay where they were last placed.
void GridLayoutGroup::OnDisable() { Canvas::TrackLayoutGroup(this, false); }

}  // namespace engine
