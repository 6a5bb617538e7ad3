#pragma once

#include <memory>

// The off-screen picture of one zone. Pexary draws into it with a single
// operation: set one pixel to an RGB colour. Pixels outside the surface are
// ignored (clipped), as a device context would.
class ZoneSurface {
public:
    virtual ~ZoneSurface() = default;

    virtual void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) = 0;

    // Bulk form of setPixel for a w x h block whose top-left pixel lands at
    // (x0, y0). `rgb` holds h rows of w pixels, three bytes each (red, green,
    // blue), rows packed without padding. The result is the same as calling
    // setPixel for every pixel of the block; surfaces that can copy rows
    // directly override it, the default loops over setPixel.
    virtual void setPixelBlock(int x0, int y0, int w, int h, const unsigned char* rgb);

    // A whole w x h picture, rows of red, green, blue bytes that `owner`
    // keeps alive, for a surface of the picture's own size (the full-size
    // copy of picture A). The default copies it like setPixelBlock; a surface
    // that can show the bytes where they are keeps `owner` instead of a
    // second copy of a picture that may be hundreds of megabytes.
    virtual void showPicture(std::shared_ptr<const void> owner, int w, int h,
                             const unsigned char* rgb);
};
