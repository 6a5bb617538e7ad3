#include "res/ToolbarImages.h"

#include "ui/CommandTable.h"

#include <QString>

#include <algorithm>

namespace {

// Three small zone squares: the whole picture, the window, the result.
QImage ZonesPicture(int size, bool page) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    auto fill = [&](int l, int t, int r, int b, QRgb c) {
        for (int y = std::max(0, t); y < std::min(size, b); ++y) {
            for (int x = std::max(0, l); x < std::min(size, r); ++x) {
                img.setPixel(x, y, c);
            }
        }
    };
    const int u = std::max(1, size / 16);
    if (page) {
        fill(3 * u, u, 13 * u, 15 * u, qRgb(0, 0, 0));
        fill(3 * u + 1, u + 1, 13 * u - 1, 15 * u - 1, qRgb(255, 255, 255));
        fill(5 * u, 5 * u, 11 * u, 11 * u, qRgb(70, 110, 200));
        fill(5 * u, 8 * u, 11 * u, 11 * u, qRgb(40, 150, 60));
        return img;
    }
    fill(0, 3 * u, 16 * u, 13 * u, qRgb(0, 0, 0));
    const QRgb colours[3] = {qRgb(70, 110, 200), qRgb(230, 170, 40), qRgb(160, 160, 160)};
    for (int i = 0; i < 3; ++i) {
        const int l = u + i * 5 * u;
        fill(l, 4 * u, l + 4 * u, 12 * u, colours[i]);
    }
    return img;
}

} // namespace

QImage ToolbarImage(int commandId) {
    // The images are resources of a static library: without this call the
    // linker could leave them out.
    Q_INIT_RESOURCE(toolbar_images);
    const CommandRow* row = FindCommand(commandId);
    if (!row || !row->icon) {
        return {};
    }
    const QImage image(QStringLiteral(":/toolbar/%1.png").arg(QString::fromUtf8(row->icon)));
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage MainIconImage(int size) {
    return ZonesPicture(size, false);
}

QImage DocumentIconImage(int size) {
    return ZonesPicture(size, true);
}
