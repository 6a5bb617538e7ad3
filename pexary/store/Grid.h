#pragma once

#include "store/Color.h"

#include <cstddef>
#include <vector>

// A picture as columns of colours: grid[x][y] is column x (0 at the left),
// row y (0 at the top). All cells live in one block, column after column, so
// a column is contiguous and grid[x] is a pointer to its first cell.
//
// Resizing behaves like resizing the array of columns to w and then every
// column to h: cells that existed before keep their values, new cells are
// (0, 0, 0), cells beyond the new size are dropped.
class Grid {
public:
    Grid() = default;
    Grid(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    Color* operator[](int x) { return cells_.data() + std::size_t(x) * std::size_t(height_); }
    const Color* operator[](int x) const {
        return cells_.data() + std::size_t(x) * std::size_t(height_);
    }

    // All cells, column after column (width * height of them).
    Color* data() { return cells_.data(); }
    const Color* data() const { return cells_.data(); }

    // Throws std::invalid_argument for a negative size.
    void resize(int width, int height);
    // Gives the grid the size width x height for a caller that writes every
    // cell afterwards: cell values are left unspecified, and the storage is
    // reused when it fits, which spares touching fresh memory for a large
    // picture. If it throws (negative size, no memory) the grid is unchanged.
    void resizeForOverwrite(int width, int height);

    bool operator==(const Grid& other) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Color> cells_;
};
