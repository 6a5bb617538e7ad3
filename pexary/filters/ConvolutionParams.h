#pragma once

#include "filters/Convolution.h"
#include "filters/ParamRange.h"

#include <array>
#include <climits>

// Kernel choice of "Blur", 1..4 as the dialog's radio buttons; the first one
// is checked when the dialog opens.
inline constexpr IntParam kBlurChoiceParam{1, 4, 1};

// The kernel of a valid choice.
inline const Kernel3& blurKernel(int choice) {
    return kBlurKernels[std::size_t(choice - kBlurChoiceParam.minValue)];
}

// The 25 values of "Special": any integer, all 0 when the dialog opens.
inline constexpr int kSpecialValueCount = 25;
inline constexpr IntParam kSpecialValueParam{INT_MIN, INT_MAX, 0};

// Value i = 5 m + n (the box in dialog row m, column n) becomes W[m][n]. The
// dialog's row index therefore runs along x of the picture and its column
// index along y: a typed matrix is applied transposed.
constexpr Kernel5 specialMatrix(const std::array<int, kSpecialValueCount>& values) {
    Kernel5 matrix{};
    for (int i = 0; i < kSpecialValueCount; ++i)
        matrix[std::size_t(i / 5)][std::size_t(i % 5)] = values[std::size_t(i)];
    return matrix;
}
