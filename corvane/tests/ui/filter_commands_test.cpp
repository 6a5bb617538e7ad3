// The filter commands in the window: the two parameter dialogs (presets from
// the remembered values, refusals, the edge dialog's box and trackbar in
// step), and the commands without a dialog reaching their operations.

#include "TestSupport.h"

#include "filters/dialogs/CCorvane_DitherDialog.h"
#include "filters/dialogs/CCorvane_EdgeDialog.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <climits>
#include <functional>

using namespace testsupport;

namespace {

// The cast is unchecked, so the widget must be a CLayoutDialog, as both parameter dialogs are; id
// is the control's number in that dialog.
QLineEdit* Box(QWidget* dialog, int id) {
    return static_cast<CLayoutDialog*>(dialog)->Edit(id);
}

// A real click on the button, so the dialog's own checks run. The dialog may therefore still be
// open afterwards, and callers look at isVisible where that matters.
void ClickOk(QWidget* dialog) {
    QTest::mouseClick(static_cast<CLayoutDialog*>(dialog)->Control(kIdOk), Qt::LeftButton);
}

// The boxes' texts, in the order of ids.
QStringList Texts(QWidget* dialog, std::initializer_list<int> ids) {
    QStringList texts;
    for (int id : ids)
        texts << Box(dialog, id)->text();
    return texts;
}

// Most cases prepare a picture in zone B, run a command by its id, and let a second document do
// the same operation by a direct call. Equal zones C then show that the command reached the right
// operation with the right parameters, not that the operation computes correctly.
class FilterCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A started program with a 40 x 30 picture in zone B and select mode on,
    // so that each command shows it ends select mode.
    static void Prepare(Program& p, const QTemporaryDir& dir) {
        OpenPattern(p, dir, 40, 30);
        p.frame().RunCommand(cmd::kSelect);
        // The picture is smaller than a zone, so the window covers all of it and zone B gets the
        // full width of 40 checked below.
        p.session().PlaceSelection(0, 0);
        QCOMPARE(p.doc().m_zoneB.GetWidth(), 40);
        QVERIFY(p.session().m_selectMode);
    }

    // Runs command id, answering its dialog with answer. A dialog the answer
    // leaves open (a failed check returns early) is cancelled.
    static CommandResult RunWithDialog(Program& p, int id, std::function<void(QWidget*)> answer) {
        bool shown = false;
        WhenModal([&](QWidget* w) {
            shown = true;
            // Focus moves inside the dialog only once it is the active
            // window, which a slow (emulated) machine makes it some events
            // after showing it.
            if (!QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000))
                qWarning("the dialog did not become the active window");
            // The checks inside answer return from answer alone when they fail, so control comes
            // back here and the dialog can still be closed. Without that, RunCommand would not
            // return.
            answer(w);
            if (w->isVisible())
                static_cast<QDialog*>(w)->reject();
        });
        const CommandResult result = p.frame().RunCommand(id);
        // The checks live in answer. If the command opened no dialog they would not run at all,
        // and the case would pass without having tested anything.
        if (!shown)
            QTest::qFail("no dialog was shown", __FILE__, __LINE__);
        return result;
    }

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    void commandsWithoutDialogRunTheirOperation_data() {
        QTest::addColumn<int>("id");
        // An index into the operations array of the test function below; the numbers here and the
        // order there must be changed together.
        QTest::addColumn<int>("operation");
        QTest::newRow("ordered dithering") << int(cmd::kOrderedDithering) << 0;
        QTest::newRow("double") << int(cmd::kDouble) << 1;
        QTest::newRow("blur") << int(cmd::kBlur) << 2;
        QTest::newRow("sharpen") << int(cmd::kSharpen) << 3;
        QTest::newRow("emboss") << int(cmd::kEmboss) << 4;
        QTest::newRow("watercolor") << int(cmd::kWatercolor) << 5;
    }
    void commandsWithoutDialogRunTheirOperation() {
        QFETCH(int, id);
        QFETCH(int, operation);
        const std::function<void(CCorvaneDoc&)> operations[] = {
            &CCorvaneDoc::OrderedDither, &CCorvaneDoc::DoubleSize, &CCorvaneDoc::Blur,
            &CCorvaneDoc::Sharpen,       &CCorvaneDoc::Emboss,     &CCorvaneDoc::Watercolor};
        Program p;
        Prepare(p, m_dir);
        CCorvaneDoc expected;
        // The comparison document gets the same zone B by assignment, without a session or a
        // window, so the operation is the only thing that acts on it.
        expected.m_zoneB = p.doc().m_zoneB;
        operations[operation](expected);

        QCOMPARE(p.frame().RunCommand(id), CommandResult::Done);
        QVERIFY(!p.session().m_selectMode);
        // Exact equality of the two results: a command wired to another operation, or working on
        // other input, would differ.
        QVERIFY(p.doc().m_zoneC == expected.m_zoneC);
        QVERIFY(p.sink.messages.empty());
    }

    void ditherPresetsAndRemembersLevels() {
        Program p;
        Prepare(p, m_dir);
        QCOMPARE(
            RunWithDialog(p, cmd::kFloydSteinberg,
                          [](QWidget* w) {
                              QCOMPARE(w->windowTitle(), QStringLiteral("Dithering Parameters"));
                              // The boxes are read in the order red, green, blue, which is 1004,
                              // 1002, 1003 and not the numeric order. The remembered values follow
                              // the same order.
                              QCOMPARE(Texts(w, {1004, 1002, 1003}), QStringList({"2", "2", "2"}));
                              Box(w, 1004)->setText("3");
                              // Blanks around a number are accepted; the value remembered below is
                              // 17.
                              Box(w, 1003)->setText(" 17 ");
                              ClickOk(w);
                          }),
            CommandResult::Done);
        // The untouched green box counts with the 2 it was preset with, so all three levels are
        // stored, not just the edited ones.
        QCOMPARE(p.session().RememberedValues(cmd::kFloydSteinberg), (std::vector<int>{3, 2, 17}));
        CCorvaneDoc expected;
        expected.m_zoneB = p.doc().m_zoneB;
        expected.FloydSteinbergDither(3, 2, 17);
        QVERIFY(p.doc().m_zoneC == expected.m_zoneC);
        QVERIFY(!p.session().m_selectMode);

        // Cancelled: the last accepted levels were offered, nothing changes.
        p.doc().m_zoneC = Raster();
        // The accepted run has ended select mode, so it is switched on again to show that a
        // cancelled dialog ends it too.
        p.frame().RunCommand(cmd::kSelect);
        RunWithDialog(p, cmd::kFloydSteinberg, [](QWidget* w) {
            QCOMPARE(Texts(w, {1004, 1002, 1003}), QStringList({"3", "2", "17"}));
            Box(w, 1002)->setText("5");
            static_cast<QDialog*>(w)->reject();
        });
        QVERIFY(!p.session().m_selectMode);
        // Zone C was emptied before the run, so a width of 0 means that no dithering took place.
        QCOMPARE(p.doc().m_zoneC.GetWidth(), 0);
        // Index 1 is green: the 5 typed before cancelling is dropped and the accepted 2 stays.
        QCOMPARE(p.session().RememberedValues(cmd::kFloydSteinberg)[1], 2);

        // Another picture: the defaults again.
        OpenPattern(p, m_dir, 20, 10);
        // Opening a picture resets the remembered levels, so 3, 2, 17 are no longer offered.
        RunWithDialog(p, cmd::kFloydSteinberg, [](QWidget* w) {
            QCOMPARE(Texts(w, {1004, 1002, 1003}), QStringList({"2", "2", "2"}));
            static_cast<QDialog*>(w)->reject();
        });
    }

    // A refused box keeps the dialog open with the standard message; the
    // first box in red, green, blue order that is wrong is the one reported.
    void ditherRefusals_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << QStringList{"2", "two", "2"}
                                 << QStringLiteral("Enter an integer.");
        QTest::newRow("empty") << QStringList{"2", "2", ""} << QStringLiteral("Enter an integer.");
        QTest::newRow("trailing letters")
            << QStringList{"4x", "2", "2"} << QStringLiteral("Enter an integer.");
        // 1 here and 257 below lie just outside the accepted range of 2 to 256.
        QTest::newRow("one level")
            << QStringList{"1", "2", "2"} << QStringLiteral("Enter an integer between 2 and 256.");
        QTest::newRow("257 levels") << QStringList{"2", "2", "257"}
                                    << QStringLiteral("Enter an integer between 2 and 256.");
        // Two boxes are wrong in different ways. The range message belongs to red's 0; had green's
        // "x" been looked at first, the text would be "Enter an integer."
        QTest::newRow("red first")
            << QStringList{"0", "x", "2"} << QStringLiteral("Enter an integer between 2 and 256.");
    }
    void ditherRefusals() {
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        Program p;
        Prepare(p, m_dir);
        bool stillOpen = false;
        RunWithDialog(p, cmd::kFloydSteinberg, [&](QWidget* w) {
            Box(w, 1004)->setText(texts[0]);
            Box(w, 1002)->setText(texts[1]);
            Box(w, 1003)->setText(texts[2]);
            ClickOk(w);
            // Noted before the reject below closes the dialog, and checked after the command has
            // returned.
            stillOpen = w->isVisible();
            static_cast<QDialog*>(w)->reject();
        });
        QVERIFY(stillOpen);
        // A single message even when two boxes are wrong: checking stops at the first.
        QCOMPARE(p.sink.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(p.sink.messages[0].text), message);
        QCOMPARE(p.session().RememberedValues(cmd::kFloydSteinberg)[0], 2);
        QCOMPARE(p.session().RememberedValues(cmd::kFloydSteinberg)[2], 2);
        QCOMPARE(p.doc().m_zoneC.GetWidth(), 0);
    }

    // Typing moves the trackbar only to a number in range; the trackbar
    // writes its position back whenever it paints and the box reads
    // otherwise; moving the trackbar rewrites the box.
    void edgeBoxAndTrackbarFollowEachOther() {
        Program p;
        Prepare(p, m_dir);
        const CommandResult result = RunWithDialog(p, cmd::kSobel, [](QWidget* w) {
            auto* dialog = static_cast<CCorvane_EdgeDialog*>(w);
            QLineEdit* box = dialog->ThresholdEdit();
            QSlider* slider = dialog->ThresholdSlider();
            QCOMPARE(w->windowTitle(), QStringLiteral("Edge Treshold"));
            QCOMPARE(slider->minimum(), 0);
            QCOMPARE(slider->maximum(), 360);
            QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
            QCOMPARE(box->text(), QStringLiteral("15"));
            QCOMPARE(slider->value(), 15);
            // The focus starts on OK, not in the box. This can be read reliably because
            // RunWithDialog has waited for the dialog to become the active window.
            QCOMPARE(QApplication::focusWidget(), dialog->Control(kIdOk));

            // Selecting the text first lets the typing replace "15". The trackbar sees 2, 20 and
            // 200 in turn, all in range, and must not write back into the half-typed number.
            box->selectAll();
            QTest::keyClicks(box, "200");
            QCOMPARE(slider->value(), 200);
            QCOMPARE(box->text(), QStringLiteral("200"));

            // Above 360, below 0, and two texts without a number: none of them moves the trackbar
            // from 200, and the box keeps what was typed until the next paint.
            for (const char* text : {"400", "-1", "abc", ""}) {
                box->setText(text);
                QCOMPARE(slider->value(), 200);
                QCOMPARE(box->text(), QString::fromLatin1(text));
                // repaint paints at once, whereas update would only queue it, so the restored text
                // can be checked on the next line. It also puts the box back to 200 for the next
                // round.
                slider->repaint();
                QCOMPARE(box->text(), QStringLiteral("200"));
            }

            // "%d" reads the leading number.
            box->setText(" 90px");
            QCOMPARE(slider->value(), 90);
            slider->repaint();
            // What counts is the number read, not the text: " 90px" reads as 90, the trackbar
            // stands at 90, and so painting leaves the box alone.
            QCOMPARE(box->text(), QStringLiteral(" 90px"));

            slider->setFocus();
            // One arrow key is one step of 1, from 90 to 91, and now the box is rewritten as a
            // plain number.
            QTest::keyClick(slider, Qt::Key_Right);
            QCOMPARE(slider->value(), 91);
            QCOMPARE(box->text(), QStringLiteral("91"));
            slider->setValue(360);
            QCOMPARE(box->text(), QStringLiteral("360"));
            QTest::keyClick(slider, Qt::Key_Home);
            QCOMPARE(box->text(), QStringLiteral("0"));
            // Moving the trackbar also sets the box to 120, so box and trackbar agree when OK is
            // clicked.
            slider->setValue(120);
            ClickOk(w);
        });
        QCOMPARE(result, CommandResult::Done);
        QCOMPARE(p.session().RememberedValues(cmd::kSobel)[0], 120);
        CCorvaneDoc expected;
        expected.m_zoneB = p.doc().m_zoneB;
        expected.FindEdgesSobel(120);
        QVERIFY(p.doc().m_zoneC == expected.m_zoneC);
        QVERIFY(!p.session().m_selectMode);
    }

    // Both commands offer the one threshold last accepted by either; a
    // cancel or a refusal keeps it.
    void edgeThresholdIsShared() {
        Program p;
        Prepare(p, m_dir);
        RunWithDialog(p, cmd::kSobel, [](QWidget* w) {
            Box(w, CCorvane_EdgeDialog::kEditId)->setText("40");
            ClickOk(w);
        });
        // Sobel's result is cleared, so that a zone C filled by the refused or cancelled Roberts
        // run would be noticed.
        p.doc().m_zoneC = Raster();
        RunWithDialog(p, cmd::kRoberts, [](QWidget* w) {
            QCOMPARE(Box(w, CCorvane_EdgeDialog::kEditId)->text(), QStringLiteral("40"));
            // One above the upper limit. The refusal leaves the dialog open, so the next wrong
            // text is tried in the same dialog.
            Box(w, CCorvane_EdgeDialog::kEditId)->setText("361");
            ClickOk(w);
            QVERIFY(w->isVisible());
            Box(w, CCorvane_EdgeDialog::kEditId)->setText("x");
            ClickOk(w);
            QVERIFY(w->isVisible());
            static_cast<QDialog*>(w)->reject();
        });
        QCOMPARE(p.session().RememberedValues(cmd::kSobel)[0], 40);
        QCOMPARE(p.doc().m_zoneC.GetWidth(), 0);
        QCOMPARE(p.sink.messages.size(), std::size_t(2));
        QCOMPARE(p.sink.messages[0].text, std::string("Enter an integer between 0 and 360."));
        QCOMPARE(p.sink.messages[1].text, std::string("Enter an integer."));

        // Neither refused text nor the cancel has replaced the 40. OK without typing accepts it,
        // and Roberts runs with a threshold set through Sobel.
        RunWithDialog(p, cmd::kRoberts, [](QWidget* w) {
            QCOMPARE(Box(w, CCorvane_EdgeDialog::kEditId)->text(), QStringLiteral("40"));
            ClickOk(w);
        });
        CCorvaneDoc expected;
        expected.m_zoneB = p.doc().m_zoneB;
        expected.FindEdgesRoberts(40);
        QVERIFY(p.doc().m_zoneC == expected.m_zoneC);
    }

    void getEditIntScansLikePercentD_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "200" << true << 200;
        QTest::newRow("blanks and sign") << " \t+7" << true << 7;
        QTest::newRow("negative") << "-3" << true << -3;
        QTest::newRow("trailing text") << "12px" << true << 12;
        QTest::newRow("letters first") << "x12" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // A sign without a digit is no number, so nothing is read.
        QTest::newRow("sign alone") << "-" << false << 0;
        // Too large for an int: the value stops at INT_MAX instead of wrapping round, and the row
        // below does the same at INT_MIN.
        QTest::newRow("beyond 32 bits") << "99999999999" << true << INT_MAX;
        QTest::newRow("below 32 bits") << "-99999999999" << true << INT_MIN;
    }
    void getEditIntScansLikePercentD() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(int, value);
        QLineEdit box(text);
        int got = 0;
        // The result is compared first; got is looked at only when a number was read, so the 0 in
        // the failing rows is not checked against anything.
        QCOMPARE(GetEditInt(&box, got), read);
        if (read)
            QCOMPARE(got, value);
        SetEditInt(&box, -42);
        QCOMPARE(box.text(), QStringLiteral("-42"));
    }
};

} // namespace

// The dialogs and the bare QLineEdit need an application object, which this macro creates before
// the cases run.
QTEST_MAIN(FilterCommandsTest)
#include "filter_commands_test.moc"
