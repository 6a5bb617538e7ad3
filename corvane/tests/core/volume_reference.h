#pragma once

// The volume renderer in its straightforward form, exactly as described to
// users: every field value evaluated where it is needed, twice per cell,
// every lookup through the document. The fast renderer must match it bit for
// bit, failures included.

#include "store/CCorvaneDoc.h"

#include <cmath>

inline void RenderVolumeReference(CCorvaneDoc& doc, int nx, int ny, int nz) {
    using FloatColor = CCorvaneDoc::FloatColor;
    doc.m_zoneC.Resize(doc.m_zoneB.GetWidth(), doc.m_zoneB.GetHeight());
    double min = 1.7976931348623157e308;
    double max = 2.2250738585072014e-308;
    for (int i = 0; i < ny; ++i) {
        for (int j = 0; j < nx; ++j) {
            for (int k = 0; k < nz; ++k) {
                const double v = doc.FieldAt((j + 0.5) / nx, (i + 0.5) / ny, (k + 0.5) / nz);
                if (v <= min) {
                    min = v;
                }
                if (v >= max) {
                    max = v;
                }
            }
        }
    }
    for (int i = 0; i < doc.m_zoneB.GetHeight(); ++i) {
        for (int j = 0; j < doc.m_zoneB.GetWidth(); ++j) {
            const double x = (std::floor(nx * ((j + 0.5) / 350.0)) + 0.5) / nx;
            const double y = (std::floor(ny * ((i + 0.5) / 350.0)) + 0.5) / ny;
            double t = 1.0;
            FloatColor e(0, 0, 0);
            for (int k = nz - 1; k >= 0; --k) {
                const double u = (doc.FieldAt(x, y, (k + 0.5) / nz) - min) / (max - min);
                if (doc.m_emissionEnabled) {
                    e = e + doc.EmissionAt(u) * (t / nz);
                }
                if (doc.m_absorptionEnabled) {
                    t = t * std::exp(-doc.AbsorptionAt(u) / nz);
                }
            }
            doc.m_zoneC.SetPixel(i, j, (e + FloatColor(doc.m_zoneB.GetPixel(i, j)) * t).ToColor());
        }
    }
}
