#pragma once

#include "store/Raster.h"

#include <cstdint>
#include <ostream>

// A width x height picture whose pixel (row, column) is pixel(row, column),
// asked for row by row, left to right.
template <class Pixel> Raster RasterOf(int width, int height, Pixel&& pixel) {
    Raster r;
    r.Resize(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            r.SetPixel(row, column, pixel(row, column));
        }
    }
    return r;
}

// A width x height picture of pseudo-random colours, the same for the same
// seed.
inline Raster NoiseOf(int width, int height, std::uint32_t seed) {
    return RasterOf(width, height, [&seed](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return Raster::Color(static_cast<std::uint8_t>(seed >> 24),
                             static_cast<std::uint8_t>(seed >> 16),
                             static_cast<std::uint8_t>(seed >> 8));
    });
}

// GoogleTest's printout of a Raster: its size and its first rows of pixels.
inline void PrintTo(const Raster& r, std::ostream* os) {
    *os << r.GetWidth() << "x" << r.GetHeight();
    for (int i = 0; i < r.GetHeight() && i < 8; ++i) {
        *os << "\n ";
        for (int j = 0; j < r.GetWidth() && j < 8; ++j) {
            const Raster::Color c = r.GetPixel(i, j);
            *os << " (" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
        }
    }
}
