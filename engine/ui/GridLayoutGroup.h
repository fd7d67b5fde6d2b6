#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/ui/Text.h"

namespace engine {

class RectTransform;

// Inner margins of a layout group, in UI units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const RectOffset&) const = default;
};

// Corner of the first cell of a grid.
enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
// Which way a grid fills first: along rows (Horizontal) or down columns (Vertical).
enum class GridAxis { Horizontal, Vertical };
// What fixes the grid's shape.
enum class GridConstraint {
    Flexible,          // as many columns (or rows) as fit the rectangle
    FixedColumnCount,  // constraintCount columns
    FixedRowCount,     // constraintCount rows
};

// Places its active children in a grid of equal cells: each child gets the cell size and is
// anchored to the grid's upper-left corner. The layout phase of each frame re-places them;
// ApplyLayout does it at once.
class GridLayoutGroup : public Component {
public:
    RectOffset padding() const { return m_Padding; }
    void SetPadding(RectOffset pPadding) { m_Padding = pPadding; }
    Vector2 cellSize() const { return m_CellSize; }
    // Negative sizes become 0 (with a log line).
    void SetCellSize(Vector2 pSize);
    Vector2 spacing() const { return m_Spacing; }
    void SetSpacing(Vector2 pSpacing) { m_Spacing = pSpacing; }
    GridCorner startCorner() const { return m_StartCorner; }
    void SetStartCorner(GridCorner pCorner) { m_StartCorner = pCorner; }
    GridAxis startAxis() const { return m_StartAxis; }
    void SetStartAxis(GridAxis pAxis) { m_StartAxis = pAxis; }
    // Where the block of cells sits when it is smaller than the rectangle.
    TextAnchor childAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor pAlignment) { m_ChildAlignment = pAlignment; }
    GridConstraint constraint() const { return m_Constraint; }
    void SetConstraint(GridConstraint pConstraint) { m_Constraint = pConstraint; }
    // Columns or rows of a fixed constraint; values below 1 become 1 (with a log line).
    int constraintCount() const { return m_ConstraintCount; }
    void SetConstraintCount(int pCount);

    // The children the grid places, in order: active, with a rectangle, not ignoring layout.
    std::vector<RectTransform*> LayoutChildren() const;
    // Columns and rows the current children occupy.
    Vector2 GridShape() const;
    // Size the occupied cells need, padding included.
    Vector2 PreferredSize() const;
    // Places the children now.
    void ApplyLayout();

    void OnEnable() override;
    void OnDisable() override;

private:
    // Columns and rows available (before limiting to the child count).
    void CellCounts(int pChildren, int& pColumns, int& pRows) const;
    void ActualCounts(int pChildren, int& pColumns, int& pRows) const;

    RectOffset m_Padding;
    Vector2 m_CellSize{100, 100};
    Vector2 m_Spacing{0, 0};
    GridCorner m_StartCorner = GridCorner::UpperLeft;
    GridAxis m_StartAxis = GridAxis::Horizontal;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    GridConstraint m_Constraint = GridConstraint::Flexible;
    int m_ConstraintCount = 2;
};

}  // namespace engine
