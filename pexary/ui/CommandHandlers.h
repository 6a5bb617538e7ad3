#pragma once

class CommandHost;
struct CommandRow;

// Command handlers. Picture commands all go through runZoneCommand, which
// takes the operation from the row, and long commands (the render) through
// runJobCommand, which takes the job from the row; the rest (files, zone
// copies, switches, frame services) have their own.

void onFileNew(CommandHost& host, const CommandRow& row);
void onFileOpen(CommandHost& host, const CommandRow& row);
void onFileSave(CommandHost& host, const CommandRow& row);
void onFileSaveAs(CommandHost& host, const CommandRow& row);
void onRecentFile(CommandHost& host, const CommandRow& row);
// Pictures in the toolkit's formats, read into picture A and written from
// picture C (ui/PictureFiles.h).
void onImportPicture(CommandHost& host, const CommandRow& row);
void onExportPicture(CommandHost& host, const CommandRow& row);
void onAppExit(CommandHost& host, const CommandRow& row);
void onViewToolbar(CommandHost& host, const CommandRow& row);
void onViewStatusBar(CommandHost& host, const CommandRow& row);
void onAppAbout(CommandHost& host, const CommandRow& row);

void onSelect(CommandHost& host, const CommandRow& row);
void onCopyBtoC(CommandHost& host, const CommandRow& row);
void onCopyCtoB(CommandHost& host, const CommandRow& row);

// Runs row.operation with the parameters the host asked for.
void runZoneCommand(CommandHost& host, const CommandRow& row);
// Runs row.job with the parameters the host asked for, under the host's
// progress.
void runJobCommand(CommandHost& host, const CommandRow& row);

void onOpenConfigFile(CommandHost& host, const CommandRow& row);
void onAbsorption(CommandHost& host, const CommandRow& row);
void onEmission(CommandHost& host, const CommandRow& row);
