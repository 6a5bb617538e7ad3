#pragma once

#include "store/ImageZones.h"

#include <utility>

// A new w x h picture whose every cell `fill` writes. Every operation clamps
// what it stores, because painting keeps only the low 8 bits of each
// component. The picture is made in storage of its own, so an operation
// that runs out of memory (or throws for any reason) leaves picture C as it
// was: only ImageZones::setPictureC replaces it.
template <class Fill> ZonePicture makePicture(int w, int h, Fill fill) {
    ZonePicture picture;
    picture.grid.resizeForOverwrite(w, h);
    fill(picture.grid);
    picture.width = w;
    picture.height = h;
    return picture;
}
