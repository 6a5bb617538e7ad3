#pragma once

class Raster;

// Grey version of `source` in `destination`, resized to the source's size:
// each pixel becomes its luminance 0.299 r + 0.587 g + 0.114 b, computed on
// the channels as fractions of 255 and converted back with ToColor.
void DesaturateRaster(const Raster& source, Raster& destination);
