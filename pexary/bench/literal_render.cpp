// The whole-process counterpart of
//   pexary --open PICTURE --select 0,0 --config CONFIG --absorption on
//          --emission on --run NX,NY,NZ --save OUT
// with the render done by the plain algorithm (tests/core/VolumeReference.h),
// single-threaded, so that a process timing can set the two side by side.
// Usage: pexary_literal_render PICTURE CONFIG NX,NY,NZ OUT

#include "../tests/core/VolumeReference.h"
#include "store/Archive.h"
#include "store/CPexaryDoc.h"
#include "support/PixelBuffer.h"
#include "volume/ConfigReader.h"

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    int nx = 0, ny = 0, nz = 0;
    if (argc != 5 || std::sscanf(argv[3], "%d,%d,%d", &nx, &ny, &nz) != 3) {
        std::fprintf(stderr, "usage: %s PICTURE CONFIG NX,NY,NZ OUT\n", argv[0]);
        return 2;
    }
    CPexaryDoc doc;
    if (!doc.OnOpenDocument(argv[1]))
        return 1;
    PixelBuffer zoneB(doc.zoneWidth, doc.zoneHeight), zoneC(doc.zoneWidth, doc.zoneHeight);
    doc.zones.moveSelectionTo(0, 0);
    doc.zones.extractSelection(zoneB);

    FileArchive file(argv[2]);
    const std::optional<VRConfig> config = file.isOpen() ? ReadVRConfig(file) : std::nullopt;
    if (!config)
        return 1;
    VolumeSettings settings;
    settings.absorptionOn = settings.emissionOn = 1;
    settings.nx = nx;
    settings.ny = ny;
    settings.nz = nz;
    settings.zoneWidth = doc.zoneWidth;
    settings.zoneHeight = doc.zoneHeight;
    VolumeResult result = volume_reference::RenderVolume(*config, doc.zones.gridB, settings);
    if (result.outcome != RenderOutcome::Rendered)
        return 1;
    doc.zones.setPictureC(TakePicture(result), zoneC);
    return doc.OnSaveDocument(argv[4]) ? 0 : 1;
}
