// The volume commands in the window: "&Open Configuration...", the layer
// dialog of "Render &Volume..." and the render behind its progress dialog.

#include "TestSupport.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/CorvaneSession.h"
#include "ui/DialogUnits.h"
#include "ui/ViewGeometry.h"
#include "volume/dialogs/CCorvane_VRDialog.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>

using namespace testsupport;

namespace {

const char* const kConfig = "3\n0 0\n60 1.5\n100 3\n"
                            "3\n0 0 0 255\n50 255 0 0\n100 255 255 0\n"
                            "2\n0.3 0.4 0.5 1\n0.7 0.6 0.4 -0.5\n";

// Enough charges that a full-size render runs for a good while.
QByteArray SlowConfig() {
    QByteArray text = "2\n0 0.5\n100 2\n2\n0 0 0 255\n100 255 255 0\n64\n";
    for (int c = 0; c < 64; ++c) {
        text += QByteArray::number(0.1 + (c % 8) * 0.1) + ' ' +
                QByteArray::number(0.1 + (c / 8) * 0.1) + " 0.5 1\n";
    }
    return text;
}

QString WriteText(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return path;
}

std::vector<std::string> Texts(const RecordingSink& sink) {
    std::vector<std::string> texts;
    for (const Message& m : sink.messages) {
        texts.push_back(m.text);
    }
    return texts;
}

// A picture in zone B and a configuration loaded, as a user gets there.
void PrepareRender(Program& p, const QTemporaryDir& dir, const QByteArray& config) {
    OpenPattern(p, dir, 200, 100);
    p.session().PlaceSelection(0, 0);
    QVERIFY(p.doc().OpenConfiguration(WriteText(dir, "v.cfg", config).toStdString()));
    p.frame().UpdateCommandUI();
}

// Answers the layer dialog with x, y, z (or leaves the shown values when
// empty) and records what it showed first.
void AnswerLayers(QStringList* shown, const QStringList& layers) {
    WhenModal([shown, layers](QWidget* w) {
        auto* dialog = dynamic_cast<CCorvane_VRDialog*>(w);
        if (!dialog) {
            qWarning("expected the layer dialog");
            return;
        }
        for (int i = 0; i < 3; ++i) {
            QLineEdit* edit = dialog->Edit(CCorvane_VRDialog::kLayerEdits[std::size_t(i)]);
            if (shown) {
                shown->append(edit->text());
            }
            if (!layers.isEmpty()) {
                edit->setText(layers[i]);
            }
        }
        QTest::mouseClick(dialog->Control(kIdOk), Qt::LeftButton);
    });
}

// A filter that runs out of memory after it began writing zone C.
void FilterOutOfMemory(CCorvaneDoc& doc, std::span<const int>) {
    doc.m_zoneC.Resize(7, 5);
    throw std::bad_alloc();
}

// A render that runs out of memory on the worker thread after it began
// writing the copy of zone C it was given.
bool RenderOutOfMemory(const CCorvaneDoc&, std::span<const int>, Raster& target, JobProgress&) {
    target.Resize(7, 5);
    throw std::bad_alloc();
}

class VolumeTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    // The layout as the resource describes it, control by control.
    void layerDialogLayout() {
        CCorvane_VRDialog dialog(nullptr);
        const DialogUnits units(dialog.font());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Volumetric Rendering Parameters"));
        QCOMPARE(dialog.size(), units.Size(155, 66));
        struct Expected {
            int id;
            QRect rect;
        };
        const Expected controls[] = {
            {kIdOk, units.Rect(98, 7, 50, 14)}, {kIdCancel, units.Rect(98, 24, 50, 14)},
            {1006, units.Rect(45, 7, 40, 14)},  {1007, units.Rect(45, 26, 40, 14)},
            {1008, units.Rect(45, 45, 40, 14)},
        };
        for (const Expected& c : controls) {
            QVERIFY(dialog.Control(c.id));
            QCOMPARE(dialog.Control(c.id)->geometry(), c.rect);
        }
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels.append(label->text());
        }
        labels.sort();
        QCOMPARE(labels, (QStringList{"X layers:", "Y layers:", "Z layers:"}));
        QVERIFY(qobject_cast<QPushButton*>(dialog.Control(kIdOk))->isDefault());
    }

    void openConfigurationLoadsRefusesAndRedraws() {
        Program p;
        const QString good = WriteText(m_dir, "good.cfg", kConfig);
        const QString bad = WriteText(m_dir, "bad.cfg", "1\n101 1\n0\n0\n");

        WhenModal([&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QCOMPARE(p.frame().RunCommand(cmd::kOpenConfiguration), CommandResult::Done);
        QVERIFY(!p.doc().m_configLoaded);

        WhenModal([&](QWidget* w) { AcceptFileDialog(qobject_cast<QFileDialog*>(w), good); });
        QCOMPARE(p.frame().RunCommand(cmd::kOpenConfiguration), CommandResult::Done);
        QVERIFY(p.doc().m_configLoaded);
        QVERIFY(p.sink.messages.empty());
        // The graphs are drawn, below the zones.
        QCOMPARE(p.view().GetTotalSize(), GetScrollSize(true));
        QVERIFY(p.frame().GetAction(cmd::kEnableEmission)->isEnabled());

        WhenModal([&](QWidget* w) { AcceptFileDialog(qobject_cast<QFileDialog*>(w), bad); });
        QCOMPARE(p.frame().RunCommand(cmd::kOpenConfiguration), CommandResult::Done);
        QVERIFY(!p.doc().m_configLoaded);
        QCOMPARE(Texts(p.sink), std::vector<std::string>{"File is corrupt or has invalid format"});
        QVERIFY(p.sink.messages[0].icon == MessageIcon::Warning);
        QCOMPARE(p.view().GetTotalSize(), GetScrollSize(false));
        QVERIFY(!p.frame().GetAction(cmd::kEnableEmission)->isEnabled());
    }

    // The dialog shows the remembered counts; accepted ones are remembered
    // and rendered; the result is the document's own render.
    void renderAsksRemembersAndRenders() {
        Program p;
        PrepareRender(p, m_dir, kConfig);
        CCorvaneDoc expected = p.doc();
        QVERIFY(expected.RenderVolume(20, 10, 30));

        QStringList shown;
        AnswerLayers(&shown, {"20", "10", "30"});
        QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
        QCOMPARE(shown, (QStringList{"350", "350", "350"}));
        QCOMPARE(p.doc().m_zoneC, expected.m_zoneC);
        QCOMPARE(p.session().RememberedValues(cmd::kRenderVolume), (std::vector<int>{20, 10, 30}));

        shown.clear();
        AnswerLayers(&shown, {});
        QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
        QCOMPARE(shown, (QStringList{"20", "10", "30"}));
        QVERIFY(p.sink.messages.empty());
    }

    void layerCountsOutsideTheRangeAreRefused() {
        Program p;
        PrepareRender(p, m_dir, kConfig);
        const Raster before = p.doc().m_zoneC;
        WhenModal([&](QWidget* w) {
            auto* dialog = static_cast<CCorvane_VRDialog*>(w);
            dialog->Edit(1007)->setText(QStringLiteral("351"));
            QTest::mouseClick(dialog->Control(kIdOk), Qt::LeftButton);
            dialog->Edit(1007)->setText(QStringLiteral("zero"));
            QTest::mouseClick(dialog->Control(kIdOk), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->Control(kIdCancel), Qt::LeftButton);
        });
        QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
        QCOMPARE(Texts(p.sink), (std::vector<std::string>{"Enter an integer between 1 and 350.",
                                                          "Enter an integer."}));
        QCOMPARE(p.session().RememberedValues(cmd::kRenderVolume)[1], 350);
        QCOMPARE(p.doc().m_zoneC, before);
    }

    // Cancel part way stops the render and zone C stays exactly as it was;
    // the window kept repainting meanwhile.
    void cancelLeavesZoneCAsItWas() {
        Program p;
        PrepareRender(p, m_dir, SlowConfig());
        p.frame().RunCommand(cmd::kCopyRight);
        const Raster before = p.doc().m_zoneC;
        AnswerLayers(nullptr, {});
        bool progressShown = false;
        QString label;
        int percentAtCancel = -1;
        // The second modal window is the progress dialog.
        QTimer::singleShot(0, [&] {
            WhenModal([&](QWidget* w) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                progressShown = progress != nullptr;
                if (!progress) {
                    return;
                }
                // Cancel once the render is under way; the view still paints.
                if (!QTest::qWaitFor([progress] { return progress->value() >= 5; }, 600000)) {
                    qWarning("the render did not get under way");
                }
                p.view().viewport()->repaint();
                percentAtCancel = progress->value();
                label = progress->labelText();
                progress->cancel();
            });
        });
        // The command returns only after the worker has stopped.
        QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
        QVERIFY(progressShown);
        QCOMPARE(label, QStringLiteral("Rendering volume..."));
        QVERIFY2(percentAtCancel >= 5 && percentAtCancel < 100,
                 qPrintable(QString::number(percentAtCancel)));
        QCOMPARE(p.doc().m_zoneC, before);
        QVERIFY(p.sink.messages.empty());
    }

    // The window's render path in quick succession, as a user clicks through
    // it: a render accepted after three refused entries, one cancelled as
    // soon as its progress shows, and a re-run, three times over. Every
    // accepted render is the document's own; a cancelled one leaves zone C
    // as it was. (Run under ThreadSanitizer by ./dev test --tsan.)
    void acceptRefuseCancelAndRerunInQuickSuccession() {
        Program p;
        PrepareRender(p, m_dir, SlowConfig());
        CCorvaneDoc reference = p.doc();
        QVERIFY(reference.RenderVolume(20, 10, 30));
        const Raster first = reference.m_zoneC;
        QVERIFY(reference.RenderVolume(7, 9, 11));
        const Raster second = reference.m_zoneC;

        for (int round = 0; round < 3; ++round) {
            p.sink.messages.clear();
            WhenModal([](QWidget* w) {
                auto* dialog = dynamic_cast<CCorvane_VRDialog*>(w);
                if (!dialog) {
                    qWarning("expected the layer dialog");
                    return;
                }
                // Each refused entry is put right before the next one is made.
                const auto enter = [dialog](int edit, const char* text) {
                    dialog->Edit(edit)->setText(QString::fromLatin1(text));
                    QTest::mouseClick(dialog->Control(kIdOk), Qt::LeftButton);
                };
                enter(1006, "351");
                dialog->Edit(1006)->setText(QStringLiteral("20"));
                enter(1007, "1,5");
                dialog->Edit(1007)->setText(QStringLiteral("10"));
                enter(1008, "0");
                enter(1008, "30");
            });
            QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
            QCOMPARE(Texts(p.sink), (std::vector<std::string>{
                                        "Enter an integer between 1 and 350.", "Enter an integer.",
                                        "Enter an integer between 1 and 350."}));
            QCOMPARE(p.doc().m_zoneC, first);

            AnswerLayers(nullptr, {"350", "350", "350"});
            bool progressShown = false;
            QTimer::singleShot(0, [&] {
                WhenModal([&](QWidget* w) {
                    if (auto* progress = qobject_cast<QProgressDialog*>(w)) {
                        progressShown = true;
                        progress->cancel();
                    }
                });
            });
            QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
            QVERIFY(progressShown);
            QCOMPARE(p.doc().m_zoneC, first);

            AnswerLayers(nullptr, {"7", "9", "11"});
            QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
            QCOMPARE(p.doc().m_zoneC, second);
            QCOMPARE(p.sink.messages.size(), std::size_t{3});
        }
    }

    // One layer each way: every cell has the same value, so the first
    // lookup fails with the stop box. Zone C keeps the picture of Double,
    // size and pixels, so a save writes what the screen shows.
    void failureShowsTheStopBoxAndLeavesZoneCAsItWas() {
        Program p;
        PrepareRender(p, m_dir, "0\n0\n1\n0.5 0.5 0.5 1\n");
        QCOMPARE(p.frame().RunCommand(cmd::kDouble), CommandResult::Done);
        const Raster doubled = p.doc().m_zoneC;
        QCOMPARE(doubled.GetWidth(), 350);
        AnswerLayers(nullptr, {"1", "1", "1"});
        QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Failed);
        QCOMPARE(Texts(p.sink), std::vector<std::string>{"Encountered an improper argument."});
        QCOMPARE(p.doc().m_zoneC, doubled);
    }

    // Memory that runs out in a filter or on the render thread ends the
    // command with a stop box of its own and leaves zone C as it was.
    void exhaustedMemoryIsReportedAndChangesNothing() {
        Program p;
        PrepareRender(p, m_dir, kConfig);
        QCOMPARE(p.frame().RunCommand(cmd::kCopyRight), CommandResult::Done);
        const Raster before = p.doc().m_zoneC;
        CommandContext context{p.session(), p.frame()};

        CommandRow filter = *FindCommand(cmd::kBlur);
        filter.operation = FilterOutOfMemory;
        QCOMPARE(ExecuteCommand(filter, context), CommandResult::Failed);
        CommandRow render = *FindCommand(cmd::kRenderVolume);
        render.job.work = RenderOutOfMemory;
        AnswerLayers(nullptr, {});
        QCOMPARE(ExecuteCommand(render, context), CommandResult::Failed);

        QCOMPARE(Texts(p.sink), (std::vector<std::string>{kOutOfMemoryText, kOutOfMemoryText}));
        QVERIFY(p.sink.messages[1].icon == MessageIcon::Stop);
        QCOMPARE(p.doc().m_zoneC, before);
        // The window goes on as before.
        AnswerLayers(nullptr, {"5", "5", "5"});
        QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::Done);
    }
};

} // namespace

QTEST_MAIN(VolumeTest)
#include "volume_test.moc"
