// The three-zone view on the offscreen screen: layout, what a repaint shows,
// and the mouse selection with its inverting frame and live preview.

#include "support/PexaryTestSupport.h"

#include "ui/CPexaryView.h"
#include "ui/CommandActions.h"
#include "ui/Session.h"

#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace testsupport;

namespace {

// QImage::pixel() reports an opaque colour with ff in its top byte, so the constants carry it too;
// without it the comparison with a grabbed pixel would fail.
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

// The colour expected under the selection frame. The exclusive-or flips the red, green and blue
// bytes and the alpha byte is set to opaque, so 0xff102030 becomes 0xffefdfcf. Inverting an opaque
// colour twice gives it back.
QRgb inverted(QRgb c) {
    return (c ^ 0x00ffffffu) | 0xff000000u;
}

} // namespace

// Test functions get a fresh Session and view from init(), act on them through mouse events,
// scroll bars or direct changes to the session, and read colours back from a grab of the viewport.
// While nothing is scrolled, viewport and content coordinates agree: the pictures of zones A, B
// and C start at (10, 10), (370, 10) and (730, 10), have room for 350 x 350 pixels, and are
// surrounded by a one-pixel frame.
class ViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageAndScrollSteps();
    void framesAndAxesAreDrawn_data();
    void framesAndAxesAreDrawn();
    void smallPictureSitsTopLeftInZoneA();
    void emptyPictureDrawsNothing();
    void pressAndReleaseSelectTheBlock();
    void dragMovesFrameAndPreview();
    void pressWithSelectModeOffShowsNothing();
    void scrolledClickSelectsSamePicturePoint();
    void fileNewShowsEmptyZones();
    void graphsOfTheLoadedConfiguration();
    void graphsMatchTheirKnotsPixelForPixel();
    void tablesOutOfRangeStillDraw();

private:
    void openPicture(int width, int height, const PixelFn& pixel);
    // Paints the viewport as it is now, scroll offset included: with the view scrolled by (30,
    // 20), image pixel (0, 0) shows content (30, 20). The image does not follow later changes, so
    // a test grabs again after each step it wants to see.
    QImage grab() { return view->viewport()->grab().toImage(); }
    // Reads zone A's own surface, in picture coordinates without the 10-pixel margin. Tests use it
    // to check where the reduced picture lands on screen without having to repeat how it was
    // reduced.
    QRgb zoneAPixel(int x, int y) const { return session->view.dcZoneA.image().pixel(x, y); }

    QTemporaryDir dir;
    // The session is declared before the view, so it is destroyed after it. The view is built on a
    // reference to the session, and the release handler in init() keeps a raw pointer to it.
    std::unique_ptr<Session> session;
    std::unique_ptr<CPexaryView> view;
};

// Qt Test calls this before every test function and every data row, so selections, scroll
// positions and tables set by one test cannot reach the next.
void ViewTest::init() {
    session = std::make_unique<Session>();
    view = std::make_unique<CPexaryView>(*session);
    // In the window the frame takes a released selection through the gate.
    QObject::connect(view.get(), &CPexaryView::selectionReleased,
                     [s = session.get()] { takeSelection(*s); });
    // The whole 1090 x 480 page fits in this size, so tests start unscrolled and can use content
    // coordinates for clicks and pixels.
    view->resize(1100, 500);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // First the session gets its document, then the view is told through OnInitialUpdate(). The
    // tests keep this order whenever they replace the document.
    newDocument(*session);
    view->OnInitialUpdate();
}

// The view goes first because it still refers to the session.
void ViewTest::cleanup() {
    view.reset();
    session.reset();
}

// Sends the picture through a real BMP file and openDocument(), then brings the view up to date.
// The file name is the same on every call, so a later picture overwrites the earlier one. On
// return the surfaces are ready, and the caller may click or read zone A at once.
void ViewTest::openPicture(int width, int height, const PixelFn& pixel) {
    const QString file = QDir(dir.path()).filePath(QStringLiteral("picture.bmp"));
    QVERIFY(writeFile(file, bmpBytes(width, height, pixel)));
    QVERIFY(openDocument(*session, file.toStdString()));
    view->OnInitialUpdate();
    grab(); // the first paint after an open rebuilds the surfaces
    QCOMPARE(session->doc.zones.rebuildPending, 0);
}

void ViewTest::pageAndScrollSteps() {
    QCOMPARE(view->pageSize(), QSize(1090, 480));
    QCOMPARE(view->lineSize(), QSize(21, 9));
    view->resize(600, 300);
    // The range is the page width less what is visible. It is worked out from the viewport, not
    // from 600, because frame and scroll bars take their share of the widget.
    QCOMPARE(view->horizontalScrollBar()->maximum(), 1090 - view->viewport()->width());
    QCOMPARE(view->horizontalScrollBar()->singleStep(), 21);
    // A page click moves by the page step, not by the visible size the
    // thumb stands for.
    QScrollBar* v = view->verticalScrollBar();
    // Two steps forward and one back: 0 to 9, to 18, to 9 again. The range is at least 480 - 300 =
    // 180, so no step is cut short at its end.
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(v->value(), 9);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    v->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(v->value(), 9);
    // The bar's own page step remains the visible height, which sets the thumb's size, although
    // the page action above moved by 9.
    QCOMPARE(v->pageStep(), view->viewport()->height());
    QScrollBar* h = view->horizontalScrollBar();
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(h->value(), 21);
}

// Frames lie one pixel outside the pictures: zone A covers 10 to 359, so its frame runs through 9
// and 360. Zones B and C repeat this 360 and 720 pixels further right. The unpainted points sit
// right beside a frame, on either side of it, so a frame that is shifted or too thick is noticed.
void ViewTest::framesAndAxesAreDrawn_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("painted");
    QTest::newRow("zone A top-left") << QPoint(9, 9) << true;
    QTest::newRow("zone A bottom-right") << QPoint(360, 360) << true;
    QTest::newRow("zone B top-left") << QPoint(369, 9) << true;
    QTest::newRow("zone B bottom-right") << QPoint(720, 360) << true;
    QTest::newRow("zone C top-left") << QPoint(729, 9) << true;
    QTest::newRow("zone C bottom-right") << QPoint(1080, 360) << true;
    QTest::newRow("absorption axes origin") << QPoint(125, 470) << true;
    QTest::newRow("emission axes origin") << QPoint(555, 470) << true;
    QTest::newRow("outside every frame") << QPoint(8, 8) << false;
    QTest::newRow("inside zone A") << QPoint(10, 10) << false;
    QTest::newRow("between zones") << QPoint(365, 100) << false;
}

void ViewTest::framesAndAxesAreDrawn() {
    QFETCH(QPoint, point);
    QFETCH(bool, painted);
    const QImage shot = grab();
    QCOMPARE(shot.pixel(point), painted ? kBlack : kWhite);
}

void ViewTest::smallPictureSitsTopLeftInZoneA() {
    openPicture(100, 80, [](int, int) { return QColor(200, 10, 10); });
    const QImage shot = grab();
    QCOMPARE(shot.pixel(10, 10), qRgb(200, 10, 10));
    // The picture is shown at its own size, not enlarged to fill the zone: 100 x 80 pixels from
    // (10, 10) end at (109, 89), and the next column and row are white.
    QCOMPARE(shot.pixel(109, 89), qRgb(200, 10, 10));
    QCOMPARE(shot.pixel(110, 50), kWhite);
    QCOMPARE(shot.pixel(50, 90), kWhite);
    // Zones B and C stay blank after an open.
    QCOMPARE(shot.pixel(370, 10), kWhite);
    QCOMPARE(shot.pixel(730, 10), kWhite);
}

void ViewTest::emptyPictureDrawsNothing() {
    openPicture(0, 5, [](int, int) { return QColor(0, 0, 0); });
    // A picture of width 0 still counts as loaded, so the click below really reaches the selection
    // code with nothing to scale or copy. The zones must stay white and the frame must still be
    // drawn.
    QCOMPARE(session->doc.zones.hasA, 1);
    session->view.selectMode = 1;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    const QImage shot = grab();
    QCOMPARE(shot.pixel(10, 10), kWhite);
    QCOMPARE(shot.pixel(370, 10), kWhite);
    QCOMPARE(shot.pixel(9, 9), kBlack);
}

void ViewTest::pressAndReleaseSelectTheBlock() {
    openPicture(1000, 500, positionColour);
    session->view.selectMode = 1;
    const QImage before = grab();
    QCOMPARE(before.pixel(10, 10), zoneAPixel(0, 0));

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    // The block is taken on the press already, before any release.
    QCOMPARE(session->doc.zones.hasB, 1);
    const QImage during = grab();
    // The frame around (200, 100), half size 61: left 139, top 39.
    QCOMPARE(during.pixel(139, 39), inverted(before.pixel(139, 39)));
    // The frame is 122 pixels wide and high, since 350 picture pixels at scale 0.35 make 122.5,
    // cut to 122. From 139 and 39 it therefore ends at 139 + 121 = 260 and 39 + 121 = 160.
    QCOMPARE(during.pixel(260, 160), inverted(before.pixel(260, 160)));
    // The point under the mouse keeps its colour: the frame is an outline, and its inside is not
    // inverted.
    QCOMPARE(during.pixel(200, 100), before.pixel(200, 100));
    // Live preview from the full-size picture.
    QCOMPARE(during.pixel(370, 10), positionColour(369, 83).rgb());

    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    // The frame's left edge is 200 - 61 = 139, which is 129 inside zone A. With 1000 pixels shown
    // in 350 the scale is 0.35, and trunc(129 / 0.35 + 0.5) = 369. Vertically, trunc(29 / 0.35 +
    // 0.5) = 83.
    QCOMPARE(session->doc.zones.selX, 369);
    QCOMPARE(session->doc.zones.selY, 83);
    const QImage after = grab();
    QCOMPARE(after.pixel(139, 39), before.pixel(139, 39));
    QCOMPARE(after.pixel(260, 160), before.pixel(260, 160));
    // The four corners and one inner point show that the block is copied one to one from the
    // full-size picture, over all 350 x 350 pixels.
    for (const QPoint p :
         {QPoint(0, 0), QPoint(349, 0), QPoint(0, 349), QPoint(349, 349), QPoint(123, 201)})
        QCOMPARE(after.pixel(370 + p.x(), 10 + p.y()),
                 positionColour(369 + p.x(), 83 + p.y()).rgb());
}

void ViewTest::dragMovesFrameAndPreview() {
    openPicture(1000, 500, positionColour);
    session->view.selectMode = 1;
    const QImage before = grab();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseMove(view->viewport(), QPoint(220, 110));
    const QImage during = grab();
    QCOMPARE(during.pixel(139, 39), before.pixel(139, 39));           // old frame gone
    QCOMPARE(during.pixel(159, 49), inverted(before.pixel(159, 49))); // new frame
    // Centre (220, 110): selX = trunc(149 / 0.35 + 0.5), selY = trunc(39 / 0.35 + 0.5).
    QCOMPARE(during.pixel(370, 10), positionColour(426, 111).rgb());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(220, 110));
    QCOMPARE(session->doc.zones.selX, 426);
    QCOMPARE(session->doc.zones.selY, 111);
    const QImage after = grab();
    QCOMPARE(after.pixel(159, 49), before.pixel(159, 49));
    // Five right and seven down from zone B's first pixel, hence picture point (426 + 5, 111 + 7).
    QCOMPARE(after.pixel(375, 17), positionColour(431, 118).rgb());
}

void ViewTest::pressWithSelectModeOffShowsNothing() {
    openPicture(1000, 500, positionColour);
    const QImage before = grab();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    // The press is recorded as a drag even with selection off. What selectMode holds back is the
    // frame, the preview and the copy to zone B, so whole images are compared here, not single
    // pixels.
    QCOMPARE(session->view.dragging, 1);
    QCOMPARE(grab(), before);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(session->view.dragging, 0);
    QCOMPARE(session->doc.zones.hasB, 0);
    QCOMPARE(grab(), before);
}

void ViewTest::scrolledClickSelectsSamePicturePoint() {
    openPicture(1000, 500, positionColour);
    session->view.selectMode = 1;
    view->resize(500, 300);
    view->horizontalScrollBar()->setValue(30);
    view->verticalScrollBar()->setValue(20);
    QCOMPARE(view->GetScrollPosition(), QPoint(30, 20));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    // The click is at content (230, 120), because the scroll offset is added first. The frame then
    // starts 230 - 61 - 10 = 159 and 120 - 61 - 10 = 49 inside zone A, giving trunc(159 / 0.35 +
    // 0.5) = 454 and trunc(49 / 0.35 + 0.5) = 140.
    QCOMPARE(session->doc.zones.selX, 454);
    QCOMPARE(session->doc.zones.selY, 140);
    // Zone B's first pixel is at content (370, 10), client (340, -10).
    const QImage shot = grab();
    // Client row 0 is content row 20, ten rows below the top of zone B, hence picture row 140 +
    // 10.
    QCOMPARE(shot.pixel(340, 0), positionColour(454, 150).rgb());
    QCOMPARE(shot.pixel(0, 0), zoneAPixel(20, 10));
}

void ViewTest::fileNewShowsEmptyZones() {
    openPicture(1000, 500, positionColour);
    session->view.selectMode = 1;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    // Zone C is filled directly through the session, so that all three zones hold a picture before
    // the new document has to clear them.
    session->doc.zones.copyBtoC(session->view.dcZoneC);
    view->Invalidate();
    QCOMPARE(grab().pixel(730, 10), positionColour(369, 83).rgb());
    newDocument(*session);
    view->OnInitialUpdate();
    const QImage shot = grab();
    QCOMPARE(session->view.selectMode, 0);
    for (const QPoint p : {QPoint(10, 10), QPoint(370, 10), QPoint(730, 10)})
        QCOMPARE(shot.pixel(p), kWhite);
    QCOMPARE(shot.pixel(9, 9), kBlack);
}

// The transfer functions below the zones: absorption in black, emission in
// red, green and blue, each pass shifted; only while a configuration is
// loaded, and only for tables of two points or more.
void ViewTest::graphsOfTheLoadedConfiguration() {
    VRConfig& config = session->view.vrConfig;
    config.absTable = {{0, 0.0}, {50, 0.5}, {100, 1.0}};
    config.emTable = {{0, 0, 0, 255}, {100, 255, 0, 0}};
    // The row counts are fields of their own beside the tables, so a test that replaces a table
    // sets its count as well.
    config.absCount = 3;
    config.emCount = 2;
    struct Point {
        QPoint at;
        QRgb colour;
    };
    // A knot is drawn at x = origin + 4 * level + shift and y = 470 - (height + shift), with the
    // origin at 125 for absorption and 555 for emission. Level 50 with 0.5 gives 125 + 200 + 1 =
    // 326 and 470 - 51 = 419. Blue 255 at level 0 has shift 5 and gives 560 and 470 - 105 = 365.
    const Point points[] = {
        {{126, 469}, kBlack},          // absorption level 0, 0
        {{326, 419}, kBlack},          // level 50, 0.5
        {{526, 369}, kBlack},          // level 100, 1
        {{956, 369}, qRgb(255, 0, 0)}, // red of level 100 (255), shift 1
        {{958, 467}, qRgb(0, 255, 0)}, // green of level 100 (0), shift 3
        {{560, 365}, qRgb(0, 0, 255)}, // blue of level 0 (255), shift 5
        {{556, 469}, qRgb(255, 0, 0)}, // red of level 0 (0)
    };
    view->Invalidate();
    QImage shot = grab();
    for (const Point& p : points)
        QCOMPARE(shot.pixel(p.at), kWhite); // nothing before a configuration is loaded

    session->view.configLoaded = 1;
    view->Invalidate();
    shot = grab();
    for (const Point& p : points)
        QVERIFY2(shot.pixel(p.at) == p.colour,
                 qPrintable(QStringLiteral("%1,%2").arg(p.at.x()).arg(p.at.y())));
    // Between the knots the lines run straight: half way to level 50.
    QCOMPARE(shot.pixel(226, 444), kBlack);

    // One point per table: axes, but no curves.
    config.absTable = {{50, 0.5}};
    // These single rows would map to points in the list, absorption to (326, 419) and red to (956,
    // 369), so even a lone dot drawn for them would fail the check.
    config.emTable = {{100, 255, 0, 0}};
    config.absCount = config.emCount = 1;
    view->Invalidate();
    shot = grab();
    for (const Point& p : points)
        QCOMPARE(shot.pixel(p.at), kWhite);
    QCOMPARE(shot.pixel(125, 420), kBlack); // the axis is still there
}

// The graphs as the description draws them, on top of what the view shows
// without them: each segment a solid 1-pixel line between knots mapped by
// trunc(L * graphWidth / 100) and the value's trunc. The view must match it
// pixel for pixel, scrolled or not.
void ViewTest::graphsMatchTheirKnotsPixelForPixel() {
    VRConfig& config = session->view.vrConfig;
    // Level 37 appears twice with different values, which makes a vertical segment at x = 125 +
    // 148 + 1 = 274.
    config.absTable = {{0, 0.0}, {10, 0.3}, {37, 0.91}, {37, 0.05}, {80, 0.12}, {100, 1.0}};
    config.emTable = {{0, 10, 200, 30}, {25, 255, 0, 128}, {60, 3, 77, 250}, {100, 0, 255, 0}};
    config.absCount = int(config.absTable.size());
    config.emCount = int(config.emTable.size());
    // A small window, so that the graphs also cross the window's edges.
    for (const QSize size : {QSize(1100, 500), QSize(420, 260)}) {
        view->resize(size);
        for (const QPoint scroll : {QPoint(0, 0), QPoint(300, 230)}) {
            view->horizontalScrollBar()->setValue(scroll.x());
            view->verticalScrollBar()->setValue(scroll.y());
            // The position is read back because a scroll bar limits what it is given: in the large
            // window the page fits and both values stay 0.
            const QPoint at(view->horizontalScrollBar()->value(),
                            view->verticalScrollBar()->value());
            // With the configuration switched off the view supplies everything but the curves, and
            // the test adds those itself. Frames and axes are thus equal by construction, and a
            // difference can come only from the curves.
            session->view.configLoaded = 0;
            view->Invalidate();
            QImage expected = grab();
            session->view.configLoaded = 1;
            view->Invalidate();
            const QImage shot = grab();

            QPainter painter(&expected);
            // The segments below are in content coordinates; this moves them to where the scrolled
            // view shows them.
            painter.translate(-at);
            // Zone height, a margin of 10 above and below it, and the graph height: 470, the row
            // of both axes' origins.
            const int baseline = 350 + 2 * 10 + 100;
            auto segment = [&](QColor colour, QPoint a, QPoint b) {
                painter.setPen(QPen(colour, 1));
                painter.drawLine(a, b);
            };
            for (std::size_t k = 0; k + 1 < config.absTable.size(); ++k) {
                auto point = [&](const CPexaryAbs& p) {
                    return QPoint(125 + int(p.level * 4.0) + 1,
                                  baseline - (int(100 * p.absorption) + 1));
                };
                segment(Qt::black, point(config.absTable[k]), point(config.absTable[k + 1]));
            }
            const struct {
                QColor colour;
                int CPexaryEm::*component;
                int shift;
            } passes[] = {{QColor(255, 0, 0), &CPexaryEm::r, 1},
                          {QColor(0, 255, 0), &CPexaryEm::g, 3},
                          {QColor(0, 0, 255), &CPexaryEm::b, 5}};
            // The order of passes matters: where curves cross, the later one covers the earlier,
            // so black must come first, then red, green and blue.
            for (const auto& pass : passes)
                for (std::size_t k = 0; k + 1 < config.emTable.size(); ++k) {
                    auto point = [&](const CPexaryEm& p) {
                        // The component is scaled from 0..255 to 0..100 and truncated before the
                        // shift is added. For 200 that is int(78.4) + 3 = 81 in the green pass.
                        return QPoint(555 + int(p.level * 4.0) + pass.shift,
                                      baseline -
                                          (int(p.*pass.component * (100 / 255.0)) + pass.shift));
                    };
                    segment(pass.colour, point(config.emTable[k]), point(config.emTable[k + 1]));
                }
            // Painting must be finished before the image is compared.
            painter.end();
            QVERIFY2(shot == expected, qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                      .arg(size.width())
                                                      .arg(size.height())
                                                      .arg(at.x())
                                                      .arg(at.y())));
        }
    }
}

// Tables the loader refuses (values far out of range, infinities, NaN), put
// straight into the view's state: the paint completes (no line is walked
// pixel by pixel toward a far point) and the frames and axes stay.
void ViewTest::tablesOutOfRangeStillDraw() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    VRConfig& config = session->view.vrConfig;
    config.absTable = {{0, 1e7}, {least, nan}, {most, -inf}, {50, inf}, {100, -1e300}};
    config.emTable = {{most, least, most, 0}, {least, most, least, 255}, {0, 0, 0, 0}};
    config.absCount = int(config.absTable.size());
    config.emCount = int(config.emTable.size());
    view->Invalidate();
    // Taken while configLoaded is still 0, so it shows the view without curves. The checks below
    // compare fixed parts of the view and leave open how such curves look.
    const QImage before = grab();
    session->view.configLoaded = 1;
    view->Invalidate();
    const QImage shot = grab();
    QCOMPARE(shot.size(), before.size());
    QCOMPARE(shot.pixel(125, 420), kBlack);             // an axis
    QCOMPARE(shot.pixel(9, 100), before.pixel(9, 100)); // zone A's frame
}

QTEST_MAIN(ViewTest)
#include "view_test.moc"
