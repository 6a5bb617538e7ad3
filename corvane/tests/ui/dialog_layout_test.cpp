// Dialogs built from layout tables: every control where its dialog-unit
// rectangle says, group boxes framed as the layout assumes, and the integer
// data exchange with its standard refusals.

#include "TestSupport.h"

#include "ui/DialogLayout.h"
#include "ui/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <array>

using namespace testsupport;

namespace {

using K = ControlKind;

// clang-format off
constexpr std::array kControls{
    DialogControl{.kind = K::GroupBox, .text = "Levels", .x = 7, .y = 7, .width = 148, .height = 52},
    DialogControl{.kind = K::Static, .text = "Red:", .x = 14, .y = 20, .width = 30, .height = 8},
    DialogControl{.kind = K::Edit, .id = 1004, .x = 50, .y = 17, .width = 40, .height = 14},
    DialogControl{.kind = K::Edit, .id = 1002, .x = 50, .y = 36, .width = 40, .height = 14},
    DialogControl{.kind = K::Trackbar, .id = 1005, .x = 7, .y = 64, .width = 145, .height = 15},
    DialogControl{.kind = K::DefPushButton, .id = kIdOk, .text = "OK", .x = 98, .y = 17, .width = 50, .height = 14},
    DialogControl{.kind = K::PushButton, .id = kIdCancel, .text = "Cancel", .x = 98, .y = 36, .width = 50, .height = 14},
};
// clang-format on
constexpr DialogLayout kLayout{"Sample Parameters", 162, 84, kControls};
// Paired with kEdits by position: "R" belongs to control 1004 and "G" to 1002. The ids do not
// ascend, so reading the boxes in id order would swap the values.
constexpr std::array kParams{IntParam{"R", 2, 256}, IntParam{"G", 2, 256}};
constexpr std::array kEdits{1004, 1002};

// Each slot builds its own dialog from kLayout, so no text or state carries over from one to the
// next.
class DialogLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlsSitAtTheirRectangles() {
        CLayoutDialog dialog(kLayout, nullptr);
        // The units depend on the font, so they must come from the dialog's own font for the
        // rectangles to match.
        const DialogUnits units(dialog.font());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sample Parameters"));
        QCOMPARE(dialog.size(), units.Size(162, 84));
        for (const DialogControl& c : kControls) {
            // The group box and the label have no id to look them up by; the group box is searched
            // for by its rectangle further down.
            if (c.id == -1) {
                continue;
            }
            QWidget* w = dialog.Control(c.id);
            QVERIFY(w);
            QCOMPARE(w->geometry(), units.Rect(c.x, c.y, c.width, c.height));
        }
        QVERIFY(dialog.Edit(1004) && dialog.Trackbar(1005));
        QCOMPARE(dialog.Trackbar(1005)->orientation(), Qt::Horizontal);
        QVERIFY(qobject_cast<QPushButton*>(dialog.Control(kIdOk))->isDefault());
        // The group box takes exactly its rectangle, so the buttons the layout
        // puts inside it stay clear of its bottom line.
        const QRect group = units.Rect(7, 7, 148, 52);
        bool found = false;
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (w->geometry() == group) {
                found = true;
            }
        }
        QVERIFY(found);
        // In dialog units Cancel ends at 36 + 14 = 50, above the group's bottom at 7 + 52 = 59.
        QVERIFY(group.contains(dialog.Control(kIdCancel)->geometry()));
    }

    void groupBoxTitleSitsOnItsTopLine() {
        CLayoutDialog dialog(kLayout, nullptr);
        dialog.show();
        const QImage image = dialog.grab().toImage();
        const DialogUnits units(dialog.font());
        const QRect group = units.Rect(7, 7, 148, 52);
        // Some pixel of the frame's left edge differs from the dialog's
        // background below the title's height, and nothing is drawn above the
        // rectangle.
        const QRgb background = image.pixel(1, 1);
        bool leftEdge = false;
        // Starts one text height below the top, so the title cannot be mistaken for the frame.
        for (int y = group.top() + QFontMetrics(dialog.font()).height(); y < group.bottom(); ++y) {
            leftEdge = leftEdge || image.pixel(group.left(), y) != background;
        }
        QVERIFY(leftEdge);
        for (int x = group.left(); x < group.right(); ++x) {
            QCOMPARE(image.pixel(x, group.top() - 1), background);
        }
    }

    void integersAreShownCheckedAndReturned() {
        struct Case {
            const char* red;
            const char* green;
            std::vector<std::string> messages;
            bool accepted;
            std::array<int, 2> values;
        };
        // The first case shows that a leading space, a plus sign and the upper limit itself are
        // accepted. In the refused ones the values stay {3, 4}, even where the first box held a
        // valid 5. A number too large for an int gets the range message, not the one for text.
        const Case cases[] = {
            {" 17", "+256", {}, true, {17, 256}},
            {"abc", "5", {"Enter an integer."}, false, {3, 4}},
            {"1", "5", {"Enter an integer between 2 and 256."}, false, {3, 4}},
            // The first refusal stops the reading; the second box waits.
            {"5", "99999999999", {"Enter an integer between 2 and 256."}, false, {3, 4}},
        };
        for (const Case& c : cases) {
            RecordingSink sink;
            MessageSink* previous = setMessageSink(&sink);
            CLayoutDialog dialog(kLayout, nullptr);
            std::array<int, 2> values{3, 4};
            QString shown;
            // Must be set up before AskIntegers, which blocks until the dialog is closed.
            WhenModal([&](QWidget*) {
                // Reads the boxes before overwriting them, to check that the dialog opened with
                // the values passed in.
                shown = dialog.Edit(1004)->text() + QLatin1Char(',') + dialog.Edit(1002)->text();
                dialog.Edit(1004)->setText(QString::fromLatin1(c.red));
                dialog.Edit(1002)->setText(QString::fromLatin1(c.green));
                QTest::mouseClick(dialog.Control(kIdOk), Qt::LeftButton);
                // A refused OK leaves the dialog open; without the Cancel click AskIntegers would
                // not return.
                if (dialog.isVisible()) {
                    QTest::mouseClick(dialog.Control(kIdCancel), Qt::LeftButton);
                }
            });
            const bool accepted = dialog.AskIntegers(kEdits, kParams, values);
            // Put back before the checks: a failing QCOMPARE leaves the slot at once, and the
            // global sink would then point to a destroyed local.
            setMessageSink(previous);
            QCOMPARE(shown, QStringLiteral("3,4"));
            QCOMPARE(accepted, c.accepted);
            QCOMPARE(values, c.values);
            std::vector<std::string> texts;
            for (const Message& m : sink.messages) {
                texts.push_back(m.text);
            }
            // Compares the whole list, so an extra message fails as well as a missing one.
            QCOMPARE(texts, c.messages);
        }
    }
};

} // namespace

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
