// "Watercolor": a 5 x 5 median per channel, then the sharpening convolution.
//
// The median stage replaces, in a copy T of picture B, each channel of every
// pixel at least two away from every border by the median of that channel
// over the 5 x 5 window of picture B around it (always B, never a value
// already replaced in T). Pixels nearer a border keep their colour; a picture
// narrower or lower than 5 skips the stage. The sharpening stage is the
// shared convolution of T with the sharpness kernel (border rule and
// rounding in filters/Convolution.h), clamped.

#include "filters/Watercolor.h"
#include "filters/Convolution.h"
#include "filters/ZoneResult.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWindow = 25;
constexpr int kMedian = 12;

// One step of the partial exchange sort, for many windows at once: lane k
// of `a` and of `b` belong to the same window, and "if a > b exchange them"
// leaves the smaller in a and the larger in b.
template <class Lane> void compareExchange(Lane* __restrict a, Lane* __restrict b, int count) {
    for (int k = 0; k < count; ++k) {
        const Lane lo = std::min(a[k], b[k]);
        const Lane hi = std::max(a[k], b[k]);
        a[k] = lo;
        b[k] = hi;
    }
}

// Lane is the type the window values are sorted in: bytes for a picture
// whose components all lie in 0..255 (every picture the program makes), so
// that many windows are sorted per instruction; int for anything else.
template <class Lane> void medianStage(const Grid& source, int w, int h, Grid& t) {
    // The windows of one column of centres (rows 2 .. h - 3) side by side:
    // value i of the window centred on row 2 + k is lanes[i * count + k].
    const int count = h - 4;
    std::vector<Lane> lanes(std::size_t(kWindow) * std::size_t(count));
    auto lane = [&](int i) { return lanes.data() + std::size_t(i) * std::size_t(count); };
    for (int x = 2; x <= w - 3; ++x) {
        for (int Color::*channel : {&Color::r, &Color::g, &Color::b}) {
            // Value q * 5 + r of a window is B[x + q - 2][y + r - 2].
            for (int q = 0; q < 5; ++q) {
                const Color* column = source[x + q - 2];
                for (int r = 0; r < 5; ++r) {
                    Lane* values = lane(q * 5 + r);
                    for (int k = 0; k < count; ++k)
                        values[k] = Lane(column[k + r].*channel);
                }
            }
            // For i from 0 to 12 and j from i to 24 (j = i exchanges
            // nothing): afterwards value 12 is the 13th smallest, the median.
            for (int i = 0; i <= kMedian; ++i)
                for (int j = i + 1; j < kWindow; ++j)
                    compareExchange(lane(i), lane(j), count);
            const Lane* median = lane(kMedian);
            Color* target = t[x];
            for (int k = 0; k < count; ++k)
                target[k + 2].*channel = int(median[k]);
        }
    }
}

bool allComponentsAreBytes(const Grid& g, int w, int h) {
    auto byte = [](int v) { return v >= 0 && v <= 255; };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (!byte(g[x][y].r) || !byte(g[x][y].g) || !byte(g[x][y].b))
                return false;
    return true;
}

} // namespace

ZonePicture Watercolor(const ImageZones& zones) {
    const int w = zones.bWidth;
    const int h = zones.bHeight;
    Grid t(w, h);
    for (int x = 0; x < w; ++x)
        std::copy_n(zones.gridB[x], h, t[x]);
    if (w >= 5 && h >= 5) {
        if (allComponentsAreBytes(zones.gridB, w, h))
            medianStage<std::uint8_t>(zones.gridB, w, h, t);
        else
            medianStage<int>(zones.gridB, w, h, t);
    }
    return makePicture(w, h, [&](Grid& c) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                c[x][y] = clampedColor(convolveAt(t, w, h, kSharpnessKernel, x, y));
    });
}
