// The volume commands in the window: Open config file, Run with its dialog
// and its progress dialog, and what each leaves behind.

#include "support/MessageCapture.h"
#include "support/PexaryTestSupport.h"

#include "ui/CMainFrame.h"
#include "ui/CPexaryApp.h"
#include "ui/CPexaryView.h"
#include "ui/CommandIds.h"
#include "ui/Selection.h"
#include "ui/Session.h"
#include "volume/VolumeRender.h"
#include "volume/dialogs/CPexaryVRC.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The format the volume tests write: a count and that many absorption rows of level and value, a
// count and emission rows of level, red, green and blue, then a count and the charges, four
// numbers each.
const char* const kDipole = "2\n0 0.1\n100 0.9\n2\n0 0 0 255\n100 255 0 0\n2\n"
                            "0.3 0.5 0.5 1\n0.7 0.5 0.5 -1\n";

// Sixteen charges: a full-size render takes long enough to be cancelled.
QByteArray heavyConfig() {
    // Same tables as kDipole. The first two numbers of the charges run from 0.05 up to 0.875 and
    // from 0.9 down to 0.15, and the last alternates, starting with -1.
    QByteArray text = "2\n0 0.1\n100 0.9\n2\n0 0 0 255\n100 255 0 0\n16\n";
    for (int c = 0; c < 16; ++c)
        text += QByteArray::number(0.05 + 0.055 * c) + ' ' + QByteArray::number(0.9 - 0.05 * c) +
                " 0.5 " + (c % 2 ? "1" : "-1") + '\n';
    return text;
}

// Answers the modal dialogs as they come up, one handler each; a handler
// returns false to be called again on the same dialog.
class ModalScript {
public:
    // A command that opens a modal dialog does not return until the dialog closes, so the answers
    // must come from a timer running in the dialog's event loop. Create the script before the
    // command, and check finished() after it.
    explicit ModalScript(std::vector<std::function<bool(QWidget*)>> steps)
        : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The mark on the dialog keeps the next handler away from one already answered, which
            // may stay up for several ticks, as the progress dialog does. A dialog without the
            // property reads as false.
            if (!modal || next_ >= steps_.size() || modal->property("answered").toBool())
                return;
            if (steps_[next_](modal)) {
                modal->setProperty("answered", true);
                ++next_;
            }
        });
        timer_.start(2);
    }
    // False after the command means that an expected dialog did not come up or was not accepted by
    // its handler.
    bool finished() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<bool(QWidget*)>> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
};

// The voxel-count dialog, filled in and confirmed (or cancelled).
std::function<bool(QWidget*)> voxelCounts(const QString& nx, const QString& ny, const QString& nz,
                                          bool ok = true) {
    // Captured by value, because the handler runs long after this function's arguments are gone.
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<CPexaryVRC*>(modal);
        // Some other dialog is on top: leave it alone and be asked again at the next tick.
        if (!dialog)
            return false;
        dialog->control<QLineEdit>(1004)->setText(nx);
        dialog->control<QLineEdit>(1005)->setText(ny);
        dialog->control<QLineEdit>(1006)->setText(nz);
        QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "ok" : "cancel"), Qt::LeftButton);
        return true;
    };
}

} // namespace

// Runs the commands on a complete CPexaryApp with its main frame. File prompts are answered from
// the list in prompts, modal dialogs by a ModalScript, and messages are read from capture. Results
// are then checked in the session's zones and view state, which the commands share.
class VolumeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openConfigThenRun();
    void refusedOrMissingFileKeepsTheConfiguration();
    void cancelledRenderLeavesZoneC();
    void failedLookupLeavesZoneC();

private:
    QString writeText(const QString& name, const QByteArray& text);
    bool loadConfig(const QByteArray& text);
    Session& session() const { return app->session(); }
    CMainFrame* frame() const { return app->mainFrame(); }

    QTemporaryDir settingsDir;
    QTemporaryDir dir;
    std::unique_ptr<ScopedMessageCapture> capture;
    std::unique_ptr<CPexaryApp> app;
    // Points into the manager handed over to the app, so it may be used only between init() and
    // cleanup().
    ScriptedDocManager* prompts = nullptr;
};

// Runs once, before the first init(), so that no app is created before its settings have been
// redirected to the temporary folder.
void VolumeTest::initTestCase() {
    QVERIFY(settingsDir.isValid());
    isolateSettings(settingsDir);
}

// A window with a 400 x 300 picture and its top-left 350 x 300 in zone B.
void VolumeTest::init() {
    clearSettings();
    capture = std::make_unique<ScopedMessageCapture>();
    app = std::make_unique<CPexaryApp>();
    // Messages are checked through the capture; a real box would wait for somebody to close it.
    app->showMessageBoxes = false;
    auto manager = std::make_unique<ScriptedDocManager>();
    prompts = manager.get();
    app->setDocManager(std::move(manager));
    const QString picture = QDir(dir.path()).filePath("picture.bmp");
    QVERIFY(writeFile(picture, bmpBytes(400, 300, positionColour)));
    QVERIFY(app->InitInstance({picture}));
    frame()->resize(1200, 700);
    QVERIFY(QTest::qWaitForWindowExposed(frame()));
    frame()->view()->viewport()->grab(); // the surfaces are made at the first paint
    QVERIFY(selectAtPicture(session(), 0, 0));
    QCOMPARE(session().doc.zones.hasB, 1);
}

// The app goes first, so the capture is still in place while it shuts down.
void VolumeTest::cleanup() {
    app.reset();
    capture.reset();
}

QString VolumeTest::writeText(const QString& name, const QByteArray& text) {
    const QString file = QDir(dir.path()).filePath(name);
    writeFile(file, text);
    return file;
}

// The answer must be queued before the command, which asks for the file while it runs. The check
// of configLoaded tells something only for the first file of a test, since the flag stays 1 when a
// later file is refused.
bool VolumeTest::loadConfig(const QByteArray& text) {
    prompts->answers.push_back(writeText("volume.cfg", text));
    return frame()->OnCommand(ID_OPEN_CONFIG_FILE) == CommandResult::Ran &&
           session().view.configLoaded == 1;
}

void VolumeTest::openConfigThenRun() {
    QVERIFY(!frame()->commandAction(ID_RUN)->isEnabled());
    QVERIFY(loadConfig(kDipole));
    QCOMPARE(prompts->configPrompts, 1);
    QCOMPARE(session().view.vrConfig.chargeCount, 2);
    QVERIFY(frame()->commandAction(ID_RUN)->isEnabled());
    // These commands are switches that start off in a new app, so calling each once turns both on,
    // as the settings further down assume.
    frame()->OnCommand(ID_ABSORPTION);
    frame()->OnCommand(ID_EMISSION);
    QVERIFY(frame()->commandAction(ID_ABSORPTION)->isChecked());

    ModalScript script({voxelCounts("30", "20", "25"), [](QWidget* modal) {
                            // The progress dialog: left to finish on its own.
                            return qobject_cast<QProgressDialog*>(modal) != nullptr;
                        }});
    QCOMPARE(frame()->OnCommand(ID_RUN), CommandResult::Ran);
    QVERIFY(script.finished());
    QVERIFY(capture->messages.empty());

    // The same render is done directly, with the values typed into the dialog and both switches
    // on. The command must give exactly this picture and field maximum, which also shows that the
    // three counts arrive in the right order.
    VolumeSettings settings;
    settings.absorptionOn = settings.emissionOn = 1;
    settings.nx = 30;
    settings.ny = 20;
    settings.nz = 25;
    const VolumeResult want =
        RenderVolume(session().view.vrConfig, session().doc.zones.gridB, settings);
    const ImageZones& zones = session().doc.zones;
    QCOMPARE(zones.hasC, 1);
    QCOMPARE(zones.cWidth, 350);
    QCOMPARE(zones.cHeight, 300);
    QVERIFY(zones.gridC == want.picture);
    QCOMPARE(session().view.fieldMax, want.fieldMax);
    // The grid is indexed by column, then row, so [200][100] is 200 right and 100 down from zone
    // C's first pixel at (730, 10).
    const Color c = zones.gridC[200][100];
    const QImage shot = frame()->view()->viewport()->grab().toImage();
    QCOMPARE(shot.pixel(730 + 200, 10 + 100), qRgb(c.r, c.g, c.b));

    // Cancel in the voxel-count dialog renders nothing.
    const Grid before = zones.gridC;
    ModalScript cancel({voxelCounts("5", "5", "5", false)});
    frame()->OnCommand(ID_RUN);
    QVERIFY(cancel.finished());
    QVERIFY(zones.gridC == before);
}

void VolumeTest::refusedOrMissingFileKeepsTheConfiguration() {
    QVERIFY(loadConfig(kDipole));
    // A copy, not a reference, so that it can reveal a change made by one of the failed attempts
    // below.
    const VRConfig loaded = session().view.vrConfig;

    // This file can be opened but its contents are refused, which gives a different message from
    // the two files below that cannot be opened.
    prompts->answers.push_back(writeText("bad.cfg", "1\n50 1.5\n0\n0\n"));
    frame()->OnCommand(ID_OPEN_CONFIG_FILE);
    QCOMPARE(capture->messages, std::vector<std::string>{"Illegal file!"});

    const QString missing = QDir(dir.path()).filePath("missing.cfg");
    prompts->answers.push_back(missing);
    frame()->OnCommand(ID_OPEN_CONFIG_FILE);
    QCOMPARE(capture->messages.size(), std::size_t(2));
    QCOMPARE(capture->messages[1],
             "Cannot open the configuration file \"" + missing.toStdString() + "\".");

    prompts->answers.push_back(dir.path()); // a folder
    frame()->OnCommand(ID_OPEN_CONFIG_FILE);
    QCOMPARE(capture->messages.size(), std::size_t(3));
    QCOMPARE(capture->messages[2],
             "Cannot open the configuration file \"" + dir.path().toStdString() + "\".");

    frame()->OnCommand(ID_OPEN_CONFIG_FILE); // the dialog cancelled
    // One prompt from loadConfig() and four from here. No answer was queued for the last, which
    // the scripted manager treats as a cancel, and a cancel adds no message.
    QCOMPARE(prompts->configPrompts, 5);
    QCOMPARE(capture->messages.size(), std::size_t(3));
    QVERIFY(session().view.vrConfig == loaded);
    QCOMPARE(session().view.configLoaded, 1);
}

// Cancel in the progress dialog, pressed once the bar has moved, stops the
// render: the command returns (the worker has ended), and zone C, its size,
// hasC and the surface stay exactly as they were, with no message.
void VolumeTest::cancelledRenderLeavesZoneC() {
    QVERIFY(loadConfig(heavyConfig()));
    frame()->OnCommand(ID_ABSORPTION);
    frame()->OnCommand(ID_EMISSION);
    ImageZones& zones = session().doc.zones;
    // Grid, sizes and surface are copied, whereas zones is a reference and shows the state after
    // the command.
    const Grid before = zones.gridC;
    const int width = zones.cWidth, height = zones.cHeight, hasC = zones.hasC;
    const QImage surface = session().view.dcZoneC.image();

    ModalScript script({voxelCounts("350", "350", "350"), [&](QWidget* modal) {
                            auto* progress = qobject_cast<QProgressDialog*>(modal);
                            // A QProgressDialog starts at -1, so waiting for 1 means the render
                            // has really advanced. The 350 x 350 x 350 voxels, nearly 43 million,
                            // leave time for the click; if the render ended first, finished()
                            // would be false.
                            if (!progress || progress->value() < 1)
                                return false;
                            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                            return true;
                        }});
    frame()->OnCommand(ID_RUN);
    QVERIFY(script.finished());
    QVERIFY(zones.gridC == before);
    QCOMPARE(zones.cWidth, width);
    QCOMPARE(zones.cHeight, height);
    QCOMPARE(zones.hasC, hasC);
    QVERIFY(session().view.dcZoneC.image() == surface);
    QVERIFY(capture->messages.empty());
}

// A lookup outside a table: "Encountered an improper argument." and zone C
// untouched; with absorption off the same configuration renders.
void VolumeTest::failedLookupLeavesZoneC() {
    // The absorption table has the single level 50, so other levels have no entry to be looked up.
    QVERIFY(loadConfig("1\n50 0.5\n2\n0 0 0 0\n100 9 9 9\n1\n0.5 0.5 0.5 1\n"));
    frame()->OnCommand(ID_COPY_B_TO_C);
    ImageZones& zones = session().doc.zones;
    // Sets zone C apart from a plain copy of B. Without the mark, a failed run that copied B
    // anyway would go unnoticed.
    zones.gridC[0][0] = Color::fromInts(1, 2, 3); // a mark to find again
    const Grid before = zones.gridC;
    frame()->OnCommand(ID_ABSORPTION);
    ModalScript failing({voxelCounts("4", "4", "4")});
    frame()->OnCommand(ID_RUN);
    QCOMPARE(capture->messages, std::vector<std::string>{"Encountered an improper argument."});
    QVERIFY(zones.gridC == before);

    // The second call turns absorption off again; emission was never on in this test.
    frame()->OnCommand(ID_ABSORPTION);
    ModalScript rendering({voxelCounts("4", "4", "4")});
    frame()->OnCommand(ID_RUN);
    // Still the one message from the failed run, so this one added none.
    QCOMPARE(capture->messages.size(), std::size_t(1));
    QVERIFY(zones.gridC == zones.gridB); // both switches off: a copy of B
}

QTEST_MAIN(VolumeTest)
#include "volume_test.moc"
