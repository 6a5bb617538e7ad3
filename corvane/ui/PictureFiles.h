#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CorvaneSession;

// The largest picture the BMP reader takes: 4 GiB of 3-byte pixels.
inline constexpr std::uint64_t kMaxImportPixels = (std::uint64_t{1} << 32) / 3;

// Pictures in the formats the toolkit's image readers and writers know (PNG,
// JPEG, GIF, BMP of any kind, TIFF and WebP where their plugins are
// installed), beside the 24-bit BMP files of Open and Save Image.

// Decodes the picture at path into the bytes of an uncompressed 24-bit BMP
// of the same pixels: an EXIF orientation applied, transparent pixels
// composed over white, grey, palette and 16-bit pictures as 8-bit RGB.
// Shows a message (warning) and returns nothing when the file is not a
// regular file, cannot be decoded or is larger than a picture may be; the
// reader's allocation is bounded by the size the file declares, so a small
// file claiming a huge picture is refused before anything is allocated.
// maxPixels lowers the bound for a caller that must stay small.
std::optional<std::vector<std::uint8_t>>
DecodePictureAsBmp(const std::string& path, std::uint64_t maxPixels = kMaxImportPixels);

// Puts the picture at path into the document as Open puts a BMP of those
// pixels (CorvaneSession::OpenConvertedPicture). False after a message; a
// file that cannot be decoded changes nothing.
bool ImportPicture(CorvaneSession& session, const std::string& path);

// Writes zone C to path in the format its extension names: PNG (lossless),
// JPEG (quality 95), BMP (the bytes Save Image writes) or any other format
// the toolkit writes, through the same safe replacement as Save Image. False
// after a message (an unknown extension; "Save image failed" for an empty
// zone C or a file that cannot be written), with the file untouched.
bool ExportPicture(CorvaneSession& session, const std::string& path);
