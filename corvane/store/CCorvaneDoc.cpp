#include "store/CCorvaneDoc.h"

#include "store/InvalidArgument.h"

#include <algorithm>

CCorvaneDoc::CCorvaneDoc() {
    ClearAll();
}

void CCorvaneDoc::ClearAll() {
    m_source = Raster();
    m_zoneA = Raster();
    m_zoneB = Raster();
    m_zoneC = Raster();
    m_scratch = Raster();
    ResetVolumeData();
    m_absorptionEnabled = true;
    m_emissionEnabled = true;
}

void CCorvaneDoc::ResetVolumeData() {
    m_charges.clear();
    m_absorptionAfter.assign(kTableSize, 0.0);
    m_absorptionBefore.assign(kTableSize, 0.0);
    m_emissionAfter.assign(kTableSize, FloatColor(0.0, 0.0, 0.0));
    m_emissionBefore.assign(kTableSize, FloatColor(0.0, 0.0, 0.0));
    m_absorptionGraph.clear();
    m_emissionGraphRed.clear();
    m_emissionGraphGreen.clear();
    m_emissionGraphBlue.clear();
    m_configLoaded = false;
}

int CCorvaneDoc::GetSelectionWidth() const {
    return std::min(m_source.GetWidth(), kZoneSize);
}

int CCorvaneDoc::GetSelectionHeight() const {
    return std::min(m_source.GetHeight(), kZoneSize);
}

double CCorvaneDoc::GetFitScale() const {
    const int width = m_source.GetWidth();
    const int height = m_source.GetHeight();
    if (width <= kZoneSize && height <= kZoneSize) {
        return 1.0;
    }
    return std::min(static_cast<double>(kZoneSize) / width,
                    static_cast<double>(kZoneSize) / height);
}

void CCorvaneDoc::ExtractSelection(int row, int column) {
    const int h = GetSelectionHeight();
    const int w = GetSelectionWidth();
    // Compared in 64 bits so that a row or column near the int limit cannot
    // wrap round into range.
    if (row < 0 || static_cast<long long>(row) + h > m_source.GetHeight() || column < 0 ||
        static_cast<long long>(column) + w > m_source.GetWidth()) {
        throw InvalidArgumentError("selection outside the picture");
    }
    m_zoneB.Resize(w, h);
    for (int i = 0; i < h; ++i) {
        const auto from = m_source.Row(row + i).subspan(static_cast<std::size_t>(column),
                                                        static_cast<std::size_t>(w));
        std::copy(from.begin(), from.end(), m_zoneB.Row(i).begin());
    }
}

void CCorvaneDoc::CopyToRight() {
    m_zoneC = m_zoneB;
}

void CCorvaneDoc::CopyToLeft() {
    m_zoneB = m_zoneC;
}
