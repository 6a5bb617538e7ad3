/*
 * Drives the parameter dialogs for gamma, brightness, contrast and the voxel counts with synthetic
 * key and mouse events and checks what a user would see. The first three share one type-erased
 * wrapper, so the same data tables can run over them; the voxel dialog has three boxes and is used
 * directly. A test builds a fresh dialog, shows it modelessly or runs it through DoModal, waits
 * until its window is active, and then compares value, result, focus, selection and captured
 * messages. Other tests compare geometry in dialog units and the pixels of the group frame.
 */
#include "filters/dialogs/CPexaryBrightness.h"
#include "filters/dialogs/CPexaryContrast.h"
#include "filters/dialogs/CPexaryGamma.h"
#include "support/MessageCapture.h"
#include "ui/DialogUnits.h"
#include "volume/dialogs/CPexaryVRC.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One of the three parameter dialogs, seen through what the tests need.
struct AnyDialog {
    // Owns the dialog. The edit pointer and both functions below refer to the same object, so they
    // are valid only while this pointer holds it.
    std::unique_ptr<QDialog> dialog;
    QLineEdit* edit = nullptr;
    // Converted to double, so integer and real dialogs can be compared through one signature.
    std::function<double()> value;
    std::function<int()> doModal;

    // Searches by object name, not by caption, so that the caption can be checked on its own. The
    // result is null when no child has that name, and callers use it unchecked.
    QPushButton* button(const char* name) const {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

// Builds a D and hides its type. The lambdas capture the raw dialog pointer and not the wrapper,
// so returning the wrapper by value leaves them valid: the dialog stays at its heap address while
// the ownership moves.
template <class D> AnyDialog wrap() {
    auto* d = new D;
    AnyDialog any;
    any.dialog.reset(d);
    // The template keyword is needed because the type of d depends on D. All three dialogs must
    // give their edit box the id 1004.
    any.edit = d->template control<QLineEdit>(1004);
    any.value = [d] { return double(d->value); };
    any.doModal = [d] { return d->DoModal(); };
    return any;
}

// Each name that is neither gamma nor brightness yields the contrast dialog, so data rows must
// spell the names exactly as here.
AnyDialog makeDialog(const QString& name) {
    if (name == "gamma")
        return wrap<CPexaryGamma>();
    if (name == "brightness")
        return wrap<CPexaryBrightness>();
    return wrap<CPexaryContrast>();
}

// The value a new dialog holds. The refusal tests compare with it too, to show that a refused text
// left the value alone.
double defaultOf(const QString& name) {
    return name == "brightness" ? 0.0 : 1.0;
}

// Shows the dialog modelessly and waits until it has the focus.
bool showAndActivate(AnyDialog& d) {
    // show() returns at once, unlike DoModal, so the test can go on driving the widgets itself.
    // The wait matters because focusWidget() is meaningful only once the window is active; a
    // timeout returns false, which the callers turn into a failure.
    d.dialog->show();
    return QTest::qWaitForWindowActive(d.dialog.get());
}

// Both bounds are inclusive: 0.00001, which the message prints as 1e-05, and 10 are accepted,
// while 0.000009 and 10.5 are refused.
const char* const kRealRange = "Enter a number between 1e-05 and 10.";
// Inclusive as well: -255 and 255 pass, -256 and 300 do not.
const char* const kIntRange = "Enter an integer between -255 and 255.";

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads its columns with QFETCH. Each test creates
// its own dialogs, so the tests do not depend on their order.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithDefault_data();
    void opensWithDefault();
    void refusesAndStaysOpen_data();
    void refusesAndStaysOpen();
    void accepts_data();
    void accepts();
    void doModalResults();
    void correctedAfterRefusal();
    void layoutInDialogUnits();
    void groupFrameIsTheControlRectangle();
    void voxelCountsOpenWith350();
    void voxelCountsChecked_data();
    void voxelCountsChecked();
};

// The expected text is a column of its own because it is compared as a string: the defaults must
// show as "1" and "0", without decimals.
void DialogsTest::opensWithDefault_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("label");
    QTest::newRow("gamma") << "gamma"
                           << "1"
                           << "Gamma"
                           << "Gamma (0 - 10)";
    QTest::newRow("brightness") << "brightness"
                                << "0"
                                << "Brightness"
                                << "Brightness(-255 - 255)";
    QTest::newRow("contrast") << "contrast"
                              << "1"
                              << "Contrast"
                              << "Contrast (0 - 10)";
}

void DialogsTest::opensWithDefault() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, group);
    QFETCH(QString, label);
    AnyDialog d = makeDialog(name);
    // Read before the dialog is shown, so the default must already be in place after construction.
    QCOMPARE(d.value(), defaultOf(name));
    QVERIFY(showAndActivate(d));
    QCOMPARE(d.dialog->windowTitle(), QString("Dialog"));
    QCOMPARE(d.edit->text(), text);
    QCOMPARE(QApplication::focusWidget(), d.edit);
    // The whole default is selected, so the first key typed replaces it.
    QCOMPARE(d.edit->selectedText(), text);
    QCOMPARE(d.dialog->findChild<QGroupBox*>()->title(), group);
    QCOMPARE(d.dialog->findChild<QLabel*>()->text(), label);
    // The default button is what lets Enter in the edit box act as OK, which the rows confirmed by
    // Enter rely on.
    QVERIFY(d.button("ok")->isDefault());
    QCOMPARE(d.button("ok")->text(), QString("OK"));
    QCOMPARE(d.button("cancel")->text(), QString("Cancel"));
    // Without a validator, a text such as "abc" can be entered and reaches the check behind OK,
    // which answers with a message.
    QVERIFY(!d.edit->validator());
}

// The rows mix texts that are no number with numbers outside the range, because the two get
// different messages. Some are confirmed by Enter and some by a click, since both ways must
// refuse.
void DialogsTest::refusesAndStaysOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("message");
    QTest::newRow("gamma 0") << "gamma"
                             << "0" << false << kRealRange;
    QTest::newRow("gamma 10.5 by Enter") << "gamma"
                                         << "10.5" << true << kRealRange;
    QTest::newRow("gamma -1") << "gamma"
                              << "-1" << false << kRealRange;
    QTest::newRow("gamma text") << "gamma"
                                << "abc" << false << "Enter a number.";
    QTest::newRow("gamma empty") << "gamma"
                                 << "" << false << "Enter a number.";
    // "nan" must count as no number at all and not as a number outside the range.
    QTest::newRow("gamma nan") << "gamma"
                               << "nan" << true << "Enter a number.";
    QTest::newRow("contrast 0") << "contrast"
                                << "0" << false << kRealRange;
    // Just below the lower bound of 0.00001, so it gets the range message although it is a valid
    // number.
    QTest::newRow("contrast 0.000009") << "contrast"
                                       << "0.000009" << true << kRealRange;
    // A comma is not taken as the decimal point.
    QTest::newRow("contrast 1,5") << "contrast"
                                  << "1,5" << false << "Enter a number.";
    QTest::newRow("brightness 300") << "brightness"
                                    << "300" << false << kIntRange;
    QTest::newRow("brightness -256 by Enter") << "brightness"
                                              << "-256" << true << kIntRange;
    // Lies within -255 to 255 but is not whole, so the message asks for an integer and does not
    // mention the range.
    QTest::newRow("brightness 1.5") << "brightness"
                                    << "1.5" << false << "Enter an integer.";
    QTest::newRow("brightness x") << "brightness"
                                  << "x" << true << "Enter an integer.";
}

void DialogsTest::refusesAndStaysOpen() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, byEnter);
    QFETCH(QString, message);
    // Created before the dialog so that it is in place for the refusal and, as locals are
    // destroyed in reverse order, outlives the dialog.
    ScopedMessageCapture capture;
    AnyDialog d = makeDialog(name);
    QVERIFY(showAndActivate(d));
    // setText also clears the selection, so the selection check below passes for a non-empty text
    // only if the refusal selects it again.
    d.edit->setText(text);
    d.button("ok")->setFocus(); // the focus must come back to the box
    if (byEnter)
        QTest::keyClick(d.edit, Qt::Key_Return);
    else
        QTest::mouseClick(d.button("ok"), Qt::LeftButton);
    // Comparing the whole list also proves that one refusal gives one message and not two.
    QCOMPARE(capture.messages, std::vector<std::string>{message.toStdString()});
    QVERIFY(d.dialog->isVisible());
    // Rejected is also what a dialog reports before it has ended, so together with the visibility
    // check this shows that OK did not finish it.
    QCOMPARE(d.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(QApplication::focusWidget(), d.edit);
    QCOMPARE(d.edit->selectedText(), text);
    QCOMPARE(d.value(), defaultOf(name));
}

// The rows cover both inclusive limits and the accepted spellings: surrounding blanks, an
// exponent, a missing leading zero and an explicit plus sign.
void DialogsTest::accepts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("gamma lowest") << "gamma"
                                  << "0.00001" << 0.00001;
    QTest::newRow("gamma 2.2") << "gamma"
                               << " 2.2 " << 2.2;
    QTest::newRow("gamma 10") << "gamma"
                              << "10" << 10.0;
    QTest::newRow("contrast 1e-5") << "contrast"
                                   << "1e-5" << 0.00001;
    QTest::newRow("contrast .5") << "contrast"
                                 << ".5" << 0.5;
    QTest::newRow("brightness -255") << "brightness"
                                     << "-255" << -255.0;
    QTest::newRow("brightness +255") << "brightness"
                                     << "+255" << 255.0;
}

void DialogsTest::accepts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(double, value);
    ScopedMessageCapture capture;
    AnyDialog d = makeDialog(name);
    QVERIFY(showAndActivate(d));
    d.edit->setText(text);
    QTest::mouseClick(d.button("ok"), Qt::LeftButton);
    QVERIFY(capture.messages.empty());
    QVERIFY(!d.dialog->isVisible());
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    // For doubles QCOMPARE is a relative fuzzy comparison, so the last bits of the parsed number
    // do not matter.
    QCOMPARE(d.value(), value);
}

// DoModal: 1 after OK (or Enter), 2 after Cancel, Esc or closing; only OK
// changes the value.
void DialogsTest::doModalResults() {
    // One run of DoModal: the text put in the box, the action that ends the dialog, and the
    // expected return code and value.
    struct Case {
        const char* name;
        const char* text;
        std::function<void(AnyDialog&)> end;
        int result;
        double value;
    };
    // The cancelled rows enter 4, which is valid in all three dialogs. An unchanged value
    // therefore comes from the way the dialog ended and not from a refusal.
    const std::vector<Case> cases = {
        {"gamma", "3", [](AnyDialog& d) { QTest::keyClick(d.edit, Qt::Key_Return); }, 1, 3.0},
        {"brightness", "-7",
         [](AnyDialog& d) { QTest::mouseClick(d.button("ok"), Qt::LeftButton); }, 1, -7.0},
        {"contrast", "4",
         [](AnyDialog& d) { QTest::mouseClick(d.button("cancel"), Qt::LeftButton); }, 2, 1.0},
        {"gamma", "4", [](AnyDialog& d) { QTest::keyClick(d.edit, Qt::Key_Escape); }, 2, 1.0},
        {"brightness", "4", [](AnyDialog& d) { d.dialog->close(); }, 2, 0.0},
    };
    for (const Case& c : cases) {
        AnyDialog d = makeDialog(c.name);
        // A failing QVERIFY in the lambda returns only from the lambda, so this flag, set at its
        // very end, tells the outer test whether the steps were completed.
        bool ran = false;
        // DoModal blocks, so the steps are queued beforehand and run from its event loop.
        // Capturing locals by reference works because DoModal returns within the same loop pass.
        QTimer::singleShot(0, d.dialog.get(), [&] {
            QVERIFY(QTest::qWaitForWindowActive(d.dialog.get()));
            d.edit->setText(c.text);
            c.end(d);
            ran = true;
        });
        QCOMPARE(d.doModal(), c.result);
        QVERIFY(ran);
        QCOMPARE(d.value(), c.value);
    }
}

// A refusal inside DoModal keeps it running; a corrected value then ends it.
void DialogsTest::correctedAfterRefusal() {
    ScopedMessageCapture capture;
    CPexaryBrightness dialog;
    // Queued before DoModal for the same reason as above. The trace: 300 exceeds 255 and is
    // refused, -12 replaces it, and the second Enter ends the dialog with 1.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.control<QLineEdit>(1004)->setText("300");
        QTest::keyClick(dialog.control<QLineEdit>(1004), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // The box's text is selected, so typing replaces it.
        QTest::keyClicks(dialog.control<QLineEdit>(1004), "-12");
        QTest::keyClick(dialog.control<QLineEdit>(1004), Qt::Key_Return);
    });
    QCOMPARE(dialog.DoModal(), 1);
    QCOMPARE(dialog.value, -12);
    // Only the refusal left a message; the corrected value added none.
    QCOMPARE(capture.messages, std::vector<std::string>{kIntRange});
}

// Geometry follows the dialog font: a horizontal unit is a quarter of the
// average character width, a vertical one an eighth of the height.
void DialogsTest::layoutInDialogUnits() {
    // Built from the same font as the dialogs, so the expected pixels follow whatever font the
    // platform supplies.
    const DialogUnits units(dialogFont());
    QVERIFY(units.baseX() > 0);
    QVERIFY(units.baseY() > 0);
    QCOMPARE(units.toPixelsX(4), units.baseX());
    QCOMPARE(units.toPixelsY(8), units.baseY());
    // Half pixels round up: 2 units of a 7-wide base are 3.5 -> 4 pixels.
    QCOMPARE(units.toPixelsX(2), (units.baseX() + 1) / 2);

    CPexaryGamma gamma;
    // With a base 8 pixels wide, for example, 117 units are 117 * 8 / 4 = 234 pixels.
    QCOMPARE(gamma.size(), units.size(117, 73));
    QCOMPARE(gamma.control<QLineEdit>(1004)->geometry(), units.rect(61, 27, 40, 14));
    QCOMPARE(gamma.findChild<QPushButton*>("ok")->geometry(), units.rect(7, 50, 50, 16));
    QCOMPARE(gamma.findChild<QPushButton*>("cancel")->geometry(), units.rect(60, 50, 50, 16));
    CPexaryBrightness brightness;
    QCOMPARE(brightness.size(), units.size(140, 73));
    QCOMPARE(brightness.findChild<QGroupBox*>()->geometry(), units.rect(7, 7, 126, 59));
    CPexaryContrast contrast;
    QCOMPARE(contrast.size(), units.size(120, 70));
    // A label may run past its box when the stand-in font is wider, but
    // never into the edit box.
    const QRect label = contrast.findChild<QLabel*>()->geometry();
    // The label's nominal box ends at unit 11 + 51 = 62, beyond which only its width may grow;
    // position and height are compared exactly.
    const QRect labelUnits = units.rect(11, 27, 51, 8);
    QCOMPARE(label.topLeft(), labelUnits.topLeft());
    QCOMPARE(label.height(), labelUnits.height());
    QVERIFY(label.width() >= labelUnits.width());
    // QRect::right() is the last column inside the rectangle, so a strict comparison is enough to
    // exclude an overlap.
    QVERIFY(label.right() < contrast.control<QLineEdit>(1004)->geometry().left());
}

// The frame runs along the group box's own rectangle, so the layout's OK and
// Cancel buttons near its bottom edge sit inside it; the top line runs
// through the middle of the title.
void DialogsTest::groupFrameIsTheControlRectangle() {
    const DialogUnits units(dialogFont());
    CPexaryGamma gamma;
    QGroupBox* group = gamma.findChild<QGroupBox*>();
    QCOMPARE(group->geometry(), units.rect(7, 7, 103, 59));
    const QImage image = group->grab().toImage();
    const QPalette palette = group->palette();
    const QRgb dark = palette.color(QPalette::Mid).rgb();
    const QRgb light = palette.color(QPalette::Light).rgb();
    // If the palette gave both roles one colour, the probes could not tell the two lines of the
    // frame apart.
    QVERIFY(dark != light);
    const int w = image.width();
    const int h = image.height();
    // The top line lies at half the title's font height, rounded down: a height of 13 puts it in
    // row 6.
    const int top = QFontMetrics(group->font()).height() / 2;
    struct Probe {
        QPoint at;
        QRgb colour;
    };
    // The frame is a dark line with a light one directly to its right or below it. On the left the
    // pair starts at column 0; on the right and at the bottom it ends on the last pixel, so the
    // dark line is at w - 2 or h - 2.
    const Probe probes[] = {
        {{0, h / 2}, dark},     {{1, h / 2}, light},      // left edge
        {{w - 2, h / 2}, dark}, {{w - 1, h / 2}, light},  // right edge
        {{w / 2, h - 2}, dark}, {{w / 2, h - 1}, light},  // bottom edge
        {{w - 4, top}, dark},   {{w - 4, top + 1}, light} // top line, right of the title
    };
    for (const Probe& p : probes)
        QVERIFY2(image.pixel(p.at) == p.colour,
                 qPrintable(QStringLiteral("%1,%2").arg(p.at.x()).arg(p.at.y())));
    // The title sits on the top line and breaks it.
    const int titleLeft = QFontMetrics(group->font()).averageCharWidth();
    QCOMPARE(image.pixel(titleLeft - 1, top), dark);
    QCOMPARE(image.pixel(titleLeft, top), palette.color(QPalette::Window).rgb());
}

// "Run" asks for nx, ny, nz in dialog 113, each 1..350, opening with 350.
void DialogsTest::voxelCountsOpenWith350() {
    const DialogUnits units(dialogFont());
    CPexaryVRC dialog;
    QCOMPARE(dialog.size(), units.size(118, 102));
    QCOMPARE(dialog.findChild<QGroupBox*>()->title(), QString("Volume rendering"));
    QCOMPARE(dialog.findChild<QGroupBox*>()->geometry(), units.rect(7, 7, 104, 88));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    QCOMPARE(labels, (QStringList{"nx", "ny", "nz"}));
    // The tops are listed because the rows are not evenly spaced: the steps are 17 and 18 units.
    const int ys[] = {16, 33, 51};
    for (int k = 0; k < 3; ++k)
        QCOMPARE(dialog.control<QLineEdit>(1004 + k)->geometry(), units.rect(50, ys[k], 40, 14));
    QCOMPARE(dialog.findChild<QPushButton*>("ok")->geometry(), units.rect(7, 79, 50, 16));
    QCOMPARE(dialog.findChild<QPushButton*>("cancel")->geometry(), units.rect(61, 79, 50, 16));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (int k = 0; k < 3; ++k)
        QCOMPARE(dialog.control<QLineEdit>(1004 + k)->text(), QString("350"));
    QCOMPARE(QApplication::focusWidget(), dialog.control<QLineEdit>(1004));
}

// The accepted row gives 0 as its focus, which is not used, because the test returns before it
// looks at the focus.
void DialogsTest::voxelCountsChecked_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<int>("focus");       // the box that keeps the focus
    const QString range = "Enter an integer between 1 and 350.";
    QTest::newRow("limits") << QStringList{"1", "350", "7"} << "" << 0;
    QTest::newRow("nx 0") << QStringList{"0", "5", "5"} << range << 1004;
    QTest::newRow("ny 351") << QStringList{"5", "351", "5"} << range << 1005;
    QTest::newRow("nz text") << QStringList{"5", "5", "ten"} << "Enter an integer." << 1006;
    // ny and nz are both wrong here, but only the message for ny appears and box 1005 gets the
    // focus: checking goes in the order nx, ny, nz and stops at the first fault.
    QTest::newRow("first refusal wins") << QStringList{"5", "-1", "x"} << range << 1005;
}

void DialogsTest::voxelCountsChecked() {
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QFETCH(int, focus);
    ScopedMessageCapture capture;
    CPexaryVRC dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (int k = 0; k < 3; ++k)
        dialog.control<QLineEdit>(1004 + k)->setText(texts[k]);
    QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
    // An empty message marks a row that must be accepted; the three counts are then compared with
    // the boxes in id order, 1004 to 1006.
    if (message.isEmpty()) {
        QVERIFY(capture.messages.empty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.nx, texts[0].toInt());
        QCOMPARE(dialog.ny, texts[1].toInt());
        QCOMPARE(dialog.nz, texts[2].toInt());
        return;
    }
    QCOMPARE(capture.messages, std::vector<std::string>{message.toStdString()});
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget(), dialog.control<QLineEdit>(focus));
}

// Generates a main() that creates the application and runs the tests. The include after it is
// needed because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
