#include "ui/CommandActions.h"

#include "store/Archive.h"
#include "store/MessageSink.h"
#include "ui/ScriptRecorder.h"
#include "ui/Session.h"
#include "volume/ConfigReader.h"

#include <climits>
#include <optional>
#include <utility>

void newDocument(Session& session) {
    session.doc.OnNewDocument();
    session.view.OnInitialUpdate();
}

namespace {

// The absolute form of a name is what the document and the recent-file list
// keep, but a name relative to a deep current folder may have an absolute
// form longer than the system takes, which the system would refuse. Such a
// name is opened and written as given, and is too long to be listed.
bool fitsTheSystem(const std::string& full) {
    return full.size() < PATH_MAX;
}

} // namespace

bool openDocument(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    const bool fits = fitsTheSystem(full);
    if (!session.doc.OnOpenDocument(fits ? full : path))
        return false;
    if (fits)
        session.recentFiles.add(full);
    session.view.OnInitialUpdate();
    // Every way a file is opened ends here: the menu, the recent-file list
    // and the command line.
    if (session.recorder)
        session.recorder->opened(path);
    return true;
}

bool saveDocumentAs(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    const bool fits = fitsTheSystem(full);
    if (!session.doc.OnSaveDocument(fits ? full : path))
        return false;
    if (fits)
        session.recentFiles.add(full);
    return true;
}

bool loadVolumeConfig(Session& session, const std::string& path) {
    // The archive opens only a regular file: a folder, a pipe or a device
    // is refused.
    FileArchive file(path);
    if (!file.isOpen()) {
        showMessage("Cannot open the configuration file \"" + path + "\".");
        return false;
    }
    std::optional<VRConfig> config = ReadVRConfig(file);
    if (!config)
        return false;
    session.view.vrConfig = std::move(*config);
    session.view.configLoaded = 1;
    return true;
}
