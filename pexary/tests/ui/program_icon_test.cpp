// The window's icon: the drawn 32-pixel picture and the installed ones, read
// from the resources compiled into the ui library.

#include "res/ProgramIcon.h"
#include "res/ToolbarImages.h"
#include "ui/CommandTable.h"

#include <QPixmap>
#include <QTest>

class ProgramIconTest : public QObject {
    Q_OBJECT

private slots:
    void everySizeHasItsOwnPicture();
    void everyToolbarButtonHasItsImage();
};

void ProgramIconTest::everySizeHasItsOwnPicture() {
    const QIcon icon = programIcon();
    // A resource left out of the link would still be listed, but give a
    // smaller picture than asked for.
    for (const int size : {32, 48, 64, 128, 256}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QVERIFY2(image.size() == QSize(size, size), qPrintable(QString::number(size)));
        QVERIFY(image.pixelColor(size / 2, size / 2).alpha() == 255);
    }
    QCOMPARE(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
             applicationIcon().convertToFormat(QImage::Format_ARGB32));
}

void ProgramIconTest::everyToolbarButtonHasItsImage() {
    // The rows name the images; a name with no PNG behind it gives a null
    // image, and a row naming an image for a command off the toolbar shows
    // the image nowhere.
    int buttons = 0;
    for (const int id : toolbarLayout()) {
        if (id == 0)
            continue;
        ++buttons;
        const CommandRow* row = findCommand(id);
        QVERIFY2(row && row->icon, qPrintable(QString::number(id)));
        QCOMPARE(toolbarImage(id).size(), QSize(16, 15));
    }
    int rowsWithImage = 0;
    for (const CommandRow& row : commandTable())
        rowsWithImage += row.icon != nullptr;
    QCOMPARE(rowsWithImage, buttons);
}

QTEST_MAIN(ProgramIconTest)

#include "program_icon_test.moc"
