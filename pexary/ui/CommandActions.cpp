#include "ui/CommandActions.h"

#include "ui/Session.h"

void newDocument(Session& session) {
    session.doc.OnNewDocument();
    session.view.OnInitialUpdate();
}

bool openDocument(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    if (!session.doc.OnOpenDocument(full))
        return false;
    session.recentFiles.add(full);
    session.view.OnInitialUpdate();
    return true;
}

bool saveDocumentAs(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    if (!session.doc.OnSaveDocument(full))
        return false;
    session.recentFiles.add(full);
    return true;
}
