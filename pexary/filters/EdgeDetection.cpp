// "Matrix's edges", "Robert's edges" and "Sobel's edges": picture B is turned
// into grey, an edge response v is computed per pixel, and picture C is white
// where v is greater than the level and black elsewhere (a response equal to
// the level is black).

#include "filters/Convolution.h"
#include "filters/EdgeParams.h"
#include "filters/ZoneResult.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The Laplacian, applied through the shared convolution.
constexpr Kernel3 kLaplacianKernel = {{{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}}};

// Y = trunc(0.299 R + 0.587 G + 0.114 B + 0.5), clamped to 0..255: the grey
// of "Black and white". The tests before the conversion give what converting
// and then clamping gives; they only keep a value beyond int away from it.
int greyOf(const Color& c) {
    const double v = ((0.299 * c.r + 0.587 * c.g) + 0.114 * c.b) + 0.5;
    if (!(v > 0.0))
        return 0;
    if (v >= 256.0)
        return 255;
    return int(v);
}

// The grey picture (Y, Y, Y) of the w x h picture B.
Grid greyGrid(const Grid& b, int w, int h) {
    Grid grey(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const int v = greyOf(b[x][y]);
            grey[x][y] = Color::fromInts(v, v, v);
        }
    return grey;
}

// Picture C from picture B: white where response(grey, x, y) > level.
template <class Response>
ZonePicture thresholdEdges(const ImageZones& zones, int level, Response response) {
    const int w = zones.bWidth;
    const int h = zones.bHeight;
    const Grid grey = greyGrid(zones.gridB, w, h);
    const Color white = Color::fromInts(255, 255, 255);
    const Color black;
    return makePicture(w, h, [&](Grid& c) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                c[x][y] = response(grey, w, h, x, y) > level ? white : black;
    });
}

} // namespace

// The first and last columns and rows give 0; |Gx| + |Gy| is at most 2040.
ZonePicture SobelEdges(const ImageZones& zones, int level) {
    return thresholdEdges(zones, level, [](const Grid& g, int w, int h, int x, int y) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            return 0;
        const int gx = g[x + 1][y - 1].r + 2 * g[x + 1][y].r + g[x + 1][y + 1].r -
                       g[x - 1][y - 1].r - 2 * g[x - 1][y].r - g[x - 1][y + 1].r;
        const int gy = g[x - 1][y + 1].r + 2 * g[x][y + 1].r + g[x + 1][y + 1].r -
                       g[x - 1][y - 1].r - 2 * g[x][y - 1].r - g[x + 1][y - 1].r;
        return std::abs(gx) + std::abs(gy);
    });
}

// The last column and row give 0; the response is at most 510.
ZonePicture RobertsEdges(const ImageZones& zones, int level) {
    return thresholdEdges(zones, level, [](const Grid& g, int w, int h, int x, int y) {
        if (x == w - 1 || y == h - 1)
            return 0;
        return std::abs(g[x][y].r - g[x + 1][y + 1].r) + std::abs(g[x][y + 1].r - g[x + 1][y].r);
    });
}

// The red component of the convolution, with its sign and unclamped: only a
// pixel brighter than its neighbours can exceed the level. Through the shared
// convolution each negative product -n counts as -n + 1 (a flat area gives 4)
// and the borders are renormalised (a flat c gives c + 3 along the sides and
// c + 1 in the corners).
ZonePicture MatrixEdges(const ImageZones& zones, int level) {
    return thresholdEdges(zones, level, [](const Grid& g, int w, int h, int x, int y) {
        return convolveAt(g, w, h, kLaplacianKernel, x, y).r;
    });
}
