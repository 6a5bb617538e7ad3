#pragma once

class Raster;

// Area-averaging reduction of src into dst, which already has its final size
// (no larger than src in either direction). Every destination pixel is the
// mean of its footprint in src, each source pixel weighted by the area it
// shares with the footprint, rounded by ToColor. Throws InvalidArgumentError
// when src and dst are the same Raster or dst is larger than src.
void AreaDownscale(const Raster& src, Raster& dst);
