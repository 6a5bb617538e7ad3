#include "store/CPexaryDoc.h"

#include "store/Archive.h"
#include "store/BmpFile.h"
#include "store/MessageSink.h"

void CPexaryDoc::OnNewDocument() {
    CDocument::OnNewDocument();
    zones.rebuildPending = 0;
    zones.zonesShown = 0;
    zones.hasA = 0;
    zones.hasB = 0;
    zones.hasC = 0;
}

bool CPexaryDoc::OnSaveDocument(const std::string& path) {
    // Checked before the file is created, so an existing file stays as it is.
    if (zones.hasC != 1) {
        showMessage(kNoImageInZoneC);
        return false;
    }
    return CDocument::OnSaveDocument(path);
}

void CPexaryDoc::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        if (zones.hasC != 1) {
            showMessage(kNoImageInZoneC);
            ar.abandon();
            return;
        }
        writeBmp(ar, zones.gridC, zones.cWidth, zones.cHeight);
        return;
    }

    // The reader touches gridA only once the whole file has been read, so a
    // refused or truncated file leaves `zones` as it was.
    int width = 0;
    int height = 0;
    switch (readBmp(ar, zones.gridA, width, height)) {
    case BmpReadStatus::mismatchFileFormat:
        showMessage(kMismatchFileFormat);
        ar.abandon(); // the open then keeps the document's name
        return;
    case BmpReadStatus::unexpectedEndOfFile:
        showMessage(kUnexpectedEndOfFile);
        ar.abandon();
        return;
    case BmpReadStatus::ok:
        break;
    }
    zones.srcWidth = width;
    zones.srcHeight = height;
    zones.fitToZone(zoneWidth, zoneHeight);
}
