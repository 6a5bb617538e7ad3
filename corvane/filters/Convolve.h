#pragma once

#include <array>

class Raster;

// Neighbourhood functions on Rasters. The destination is resized to the
// source's size and every pixel of it is written; source and destination
// must be two different Rasters (InvalidArgumentError otherwise, before
// anything changes). Positions outside the source repeat its nearest edge
// pixel.

// Kernel entry (m, n), row by row, weighs the source pixel m - 1 rows below
// and n - 1 columns right of the output pixel (m - 2 and n - 2 for 5 x 5).
// Each kernel entry is multiplied by scale once; per output pixel the
// weighted channels (as fractions of 255) are summed in double precision, m
// outer and n inner, the offset is added and ToColor rounds the sum.
void Convolve3x3(const Raster& source, Raster& destination, double scale, double offset,
                 const std::array<double, 9>& kernel);
void Convolve5x5(const Raster& source, Raster& destination, double scale, double offset,
                 const std::array<double, 25>& kernel);

// Convolve3x3 with scale 1, offset 0 and the kernel
//    0 -1  0
//   -1  5 -1
//    0 -1  0
void SharpenRaster(const Raster& source, Raster& destination);
