#pragma once

#include "store/Grid.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Square kernels of K x K integer weights, W[q][r]: q runs along x (columns
// of the picture), r along y (rows), so W[q][r] weighs the pixel at
// (x + q - K/2, y + r - K/2).
template <std::size_t K> using Kernel = std::array<std::array<int, K>, K>;
using Kernel3 = Kernel<3>;
using Kernel5 = Kernel<5>;

// The four kernels of "Blur", in the order of the dialog's choices 1..4.
inline constexpr std::array<Kernel3, 4> kBlurKernels = {{
    {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {{{1, 1, 1}, {1, 2, 1}, {1, 1, 1}}},
    {{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}},
    {{{0, 1, 0}, {1, 2, 1}, {0, 1, 0}}},
}};

inline constexpr Kernel3 kSharpnessKernel = {{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}};

// Not symmetric: adds B[x - 1][y] and B[x][y + 1], subtracts B[x][y - 1] and
// B[x + 1][y].
inline constexpr Kernel3 kEmbossKernel = {{{0, 1, 0}, {-1, 0, 1}, {0, -1, 0}}};

// A convolution sum before post-processing and clamping. The components are
// 64-bit so that a typed 5 x 5 matrix with huge weights cannot overflow; for
// every sum that fits in a Color the values are exactly those of Color
// arithmetic.
struct WideColor {
    std::int64_t r = 0;
    std::int64_t g = 0;
    std::int64_t b = 0;
};

// The kernel sum at (x, y) of `src`, whose size is w x h (the grid may not
// be smaller):
//  - window cells outside the picture are skipped;
//  - each product W * c is rounded as the Color product of a double and a
//    colour, trunc(W * c + 0.5): exact for W * c >= 0, while a negative
//    product -n counts as -n + 1;
//  - if the in-picture weights do not sum to 0, the sum is divided by that
//    weight sum, each component becoming trunc(sum / wsum + 0.5) (so even a
//    weight sum of 1 turns a negative sum -n into -n + 1); a zero weight sum
//    leaves the sum undivided.
// So at the borders the kernel is renormalised by its in-picture weights.
template <std::size_t K>
WideColor convolveAt(const Grid& src, int w, int h, const Kernel<K>& kernel, int x, int y);

extern template WideColor convolveAt<3>(const Grid&, int, int, const Kernel3&, int, int);
extern template WideColor convolveAt<5>(const Grid&, int, int, const Kernel5&, int, int);

// Clamps each component into 0..255 (below 0 gives 0, 256 or more gives 255).
Color clampedColor(const WideColor& c);
