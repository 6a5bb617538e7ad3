// The tables that must agree with each other: command rows, batch steps and
// the window's dialogs. They read the tables themselves, so a new row is
// checked without touching this file.

#include "TestSupport.h"

#include "filters/EdgeDetection.h"
#include "store/CCorvaneDoc.h"
#include "ui/BatchSteps.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QDialog>

#include <set>
#include <stdexcept>
#include <vector>

using namespace testsupport;

namespace {

// A row of the wrong make does not compile: each kind has the columns of
// what it runs and no others, and the ones it runs by cannot be left out.
void NoOperation(CCorvaneDoc&, std::span<const int>) {}
bool NoWork(const CCorvaneDoc&, std::span<const int>, Raster&, JobProgress&) {
    return true;
}
void NoHandler(CommandContext&) {}
bool NoCheck(const CorvaneSession&) {
    return false;
}

// Nothing but an id: no row kind runs without what it runs by.
template <class Row>
concept IdAlone = requires {
    Row{.id = 1};
};
template <class Row>
concept FilterWithOperation = requires {
    Row{.id = 1, .operation = NoOperation};
};
template <class Row>
concept FilterWithNullOperation = requires {
    Row{.id = 1, .operation = nullptr};
};
template <class Row>
concept FilterWithCheckMark = requires {
    Row{.id = 1, .checked = NoCheck, .operation = NoOperation};
};
template <class Row>
concept JobWithWork = requires {
    Row{.id = 1, .title = "t", .work = NoWork};
};
template <class Row>
concept JobWithoutTitle = requires {
    Row{.id = 1, .work = NoWork};
};
template <class Row>
concept JobWithoutWork = requires {
    Row{.id = 1, .title = "t"};
};
template <class Row>
concept ActionWithHandler = requires {
    Row{.id = 1, .handler = NoHandler};
};
template <class Row>
concept ActionWithJob = requires {
    Row{.id = 1, .handler = NoHandler, .work = NoWork};
};
template <class Row>
concept ActionWithOperation = requires {
    Row{.id = 1, .handler = NoHandler, .operation = NoOperation};
};
template <class Row>
concept ActionWithParameters = requires {
    Row{.id = 1, .handler = NoHandler, .params = kEdgeThresholdParams};
};

static_assert(FilterWithOperation<FilterRow> && JobWithWork<JobRow> &&
              ActionWithHandler<ActionRow>);
static_assert(!IdAlone<FilterRow> && !FilterWithNullOperation<FilterRow> &&
              !FilterWithCheckMark<FilterRow>);
static_assert(!IdAlone<JobRow> && !JobWithoutTitle<JobRow> && !JobWithoutWork<JobRow>);
static_assert(!IdAlone<ActionRow> && !ActionWithJob<ActionRow> && !ActionWithOperation<ActionRow> &&
              !ActionWithParameters<ActionRow>);

class ConsistencyTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    void everyBatchStepNamesABuiltCommand() {
        std::set<std::string> options;
        for (const BatchStep& step : BatchStepTable()) {
            QVERIFY2(options.insert(step.option).second, step.option);
            const CommandRow* row = FindCommand(step.commandId);
            QVERIFY2(row && row->handler, step.option);
            QVERIFY2(!IsWindowCommand(*row), step.option);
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
            QVERIFY2(row.dialog, name.c_str());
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
        row.dialog = nullptr;
        int value = 0;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, p.frame().FillParameters(row, {&value, 1}));
    }
};

} // namespace

QTEST_MAIN(ConsistencyTest)
#include "consistency_test.moc"
