#pragma once

#include "store/Raster.h"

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
