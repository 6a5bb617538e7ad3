// Menu, toolbar and accelerators as built in the window, the enable and check
// rules in the states a user meets first, and the gate that every command
// passes.

#include "TestSupport.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

using namespace testsupport;

namespace {

// Starts the program in-process, runs commands on its window and checks what the menus, toolbar,
// status bar and message sink make of them. Most slots build their own Program, change the
// document or session directly or through RunCommand, then read an action's flags through State,
// which refreshes them first. Some ask the command table's functions instead, which need only a
// row and a session. The temporary settings folder must be in place before a Program starts, and
// the slots share it for their pictures too.
const int kFilters[] = {cmd::kDesaturate,     cmd::kInvert,    cmd::kOrderedDithering,
                        cmd::kFloydSteinberg, cmd::kDouble,    cmd::kRoberts,
                        cmd::kSobel,          cmd::kBlur,      cmd::kSharpen,
                        cmd::kEmboss,         cmd::kWatercolor};

class CommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    struct UiState {
        bool enabled;
        bool checked;
    };
    // Refreshes the window's actions before reading one, so a change a test made straight on the
    // document shows up in the answer. The id must belong to an action of the window, since the
    // pointer is used unchecked.
    static UiState State(Program& p, int id) {
        p.frame().UpdateCommandUI();
        QAction* a = p.frame().GetAction(id);
        return {a->isEnabled(), a->isChecked()};
    }

private slots:
    // Qt Test calls this before the first test slot, so the settings paths are redirected before a
    // Program is built.
    void initTestCase() { UseTemporarySettings(m_dir); }

    void rulesRightAfterStartUp() {
        Program p;
        QVERIFY(p.started);
        QVERIFY(!State(p, cmd::kSaveImage).enabled);
        QVERIFY(!State(p, cmd::kRenderVolume).enabled);
        // Both switches are on, shown greyed.
        for (int id : {cmd::kEnableAbsorption, cmd::kEnableEmission}) {
            // Enabled and checked are separate answers: a switch that cannot be used yet still
            // reports the value it holds.
            QVERIFY(!State(p, id).enabled);
            QVERIFY(State(p, id).checked);
        }
        for (int id : kFilters) {
            // The id is passed as the failure text, because the line alone would not tell which
            // filter of the loop was refused.
            QVERIFY2(State(p, id).enabled, qPrintable(QString::number(id)));
        }
        for (int id : {cmd::kCopyRight, cmd::kCopyLeft, cmd::kOpenConfiguration, cmd::kSelect}) {
            QVERIFY(State(p, id).enabled);
        }
        QVERIFY(!State(p, cmd::kSelect).checked);
        QVERIFY(State(p, cmd::kViewToolbar).checked);
        QVERIFY(State(p, cmd::kViewStatusBar).checked);
    }

    // Walks one session through load, select, copy and reload. The steps build on each other, so
    // their order matters.
    void rulesAfterLoadingAPicture() {
        Program p;
        QVERIFY(p.session().OpenDocumentFile(PatternFile(m_dir, 200, 100).toStdString()));
        // Zones B and C are empty after a load.
        QVERIFY(!State(p, cmd::kSaveImage).enabled);
        QVERIFY(!State(p, cmd::kRenderVolume).enabled);
        QVERIFY(State(p, cmd::kEnableEmission).checked);

        p.frame().RunCommand(cmd::kSelect);
        QVERIFY(State(p, cmd::kSelect).checked);
        // In select mode a click on the picture fills zone B; the width of 200 checked next is
        // that of the opened picture.
        p.Click({50, 50});
        QCOMPARE(p.doc().m_zoneB.GetWidth(), 200);
        // No configuration: rendering stays unavailable with a filled zone B.
        QVERIFY(!State(p, cmd::kRenderVolume).enabled);
        QVERIFY(!State(p, cmd::kSaveImage).enabled);

        // Copy Right fills zone C, which is what makes Save Image available.
        p.frame().RunCommand(cmd::kCopyRight);
        QVERIFY(State(p, cmd::kSaveImage).enabled);
        // A command of the view ends select mode.
        QVERIFY(!State(p, cmd::kSelect).checked);

        // Emission off, then a picture opened: the mark is back.
        p.doc().m_configLoaded = true;
        // Setting the flag by hand is enough for the rule, so no configuration file is needed
        // here.
        QVERIFY(State(p, cmd::kEnableEmission).enabled);
        p.frame().RunCommand(cmd::kEnableEmission);
        QVERIFY(!State(p, cmd::kEnableEmission).checked);
        QVERIFY(State(p, cmd::kEnableAbsorption).checked);
        QVERIFY(p.session().OpenDocumentFile(PatternFile(m_dir, 200, 100).toStdString()));
        // Opening the picture greys the switch again, although the flag was set to true above, and
        // turns emission back on.
        QVERIFY(!State(p, cmd::kEnableEmission).enabled);
        QVERIFY(State(p, cmd::kEnableEmission).checked);
    }

    // Takes away one condition at a time and checks the reason given for each: first a
    // configuration with an empty zone B, then a filled zone B without a configuration.
    void renderNeedsConfigurationAndZoneB() {
        Program p;
        p.doc().m_configLoaded = true;
        QVERIFY(State(p, cmd::kEnableAbsorption).enabled);
        QVERIFY(!State(p, cmd::kRenderVolume).enabled);
        const CommandRow* render = FindCommand(cmd::kRenderVolume);
        QCOMPARE(QString::fromUtf8(CommandDisabledReason(*render, p.session())),
                 QStringLiteral("zone B is empty"));
        // A single pixel is enough for zone B to count as filled.
        p.doc().m_zoneB.Resize(1, 1);
        QVERIFY(State(p, cmd::kRenderVolume).enabled);
        p.doc().m_configLoaded = false;
        QCOMPARE(QString::fromUtf8(CommandDisabledReason(*render, p.session())),
                 QStringLiteral("no configuration is loaded"));
    }

    // Absorption is switched off and on again. Unlike Copy Right, which ends select mode, the
    // switch leaves it on.
    void switchesDoNotEndSelectModeOrRepaint() {
        Program p;
        p.doc().m_configLoaded = true;
        p.frame().RunCommand(cmd::kSelect);
        p.frame().RunCommand(cmd::kEnableAbsorption);
        QVERIFY(!p.doc().m_absorptionEnabled);
        QVERIFY(p.session().m_selectMode);
        p.frame().RunCommand(cmd::kEnableAbsorption);
        QVERIFY(p.doc().m_absorptionEnabled);
    }

    // A refused command must return before its handler runs. If Save Image got as far as its file
    // dialog, nothing here would answer it and the test would hang.
    void gateRefusesDisabledCommands() {
        Program p;
        // Save Image while zone C is empty: no dialog, no message.
        QCOMPARE(p.frame().RunCommand(cmd::kSaveImage), CommandResult::NotAvailable);
        QCOMPARE(p.frame().RunCommand(cmd::kEnableEmission), CommandResult::NotAvailable);
        // The refused switch has left its value alone: emission is still on.
        QVERIFY(p.doc().m_emissionEnabled);
        QVERIFY(p.sink.messages.empty());
    }

    void improperArgumentEndsACommandWithAStopBox() {
        Program p;
        // A copy of the row is changed, so the shared command table keeps its own handler for the
        // other tests.
        CommandRow row = *FindCommand(cmd::kDesaturate);
        // Static, so that the handler, a lambda without captures, can still set it. It is reset on
        // the next line because a static keeps its value between runs of the slot.
        static bool reached;
        reached = false;
        row.handler = [](CommandContext& c) {
            c.session.GetDocument().m_zoneC.Resize(3, 3); // a change before the error stays
            // Zone B is empty in a new Program, so pixel (5, 0) lies outside it. The error leaves
            // the handler here and the next line is not reached.
            c.session.GetDocument().m_zoneB.GetPixel(5, 0);
            reached = true;
        };
        CommandContext context{p.session(), p.frame()};
        // ExecuteCommand catches the error itself: the caller gets Failed, and the user one
        // message with the stop icon.
        QCOMPARE(ExecuteCommand(row, context), CommandResult::Failed);
        QVERIFY(!reached);
        QCOMPARE(p.doc().m_zoneC.GetWidth(), 3);
        QCOMPARE(p.sink.messages.size(), size_t(1));
        QCOMPARE(p.sink.messages[0].text, std::string("Encountered an improper argument."));
        QVERIFY(p.sink.messages[0].icon == MessageIcon::Stop);
    }

    void toolbarHasTwentyTwoButtonsAndItsBars() {
        Program p;
        const QList<QAction*> items = p.frame().GetToolBar()->actions();
        // One letter per item, b for a button and | for a separator, so order and grouping are
        // compared in one string. The groups of 2, 1, 12, 1, 1, 4 and 1 add up to the 22 buttons.
        QString layout;
        int buttons = 0;
        for (QAction* a : items) {
            if (a->isSeparator()) {
                layout += QLatin1Char('|');
            } else {
                layout += QLatin1Char('b');
                ++buttons;
                QVERIFY(!a->icon().isNull());
                // An icon without sizes yields an invalid QSize here, so it fails the comparison
                // instead of reading past the list.
                const QSize size = a->icon().availableSizes().value(0);
                QCOMPARE(size, QSize(16, 15));
            }
        }
        QCOMPARE(buttons, 22);
        QCOMPARE(layout, QStringLiteral("bb|b|bbbbbbbbbbbb|b|b|bbbb|b"));
        // Tooltips and prompts reach the buttons.
        auto* select = qobject_cast<QToolButton*>(
            p.frame().GetToolBar()->widgetForAction(p.frame().GetAction(cmd::kSelect)));
        QVERIFY(select);
        QCOMPARE(select->toolTip(), QStringLiteral("Select"));
        QCOMPARE(p.frame().GetAction(cmd::kFloydSteinberg)->statusTip(),
                 QStringLiteral("Floyd-Stainberg dithering"));
    }

    // A greyed item still shows its prompt when highlighted, in the pane that
    // shows "Ready" otherwise; a greyed button looks greyed, whatever its colours.
    void greyedCommandsShowPromptsAndLookGreyed() {
        Program p;
        p.frame().show();
        QStatusBar* bar = p.frame().statusBar();
        QCOMPARE(bar->currentMessage(), QStringLiteral("Ready"));
        QAction* save = p.frame().GetAction(cmd::kSaveImage);
        p.frame().UpdateCommandUI();
        QVERIFY(!save->isEnabled());
        QMenu* file = p.frame().GetFileMenu();
        // popup returns at once, where exec would block until the menu closes.
        file->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        file->setActiveAction(save);
        QCOMPARE(bar->currentMessage(), QStringLiteral("Save resulting image"));
        file->hide();
        // An empty status tip is what Qt sends when the pointer leaves an item; the window answers
        // it by showing "Ready" again.
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(&p.frame(), &leave);
        QCOMPARE(bar->currentMessage(), QStringLiteral("Ready"));

        // Most of the picture's pixels change clearly when greyed.
        for (const int id : {cmd::kRenderVolume, cmd::kSaveImage}) {
            const QIcon icon = p.frame().GetAction(id)->icon();
            const QImage normal = icon.pixmap(QSize(16, 15), QIcon::Normal).toImage();
            const QImage greyed = icon.pixmap(QSize(16, 15), QIcon::Disabled).toImage();
            int shown = 0;
            int changed = 0;
            for (int y = 0; y < normal.height(); ++y) {
                for (int x = 0; x < normal.width(); ++x) {
                    const QRgb a = normal.pixel(x, y);
                    const QRgb b = greyed.pixel(x, y);
                    // Transparent pixels of the normal image are not part of the picture and would
                    // water down the count.
                    if (qAlpha(a) == 0) {
                        continue;
                    }
                    ++shown;
                    // A pixel counts as changed if it vanishes or its grey value moves by more
                    // than 40: from 200 to 150 counts, from 100 to 140 does not.
                    changed += qAlpha(b) == 0 || std::abs(qGray(a) - qGray(b)) > 40 ? 1 : 0;
                }
            }
            // Strictly more than half, without a division: of 120 shown pixels 61 are enough and
            // 60 are not. A fully transparent image fails too, as 0 is not greater than 0.
            QVERIFY2(2 * changed > shown,
                     qPrintable(QString::number(changed) + "/" + QString::number(shown)));
        }
    }

    void onlyFourAccelerators() {
        Program p;
        QStringList keys;
        // The search is recursive, so it also finds actions owned by the menus. Duplicates stay in
        // the list, so a key claimed by two actions fails the comparison.
        for (QAction* a : p.frame().findChildren<QAction*>()) {
            for (const QKeySequence& k : a->shortcuts()) {
                keys << k.toString();
            }
        }
        // Sorted because the order of the children says nothing about the keys.
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("Ctrl+N"), QStringLiteral("Ctrl+O"),
                                    QStringLiteral("F6"), QStringLiteral("Shift+F6")}));
    }

    void menusInOrder() {
        Program p;
        QStringList titles;
        for (QAction* m : p.frame().menuBar()->actions()) {
            titles << m->text();
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                      QStringLiteral("&View"), QStringLiteral("&Help")}));
        QStringList edit;
        // Index 1 is the Edit menu; the title check above ends the slot first if the order is
        // different.
        for (QAction* a : p.frame().menuBar()->actions()[1]->menu()->actions()) {
            edit << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(edit.join(QLatin1Char('|')),
                 QStringLiteral("De&saturate|&Invert|&Ordered Dithering|"
                                "&Floyd-Steinberg Dithering...|&Double|Find Ed&ges (Roberts)...|"
                                "Find Edges (Sobel)...|&Blur|S&harpen|&Emboss|&Watercolor|"
                                "Copy &Right|-|Copy &Left|-|Selec&t|-|&Open Configuration...|"
                                "Enable Absorbtion|Enable Emission|Render &Volume..."));
        // Menu items show check marks, not toolbar images: a style draws the
        // image of a checked item sunken, without a mark.
        for (QAction* menu : p.frame().menuBar()->actions()) {
            for (QAction* a : menu->menu()->actions()) {
                QVERIFY2(a->icon().isNull() || !a->isIconVisibleInMenu(), qPrintable(a->text()));
            }
        }
    }

    void viewMenuTogglesTheBars() {
        Program p;
        p.frame().RunCommand(cmd::kViewToolbar);
        // isHidden reports an explicit hide, whereas isVisible would also be false for a bar in a
        // window not yet shown.
        QVERIFY(p.frame().GetToolBar()->isHidden());
        QVERIFY(!State(p, cmd::kViewToolbar).checked);
        p.frame().RunCommand(cmd::kViewStatusBar);
        QVERIFY(!State(p, cmd::kViewStatusBar).checked);
        p.frame().RunCommand(cmd::kViewToolbar);
        QVERIFY(State(p, cmd::kViewToolbar).checked);
    }

    // The window's own commands follow what the window shows through their
    // rows' rules, as every other command follows the session.
    void windowCommandsFollowTheWindowState() {
        // A session without a window is enough for the rules, since they read only m_windowState.
        // It starts with both bars off and no recent files.
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        const CommandRow& toolbar = *FindCommand(cmd::kViewToolbar);
        const CommandRow& statusBar = *FindCommand(cmd::kViewStatusBar);
        const CommandRow& recent = *FindCommand(cmd::kFileMru1);
        QVERIFY(!IsCommandChecked(toolbar, session));
        QVERIFY(!IsCommandChecked(statusBar, session));
        QVERIFY(!IsCommandEnabled(recent, session));
        // Two recent files make the first recent entry available.
        session.m_windowState = {.toolbarShown = true, .statusBarShown = false, .recentFiles = 2};
        QVERIFY(IsCommandChecked(toolbar, session));
        QVERIFY(!IsCommandChecked(statusBar, session));
        QVERIFY(IsCommandEnabled(recent, session));

        // The other direction: in a real window, running the command updates the state that the
        // rules read.
        Program p;
        QVERIFY(p.session().m_windowState.toolbarShown);
        p.frame().RunCommand(cmd::kViewToolbar);
        QVERIFY(!p.session().m_windowState.toolbarShown);
        QVERIFY(p.session().m_windowState.statusBarShown);
    }

    // The name is the menu text without its ampersand and trailing dots: "&Floyd-Steinberg
    // Dithering..." becomes "Floyd-Steinberg Dithering".
    void displayNames() {
        QCOMPARE(CommandDisplayName(*FindCommand(cmd::kFloydSteinberg)),
                 std::string("Floyd-Steinberg Dithering"));
        QCOMPARE(CommandDisplayName(*FindCommand(cmd::kFileOpen)), std::string("Open"));
        QCOMPARE(CommandDisplayName(*FindCommand(cmd::kNextPane)), std::string("Next Pane"));
    }
};

} // namespace

// Supplies main with a QApplication. The moc file is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
