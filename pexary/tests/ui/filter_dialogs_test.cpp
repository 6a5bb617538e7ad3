// The dialogs of the convolution, dithering and edge commands, alone and as
// the window runs them.

#include "support/PexaryTestSupport.h"

#include "filters/DitheringParams.h"
#include "filters/EdgeParams.h"
#include "filters/dialogs/CPexaryBlur.h"
#include "filters/dialogs/CPexaryBrightness.h"
#include "filters/dialogs/CPexaryContrast.h"
#include "filters/dialogs/CPexaryDithering.h"
#include "filters/dialogs/CPexaryGamma.h"
#include "filters/dialogs/CPexaryLevel.h"
#include "filters/dialogs/CPexaryMat.h"
#include "filters/dialogs/CPexarySpecial.h"
#include "support/MessageCapture.h"
#include "support/PixelBuffer.h"
#include "ui/CAboutDlg.h"
#include "ui/CMainFrame.h"
#include "ui/CPexaryApp.h"
#include "ui/CPexaryView.h"
#include "ui/CommandIds.h"
#include "ui/DialogUnits.h"
#include "ui/Session.h"
#include "volume/dialogs/CPexaryVRC.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Takes the common base class, so one helper serves all the dialogs with numbered edit boxes. The
// result is used unchecked, so the id must belong to the dialog.
QLineEdit* box(CPexaryDialog& d, int id) {
    return d.control<QLineEdit>(id);
}

// Finds a push button by object name, such as "ok" or "cancel"; null if there is none.
QPushButton* button(QWidget& d, const char* name) {
    return d.findChild<QPushButton*>(QString::fromLatin1(name));
}

// For tests that drive a dialog without DoModal: show() returns at once, and false means the
// window did not become active in time.
bool showAndActivate(QWidget& d) {
    d.show();
    return QTest::qWaitForWindowActive(&d);
}

// Runs `act` on the next modal dialog as soon as it is shown.
void whenModal(std::function<void(CPexaryDialog*)> act) {
    // Allocated on the heap because this function returns before the dialog exists; the timer
    // deletes itself after its first match.
    auto* timer = new QTimer;
    // The dialog is created inside the command under test, so there is nothing to connect to yet.
    // Polling works because the modal dialog's own event loop keeps delivering timer events.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast gives null while no modal dialog is open or when the modal widget is of another
        // class; the timer then simply tries again.
        if (auto* modal = qobject_cast<CPexaryDialog*>(QApplication::activeModalWidget())) {
            // Must come before the wait below, which processes events: a running timer would fire
            // again during it and call act a second time. The deletion is deferred because this
            // code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            // Focus moves inside the dialog (and a box's focus-out takes
            // effect) only once it is the active window, which a slow
            // (emulated) machine makes it some events after showing it.
            if (!QTest::qWaitFor([modal] { return modal->isActiveWindow(); }, 5000))
                qWarning("the dialog did not become the active window");
            // By now the timer is spent, so act may call whenModal again to handle a dialog that
            // opens after this one.
            act(modal);
        }
    });
    timer->start();
}

// Types `text` over the box's contents and ends the dialog with Enter.
void typeAndEnter(CPexaryDialog* d, int id, const char* text) {
    // Replaces the box's contents without moving the focus, and the Enter that follows is sent
    // straight to the box. In the level dialog the box is therefore not left and its number is not
    // clamped before it is read.
    box(*d, id)->setText(QString::fromLatin1(text));
    QTest::keyClick(box(*d, id), Qt::Key_Return);
}

// Collects every checked button instead of stopping at the first, so comparing with a one-element
// list also proves that the others are unchecked.
std::vector<int> radioChecks(CPexaryBlur& d) {
    std::vector<int> checked;
    for (int id = 1000; id <= 1003; ++id)
        if (d.control<QRadioButton>(id)->isChecked())
            checked.push_back(id);
    return checked;
}

} // namespace

// Qt Test calls initTestCase once before the other slots, and each slot after it builds its own
// dialogs or its own window.
class FilterDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void blurRadioButtons();
    void blurArrowKeysChooseTheKernelReached();
    void noDialogTextIsClipped();
    void levelOpensWithTheCommandsLevel();
    void levelTrackbarWritesTheBox();
    void levelLeavingTheBoxClamps_data();
    void levelLeavingTheBoxClamps();
    void levelOkReadsTheBox_data();
    void levelOkReadsTheBox();
    void refusals_data();
    void refusals();
    void acceptedValues();
    void layouts();
    void orderedAsksBothDialogsInTurn();
    void sobelLevelByEnterAndByClick();

private:
    // A member, so that the directory exists for the whole run; QTemporaryDir removes it when it
    // is destroyed.
    QTemporaryDir settingsDir;
    QTemporaryDir dir;
};

void FilterDialogsTest::initTestCase() {
    // A failure here keeps the remaining tests from running, so none of them starts without its
    // settings directory.
    QVERIFY(settingsDir.isValid());
    isolateSettings(settingsDir);
}

// Plain radio buttons: the first is checked at start, a click checks its
// own button and unchecks the others, also when clicked twice.
void FilterDialogsTest::blurRadioButtons() {
    CPexaryBlur d;
    QVERIFY(showAndActivate(d));
    // The choices count from 1 while the ids count from 1000, hence the 999 in the checks: button
    // 1000 is choice 1 and button 1003 is choice 4.
    QCOMPARE(d.value, 1);
    QCOMPARE(radioChecks(d), std::vector<int>{1000});
    QCOMPARE(d.control<QRadioButton>(1002)->text(), QString("(1 2 1)\n(2 4 2)\n(1 2 1)"));
    QCOMPARE(d.findChild<QGroupBox*>()->title(), QString("Blur"));
    // Clicking 1003 twice checks that the second click does not switch the button off. The last
    // click, on 1001, leaves 1001 - 999 = 2 as the value that OK confirms.
    for (int id : {1003, 1003, 1001}) {
        QTest::mouseClick(d.control<QRadioButton>(id), Qt::LeftButton);
        QCOMPARE(d.value, id - 999);
        QCOMPARE(radioChecks(d), std::vector<int>{id});
    }
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.value, 2);
}

// The arrow keys move through the kernels as a click would choose them,
// so Enter applies the kernel that shows the focus; past either end they
// wrap around, as a radio group on the desktop does.
void FilterDialogsTest::blurArrowKeysChooseTheKernelReached() {
    CPexaryBlur d;
    QVERIFY(showAndActivate(d));
    // Puts the focus on the first kernel so that the steps below have a known start.
    d.control<QRadioButton>(1000)->setFocus();
    // Right and Down go forward, Left and Up go back. From 1 the choices run 2, 3, 4, then wrap to
    // 1, wrap back to 4 and end at 3.
    const struct {
        Qt::Key key;
        int choice;
    } steps[] = {{Qt::Key_Right, 2}, {Qt::Key_Down, 3}, {Qt::Key_Right, 4},
                 {Qt::Key_Right, 1}, {Qt::Key_Left, 4}, {Qt::Key_Up, 3}};
    for (const auto& step : steps) {
        // The key goes to whichever button has the focus, so each step continues from where the
        // previous one ended.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QCOMPARE(d.value, step.choice);
        QCOMPARE(radioChecks(d), std::vector<int>{999 + step.choice});
        QCOMPARE(QApplication::focusWidget(), d.control<QRadioButton>(999 + step.choice));
    }
    // Enter on a focused radio button must confirm the dialog and keep the choice, not only act on
    // the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.value, 3);
}

// Every text of every dialog fits its control in the dialog font: the
// space the style leaves for the text of a label, a radio button (beside
// its indicator) or a push button is as wide as its longest line.
void FilterDialogsTest::noDialogTextIsClipped() {
    // Held as QDialog because the loop below needs nothing but the child widgets. A new dialog has
    // to be added to this list to be measured.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<CPexaryBlur>());
    dialogs.push_back(std::make_unique<CPexarySpecial>());
    dialogs.push_back(std::make_unique<CPexaryDithering>());
    dialogs.push_back(std::make_unique<CPexaryMat>());
    // This constructor needs a command's parameters; the Sobel ones stand for all level dialogs
    // here.
    dialogs.push_back(std::make_unique<CPexaryLevel>(kSobelEdgesLevelParam));
    dialogs.push_back(std::make_unique<CPexaryGamma>());
    dialogs.push_back(std::make_unique<CPexaryBrightness>());
    dialogs.push_back(std::make_unique<CPexaryContrast>());
    dialogs.push_back(std::make_unique<CPexaryVRC>());
    dialogs.push_back(std::make_unique<CAboutDlg>());
    int checked = 0;
    for (const std::unique_ptr<QDialog>& d : dialogs) {
        // The dialogs are never shown, so the style and its fonts have to be applied explicitly
        // before anything is measured.
        d->ensurePolished();
        // The search is recursive and returns widgets of all kinds; those that are not a label,
        // radio button or push button leave the text empty and are skipped below.
        for (QWidget* w : d->findChildren<QWidget*>()) {
            QString text;
            QRect room;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                text = label->text();
                room = label->contentsRect();
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                // The style computes the room from an option filled like the real button, which
                // leaves out the indicator and the gap beside it.
                QStyleOptionButton option;
                option.initFrom(radio);
                option.text = radio->text();
                text = radio->text();
                room =
                    radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            } else if (auto* push = qobject_cast<QPushButton*>(w)) {
                text = push->text();
                // For a push button the whole widget counts as room, not just the area inside its
                // bevel.
                room = push->rect();
            }
            if (text.isEmpty())
                continue;
            // For a text with line breaks, such as a blur kernel, size() gives the width of the
            // widest line. The flag leaves the ampersand of a shortcut out of the measurement.
            const QSize needed = w->fontMetrics().size(Qt::TextShowMnemonic, text);
            // Names the dialog class and the text in the failure message, since the loop runs over
            // many widgets.
            const QString where =
                QString::fromLatin1(d->metaObject()->className()) + QStringLiteral(": ") + text;
            QVERIFY2(room.width() >= needed.width(), qPrintable(where));
            ++checked;
        }
    }
    // Guards against a loop that finds no texts and so passes without having compared anything.
    QVERIFY(checked > 20);
}

void FilterDialogsTest::levelOpensWithTheCommandsLevel() {
    // The starting level comes from the parameters handed over: 80 for Roberts here, whereas the
    // Sobel dialog opens with 200 and the matrix one with 45. Box and trackbar must agree from the
    // start.
    CPexaryLevel d(kRobertsEdgesLevelParam);
    QVERIFY(showAndActivate(d));
    QSlider* trackbar = d.control<QSlider>(1009);
    QCOMPARE(box(d, 1004)->text(), QString("80"));
    QCOMPARE(QApplication::focusWidget(), box(d, 1004));
    QCOMPARE(trackbar->value(), 80);
    QCOMPARE(trackbar->minimum(), 1);
    QCOMPARE(trackbar->maximum(), 500);
    QCOMPARE(trackbar->tickInterval(), 10);
    QCOMPARE(trackbar->tickPosition(), QSlider::TicksBothSides);
    QCOMPARE(d.findChild<QGroupBox*>()->title(), QString("Level"));
    QVERIFY(box(d, 1004)->validator()); // digits only
}

// Moving the trackbar writes its position into the box; setting it from
// the program does not.
void FilterDialogsTest::levelTrackbarWritesTheBox() {
    CPexaryLevel d(kSobelEdgesLevelParam);
    QVERIFY(showAndActivate(d));
    QSlider* trackbar = d.control<QSlider>(1009);
    trackbar->setFocus();
    // A programmatic move: the trackbar stands at 122 while the box still shows the opening 200.
    trackbar->setValue(122);
    QCOMPARE(box(d, 1004)->text(), QString("200"));
    // A key press counts as the user moving the trackbar: one step from 122 gives 123, which now
    // goes to the box and to the value.
    QTest::keyClick(trackbar, Qt::Key_Right);
    QCOMPARE(box(d, 1004)->text(), QString("123"));
    QCOMPARE(d.value, 123);
    // End jumps to the trackbar's maximum, 500.
    QTest::keyClick(trackbar, Qt::Key_End);
    QCOMPARE(box(d, 1004)->text(), QString("500"));
}

// Numbers are limited to the trackbar's range of 1 to 500 once the box loses the focus, and an
// empty box counts as 1.
void FilterDialogsTest::levelLeavingTheBoxClamps_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::newRow("0 becomes 1") << "0"
                                 << "1" << 1;
    QTest::newRow("900 becomes 500") << "900"
                                     << "500" << 500;
    QTest::newRow("empty becomes 1") << ""
                                     << "1" << 1;
    // A number within the range is not rewritten, so the leading zeros stay in the box while the
    // trackbar and the value take 45.
    QTest::newRow("in range, text kept") << "0045"
                                         << "0045" << 45;
    // Larger than a 32-bit integer can hold (2147483647); it must still end at the upper limit and
    // neither wrap round nor count as invalid.
    QTest::newRow("huge") << "99999999999"
                          << "500" << 500;
}

void FilterDialogsTest::levelLeavingTheBoxClamps() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, position);
    CPexaryLevel d(kMatrixEdgesLevelParam);
    QVERIFY(showAndActivate(d));
    box(d, 1004)->setText(typed);
    // Moving the focus to the trackbar is what makes the box lose it and so triggers the clamping;
    // no button is pressed in this test.
    d.control<QSlider>(1009)->setFocus();
    QCOMPARE(box(d, 1004)->text(), text);
    QCOMPARE(d.control<QSlider>(1009)->value(), position);
    QCOMPARE(d.value, position);
}

// The same text gives different levels depending on how the dialog is confirmed. Enter leaves the
// focus in the box, so 900 and 0 are taken as they are; a click on OK moves the focus first, so
// they become 500 and 1.
void FilterDialogsTest::levelOkReadsTheBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<int>("level");
    QTest::newRow("900 by Enter is kept") << "900" << true << 900;
    QTest::newRow("0 by Enter is kept") << "0" << true << 0;
    QTest::newRow("900 by clicking OK is clamped") << "900" << false << 500;
    QTest::newRow("0 by clicking OK is clamped") << "0" << false << 1;
    QTest::newRow("123 by clicking OK") << "123" << false << 123;
}

void FilterDialogsTest::levelOkReadsTheBox() {
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(int, level);
    ScopedMessageCapture capture;
    CPexaryLevel d(kSobelEdgesLevelParam);
    // Queued beforehand because DoModal blocks; its event loop then runs these steps.
    QTimer::singleShot(0, &d, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        box(d, 1004)->setText(typed);
        if (byEnter)
            QTest::keyClick(box(d, 1004), Qt::Key_Return);
        else
            QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    });
    QCOMPARE(d.DoModal(), 1);
    QCOMPARE(d.value, level);
    // A level outside the trackbar's range is either kept or clamped, but not refused with a
    // message.
    QVERIFY(capture.messages.empty());
}

// Refused values: the message, the dialog stays open with the focus and
// selection on the box at fault, and the values stay as they were.
void FilterDialogsTest::refusals_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The number of levels per colour. The rows 1 and 256 lie directly outside the two limits.
    const QString levels = "Enter an integer between 2 and 255.";
    // The matrix size, again probed one step outside each limit, with 3 and 1025.
    const QString sizes = "Enter an integer between 4 and 1024.";
    QTest::newRow("red 1") << "dithering" << 1004 << "1" << levels;
    QTest::newRow("green 256") << "dithering" << 1005 << "256" << levels;
    QTest::newRow("blue empty") << "dithering" << 1006 << ""
                                << "Enter an integer.";
    QTest::newRow("size 3") << "mat" << 1004 << "3" << sizes;
    QTest::newRow("size 1025") << "mat" << 1004 << "1025" << sizes;
    QTest::newRow("special not a number") << "special" << 1005 << "x"
                                          << "Enter an integer.";
    // 1028 is the last of the special dialog's boxes, so this row also shows that the check
    // reaches the end of them.
    QTest::newRow("special real") << "special" << 1028 << "1.5"
                                  << "Enter an integer.";
    // Confirmed by Enter, an empty box is refused; it turns into 1 only when the focus leaves it.
    QTest::newRow("level empty") << "level" << 1004 << ""
                                 << "Enter an integer.";
}

void FilterDialogsTest::refusals() {
    QFETCH(QString, dialog);
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ScopedMessageCapture capture;
    std::unique_ptr<CPexaryDialog> d;
    // The dialogs keep their results in differently shaped members, so each branch supplies a
    // function that copies them into a vector. It captures the raw pointer, which stays valid as
    // long as d owns the dialog.
    std::function<std::vector<int>()> values;
    if (dialog == "dithering") {
        auto* p = new CPexaryDithering;
        values = [p] { return std::vector<int>(p->values.begin(), p->values.end()); };
        d.reset(p);
    } else if (dialog == "mat") {
        auto* p = new CPexaryMat;
        values = [p] { return std::vector<int>{p->value}; };
        d.reset(p);
    } else if (dialog == "special") {
        auto* p = new CPexarySpecial;
        values = [p] { return std::vector<int>(p->values.begin(), p->values.end()); };
        d.reset(p);
    } else {
        // Every name other than dithering, mat and special ends up here, which in the table means
        // "level".
        auto* p = new CPexaryLevel(kSobelEdgesLevelParam);
        values = [p] { return std::vector<int>{p->value}; };
        d.reset(p);
    }
    // A copy taken before any input, so the last check compares with the dialog's own defaults and
    // needs no expected numbers in the table.
    const std::vector<int> before = values();
    QVERIFY(showAndActivate(*d));
    box(*d, id)->setText(text);
    // Enter and not a click, because a click would move the focus out of the level box and turn
    // its empty text into 1 before OK could refuse it.
    QTest::keyClick(box(*d, id), Qt::Key_Return);
    QCOMPARE(capture.messages, std::vector<std::string>{message.toStdString()});
    QVERIFY(d->isVisible());
    QCOMPARE(QApplication::focusWidget(), box(*d, id));
    QCOMPARE(box(*d, id)->selectedText(), text);
    QCOMPARE(values(), before);
}

void FilterDialogsTest::acceptedValues() {
    CPexaryDithering dithering;
    QVERIFY(showAndActivate(dithering));
    for (int id : {1004, 1005, 1006})
        QCOMPARE(box(dithering, id)->text(), QString("2"));
    // Digits only: the sign is not taken.
    box(dithering, 1005)->clear();
    // Sent as single key presses, so that the box's filter sees each character: the minus is
    // dropped and 1 and 7 remain.
    QTest::keyClicks(box(dithering, 1005), "-17");
    QCOMPARE(box(dithering, 1005)->text(), QString("17"));
    box(dithering, 1004)->setText("255");
    box(dithering, 1006)->setText("3");
    QTest::mouseClick(button(dithering, "ok"), Qt::LeftButton);
    QCOMPARE(dithering.result(), int(QDialog::Accepted));
    // The values follow the order of the ids 1004, 1005 and 1006.
    QCOMPARE(dithering.values, (std::array<int, 3>{255, 17, 3}));

    CPexaryMat mat;
    QVERIFY(showAndActivate(mat));
    QCOMPARE(box(mat, 1004)->text(), QString("16"));
    box(mat, 1004)->setText("5"); // not a power of two: taken
    QTest::keyClick(box(mat, 1004), Qt::Key_Return);
    QCOMPARE(mat.result(), int(QDialog::Accepted));
    QCOMPARE(mat.value, 5);

    CPexarySpecial special;
    QVERIFY(showAndActivate(special));
    // The ids cover 25 boxes, 5 by 5. Unlike the dithering boxes these have no validator, because
    // negative entries are allowed.
    for (int id = 1004; id <= 1028; ++id) {
        QCOMPARE(box(special, id)->text(), QString("0"));
        QVERIFY(!box(special, id)->validator());
    }
    box(special, 1016)->setText("-3");
    // The largest 32-bit integer, which must be read without overflow.
    box(special, 1005)->setText("2147483647");
    QTest::mouseClick(button(special, "ok"), Qt::LeftButton);
    QCOMPARE(special.result(), int(QDialog::Accepted));
    // The index is the id minus 1004: box 1016 is value 12, the middle one of 25, and box 1005 is
    // value 1.
    QCOMPARE(special.values[12], -3);
    QCOMPARE(special.values[1], 2147483647);
    // A box that was not touched keeps its 0.
    QCOMPARE(special.values[0], 0);
}

// Spot checks in dialog units, computed with the dialogs' own font so that they hold for any font
// size.
void FilterDialogsTest::layouts() {
    const DialogUnits units(dialogFont());
    CPexaryBlur blur;
    QCOMPARE(blur.size(), units.size(170, 74));
    QCOMPARE(blur.control<QRadioButton>(1001)->geometry(), units.rect(47, 14, 35, 32));
    QCOMPARE(button(blur, "cancel")->geometry(), units.rect(113, 51, 50, 16));
    CPexarySpecial special;
    QCOMPARE(special.size(), units.size(125, 130));
    // The first, middle and last box of the grid. From one to the next is two columns and two
    // rows, 38 units across and 31 down, so an error in the spacing shows in the second or third
    // comparison.
    QCOMPARE(box(special, 1004)->geometry(), units.rect(17, 25, 15, 12));
    QCOMPARE(box(special, 1016)->geometry(), units.rect(55, 56, 15, 12));
    QCOMPARE(box(special, 1028)->geometry(), units.rect(93, 87, 15, 12));
    CPexaryDithering dithering;
    QCOMPARE(dithering.size(), units.size(115, 97));
    QCOMPARE(box(dithering, 1006)->geometry(), units.rect(47, 55, 40, 14));
    CPexaryMat mat;
    QCOMPARE(mat.size(), units.size(130, 65));
    QCOMPARE(mat.findChild<QLabel*>()->text(), QString("Input matrix size(must be power of 2)"));
    CPexaryLevel level(kSobelEdgesLevelParam);
    QCOMPARE(level.size(), units.size(282, 71));
    QCOMPARE(level.control<QSlider>(1009)->geometry(), units.rect(7, 17, 224, 29));
    QCOMPARE(box(level, 1004)->geometry(), units.rect(235, 23, 40, 14));
}

// A window whose zone B holds a 5 x 3 picture: black columns 0 and 1, grey
// 200 in columns 2 to 4.
struct Window {
    // Members are destroyed in reverse order, so the application goes first, while the picture's
    // directory and the message capture still exist.
    QTemporaryDir dir;
    ScopedMessageCapture capture;
    std::unique_ptr<CPexaryApp> app;

    // QVERIFY cannot be used here to fail the test, so a failed step just returns early. The tests
    // therefore check first that the window is exposed and that zone B is filled.
    Window() {
        const QString file = QDir(dir.path()).filePath("step.bmp");
        writeFile(file, bmpBytes(5, 3, [](int x, int) {
                      return x < 2 ? QColor(0, 0, 0) : QColor(200, 200, 200);
                  }));
        app = std::make_unique<CPexaryApp>();
        app->showMessageBoxes = false;
        if (!app->InitInstance({file}))
            return;
        app->mainFrame()->resize(1200, 700);
        if (!QTest::qWaitForWindowExposed(app->mainFrame()))
            return;
        // The select command followed by a click inside the picture is what fills zone B; the
        // filter commands in the tests below are run after that.
        app->mainFrame()->commandAction(ID_SELECT)->trigger();
        QTest::mouseClick(app->mainFrame()->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    }
    // A reference to the live document, so each call sees the result of the last command.
    ImageZones& zones() { return app->session().doc.zones; }
    // trigger() runs the command directly, so for a command with dialogs this returns only after
    // they have ended. whenModal has to be called before it.
    void run(int id) { app->mainFrame()->commandAction(id)->trigger(); }
};

void FilterDialogsTest::orderedAsksBothDialogsInTurn() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app->mainFrame()));
    QCOMPARE(w.zones().hasB, 1);

    // Cancel in the second dialog cancels the command.
    std::vector<QString> seen;
    // The handler for the second dialog is set only after the first has been confirmed, so it
    // cannot catch the first one again. The captured references stay valid because the command
    // returns after both dialogs have ended.
    whenModal([&](CPexaryDialog* d) {
        seen.push_back(d->metaObject()->className());
        typeAndEnter(d, 1004, "3");
        whenModal([&](CPexaryDialog* second) {
            seen.push_back(second->metaObject()->className());
            QCOMPARE(box(*second, 1004)->text(), QString("16"));
            QTest::mouseClick(button(*second, "cancel"), Qt::LeftButton);
        });
    });
    w.run(ID_ORDERED_DITHERING);
    QCOMPARE(seen, (std::vector<QString>{"CPexaryDithering", "CPexaryMat"}));
    // The first dialog was confirmed, yet no result may appear, since the command needs both
    // answers.
    QCOMPARE(w.zones().hasC, 0);

    // The same command with both dialogs confirmed: 3 levels for red and matrix size 4.
    whenModal([&](CPexaryDialog* d) {
        typeAndEnter(d, 1004, "3");
        whenModal([&](CPexaryDialog* second) { typeAndEnter(second, 1004, "4"); });
    });
    w.run(ID_ORDERED_DITHERING);
    QCOMPARE(w.zones().hasC, 1);
    // A copy, so that computing the expected picture does not touch the window's own zones.
    ImageZones expected = w.zones();
    PixelBuffer surface(350, 350);
    // Only red was changed, so green and blue keep their default of 2 levels; the last argument is
    // the matrix size.
    expected.setPictureC(OrderedDithering(expected, 3, 2, 2, 4), surface);
    QCOMPARE(w.zones().gridC, expected.gridC);
    QVERIFY(w.capture.messages.empty());
}

// The step gives Sobel 4 * 200 = 800 in the middle row: level 900 typed and
// confirmed with Enter leaves it black; clicking OK clamps 900 to 500 first.
void FilterDialogsTest::sobelLevelByEnterAndByClick() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app->mainFrame()));
    QCOMPARE(w.zones().hasB, 1);
    const Color white = Color::fromInts(255, 255, 255);

    // The dialog is confirmed by Enter, so the full 900 reaches the filter. As 800 does not reach
    // it, the pixel stays black, which is the default Color().
    whenModal([](CPexaryDialog* d) { typeAndEnter(d, 1004, "900"); });
    w.run(ID_SOBEL_EDGES);
    QCOMPARE(w.zones().hasC, 1);
    QCOMPARE(w.zones().gridC[1][1], Color());

    // The click takes the focus out of the box, which lowers 900 to 500, and 800 now exceeds the
    // level.
    whenModal([](CPexaryDialog* d) {
        box(*d, 1004)->setText("900");
        QTest::mouseClick(button(*d, "ok"), Qt::LeftButton);
    });
    w.run(ID_SOBEL_EDGES);
    // Columns 1 and 2 have black on their left and grey 200 on their right, which gives (1 + 2 +
    // 1) * 200 = 800.
    QCOMPARE(w.zones().gridC[1][1], white);
    QCOMPARE(w.zones().gridC[2][1], white);
    // Column 3 has 200 on both sides, so the differences cancel to 0 and the pixel stays black.
    // The first grid index is the column, the second the row.
    QCOMPARE(w.zones().gridC[3][1], Color());

    // The dialog opens with the command's own level each time.
    whenModal([](CPexaryDialog* d) {
        // 45 is the matrix command's own level; the 900 entered for Sobel does not carry over.
        QCOMPARE(box(*d, 1004)->text(), QString("45"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w.run(ID_MATRIX_EDGES);
    QCOMPARE(w.zones().gridC[2][1], white); // Cancel: the Sobel result stays
}

QTEST_MAIN(FilterDialogsTest)
#include "filter_dialogs_test.moc"
