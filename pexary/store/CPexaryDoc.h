#pragma once

#include "store/Document.h"
#include "store/ImageZones.h"

// Pexary's document: the pixel store and the layout constants of the view.
// Reads BMP files into picture A and writes picture C.
class CPexaryDoc : public CDocument {
public:
    ImageZones zones;
    int gap = 10;
    int zoneWidth = 350;
    int zoneHeight = 350;

    CPexaryDoc() = default;

    // Clears the five flags of `zones`; sizes, grids and selection stay.
    void OnNewDocument() override;
    // Refuses, before any file is touched, while zone C is empty.
    bool OnSaveDocument(const std::string& path) override;
    // Storing: writes picture C as a BMP. Loading: reads a BMP into picture A
    // and fits it. Problems are shown as messages; a refused or truncated
    // file leaves `zones` unchanged and the archive abandoned.
    void Serialize(Archive& ar) override;
};
