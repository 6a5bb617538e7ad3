/*
 * Computes the view's fixed layout and converts between source picture positions and view
 * coordinates. The zone rectangles are the base: graph rectangles, scroll size and selection
 * mapping are all derived from them, so a change there moves everything. SelectionAtPoint divides
 * by the document's fit scale and clamps the result, while SelectionFrameRect multiplies by the
 * same scale to go back. Nothing is cached here.
 */
#include "ui/ViewGeometry.h"

#include "store/InvalidArgument.h"

#include <algorithm>
#include <climits>

namespace {

// Add 0.5 and truncate toward zero. Values beyond int are pinned first: the
// cast of an out-of-range double is undefined, and such a value can only come
// from a pointer far outside any picture, which the clamp then handles.
int RoundHalfUp(double v) {
    v += 0.5;
    // The negated test also catches NaN, for which every comparison is false; it becomes INT_MIN
    // instead of reaching the cast.
    if (!(v > INT_MIN)) {
        return INT_MIN;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(v);
}

} // namespace

ViewRect GetZoneRect(int zone) {
    if (zone < 0 || zone > 2) {
        throw InvalidArgumentError("zone index");
    }
    const int left = kZoneMargin + (kZoneSize + kZoneMargin) * zone;
    return {left, kZoneMargin, left + kZoneSize, kZoneMargin + kZoneSize};
}

ViewRect GetGraphRect(int graph) {
    if (graph < 0 || graph > 3) {
        throw InvalidArgumentError("graph index");
    }
    const int l = GetZoneRect(0).left;
    const int r = GetZoneRect(2).right;
    const int w = (r - l - kZoneMargin) / 2;
    const int y0 = GetZoneRect(0).bottom + kZoneMargin;
    const int y1 = y0 + 128;
    if (graph == 0) {
        return {l, y0, l + w, y1};
    }
    // Graphs 1, 2 and 3 get shifts of 0, 2 and 4.
    const int shift = 2 * graph - 2;
    return ViewRect{r - w, y0, r, y1}.Offset(shift, -shift);
}

ViewPoint MapGraphPoint(const ViewRect& rect, const CCorvaneDoc::GraphPoint& point) {
    // A knot far outside 0..1 (or not a number) is pinned to the int range,
    // offset included; the line drawing clips it.
    const auto pinnedSum = [](int origin, int offset) {
        // Summed in 64 bits, since an offset already pinned to INT_MAX plus a positive origin
        // would overflow int.
        const long long sum = static_cast<long long>(origin) + offset;
        return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    };
    return {pinnedSum(rect.left, RoundHalfUp((rect.right - rect.left) * point.x)),
            pinnedSum(rect.top, RoundHalfUp((rect.bottom - rect.top) * (1 - point.y)))};
}

ViewSize GetScrollSize(bool configLoaded) {
    if (configLoaded) {
        // Graph 1 is unshifted and so reaches lowest; graph 3 extends 4 further right, which the
        // margin of 16 absorbs.
        const ViewRect g = GetGraphRect(1);
        return {g.right + kZoneMargin, g.bottom + kZoneMargin};
    }
    const ViewRect c = GetZoneRect(2);
    return {c.right + kZoneMargin, c.bottom + kZoneMargin};
}

SelectionPlace ClampSelection(const CCorvaneDoc& doc, int row, int column) {
    const int rowLimit = doc.m_source.GetHeight() - kZoneSize;
    const int columnLimit = doc.m_source.GetWidth() - kZoneSize;
    // The lower bound is applied last so that it wins over a negative limit: with limit -28, row 5
    // becomes -28, then 0.
    row = std::max(std::min(row, rowLimit), 0);
    column = std::max(std::min(column, columnLimit), 0);
    return {row, column};
}

SelectionPlace SelectionAtPoint(const CCorvaneDoc& doc, ViewPoint p) {
    const ViewRect zoneA = GetZoneRect(0);
    const int dx = p.x - zoneA.left;
    const int dy = p.y - zoneA.top;
    const double s = doc.GetFitScale();
    const int w = doc.GetSelectionWidth();
    const int h = doc.GetSelectionHeight();
    // With scale 0.5, height 128 and dy 100, the source row is 200 and the window starts at 136.
    const int row = RoundHalfUp(dy / s - h * 0.5);
    const int column = RoundHalfUp(dx / s - w * 0.5);
    return ClampSelection(doc, row, column);
}

ViewRect SelectionFrameRect(const CCorvaneDoc& doc, int row, int column) {
    const double s = doc.GetFitScale();
    const int w = doc.GetSelectionWidth();
    const int h = doc.GetSelectionHeight();
    const ViewRect zoneA = GetZoneRect(0);
    // Both edges are scaled and rounded from source positions, not from a rounded width: at scale
    // 0.5, column 1 and width 3 give 1 and 2. Adding in double avoids int overflow.
    return ViewRect{RoundHalfUp(s * column), RoundHalfUp(s * row),
                    RoundHalfUp(s * (static_cast<double>(column) + w)),
                    RoundHalfUp(s * (static_cast<double>(row) + h))}
        .Offset(zoneA.left, zoneA.top);
}
