#include "ui/CCorvaneApp.h"

#include "ui/CAboutDlg.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

CCorvaneApp::CCorvaneApp() : m_session(m_doc) {}

CCorvaneApp::~CCorvaneApp() = default;

bool CCorvaneApp::InitInstance(const QStringList& arguments) {
    m_recentFiles.ReadList();
    m_frame = std::make_unique<CMainFrame>(*this, m_session);
    if (!m_frame->OnCreate()) {
        return false;
    }
    if (!ProcessShellCommand(arguments)) {
        return false;
    }
    m_frame->show();
    return true;
}

bool CCorvaneApp::ProcessShellCommand(const QStringList& arguments) {
    QString file;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            file = arguments[i];
            break;
        }
    }
    if (file.isEmpty()) {
        m_frame->RunCommand(cmd::kFileNew);
        return true;
    }
    const OpenStatus status = m_session.OpenPictureFile(file.toStdString());
    if (status == OpenStatus::Unreadable) {
        return false;
    }
    m_frame->DocumentChanged(status == OpenStatus::Opened ? file.toStdString() : std::string());
    return true;
}

void CCorvaneApp::ExitInstance() {
    m_recentFiles.WriteList();
}

void CCorvaneApp::OnOpenRecentFile(int index) {
    const QStringList& files = m_recentFiles.Files();
    if (index < 0 || index >= files.size()) {
        return;
    }
    const std::string path = files[index].toStdString();
    // A file that no longer opens or loads leaves the list.
    if (m_session.OpenDocumentFile(path)) {
        m_frame->DocumentChanged(path);
    } else {
        m_recentFiles.Remove(index);
        m_frame->DocumentChanged({});
    }
}

void CCorvaneApp::OnAppAbout() {
    CAboutDlg dialog(m_frame.get());
    dialog.exec();
}
