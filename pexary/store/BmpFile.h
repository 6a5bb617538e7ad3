#pragma once

#include "store/Grid.h"
#include "store/RgbGrid.h"

#include <cstdint>

class Archive;

inline constexpr const char* kNoImageInZoneC = "You haven't image in zone C!";
inline constexpr const char* kMismatchFileFormat = "Mismatch file format!";
inline constexpr const char* kUnexpectedEndOfFile = "Unexpected end of file!";

enum class BmpReadStatus { ok, mismatchFileFormat, unexpectedEndOfFile };

// Largest picture the reader takes, in bytes of picture A (3 per pixel). A
// header declaring more is refused before any row is read, so an endless
// stream behind a huge header cannot eat the memory.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 32;

// Reads an uncompressed 24-bit BMP. On ok, `grid` holds the picture
// (width x height, row 0 at the top) and width and height are set;
// otherwise, or if it throws (no memory), all three are left untouched.
// Shows no message.
BmpReadStatus readBmp(Archive& ar, RgbGrid& grid, int& width, int& height);

// Writes the width x height top-left part of `grid` as a 24-bit bottom-up
// BMP with a 54-byte header; each component's low 8 bits are written.
void writeBmp(Archive& ar, const Grid& grid, int width, int height);

inline constexpr std::uint64_t kBmpHeaderSize = 54;
// Bytes of one stored row: 3W + W mod 4, which is 3W rounded up to a
// multiple of 4.
inline std::uint64_t bmpRowLength(std::uint64_t width) {
    return 3 * width + width % 4;
}
// The 54-byte header writeBmp writes for a width x height picture.
void fillBmpHeader(unsigned char* header, int width, int height);
