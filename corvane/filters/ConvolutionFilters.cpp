// The document's neighbourhood filters: each reads zone B and writes zone C;
// Emboss and Watercolor leave their intermediate picture in m_scratch.

#include "filters/Convolve.h"
#include "filters/MedianFilter.h"
#include "filters/PointOps.h"
#include "store/CCorvaneDoc.h"

#include <array>

namespace {

// Entries add up to 74; the scale is 1/74 as written, not recomputed.
constexpr double kBlurScale = 0.013513513513513514;
constexpr std::array<double, 25> kBlurKernel{
    1, 2, 3, 2, 1, //
    2, 4, 5, 4, 2, //
    3, 5, 6, 5, 3, //
    2, 4, 5, 4, 2, //
    1, 2, 3, 2, 1,
};

// Applied to the grey picture; the offset 0.5 puts a flat area at mid grey.
constexpr std::array<double, 9> kEmbossKernel{
    0,  1,  0, //
    -1, 0,  1, //
    0,  -1, 0,
};

constexpr int kWatercolorMedianSize = 5;

} // namespace

void CCorvaneDoc::Blur() {
    Convolve5x5(m_zoneB, m_zoneC, kBlurScale, 0.0, kBlurKernel);
}

void CCorvaneDoc::Sharpen() {
    SharpenRaster(m_zoneB, m_zoneC);
}

void CCorvaneDoc::Emboss() {
    DesaturateRaster(m_zoneB, m_scratch);
    Convolve3x3(m_scratch, m_zoneC, 1.0, 0.5, kEmbossKernel);
}

void CCorvaneDoc::Watercolor() {
    MedianFilter(m_zoneB, m_scratch, kWatercolorMedianSize);
    SharpenRaster(m_scratch, m_zoneC);
}
