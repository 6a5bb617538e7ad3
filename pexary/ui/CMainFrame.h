#pragma once

#include "ui/CommandHost.h"
#include "ui/CommandTable.h"
#include "ui/MessageBoxSink.h"
#include "ui/RecentFileList.h"

#include <QMainWindow>

#include <map>

class CPexaryApp;
class CPexaryView;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolBar;

// The main window: menu bar, toolbar, status bar and the view. Every menu
// item, toolbar button and accelerator key, and every selection the mouse
// releases, goes through OnCommand, which asks the command table whether the
// command may run. As the commands' host
// it gathers parameters with dialogs.
class CMainFrame : public QMainWindow, public CommandHost {
    Q_OBJECT

public:
    CMainFrame(Session& session, CPexaryApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CPexaryView* view() const { return view_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The action of a command's menu item and toolbar button; nullptr when
    // the command has neither.
    QAction* commandAction(int id) const;
    MessageBoxSink& messageBoxSink() { return messageBoxSink_; }

    // Runs command `id` if it is enabled, writes the recent-file list if
    // the command changed it, then updates menus, buttons and title.
    CommandResult OnCommand(int id);
    // Writes the recent-file list to the settings when it differs from what
    // was last written.
    void saveRecentFiles();
    // Enables, checks and labels every menu item and button from the
    // session; sets the window title; shows the recent-file list. Writes
    // nothing to disk.
    void updateCommandUI();

    // The lock-key indicators of the status bar: the text, or empty while
    // the key's lock is off.
    QString indicatorText(int pane) const;

    // CommandHost
    Session& session() override { return session_; }
    void invalidate() override;
    std::optional<std::string> askFileName(FileDialog kind) override;
    // Off the user-interface thread, behind a modal progress dialog.
    void runWithProgress(std::string_view what, const Job& job) override;
    void showAbout() override;
    void exitApplication() override;
    void toggleToolbar() override;
    void toggleStatusBar() override;

protected:
    // The window's dialogs for each command with parameters.
    std::optional<ParamValues> fillParams(const CommandRow& row, ParamValues values) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A picture file dropped onto the window is opened: a BMP as File Open
    // opens it, any other format through the import.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    QAction* actionFor(int id);
    void updateRecentFileMenu();
    void trackLockKeys(const QKeyEvent* event, bool atWindow);
    void showIndicators();

    Session& session_;
    CPexaryApp& app_;
    CPexaryView* view_;
    QToolBar* toolBar_ = nullptr;
    QLabel* indicators_[3] = {};
    bool locks_[3] = {false, false, false}; // Caps, Num, Scroll
    std::map<int, QAction*> actions_;
    QAction* recentActions_[4] = {};
    RecentFileList savedRecentFiles_;
    MessageBoxSink messageBoxSink_;
};
