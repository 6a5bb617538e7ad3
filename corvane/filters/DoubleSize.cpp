// Doubling: output pixel (h, l) of the doubled picture weighs the source
// pixels (h / 2 + {0, 1}, l / 2 + {0, 1}) with (2 - a)(2 - b), a(2 - b),
// (2 - a)b and ab, a = h mod 2 and b = l mod 2, summed in that order and
// divided by 4: even positions copy, odd ones average their neighbours, and
// ToColor rounds half up. Beyond the last row or column the last one
// repeats. A doubled picture larger than a zone keeps its central
// kZoneSize rows or columns.

#include "store/CCorvaneDoc.h"

#include <algorithm>
#include <cstddef>

void CCorvaneDoc::DoubleSize() {
    const int width = m_zoneB.GetWidth();
    const int height = m_zoneB.GetHeight();
    // Compared before doubling so that no size can overflow.
    const int width2 = width <= kZoneSize / 2 ? 2 * width : kZoneSize;
    const int height2 = height <= kZoneSize / 2 ? 2 * height : kZoneSize;
    m_zoneC.Resize(width2, height2);
    if (width2 == 0 || height2 == 0) {
        return;
    }
    const int rowOffset = height - height2 / 2;
    const int columnOffset = width - width2 / 2;
    for (int i = 0; i < height2; ++i) {
        const int h = i + rowOffset;
        const int a = h % 2;
        const int r = h / 2;
        const auto top = m_zoneB.Row(r);
        const auto bottom = m_zoneB.Row(std::min(r + 1, height - 1));
        const auto out = m_zoneC.Row(i);
        for (int j = 0; j < width2; ++j) {
            const int l = j + columnOffset;
            const int b = l % 2;
            const std::size_t c = std::size_t(l / 2);
            const std::size_t c1 = std::size_t(std::min(l / 2 + 1, width - 1));
            const FloatColor s = FloatColor(top[c]) * (2 - a) * (2 - b) +
                                 FloatColor(bottom[c]) * a * (2 - b) +
                                 FloatColor(top[c1]) * (2 - a) * b + FloatColor(bottom[c1]) * a * b;
            out[std::size_t(j)] = (s / 4).ToColor();
        }
    }
}
