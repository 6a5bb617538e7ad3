// The commands, their gate and the mouse selection driven on a Session with
// no QApplication at all, as a headless runner drives them.

#include "support/PexaryTestSupport.h"

#include "support/MessageCapture.h"
#include "ui/AreaReduce.h"
#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/RecentFileList.h"
#include "ui/Selection.h"
#include "ui/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// Plays the window's part for runCommand: it hands over the session, answers the dialogs from its
// fields and counts repaint requests. A test sets the answers before a command and reads the
// session and the count after it, so commands run here without a widget or an event loop.
class HeadlessHost : public CommandHost {
public:
    std::unique_ptr<Session> state = std::make_unique<Session>();
    // What every dialog answers; nothing is a Cancel.
    std::optional<ParamValues> answer;
    // Given to open and save dialogs alike, since askFileName ignores which one is asked for. It
    // stays set until a test changes it.
    std::optional<std::string> fileAnswer;
    // Counts up from construction and is not reset between commands, so tests compare it with the
    // running total.
    int invalidations = 0;

    Session& session() override { return *state; }
    void invalidate() override { ++invalidations; }
    std::optional<std::string> askFileName(FileDialog) override { return fileAnswer; }

protected:
    // Ignores both the row and the proposed values, so a test must set an answer that fits the
    // command it runs next, such as 10.0 for gamma and then -255 for brightness.
    std::optional<ParamValues> fillParams(const CommandRow&, ParamValues) override {
        return answer;
    }
};

// Gives the name as UTF-8 bytes; the tests turn it back with QString::fromStdString, which also
// reads UTF-8, so both forms name the same file.
std::string path(const QTemporaryDir& dir, const char* name) {
    return QDir(dir.path()).filePath(name).toStdString();
}

} // namespace

// The slots share no members: each builds its own session and, where it needs files, its own
// temporary directory, so they can run alone or in any order. A slot ending in _data supplies the
// rows for the slot of the same name without the ending.
class HeadlessTest : public QObject {
    Q_OBJECT

private slots:
    void runsWithoutApplication();
    void reductionAveragesBlocks_data();
    void reductionAveragesBlocks();
    void recentFilesKeepNewestFirst();
    void openMakesSurfacesAtFirstPaint();
    void gateRefusesDisabledCommands();
    void channelCommandsFillZoneC();
    void dialogCommandsApplyOnlyGatheredValues();
    void mouseSelectionPlacesTheWindow_data();
    void mouseSelectionPlacesTheWindow();
    void pressOutsideSelectModeOnlyDrags();
    void selectAtPictureClampsZeroFirst_data();
    void selectAtPictureClampsZeroFirst();
    void saveWritesZoneCToTheOpenedFile();
};

// Holds because the main at the end of the file creates no application object. With an ordinary
// QTEST_MAIN this would fail, and the other slots would no longer show that commands work without
// one.
void HeadlessTest::runsWithoutApplication() {
    QVERIFY(QCoreApplication::instance() == nullptr);
}

void HeadlessTest::reductionAveragesBlocks_data() {
    QTest::addColumn<int>("srcW");
    QTest::addColumn<int>("srcH");
    QTest::addColumn<int>("outW");
    QTest::addColumn<int>("outH");
    QTest::addColumn<int>("probeX");
    QTest::addColumn<int>("expectedRed");
    // Red of source pixel (x, y) is 10 * x + y.
    QTest::newRow("2x1 blocks of a 4x1 row") << 4 << 1 << 2 << 1 << 1 << 25; // (20+30)/2
    // The mean column and the mean row are both 1, so the average is 10 * 1 + 1 = 11.
    QTest::newRow("whole 3x3 to one pixel") << 3 << 3 << 1 << 1 << 0 << 11;  // mean 11
    QTest::newRow("half rounds up") << 2 << 1 << 1 << 1 << 0 << 5;           // 0, 10 -> 5
    QTest::newRow("same size is a copy") << 3 << 2 << 3 << 2 << 2 << 20;
    // The odd column goes to the second block: it covers columns 2 to 4, (20 + 30 + 40) / 3 = 30.
    // If it went to the first block, the probe would read (30 + 40) / 2 = 35.
    QTest::newRow("uneven blocks 5 to 2") << 5 << 1 << 2 << 1 << 1 << 30; // 20,30,40
}

void HeadlessTest::reductionAveragesBlocks() {
    QFETCH(int, srcW);
    QFETCH(int, srcH);
    QFETCH(int, outW);
    QFETCH(int, outH);
    QFETCH(int, probeX);
    QFETCH(int, expectedRed);
    // Red varies with the position while green and blue are constant, so an average over any block
    // must give back 7 and 200; a mixed-up channel or a wrong divisor shows there.
    QImage src(srcW, srcH, QImage::Format_RGB32);
    for (int y = 0; y < srcH; ++y)
        for (int x = 0; x < srcW; ++x)
            src.setPixel(x, y, qRgb(10 * x + y, 7, 200));
    const QImage out = reduceByAveraging(src, outW, outH);
    QCOMPARE(out.size(), QSize(outW, outH));
    // The probe reads the top output row, so the rows of the table vary the column and leave y at
    // 0.
    QCOMPARE(qRed(out.pixel(probeX, 0)), expectedRed);
    QCOMPARE(qGreen(out.pixel(probeX, 0)), 7);
    QCOMPARE(qBlue(out.pixel(probeX, 0)), 200);
    // Picture A's own three-byte layout is reduced the same way.
    QCOMPARE(reduceByAveraging(src.convertToFormat(QImage::Format_RGB888), outW, outH), out);
}

void HeadlessTest::recentFilesKeepNewestFirst() {
    // Room for four: the fifth add below pushes out the oldest entry, a.bmp.
    RecentFileList list(4);
    for (const char* name : {"/p/a.bmp", "/p/b.bmp", "/p/c.bmp", "/p/d.bmp", "/p/e.bmp"})
        list.add(name);
    QCOMPARE(list.entries(),
             (std::vector<std::string>{"/p/e.bmp", "/p/d.bmp", "/p/c.bmp", "/p/b.bmp"}));
    // A name already listed moves to the front instead of appearing twice, and the others keep
    // their order.
    list.add("/p/c.bmp");
    QCOMPARE(list.entries(),
             (std::vector<std::string>{"/p/c.bmp", "/p/e.bmp", "/p/d.bmp", "/p/b.bmp"}));
    // The path is normalised before it is compared: /p/x/../b.bmp becomes /p/b.bmp, is found in
    // the list and moved, so the size stays 4.
    list.add("/p/x/../b.bmp");
    QCOMPARE(list.entries().front(), std::string("/p/b.bmp"));
    QCOMPARE(list.size(), 4);
    // Index 0 is the newest entry; removing it brings c.bmp, the one added before, back to the
    // front.
    list.remove(0);
    QCOMPARE(list.entries().front(), std::string("/p/c.bmp"));
    // A relative name is stored as an absolute path, so the entry still leads to the file if the
    // working directory changes.
    list.add("rel.bmp");
    QVERIFY(list.entries().front().front() == '/');
    // Unlike add, assign keeps the given order. Of the seven names the empty one and the repeated
    // 1.bmp are dropped, which leaves five, and the limit of four cuts off 5.bmp.
    list.assign({"", "/q/1.bmp", "/q/1.bmp", "/q/2.bmp", "/q/3.bmp", "/q/4.bmp", "/q/5.bmp"});
    QCOMPARE(list.entries(),
             (std::vector<std::string>{"/q/1.bmp", "/q/2.bmp", "/q/3.bmp", "/q/4.bmp"}));
}

// Opening and drawing are two steps: openDocument reads the picture and sets rebuildPending, and
// paintPending then makes the surfaces and clears the flag. Code that reads a surface must come
// after the second step.
void HeadlessTest::openMakesSurfacesAtFirstPaint() {
    QTemporaryDir dir;
    const std::string file = path(dir, "wide.bmp");
    QVERIFY(writeFile(QString::fromStdString(file), bmpBytes(1000, 500, positionColour)));
    Session s;
    // Set beforehand so that the reset by openDocument can be seen.
    s.view.selectMode = 1;
    QVERIFY(openDocument(s, file));
    QCOMPARE(s.view.selectMode, 0);
    QCOMPARE(s.doc.GetTitle(), std::string("wide.bmp"));
    QCOMPARE(s.recentFiles.entries().front(), file);
    QCOMPARE(s.doc.zones.rebuildPending, 1);
    QVERIFY(s.view.dcSource.isNull());

    s.view.paintPending(s.doc);
    QCOMPARE(s.doc.zones.rebuildPending, 0);
    QCOMPARE(s.view.dcSource.image().size(), QSize(1000, 500));
    // The longer side is fitted to 350: 350 / 1000 = 0.35, and 500 * 0.35 = 175.
    QCOMPARE(s.view.dcZoneA.image().size(), QSize(350, 175));
    // Zones B and C keep their full 350 by 350 whatever the shape of the picture.
    QCOMPARE(s.view.dcZoneB.image().size(), QSize(350, 350));
    QCOMPARE(s.view.dcZoneC.image().size(), QSize(350, 350));
    QCOMPARE(s.view.dcBlank.image().pixel(349, 349), qRgb(255, 255, 255));
    // The corner farthest from the origin, where swapped rows or a size off by one would show.
    QCOMPARE(s.view.dcSource.image().pixel(999, 499), positionColour(999, 499).rgb());
}

void HeadlessTest::gateRefusesDisabledCommands() {
    HeadlessHost host;
    ScopedMessageCapture capture;
    // A sample of the commands that read zone B; a fresh session holds nothing there, so each is
    // refused for the same reason.
    const int pictureCommands[] = {
        ID_COPY_B_TO_C, ID_BLACK_AND_WHITE, ID_NEGATIVE, ID_GAMMA_CORRECTION,
        ID_CONTRAST,    ID_SOBEL_EDGES,     ID_ZOOM};
    for (int id : pictureCommands) {
        QCOMPARE(runCommand(host, id), CommandResult::Disabled);
        QCOMPARE(std::string(disabledReason(*findCommand(id), host.session())),
                 std::string("zone B holds no picture"));
    }
    // This one depends on zone C instead, which is empty as well.
    QCOMPARE(runCommand(host, ID_COPY_C_TO_B), CommandResult::Disabled);
    QCOMPARE(host.state->doc.zones.hasC, 0);
    QCOMPARE(host.invalidations, 0);
    // Run needs a loaded configuration besides zone B.
    host.state->doc.zones.hasB = 1;
    // The flag set by hand is enough to pass the zone B condition, and no pixels are needed
    // because the command is refused before it runs. The reason now names the next unmet
    // condition.
    QCOMPARE(runCommand(host, ID_RUN), CommandResult::Disabled);
    QCOMPARE(std::string(disabledReason(*findCommand(ID_RUN), host.session())),
             std::string("no volume configuration is loaded"));
    // Keys of commands nobody handles.
    QCOMPARE(runCommand(host, ID_EDIT_COPY), CommandResult::Unhandled);
    QCOMPARE(runCommand(host, ID_NEXT_PANE), CommandResult::Unhandled);
    // Toggles run always and only flip their member.
    QCOMPARE(runCommand(host, ID_ABSORPTION), CommandResult::Ran);
    QCOMPARE(host.state->view.absorptionOn, 1);
    QVERIFY(isChecked(*findCommand(ID_ABSORPTION), host.session()));
    // Neither the refusals nor the toggle ask for a repaint, so the count is still 0.
    QCOMPARE(host.invalidations, 0);
    // A refused command is silent: the reason is there to be asked for through disabledReason and
    // is not shown as a message.
    QVERIFY(capture.messages.empty());
}

void HeadlessTest::channelCommandsFillZoneC() {
    QTemporaryDir dir;
    const std::string file = path(dir, "three.bmp");
    // One pure primary per pixel, so each grey value below shows the weight of a single channel.
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    QVERIFY(writeFile(QString::fromStdString(file),
                      bmpBytes(3, 1, [&](int x, int) { return colours[x]; })));
    HeadlessHost host;
    Session& s = *host.state;
    QVERIFY(openDocument(s, file));
    s.view.paintPending(s.doc);
    // Comes after paintPending because opening alone makes no surfaces, and zone B's surface is
    // read just below.
    QVERIFY(selectAtPicture(s, 0, 0));
    QCOMPARE(s.doc.zones.hasB, 1);
    QCOMPARE(s.view.dcZoneB.image().pixel(2, 0), qRgb(0, 0, 255));

    QCOMPARE(runCommand(host, ID_BLACK_AND_WHITE), CommandResult::Ran);
    QCOMPARE(host.invalidations, 1);
    QCOMPARE(s.doc.zones.hasC, 1);
    // The usual luma weights, rounded: 0.299 * 255 = 76.2, 0.587 * 255 = 149.7 and 0.114 * 255 =
    // 29.1 give 76, 150 and 29.
    const int grey[3] = {76, 150, 29};
    for (int x = 0; x < 3; ++x) {
        // The grid is indexed column first. Grid and surface are both checked because a command
        // must update the two together.
        QCOMPARE(s.doc.zones.gridC[x][0], Color(grey[x], grey[x], grey[x]));
        QCOMPARE(s.view.dcZoneC.image().pixel(x, 0), qRgb(grey[x], grey[x], grey[x]));
    }
    // Copy C to B becomes possible; Negative then works on the grey picture.
    QVERIFY(isEnabled(*findCommand(ID_COPY_C_TO_B), s));
    QCOMPARE(runCommand(host, ID_COPY_C_TO_B), CommandResult::Ran);
    QCOMPARE(runCommand(host, ID_NEGATIVE), CommandResult::Ran);
    // 255 - 76 = 179, so Negative read the grey copy in zone B; from the original red pixel it
    // would have given (0, 255, 255).
    QCOMPARE(s.doc.zones.gridC[0][0], Color(179, 179, 179));
    QCOMPARE(runCommand(host, ID_DELETE_G_CANAL), CommandResult::Ran);
    // The filters read zone B and write zone C, so they do not pile up: green is removed from the
    // grey 150 still in B, not from the negative, which would leave 255 - 150 = 105.
    QCOMPARE(s.doc.zones.gridC[1][0], Color(150, 0, 150));
}

void HeadlessTest::dialogCommandsApplyOnlyGatheredValues() {
    QTemporaryDir dir;
    const std::string file = path(dir, "ramp.bmp");
    QVERIFY(writeFile(QString::fromStdString(file), bmpBytes(2, 1, [](int x, int) {
                          return x == 0 ? QColor(128, 255, 0) : QColor(255, 255, 255);
                      })));
    HeadlessHost host;
    Session& s = *host.state;
    QVERIFY(openDocument(s, file));
    s.view.paintPending(s.doc);
    QVERIFY(selectAtPicture(s, 0, 0));

    // A cancelled dialog changes nothing.
    QCOMPARE(runCommand(host, ID_GAMMA_CORRECTION), CommandResult::Ran);
    // Cancel is reported as Ran too, so the result cannot tell it from a finished command; the
    // zone flag and the repaint count can.
    QCOMPARE(s.doc.zones.hasC, 0);
    QCOMPARE(host.invalidations, 0);

    host.answer = ParamValues{10.0};
    QCOMPARE(runCommand(host, ID_GAMMA_CORRECTION), CommandResult::Ran);
    // Gamma 10 leaves the ends of the range alone and crushes the middle: 255 * (128 / 255)^10 is
    // about 0.26, stored as 0, while 255 and 0 stay as they are.
    QCOMPARE(s.doc.zones.gridC[0][0], Color(0, 255, 0));
    QCOMPARE(host.invalidations, 1);

    host.answer = ParamValues{-255};
    QCOMPARE(runCommand(host, ID_BRIGHTNESS), CommandResult::Ran);
    // Brightness stops at 1, not 0: 255 - 255 would be black, and the expected pixel is (1, 1, 1).
    QCOMPARE(s.doc.zones.gridC[1][0], Color(1, 1, 1));
}

void HeadlessTest::mouseSelectionPlacesTheWindow_data() {
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<int>("selX");
    QTest::addColumn<int>("selY");
    // The drawn frame is the 350-pixel window at zone A's scale, 350 * 0.35 = 122.5, cut to 122.
    // Zone A starts at (10, 10) and spans 350 by 175, so the frame is centred on the click and
    // then kept within x 10 to 360 and y 10 to 185.
    QTest::addColumn<QRect>("frame"); // left, top, right, bottom as x, y, x2, y2
    // The frame starts at 200 - 61 = 139 and 100 - 61 = 39. Back in picture pixels that is (139 -
    // 10) / 0.35 = 368.6 and (39 - 10) / 0.35 = 82.9, rounded to 369 and 83.
    QTest::newRow("middle") << QPoint(200, 100) << QPoint(0, 0) << 369 << 83
                            << QRect(QPoint(139, 39), QPoint(261, 161));
    QTest::newRow("top-left corner")
        << QPoint(0, 0) << QPoint(0, 0) << 0 << 0 << QRect(QPoint(10, 10), QPoint(132, 132));
    // The frame stops at 360 - 122 = 238, which gives (238 - 10) / 0.35 = 651.4; the selection is
    // then limited to 1000 - 350 = 650, and likewise to 500 - 350 = 150 vertically.
    QTest::newRow("far outside") << QPoint(5000, 5000) << QPoint(0, 0) << 650 << 150
                                 << QRect(QPoint(238, 63), QPoint(360, 185));
    // Scrolling leaves the frame where it is on the screen and is added before the scale is
    // undone: (129 + 30) / 0.35 = 454.3 and (29 + 20) / 0.35 = 140.
    QTest::newRow("scrolled") << QPoint(200, 100) << QPoint(30, 20) << 454 << 140
                              << QRect(QPoint(139, 39), QPoint(261, 161));
}

void HeadlessTest::mouseSelectionPlacesTheWindow() {
    QFETCH(QPoint, click);
    QFETCH(QPoint, scroll);
    QFETCH(int, selX);
    QFETCH(int, selY);
    QFETCH(QRect, frame);
    QTemporaryDir dir;
    const std::string file = path(dir, "wide.bmp");
    QVERIFY(writeFile(QString::fromStdString(file), bmpBytes(1000, 500, positionColour)));
    HeadlessHost host;
    Session& s = host.session();
    QVERIFY(openDocument(s, file));
    s.view.paintPending(s.doc);
    // Must follow openDocument, which sets the mode back to 0.
    s.view.selectMode = 1;

    selectionPress(s, click.x(), click.y(), scroll.x(), scroll.y(), nullptr);
    QCOMPARE(s.view.dragging, 1);
    QCOMPARE(s.doc.zones.hasB, 1);
    // A QRect built from two corners returns the second one unchanged from right() and bottom(),
    // so the values in the table arrive as written; width() would be one more than their
    // difference.
    const DragRect expected{frame.left(), frame.top(), frame.right(), frame.bottom()};
    QVERIFY(s.view.dragRect == expected);
    // The release places the selection; the gate takes it into zone B.
    QVERIFY(selectionRelease(s, click.x(), click.y(), scroll.x(), scroll.y(), nullptr));
    QCOMPARE(s.view.dragging, 0);
    QCOMPARE(runCommand(host, ID_TAKE_SELECTION), CommandResult::Ran);
    QCOMPARE(s.doc.zones.selX, selX);
    QCOMPARE(s.doc.zones.selY, selY);
    QCOMPARE(s.doc.zones.bWidth, 350);
    // The colour encodes the position: red and green hold the low bytes, blue the column's high
    // part plus four times the row's. For 369, 83 that is (113, 83, 1), so a window shifted by one
    // pixel is noticed.
    QCOMPARE(s.doc.zones.gridB[0][0],
             Color(selX & 0xff, selY & 0xff, (selX >> 8) + 4 * (selY >> 8)));
    // The opposite corner of the window. In the far outside row it is source pixel (999, 499), the
    // last one of the picture.
    QCOMPARE(s.view.dcZoneB.image().pixel(349, 349), positionColour(selX + 349, selY + 349).rgb());
}

void HeadlessTest::pressOutsideSelectModeOnlyDrags() {
    QTemporaryDir dir;
    const std::string file = path(dir, "wide.bmp");
    QVERIFY(writeFile(QString::fromStdString(file), bmpBytes(1000, 500, positionColour)));
    Session s;
    QVERIFY(openDocument(s, file));
    s.view.paintPending(s.doc);
    // The same click as the middle row above, where select mode is on and the press does fill zone
    // B.
    selectionPress(s, 200, 100, 0, 0, nullptr);
    QCOMPARE(s.view.dragging, 1);
    QCOMPARE(s.doc.zones.hasB, 0);
    // The release reports false because no selection was placed, yet it must still end the drag.
    QVERIFY(!selectionRelease(s, 200, 100, 0, 0, nullptr));
    QCOMPARE(s.view.dragging, 0);
    QCOMPARE(s.doc.zones.hasB, 0);
}

void HeadlessTest::selectAtPictureClampsZeroFirst_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selX");
    QTest::addColumn<int>("selY");
    QTest::newRow("inside") << 1000 << 100 << 20 << 100 << 20;
    QTest::newRow("negative") << 1000 << -5 << -1 << 0 << 0;
    // Limited to 1000 - 350 = 650 and 500 - 350 = 150, the last position where the whole window
    // fits.
    QTest::newRow("beyond the far edge") << 1000 << 2000 << 900 << 650 << 150;
    // A picture narrower than the window: the far-edge clamp comes second
    // and gives 0 - 0 = 0 here; the selection always starts inside.
    QTest::newRow("small picture") << 200 << 50 << 50 << 0 << 0;
}

void HeadlessTest::selectAtPictureClampsZeroFirst() {
    QFETCH(int, width);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, selX);
    QFETCH(int, selY);
    QTemporaryDir dir;
    const std::string file = path(dir, "p.bmp");
    // The 200-wide row gets a height of 150, so both sides are smaller than the 350 window.
    const int height = width == 1000 ? 500 : 150;
    QVERIFY(writeFile(QString::fromStdString(file), bmpBytes(width, height, positionColour)));
    Session s;
    // With no document open there is nothing to select from, and the call returns false.
    QVERIFY(!selectAtPicture(s, column, row));
    QVERIFY(openDocument(s, file));
    s.view.paintPending(s.doc);
    QVERIFY(selectAtPicture(s, column, row));
    QCOMPARE(s.doc.zones.selX, selX);
    QCOMPARE(s.doc.zones.selY, selY);
    QCOMPARE(s.doc.zones.hasB, 1);
}

void HeadlessTest::saveWritesZoneCToTheOpenedFile() {
    QTemporaryDir dir;
    const std::string file = path(dir, "one.bmp");
    const QByteArray original = bmpBytes(1, 1, [](int, int) { return QColor(10, 20, 30); });
    QVERIFY(writeFile(QString::fromStdString(file), original));
    HeadlessHost host;
    Session& s = *host.state;
    ScopedMessageCapture capture;
    QVERIFY(openDocument(s, file));
    s.view.paintPending(s.doc);

    // Zone C empty: refused, file untouched.
    QCOMPARE(runCommand(host, ID_FILE_SAVE), CommandResult::Ran);
    QCOMPARE(capture.messages, std::vector<std::string>{"You haven't image in zone C!"});
    QCOMPARE(readFile(QString::fromStdString(file)), original);

    QVERIFY(selectAtPicture(s, 0, 0));
    QCOMPARE(runCommand(host, ID_NEGATIVE), CommandResult::Ran);
    QCOMPARE(runCommand(host, ID_FILE_SAVE), CommandResult::Ran);
    const QByteArray saved = readFile(QString::fromStdString(file));
    // 54 header bytes, three for the single pixel and one that pads the row to a multiple of four.
    QCOMPARE(saved.size(), 58);
    QCOMPARE(saved.mid(54), QByteArray::fromHex("e1ebf500")); // 255-30, 255-20, 255-10, pad

    // Save As takes the new name.
    host.fileAnswer = path(dir, "two.bmp");
    QCOMPARE(runCommand(host, ID_FILE_SAVE_AS), CommandResult::Ran);
    QCOMPARE(s.doc.GetTitle(), std::string("two.bmp"));
    QCOMPARE(s.recentFiles.entries().front(), *host.fileAnswer);
    // Zone C has not changed since the first save, so both files must match byte for byte.
    QCOMPARE(readFile(QString::fromStdString(*host.fileAnswer)), saved);
    // Still just the refusal from the start: successful saves report nothing.
    QCOMPARE(capture.messages.size(), std::size_t(1));
}

// Provides a main that creates no application object, which runsWithoutApplication checks. The moc
// file is included after it because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(HeadlessTest)
#include "headless_test.moc"
