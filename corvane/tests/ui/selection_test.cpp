// Selection by mouse over zone A, the exclusive-or frame, and the copy
// commands between zones B and C.

#include "TestSupport.h"

#include "ui/CommandIds.h"
#include "ui/ViewGeometry.h"

using namespace testsupport;

namespace {

// The three button helpers differ only in Qt's two button arguments: the button that caused the
// event, then the buttons held after it. A press reports left in both.
void Press(Program& p, QPoint pos) {
    SendMouse(p.view().viewport(), QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
// A mouse move is caused by no button, so the first argument is NoButton. The held mask still
// carries left, which is what marks this as a drag.
void DragTo(Program& p, QPoint pos) {
    SendMouse(p.view().viewport(), QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
// Same move event as DragTo but with an empty held mask. The state machine test uses it to end a
// drag without any release event.
void HoverTo(Program& p, QPoint pos) {
    SendMouse(p.view().viewport(), QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}
// The held mask is already empty here because Qt reports the state after the release.
void Release(Program& p, QPoint pos) {
    SendMouse(p.view().viewport(), QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Zone B holds the source window with top-left (row, column).
bool ZoneBIsWindow(const CCorvaneDoc& doc, int row, int column) {
    const int w = std::min(doc.m_source.GetWidth(), 350);
    const int h = std::min(doc.m_source.GetHeight(), 350);
    if (doc.m_zoneB.GetWidth() != w || doc.m_zoneB.GetHeight() != h) {
        return false;
    }
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            if (!(doc.m_zoneB.GetPixel(i, j) == doc.m_source.GetPixel(row + i, column + j))) {
                return false;
            }
        }
    }
    return true;
}

// The crop covers zone A (pixels 16 to 365) with a little margin and stops before zone B at x =
// 382, so a changed zone B cannot disturb comparisons of two crops.
QImage ZoneA(const QImage& grab) {
    return grab.copy(0, 0, 370, 370);
}

// Each test builds its own program or document, so selection state never carries over from one to
// the next. Only the temporary directory is shared.
class SelectionTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    void selectModeStateMachine() {
        Program p;
        OpenPattern(p, m_dir, 700, 700);
        CorvaneSession& s = p.session();

        // Idle: a press in zone A does nothing.
        Press(p, {100, 100});
        Release(p, {100, 100});
        QCOMPARE(p.doc().m_zoneB.GetWidth(), 0);
        QVERIFY(!s.m_frameShown);

        // Armed: "Selec&t" switches it on, nothing drawn yet.
        p.frame().RunCommand(cmd::kSelect);
        QVERIFY(s.m_selectMode && !s.m_dragging && !s.m_frameShown);

        // Dragging: the window follows every move.
        Press(p, {116, 116});
        QVERIFY(s.m_dragging && s.m_frameShown);
        // The 700 pixel picture is shown at half size in 350 pixels, and the click becomes the
        // window's centre: (116 - 16) / 0.5 - 175 = 25.
        QCOMPARE(s.m_selRow, 25);
        DragTo(p, {126, 136});
        // y gives the row and x the column: (136 - 16) / 0.5 - 175 = 65 and (126 - 16) / 0.5 - 175
        // = 45.
        QCOMPARE(s.m_selRow, 65);
        QCOMPARE(s.m_selCol, 45);
        QVERIFY(ZoneBIsWindow(p.doc(), 65, 45));

        // Release: armed again; the release does not move the window.
        Release(p, {300, 300});
        QVERIFY(s.m_selectMode && !s.m_dragging && s.m_frameShown);
        // Had the release at 300 placed the window, the row would be 350 after clamping, not 65.
        QCOMPARE(s.m_selRow, 65);
        HoverTo(p, {200, 200});
        QCOMPARE(s.m_selRow, 65);

        // A move without the button while dragging also ends the drag.
        Press(p, {116, 116});
        HoverTo(p, {200, 200});
        QVERIFY(!s.m_dragging);
        // The press put the row at 25. Following the hover to 200 would have given 193.
        QCOMPARE(s.m_selRow, 25);

        // "Selec&t" again: idle, frame gone, zone B kept.
        p.frame().RunCommand(cmd::kSelect);
        QVERIFY(!s.m_selectMode && !s.m_dragging && !s.m_frameShown);
        QVERIFY(ZoneBIsWindow(p.doc(), 25, 25));
    }

    // Qt Test runs the function of the same name once per row. Zone A is half-open, from 16 up to
    // but not including 366.
    void pressesOutsideZoneAAreIgnored_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("selects");
        QTest::newRow("left of zone A") << QPoint(15, 100) << false;
        QTest::newRow("above zone A") << QPoint(100, 15) << false;
        QTest::newRow("right edge is outside") << QPoint(366, 100) << false;
        QTest::newRow("bottom edge is outside") << QPoint(100, 366) << false;
        QTest::newRow("zone B") << QPoint(400, 100) << false;
        QTest::newRow("below the zones") << QPoint(100, 420) << false;
        QTest::newRow("top-left pixel") << QPoint(16, 16) << true;
        QTest::newRow("bottom-right pixel") << QPoint(365, 365) << true;
        // The 200 x 100 picture ends at pixel (215, 115), so this point is in zone A but not on
        // the picture.
        QTest::newRow("white part of the square") << QPoint(300, 300) << true;
    }
    void pressesOutsideZoneAAreIgnored() {
        QFETCH(QPoint, point);
        QFETCH(bool, selects);
        Program p;
        OpenPattern(p, m_dir, 200, 100);
        p.frame().RunCommand(cmd::kSelect);
        Press(p, point);
        QCOMPARE(p.session().m_dragging, selects);
        QCOMPARE(p.session().m_frameShown, selects);
        // An accepted press copies the full 200 pixel width; an ignored one leaves zone B empty.
        QCOMPARE(p.doc().m_zoneB.GetWidth(), selects ? 200 : 0);
        Release(p, point);
    }

    void clickOn700x700Picture() {
        Program p;
        OpenPattern(p, m_dir, 700, 700);
        p.frame().RunCommand(cmd::kSelect);
        p.Click({116, 116});
        QCOMPARE(p.session().m_selRow, 25);
        QCOMPARE(p.session().m_selCol, 25);
        // The edges are scaled and rounded: 16 + 25 * 0.5 = 28.5 gives 29, and 16 + 375 * 0.5 =
        // 203.5 gives 204.
        QCOMPARE(SelectionFrameRect(p.doc(), 25, 25), (ViewRect{29, 29, 204, 204}));
        QVERIFY(ZoneBIsWindow(p.doc(), 25, 25));
        p.Click({365, 365});
        // The unclamped value is 349 / 0.5 - 175 = 523; the last valid corner is 700 - 350 = 350.
        QCOMPARE(p.session().m_selRow, 350);
        QCOMPARE(p.session().m_selCol, 350);
        QVERIFY(ZoneBIsWindow(p.doc(), 350, 350));
    }

    void smallPictureIsSelectedWhole() {
        Program p;
        OpenPattern(p, m_dir, 200, 100);
        p.frame().RunCommand(cmd::kSelect);
        // First pixel of the picture, its last pixel, and the white area beyond it. The window is
        // as large as the picture, so 0 is the only possible corner.
        for (QPoint at : {QPoint(16, 16), QPoint(215, 115), QPoint(365, 365)}) {
            p.Click(at);
            QCOMPARE(p.session().m_selRow, 0);
            QCOMPARE(p.session().m_selCol, 0);
        }
        QVERIFY(ZoneBIsWindow(p.doc(), 0, 0));
        QCOMPARE(SelectionFrameRect(p.doc(), 0, 0), (ViewRect{16, 16, 216, 116}));
    }

    void dragBeyondZoneAStaysInsideThePicture() {
        Program p;
        OpenPattern(p, m_dir, 1000, 800);
        p.frame().RunCommand(cmd::kSelect);
        Press(p, {100, 100});
        DragTo(p, {5000, 5000});
        // The limits are 800 - 350 = 450 for the row and 1000 - 350 = 650 for the column.
        QCOMPARE(p.session().m_selRow, 450);
        QCOMPARE(p.session().m_selCol, 650);
        QVERIFY(ZoneBIsWindow(p.doc(), 450, 650));
        DragTo(p, {-300, 40});
        QCOMPARE(p.session().m_selRow, 0);
        QCOMPARE(p.session().m_selCol, 0);
        Release(p, {-300, 40});
    }

    void clickWithoutPictureEmptiesZoneB() {
        Program p;
        // Zone B starts non-empty so that a width of 0 afterwards proves the click emptied it.
        p.doc().m_zoneB.Resize(5, 5);
        const QImage before = ZoneA(p.Grab());
        p.frame().RunCommand(cmd::kSelect);
        p.Click({100, 100});
        QCOMPARE(p.doc().m_zoneB.GetWidth(), 0);
        QCOMPARE(SelectionFrameRect(p.doc(), 0, 0), (ViewRect{16, 16, 16, 16}));
        QCOMPARE(ZoneA(p.Grab()), before);
        QVERIFY(p.sink.messages.empty());
    }

    void frameInvertsTheGapsAndASecondDrawErasesIt() {
        Program p;
        OpenPattern(p, m_dir, 700, 700);
        const QImage plain = ZoneA(p.Grab());
        p.frame().RunCommand(cmd::kSelect);
        p.Click({116, 116});
        const QImage framed = ZoneA(p.Grab());

        // Frame (29, 29, 204, 204): its edge pixels are kept (black dots) or
        // inverted (white gaps); nothing else changes.
        const ViewRect f{29, 29, 204, 204};
        int inverted = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const Rgb a = RgbAt(plain, x, y);
                const Rgb b = RgbAt(framed, x, y);
                // Right and bottom are exclusive, so the last edge pixels are at right - 1 and
                // bottom - 1.
                const bool onEdge = f.Contains({x, y}) && (x == f.left || x == f.right - 1 ||
                                                           y == f.top || y == f.bottom - 1);
                if (!onEdge) {
                    QCOMPARE(b, a);
                } else if (!(b == a)) {
                    // 255 - v never equals v for an integer, so an inverted pixel always differs
                    // from the plain one.
                    QCOMPARE(b, (Rgb{255 - a.r, 255 - a.g, 255 - a.b}));
                    ++inverted;
                }
            }
        }
        // Each side is 204 - 29 = 175 pixels; the four corners belong to two sides each, hence the
        // 4 taken off, leaving 696.
        const int edgePixels = 2 * (175 + 175) - 4;
        QVERIFY(inverted > edgePixels / 4);
        QVERIFY(inverted < edgePixels);

        // A repaint of zone A draws the frame again.
        p.view().InvalidateAll(true);
        QCOMPARE(ZoneA(p.Grab()), framed);

        // Moving erases the old frame before drawing the new one.
        p.Click({200, 200});
        p.Click({116, 116});
        QCOMPARE(ZoneA(p.Grab()), framed);

        // Ending select mode erases it.
        p.frame().RunCommand(cmd::kSelect);
        QCOMPARE(ZoneA(p.Grab()), plain);
    }

    void copyCommandsWithEmptyZones() {
        Program p;
        OpenPattern(p, m_dir, 200, 100);
        const QImage plainA = ZoneA(p.Grab());

        // Zone C is empty: Copy Left empties zone B and takes the frame away.
        p.frame().RunCommand(cmd::kSelect);
        p.Click({50, 50});
        QVERIFY(p.session().m_frameShown);
        QCOMPARE(p.frame().RunCommand(cmd::kCopyLeft), CommandResult::Done);
        QCOMPARE(p.doc().m_zoneB.GetWidth(), 0);
        QVERIFY(!p.session().m_selectMode && !p.session().m_frameShown);
        QCOMPARE(ZoneA(p.Grab()), plainA);
        const QImage grab = p.Grab();
        // (382, 16) is the top-left pixel of zone B, which must be white again.
        QCOMPARE(RgbAt(grab, 382, 16), (Rgb{255, 255, 255}));

        // Zone B is empty now: Copy Right empties zone C and disables Save Image.
        p.doc().m_zoneC.Resize(4, 4);
        QCOMPARE(p.frame().RunCommand(cmd::kCopyRight), CommandResult::Done);
        QCOMPARE(p.doc().m_zoneC.GetWidth(), 0);
        p.frame().UpdateCommandUI();
        QVERIFY(!p.frame().GetAction(cmd::kSaveImage)->isEnabled());
        QVERIFY(p.sink.messages.empty());
    }

    void copyRightAndLeftMovePictures() {
        Program p;
        OpenPattern(p, m_dir, 200, 100);
        p.frame().RunCommand(cmd::kSelect);
        p.Click({50, 50});
        p.frame().RunCommand(cmd::kCopyRight);
        QVERIFY(p.doc().m_zoneC == p.doc().m_zoneB);
        const QImage grab = p.Grab();
        QCOMPARE(RgbAt(grab, 748 + 10, 16 + 20), RgbAt(grab, 382 + 10, 16 + 20));
        // Comparing B with C alone would pass if both were blank, so the pixel is also checked
        // against the pattern at row 20, column 10. The selection starts at 0, so zone and source
        // coordinates agree.
        QCOMPARE(RgbAt(grab, 748 + 10, 16 + 20), (Pattern(20, 10)));
    }

    void headlessPlacementClampsLikeTheMouse() {
        // No window at all: the same steps on the state alone.
        CCorvaneDoc doc;
        doc.m_source.Resize(1000, 800);
        CorvaneSession s(doc);
        // Placement works before select mode is on. 900 is cut to 800 - 350 = 450 and -5 is raised
        // to 0.
        s.PlaceSelection(900, -5);
        QCOMPARE(s.m_selRow, 450);
        QCOMPARE(s.m_selCol, 0);
        QCOMPARE(doc.m_zoneB.GetWidth(), 350);
        s.OnSelect();
        s.OnLButtonDown({116, 116});
        // The scale is 350 / 1000 = 0.35, so 285.71 - 175 + 0.5 = 111.21, which truncates to 111.
        QCOMPARE(s.m_selRow, trunc(100 / 0.35 - 175 + 0.5));
        s.OnLButtonUp();
        s.OnCopyRight();
        QVERIFY(!s.m_selectMode);
        QVERIFY(doc.m_zoneC == doc.m_zoneB);
    }

    // Cuts toward zero, so the + 0.5 in the caller rounds non-negative values to nearest. Qt Test
    // does not run it as a test, because it takes a parameter and returns a value.
    static int trunc(double v) { return static_cast<int>(v); }
};

} // namespace

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(SelectionTest)
#include "selection_test.moc"
