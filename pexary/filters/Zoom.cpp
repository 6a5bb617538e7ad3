// "Zoom": picture B enlarged two times with linear interpolation. Picture C
// is twice B's size, at most maxWidth x maxHeight; when that does not fit, the
// enlarged part is centred on B.
//
// C[x][y] is the mean of B at (sx, sy), (sx1, sy), (sx, sy1) and (sx1, sy1),
// with sx = ox + x / 2 and sx1 = ox + (x + 1) / 2 (likewise for y): for an
// even x, sx1 = sx and that column counts twice. Neighbours beyond the right
// or bottom edge are left out of the mean. Sums are exact integers; the mean
// is rounded by adding 0.5 and truncating, then clamped.

#include "filters/Zoom.h"
#include "filters/ZoneResult.h"

#include <algorithm>

ZonePicture Zoom(const ImageZones& zones) {
    const int w = zones.bWidth;
    const int h = zones.bHeight;
    const int cw = std::min(2 * w, zones.maxWidth);
    const int ch = std::min(2 * h, zones.maxHeight);
    // Integer halves truncate at each step: w = 350 gives ox = 87.
    const int ox = (w - cw / 2) / 2;
    const int oy = (h - ch / 2) / 2;
    return makePicture(cw, ch, [&](Grid& c) {
        for (int y = 0; y < ch; ++y) {
            const int sy = oy + y / 2;
            const int sy1 = oy + (y + 1) / 2;
            for (int x = 0; x < cw; ++x) {
                const int sx = ox + x / 2;
                const int sx1 = ox + (x + 1) / 2;
                Color acc = zones.gridB[sx][sy];
                int count = 1;
                if (sx1 < w) {
                    acc += zones.gridB[sx1][sy];
                    ++count;
                }
                if (sy1 < h) {
                    acc += zones.gridB[sx][sy1];
                    ++count;
                }
                if (sx1 < w && sy1 < h) {
                    acc += zones.gridB[sx1][sy1];
                    ++count;
                }
                acc /= count;
                acc.clamp();
                c[x][y] = acc;
            }
        }
    });
}
