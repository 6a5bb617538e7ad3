#include "store/ImageZones.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Truncation toward zero, saturated to the int range so that a degenerate
// picture (say 2^31 - 1 columns of no rows) cannot overflow the conversion.
// Within range it is exactly static_cast<int>.
int truncToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// Client point -> point relative to picture A as shown, clamped so that the
// frame stays inside the shown picture. When the bounds cross, the upper
// bound wins.
long long clampAxis(int p, int scroll, int gap, int half, int disp) {
    long long c = (long long)p + scroll - gap;
    if (c < half)
        c = half;
    if (c > (long long)disp - half)
        c = (long long)disp - half;
    return c;
}

// Copies the w x h block of `from` starting at (fromX, fromY) into `to` at
// (0, 0), skipping whatever lies outside either grid.
void copyBlock(const Grid& from, int fromX, int fromY, Grid& to, int w, int h) {
    const int cols = std::min({w, to.width(), from.width() - fromX});
    const int rows = std::min({h, to.height(), from.height() - fromY});
    if (fromX < 0 || fromY < 0 || cols <= 0 || rows <= 0)
        return;
    for (int x = 0; x < cols; ++x)
        std::copy_n(from[x + fromX] + fromY, rows, to[x]);
}

void copyBlock(const RgbGrid& from, int fromX, int fromY, Grid& to, int w, int h) {
    const int cols = std::min({w, to.width(), from.width() - fromX});
    const int rows = std::min({h, to.height(), from.height() - fromY});
    if (fromX < 0 || fromY < 0 || cols <= 0 || rows <= 0)
        return;
    for (int x = 0; x < cols; ++x) {
        Color* column = to[x];
        for (int y = 0; y < rows; ++y)
            column[y] = from.at(x + fromX, y + fromY);
    }
}

} // namespace

void ImageZones::fitToZone(int zoneW, int zoneH) {
    hasA = 0;
    hasB = 0;
    hasC = 0;
    rebuildPending = 0;
    zonesShown = 0;

    scale = 1.0;
    if (double(zoneW) / srcWidth < scale)
        scale = double(zoneW) / srcWidth;
    if (double(zoneH) / srcHeight < scale)
        scale = double(zoneH) / srcHeight;

    dispWidth = truncToInt(srcWidth * scale + 0.5);
    dispHeight = truncToInt(srcHeight * scale + 0.5);

    bWidth = std::min(zoneW, srcWidth);
    bHeight = std::min(zoneH, srcHeight);
    selWidth = cWidth = bWidth;
    selHeight = cHeight = bHeight;

    frameHalfWidth = truncToInt(bWidth * scale * 0.5 + 0.5);
    frameHalfHeight = truncToInt(bHeight * scale * 0.5 + 0.5);

    resizeGrid(gridB, bWidth, bHeight);
    resizeGrid(gridC, cWidth, cHeight);

    hasA = 1;
    rebuildPending = 1;
    zonesShown = 1;
}

FramePoint ImageZones::clampFrameCenter(int x, int y, int scrollX, int scrollY, int gap) const {
    const long long cx = clampAxis(x, scrollX, gap, frameHalfWidth, dispWidth);
    const long long cy = clampAxis(y, scrollY, gap, frameHalfHeight, dispHeight);
    return {int(cx - scrollX + gap), int(cy - scrollY + gap)};
}

void ImageZones::placeSelection(int x, int y, int scrollX, int scrollY, int gap) {
    const long long cx = clampAxis(x, scrollX, gap, frameHalfWidth, dispWidth);
    const long long cy = clampAxis(y, scrollY, gap, frameHalfHeight, dispHeight);
    moveSelectionTo(truncToInt(double(cx - frameHalfWidth) / scale + 0.5),
                    truncToInt(double(cy - frameHalfHeight) / scale + 0.5));
}

void ImageZones::moveSelectionTo(int column, int row) {
    // Clamp to 0 first, then to the far edge.
    selX = column < 0 ? 0 : column;
    if (selX > srcWidth - selWidth)
        selX = srcWidth - selWidth;
    selY = row < 0 ? 0 : row;
    if (selY > srcHeight - selHeight)
        selY = srcHeight - selHeight;
}

template <class Source>
void ImageZones::copyPicture(const Source& from, int fromX, int fromY, Grid& to, int w, int h,
                             ZoneSurface& surface) {
    resizeGrid(to, w, h);
    copyBlock(from, fromX, fromY, to, w, h);
    paintGrid(to, w, h, surface);
}

void ImageZones::extractSelection(ZoneSurface& zoneB) {
    bWidth = selWidth;
    bHeight = selHeight;
    copyPicture(gridA, selX, selY, gridB, bWidth, bHeight, zoneB);
    hasB = 1;
}

void ImageZones::copyBtoC(ZoneSurface& zoneC) {
    cWidth = bWidth;
    cHeight = bHeight;
    copyPicture(gridB, 0, 0, gridC, cWidth, cHeight, zoneC);
    hasC = 1;
}

void ImageZones::copyCtoB(ZoneSurface& zoneB) {
    bWidth = cWidth;
    bHeight = cHeight;
    copyPicture(gridC, 0, 0, gridB, bWidth, bHeight, zoneB);
    hasB = 1;
}

void ImageZones::setPictureC(ZonePicture picture, ZoneSurface& zoneC) {
    gridC = std::move(picture.grid);
    cWidth = picture.width;
    cHeight = picture.height;
    paintGrid(gridC, cWidth, cHeight, zoneC);
    hasC = 1;
}

void ImageZones::paintSource(ZoneSurface& full) {
    // Picture A already holds rows of red, green, blue bytes: the surface
    // takes them as they are.
    const int w = std::min(srcWidth, gridA.width());
    const int h = std::min(srcHeight, gridA.height());
    if (w <= 0 || h <= 0)
        return;
    if (w == gridA.width() && h == gridA.height()) {
        full.showPicture(gridA.share(), w, h, gridA.data());
        return;
    }
    for (int y = 0; y < h; ++y)
        full.setPixelBlock(0, y, w, 1, gridA.row(y));
}

void ImageZones::paintGrid(const Grid& grid, int w, int h, ZoneSurface& surface) {
    w = std::min(w, grid.width());
    h = std::min(h, grid.height());
    if (w <= 0 || h <= 0)
        return;
    // The surface takes rows; the grid holds columns. Transpose a strip of
    // rows at a time into a small buffer so that a large picture needs no
    // second full-size copy. Only the low 8 bits of each component are kept:
    // components outside 0..255 wrap, as the per-pixel colour value does.
    const std::size_t rowBytes = std::size_t(w) * 3;
    const int stripRows = int(std::clamp<std::size_t>((256 * 1024) / rowBytes, 1, std::size_t(h)));
    std::vector<unsigned char> strip(rowBytes * std::size_t(stripRows));
    for (int y0 = 0; y0 < h; y0 += stripRows) {
        const int rows = std::min(stripRows, h - y0);
        for (int x = 0; x < w; ++x) {
            const Color* cell = grid[x] + y0;
            unsigned char* out = strip.data() + std::size_t(x) * 3;
            for (int j = 0; j < rows; ++j, out += rowBytes) {
                out[0] = static_cast<unsigned char>(cell[j].r);
                out[1] = static_cast<unsigned char>(cell[j].g);
                out[2] = static_cast<unsigned char>(cell[j].b);
            }
        }
        surface.setPixelBlock(0, y0, w, rows, strip.data());
    }
}

void ImageZones::resizeGrid(Grid& grid, int w, int h) {
    grid.resize(w, h);
}

void ImageZones::resizeGrid(RgbGrid& grid, int w, int h) {
    grid.resize(w, h);
}
