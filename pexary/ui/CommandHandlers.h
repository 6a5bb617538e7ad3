#pragma once

class CommandHost;
struct CommandRow;

// Command handlers: each gathers its parameters through the host (a dialog
// in the window), calls one operation on the host's session and asks for a
// repaint. The command table routes every built command to one of them.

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

void onBlackAndWhite(CommandHost& host, const CommandRow& row);
void onNegative(CommandHost& host, const CommandRow& row);
void onDeleteRCanal(CommandHost& host, const CommandRow& row);
void onDeleteGCanal(CommandHost& host, const CommandRow& row);
void onDeleteBCanal(CommandHost& host, const CommandRow& row);
void onGammaCorrection(CommandHost& host, const CommandRow& row);
void onBrightness(CommandHost& host, const CommandRow& row);
void onContrast(CommandHost& host, const CommandRow& row);

void onBlur(CommandHost& host, const CommandRow& row);
void onSharpness(CommandHost& host, const CommandRow& row);
void onSpecial(CommandHost& host, const CommandRow& row);
void onEmboss1(CommandHost& host, const CommandRow& row);
void onEmboss2(CommandHost& host, const CommandRow& row);
void onThresholdDithering(CommandHost& host, const CommandRow& row);
void onOrderedDithering(CommandHost& host, const CommandRow& row);
void onFloydSteinberg(CommandHost& host, const CommandRow& row);
void onMatrixEdges(CommandHost& host, const CommandRow& row);
void onRobertsEdges(CommandHost& host, const CommandRow& row);
void onSobelEdges(CommandHost& host, const CommandRow& row);
void onWatercolor(CommandHost& host, const CommandRow& row);
void onZoom(CommandHost& host, const CommandRow& row);

void onOpenConfigFile(CommandHost& host, const CommandRow& row);
void onRun(CommandHost& host, const CommandRow& row);
void onAbsorption(CommandHost& host, const CommandRow& row);
void onEmission(CommandHost& host, const CommandRow& row);
