#pragma once

#include "store/ImageZones.h"

// The zone C result protocol shared by the filters: picture C takes the size
// w x h (cells that already existed keep their values until overwritten),
// `fill` writes every cell of gridC, C is painted into the zone C surface and
// marked present. Every filter clamps what it stores, because painting keeps
// only the low 8 bits of each component.
template <class Fill>
void writeZoneC(ImageZones& zones, int w, int h, ZoneSurface& zoneC, Fill fill) {
    zones.cWidth = w;
    zones.cHeight = h;
    zones.resizeGrid(zones.gridC, w, h);
    fill(zones.gridC);
    zones.paintGrid(zones.gridC, w, h, zoneC);
    zones.hasC = 1;
}
