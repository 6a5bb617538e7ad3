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
    const QImage src = source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    const std::vector<Span> columns = spans(src.width(), width);
    const std::vector<Span> rows = spans(src.height(), height);
    for (int oy = 0; oy < height; ++oy) {
        const Span rs = rows[std::size_t(oy)];
        QRgb* outLine = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < width; ++ox) {
            const Span cs = columns[std::size_t(ox)];
            std::uint64_t r = 0, g = 0, b = 0;
            for (int y = rs.first; y < rs.last; ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                for (int x = cs.first; x < cs.last; ++x) {
                    r += std::uint64_t(qRed(line[x]));
                    g += std::uint64_t(qGreen(line[x]));
                    b += std::uint64_t(qBlue(line[x]));
                }
            }
            const std::uint64_t n =
                std::uint64_t(rs.last - rs.first) * std::uint64_t(cs.last - cs.first);
            outLine[ox] = qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
        }
    }
    return out;
}
