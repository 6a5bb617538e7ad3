// The kernel convolution shared by the convolution filters, "Matrix's edges"
// and the sharpening stage of "Watercolor".
//
// Sums are kept in 64 bits so that a typed matrix with huge weights cannot
// overflow: with components in 0..255 (every grid the program makes) and any
// 32-bit weights, a 5 x 5 sum stays below 2^44, and each product and the
// division are exact in double. Wherever 32-bit Color arithmetic would not
// overflow, the results are the same as its.

#include "filters/Convolution.h"

namespace {

// trunc(weight * c + 0.5) for an integer product: a negative product -n
// rounds toward zero to -n + 1.
std::int64_t roundedProduct(std::int64_t weight, int c) {
    const std::int64_t p = weight * c;
    return p < 0 ? p + 1 : p;
}

std::int64_t roundedQuotient(std::int64_t sum, std::int64_t divisor) {
    return std::int64_t(double(sum) / double(divisor) + 0.5);
}

int clampChannel(std::int64_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

} // namespace

template <std::size_t K>
WideColor convolveAt(const Grid& src, int w, int h, const Kernel<K>& kernel, int x, int y) {
    constexpr int k = int(K);
    WideColor sum;
    std::int64_t weightSum = 0;
    for (int q = 0; q < k; ++q) {
        const int a = x + q - k / 2;
        if (a < 0 || a >= w)
            continue;
        const Color* column = src[a];
        for (int r = 0; r < k; ++r) {
            const int b = y + r - k / 2;
            if (b < 0 || b >= h)
                continue;
            const std::int64_t weight = kernel[std::size_t(q)][std::size_t(r)];
            sum.r += roundedProduct(weight, column[b].r);
            sum.g += roundedProduct(weight, column[b].g);
            sum.b += roundedProduct(weight, column[b].b);
            weightSum += weight;
        }
    }
    if (weightSum != 0) {
        sum.r = roundedQuotient(sum.r, weightSum);
        sum.g = roundedQuotient(sum.g, weightSum);
        sum.b = roundedQuotient(sum.b, weightSum);
    }
    return sum;
}

template WideColor convolveAt<3>(const Grid&, int, int, const Kernel3&, int, int);
template WideColor convolveAt<5>(const Grid&, int, int, const Kernel5&, int, int);

Color clampedColor(const WideColor& c) {
    return Color::fromInts(clampChannel(c.r), clampChannel(c.g), clampChannel(c.b));
}
