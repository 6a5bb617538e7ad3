// --record: a window session written as a batch script, which the program
// itself then runs to give the same files byte for byte.

#include "support/MessageCapture.h"
#include "support/PexaryTestSupport.h"

#include "ui/CMainFrame.h"
#include "ui/CPexaryApp.h"
#include "ui/CPexaryDialog.h"
#include "ui/CPexaryView.h"
#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/ScriptRecorder.h"
#include "ui/Selection.h"
#include "ui/Session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

// Drives the recorder at three levels: through whole windows with scripted dialogs, prompts and
// mouse events, through bare sessions whose commands a fixed host answers, and by calls to the
// recorder itself. What it leaves is then judged as text, by the step lines cut out of the script,
// or by running the script and comparing the saved pictures byte for byte. A recorder is handed
// over as a plain pointer, so it is made before the window or session that uses it and outlives
// it. Tests that compare text alone name /bin/true as the program, while those that replay name
// the built executable.
const char* const kDipole = "2\n0 0.1\n100 0.9\n2\n0 0 0 255\n100 255 0 0\n2\n"
                            "0.3 0.5 0.5 1\n0.7 0.5 0.5 -1\n";

// Answers the next parameter dialog: texts into the boxes from 1004 on and
// OK, or Cancel when texts is empty.
void answerDialog(const QStringList& texts) {
    // Made on the heap because it has to outlive this call: the dialog comes up later, inside the
    // command, and the timer ticks in the event loop that the modal dialog runs.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, texts] {
        auto* dialog = qobject_cast<CPexaryDialog*>(QApplication::activeModalWidget());
        // Not up yet, or another kind of modal window: the next tick, 5 ms later, looks again. If
        // no such dialog ever comes, the timer goes on ticking and answers the next one that does.
        if (!dialog)
            return;
        // Stopped before the click, so that a tick arriving while the click is handled cannot
        // answer a second time. It is deleted later and not here, because it is still emitting the
        // signal that runs this code.
        timer->stop();
        timer->deleteLater();
        // The boxes have consecutive ids, so {"3", "4", "5"} fills 1004, 1005 and 1006 in that
        // order.
        for (int i = 0; i < texts.size(); ++i)
            dialog->control<QLineEdit>(1004 + i)->setText(texts[i]);
        const char* button = texts.isEmpty() ? "cancel" : "ok";
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    timer->start();
}

// The position is relative to the widget and is mapped to the screen for the event's global one.
// The buttons argument is the state after the event, so a release passes none. sendEvent delivers
// before it returns, so the event can live on the stack.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press, two moves, release. The halfway move gives the widget a real movement before the end
// point: from 100,100 to 200,150 it passes 150,125.
void drag(QWidget* viewport, QPoint from, QPoint to) {
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The outcome of one run of a script. Compare the status as well as the errors: a script that
// timed out has no errors either, but its status stays -1, which no normal exit gives.
struct ScriptRun {
    int status = -1;
    QString errors;
};

// Hands the script to sh as an argument, so the file needs no execute permission, which the cut
// copies rely on. The further arguments become $1 and so on. When the two minutes run out,
// QProcess ends the child as it is destroyed.
ScriptRun runScript(const QString& script, const QStringList& arguments = {}) {
    QProcess process;
    process.start("/bin/sh", QStringList{script} + arguments);
    if (!process.waitForFinished(120000))
        return {};
    // The exit code means something just after a normal exit; a crash is turned into -1, so it
    // cannot pass for a zero.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The step lines of a script whose paths hold no newline: what follows the
// command's first line, without the indent and the continuation.
QStringList stepLines(const QString& script) {
    const QStringList lines = QString::fromUtf8(readFile(script)).split('\n');
    // The whole line must match. A script with no step yet has no such line, the index is -1, and
    // the loop condition then gives an empty list instead of reading from the top.
    const qsizetype start = lines.indexOf("\"$program\" \\");
    QStringList steps;
    // Takes two characters off both ends, so "  --negative \" becomes "--negative". The empty
    // piece after the last newline ends the walk.
    for (qsizetype i = start + 1; start >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i)
        steps << lines[i].mid(2).chopped(2);
    return steps;
}

// Builds the expected text with shellQuoted itself, so a comparison with it shows where a name is
// written, not that the quoting is right; that shows when a shell runs the script on awkward
// names.
QString quoted(const QString& path) {
    return QString::fromStdString(shellQuoted(QFile::encodeName(path).toStdString()));
}

// A started window with a recorder, its file prompts answered from a list.
struct Window {
    // The order matters: message boxes are switched off, the prompts replaced and the recorder set
    // before InitInstance, because that call already opens the picture named in the arguments,
    // which must be recorded as the first step. On a failed start the frame is not touched and
    // exposed stays false.
    Window(const QStringList& arguments, ScriptRecorder* recorder) {
        app = std::make_unique<CPexaryApp>();
        app->showMessageBoxes = false;
        auto manager = std::make_unique<ScriptedDocManager>();
        // Taken before the move, since the application owns the manager from then on. The pointer
        // is good as long as app is.
        prompts = manager.get();
        app->setDocManager(std::move(manager));
        app->session().recorder = recorder;
        started = app->InitInstance(arguments);
        if (!started)
            return;
        // A fixed size, so that the viewport positions the tests drag over do not depend on the
        // size the window starts with.
        frame()->resize(1200, 700);
        exposed = QTest::qWaitForWindowExposed(frame());
        frame()->view()->viewport()->grab(); // the surfaces are made at the first paint
    }
    CMainFrame* frame() const { return app->mainFrame(); }
    Session& session() const { return app->session(); }
    CommandResult run(int id) const { return frame()->OnCommand(id); }
    // The answer has to be armed first, because a command with a modal dialog does not return
    // until the dialog is closed.
    CommandResult runWithDialog(int id, const QStringList& texts) const {
        answerDialog(texts);
        return run(id);
    }
    // The path is queued before the command runs, as the command asks for it while running. An
    // empty path plays a prompt that was cancelled.
    CommandResult runWithFile(int id, const QString& path) {
        prompts->answers.push_back(path);
        return run(id);
    }
    // Select mode on, then a drag over zone A.
    void select(QPoint from, QPoint to) const {
        // The command is sent just when the mode is off, so a second selection in the same window
        // goes straight to the drag.
        if (session().view.selectMode != 1)
            run(ID_SELECT);
        drag(frame()->view()->viewport(), from, to);
    }

    // Declared before app, so it is built first and destroyed last, and messages from starting and
    // closing the window still land in it.
    ScopedMessageCapture capture;
    std::unique_ptr<CPexaryApp> app;
    ScriptedDocManager* prompts = nullptr;
    bool started = false;
    bool exposed = false;
};

// Answers every question of a command from fixed values.
class FixedHost : public CommandHost {
public:
    // Keeps a reference, so the session must be declared before the host and outlive it.
    explicit FixedHost(Session& session) : session_(session) {}
    Session& session() override { return session_; }
    // Gives the same answer whichever dialog asks, so a test that uses several files sets the
    // field again before each command.
    std::optional<std::string> askFileName(FileDialog) override { return file; }
    // Either leaves the job to the base class or calls it directly with a progress that is already
    // cancelled. That makes a cancelled render repeatable, with no race between the cancel and the
    // work.
    void runWithProgress(std::string_view what, const Job& job) override {
        if (renderCompletes) {
            CommandHost::runWithProgress(what, job);
            return;
        }
        // A cancel before the first block: the job sees it at once.
        JobProgress progress;
        progress.cancel();
        job(progress);
    }

    // Unset stands for a cancelled prompt. A set name need not exist, which is how the failing
    // loads and saves are made.
    std::optional<std::string> file;
    bool fillParameters = true;
    bool renderCompletes = true;

protected:
    // Returns the values unchanged, so an accepted dialog records the ones it was offered:
    // brightness gives "--brightness 0" and the render "--run 350,350,350". No value at all means
    // the dialog was cancelled.
    std::optional<ParamValues> fillParams(const CommandRow&, ParamValues values) override {
        if (!fillParameters)
            return std::nullopt;
        return values;
    }

private:
    Session& session_;
};

} // namespace

// QTest runs initTestCase once, and init before each test and again before each row of a
// data-driven one. A slot whose name ends in _data fills the table for the slot of the same name
// without the ending.
class RecorderTest : public QObject {
    Q_OBJECT
    QTemporaryDir settingsDir;
    // Shared by the tests that use path(), so their file names must differ: one uses picture.bmp
    // and session.sh, another started.bmp and started.sh. The other tests make a folder of their
    // own.
    QTemporaryDir dir;

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(settingsDir.isValid());
        isolateSettings(settingsDir);
    }
    void init() { clearSettings(); }

    // A session through menus, dialogs and the mouse; the script it leaves
    // names exactly the steps that changed something, runs when cut after any
    // of them, and saves the very bytes the window saved.
    void windowSessionReplaysByteForByte() {
        const QString picture = path("picture.bmp");
        QVERIFY(writeFile(picture, bmpBytes(1000, 500, positionColour)));
        const QString config = path("dipole.cfg");
        QVERIFY(writeFile(config, kDipole));
        const QString filtered = path("filtered.bmp");
        const QString rendered = path("rendered.bmp");
        const QString script = path("session.sh");
        // Declared before the window, so it is still there while the window closes.
        ScriptRecorder recorder(script.toStdString(), PEXARY_EXECUTABLE);
        Window w({picture}, &recorder);
        QVERIFY(w.started && w.exposed);

        // Refused and cancelled: no step.
        QCOMPARE(w.run(ID_RUN), CommandResult::Disabled);
        QCOMPARE(w.runWithFile(ID_OPEN_CONFIG_FILE, {}), CommandResult::Ran);

        w.select({100, 100}, {200, 150});
        const ImageZones& zones = w.session().doc.zones;
        // Copied out now, because zones is a reference into the live document and the later
        // commands work on that document. Both being above zero shows that the drag moved the
        // selection off the corner.
        const int column = zones.selX;
        const int row = zones.selY;
        QVERIFY(column > 0 && row > 0);
        // Cancelled, yet the result is Ran: it says the command was let through, not that it
        // changed anything. The steps in the script are what tell the two apart.
        QCOMPARE(w.runWithDialog(ID_GAMMA_CORRECTION, {}), CommandResult::Ran);
        QCOMPARE(w.runWithDialog(ID_GAMMA_CORRECTION, {"0.7"}), CommandResult::Ran);
        QCOMPARE(w.runWithDialog(ID_FLOYD_STEINBERG, {"3", "4", "5"}), CommandResult::Ran);
        QCOMPARE(w.run(ID_COPY_C_TO_B), CommandResult::Ran);
        QCOMPARE(w.run(ID_NEGATIVE), CommandResult::Ran);
        QCOMPARE(w.runWithFile(ID_FILE_SAVE_AS, {}), CommandResult::Ran);
        QCOMPARE(w.runWithFile(ID_FILE_SAVE_AS, filtered), CommandResult::Ran);

        QCOMPARE(w.runWithFile(ID_OPEN_CONFIG_FILE, config), CommandResult::Ran);
        QCOMPARE(w.run(ID_ABSORPTION), CommandResult::Ran);
        // The same command was Disabled at the start; the configuration loaded two commands
        // earlier is what lets it through now.
        QCOMPARE(w.runWithDialog(ID_RUN, {"6", "5", "4"}), CommandResult::Ran);
        QCOMPARE(w.runWithFile(ID_FILE_SAVE_AS, rendered), CommandResult::Ran);
        QVERIFY(w.capture.messages.empty());

        // Counting the opening and taking a selection as one, fifteen actions leave eleven steps.
        // The refused render and the cancelled configuration, gamma and save are the four missing.
        // Absorption is written with the state it was put in, so the step does not depend on what
        // held before.
        const QStringList expected{
            "--open \"$picture\"",
            QString("--select %1,%2").arg(column).arg(row),
            "--gamma 0.7",
            "--floyd-steinberg 3,4,5",
            "--copy-c-to-b",
            "--negative",
            "--save " + quoted(filtered),
            "--config " + quoted(config),
            "--absorption on",
            "--run 6,5,4",
            "--save " + quoted(rendered),
        };
        QCOMPARE(stepLines(script), expected);
        const QByteArray text = readFile(script);
        // The program is written quoted and with its full path, so the script does not depend on
        // the folder it is started from.
        QVERIFY(text.startsWith("#!/bin/sh\nprogram='/"));
        QVERIFY(QFileInfo(script).isExecutable());

        // Read before the cuts are run, because a cut that reaches a save step writes to these
        // same files.
        const std::map<QString, QByteArray> saved{{filtered, readFile(filtered)},
                                                  {rendered, readFile(rendered)}};
        // Cut after each step, the script still runs.
        const QString cut = path("cut.sh");
        const QByteArray command = "\"$program\" \\\n";
        // A missing command line would give index -1 and so a start below the command's own
        // length, which the check below refuses.
        const qsizetype firstStep = text.indexOf(command) + command.size();
        QVERIFY(firstStep > command.size());
        // Each end lies just behind a newline, so the cut keeps whole lines, the first of them
        // with one step. The last kept line still ends in a backslash, which the shell must accept
        // at the end of the file. Behind the last newline indexOf gives -1, end becomes 0 and the
        // loop stops.
        for (qsizetype end = text.indexOf('\n', firstStep) + 1; end > 0;
             end = text.indexOf('\n', end) + 1) {
            QVERIFY(writeFile(cut, text.left(end)));
            const ScriptRun run = runScript(cut);
            QVERIFY2(run.status == 0, qPrintable(QString::fromUtf8(text.left(end)) + run.errors));
        }
        // Removed so that the files compared below can come from the full script alone, not from
        // the window or from a cut.
        for (const auto& [file, bytes] : saved)
            QVERIFY(QFile::remove(file));
        const ScriptRun run = runScript(script);
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.status, 0);
        for (const auto& [file, bytes] : saved)
            QVERIFY2(readFile(file) == bytes, qPrintable(file));
    }

    // Names with blanks, quotes, a dollar and a newline reach the program as
    // they were chosen; the script's first argument replaces the first
    // picture and gives what the window gives on that picture.
    void namesRoundTripAndFirstArgumentReplacesPicture() {
        QTemporaryDir names;
        const QString picture = names.filePath("it's a \"pic\" $HOME `x`\nnext.bmp");
        const QString out = names.filePath("out 'C' \\ $(y).bmp");
        const QString script = names.filePath("my script's.sh");
        QVERIFY(writeFile(picture, bmpBytes(30, 20, positionColour)));
        QByteArray windowBytes;
        {
            // The scope closes the window and the recorder before the script is run and before a
            // second window is made.
            ScriptRecorder recorder(script.toStdString(), PEXARY_EXECUTABLE);
            Window w({picture}, &recorder);
            QVERIFY(w.started && w.exposed);
            w.select({15, 15}, {20, 20});
            QCOMPARE(w.run(ID_NEGATIVE), CommandResult::Ran);
            QCOMPARE(w.runWithFile(ID_FILE_SAVE_AS, out), CommandResult::Ran);
            windowBytes = readFile(out);
            QVERIFY(!windowBytes.isEmpty());
        }
        // Without this, a script that saved nothing would pass on the file the window left.
        QVERIFY(QFile::remove(out));
        ScriptRun run = runScript(script);
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(readFile(out), windowBytes);

        // Another picture as the first argument.
        const QString other = names.filePath("other picture.bmp");
        // Another size and other colours than the recorded picture, so the saved bytes show which
        // one was used. The remainder keeps red within 0 to 255: column 24 gives 264, stored as 8.
        // Green reaches 102 at most.
        QVERIFY(writeFile(other, bmpBytes(25, 35, [](int x, int y) {
                              return QColor((x * 11) % 256, y * 3, 200);
                          })));
        const QString expectedFile = names.filePath("expected.bmp");
        {
            Window w({other}, nullptr);
            QVERIFY(w.started && w.exposed);
            // The same drag as in the recording. The script replays the recorded position, so the
            // two results can agree just if the drag lands on the same place in both pictures.
            w.select({15, 15}, {20, 20});
            QCOMPARE(w.run(ID_NEGATIVE), CommandResult::Ran);
            QCOMPARE(w.runWithFile(ID_FILE_SAVE_AS, expectedFile), CommandResult::Ran);
        }
        const QByteArray otherBytes = readFile(expectedFile);
        // The two results must differ, or the last comparison could not tell whether the argument
        // was used. It also shows that the file left by the first run was written anew.
        QVERIFY(!otherBytes.isEmpty() && otherBytes != windowBytes);
        run = runScript(script, {other});
        QCOMPARE(run.status, 0);
        QCOMPARE(readFile(out), otherBytes);
    }

    // A command that ended without effect writes no step, whatever stopped
    // it; the same command that goes through writes one.
    void commandWithoutEffectWritesNoStep_data() {
        // The file is taken relative to the test's own folder, and an empty one leaves the prompt
        // cancelled. An empty step means that the script must not grow.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fillParameters");
        QTest::addColumn<bool>("renderCompletes");
        QTest::addColumn<bool>("configLoaded");
        QTest::addColumn<QString>("step");
        // QTest checks a value's type against its column, hence the cast of the id to int.
        QTest::newRow("dialog cancelled")
            << int(ID_BRIGHTNESS) << "" << false << true << false << "";
        QTest::newRow("dialog accepted")
            << int(ID_BRIGHTNESS) << "" << true << true << false << "--brightness 0";
        // Needs the configuration: without it the render would be refused before it began, as in
        // the next row, and the cancel would not be tried.
        QTest::newRow("render cancelled") << int(ID_RUN) << "" << true << false << true << "";
        QTest::newRow("render refused") << int(ID_RUN) << "" << true << true << false << "";
        QTest::newRow("render done")
            << int(ID_RUN) << "" << true << true << true << "--run 350,350,350";
        QTest::newRow("save cancelled")
            << int(ID_FILE_SAVE_AS) << "" << true << true << false << "";
        QTest::newRow("save failed")
            << int(ID_FILE_SAVE_AS) << "no/such/dir/x.bmp" << true << true << false << "";
        QTest::newRow("configuration unreadable")
            << int(ID_OPEN_CONFIG_FILE) << "missing.cfg" << true << true << false << "";
        QTest::newRow("open of a missing file")
            << int(ID_FILE_OPEN) << "missing.bmp" << true << true << false << "";
        QTest::newRow("select mode alone") << int(ID_SELECT) << "" << true << true << false << "";
        // The position is 0,0 because the test places the selection there before every row.
        QTest::newRow("selection taken")
            << int(ID_TAKE_SELECTION) << "" << true << true << false << "--select 0,0";
        QTest::newRow("new after a picture")
            << int(ID_FILE_NEW) << "" << true << true << false << "--new";
    }
    void commandWithoutEffectWritesNoStep() {
        QFETCH(int, id);
        QFETCH(QString, file);
        QFETCH(bool, fillParameters);
        QFETCH(bool, renderCompletes);
        QFETCH(bool, configLoaded);
        QFETCH(QString, step);
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        // The program is just a name here, as this test reads the script and does not run it.
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        Session session;
        session.recorder = &recorder;
        FixedHost host(session);
        if (!file.isEmpty())
            host.file = here.filePath(file).toStdString();
        host.fillParameters = fillParameters;
        host.renderCompletes = renderCompletes;
        ScopedMessageCapture capture;
        const QString picture = here.filePath("p.bmp");
        QVERIFY(writeFile(picture, bmpBytes(20, 20, positionColour)));
        // Opened through the gate, as the user would: the recorder has its
        // first picture.
        QCOMPARE(runCommandOn(host, ID_FILE_OPEN, picture.toStdString()), CommandResult::Ran);
        // No window paints this session, so the pending painting is asked for by hand before a
        // selection is placed.
        session.view.paintPending(session.doc);
        QVERIFY(selectAtPicture(session, 0, 0));
        if (configLoaded) {
            const QString config = here.filePath("v.cfg");
            QVERIFY(writeFile(config, kDipole));
            QVERIFY(loadVolumeConfig(session, config.toStdString()));
        }
        // Taken after all the preparation, so what opening, selecting and configuring wrote does
        // not count against the row.
        const QStringList before = stepLines(script);
        runCommand(host, id);
        const QStringList after = stepLines(script);
        // Two claims: the earlier steps are unchanged, and what follows them is exactly the
        // expected step or nothing.
        QCOMPARE(after.mid(0, before.size()), before);
        QCOMPARE(after.mid(before.size()), step.isEmpty() ? QStringList() : QStringList{step});
    }

    // The mouse's release only places the selection; the gate takes it and
    // writes it, as every command is written. Without a picture the gate
    // takes nothing and writes nothing.
    void selectionIsWrittenByTheGate() {
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        Session session;
        session.recorder = &recorder;
        FixedHost host(session);
        ScopedMessageCapture capture;
        const QString picture = here.filePath("p.bmp");
        QVERIFY(writeFile(picture, bmpBytes(400, 300, positionColour)));
        QCOMPARE(runCommandOn(host, ID_FILE_OPEN, picture.toStdString()), CommandResult::Ran);
        session.view.paintPending(session.doc);
        QCOMPARE(runCommand(host, ID_SELECT), CommandResult::Ran);
        const QStringList opened{"--open \"$picture\""};
        QCOMPARE(stepLines(script), opened);

        // Press and release at one point, with no move between. The release reports success, yet
        // the script must stay as it was until the command below takes the selection.
        selectionPress(session, 200, 150, 0, 0, nullptr);
        QVERIFY(selectionRelease(session, 200, 150, 0, 0, nullptr));
        QCOMPARE(stepLines(script), opened);
        QCOMPARE(runCommand(host, ID_TAKE_SELECTION), CommandResult::Ran);
        const QString selected =
            QString("--select %1,%2").arg(session.doc.zones.selX).arg(session.doc.zones.selY);
        QCOMPARE(stepLines(script), opened + QStringList{selected});
        // The first cell of zone B must hold the picture's colour at the selected corner, which
        // shows that the command took the pixels and did not just write the step.
        const QColor corner = positionColour(session.doc.zones.selX, session.doc.zones.selY);
        QCOMPARE(session.doc.zones.gridB[0][0], Color(corner.red(), corner.green(), corner.blue()));

        QCOMPARE(runCommand(host, ID_FILE_NEW), CommandResult::Ran);
        // The new document has no picture. The command still answers Ran, so the unchanged script
        // is what shows that nothing was taken.
        QCOMPARE(runCommand(host, ID_TAKE_SELECTION), CommandResult::Ran);
        const QStringList renewed = opened + QStringList{selected, "--new"};
        QCOMPARE(stepLines(script), renewed);
        QVERIFY(capture.messages.empty());
    }

    // A new document before anything else is where a batch run starts: no
    // step, so that the script's first step may still be its picture.
    void newBeforeAnyStepIsNotWritten() {
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        Window w({}, &recorder);
        QVERIFY(w.started);
        // After a picture the same command does write "--new"; here the exact comparison at the
        // end allows no step before the opening.
        QCOMPARE(w.run(ID_FILE_NEW), CommandResult::Ran);
        const QString picture = here.filePath("p.bmp");
        QVERIFY(writeFile(picture, bmpBytes(20, 20, positionColour)));
        QCOMPARE(w.runWithFile(ID_FILE_OPEN, picture), CommandResult::Ran);
        QCOMPARE(stepLines(script), QStringList{"--open \"$picture\""});
    }

    // The script can be run at any moment of the session: it is never held
    // open for writing, which would make running it fail ("Text file busy").
    void scriptRunsWhileRecording() {
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        const QString picture = here.filePath("p.bmp");
        QVERIFY(writeFile(picture, bmpBytes(20, 20, positionColour)));
        ScriptRecorder recorder(script.toStdString(), PEXARY_EXECUTABLE);
        Session session;
        session.recorder = &recorder;
        ScopedMessageCapture capture;
        FixedHost host(session);
        QCOMPARE(runCommandOn(host, ID_FILE_OPEN, picture.toStdString()), CommandResult::Ran);
        QVERIFY(capture.messages.empty());
        for (int round = 0; round < 2; ++round) {
            QProcess process;
            // Started directly and not through sh: the busy error comes from the system executing
            // the file, and a shell that merely reads it would not meet it. This also needs the
            // script's execute permission.
            process.start(script);
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
            // The recorder is still alive and adds a step between the rounds, so the second round
            // runs a script that has been written to since the first.
            recorder.step("--select", "0,0");
        }
    }

    // The first picture, whichever way it came and whatever came before it,
    // is the one the script's argument replaces, and the head says how it is
    // read.
    void firstPictureAnywhereIsTheArgument_data() {
        QTest::addColumn<bool>("configFirst");
        QTest::addColumn<bool>("imported");
        QTest::newRow("opened first") << false << false;
        QTest::newRow("imported first") << false << true;
        QTest::newRow("configuration, then opened") << true << false;
        QTest::newRow("configuration, then imported") << true << true;
    }
    void firstPictureAnywhereIsTheArgument() {
        QFETCH(bool, configFirst);
        QFETCH(bool, imported);
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        const QString picture = here.filePath("recorded.bmp");
        const QString other = here.filePath("other.bmp");
        const QString config = here.filePath("v.cfg");
        const QString out = here.filePath("out.bmp");
        QVERIFY(writeFile(picture, bmpBytes(30, 20, positionColour)));
        QVERIFY(writeFile(other, bmpBytes(25, 15, [](int x, int y) {
                              return QColor((x * 11) % 256, y * 3, 200);
                          })));
        QVERIFY(writeFile(config, kDipole));
        {
            // Window and recording end with this scope, so the script is complete when it is read
            // and run below.
            ScriptRecorder recorder(script.toStdString(), PEXARY_EXECUTABLE);
            Session session;
            session.recorder = &recorder;
            FixedHost host(session);
            ScopedMessageCapture capture;
            if (configFirst) {
                host.file = config.toStdString();
                runCommand(host, ID_OPEN_CONFIG_FILE);
            }
            host.file = picture.toStdString();
            runCommand(host, imported ? ID_IMPORT_PICTURE : ID_FILE_OPEN);
            session.view.paintPending(session.doc);
            QVERIFY(placeSelectionAt(session, 0, 0));
            QCOMPARE(runCommand(host, ID_TAKE_SELECTION), CommandResult::Ran);
            runCommand(host, ID_NEGATIVE);
            host.file = out.toStdString();
            runCommand(host, ID_FILE_SAVE_AS);
            QVERIFY(capture.messages.empty());
        }
        const QString text = QString::fromUtf8(readFile(script));
        QVERIFY2(text.contains(imported ? "it is imported in place of the first picture"
                                        : "it is opened in place of the first picture"),
                 qPrintable(text));
        // In the shell, ${1-name} gives the name when no first argument was passed, and the
        // argument otherwise. The assignment has to stand before the command that uses the
        // variable.
        QVERIFY(text.indexOf("picture=${1-" + quoted(picture) + "}\n") <
                text.indexOf("\"$program\""));
        // A configuration loaded first is a step of its own and moves the picture from place 0 to
        // place 1; it still is the picture the argument replaces.
        QCOMPARE(
            stepLines(script).indexOf(imported ? "--import \"$picture\"" : "--open \"$picture\""),
            configFirst ? 1 : 0);

        const ScriptRun run = runScript(script, {other});
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.status, 0);
        // Read now, because the batch run below saves to the same file.
        const QByteArray fromScript = readFile(out);
        QProcess batch;
        // One reference serves all four rows: it opens the picture and loads no configuration, so
        // an import must save the same bytes as an open, and a loaded configuration must not
        // change them.
        batch.start(PEXARY_EXECUTABLE,
                    {"--open", other, "--select", "0,0", "--negative", "--save", out});
        QVERIFY(batch.waitForFinished(60000));
        QCOMPARE(batch.exitCode(), 0);
        QCOMPARE(fromScript, readFile(out));
    }

    // A picture that failed to load leaves no step; the script's argument
    // belongs to the first picture that did.
    void failedLoadIsNotRecorded() {
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        const QString bad = here.filePath("bad.bmp");
        const QString good = here.filePath("good.bmp");
        QVERIFY(writeFile(bad, "not a picture"));
        QVERIFY(writeFile(good, bmpBytes(20, 20, positionColour)));
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        Window w({bad}, &recorder);
        QVERIFY(w.started);
        // The window starts although its picture could not be read, and the user is told exactly
        // once.
        QCOMPARE(w.capture.messages, std::vector<std::string>{"Mismatch file format!"});
        QCOMPARE(w.runWithFile(ID_FILE_OPEN, bad), CommandResult::Ran);
        QCOMPARE(w.runWithFile(ID_IMPORT_PICTURE, bad), CommandResult::Ran);
        // Three failed loads leave the bare head: no picture line and not even the line that calls
        // the program. Both appear with the first picture that loads.
        QCOMPARE(readFile(script), QByteArray("#!/bin/sh\nprogram='/bin/true'\n"));
        QCOMPARE(w.runWithFile(ID_FILE_OPEN, good), CommandResult::Ran);
        QCOMPARE(stepLines(script), QStringList{"--open \"$picture\""});
        QVERIFY(readFile(script).contains("picture=${1-" + quoted(good).toUtf8() + "}\n"));
    }

    // A recent-file entry is recorded as the Open it repeats; one that no
    // longer opens leaves the list and no step.
    void recentFileIsRecordedAsOpen_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens") << true;
        QTest::newRow("no longer a picture") << false;
    }
    void recentFileIsRecordedAsOpen() {
        QFETCH(bool, opens);
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        const QString picture = here.filePath("recent.bmp");
        QVERIFY(writeFile(picture, opens ? bmpBytes(20, 10, positionColour) : "not a picture"));
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        Session session;
        session.recorder = &recorder;
        // The list holds this one entry, the one the first recent-file command repeats. Opening it
        // must keep the list at one, not add the name again.
        session.recentFiles.assign({picture.toStdString()});
        FixedHost host(session);
        ScopedMessageCapture capture;
        QCOMPARE(runCommand(host, ID_FILE_MRU_FILE1), CommandResult::Ran);
        QCOMPARE(session.recentFiles.size(), opens ? 1 : 0);
        QCOMPARE(stepLines(script), opens ? QStringList{"--open \"$picture\""} : QStringList{});
        if (opens)
            QVERIFY(readFile(script).contains("picture=${1-" + quoted(picture).toUtf8() + "}\n"));
    }

    // A full disk: the step that does not fit is left out whole, the script
    // keeps every step before it and still runs, and the user is told once.
    void failedWriteKeepsWholeStepsAndSaysSoOnce_data() {
        QTest::addColumn<int>("writes"); // what the full disk lets a write do
        QTest::newRow("part, then no space") << 1;
        QTest::newRow("no progress") << 0;
        QTest::newRow("no space at once") << -1;
    }
    void failedWriteKeepsWholeStepsAndSaysSoOnce() {
        QFETCH(int, writes);
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        bool full = false;
        bool partDone = false;
        // Stands in for the system's write and keeps its manner: the number of bytes taken, or -1
        // with errno set. It holds the flags by reference, so they are declared before the
        // recorder that calls it.
        const auto writer = [&](int fd, const void* data, std::size_t size) -> ssize_t {
            if (!full)
                return ::write(fd, data, size);
            // The hard case: half of the data really reaches the file and the next call fails, so
            // the recorder has to get rid of a piece already written.
            if (writes > 0 && !partDone) {
                partDone = true;
                return ::write(fd, data, size / 2);
            }
            // Neither progress nor an error. A caller that simply repeats until everything is
            // written would never come back from this.
            if (writes == 0)
                return 0;
            errno = ENOSPC;
            return -1;
        };
        ScriptRecorder recorder(script.toStdString(), "/bin/true", writer);
        ScopedMessageCapture capture;
        recorder.opened("in.bmp");
        recorder.step("--select", "208,68");
        const QByteArray before = readFile(script);
        full = true;
        // This step meets the full disk and brings the one message. The next fails silently, and
        // the last finds space again but is still not written: a script that lacks a step in the
        // middle would replay another session.
        recorder.step("--save", shellQuoted("keep'copy.bmp"));
        recorder.step("--negative");
        full = false;
        recorder.step("--negative");
        QVERIFY(recorder.stopped());
        QCOMPARE(readFile(script), before);
        QCOMPARE(int(capture.messages.size()), 1);
        QVERIFY2(capture.messages[0].starts_with("Recording stopped: the script \"" +
                                                 QFile::encodeName(script).toStdString()),
                 capture.messages[0].c_str());
        // Hidden files are listed too, so a helper file left behind by the failed write would
        // show.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.sh"});
        // The program is /bin/true, so in.bmp need not exist; a zero status shows that the shell
        // could read the script to its end.
        QCOMPARE(runScript(script).status, 0);
    }

    // A file that took the script's place (a picture saved under its name) is
    // not written over.
    void scriptReplacedByAnotherFileIsLeftAlone() {
        QTemporaryDir here;
        const QString script = here.filePath("s.sh");
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        ScopedMessageCapture capture;
        recorder.opened("in.bmp");
        const QString replacement = here.filePath("saved.bmp");
        QVERIFY(writeFile(replacement, "picture"));
        // The rename puts another file under the script's name in one step, as saving over it
        // could. The recorder must notice that the path no longer leads to its own file, leave it
        // alone and stop.
        QVERIFY(::rename(QFile::encodeName(replacement), QFile::encodeName(script)) == 0);
        recorder.step("--negative");
        QCOMPARE(readFile(script), QByteArray("picture"));
        QCOMPARE(int(capture.messages.size()), 1);
        QVERIFY(recorder.stopped());
    }

    // The script is made only where a new regular file may be: a symbolic
    // link, a pipe, a device or the picture the window opens is refused
    // before anything is written, and at once.
    void unsafeScriptPathIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("symbolic link") << "link" << 1;
        QTest::newRow("named pipe") << "fifo" << 1;
        QTest::newRow("device") << "device" << 1;
        QTest::newRow("folder") << "folder" << 1;
        QTest::newRow("the picture to open") << "picture" << 2;
    }
    void unsafeScriptPathIsRefused() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QTemporaryDir here;
        const QString picture = here.filePath("pic.bmp");
        const QByteArray pictureBytes = bmpBytes(20, 20, positionColour);
        QVERIFY(writeFile(picture, pictureBytes));
        const QString target = here.filePath("target.txt");
        QVERIFY(writeFile(target, "keep"));
        // Readable and writable by the owner and not executable, so a change of permissions made
        // through the link would show in the mode compared below.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QString script = here.filePath("s.sh");
        if (kind == "link")
            QVERIFY(QFile::link(target, script));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(script), 0644), 0);
        else if (kind == "device")
            script = "/dev/null";
        else if (kind == "folder")
            QVERIFY(QDir(here.path()).mkdir("s.sh"));
        else
            script = picture;
        struct stat modeBefore {};
        // stat follows a symbolic link, so for the link row this is the mode of the target, the
        // file that must stay untouched.
        QCOMPARE(::stat(QFile::encodeName(script), &modeBefore), 0);

        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Lets the child start without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        window.setProcessEnvironment(environment);
        window.start(PEXARY_EXECUTABLE, {"--record", script, picture});
        const bool ended = window.waitForFinished(30000);
        // Killed before the check, because a failing QVERIFY leaves the function at once.
        if (!ended)
            window.kill();
        QVERIFY(ended);
        QCOMPARE(window.exitCode(), status);
        QVERIFY(window.readAllStandardError().contains(QFile::encodeName(script)));
        struct stat modeAfter {};
        QCOMPARE(::stat(QFile::encodeName(script), &modeAfter), 0);
        QCOMPARE(modeAfter.st_mode, modeBefore.st_mode);
        QCOMPARE(readFile(target), QByteArray("keep"));
        QCOMPARE(readFile(picture), pictureBytes);
    }

    // --record starts the window (the script name is no picture to open and
    // no batch step); without a script name, or with batch steps, it is a
    // usage error.
    void commandLine() {
        const QString picture = path("started.bmp");
        QVERIFY(writeFile(picture, bmpBytes(30, 30, positionColour)));
        const QString script = path("started.sh");
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        window.setProcessEnvironment(environment);
        window.start(PEXARY_EXECUTABLE, {"--record", script, picture});
        // The window does not end by itself, so the script is polled until the opening has been
        // written, for 30 seconds at most.
        QVERIFY(QTest::qWaitFor(
            [&] { return readFile(script).contains("--open \"$picture\" \\\n"); }, 30000));
        QVERIFY(readFile(script).contains(quoted(picture).toUtf8()));
        // Still running after the step was written: with --record the program opens a window and
        // does not go through the picture as a batch run and exit.
        QCOMPARE(window.state(), QProcess::Running);
        window.kill();
        window.waitForFinished();

        // In turn: no name, an empty name, an option where the name should be, a batch step after
        // the name, and --record given twice. All five must end with the usage text and status 2.
        for (const QStringList& arguments :
             {QStringList{"--record"}, QStringList{"--record", ""},
              QStringList{"--record", "--open"}, QStringList{"--record", script, "--open", picture},
              QStringList{"--record", script, "--record", script}}) {
            QProcess process;
            process.start(PEXARY_EXECUTABLE, arguments);
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 2);
            QVERIFY(process.readAllStandardError().contains("usage: pexary --record SCRIPT"));
        }
    }
};

// Makes the main function that runs the slots. The generated file is included below because the
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(RecorderTest)
#include "recorder_test.moc"
