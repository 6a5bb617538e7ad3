// The window's icon: the drawn 32-pixel picture and the installed ones, read
// from the resources compiled into the ui library.

#include "res/ProgramIcon.h"
#include "res/ToolbarImages.h"

#include <QPixmap>
#include <QTest>

class ProgramIconTest : public QObject {
    Q_OBJECT

private slots:
    void everySizeHasItsOwnPicture();
};

void ProgramIconTest::everySizeHasItsOwnPicture() {
    const QIcon icon = ProgramIcon();
    // A resource left out of the link would still be listed, but give a
    // smaller picture than asked for.
    for (const int size : {32, 48, 64, 128, 256}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QVERIFY2(image.size() == QSize(size, size), qPrintable(QString::number(size)));
        QVERIFY(image.pixelColor(size / 2, size / 2).alpha() == 255);
    }
    QCOMPARE(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
             MainIconImage(32).convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(ProgramIconTest)

#include "program_icon_test.moc"
