/*
 * The defaults reduce a picture to a block at (0, 0) and a block to single setPixel calls, so
 * overriding a lower step also serves those above.
 */
#include "store/ZoneSurface.h"

#include <cstddef>

void ZoneSurface::setPixelBlock(int x0, int y0, int w, int h, const unsigned char* rgb) {
    for (int y = 0; y < h; ++y) {
        const unsigned char* p = rgb + std::size_t(y) * std::size_t(w) * 3;
        for (int x = 0; x < w; ++x, p += 3)
            setPixel(x0 + x, y0 + y, p[0], p[1], p[2]);
    }
}

void ZoneSurface::showPicture(std::shared_ptr<const void>, int w, int h, const unsigned char* rgb) {
    setPixelBlock(0, 0, w, h, rgb);
}
