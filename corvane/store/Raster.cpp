#include "store/Raster.h"

#include "store/InvalidArgument.h"

#include <algorithm>

void Raster::Resize(int width, int height) {
    if (width < 0 || height < 0) {
        throw InvalidArgumentError("negative raster size");
    }
    m_rows.resize(static_cast<std::size_t>(height));
    for (auto& row : m_rows) {
        row.resize(static_cast<std::size_t>(width));
    }
    m_width = width;
    m_height = height;
}

Raster::Color Raster::GetPixel(int row, int column) const {
    if (row < 0 || row >= m_height || column < 0 || column >= m_width) {
        throw InvalidArgumentError("pixel outside the raster");
    }
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void Raster::SetPixel(int row, int column, const Color& color) {
    if (row < 0 || row >= m_height || column < 0 || column >= m_width) {
        throw InvalidArgumentError("pixel outside the raster");
    }
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = color;
}

Raster::Color Raster::GetPixelClamped(int row, int column) const {
    if (m_width <= 0 || m_height <= 0) {
        throw InvalidArgumentError("clamped access to an empty raster");
    }
    const int c = std::max(0, std::min(column, m_width - 1));
    const int r = std::max(0, std::min(row, m_height - 1));
    return m_rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
}

std::span<const Raster::Color> Raster::Row(int row) const {
    if (row < 0 || row >= m_height) {
        throw InvalidArgumentError("row outside the raster");
    }
    return m_rows[static_cast<std::size_t>(row)];
}

std::span<Raster::Color> Raster::Row(int row) {
    if (row < 0 || row >= m_height) {
        throw InvalidArgumentError("row outside the raster");
    }
    return m_rows[static_cast<std::size_t>(row)];
}
