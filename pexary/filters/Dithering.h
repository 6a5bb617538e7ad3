#pragma once

#include <vector>

// Quantisers of the dithering filters. A channel with n levels (2..255) has
// the levels trunc(k * 255 / (n - 1) + 0.5), k = 0 .. n - 1 (2 levels: 0 and
// 255; 3: 0, 128, 255; 4: 0, 85, 170, 255). c may lie outside 0..255 during
// error diffusion; the result then lies outside the levels too, and callers
// clamp it.

// The nearest level: index trunc(c / 255 * (n - 1) + 0.5).
int QuantizeRound(int c, int n);
// The level at or below: index trunc(c / 255 * (n - 1)).
int QuantizeFloor(int c, int n);

// Bayer threshold matrix of side p, the power of two at or above the
// requested size (at least 1; the size must not exceed 1024, the largest the
// dialog accepts). Holds each of 0 .. p * p - 1 once; indexed
// with the picture column first.
class BayerMatrix {
public:
    explicit BayerMatrix(int requestedSize);

    int side() const { return side_; }
    int at(int x, int y) const {
        return cells_[std::size_t(x % side_) * std::size_t(side_) + std::size_t(y % side_)];
    }

private:
    int side_ = 1;
    std::vector<int> cells_;
};
