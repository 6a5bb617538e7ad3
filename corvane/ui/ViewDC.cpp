#include "ui/ViewDC.h"

#include <algorithm>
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

namespace {

// Products of a line's deltas and a step count reach 2^66 for end points
// near the int limits.
__extension__ typedef __int128 WideInt;

// How far the minor coordinate of a Bresenham line has moved after `step`
// steps along the major axis: (2 minor step + major) / (2 major), rounded
// down, which is where the walk's error term puts it.
std::int64_t MinorOffset(std::int64_t step, std::int64_t major, std::int64_t minor) {
    return static_cast<std::int64_t>((2 * static_cast<WideInt>(minor) * step + major) /
                                     (2 * static_cast<WideInt>(major)));
}

// The steps of [first, last] along a line whose major coordinate is
// start + sign * step, narrowed to those that land in [low, high].
void NarrowSteps(std::int64_t start, int sign, std::int64_t low, std::int64_t high,
                 std::int64_t& first, std::int64_t& last) {
    first = std::max(first, sign > 0 ? low - start : start - high);
    last = std::min(last, sign > 0 ? high - start : start - low);
}

} // namespace

void ViewDC::LineTo(ViewPoint p) {
    // The pixels of a Bresenham walk from the pen position toward p, p itself
    // left for the next line, which starts there. Pixel k of the walk is k
    // steps along the major axis and MinorOffset(k) along the other, so only
    // the steps that can land in the clip region are visited: an end point
    // far outside the window costs no more than a short line.
    const std::int64_t x0 = m_position.x;
    const std::int64_t y0 = m_position.y;
    const std::int64_t dx = std::abs(p.x - x0);
    const std::int64_t dy = std::abs(p.y - y0);
    const int sx = x0 < p.x ? 1 : -1;
    const int sy = y0 < p.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const int majorSign = xMajor ? sx : sy;
    const int minorSign = xMajor ? sy : sx;
    const int styleStart = m_styleStep;

    const QRect bounds = m_clip.boundingRect();
    if (major > 0 && !bounds.isEmpty() && m_pen.style != PenStyle::Null) {
        const std::int64_t left = std::int64_t{bounds.left()} + m_origin.x;
        const std::int64_t right = std::int64_t{bounds.right()} + m_origin.x;
        const std::int64_t top = std::int64_t{bounds.top()} + m_origin.y;
        const std::int64_t bottom = std::int64_t{bounds.bottom()} + m_origin.y;
        std::int64_t first = 0;
        std::int64_t last = major - 1;
        NarrowSteps(majorStart, majorSign, xMajor ? left : top, xMajor ? right : bottom, first,
                    last);
        // The minor offset never decreases along the walk: the steps whose
        // offset lies in range form one run, found by bisection.
        std::int64_t offsetLow = 0;
        std::int64_t offsetHigh = minor;
        NarrowSteps(minorStart, minorSign, xMajor ? top : left, xMajor ? bottom : right, offsetLow,
                    offsetHigh);
        auto firstStepReaching = [&](std::int64_t offset, std::int64_t lo, std::int64_t hi) {
            // The first step in [lo, hi] whose offset is at least `offset`, or hi + 1.
            ++hi;
            while (lo < hi) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                if (MinorOffset(mid, major, minor) >= offset) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            return lo;
        };
        if (first <= last && offsetLow <= offsetHigh) {
            const std::int64_t begin = firstStepReaching(offsetLow, first, last);
            const std::int64_t end = firstStepReaching(offsetHigh + 1, begin, last);
            for (std::int64_t k = begin; k < end; ++k) {
                // The dot pattern counts every pixel of the walk, seen or not.
                m_styleStep = static_cast<int>((styleStart + k) % 2);
                const std::int64_t majorAt = majorStart + majorSign * k;
                const std::int64_t minorAt = minorStart + minorSign * MinorOffset(k, major, minor);
                PenPixel(static_cast<int>(xMajor ? majorAt : minorAt),
                         static_cast<int>(xMajor ? minorAt : majorAt));
            }
        }
    }
    if (m_pen.style == PenStyle::Dot) {
        m_styleStep = static_cast<int>((styleStart + major) % 2);
    } else {
        m_styleStep = styleStart;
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
