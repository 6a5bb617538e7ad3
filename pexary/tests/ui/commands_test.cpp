// The command table, the batch steps, the window's dialogs and the handlers
// checked against each other, so that a command added to one of them and
// forgotten in another fails here rather than doing nothing at run time.

#include "support/MessageCapture.h"
#include "support/PexaryTestSupport.h"

#include "store/Document.h"
#include "ui/BatchRunner.h"
#include "ui/BatchSteps.h"
#include "ui/CMainFrame.h"
#include "ui/CPexaryApp.h"
#include "ui/CommandHandlers.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/Session.h"
#include "volume/VolumeMessages.h"
#include "volume/VolumeRender.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

using namespace testsupport;

namespace {

bool sameFields(std::span<const ParamField> a, std::span<const ParamField> b) {
    return a.data() == b.data() && a.size() == b.size();
}

const BatchStep* stepOfCommand(int id) {
    for (const BatchStep& step : batchSteps())
        if (step.run == StepRun::Command && step.commandId == id)
            return &step;
    return nullptr;
}

// A host whose dialogs all answer `answer`.
class FixedHost : public CommandHost {
public:
    Session state;
    std::optional<ParamValues> answer;
    Session& session() override { return state; }
    // What a render throws, as the window's worker passes it on.
    std::exception_ptr renderFailure;
    // Cancel pressed before the job starts: it sees it at once.
    bool cancelJobs = false;
    std::vector<std::string> progressTitles;
    int asked = 0;
    int invalidations = 0;
    void runWithProgress(std::string_view what, const Job& job) override {
        progressTitles.emplace_back(what);
        if (renderFailure)
            std::rethrow_exception(renderFailure);
        if (!cancelJobs) {
            CommandHost::runWithProgress(what, job);
            return;
        }
        JobProgress progress;
        progress.cancel();
        job(progress);
    }
    void invalidate() override { ++invalidations; }

protected:
    std::optional<ParamValues> fillParams(const CommandRow&, ParamValues) override {
        ++asked;
        return answer;
    }
};

// Two opposite charges, lookups inside the tables.
VRConfig dipole() {
    VRConfig config;
    config.absTable = {{0, 0.1}, {100, 0.9}};
    config.emTable = {{0, 0, 0, 255}, {100, 255, 0, 0}};
    config.charges = {{0.3, 0.5, 0.5, 1}, {0.7, 0.5, 0.5, -1}};
    config.absCount = 2;
    config.emCount = 2;
    config.chargeCount = 2;
    return config;
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyBatchStepNamesABuiltCommand();
    void everyCommandWithParametersHasABatchStep();
    void everyCommandWithParametersHasADialog();
    void aLongCommandAppliesItsJobsEndOnce_data();
    void aLongCommandAppliesItsJobsEndOnce();
    void helpListsEveryStepWithItsRanges();
    void parametersAHostCannotFillAreAnError();
    void runningOutOfMemoryEndsTheCommandNotTheProgram();

private:
    QTemporaryDir settingsDir;
};

void CommandsTest::initTestCase() {
    QVERIFY(settingsDir.isValid());
    isolateSettings(settingsDir);
}

void CommandsTest::everyBatchStepNamesABuiltCommand() {
    for (const BatchStep& step : batchSteps()) {
        if (step.run == StepRun::SelectAt)
            continue; // moves the selection itself; no command of the table
        const CommandRow* row = findCommand(step.commandId);
        QVERIFY2(row && row->handler, step.option);
        if (step.run == StepRun::Command) {
            // The step reads its numbers with the command's own declaration.
            QVERIFY2(sameFields(step.fields, row->params), step.option);
            QVERIFY2((step.shape == StepShape::Numbers) == !row->params.empty(), step.option);
        }
    }
}

void CommandsTest::everyCommandWithParametersHasABatchStep() {
    for (const CommandRow& row : commandTable()) {
        if (row.params.empty())
            continue;
        const BatchStep* step = stepOfCommand(row.id);
        QVERIFY2(step, row.name);
        QVERIFY2(sameFields(step->fields, row.params), row.name);
    }
}

// The window asks every command with parameters through its dialogs; each
// dialog opens with the declared defaults and OK gives them back, one value
// per field.
void CommandsTest::everyCommandWithParametersHasADialog() {
    ScopedMessageCapture capture;
    CPexaryApp app;
    app.showMessageBoxes = false;
    QVERIFY(app.InitInstance({}));
    CMainFrame* frame = app.mainFrame();
    int dialogs = 0;
    QTimer okEachDialog;
    connect(&okEachDialog, &QTimer::timeout, [&] {
        // Dialogs are stack objects and may reuse an address: mark each one.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        ++dialogs;
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    okEachDialog.start(5);
    for (const CommandRow& row : commandTable()) {
        if (row.params.empty())
            continue;
        const int before = dialogs;
        std::optional<ParamValues> values;
        try {
            values = frame->askParams(row);
        } catch (const std::logic_error& e) {
            QFAIL(e.what());
        }
        QVERIFY2(values, row.name);
        QCOMPARE(*values, defaultValues(row.params));
        QVERIFY2(dialogs > before, row.name);
    }
    QVERIFY(capture.messages.empty());
}

// "Run" through the generic long-work handler: the job's end is applied
// once. The field range is kept whenever the field was measured (rendered or
// refused), never after a cancel; zone C changes only when rendered.
void CommandsTest::aLongCommandAppliesItsJobsEndOnce_data() {
    QTest::addColumn<int>("hasB");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("cancelJob");
    QTest::addColumn<bool>("refusingConfig");
    QTest::addColumn<bool>("jobRuns");
    QTest::addColumn<bool>("rendered");
    QTest::addColumn<bool>("fieldKept");
    QTest::addColumn<bool>("refusedMessage");
    // hasB, accept, cancelJob, refusingConfig | jobRuns, rendered, fieldKept, refusedMessage
    QTest::newRow("rendered") << 1 << true << false << false << true << true << true << false;
    QTest::newRow("refused") << 1 << true << false << true << true << false << true << true;
    QTest::newRow("cancelled") << 1 << true << true << false << true << false << false << false;
    QTest::newRow("dialog cancelled")
        << 1 << false << false << false << false << false << false << false;
    // A zone B flag other than 1: nothing is asked.
    QTest::newRow("no picture B") << 2 << true << false << false << false << false << false
                                  << false;
}

void CommandsTest::aLongCommandAppliesItsJobsEndOnce() {
    QFETCH(int, hasB);
    QFETCH(bool, accept);
    QFETCH(bool, cancelJob);
    QFETCH(bool, refusingConfig);
    QFETCH(bool, jobRuns);
    QFETCH(bool, rendered);
    QFETCH(bool, fieldKept);
    QFETCH(bool, refusedMessage);

    FixedHost host;
    Session& s = host.state;
    ImageZones& zones = s.doc.zones;
    zones.resizeGrid(zones.gridB, 3, 2);
    zones.gridB[1][2] = Color::fromInts(10, 20, 30);
    zones.bWidth = 3;
    zones.bHeight = 2;
    zones.hasB = hasB;
    zones.resizeGrid(zones.gridC, 2, 2);
    zones.gridC[1][1] = Color::fromInts(1, 2, 3);
    zones.cWidth = 2;
    zones.cHeight = 2;
    zones.hasC = 1;
    const Grid gridC = zones.gridC;
    s.view.configLoaded = 1;
    s.view.vrConfig = dipole();
    if (refusingConfig) { // one absorption knot: a lookup needs two
        s.view.vrConfig.absTable = {{50, 0.5}};
        s.view.vrConfig.absCount = 1;
    }
    s.view.absorptionOn = 1;
    s.view.emissionOn = 1;
    s.view.fieldMin = s.view.fieldMax = -7.0;
    host.answer = accept ? std::optional(ParamValues{4, 3, 5}) : std::nullopt;
    host.cancelJobs = cancelJob;

    VolumeSettings settings;
    settings.absorptionOn = settings.emissionOn = 1;
    settings.nx = 4;
    settings.ny = 3;
    settings.nz = 5;
    settings.zoneWidth = s.doc.zoneWidth;
    settings.zoneHeight = s.doc.zoneHeight;
    const VolumeResult want = RenderVolume(s.view.vrConfig, zones.gridB, settings);
    QCOMPARE(want.outcome,
             refusingConfig ? RenderOutcome::ImproperArgument : RenderOutcome::Rendered);

    ScopedMessageCapture capture;
    QCOMPARE(runCommand(host, ID_RUN), CommandResult::Ran);
    QCOMPARE(host.asked, hasB == 1 ? 1 : 0);
    QCOMPARE(host.progressTitles, jobRuns ? std::vector<std::string>{"Rendering the volume"}
                                          : std::vector<std::string>{});
    QCOMPARE(capture.messages, refusedMessage ? std::vector<std::string>{kImproperArgument}
                                              : std::vector<std::string>{});
    QCOMPARE(s.view.fieldMin, fieldKept ? want.fieldMin : -7.0);
    QCOMPARE(s.view.fieldMax, fieldKept ? want.fieldMax : -7.0);
    QCOMPARE(zones.hasC, 1);
    if (rendered) {
        QVERIFY(zones.gridC == want.picture);
        QCOMPARE(zones.cWidth, want.picture.width());
        QCOMPARE(zones.cHeight, want.picture.height());
    } else {
        QVERIFY(zones.gridC == gridC);
        QCOMPARE(zones.cWidth, 2);
        QCOMPARE(zones.cHeight, 2);
    }
    QCOMPARE(host.invalidations, rendered ? 1 : 0);
    if (host.asked)
        QCOMPARE(host.outcome.changedNothing, !rendered);
}

void CommandsTest::helpListsEveryStepWithItsRanges() {
    const std::string help = batchHelpText();
    for (const BatchStep& step : batchSteps()) {
        std::string entry = step.option;
        if (step.shape != StepShape::None)
            entry += ' ' + parameterSyntax(step);
        QVERIFY2(help.find("  " + entry + ' ') != std::string::npos, entry.c_str());
        QVERIFY2(help.find(step.help) != std::string::npos, step.option);
    }
    QVERIFY(help.find("G: 1e-05 to 10") != std::string::npos);
    QVERIFY(help.find("N: -255 to 255") != std::string::npos);
    QVERIFY(help.find("NX: 1 to 350, NY: 1 to 350, NZ: 1 to 350") != std::string::npos);
    // Fields that take any integer show no range.
    QVERIFY(help.find("(X: ") == std::string::npos);
}

void CommandsTest::parametersAHostCannotFillAreAnError() {
    FixedHost host;
    const CommandRow& gamma = *findCommand(ID_GAMMA_CORRECTION);
    host.answer = std::nullopt; // a Cancel
    QVERIFY(!host.askParams(gamma));
    host.answer = ParamValues{2.0};
    QCOMPARE(*host.askParams(gamma), ParamValues{2.0});
    host.answer = ParamValues{};
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.askParams(gamma));
    host.answer = ParamValues{2.0, 3.0};
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.askParams(gamma));
    // A command without parameters has nothing to ask.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.askParams(*findCommand(ID_NEGATIVE)));

    // A row that declares parameters but names no dialog is an error in the
    // window, never taken for a Cancel.
    CommandRow unknown = gamma;
    unknown.dialog = nullptr;
    CPexaryApp app;
    app.showMessageBoxes = false;
    QVERIFY(app.InitInstance({}));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, app.mainFrame()->askParams(unknown));
}

void CommandsTest::runningOutOfMemoryEndsTheCommandNotTheProgram() {
    FixedHost host;
    ImageZones& zones = host.state.doc.zones;
    zones.resizeGrid(zones.gridB, 3, 2);
    zones.bWidth = 3;
    zones.bHeight = 2;
    zones.hasB = 1;
    zones.resizeGrid(zones.gridC, 2, 2);
    zones.gridC[1][1] = Color::fromInts(1, 2, 3);
    zones.cWidth = 2;
    zones.cHeight = 2;
    zones.hasC = 1;
    host.state.view.configLoaded = 1;
    const Grid gridC = zones.gridC;

    const std::exception_ptr failures[] = {std::make_exception_ptr(std::bad_alloc()),
                                           std::make_exception_ptr(std::length_error("huge"))};
    for (const std::exception_ptr& failure : failures) {
        host.renderFailure = failure;
        host.answer = ParamValues{5, 5, 5};
        ScopedMessageCapture capture;
        QCOMPARE(runCommand(host, ID_RUN), CommandResult::Ran);
        QCOMPARE(capture.messages, std::vector<std::string>{kNotEnoughMemory});
        QCOMPARE(zones.gridC, gridC);
        QCOMPARE(zones.cWidth, 2);
        QCOMPARE(zones.cHeight, 2);
        QCOMPARE(zones.hasC, 1);
    }
    // Other failures are no memory shortage and still reach the caller.
    host.renderFailure = std::make_exception_ptr(std::runtime_error("other"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runCommand(host, ID_RUN));
}

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
