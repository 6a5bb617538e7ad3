#pragma once

#include <string>

struct Session;

// The "carry out" half of the commands: each takes its parameters, changes
// the session and returns; none shows a dialog or repaints (the caller
// repaints the view afterwards). Messages go through the message sink.

// File New: empty document titled "Untitled", zones B and C empty, select
// mode off.
void newDocument(Session& session);
// File Open of `path`. False when the file could not be read at all (after a
// message); the document is then unchanged. A refused format still counts as
// opened, as it does in the window: the document takes the file's name.
bool openDocument(Session& session, const std::string& path);
// Save As: writes picture C to `path`. False, with the file untouched, when
// zone C is empty or the file cannot be written (after a message).
bool saveDocumentAs(Session& session, const std::string& path);

void copyBtoC(Session& session);
void copyCtoB(Session& session);

void blackAndWhite(Session& session);
void negative(Session& session);
void deleteRCanal(Session& session);
void deleteGCanal(Session& session);
void deleteBCanal(Session& session);
void gammaCorrection(Session& session, double gamma);
void brightness(Session& session, int shift);
void contrast(Session& session, double factor);

void toggleSelectMode(Session& session);
void toggleAbsorption(Session& session);
void toggleEmission(Session& session);
