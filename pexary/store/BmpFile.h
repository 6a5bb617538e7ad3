#pragma once

#include "store/Grid.h"

class Archive;

inline constexpr const char* kNoImageInZoneC = "You haven't image in zone C!";
inline constexpr const char* kMismatchFileFormat = "Mismatch file format!";
inline constexpr const char* kUnexpectedEndOfFile = "Unexpected end of file!";

enum class BmpReadStatus { ok, mismatchFileFormat, unexpectedEndOfFile };

// Reads an uncompressed 24-bit BMP. On ok, `grid` holds the picture
// (width x height, [column][row], row 0 at the top; its storage is reused
// when it fits) and width and height are set; otherwise, or if it throws
// (no memory), all three are left untouched. Shows no message.
BmpReadStatus readBmp(Archive& ar, Grid& grid, int& width, int& height);

// Writes the width x height top-left part of `grid` as a 24-bit bottom-up
// BMP with a 54-byte header; each component's low 8 bits are written.
void writeBmp(Archive& ar, const Grid& grid, int width, int height);
