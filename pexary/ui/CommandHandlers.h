#pragma once

class CommandHost;
struct CommandRow;

// The handlers of the action rows: files, zone copies, switches, frame
// services. Filter and job rows share the handlers of their kind,
// runFilterCommand and runJobCommand (ui/CommandTable.h).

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
// Takes the selection where the mouse released it or a step placed it into
// zone B; changes nothing while no picture is fitted.
void onTakeSelection(CommandHost& host, const CommandRow& row);
void onCopyBtoC(CommandHost& host, const CommandRow& row);
void onCopyCtoB(CommandHost& host, const CommandRow& row);

void onOpenConfigFile(CommandHost& host, const CommandRow& row);
void onAbsorption(CommandHost& host, const CommandRow& row);
void onEmission(CommandHost& host, const CommandRow& row);
