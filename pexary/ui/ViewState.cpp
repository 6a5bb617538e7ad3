#include "ui/ViewState.h"

#include "store/CPexaryDoc.h"
#include "ui/AreaReduce.h"

void ViewState::paintPending(CPexaryDoc& doc) {
    if (doc.zones.rebuildPending == 1 && doc.zones.hasA == 1)
        rebuildSurfaces(doc);
}

void ViewState::rebuildSurfaces(CPexaryDoc& doc) {
    ImageZones& zones = doc.zones;
    dcSource.make(zones.srcWidth, zones.srcHeight);
    zones.paintSource(dcSource);
    dcZoneA.assign(reduceByAveraging(dcSource.image(), zones.dispWidth, zones.dispHeight));
    dcZoneB.make(doc.zoneWidth, doc.zoneHeight);
    dcZoneC.make(doc.zoneWidth, doc.zoneHeight);
    dcBlank.make(doc.zoneWidth, doc.zoneHeight);
    zones.rebuildPending = 0;
    zones.zonesShown = 1;
}
