#include "ui/CommandHandlers.h"

#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/Session.h"

// File commands.

void onFileNew(CommandHost& host, int) {
    newDocument(host.session());
    host.invalidate();
}

void onFileOpen(CommandHost& host, int) {
    const auto path = host.askFileName(CommandHost::FileDialog::Open);
    if (!path)
        return;
    openDocument(host.session(), *path);
    host.invalidate();
}

void onFileSaveAs(CommandHost& host, int) {
    const auto path = host.askFileName(CommandHost::FileDialog::Save);
    if (!path)
        return;
    saveDocumentAs(host.session(), *path);
}

void onFileSave(CommandHost& host, int id) {
    const std::string path = host.session().doc.GetPathName();
    if (path.empty()) {
        onFileSaveAs(host, id);
        return;
    }
    saveDocumentAs(host.session(), path);
}

void onRecentFile(CommandHost& host, int id) {
    Session& session = host.session();
    const int index = id - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= session.recentFiles.size())
        return;
    const std::string path = session.recentFiles.entries()[std::size_t(index)];
    // A file that can no longer be opened leaves the list.
    if (!openDocument(session, path))
        session.recentFiles.remove(index);
    host.invalidate();
}

void onAppExit(CommandHost& host, int) {
    host.exitApplication();
}
void onViewToolbar(CommandHost& host, int) {
    host.toggleToolbar();
}
void onViewStatusBar(CommandHost& host, int) {
    host.toggleStatusBar();
}
void onAppAbout(CommandHost& host, int) {
    host.showAbout();
}

// Zone commands. Select only flips the mode; it does not repaint.

void onSelect(CommandHost& host, int) {
    toggleSelectMode(host.session());
}

void onCopyBtoC(CommandHost& host, int) {
    copyBtoC(host.session());
    host.invalidate();
}

void onCopyCtoB(CommandHost& host, int) {
    copyCtoB(host.session());
    host.invalidate();
}

// Channel operations: zone B in, zone C out.

void onBlackAndWhite(CommandHost& host, int) {
    blackAndWhite(host.session());
    host.invalidate();
}

void onNegative(CommandHost& host, int) {
    negative(host.session());
    host.invalidate();
}

void onDeleteRCanal(CommandHost& host, int) {
    deleteRCanal(host.session());
    host.invalidate();
}

void onDeleteGCanal(CommandHost& host, int) {
    deleteGCanal(host.session());
    host.invalidate();
}

void onDeleteBCanal(CommandHost& host, int) {
    deleteBCanal(host.session());
    host.invalidate();
}

void onGammaCorrection(CommandHost& host, int) {
    const auto gamma = host.askGamma();
    if (!gamma)
        return;
    gammaCorrection(host.session(), *gamma);
    host.invalidate();
}

void onBrightness(CommandHost& host, int) {
    const auto shift = host.askBrightness();
    if (!shift)
        return;
    brightness(host.session(), *shift);
    host.invalidate();
}

void onContrast(CommandHost& host, int) {
    const auto factor = host.askContrast();
    if (!factor)
        return;
    contrast(host.session(), *factor);
    host.invalidate();
}

// Commands whose operations are wired here as they are built. Each follows
// the same shape as the channel operations: gather the parameters through
// the host (none for Zoom, Watercolor, Sharpness and the embosses), carry
// the operation out on zone B into zone C, then host.invalidate().

void onZoom(CommandHost&, int) {}
void onWatercolor(CommandHost&, int) {}
void onBlur(CommandHost&, int) {}               // kernel from CPexaryBlur
void onSharpness(CommandHost&, int) {}          // fixed kernel
void onSpecial(CommandHost&, int) {}            // 5 x 5 matrix from CPexarySpecial
void onThresholdDithering(CommandHost&, int) {} // levels from CPexaryDithering
void onOrderedDithering(CommandHost&, int) {}   // CPexaryDithering, then CPexaryMat
void onFloydSteinberg(CommandHost&, int) {}     // levels from CPexaryDithering
void onEmboss1(CommandHost&, int) {}
void onEmboss2(CommandHost&, int) {}
void onMatrixEdges(CommandHost&, int) {}    // level from CPexaryLevel
void onRobertsEdges(CommandHost&, int) {}   // level from CPexaryLevel
void onSobelEdges(CommandHost&, int) {}     // level from CPexaryLevel
void onOpenConfigFile(CommandHost&, int) {} // loads the volume configuration
void onRun(CommandHost&, int) {}            // layer counts from CPexaryVRC, then render

// Renderer switches: flipped only, no repaint.

void onAbsorption(CommandHost& host, int) {
    toggleAbsorption(host.session());
}
void onEmission(CommandHost& host, int) {
    toggleEmission(host.session());
}
