#pragma once

#include "store/Grid.h"
#include "store/RgbGrid.h"
#include "store/ZoneSurface.h"

// A point in the view's client coordinates.
struct FramePoint {
    int x = 0;
    int y = 0;
    bool operator==(const FramePoint&) const = default;
};

// A picture made by an operation: its cells and its size.
struct ZonePicture {
    Grid grid;
    int width = 0;
    int height = 0;
};

// Pictures A (the file, fitted into zone A), B (the selection, read by every
// filter) and C (the last result, the one that is saved), with their sizes,
// the display scale of zone A, the selection and the state flags.
// Flags are ints holding 0 or 1; commands are enabled from them.
class ImageZones {
public:
    int srcWidth = 0;
    int srcHeight = 0;
    int dispWidth = 0;
    int dispHeight = 0;
    int bWidth = 0;
    int bHeight = 0;
    int selWidth = 0;
    int selHeight = 0;
    int cWidth = 0;
    int cHeight = 0;
    double scale = 1.0;
    int hasA = 0;
    int hasB = 0;
    int hasC = 0;
    int rebuildPending = 0;
    int zonesShown = 0;
    int maxWidth = 350;
    int maxHeight = 350;
    int frameHalfWidth = 0;
    int frameHalfHeight = 0;
    int selX = 0;
    int selY = 0;
    RgbGrid gridA; // bytes as read: nothing else writes picture A
    Grid gridB;
    Grid gridC;

    ImageZones() = default;

    // Fits the picture just read into gridA (srcWidth x srcHeight) into a
    // zoneW x zoneH zone: scale, display size, selection and frame size;
    // B and C become empty.
    void fitToZone(int zoneW, int zoneH);

    // Centre of the selection frame, in client coordinates, for a pointer at
    // (x, y) with the view scrolled to (scrollX, scrollY); kept inside the
    // shown picture A, which starts at content position (gap, gap).
    FramePoint clampFrameCenter(int x, int y, int scrollX, int scrollY, int gap) const;
    // Sets selX, selY for the frame centred at that point.
    void placeSelection(int x, int y, int scrollX, int scrollY, int gap);
    // Puts the selection's top-left at column `column`, row `row` of picture
    // A, clamped to 0 first, then to the far edge.
    void moveSelectionTo(int column, int row);

    // Selection of A becomes picture B; painted into the zone B surface.
    void extractSelection(ZoneSurface& zoneB);
    // Picture B becomes picture C; painted into the zone C surface.
    void copyBtoC(ZoneSurface& zoneC);
    // Picture C becomes picture B; painted into the zone B surface.
    void copyCtoB(ZoneSurface& zoneB);
    // Paints gridA (srcWidth x srcHeight) into the full-size surface; a
    // surface that can keeps picture A's bytes instead of a copy of them.
    void paintSource(ZoneSurface& full);

    // Paints the w x h top-left part of the grid at the surface's top-left
    // corner; each component's low 8 bits are used (300 paints as 44, -1 as
    // 255). Surface pixels outside w x h keep what they had.
    void paintGrid(const Grid& grid, int w, int h, ZoneSurface& surface);
    void resizeGrid(Grid& grid, int w, int h);
    void resizeGrid(RgbGrid& grid, int w, int h);

    // The result of an operation becomes picture C, with its size; C is
    // painted into the zone C surface and marked present. The command
    // layer does this once after each operation.
    void setPictureC(ZonePicture picture, ZoneSurface& zoneC);

private:
    // Resizes `to` to w x h, copies into it the w x h block of `from` that
    // starts at (fromX, fromY), and paints it into `surface`.
    template <class Source>
    void copyPicture(const Source& from, int fromX, int fromY, Grid& to, int w, int h,
                     ZoneSurface& surface);
};
