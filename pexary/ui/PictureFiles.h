#pragma once

#include "store/BmpFile.h"
#include "store/ImportChecks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Session;

// Pictures in the formats the toolkit's image readers and writers know (PNG,
// JPEG, GIF, BMP of any kind, TIFF and WebP where their plugins are
// installed), beside the 24-bit BMP files of Open and Save.

// Decodes the picture at `path` into the bytes of an uncompressed 24-bit BMP
// of the same pixels: an EXIF orientation applied, transparent pixels
// composed over white, grey, palette and 16-bit pictures as 8-bit RGB.
// Shows a message and returns nothing when the file is not a regular file,
// cannot be decoded, ends before its picture does or is beyond `limits`.
// The limits are checked before any pixel is decoded: the size the file
// declares, and for a PNG what its text and profile chunks inflate to; the
// reader's allocation is bounded by the declared size.
std::optional<std::vector<unsigned char>> decodePictureAsBmp(const std::string& path,
                                                             const ImportLimits& limits);

// Puts the picture at `path` into picture A through the same reading and
// fitting as File Open of a BMP with those pixels. The document takes the
// file's name as its title but no path, so Save asks where a BMP should go
// instead of writing over the imported file; the recent-file list, which
// reopens BMP files, is unchanged. The limits are the defaults as the
// environment sets them (ImportChecks.h). False after a message, with
// nothing changed.
bool importPicture(Session& session, const std::string& path);

// Writes picture C to `path` in the format its extension names: PNG
// (lossless), JPEG (quality 95), BMP (the bytes Save writes) or any other
// format the toolkit writes, through the same safe replacement as Save. The
// document's name and the recent-file list are unchanged. False after a
// message (an unknown extension, an empty zone C, a file that cannot be
// written), with the file untouched.
bool exportPicture(Session& session, const std::string& path);
