// Border rule: positions outside the picture repeat the nearest edge pixel.
// Each channel's list of size x size values is sorted and its middle entry
// (index count / 2) taken. The lists of a whole output row are sorted side by
// side by one fixed sorting network (Batcher's odd-even merge sort), so the
// same compare-exchange runs over every pixel of the row at once; the sorted
// lists are the same as any other sort gives. The lists and the channel
// planes are allocated once per call.

#include "filters/MedianFilter.h"

#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Compare-exchange pairs (lower index, higher index) that sort count values
// ascending. The network for the next power of two is cut down: inputs at
// count and beyond stand for values above all others, so no pair that
// touches them ever swaps.
std::vector<std::pair<std::size_t, std::size_t>> SortingNetwork(std::size_t count) {
    std::size_t n = 1;
    while (n < count) {
        n *= 2;
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t p = 1; p < n; p *= 2) {
        for (std::size_t k = p; k >= 1; k /= 2) {
            for (std::size_t j = k % p; j + k < n; j += 2 * k) {
                for (std::size_t i = 0; i < std::min(k, n - j - k); ++i) {
                    const std::size_t a = i + j;
                    const std::size_t b = i + j + k;
                    if (a / (2 * p) == b / (2 * p) && b < count) {
                        pairs.emplace_back(a, b);
                    }
                }
            }
        }
    }
    return pairs;
}

// lo[j], hi[j] = min, max of the two, for every j: one compare-exchange of
// the network on every list of the row. The two rows never overlap.
void CompareExchange(std::uint8_t* lo, std::uint8_t* hi, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint8_t x = lo[j];
        const std::uint8_t y = hi[j];
        lo[j] = x < y ? x : y;
        hi[j] = x < y ? y : x;
    }
}

} // namespace

void MedianFilter(const Raster& source, Raster& destination, int size) {
    // A size below 1 would leave the lists empty and the middle entry unread.
    if (size % 2 == 0 || size < 1) {
        throw InvalidArgumentError("median size must be odd and positive");
    }
    if (&source == &destination) {
        throw InvalidArgumentError("median into its own source");
    }
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    destination.Resize(width, height);
    if (width == 0 || height == 0) {
        return;
    }

    const int half = (size - 1) / 2;
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    const std::size_t count = std::size_t(size) * std::size_t(size);
    const auto network = SortingNetwork(count);

    // Each channel as a plane of bytes, every row padded with `half` repeated
    // edge values on either side: planes[(channel * h + row) * stride + half + column].
    const std::size_t stride = w + 2 * std::size_t(half);
    std::vector<std::uint8_t> planes(3 * h * stride);
    for (int y = 0; y < height; ++y) {
        const auto in = source.Row(y);
        for (std::size_t x = 0; x < stride; ++x) {
            const Raster::Color p = in[std::size_t(std::clamp(int(x) - half, 0, width - 1))];
            planes[(0 * h + std::size_t(y)) * stride + x] = p.r;
            planes[(1 * h + std::size_t(y)) * stride + x] = p.g;
            planes[(2 * h + std::size_t(y)) * stride + x] = p.b;
        }
    }

    // lists[channel][entry * w + column]: entry e of the list of output
    // column j is the neighbour (e / size, e % size) of that pixel.
    std::vector<std::uint8_t> lists[3] = {std::vector<std::uint8_t>(count * w),
                                          std::vector<std::uint8_t>(count * w),
                                          std::vector<std::uint8_t>(count * w)};
    const std::size_t middle = count / 2;
    for (int i = 0; i < height; ++i) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            std::uint8_t* list = lists[channel].data();
            for (int k = 0; k < size; ++k) {
                const std::size_t y = std::size_t(std::clamp(i + k - half, 0, height - 1));
                const std::uint8_t* row = planes.data() + (channel * h + y) * stride;
                for (std::size_t l = 0; l < std::size_t(size); ++l) {
                    std::memcpy(list + (std::size_t(k) * std::size_t(size) + l) * w, row + l, w);
                }
            }
            for (const auto& [a, b] : network) {
                CompareExchange(list + a * w, list + b * w, w);
            }
        }
        const auto out = destination.Row(i);
        const std::uint8_t* red = lists[0].data() + middle * w;
        const std::uint8_t* green = lists[1].data() + middle * w;
        const std::uint8_t* blue = lists[2].data() + middle * w;
        for (std::size_t j = 0; j < w; ++j) {
            out[j] = Raster::Color(red[j], green[j], blue[j]);
        }
    }
}
