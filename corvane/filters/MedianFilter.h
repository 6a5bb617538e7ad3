#pragma once

class Raster;

// Per-channel median over the size x size neighbourhood of each pixel
// (positions outside the source repeat its nearest edge pixel): red, green
// and blue are chosen independently, so a result may mix channels of
// different source pixels. The destination is resized to the source's size.
// Throws InvalidArgumentError, changing nothing, when size is even or below
// 1, or when source and destination are the same Raster.
void MedianFilter(const Raster& source, Raster& destination, int size);
