#pragma once

#include "store/Document.h"

#include <string>

class CommandHost;
struct Session;

// The document commands, shared by their handlers, start-up and batch mode:
// each changes the session and returns; none shows a dialog or repaints.
// Messages go through the message sink.

// File New: empty document titled "Untitled", zones B and C empty, select
// mode off.
void newDocument(Session& session);
// File Open of `path`. Refused (a format the reader does not take) and
// unreadable end after a message with the document's picture and name as
// they were, so that Save never writes over the file that failed; only an
// opened file enters the recent-file list. The view's
// initial update runs after every open that read the file.
OpenStatus openPictureFile(Session& session, const std::string& path);
// openPictureFile, true when the picture was opened.
bool openDocument(Session& session, const std::string& path);
// A file dropped onto the window: a .bmp file is opened; one that Open
// refuses but the import reads (an 8-bit or 32-bit BMP) is imported instead,
// with the import's message if that fails too; any other file is imported.
// Both go through the command gate, which records what arrived.
void openDroppedFile(CommandHost& host, const std::string& path);
// Save As: writes picture C to `path`. False, with the file untouched, when
// zone C is empty or the file cannot be written (after a message).
bool saveDocumentAs(Session& session, const std::string& path);
// Open config file of `path`: reads and checks the whole file, then
// replaces the volume configuration and sets configLoaded. False, after a
// message, when the file cannot be opened or is refused; the configuration
// in force is then unchanged.
bool loadVolumeConfig(Session& session, const std::string& path);
