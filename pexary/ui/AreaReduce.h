#pragma once

#include <QImage>

// Reduces `source` to width x height by averaging: each output pixel is the
// rounded mean of the block of source pixels it covers. Used for zone A,
// which shows the whole picture at most 350 x 350. Returns an RGB32 image;
// white where the source is empty.
QImage reduceByAveraging(const QImage& source, int width, int height);
