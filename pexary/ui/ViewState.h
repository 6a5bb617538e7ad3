#pragma once

#include "ui/ImageSurface.h"
#include "volume/VRConfig.h"

class CPexaryDoc;

// A rectangle in the view's client coordinates; right and bottom lie just
// outside it.
struct DragRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const DragRect&) const = default;
};

// The view's members that commands and the mouse act on, apart from the
// window itself: the off-screen picture surfaces, select mode, the renderer
// switches and the selection frame. Usable without a running application.
class ViewState {
public:
    ImageSurface dcZoneA;  // picture A reduced to dispWidth x dispHeight
    ImageSurface dcZoneB;  // zone B, zoneWidth x zoneHeight
    ImageSurface dcZoneC;  // zone C, zoneWidth x zoneHeight
    ImageSurface dcSource; // picture A at full size
    ImageSurface dcBlank;  // white, blanks zone B during a drag

    int selectMode = 0;
    int dragging = 0;
    int graphWidth = 400;
    int graphHeight = 100;
    int emissionOn = 0;
    int absorptionOn = 0;
    int configLoaded = 0;
    DragRect dragRect;
    DragRect lastDragRect;
    // The loaded volume configuration (read only while configLoaded is 1)
    // and the field range of the last render.
    VRConfig vrConfig;
    double fieldMin = 0.0;
    double fieldMax = 0.0;

    // Initial update after start-up, File New and every open.
    void OnInitialUpdate() { selectMode = 0; }

    // What a paint changes besides the window: after an open, remakes the
    // five picture surfaces (rebuildPending and hasA both set).
    void paintPending(CPexaryDoc& doc);
    // Full-size source, zone A reduced by averaging, white B, C and blank;
    // then rebuildPending = 0 and zonesShown = 1.
    void rebuildSurfaces(CPexaryDoc& doc);
};
