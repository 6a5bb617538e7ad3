#pragma once

#include "store/CCorvaneDoc.h"

// Fixed layout of the view in logical view coordinates (x to the right, y
// down). A rectangle covers x from left to right - 1 and y from top to
// bottom - 1. Nothing here needs a window, so a headless run places
// selections exactly as the window does.

struct ViewPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};

struct ViewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(ViewPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    ViewRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

struct ViewSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

// Distance of zone A from the view's top and left edges, and between zones.
inline constexpr int kZoneMargin = 16;

// Zone 0 (A), 1 (B) or 2 (C); any other index throws InvalidArgumentError.
ViewRect GetZoneRect(int zone);

// Graph 0 (absorption) or 1..3 (red, green, blue emission, each moved by
// (+2, -2) from the one before so the curves stay apart on shared axes); any
// other index throws InvalidArgumentError.
ViewRect GetGraphRect(int graph);

// x = 0 is the left side, x = 1 the right; y = 0 the bottom, y = 1 the top.
// Values outside 0..1 land outside the rectangle.
ViewPoint MapGraphPoint(const ViewRect& rect, const CCorvaneDoc::GraphPoint& point);

// Scrollable area: below the graphs while a configuration is loaded, else
// just the zones, plus the margin.
ViewSize GetScrollSize(bool configLoaded);

// Row and column of the selection window's top-left corner in the source.
struct SelectionPlace {
    int row = 0;
    int column = 0;
    friend bool operator==(const SelectionPlace&, const SelectionPlace&) = default;
};

// Keeps a window of the selection size inside the picture. The far limit is
// the zone size, not the selection size: for a picture smaller than a zone
// both give 0.
SelectionPlace ClampSelection(const CCorvaneDoc& doc, int row, int column);

// The window centred on the source pixel under logical point p (rounded half
// up), clamped into the picture.
SelectionPlace SelectionAtPoint(const CCorvaneDoc& doc, ViewPoint p);

// Outline over zone A of the window whose top-left corner is (row, column).
ViewRect SelectionFrameRect(const CCorvaneDoc& doc, int row, int column);
