/*
 * Keeps one picture that is either RGB32 pixels the surface may change or an RGB888 view of bytes
 * held elsewhere. Showing a picture only wraps those bytes; the first drawing that touches a pixel
 * converts them to RGB32, which drops this image's hold on the owner. Both drawing calls clip to
 * the current picture, so on an empty surface they do nothing.
 */
#include "ui/ImageSurface.h"

#include <algorithm>

void ImageSurface::make(int width, int height) {
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    image_ = QImage(width, height, QImage::Format_RGB32);
    // A picture too large for memory leaves a null image: drawing into it is
    // then clipped away entirely.
    if (!image_.isNull())
        image_.fill(qRgb(255, 255, 255));
}

void ImageSurface::assign(const QImage& image) {
    image_ = image.format() == QImage::Format_RGB32 ? image
                                                    : image.convertToFormat(QImage::Format_RGB32);
}

void ImageSurface::showPicture(std::shared_ptr<const void> owner, int w, int h,
                               const unsigned char* rgb) {
    if (w <= 0 || h <= 0 || !rgb) {
        image_ = QImage();
        return;
    }
    // The image holds a reference to the bytes until it goes away.
    auto* keep = new std::shared_ptr<const void>(std::move(owner));
    image_ = QImage(
        rgb, w, h, 3 * qsizetype(w), QImage::Format_RGB888,
        [](void* info) { delete static_cast<std::shared_ptr<const void>*>(info); }, keep);
    // A null image never runs the cleanup function, so the reference is released here.
    if (image_.isNull())
        delete keep;
}

void ImageSurface::makeWritable() {
    // The drawing calls cast rows to QRgb, four bytes a pixel; RGB888 rows have only three.
    if (!image_.isNull() && image_.format() != QImage::Format_RGB32)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
}

void ImageSurface::setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    makeWritable();
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = qRgb(r, g, b);
}

void ImageSurface::setPixelBlock(int x0, int y0, int w, int h, const unsigned char* rgb) {
    if (w <= 0 || h <= 0)
        return;
    // Bounds are in picture coordinates: x0 = -2 with w = 5 draws columns 0 to 2, taken from
    // source columns 2 to 4.
    const int left = std::max(x0, 0);
    const int right = std::min(x0 + w, image_.width());
    const int top = std::max(y0, 0);
    const int bottom = std::min(y0 + h, image_.height());
    if (left < right && top < bottom)
        makeWritable();
    for (int y = top; y < bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        const unsigned char* src = rgb + (std::size_t(y - y0) * std::size_t(w)) * 3;
        for (int x = left; x < right; ++x) {
            const unsigned char* p = src + std::size_t(x - x0) * 3;
            line[x] = qRgb(p[0], p[1], p[2]);
        }
    }
}
