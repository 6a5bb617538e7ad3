#pragma once

#include "filters/Convolution.h"
#include "filters/ParamRange.h"

#include <array>
#include <iterator>

// Kernel choice of "Blur", 1..4 as the dialog's radio buttons; the first one
// is checked when the dialog opens.
inline constexpr IntParam kBlurChoiceParam{1, 4, 1};

// The kernel of a valid choice.
inline const Kernel3& blurKernel(int choice) {
    return kBlurKernels[std::size_t(choice - kBlurChoiceParam.minValue)];
}

// The 25 values of "Special": any integer, all 0 when the dialog opens.
inline constexpr int kSpecialValueCount = 25;

// Value i = 5 m + n (the box in dialog row m, column n) becomes W[m][n]. The
// dialog's row index therefore runs along x of the picture and its column
// index along y: a typed matrix is applied transposed.
constexpr Kernel5 specialMatrix(const std::array<int, kSpecialValueCount>& values) {
    Kernel5 matrix{};
    for (int i = 0; i < kSpecialValueCount; ++i)
        matrix[std::size_t(i / 5)][std::size_t(i % 5)] = values[std::size_t(i)];
    return matrix;
}

// The parameters of each command, as its dialog asks for them.
inline constexpr ParamField kBlurFields[] = {intField("N", kBlurChoiceParam)};
// Value i is edit box 1004 + i.
inline constexpr ParamField kSpecialFields[] = {
    intField("V0"),  intField("V1"),  intField("V2"),  intField("V3"),  intField("V4"),
    intField("V5"),  intField("V6"),  intField("V7"),  intField("V8"),  intField("V9"),
    intField("V10"), intField("V11"), intField("V12"), intField("V13"), intField("V14"),
    intField("V15"), intField("V16"), intField("V17"), intField("V18"), intField("V19"),
    intField("V20"), intField("V21"), intField("V22"), intField("V23"), intField("V24"),
};
static_assert(std::size(kSpecialFields) == kSpecialValueCount);

class ImageZones;
struct ZonePicture;

// Operations: each reads picture B and gives picture C; none touches a
// zone or a surface.
ZonePicture Blur(const ImageZones& zones, const Kernel3& kernel);
ZonePicture Sharpness(const ImageZones& zones, const Kernel3& kernel);
// W[m][n] is value 5 m + n of the "Special" dialog.
ZonePicture Special(const ImageZones& zones, const Kernel5& matrix);
ZonePicture Emboss1(const ImageZones& zones);
ZonePicture Emboss2(const ImageZones& zones);
