#include "ui/ViewState.h"

#include "store/CPexaryDoc.h"
#include "ui/AreaReduce.h"

void ViewState::paintPending(CPexaryDoc& doc) {
    if (doc.zones.rebuildPending == 1 && doc.zones.hasA == 1)
        rebuildSurfaces(doc);
}

void ViewState::rebuildSurfaces(CPexaryDoc& doc) {
    ImageZones& zones = doc.zones;
    // Picture A covers the whole full-size surface: it is shown in place of
    // a white one, and holds picture A's bytes rather than a copy of them.
    dcSource.make(0, 0);
    zones.paintSource(dcSource);
    dcZoneA.assign(reduceByAveraging(dcSource.image(), zones.dispWidth, zones.dispHeight));
    dcZoneB.make(doc.zoneWidth, doc.zoneHeight);
    dcZoneC.make(doc.zoneWidth, doc.zoneHeight);
    dcBlank.make(doc.zoneWidth, doc.zoneHeight);
    zones.rebuildPending = 0;
    zones.zonesShown = 1;
}
