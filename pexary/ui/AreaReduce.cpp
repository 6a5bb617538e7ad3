#include "ui/AreaReduce.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Source index range [first, last) covered by output index i of n over a
// source of length s: never empty, and within 0..s even when n > s.
struct Span {
    int first;
    int last;
};

std::vector<Span> spans(int s, int n) {
    std::vector<Span> result(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const int first = int(std::int64_t(i) * s / n);
        const int last = int(std::int64_t(i + 1) * s / n);
        result[std::size_t(i)] = {std::min(first, s - 1), std::max(last, first + 1)};
    }
    return result;
}

// Sums of red, green and blue over columns [first, last) of one line: four
// bytes per pixel (RGB32) or three (RGB888, picture A's own layout).
template <bool Packed>
void addLine(const uchar* line, int first, int last, std::uint64_t& r, std::uint64_t& g,
             std::uint64_t& b) {
    for (int x = first; x < last; ++x) {
        if constexpr (Packed) {
            const uchar* p = line + 3 * std::size_t(x);
            r += p[0];
            g += p[1];
            b += p[2];
        } else {
            const QRgb c = reinterpret_cast<const QRgb*>(line)[x];
            r += std::uint64_t(qRed(c));
            g += std::uint64_t(qGreen(c));
            b += std::uint64_t(qBlue(c));
        }
    }
}

template <bool Packed> void reduceInto(const QImage& src, QImage& out) {
    const int width = out.width();
    const int height = out.height();
    const std::vector<Span> columns = spans(src.width(), width);
    const std::vector<Span> rows = spans(src.height(), height);
    for (int oy = 0; oy < height; ++oy) {
        const Span rs = rows[std::size_t(oy)];
        QRgb* outLine = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < width; ++ox) {
            const Span cs = columns[std::size_t(ox)];
            std::uint64_t r = 0, g = 0, b = 0;
            for (int y = rs.first; y < rs.last; ++y)
                addLine<Packed>(src.constScanLine(y), cs.first, cs.last, r, g, b);
            const std::uint64_t n =
                std::uint64_t(rs.last - rs.first) * std::uint64_t(cs.last - cs.first);
            outLine[ox] = qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
        }
    }
}

} // namespace

QImage reduceByAveraging(const QImage& source, int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(qRgb(255, 255, 255));
    if (source.isNull())
        return out;
    // Picture A arrives as three bytes per pixel and is read as it is: a
    // converted copy of a large photo would cost more than the photo.
    if (source.format() == QImage::Format_RGB888)
        reduceInto<true>(source, out);
    else if (source.format() == QImage::Format_RGB32)
        reduceInto<false>(source, out);
    else
        reduceInto<false>(source.convertToFormat(QImage::Format_RGB32), out);
    return out;
}
