#pragma once

#include <string>

struct Session;

// The document commands, shared by their handlers, start-up and batch mode:
// each changes the session and returns; none shows a dialog or repaints.
// Messages go through the message sink.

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
// Open config file of `path`: reads and checks the whole file, then
// replaces the volume configuration and sets configLoaded. False, after a
// message, when the file cannot be opened or is refused; the configuration
// in force is then unchanged.
bool loadVolumeConfig(Session& session, const std::string& path);
