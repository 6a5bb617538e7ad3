/*
 * Starts the windowed program, opens files for it and keeps its recent-file list. Both
 * InitInstance forms lead to Start, which creates the frame before handling the arguments, and
 * file opening goes through the same command as the menu. ExitInstance has to be called at the end
 * for the list to be written.
 */
#include "ui/CCorvaneApp.h"

#include "ui/CAboutDlg.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/CorvaneSession.h"

#include <QFile>

CCorvaneApp::CCorvaneApp() : m_session(m_doc) {}

// Defined here because destroying the frame needs the complete CMainFrame type.
CCorvaneApp::~CCorvaneApp() = default;

bool CCorvaneApp::InitInstance(const QStringList& arguments) {
    std::vector<std::string> names;
    for (const QString& argument : arguments) {
        names.push_back(QFile::encodeName(argument).toStdString());
    }
    return Start(names);
}

bool CCorvaneApp::InitInstance(int argc, char** argv) {
    return Start(std::vector<std::string>(argv, argv + argc));
}

bool CCorvaneApp::Start(const std::vector<std::string>& arguments) {
    m_recentFiles.ReadList();
    m_frame = std::make_unique<CMainFrame>(*this, m_session);
    if (!m_frame->OnCreate()) {
        return false;
    }
    if (!ProcessShellCommand(arguments)) {
        return false;
    }
    // Shown last, so a start that fails leaves no window behind.
    m_frame->show();
    return true;
}

bool CCorvaneApp::ProcessShellCommand(const std::vector<std::string>& arguments) {
    std::string file;
    // Index 0 is the program's name. The first argument that is neither empty nor starts with a
    // dash is the file; later ones are ignored.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].empty() && arguments[i].front() != '-') {
            file = arguments[i];
            break;
        }
    }
    if (file.empty()) {
        m_frame->RunCommand(cmd::kFileNew);
        return true;
    }
    // Through the gate, as the menu's Open: the picture is recorded only if
    // it opened.
    CommandContext open{m_session, *m_frame};
    open.givenFile = file;
    ExecuteCommand(cmd::kFileOpen, open);
    // Only an unreadable file ends the start; after any other failure the window still appears.
    return open.openStatus != OpenStatus::Unreadable;
}

void CCorvaneApp::ExitInstance() {
    m_recentFiles.WriteList();
}

void CCorvaneApp::OnOpenRecentFile(int index) {
    const QStringList& files = m_recentFiles.Files();
    if (index < 0 || index >= files.size()) {
        return;
    }
    // Copied first, because a successful open records the file and can change the list.
    const std::string path = files[index].toStdString();
    // Through the gate, as the menu's Open, which records it; a file that no
    // longer opens or loads leaves the list.
    CommandContext open{m_session, *m_frame};
    open.givenFile = path;
    ExecuteCommand(cmd::kFileOpen, open);
    if (open.openStatus != OpenStatus::Opened) {
        m_recentFiles.Remove(index);
        m_frame->DocumentChanged({});
    }
}

void CCorvaneApp::OnAppAbout() {
    CAboutDlg dialog(m_frame.get());
    dialog.exec();
}
