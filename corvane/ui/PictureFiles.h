#pragma once

#include "store/ImportChecks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CorvaneSession;

// Pictures in the formats the toolkit's image readers and writers know (PNG,
// JPEG, GIF, BMP of any kind, TIFF and WebP where their plugins are
// installed), beside the 24-bit BMP files of Open and Save Image.

// Decodes the picture at path into the bytes of an uncompressed 24-bit BMP
// of the same pixels: an EXIF orientation applied, transparent pixels
// composed over white, grey, palette and 16-bit pictures as 8-bit RGB.
// Shows a message (warning) and returns nothing when the file is not a
// regular file, cannot be decoded, ends before its picture does or is beyond
// limits. The limits are checked before any pixel is decoded: the size the
// file declares, and for a PNG what its text and profile chunks inflate to;
// the reader's allocation is bounded by the declared size.
std::optional<std::vector<std::uint8_t>> DecodePictureAsBmp(const std::string& path,
                                                            const ImportLimits& limits);

// Puts the picture at path into the document as Open puts a BMP of those
// pixels (CorvaneSession::OpenConvertedPicture), within the default limits
// as the environment sets them (ImportChecks.h). False after a message; a
// file that cannot be decoded changes nothing.
bool ImportPicture(CorvaneSession& session, const std::string& path);

// Writes zone C to path in the format its extension names: PNG (lossless),
// JPEG (quality 95), BMP (the bytes Save Image writes) or any other format
// the toolkit writes, through the same safe replacement as Save Image. False
// after a message (an unknown extension, a format that would change zone C,
// "Save image failed" for an empty zone C, the file and the cause for a
// file that cannot be written), with the file untouched.
bool ExportPicture(CorvaneSession& session, const std::string& path);
