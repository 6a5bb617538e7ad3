// --record: a window session written as a batch script, which the program
// itself then runs to give the same files byte for byte.

#include "TestSupport.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/ScriptRecorder.h"
#include "volume/dialogs/CCorvane_VRDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Three blocks, each starting with the number of lines that follow it: 3, 3 and 2. When changing a
// block, keep its count in step. Tests that need a loaded configuration write this text to a file
// first.
const char* const kConfig = "3\n0 0\n60 1.5\n100 3\n"
                            "3\n0 0 0 255\n50 255 0 0\n100 255 255 0\n"
                            "2\n0.3 0.4 0.5 1\n0.7 0.6 0.4 -0.5\n";

// Writes the bytes as they are and returns the path, so that a call can stand directly where the
// path is needed.
QString WriteText(const QString& path, const QByteArray& text) {
    return WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Runs command id in the window, answering its dialog: texts into the edits
// of ids and OK, or Cancel when texts is empty.
CommandResult RunWithDialog(Program& p, int id, std::initializer_list<int> ids,
                            const QStringList& texts) {
    // The answer is set up before the command runs, because RunCommand does not return until the
    // modal dialog is closed. The ids are copied into a vector since the lambda keeps them and an
    // initializer_list does not own its elements.
    std::vector<int> edits(ids);
    WhenModal([edits, texts](QWidget* w) {
        auto* dialog = static_cast<CLayoutDialog*>(w);
        if (texts.isEmpty()) {
            dialog->reject();
            return;
        }
        // Text i goes into the edit with id ids[i], so the order of ids decides which value lands
        // where, and there must be at least one text for each id. OK is pressed as a mouse click
        // on the button, the way a user would.
        for (std::size_t i = 0; i < edits.size(); ++i) {
            dialog->Edit(edits[i])->setText(texts[qsizetype(i)]);
        }
        QTest::mouseClick(dialog->Control(kIdOk), Qt::LeftButton);
    });
    return p.frame().RunCommand(id);
}

// Runs command id in the window, answering its file dialog with path, or
// cancelling it when path is empty.
CommandResult RunWithFile(Program& p, int id, const QString& path) {
    // As in RunWithDialog, the answer must be waiting before the command opens its modal dialog.
    // An empty path means Cancel, so a test cannot use it to try an empty file name.
    WhenModal([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (path.isEmpty()) {
            static_cast<QDialog*>(w)->reject();
        } else {
            AcceptFileDialog(dialog, path);
        }
    });
    return p.frame().RunCommand(id);
}

// Positions are in viewport coordinates. In a move event no button has changed but the left one is
// held, and on release the left one has changed and none is held, which is how Qt reports a real
// drag. The stop halfway gives two moves instead of one jump.
void Drag(Program& p, QPoint from, QPoint to) {
    QWidget* viewport = p.view().viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The status is the exit code, or -1 when the script did not start, did not finish in time or
// crashed. A test that expects 0 therefore fails in all those cases.
struct ScriptRun {
    int status = -1;
    QString errors;
};

// The script is handed to /bin/sh as an argument, so it need not be executable; this matters for
// the cut copies the tests write themselves. The extra arguments become $1 and onwards in the
// script.
ScriptRun RunScript(const QString& script, const QStringList& arguments = {}) {
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), QStringList{script} + arguments);
    if (!process.waitForFinished(120000)) {
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The step lines of a script whose paths hold no newline: what follows the
// command's first line, without the indent and the continuation.
QStringList StepLines(const QString& script) {
    const QStringList lines = QString::fromUtf8(ReadFile(script)).split(QLatin1Char('\n'));
    // The index is -1 in a script that has only its head and no command yet; the loop condition
    // then gives an empty list.
    const qsizetype start = lines.indexOf(QStringLiteral("\"$program\" \\"));
    QStringList steps;
    for (qsizetype i = start + 1; start >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i) {
        // Removes the two blanks in front and the blank and backslash at the end, so that "
        // --sobel 40 \" becomes "--sobel 40".
        steps << lines[i].mid(2).chopped(2);
    }
    return steps;
}

QString Quoted(const QString& path) {
    return QString::fromStdString(ShellQuoted(path.toStdString()));
}

// Answers every question of a command from fixed values, as a test wants.
class FixedHost : public CommandHost {
public:
    // One field answers all three file questions; an empty optional stands for a cancelled dialog.
    std::optional<std::string> AskOpenFileName() override { return file; }
    std::optional<std::string> AskSaveImageFileName() override { return file; }
    std::optional<std::string> AskConfigurationFileName() override { return file; }
    // Sets every parameter to 3 even when the answer is to cancel, so a command that recorded its
    // values without looking at the result would be caught.
    bool FillParameters(const CommandRow& /*row*/, std::span<int> values) override {
        std::fill(values.begin(), values.end(), 3);
        return fillParameters;
    }
    // When renderCompletes is false the work is never started and the call reports that it did not
    // complete, as after a cancel. Otherwise the base class runs it.
    bool RunWithProgress(std::string_view what,
                         const std::function<void(JobProgress&)>& work) override {
        return renderCompletes && CommandHost::RunWithProgress(what, work);
    }

    std::optional<std::string> file;
    bool fillParameters = true;
    bool renderCompletes = true;
};

// The tests drive the recorder in three ways: through a whole window, through commands executed
// with a FixedHost, and by calling the recorder itself. m_dir holds the settings and the files of
// a few tests; a test that needs fixed names or an otherwise empty folder makes its own.
class RecorderTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    // A session through menus, dialogs and the mouse; the script it leaves
    // names exactly the steps that changed something, runs when cut after any
    // of them, and saves the very bytes the window saved.
    void windowSessionReplaysByteForByte() {
        const QString picture = PatternFile(m_dir, 900, 700);
        const QString script = m_dir.filePath(QStringLiteral("session.sh"));
        const QString config = WriteText(m_dir.filePath(QStringLiteral("v.cfg")), kConfig);
        const QString filtered = m_dir.filePath(QStringLiteral("filtered.bmp"));
        const QString rendered = m_dir.filePath(QStringLiteral("rendered.bmp"));
        // The recorder exists before the program and is passed to its start, so the picture named
        // on the command line is recorded too, as the first step. The real executable is named
        // because the script is run below.
        ScriptRecorder recorder(script.toStdString(), CORVANE_EXECUTABLE);
        Program p({QStringLiteral("corvane"), picture}, &recorder);
        QVERIFY(p.started);

        // Refused and cancelled: no step.
        QCOMPARE(p.frame().RunCommand(cmd::kRenderVolume), CommandResult::NotAvailable);
        // A cancelled dialog still counts as Done, so the result of a command does not tell
        // whether it had an effect. The recorder must not rely on it.
        QCOMPARE(RunWithFile(p, cmd::kOpenConfiguration, {}), CommandResult::Done);

        QCOMPARE(p.frame().RunCommand(cmd::kSelect), CommandResult::Done);
        Drag(p, {116, 116}, {200, 180});
        // The place is read back from the session rather than worked out from the mouse positions,
        // which depend on the window's layout. Requiring both numbers above 0 makes sure the drag
        // really moved the selection.
        const int column = p.session().m_selCol;
        const int row = p.session().m_selRow;
        QVERIFY(column > 0 && row > 0);
        // The order is that of the step's parameters, not of the ids: 3 goes to edit 1004, 4 to
        // 1002 and 5 to 1003, and the script must then say 3,4,5.
        const std::initializer_list<int> levels{1004, 1002, 1003};
        QCOMPARE(RunWithDialog(p, cmd::kFloydSteinberg, levels, {}), CommandResult::Done);
        QCOMPARE(RunWithDialog(p, cmd::kFloydSteinberg, levels, {"3", "4", "5"}),
                 CommandResult::Done);
        QCOMPARE(RunWithDialog(p, cmd::kSobel, {1000}, {"40"}), CommandResult::Done);
        QCOMPARE(p.frame().RunCommand(cmd::kCopyLeft), CommandResult::Done);
        QCOMPARE(p.frame().RunCommand(cmd::kBlur), CommandResult::Done);
        QCOMPARE(RunWithFile(p, cmd::kSaveImage, {}), CommandResult::Done);
        QCOMPARE(RunWithFile(p, cmd::kSaveImage, filtered), CommandResult::Done);

        QCOMPARE(RunWithFile(p, cmd::kOpenConfiguration, config), CommandResult::Done);
        QCOMPARE(p.frame().RunCommand(cmd::kEnableAbsorption), CommandResult::Done);
        // The command flips a switch, but the script has to name the state that results. It is
        // therefore read after the command and turned into on or off in the expected step.
        const bool absorption = p.doc().m_absorptionEnabled;
        const auto& layers = CCorvane_VRDialog::kLayerEdits;
        QCOMPARE(RunWithDialog(p, cmd::kRenderVolume, {layers[0], layers[1], layers[2]},
                               {"6", "5", "4"}),
                 CommandResult::Done);
        QCOMPARE(RunWithFile(p, cmd::kSaveImage, rendered), CommandResult::Done);
        QVERIFY(p.sink.messages.empty());

        // The refused render, the cancelled dialogs and the bare change to select mode have no
        // line here; everything else appears once, in the order it was done.
        const QStringList expected{
            QStringLiteral("--open \"$picture\""),
            QStringLiteral("--select %1,%2").arg(column).arg(row),
            QStringLiteral("--floyd-steinberg 3,4,5"),
            QStringLiteral("--sobel 40"),
            QStringLiteral("--copy-left"),
            QStringLiteral("--blur"),
            QStringLiteral("--save ") + Quoted(filtered),
            QStringLiteral("--config ") + Quoted(config),
            QStringLiteral("--absorption ") + (absorption ? "on" : "off"),
            QStringLiteral("--render 6,5,4"),
            QStringLiteral("--save ") + Quoted(rendered),
        };
        QCOMPARE(StepLines(script), expected);
        const QByteArray text = ReadFile(script);
        QVERIFY(text.startsWith("#!/bin/sh\nprogram='/"));
        QVERIFY(QFileInfo(script).isExecutable());

        // Read before any script runs, because the runs write to the same two paths.
        const std::map<QString, QByteArray> saved{{filtered, ReadFile(filtered)},
                                                  {rendered, ReadFile(rendered)}};
        // Cut after each step, the script still runs.
        const QString cut = m_dir.filePath(QStringLiteral("cut.sh"));
        const QByteArray command = "\"$program\" \\\n";
        // If the command line were missing, indexOf would give -1 and the sum would be smaller
        // than the command's size, so the check below also proves that it was found, after some
        // head lines.
        const qsizetype firstStep = text.indexOf(command) + command.size();
        QVERIFY(firstStep > command.size());
        // Each round takes one more whole line. After the last newline indexOf returns -1, end
        // becomes 0 and the loop stops. Every cut text ends in a continuation with nothing after
        // it, which the shell has to accept.
        for (qsizetype end = text.indexOf('\n', firstStep) + 1; end > 0;
             end = text.indexOf('\n', end) + 1) {
            WriteText(cut, text.left(end));
            const ScriptRun run = RunScript(cut);
            QVERIFY2(run.status == 0, qPrintable(QString::fromUtf8(text.left(end)) + run.errors));
        }
        // The window's files, and those of the cut runs, are removed so that the final run cannot
        // pass by leaving old ones in place.
        for (const auto& [path, bytes] : saved) {
            QVERIFY(QFile::remove(path));
        }
        const ScriptRun run = RunScript(script);
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.status, 0);
        for (const auto& [path, bytes] : saved) {
            QVERIFY2(ReadFile(path) == bytes, qPrintable(path));
        }
    }

    // Names with blanks, quotes, a dollar and a newline reach the program as
    // they were chosen; the script's first argument replaces the first
    // picture and gives what the window gives on that picture.
    void namesRoundTripAndFirstArgumentReplacesPicture() {
        QTemporaryDir dir;
        // The name holds characters the shell would act on inside double quotes or without quotes:
        // a dollar, backquotes, both kinds of quote and a line break. Because of the line break
        // StepLines cannot be used here; the test runs the script and compares the output instead.
        const QString name = dir.filePath(QStringLiteral("it's a \"pic\" $HOME `x`\nnext.bmp"));
        const QString out = dir.filePath(QStringLiteral("out 'C' \\ $(y).bmp"));
        const QString script = dir.filePath(QStringLiteral("my script's.sh"));
        WriteFile(name, BmpFile(30, 20, Pattern));
        QByteArray windowBytes;
        {
            // The block ends the window and the recorder before the script runs, so the script is
            // tested as a finished session leaves it.
            ScriptRecorder recorder(script.toStdString(), CORVANE_EXECUTABLE);
            Program p({QStringLiteral("corvane"), name}, &recorder);
            QVERIFY(p.started);
            QCOMPARE(p.frame().RunCommand(cmd::kSelect), CommandResult::Done);
            Drag(p, {50, 50}, {60, 60});
            QCOMPARE(p.frame().RunCommand(cmd::kCopyRight), CommandResult::Done);
            QCOMPARE(p.frame().RunCommand(cmd::kInvert), CommandResult::Done);
            QCOMPARE(RunWithFile(p, cmd::kSaveImage, out), CommandResult::Done);
            windowBytes = ReadFile(out);
            QVERIFY(!windowBytes.isEmpty());
        }
        QVERIFY(QFile::remove(out));
        ScriptRun run = RunScript(script);
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(ReadFile(out), windowBytes);

        // Another picture as the first argument.
        const QString other = WriteFile(dir.filePath(QStringLiteral("other picture.bmp")),
                                        BmpFile(25, 35, [](int r, int c) {
                                            return Rgb{(r * 11) % 256, c * 3, 200};
                                        }));
        QByteArray otherBytes;
        {
            // This window has no recorder. It repeats the same actions on the other picture to get
            // the bytes the script should give, and saves them under another name.
            Program p({QStringLiteral("corvane"), other});
            QCOMPARE(p.frame().RunCommand(cmd::kSelect), CommandResult::Done);
            Drag(p, {50, 50}, {60, 60});
            QCOMPARE(p.frame().RunCommand(cmd::kCopyRight), CommandResult::Done);
            QCOMPARE(p.frame().RunCommand(cmd::kInvert), CommandResult::Done);
            QVERIFY(p.doc().SaveImage(dir.filePath(QStringLiteral("expected.bmp")).toStdString()));
            otherBytes = ReadFile(dir.filePath(QStringLiteral("expected.bmp")));
        }
        // If both pictures gave the same bytes, the last comparison could not tell a replaced
        // picture from the recorded one, nor a fresh output from the old file still lying there.
        QVERIFY(otherBytes != windowBytes);
        run = RunScript(script, {other});
        QCOMPARE(run.status, 0);
        QCOMPARE(ReadFile(out), otherBytes);
    }

    // A command that ended without effect writes no step, whatever stopped
    // it; the same command that goes through writes one.
    void commandWithoutEffectWritesNoStep_data() {
        // An empty file stands for a cancelled file dialog and an empty step for no new line. The
        // ids are cast to int in the rows because the type of each value must match its column
        // exactly.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fillParameters");
        QTest::addColumn<bool>("renderCompletes");
        QTest::addColumn<bool>("configLoaded");
        QTest::addColumn<QString>("step");
        const QString cfg = QStringLiteral("v.cfg");
        QTest::newRow("dialog cancelled")
            << int(cmd::kRoberts) << "" << false << true << false << "";
        QTest::newRow("dialog accepted")
            << int(cmd::kRoberts) << "" << true << true << false << "--roberts 3";
        QTest::newRow("render cancelled")
            << int(cmd::kRenderVolume) << "" << true << false << true << "";
        // Differs from the next row only in the missing configuration, without which the render is
        // refused.
        QTest::newRow("render refused")
            << int(cmd::kRenderVolume) << "" << true << true << false << "";
        QTest::newRow("render done")
            << int(cmd::kRenderVolume) << "" << true << true << true << "--render 3,3,3";
        QTest::newRow("save cancelled")
            << int(cmd::kSaveImage) << "" << true << true << false << "";
        // The folder does not exist, so the save fails after a name was chosen. Together with the
        // row above it separates a command that was cancelled from one that was tried and failed.
        QTest::newRow("save failed")
            << int(cmd::kSaveImage) << "no/such/dir/x.bmp" << true << true << false << "";
        QTest::newRow("configuration unreadable")
            << int(cmd::kOpenConfiguration) << "missing.cfg" << true << true << false << "";
        QTest::newRow("open of a missing file")
            << int(cmd::kFileOpen) << "missing.bmp" << true << true << false << "";
        QTest::newRow("switch refused")
            << int(cmd::kEnableEmission) << "" << true << true << false << "";
        QTest::newRow("select mode alone")
            << int(cmd::kSelect) << "" << true << true << false << "";
        // Here a new document does give a step, because a picture was opened before it;
        // newBeforeAnyStepIsNotWritten covers the other case.
        QTest::newRow("new after a picture")
            << int(cmd::kFileNew) << "" << true << true << false << "--new";
    }
    void commandWithoutEffectWritesNoStep() {
        QFETCH(int, id);
        QFETCH(QString, file);
        QFETCH(bool, fillParameters);
        QFETCH(bool, renderCompletes);
        QFETCH(bool, configLoaded);
        QFETCH(QString, step);
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        session.SetRecorder(&recorder);
        FixedHost host;
        // Leaving the field unset makes the host answer as if the dialog had been cancelled. Names
        // are taken relative to the test's own folder, so missing ones are certain to be missing.
        if (!file.isEmpty()) {
            host.file = dir.filePath(file).toStdString();
        }
        host.fillParameters = fillParameters;
        host.renderCompletes = renderCompletes;
        RecordingSink sink;
        MessageSink* previous = setMessageSink(&sink);
        CommandContext context{session, host};
        // Opened through the gate, as the user would: the recorder has its
        // first picture.
        CommandContext open{session, host};
        // A file given in the context is opened without asking the host. It is set on a context of
        // its own, so the command under test still has to ask.
        open.givenFile = PatternFile(dir, 20, 20).toStdString();
        ExecuteCommand(cmd::kFileOpen, open);
        QVERIFY(open.openStatus == OpenStatus::Opened);
        // The selection and the configuration are set directly on the session and the document,
        // not as commands. They prepare the state the command needs.
        session.PlaceSelection(0, 0);
        if (configLoaded) {
            QVERIFY(doc.OpenConfiguration(
                WriteText(dir.filePath(QStringLiteral("v.cfg")), kConfig).toStdString()));
        }
        // Taken after all the preparation, so that only what the command itself adds is judged.
        const QStringList before = StepLines(script);
        ExecuteCommand(id, context);
        setMessageSink(previous);
        const QStringList after = StepLines(script);
        // Two things are checked: the earlier steps are unchanged, and what follows them is
        // exactly the expected step or nothing. An extra line would fail as well as a missing one.
        QCOMPARE(after.mid(0, before.size()), before);
        QCOMPARE(after.mid(before.size()), step.isEmpty() ? QStringList() : QStringList{step});
    }

    // A selection passes the gate however it is made, and the gate writes
    // it: the mouse's once the button is released, or before the command
    // that ends select mode during a drag; the step's where it places it.
    void selectionIsWrittenAtTheGate() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        session.SetRecorder(&recorder);
        FixedHost host;
        CommandContext context{session, host};
        context.givenFile = PatternFile(dir, 900, 700).toStdString();
        QCOMPARE(ExecuteCommand(cmd::kFileOpen, context), CommandResult::Done);
        // Without this the context would keep handing the first file to later commands.
        context.givenFile.reset();
        QStringList expected{QStringLiteral("--open \"$picture\"")};

        QCOMPARE(ExecuteCommand(cmd::kSelect, context), CommandResult::Done);
        // The mouse handlers of the session are called directly, without a window. Press and move
        // change the selection, but the step may only appear after the release.
        session.OnLButtonDown({116, 116});
        session.OnMouseMove({200, 180}, true);
        QCOMPARE(StepLines(script), expected); // not made while the button is held
        session.OnLButtonUp();
        expected << QStringLiteral("--select %1,%2").arg(session.m_selCol).arg(session.m_selRow);
        QCOMPARE(StepLines(script), expected);

        // The press alone places a selection. Its column and row are noted now, since the command
        // that follows has to write them although the button is still down.
        session.OnLButtonDown({150, 120});
        const QString dragged =
            QStringLiteral("--select %1,%2").arg(session.m_selCol).arg(session.m_selRow);
        QCOMPARE(ExecuteCommand(cmd::kCopyRight, context), CommandResult::Done);
        session.OnLButtonUp(); // select mode has ended: nothing more
        // The selection must come before the copy: the copy works on the selected place, and a
        // script with the two swapped would copy from the earlier one.
        expected << dragged << QStringLiteral("--copy-right");
        QCOMPARE(StepLines(script), expected);

        CommandContext step{session, host};
        // Row and column differ on purpose. The step names the column first, so row 7 and column 9
        // must give 9,7.
        step.givenPlace = SelectionPlace{.row = 7, .column = 9};
        QCOMPARE(ExecuteCommand(cmd::kPlaceSelection, step), CommandResult::Done);
        QCOMPARE(session.m_selCol, 9);
        QCOMPARE(session.m_selRow, 7);
        expected << QStringLiteral("--select 9,7");
        QCOMPARE(StepLines(script), expected);
    }

    // A new document before anything else is where a batch run starts: no
    // step, so that the script's first step may still be its picture.
    void newBeforeAnyStepIsNotWritten() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        Program p({QStringLiteral("corvane")}, &recorder);
        QVERIFY(p.started);
        // Runs before any picture is open. If it were recorded, the comparison at the end would
        // find --new in front of the open step.
        QCOMPARE(p.frame().RunCommand(cmd::kFileNew), CommandResult::Done);
        // The window's frame is itself the host of its commands, so it is passed where other tests
        // pass a FixedHost.
        CommandContext open{p.session(), p.frame()};
        open.givenFile = PatternFile(dir, 20, 20).toStdString();
        ExecuteCommand(cmd::kFileOpen, open);
        QVERIFY(open.openStatus == OpenStatus::Opened);
        QCOMPARE(StepLines(script), QStringList{QStringLiteral("--open \"$picture\"")});
    }

    // The script can be run at any moment of the session: it is never held
    // open for writing, which would make running it fail ("Text file busy").
    void scriptRunsWhileRecording() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        ScriptRecorder recorder(script.toStdString(), CORVANE_EXECUTABLE);
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        session.SetRecorder(&recorder);
        FixedHost host;
        CommandContext open{session, host};
        open.givenFile = PatternFile(dir, 20, 20).toStdString();
        ExecuteCommand(cmd::kFileOpen, open);
        QVERIFY(open.openStatus == OpenStatus::Opened);
        // The first round runs the script after the open step; then a selection is recorded, and
        // the second round runs it again after that further write. The recorder stays alive
        // throughout.
        for (int round = 0; round < 2; ++round) {
            QProcess process;
            // Started by its own path and not through /bin/sh, because only executing the file
            // itself can fail while someone holds it open for writing. It also needs the first
            // line and the execute permission to be right.
            process.start(script);
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
            recorder.Selected(0, 0);
        }
    }

    // The first picture, whichever way it came and whatever came before it,
    // is the one the script's argument replaces, and the head says how it is
    // read.
    void firstPictureAnywhereIsTheArgument_data() {
        // The two columns give all four combinations of a configuration before the picture and of
        // opening against importing it.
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
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        const QString picture =
            WriteFile(dir.filePath(QStringLiteral("recorded.bmp")), BmpFile(30, 20, Pattern));
        // Its size and colours differ from the recorded picture, so a script that ignored its
        // argument would save a different file.
        const QString other =
            WriteFile(dir.filePath(QStringLiteral("other.bmp")), BmpFile(25, 15, [](int r, int c) {
                          return Rgb{(r * 11) % 256, c * 3, 200};
                      }));
        const QString config = WriteText(dir.filePath(QStringLiteral("v.cfg")), kConfig);
        const QString out = dir.filePath(QStringLiteral("out.bmp"));
        {
            ScriptRecorder recorder(script.toStdString(), CORVANE_EXECUTABLE);
            CCorvaneDoc doc;
            CorvaneSession session(doc);
            session.SetRecorder(&recorder);
            FixedHost host;
            RecordingSink sink;
            MessageSink* previous = setMessageSink(&sink);
            CommandContext context{session, host};
            if (configFirst) {
                // The host has a single file answer, so it is set anew before each command that
                // asks for a name.
                host.file = config.toStdString();
                ExecuteCommand(cmd::kOpenConfiguration, context);
            }
            host.file = picture.toStdString();
            ExecuteCommand(imported ? cmd::kImportPicture : cmd::kFileOpen, context);
            CommandContext select{session, host};
            // The default place has to be the one the batch run below names as 0,0; the two
            // outputs are compared.
            select.givenPlace = SelectionPlace{};
            ExecuteCommand(cmd::kPlaceSelection, select);
            ExecuteCommand(cmd::kCopyRight, context);
            ExecuteCommand(cmd::kInvert, context);
            host.file = out.toStdString();
            ExecuteCommand(cmd::kSaveImage, context);
            setMessageSink(previous);
            QVERIFY(sink.messages.empty());
        }
        const QString text = QString::fromUtf8(ReadFile(script));
        QVERIFY2(text.contains(imported ? "it is imported in place of the first picture"
                                        : "it is opened in place of the first picture"),
                 qPrintable(text));
        QVERIFY(text.indexOf("picture=${1-" + Quoted(picture) + "}\n") <
                text.indexOf("\"$program\""));
        // With the configuration first, the picture is the second step and has index 1. It still
        // uses the variable, so the argument belongs to the first picture and not to the first
        // step.
        QCOMPARE(
            StepLines(script).indexOf(imported ? "--import \"$picture\"" : "--open \"$picture\""),
            configFirst ? 1 : 0);

        const ScriptRun run = RunScript(script, {other});
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.status, 0);
        // Read before the batch run, which saves to the same path.
        const QByteArray fromScript = ReadFile(out);
        QProcess batch;
        // The reference is a plain batch run of the same steps on the other picture. It uses
        // --open in every case, since a BMP must give the same pixels opened or imported, and it
        // leaves out the configuration, which must not affect these steps.
        batch.start(
            QStringLiteral(CORVANE_EXECUTABLE),
            {"--open", other, "--select", "0,0", "--copy-right", "--invert", "--save", out});
        QVERIFY(batch.waitForFinished(60000));
        QCOMPARE(batch.exitCode(), 0);
        QCOMPARE(fromScript, ReadFile(out));
    }

    // A picture that failed to load leaves no step, by any way of opening;
    // the script's argument belongs to the first picture that did load.
    void failedLoadIsNotRecorded() {
        // The bad file is tried twice, once as the start-up argument and once through the Open
        // dialog. Only then is a good one opened, which must become the script's picture.
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        const QString bad = WriteText(dir.filePath(QStringLiteral("bad.bmp")), "not a picture");
        const QString good = PatternFile(dir, 20, 20);
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        // The message box of the start-up load, before the test's sink is in.
        WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        Program p({QStringLiteral("corvane"), bad}, &recorder);
        QVERIFY(p.started);
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("Untitled - Corvane"));
        QCOMPARE(RunWithFile(p, cmd::kFileOpen, bad), CommandResult::Done);
        // With no step recorded, the script is just its first two lines. The picture variable and
        // the command line are only written with the first step, since the default path is not
        // known earlier.
        QCOMPARE(ReadFile(script), QByteArray("#!/bin/sh\nprogram='/bin/true'\n"));
        QCOMPARE(RunWithFile(p, cmd::kFileOpen, good), CommandResult::Done);
        QCOMPARE(StepLines(script), QStringList{QStringLiteral("--open \"$picture\"")});
        QVERIFY(ReadFile(script).contains("picture=${1-" + Quoted(good).toUtf8() + "}\n"));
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
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        const QString picture = PatternFile(dir, 20, 10);
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        Program p({QStringLiteral("corvane")}, &recorder);
        QVERIFY(p.started);
        // Puts the path on the recent-file list without loading the picture, so nothing is
        // recorded yet and the only step can come from the recent-file command.
        p.frame().DocumentChanged(picture.toStdString());
        QCOMPARE(p.app->GetRecentFiles().Files().value(0), picture);
        if (!opens) {
            // The file is kept but its content is replaced, so the entry still names an existing
            // file and fails only when it is read.
            WriteText(picture, "not a picture");
        }
        p.app->OnOpenRecentFile(0);
        // The same flag gives both results: an entry that opens stays on the list, and one that
        // fails is removed from it.
        QCOMPARE(p.app->GetRecentFiles().Files().contains(picture), opens);
        QCOMPARE(StepLines(script),
                 opens ? QStringList{QStringLiteral("--open \"$picture\"")} : QStringList{});
        if (opens) {
            QVERIFY(ReadFile(script).contains("picture=${1-" + Quoted(picture).toUtf8() + "}\n"));
        }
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
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        bool full = false;
        bool partDone = false;
        // Replaces the system call and follows its contract: a count of bytes, possibly fewer than
        // asked, or -1 with errno set. While full is false it really writes, so the first steps
        // reach the disk. Its flags are captured by reference, which lets the test fill and empty
        // the disk between steps.
        const auto writer = [&](int fd, const void* data, std::size_t size) -> ssize_t {
            if (!full) {
                return ::write(fd, data, size);
            }
            // Only the first write on the full disk gets half of its bytes through; later ones
            // fall to the error below. The recorder must then get rid of the half step, or the
            // script would end in a broken line.
            if (writes > 0 && !partDone) {
                partDone = true;
                return ::write(fd, data, size / 2);
            }
            // Zero bytes without an error must also count as a failure. A loop that simply retried
            // until everything was written would never end.
            if (writes == 0) {
                return 0;
            }
            errno = ENOSPC;
            return -1;
        };
        ScriptRecorder recorder(script.toStdString(), "/bin/true", writer);
        RecordingSink sink;
        MessageSink* previous = setMessageSink(&sink);
        recorder.Opened("in.bmp");
        recorder.Selected(208, 68);
        const QByteArray before = ReadFile(script);
        full = true;
        recorder.Imported("keep'copy.png");
        recorder.Selected(1, 2);
        // There is room again, yet the next step must not be written either. The steps in between
        // are lost, and a script that went on after the gap would no longer repeat the session.
        full = false;
        recorder.Selected(3, 4);
        setMessageSink(previous);
        QVERIFY(recorder.Stopped());
        QCOMPARE(ReadFile(script), before);
        // Three steps were refused in all, but there is only one message.
        QCOMPARE(sink.messages.size(), std::size_t(1));
        QVERIFY2(sink.messages[0].text.starts_with("Recording stopped: the script \"" +
                                                   QFile::encodeName(script).toStdString()),
                 sink.messages[0].text.c_str());
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // be seen. The pictures named above are only names and were never created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("s.sh")});
        QCOMPARE(RunScript(script).status, 0);
    }

    // A file that took the script's place (a picture saved under its name) is
    // not written over.
    void scriptReplacedByAnotherFileIsLeftAlone() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("s.sh"));
        ScriptRecorder recorder(script.toStdString(), "/bin/true");
        RecordingSink sink;
        MessageSink* previous = setMessageSink(&sink);
        recorder.Opened("in.bmp");
        const QString replacement = WriteText(dir.filePath(QStringLiteral("saved.bmp")), "picture");
        // The system's rename replaces an existing file in one step, which QFile::rename refuses
        // to do. Afterwards the script's path names another file than the one the recorder made,
        // and the recorder has to notice that before its next write.
        QCOMPARE(::rename(QFile::encodeName(replacement), QFile::encodeName(script)), 0);
        recorder.Selected(1, 2);
        recorder.Selected(3, 4);
        setMessageSink(previous);
        QCOMPARE(ReadFile(script), QByteArray("picture"));
        // Two steps were recorded after the replacement, but only the first gives a message; after
        // that the recording is stopped.
        QCOMPARE(sink.messages.size(), std::size_t(1));
        QVERIFY(recorder.Stopped());
    }

    // The script is made only where a new regular file may be: a symbolic
    // link, a pipe, a device, a folder or the picture the window opens is
    // refused before anything is written, and at once.
    void unsafeScriptPathIsRefused_data() {
        // The status is the exit code. Naming the picture itself counts as wrong usage and gives
        // 2, as in commandLine; the other kinds give 1.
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
        QTemporaryDir dir;
        const QString picture = PatternFile(dir, 20, 20);
        const QByteArray pictureBytes = ReadFile(picture);
        const QString target = WriteText(dir.filePath(QStringLiteral("target.txt")), "keep");
        // The target starts without execute permission. stat follows the link, so a program that
        // made the link's target executable would show up in the comparison of the modes.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QString script = dir.filePath(QStringLiteral("s.sh"));
        if (kind == "link") {
            QVERIFY(QFile::link(target, script));
        } else if (kind == "fifo") {
            // Opening a pipe for writing normally waits until someone reads from it, and nobody
            // does here. A program that opened the path before looking at its kind would hang
            // until the time limit below.
            QCOMPARE(::mkfifo(QFile::encodeName(script), 0644), 0);
        } else if (kind == "device") {
            script = QStringLiteral("/dev/null");
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("s.sh")));
        } else {
            script = picture;
        }
        struct stat modeBefore {};
        QCOMPARE(::stat(QFile::encodeName(script), &modeBefore), 0);

        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child would otherwise need a real display to start its window.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(CORVANE_EXECUTABLE),
                     {QStringLiteral("--record"), script, picture});
        const bool ended = window.waitForFinished(30000);
        // The process is ended before the check, because a failing QVERIFY leaves the function and
        // would leave a hanging window behind. The exit code only has a meaning once the process
        // has ended.
        if (!ended) {
            window.kill();
        }
        QVERIFY(ended);
        QCOMPARE(window.exitCode(), status);
        QVERIFY(window.readAllStandardError().contains(QFile::encodeName(script)));
        struct stat modeAfter {};
        QCOMPARE(::stat(QFile::encodeName(script), &modeAfter), 0);
        // The recorded script is made executable, so an unchanged mode shows that the program did
        // not get as far as changing permissions on something it had not created.
        QCOMPARE(modeAfter.st_mode, modeBefore.st_mode);
        QCOMPARE(ReadFile(target), QByteArray("keep"));
        QCOMPARE(ReadFile(picture), pictureBytes);
    }

    // --record starts the window (the script name is no picture to open and
    // no batch step); without a script name, or with batch steps, it is a
    // usage error.
    void commandLine() {
        const QString picture = PatternFile(m_dir, 30, 30);
        const QString script = m_dir.filePath(QStringLiteral("started.sh"));
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(CORVANE_EXECUTABLE),
                     {QStringLiteral("--record"), script, picture});
        // The window does not end by itself, so the test polls the script until the open step is
        // there, for at most 30 seconds. That step shows that the picture argument was still taken
        // as the picture.
        QVERIFY(QTest::qWaitFor(
            [&] { return ReadFile(script).contains("--open \"$picture\" \\\n"); }, 30000));
        QVERIFY(ReadFile(script).contains(Quoted(picture).toUtf8()));
        // Still running means that a window was started; a batch run would have ended after its
        // steps.
        QCOMPARE(window.state(), QProcess::Running);
        window.kill();
        window.waitForFinished();

        // In turn: no script name, an empty one, an option in the place of the name, a batch step
        // after a valid name, and --record given twice. Each must end by itself with status 2 and
        // the usage line.
        for (const QStringList& arguments :
             {QStringList{"--record"}, QStringList{"--record", ""},
              QStringList{"--record", "--open"}, QStringList{"--record", script, "--open", picture},
              QStringList{"--record", script, "--record", script}}) {
            QProcess process;
            process.start(QStringLiteral(CORVANE_EXECUTABLE), arguments);
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 2);
            QVERIFY(process.readAllStandardError().contains("usage: corvane --record SCRIPT"));
        }
    }
};

} // namespace

// Makes the main function that creates the application and runs the slots. The include after it is
// needed because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(RecorderTest)
#include "recorder_test.moc"
