#pragma once

#include "store/ZoneSurface.h"

#include <QImage>

// An off-screen picture of the view, backed by a QImage (which needs no
// running application, so headless runs draw into the same surfaces).
// Pixels outside the picture are clipped.
class ImageSurface : public ZoneSurface {
public:
    ImageSurface() = default;

    // Replaces the picture by a white one of width x height; a size of 0 or
    // less makes the surface empty.
    void make(int width, int height);
    // Replaces the picture by `image` (converted to opaque RGB).
    void assign(const QImage& image);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }

    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) override;
    void setPixelBlock(int x0, int y0, int w, int h, const unsigned char* rgb) override;
    // Becomes a read-only picture over the bytes, without a copy; drawing
    // into the surface afterwards first gives it pixels of its own.
    void showPicture(std::shared_ptr<const void> owner, int w, int h,
                     const unsigned char* rgb) override;

private:
    // Pixels the surface may write, one QRgb each.
    void makeWritable();

    QImage image_;
};
