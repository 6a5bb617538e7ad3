#include "res/ToolbarImages.h"

#include "ui/CommandIds.h"

#include <QPainter>
#include <QString>

// Toolbar button images: 16 x 15 PNG files in res/toolbar/, compiled in
// through toolbar.qrc.

namespace {

// The file name (without folder and extension) of a command's button image.
const char* imageName(int commandId) {
    switch (commandId) {
    case ID_FILE_NEW:
        return "new";
    case ID_FILE_OPEN:
        return "open";
    case ID_FILE_SAVE_AS:
        return "save_as";
    case ID_SELECT:
        return "select";
    case ID_COPY_B_TO_C:
        return "copy_bc";
    case ID_COPY_C_TO_B:
        return "copy_cb";
    case ID_BLACK_AND_WHITE:
        return "bw";
    case ID_NEGATIVE:
        return "negative";
    case ID_DELETE_R_CANAL:
        return "del_r";
    case ID_DELETE_G_CANAL:
        return "del_g";
    case ID_DELETE_B_CANAL:
        return "del_b";
    case ID_THRESHOLD_DITHERING:
        return "threshold";
    case ID_FLOYD_STEINBERG:
        return "floyd";
    case ID_ORDERED_DITHERING:
        return "ordered";
    case ID_ZOOM:
        return "zoom";
    case ID_BLUR:
        return "blur";
    case ID_SHARPNESS:
        return "sharp";
    case ID_SPECIAL:
        return "special";
    case ID_EMBOSS_1:
        return "emboss1";
    case ID_EMBOSS_2:
        return "emboss2";
    case ID_WATERCOLOR:
        return "water";
    case ID_GAMMA_CORRECTION:
        return "gamma";
    case ID_BRIGHTNESS:
        return "bright";
    case ID_CONTRAST:
        return "contrast";
    case ID_MATRIX_EDGES:
        return "edge_m";
    case ID_ROBERTS_EDGES:
        return "edge_r";
    case ID_SOBEL_EDGES:
        return "edge_s";
    case ID_OPEN_CONFIG_FILE:
        return "config";
    case ID_ABSORPTION:
        return "absorb";
    case ID_EMISSION:
        return "emission";
    case ID_RUN:
        return "run";
    case ID_APP_ABOUT:
        return "about";
    default:
        return nullptr;
    }
}

} // namespace

QImage toolbarImage(int commandId) {
    // The images live in a static library: without this call the linker
    // could leave them out.
    Q_INIT_RESOURCE(toolbar);
    const char* name = imageName(commandId);
    if (!name)
        return {};
    return QImage(QStringLiteral(":/toolbar/") + QString::fromLatin1(name) + QStringLiteral(".png"))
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
