// The tables that must agree with each other: command rows, batch steps and
// the window's dialogs. They read the tables themselves, so a new row is
// checked without touching this file.

#include "TestSupport.h"

#include "ui/BatchSteps.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QDialog>

#include <set>
#include <stdexcept>
#include <vector>

using namespace testsupport;

namespace {

class ConsistencyTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    void everyBatchStepNamesABuiltCommand() {
        std::set<std::string> options;
        for (const BatchStep& step : BatchStepTable()) {
            QVERIFY2(options.insert(step.option).second, step.option);
            if (step.commandId == 0) {
                QVERIFY2(step.action, step.option); // a step of its own
                continue;
            }
            const CommandRow* row = FindCommand(step.commandId);
            QVERIFY2(row && row->handler, step.option);
            QVERIFY2(!IsWindowCommand(*row), step.option);
        }
    }

    // A row run by a generic handler names what that handler runs, and only
    // such a row names it: an operation no handler runs, or a job beside an
    // operation, is a column someone filled in vain. A dialog is named only
    // where there are parameters to ask.
    void everyGenericRowNamesWhatItRuns() {
        for (const CommandRow& row : CommandTable()) {
            const std::string name = CommandDisplayName(row);
            QVERIFY2(row.handler, name.c_str());
            const bool filter = row.handler == RunOperationCommand;
            const bool longWork = row.handler == RunJobCommand;
            QVERIFY2(filter == (row.operation != nullptr), name.c_str());
            QVERIFY2(longWork == (row.job.work != nullptr), name.c_str());
            QVERIFY2(longWork == (row.job.title != nullptr), name.c_str());
            QVERIFY2(row.params.empty() == (row.dialog == ParamDialog::None), name.c_str());
        }
    }

    // A command with parameters takes them from its own declaration, so the
    // step cannot restate them differently.
    void parametersComeFromTheCommandDeclaration() {
        for (const BatchStep& step : BatchStepTable()) {
            const CommandRow* row = FindCommand(step.commandId);
            if (!row || row->params.empty()) {
                continue;
            }
            QVERIFY2(step.integers.empty(), step.option);
            QVERIFY2(step.shape == BatchShape::Integers, step.option);
            QVERIFY2(!step.action, step.option);
        }
    }

    // Every command that runs without a window has a batch step, and every
    // command with parameters a dialog in the window.
    void everyBuiltCommandHasAStepAndItsDialog() {
        Program p;
        QVERIFY(p.started);
        for (const CommandRow& row : CommandTable()) {
            const std::string name = CommandDisplayName(row);
            if (IsWindowCommand(row)) {
                continue;
            }
            bool stepped = false;
            for (const BatchStep& step : BatchStepTable()) {
                stepped = stepped || step.commandId == row.id;
            }
            QVERIFY2(stepped, name.c_str());
            if (row.params.empty()) {
                continue;
            }
            QVERIFY2(row.dialog != ParamDialog::None, name.c_str());
            std::vector<int> values(row.params.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                values[i] = row.params[i].min;
            }
            bool shown = false;
            WhenModal([&](QWidget* w) {
                shown = true;
                static_cast<QDialog*>(w)->reject();
            });
            try {
                QVERIFY2(!p.frame().FillParameters(row, values), name.c_str());
            } catch (const std::logic_error& e) {
                QFAIL((name + ": " + e.what()).c_str());
            }
            QVERIFY2(shown, name.c_str());
        }
    }

    // A window with no dialog for a command is a fault, not a cancel.
    void windowWithoutTheDialogThrows() {
        Program p;
        QVERIFY(p.started);
        CommandRow row = *FindCommand(cmd::kSobel);
        row.dialog = ParamDialog::None;
        int value = 0;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, p.frame().FillParameters(row, {&value, 1}));
    }
};

} // namespace

QTEST_MAIN(ConsistencyTest)
#include "consistency_test.moc"
