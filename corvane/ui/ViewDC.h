#pragma once

#include "ui/ViewGeometry.h"

#include <QImage>
#include <QRegion>

#include <cstdint>

// The drawing operations the view needs, over the window's surface image, in
// logical view coordinates: the origin is the scroll position and drawing is
// clipped to the region being painted. Every pixel is one logical pixel, so
// outlines, dots and exclusive-or drawing are exact whatever the screen
// scaling; the window scales the finished surface without smoothing.
class ViewDC {
public:
    enum class PenStyle { Solid, Dot, Null };
    struct Pen {
        PenStyle style = PenStyle::Solid;
        QRgb color = qRgb(0, 0, 0);
    };
    // A null brush leaves the inside of a rectangle alone.
    struct Brush {
        bool null = true;
        QRgb color = qRgb(255, 255, 255);
    };
    enum class Mix { CopyPen, XorPen };

    // origin: the logical view point shown at the surface's top-left pixel.
    ViewDC(QImage& surface, ViewPoint origin, const QRegion& clip);

    // Each returns what was selected before, for restoring it.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Mix SetMix(Mix mix);

    // Outline with the pen on the rectangle's edge pixels, inside with the
    // brush. An empty rectangle draws nothing.
    void Rectangle(const ViewRect& rect);
    // Returns the previous pen position.
    ViewPoint MoveTo(ViewPoint p);
    // A line from the pen position up to, but not including, p; p becomes the
    // pen position.
    void LineTo(ViewPoint p);

    // Puts a bottom-up 32-bit device-independent bitmap of width x height
    // with its top-left pixel at (x, y). Each pixel is 4 bytes b, g, r and an
    // ignored fourth byte; rows follow without padding.
    void SetDIBitsToDevice(int x, int y, int width, int height, const std::uint8_t* bits);

    // Colour of the gaps of dotted lines (lines are drawn opaquely).
    static constexpr QRgb kBackground = qRgb(255, 255, 255);

private:
    // One surface pixel set to color, or combined with it, by the mix mode.
    void Put(QRgb& pixel, QRgb color) const;
    void Plot(int x, int y, QRgb color);
    // Pixels left..right - 1, top..bottom - 1, clipped.
    void FillArea(int left, int top, int right, int bottom, QRgb color);
    // One pixel of the pen's pattern; advances the pattern.
    void PenPixel(int x, int y);

    QImage& m_surface;
    ViewPoint m_origin;
    QRegion m_clip;
    Pen m_pen;
    Brush m_brush;
    Mix m_mix = Mix::CopyPen;
    ViewPoint m_position;
    int m_styleStep = 0;
};
