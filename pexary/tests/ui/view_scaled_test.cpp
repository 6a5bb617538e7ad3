// The view on a screen scaled by 2: a click on the same picture point selects
// the same pixels, and pictures are enlarged without smoothing.

#include "support/PexaryTestSupport.h"

#include "ui/CPexaryView.h"
#include "ui/CommandActions.h"
#include "ui/Session.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace testsupport;

class ViewScaledTest : public QObject {
    Q_OBJECT

private slots:
    void clickSelectsSamePixelsAndDrawsThemUnsmoothed();
};

void ViewScaledTest::clickSelectsSamePixelsAndDrawsThemUnsmoothed() {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("wide.bmp"));
    QVERIFY(writeFile(file, bmpBytes(1000, 500, positionColour)));
    Session session;
    CPexaryView view(session);
    // In the window the frame takes a released selection through the gate.
    QObject::connect(&view, &CPexaryView::selectionReleased, [&] { takeSelection(session); });
    view.resize(1100, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.devicePixelRatio(), 2.0);
    QVERIFY(openDocument(session, file.toStdString()));
    view.OnInitialUpdate();
    view.viewport()->grab();
    session.view.selectMode = 1;

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(session.doc.zones.selX, 369);
    QCOMPARE(session.doc.zones.selY, 83);

    const QImage shot = view.viewport()->grab().toImage();
    QCOMPARE(shot.size(), QSize(2 * view.viewport()->width(), 2 * view.viewport()->height()));
    // Each picture pixel covers exactly 2 x 2 device pixels of its own colour.
    for (const QPoint p :
         {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(77, 201), QPoint(349, 349)}) {
        const QRgb expected = positionColour(369 + p.x(), 83 + p.y()).rgb();
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                QCOMPARE(shot.pixel(2 * (370 + p.x()) + dx, 2 * (10 + p.y()) + dy), expected);
    }
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ViewScaledTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "view_scaled_test.moc"
