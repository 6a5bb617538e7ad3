/*
 * Keeps a picture in one row-major vector and gives access to single pixels or whole rows.
 * Positions are checked or clamped before Index() turns them into offsets of row * width + column.
 * Resize() may move the block, so spans taken earlier from Row() must not be used after it.
 */
#include "store/Raster.h"

#include "store/InvalidArgument.h"

#include <algorithm>

void Raster::Resize(int width, int height) {
    if (width < 0 || height < 0) {
        throw InvalidArgumentError("negative raster size");
    }
    // Widened before multiplying, since 50000 x 50000 would overflow a 32-bit int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width == m_width) {
        // Rows keep their places: only whole rows come or go at the end.
        m_pixels.resize(count);
    } else {
        std::vector<Color> pixels(count);
        const auto keep = static_cast<std::size_t>(std::min(width, m_width));
        const int keepRows = std::min(height, m_height);
        for (int row = 0; row < keepRows; ++row) {
            // Index() still works with the old m_width while the target offset uses the new one:
            // going from width 4 to 6, row 2 moves from offset 8 to 12. So m_width may change only
            // after this loop.
            std::copy_n(m_pixels.data() + Index(row, 0), keep,
                        pixels.data() +
                            static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
        }
        m_pixels = std::move(pixels);
    }
    m_width = width;
    m_height = height;
}

Raster::Color Raster::GetPixel(int row, int column) const {
    if (row < 0 || row >= m_height || column < 0 || column >= m_width) {
        throw InvalidArgumentError("pixel outside the raster");
    }
    return m_pixels[Index(row, column)];
}

void Raster::SetPixel(int row, int column, const Color& color) {
    if (row < 0 || row >= m_height || column < 0 || column >= m_width) {
        throw InvalidArgumentError("pixel outside the raster");
    }
    m_pixels[Index(row, column)] = color;
}

Raster::Color Raster::GetPixelClamped(int row, int column) const {
    if (m_width <= 0 || m_height <= 0) {
        throw InvalidArgumentError("clamped access to an empty raster");
    }
    // With width 4, column -2 becomes 0 and column 9 becomes 3.
    const int c = std::max(0, std::min(column, m_width - 1));
    const int r = std::max(0, std::min(row, m_height - 1));
    return m_pixels[Index(r, c)];
}

std::span<const Raster::Color> Raster::Row(int row) const {
    if (row < 0 || row >= m_height) {
        throw InvalidArgumentError("row outside the raster");
    }
    return {m_pixels.data() + Index(row, 0), static_cast<std::size_t>(m_width)};
}

std::span<Raster::Color> Raster::Row(int row) {
    if (row < 0 || row >= m_height) {
        throw InvalidArgumentError("row outside the raster");
    }
    return {m_pixels.data() + Index(row, 0), static_cast<std::size_t>(m_width)};
}
