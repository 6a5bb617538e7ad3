#pragma once

class ImageZones;
struct ZonePicture;

// "Zoom": picture B enlarged two times into picture C, which is twice B's
// size, at most maxWidth x maxHeight. Touches no zone or surface.
ZonePicture Zoom(const ImageZones& zones);
