#include "ui/ViewDC.h"

#include <cstdlib>

ViewDC::ViewDC(QImage& surface, ViewPoint origin, const QRegion& clip)
    : m_surface(surface), m_origin(origin), m_clip(clip & QRect(QPoint(0, 0), surface.size())) {}

ViewDC::Pen ViewDC::SelectPen(const Pen& pen) {
    const Pen old = m_pen;
    m_pen = pen;
    return old;
}

ViewDC::Brush ViewDC::SelectBrush(const Brush& brush) {
    const Brush old = m_brush;
    m_brush = brush;
    return old;
}

ViewDC::Mix ViewDC::SetMix(Mix mix) {
    const Mix old = m_mix;
    m_mix = mix;
    return old;
}

void ViewDC::Put(QRgb& pixel, QRgb color) const {
    if (m_mix == Mix::XorPen) {
        pixel ^= color & 0x00ffffffu;
    } else {
        pixel = color | 0xff000000u;
    }
}

void ViewDC::Plot(int x, int y, QRgb color) {
    const int cx = x - m_origin.x;
    const int cy = y - m_origin.y;
    if (!m_clip.contains(QPoint(cx, cy))) {
        return;
    }
    Put(reinterpret_cast<QRgb*>(m_surface.scanLine(cy))[cx], color);
}

void ViewDC::FillArea(int left, int top, int right, int bottom, QRgb color) {
    const QRect area(left - m_origin.x, top - m_origin.y, right - left, bottom - top);
    for (const QRect& part : m_clip) {
        const QRect fill = part & area;
        for (int cy = fill.top(); cy <= fill.bottom(); ++cy) {
            auto* line = reinterpret_cast<QRgb*>(m_surface.scanLine(cy));
            for (int cx = fill.left(); cx <= fill.right(); ++cx) {
                Put(line[cx], color);
            }
        }
    }
}

void ViewDC::PenPixel(int x, int y) {
    switch (m_pen.style) {
    case PenStyle::Null:
        return;
    case PenStyle::Solid:
        Plot(x, y, m_pen.color);
        return;
    case PenStyle::Dot:
        // One pixel on, one off; the gaps take the background colour.
        Plot(x, y, m_styleStep % 2 == 0 ? m_pen.color : kBackground);
        ++m_styleStep;
        return;
    }
}

void ViewDC::Rectangle(const ViewRect& r) {
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0) {
        return;
    }
    if (!m_brush.null) {
        // Without a pen the brush reaches the edge pixels too.
        const int inset = m_pen.style == PenStyle::Null ? 0 : 1;
        FillArea(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset, m_brush.color);
    }
    // Walk the edge clockwise from the top-left corner, each pixel once, so
    // that an exclusive-or outline drawn twice restores every pixel.
    m_styleStep = 0;
    if (w == 1 || h == 1) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                PenPixel(x, y);
            }
        }
        return;
    }
    for (int x = r.left; x < r.right; ++x) {
        PenPixel(x, r.top);
    }
    for (int y = r.top + 1; y < r.bottom; ++y) {
        PenPixel(r.right - 1, y);
    }
    for (int x = r.right - 2; x >= r.left; --x) {
        PenPixel(x, r.bottom - 1);
    }
    for (int y = r.bottom - 2; y > r.top; --y) {
        PenPixel(r.left, y);
    }
}

ViewPoint ViewDC::MoveTo(ViewPoint p) {
    const ViewPoint old = m_position;
    m_position = p;
    m_styleStep = 0;
    return old;
}

void ViewDC::LineTo(ViewPoint p) {
    // Bresenham from the pen position; the end point is left for the next
    // line, which starts there.
    int x = m_position.x;
    int y = m_position.y;
    const int dx = std::abs(p.x - x);
    const int dy = -std::abs(p.y - y);
    const int sx = x < p.x ? 1 : -1;
    const int sy = y < p.y ? 1 : -1;
    int err = dx + dy;
    while (x != p.x || y != p.y) {
        PenPixel(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    m_position = p;
}

void ViewDC::SetDIBitsToDevice(int x, int y, int width, int height, const std::uint8_t* bits) {
    const QRect target(x - m_origin.x, y - m_origin.y, width, height);
    for (const QRect& part : m_clip) {
        const QRect area = part & target;
        if (area.isEmpty()) {
            continue;
        }
        for (int cy = area.top(); cy <= area.bottom(); ++cy) {
            const int pictureRow = cy - target.top();
            const std::uint8_t* src =
                bits + (static_cast<std::size_t>(height - 1 - pictureRow) * width +
                        (area.left() - target.left())) *
                           4;
            auto* dst = reinterpret_cast<QRgb*>(m_surface.scanLine(cy)) + area.left();
            for (int i = 0; i < area.width(); ++i, src += 4) {
                dst[i] = qRgb(src[2], src[1], src[0]);
            }
        }
    }
}
