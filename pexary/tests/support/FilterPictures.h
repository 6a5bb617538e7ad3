#pragma once

// Pictures B for the filter tests, and how to run a filter on them.

#include "store/ImageZones.h"
#include "support/PixelBuffer.h"

#include <cstdint>
#include <functional>

namespace filtertest {

inline Color rgb(int r, int g, int b) {
    return Color::fromInts(r, g, b);
}

inline Color grey(int v) {
    return Color::fromInts(v, v, v);
}

// Zones whose picture B is w x h with B[x][y] = cell(x, y).
inline ImageZones zonesWithB(int w, int h, const std::function<Color(int, int)>& cell) {
    ImageZones zones;
    zones.bWidth = w;
    zones.bHeight = h;
    zones.resizeGrid(zones.gridB, w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            zones.gridB[x][y] = cell(x, y);
    zones.hasB = 1;
    return zones;
}

inline ImageZones flatB(int w, int h, Color c) {
    return zonesWithB(w, h, [c](int, int) { return c; });
}

// A w x h picture of reproducible noise with components in lo..hi.
inline ImageZones noiseB(int w, int h, unsigned seed, int lo = 0, int hi = 255) {
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return lo + int((state >> 8) % std::uint32_t(hi - lo + 1));
    };
    return zonesWithB(w, h, [&](int, int) {
        const int r = next();
        const int g = next();
        return rgb(r, g, next());
    });
}

using Filter = std::function<void(ImageZones&, ZoneSurface&)>;

// Runs the filter on the zones (painting into a scratch surface) and gives
// picture C.
inline const Grid& run(ImageZones& zones, const Filter& filter) {
    PixelBuffer surface(350, 350);
    filter(zones, surface);
    return zones.gridC;
}

} // namespace filtertest
