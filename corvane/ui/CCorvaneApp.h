#pragma once

#include "store/CCorvaneDoc.h"
#include "ui/CorvaneSession.h"
#include "ui/RecentFileList.h"

#include <QStringList>

#include <memory>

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
    // shows the window. False ends the program.
    bool InitInstance(const QStringList& arguments);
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
    bool ProcessShellCommand(const QStringList& arguments);

    CCorvaneDoc m_doc;
    CorvaneSession m_session;
    RecentFileList m_recentFiles{4};
    std::unique_ptr<CMainFrame> m_frame;
};
