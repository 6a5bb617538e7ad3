#pragma once

class ImageZones;
struct ZonePicture;

// "Watercolor": picture C from picture B, a median stage then sharpening.
// Touches no zone or surface.
ZonePicture Watercolor(const ImageZones& zones);
