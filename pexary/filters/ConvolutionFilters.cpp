// "Blur", "Sharpness", "Special", "Emboss №1" and "Emboss №2": each pixel of
// picture C is the kernel convolution of picture B around it (border rule and
// rounding in filters/Convolution.h), post-processed per filter, clamped to
// 0..255 and stored. Columns outer, rows inner.

#include "filters/Convolution.h"
#include "filters/ConvolutionParams.h"
#include "filters/ZoneResult.h"

namespace {

// Convolves picture B with `kernel` into picture C; `post` turns each sum
// into the colour to clamp and store.
template <std::size_t K, class Post>
ZonePicture convolveBtoC(const ImageZones& zones, const Kernel<K>& kernel, Post post) {
    const int w = zones.bWidth;
    const int h = zones.bHeight;
    return makePicture(w, h, [&](Grid& c) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                c[x][y] = clampedColor(post(convolveAt(zones.gridB, w, h, kernel, x, y)));
    });
}

WideColor unchanged(const WideColor& sum) {
    return sum;
}

} // namespace

ZonePicture Blur(const ImageZones& zones, const Kernel3& kernel) {
    return convolveBtoC(zones, kernel, unchanged);
}

ZonePicture Sharpness(const ImageZones& zones, const Kernel3& kernel) {
    return convolveBtoC(zones, kernel, unchanged);
}

ZonePicture Special(const ImageZones& zones, const Kernel5& matrix) {
    return convolveBtoC(zones, matrix, unchanged);
}

// Core plus a shift of 128 per channel.
ZonePicture Emboss1(const ImageZones& zones) {
    return convolveBtoC(zones, kEmbossKernel, [](const WideColor& sum) {
        return WideColor{sum.r + 128, sum.g + 128, sum.b + 128};
    });
}

// Core, then its grey (the weights of "Black and white") plus 128. The sum
// may be negative: the grey then rounds toward zero (-36.8 gives -36), and
// building the colour from it rounds once more (-3 gives -2); the clamp
// makes both 0.
ZonePicture Emboss2(const ImageZones& zones) {
    return convolveBtoC(zones, kEmbossKernel, [](const WideColor& sum) {
        const std::int64_t y = std::int64_t(
            ((0.299 * double(sum.r) + 0.587 * double(sum.g)) + 0.114 * double(sum.b)) + 0.5);
        const std::int64_t grey = std::int64_t(double(y + 128) + 0.5);
        return WideColor{grey, grey, grey};
    });
}
