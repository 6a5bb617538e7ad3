#pragma once

#include "ui/CommandHost.h"
#include "ui/CommandTable.h"
#include "ui/MessageBoxSink.h"

#include <QMainWindow>

#include <map>

class CCorvaneApp;
class CCorvaneView;
class CorvaneSession;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QToolBar;

// The main window: menu, toolbar and status bar built from the command
// table, the view as its client area, and the dialogs that gather the
// parameters of the commands.
class CMainFrame : public QMainWindow, public CommandHost {
    Q_OBJECT
public:
    CMainFrame(CCorvaneApp& app, CorvaneSession& session);
    ~CMainFrame() override;

    // Window creation: view, menu, toolbar, status bar and docking. False
    // when a part could not be created.
    bool OnCreate();

    CCorvaneView* GetView() const { return m_view; }
    QAction* GetAction(int id) const;
    QToolBar* GetToolBar() const { return m_toolBar; }
    QMenu* GetFileMenu() const { return m_fileMenu; }

    // Sends a command through the gate, then refreshes the enable and check
    // states.
    CommandResult RunCommand(int id);
    // Evaluates every enable and check rule into the menu and the toolbar.
    void UpdateCommandUI();
    // "<document title> - Corvane".
    void UpdateTitle();

    // CommandHost
    std::optional<std::string> AskOpenFileName() override;
    std::optional<std::string> AskSaveImageFileName() override;
    std::optional<std::string> AskConfigurationFileName() override;
    bool RunWithProgress(std::string_view what,
                         const std::function<void(JobProgress&)>& work) override;
    bool FillParameters(const CommandRow& row, std::span<int> values) override;
    void DocumentChanged(const std::string& openedPath) override;
    void WindowCommand(int id) override;

    static constexpr const char* kWindowTitle = "Corvane";

protected:
    bool event(QEvent* event) override;
    // A picture file dropped onto the window is opened: a BMP as File > Open
    // opens it, any other format through the import.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* CreateAction(const CommandRow& row);
    void BuildMenus();
    bool BuildToolBar();
    void BuildStatusBar();
    void RebuildRecentFileItems();
    // Tells the session what the window shows, which the rules of the bars
    // and the recent-file item read.
    void NoteWindowState();

    CCorvaneApp& m_app;
    CorvaneSession& m_session;
    CCorvaneView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentPlaceholder = nullptr;
    QList<QAction*> m_recentItems;
    std::map<int, QAction*> m_actions;
    MessageBoxSink m_messageSink;
    MessageSink* m_previousSink = nullptr;
};
