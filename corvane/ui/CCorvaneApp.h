#pragma once

#include "store/CCorvaneDoc.h"
#include "ui/CorvaneSession.h"
#include "ui/RecentFileList.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class CMainFrame;

// The application object: start-up, the single document with its template
// behaviour (title, recent files, the command line) and the About command.
// Create it after the QApplication.
class CCorvaneApp {
public:
    CCorvaneApp();
    ~CCorvaneApp();
    CCorvaneApp(const CCorvaneApp&) = delete;
    CCorvaneApp& operator=(const CCorvaneApp&) = delete;

    // Reads the settings, creates the main window, carries out the command
    // line (no argument: a new document; a file name: that file opened) and
    // shows the window. False ends the program. arguments[0] is the program.
    bool InitInstance(const QStringList& arguments);
    // The same from main's argv, whose names are bytes as the command line
    // gave them: a name that is not UTF-8 would not survive a QString.
    bool InitInstance(int argc, char** argv);
    // Writes the recent-file list.
    void ExitInstance();

    CCorvaneDoc& GetDocument() { return m_doc; }
    CorvaneSession& GetSession() { return m_session; }
    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    RecentFileList& GetRecentFiles() { return m_recentFiles; }

    // A recent-file entry: opens it, or drops it from the list when the file
    // cannot be opened.
    void OnOpenRecentFile(int index);
    void OnAppAbout();

private:
    bool Start(const std::vector<std::string>& arguments);
    bool ProcessShellCommand(const std::vector<std::string>& arguments);

    CCorvaneDoc m_doc;
    CorvaneSession m_session;
    RecentFileList m_recentFiles{4};
    std::unique_ptr<CMainFrame> m_frame;
};
