// Point operations: every output pixel comes from the input pixel at the
// same place alone, so no border rule is needed. The destination is resized
// to the source's size first; what it held before is lost.

#include "filters/PointOps.h"

#include "store/CCorvaneDoc.h"
#include "store/FloatColor.h"
#include "store/Raster.h"

void DesaturateRaster(const Raster& source, Raster& destination) {
    using FloatColor = CCorvaneDoc::FloatColor;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    destination.Resize(width, height);
    for (int i = 0; i < height; ++i) {
        const auto in = source.Row(i);
        const auto out = destination.Row(i);
        for (int j = 0; j < width; ++j) {
            // ToColor scales by 255 again, clamps and rounds (add 0.5,
            // truncate), so grey (128, 128, 128) maps to itself.
            const double y = FloatColor(in[j]).Luminance();
            out[j] = FloatColor(y, y, y).ToColor();
        }
    }
}

void CCorvaneDoc::Desaturate() {
    DesaturateRaster(m_zoneB, m_zoneC);
}

void CCorvaneDoc::Invert() {
    const int width = m_zoneB.GetWidth();
    const int height = m_zoneB.GetHeight();
    m_zoneC.Resize(width, height);
    for (int i = 0; i < height; ++i) {
        const auto in = m_zoneB.Row(i);
        const auto out = m_zoneC.Row(i);
        for (int j = 0; j < width; ++j) {
            const Color p = in[j];
            out[j] =
                Color(std::uint8_t(255 - p.r), std::uint8_t(255 - p.g), std::uint8_t(255 - p.b));
        }
    }
}
