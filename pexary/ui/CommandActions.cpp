#include "ui/CommandActions.h"

#include "ui/Session.h"

void newDocument(Session& session) {
    if (!session.doc.OnNewDocument())
        return;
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

void copyBtoC(Session& session) {
    session.doc.zones.copyBtoC(session.view.dcZoneC);
}
void copyCtoB(Session& session) {
    session.doc.zones.copyCtoB(session.view.dcZoneB);
}

void blackAndWhite(Session& session) {
    session.doc.zones.BlackAndWhite(session.view.dcZoneC);
}
void negative(Session& session) {
    session.doc.zones.Negative(session.view.dcZoneC);
}
void deleteRCanal(Session& session) {
    session.doc.zones.DeleteRCanal(session.view.dcZoneC);
}
void deleteGCanal(Session& session) {
    session.doc.zones.DeleteGCanal(session.view.dcZoneC);
}
void deleteBCanal(Session& session) {
    session.doc.zones.DeleteBCanal(session.view.dcZoneC);
}

void gammaCorrection(Session& session, double gamma) {
    session.doc.zones.GammaCorrection(gamma, session.view.dcZoneC);
}

void brightness(Session& session, int shift) {
    session.doc.zones.Brightness(shift, session.view.dcZoneC);
}

void contrast(Session& session, double factor) {
    session.doc.zones.Contrast(factor, session.view.dcZoneC);
}

void toggleSelectMode(Session& session) {
    session.view.selectMode = 1 - session.view.selectMode;
}
void toggleAbsorption(Session& session) {
    session.view.absorptionOn = 1 - session.view.absorptionOn;
}
void toggleEmission(Session& session) {
    session.view.emissionOn = 1 - session.view.emissionOn;
}
