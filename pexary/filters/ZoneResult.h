#pragma once

#include "store/ImageZones.h"

#include <utility>

// The zone C result protocol shared by the filters: picture C takes the size
// w x h, `fill` writes every cell of the new picture, C is painted into the
// zone C surface and marked present. Every filter clamps what it stores,
// because painting keeps only the low 8 bits of each component.
//
// The picture is made in storage of its own and replaces picture C only when
// complete, so a filter that runs out of memory (or throws for any reason)
// leaves zone C exactly as it was.
template <class Fill>
void writeZoneC(ImageZones& zones, int w, int h, ZoneSurface& zoneC, Fill fill) {
    Grid next;
    next.resizeForOverwrite(w, h);
    fill(next);
    zones.gridC = std::move(next);
    zones.cWidth = w;
    zones.cHeight = h;
    zones.paintGrid(zones.gridC, w, h, zoneC);
    zones.hasC = 1;
}
