#include "store/Grid.h"

#include <algorithm>
#include <stdexcept>

Grid::Grid(int width, int height) {
    resize(width, height);
}

void Grid::resize(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative grid size");
    if (width == width_ && height == height_)
        return;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (height == height_ && count >= cells_.capacity() / 4) {
        // Same column height: columns stay where they are, only the tail
        // changes (new cells are value-initialised to (0, 0, 0)). A large
        // shrink takes the rebuild below so the memory is given back.
        cells_.resize(count);
        width_ = width;
        return;
    }
    // Rebuild column by column, keeping the cells both sizes share.
    std::vector<Color> cells(count);
    const int keepW = std::min(width, width_);
    const int keepH = std::min(height, height_);
    for (int x = 0; x < keepW; ++x)
        std::copy_n((*this)[x], keepH, cells.data() + std::size_t(x) * std::size_t(height));
    cells_.swap(cells);
    width_ = width;
    height_ = height;
}

void Grid::resizeForOverwrite(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative grid size");
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (count <= cells_.capacity() && count >= cells_.capacity() / 4) {
        cells_.resize(count); // within capacity: no allocation, cannot throw
    } else {
        std::vector<Color> cells(count);
        cells_.swap(cells);
    }
    width_ = width;
    height_ = height;
}
