#include "res/ToolbarImages.h"

#include "ui/CommandTable.h"

#include <QPainter>
#include <QString>

// Toolbar button images: 16 x 15 PNG files in res/toolbar/, compiled in as
// :/toolbar/<name>.png and named by the icon column of the command rows.

QImage toolbarImage(int commandId) {
    // The images live in a static library: without this call the linker
    // could leave them out.
    Q_INIT_RESOURCE(toolbar_images);
    const CommandRow* row = findCommand(commandId);
    if (!row || !row->icon)
        return {};
    return QImage(QStringLiteral(":/toolbar/") + QString::fromLatin1(row->icon) +
                  QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

QImage applicationIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    const QColor sky(128, 192, 255), grass(0, 160, 0), sun(255, 208, 0);
    // A grey version of a colour, for the filtered zone.
    auto grey = [](const QColor& c) {
        const int y = int(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() + 0.5);
        return QColor(y, y, y);
    };
    p.fillRect(QRect(0, 6, 32, 20), QColor(255, 255, 255));
    p.setPen(QColor(0, 0, 0));
    p.drawRect(QRect(0, 6, 31, 19));
    // Zone A: the whole landscape, small sun.
    const QRect a(2, 10, 8, 12);
    p.fillRect(a, sky);
    p.fillRect(QRect(a.left(), a.top() + 8, a.width(), 4), grass);
    p.fillRect(QRect(a.left() + 5, a.top() + 2, 2, 2), sun);
    // Zone B: the sun at full size; zone C: the same in grey.
    for (int i = 0; i < 2; ++i) {
        const QRect z(12 + i * 10, 10, 8, 12);
        p.fillRect(z, i == 0 ? sky : grey(sky));
        p.fillRect(QRect(z.left() + 2, z.top() + 3, 4, 4), i == 0 ? sun : grey(sun));
        p.fillRect(QRect(z.left(), z.top() + 10, z.width(), 2), i == 0 ? grass : grey(grass));
    }
    // The selection frame over zone A.
    p.setPen(QColor(0, 0, 0));
    p.drawRect(QRect(a.left() + 3, a.top() + 1, 4, 4));
    return icon;
}
