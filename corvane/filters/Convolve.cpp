// Border rule: a neighbour outside the picture is the nearest edge pixel
// (edge pixels repeat). Each source row is turned once into three planes of
// channel fractions (value / 255.0, as FloatColor makes them) padded with the
// repeated edge values, so the sums run over plain arrays; every output pixel
// still adds the same products in the same order (m outer, n inner, offset
// last) as a pixel-by-pixel loop, and ToColor rounds it (add 0.5, truncate).

#include "filters/Convolve.h"

#include "store/FloatColor.h"
#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

template <int N>
void Convolve(const Raster& source, Raster& destination, double scale, double offset,
              const std::array<double, N * N>& kernel) {
    if (&source == &destination) {
        throw InvalidArgumentError("convolution into its own source");
    }
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    destination.Resize(width, height);
    if (width == 0 || height == 0) {
        return;
    }

    constexpr int c = N / 2;
    std::array<double, N * N> weights;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        weights[k] = kernel[k] * scale;
    }

    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    const std::size_t stride = w + 2 * c;
    // planes[(channel * h + row) * stride + c + column]
    std::vector<double> planes(3 * h * stride);
    for (int y = 0; y < height; ++y) {
        const auto in = source.Row(y);
        double* red = planes.data() + (0 * h + std::size_t(y)) * stride;
        double* green = planes.data() + (1 * h + std::size_t(y)) * stride;
        double* blue = planes.data() + (2 * h + std::size_t(y)) * stride;
        for (int x = -c; x < width + c; ++x) {
            const CorvaneColor p = in[std::size_t(std::clamp(x, 0, width - 1))];
            const std::size_t k = std::size_t(x + c);
            red[k] = p.r / 255.0;
            green[k] = p.g / 255.0;
            blue[k] = p.b / 255.0;
        }
    }

    std::vector<double> sums(3 * w);
    for (int i = 0; i < height; ++i) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            double* sum = sums.data() + channel * w;
            std::fill(sum, sum + w, 0.0);
            for (int m = 0; m < N; ++m) {
                const std::size_t y = std::size_t(std::clamp(i + m - c, 0, height - 1));
                const double* row = planes.data() + (channel * h + y) * stride;
                for (int n = 0; n < N; ++n) {
                    const double weight = weights[std::size_t(m * N + n)];
                    const double* in = row + n;
                    for (std::size_t j = 0; j < w; ++j) {
                        sum[j] = sum[j] + in[j] * weight;
                    }
                }
            }
        }
        const auto out = destination.Row(i);
        for (std::size_t j = 0; j < w; ++j) {
            out[j] =
                CorvaneFloatColor(sums[j] + offset, sums[w + j] + offset, sums[2 * w + j] + offset)
                    .ToColor();
        }
    }
}

constexpr std::array<double, 9> kSharpenKernel{
    0,  -1, 0,  //
    -1, 5,  -1, //
    0,  -1, 0,
};

} // namespace

void Convolve3x3(const Raster& source, Raster& destination, double scale, double offset,
                 const std::array<double, 9>& kernel) {
    Convolve<3>(source, destination, scale, offset, kernel);
}

void Convolve5x5(const Raster& source, Raster& destination, double scale, double offset,
                 const std::array<double, 25>& kernel) {
    Convolve<5>(source, destination, scale, offset, kernel);
}

void SharpenRaster(const Raster& source, Raster& destination) {
    Convolve3x3(source, destination, 1.0, 0.0, kSharpenKernel);
}
