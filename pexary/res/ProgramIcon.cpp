#include "res/ProgramIcon.h"

#include "res/ToolbarImages.h"

#include <QPixmap>

QIcon programIcon() {
    // The resources live in a static library: without this call the linker
    // could leave them out.
    Q_INIT_RESOURCE(program_icon);
    QIcon icon(QPixmap::fromImage(applicationIcon()));
    for (const int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/org.pexary.Pexary.png").arg(size),
                     QSize(size, size));
    return icon;
}
