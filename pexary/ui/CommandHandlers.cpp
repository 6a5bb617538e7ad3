/*
 * Turns each menu, key or batch command into calls on the session, mostly through the shared
 * document and picture actions, and reports back through `host.outcome`. The command gate clears
 * that outcome and checks the row's enable rule before a handler runs, so a handler fills in only
 * what happened: the file used, the accepted values or `changedNothing`. File names come from the
 * host, which may show a dialog, and repaints go back to it.
 */
#include "ui/CommandHandlers.h"

#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/PictureFiles.h"
#include "ui/Selection.h"
#include "ui/Session.h"

// File commands.

void onFileNew(CommandHost& host, const CommandRow&) {
    newDocument(host.session());
    host.invalidate();
}

void onFileOpen(CommandHost& host, const CommandRow&) {
    // A dropped or start-up file is taken first; the dialog is asked only when there is none.
    // Cancel leaves `openStatus` empty, which tells it apart from a refused or unreadable file.
    const auto path = host.fileName(CommandHost::FileDialog::Open);
    if (!path) {
        host.outcome.changedNothing = true;
        return;
    }
    const OpenStatus status = openPictureFile(host.session(), *path);
    host.outcome.openStatus = status;
    if (status == OpenStatus::opened)
        host.outcome.file = *path;
    else
        host.outcome.changedNothing = true;
    // Runs after a failure too: a refused open has already reset the view through OnInitialUpdate.
    host.invalidate();
}

void onFileSaveAs(CommandHost& host, const CommandRow&) {
    // askFileName passes over `givenFile`, so a file that arrived for reading is not written to
    // here.
    const auto path = host.askFileName(CommandHost::FileDialog::Save);
    if (path && saveDocumentAs(host.session(), *path))
        host.outcome.file = *path;
    else
        host.outcome.changedNothing = true;
}

void onFileSave(CommandHost& host, const CommandRow& row) {
    const std::string path = host.session().doc.GetPathName();
    // A document without a path turns Save into Save As, and that handler then fills the outcome.
    if (path.empty()) {
        onFileSaveAs(host, row);
        return;
    }
    if (saveDocumentAs(host.session(), path))
        host.outcome.file = path;
    else
        host.outcome.changedNothing = true;
}

void onImportPicture(CommandHost& host, const CommandRow&) {
    const auto path = host.fileName(CommandHost::FileDialog::Open);
    if (!path || !importPicture(host.session(), *path)) {
        host.outcome.changedNothing = true;
        return;
    }
    host.outcome.file = *path;
    host.invalidate();
}

void onExportPicture(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::Save);
    if (path && exportPicture(host.session(), *path))
        host.outcome.file = *path;
    else
        host.outcome.changedNothing = true;
}

void onRecentFile(CommandHost& host, const CommandRow& row) {
    Session& session = host.session();
    // ID_FILE_MRU_FILE3 gives 57618 - 57616 = 2, the third entry.
    const int index = row.id - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= session.recentFiles.size())
        return;
    // A copy, because a successful open adds to the list that holds the original.
    const std::string path = session.recentFiles.entries()[std::size_t(index)];
    // A file that can no longer be opened leaves the list.
    if (openDocument(session, path)) {
        host.outcome.file = path;
    } else {
        // A failed open has not touched the list, so `index` still names the same entry.
        session.recentFiles.remove(index);
        host.outcome.changedNothing = true;
    }
    host.invalidate();
}

void onAppExit(CommandHost& host, const CommandRow&) {
    host.exitApplication();
}
void onViewToolbar(CommandHost& host, const CommandRow&) {
    host.toggleToolbar();
}
void onViewStatusBar(CommandHost& host, const CommandRow&) {
    host.toggleStatusBar();
}
void onAppAbout(CommandHost& host, const CommandRow&) {
    host.showAbout();
}

// Zone commands. Select only flips the mode; it does not repaint.

void onSelect(CommandHost& host, const CommandRow&) {
    ViewState& view = host.session().view;
    // Flips between 0 and 1: 1 - 0 = 1 and 1 - 1 = 0. isChecked compares with 1, so no other value
    // may get in.
    view.selectMode = 1 - view.selectMode;
}

void onTakeSelection(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    if (!takeSelection(s)) {
        host.outcome.changedNothing = true;
        return;
    }
    // Written as the step that places it: its top-left in picture A.
    host.outcome.values = {double(s.doc.zones.selX), double(s.doc.zones.selY)};
}

void onCopyBtoC(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    // The gate has already checked, through the row's enable rule, that zone B holds a picture.
    s.doc.zones.copyBtoC(s.view.dcZoneC);
    host.invalidate();
}

void onCopyCtoB(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.copyCtoB(s.view.dcZoneB);
    host.invalidate();
}

// Volume configuration.

void onOpenConfigFile(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::OpenConfig);
    // The new transfer functions are drawn as graphs; zone C stays as it is.
    if (path && loadVolumeConfig(host.session(), *path)) {
        host.outcome.file = *path;
        host.invalidate();
    } else {
        host.outcome.changedNothing = true;
    }
}

// Renderer switches: flipped only, no repaint.

void onAbsorption(CommandHost& host, const CommandRow&) {
    ViewState& view = host.session().view;
    // Run copies the switch into its settings when it starts.
    view.absorptionOn = 1 - view.absorptionOn;
}
void onEmission(CommandHost& host, const CommandRow&) {
    ViewState& view = host.session().view;
    view.emissionOn = 1 - view.emissionOn;
}
