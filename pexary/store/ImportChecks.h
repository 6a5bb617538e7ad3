#pragma once

#include <cstdint>
#include <string>

// What the import checks of a file before the toolkit's readers decode it.

// What one imported picture may cost, checked before its pixels are decoded:
// a small file can declare a picture of gigabytes, or carry text that
// inflates to gigabytes, and the readers would spend that memory and time.
struct ImportLimits {
    std::uint64_t pixels = 0;        // width x height
    std::uint64_t side = 0;          // width and height each
    std::uint64_t metadataBytes = 0; // text and colour profiles, inflated
};

// Each limit is raised (or lowered) by an environment variable holding a
// whole number: pixels, pixels, and mebibytes.
inline constexpr const char* kImportPixelsVariable = "PEXARY_IMPORT_MAX_PIXELS";
inline constexpr const char* kImportSideVariable = "PEXARY_IMPORT_MAX_SIDE";
inline constexpr const char* kImportMetadataVariable = "PEXARY_IMPORT_MAX_METADATA_MB";

// The largest picture a BMP of 3-byte pixels may hold (4 GiB); no variable
// goes beyond it.
inline constexpr std::uint64_t kMaxImportPixels = (std::uint64_t{1} << 32) / 3;
inline constexpr std::uint64_t kMaxImportMetadataMiB = 4096;

// A 16-megapixel photo (4096 x 4096, or 4928 x 3264) fits, and so does a
// panorama strip up to 32768 pixels long; any picture within them imports
// in under two seconds here, whatever its format (a 16-bit PNG with alpha
// costs most), with a few hundred MB at most. Metadata of real files (an
// XMP packet, an ICC profile) is far below 16 MiB; the PNG reader keeps all
// of it in memory, twice.
inline constexpr ImportLimits kDefaultImportLimits{16'777'216, 32768, std::uint64_t{16} << 20};

struct ImportLimitsReading {
    ImportLimits limits;
    std::string refusal; // empty when every variable set was a valid number
};

// The defaults, with each variable that is set replacing its limit. A value
// that is not a whole number in range gives a refusal naming the variable.
ImportLimitsReading importLimitsFromEnvironment();

// The text that names a limit and the variable that raises it, for the end
// of an import refusal: "the limit is 100000000 pixels (PEXARY_IMPORT_...".
std::string pixelLimitText(const ImportLimits& limits);
std::string sideLimitText(const ImportLimits& limits);
std::string metadataLimitText(const ImportLimits& limits);

// For a PNG file open on `fd`: the bytes its compressed text chunks (zTXt,
// iTXt) and colour profile (iCCP) inflate to, which the reader decompresses
// beside the pixels. Counting stops at the first byte past `limit`, so a
// bomb costs no more than the limit to find. Read with pread, so the file's
// offset is unchanged. Not a PNG, or a PNG cut short: what was counted.
std::uint64_t pngInflatedMetadataBytes(int fd, std::uint64_t limit);

// For a file open on `fd`: whether it is a JPEG whose scans are cut short,
// with no end-of-image marker after the first scan. The reader would take
// such a file and fill the missing part with grey. Read with pread; false
// for any other file.
bool jpegIsCutShort(int fd);
