#pragma once

class CommandHost;

// Command handlers: each gathers its parameters through the host (a dialog
// in the window), carries the command out on the host's session and asks for
// a repaint. The command table routes every command to one of them.

void onFileNew(CommandHost& host, int id);
void onFileOpen(CommandHost& host, int id);
void onFileSave(CommandHost& host, int id);
void onFileSaveAs(CommandHost& host, int id);
void onRecentFile(CommandHost& host, int id);
void onAppExit(CommandHost& host, int id);
void onViewToolbar(CommandHost& host, int id);
void onViewStatusBar(CommandHost& host, int id);
void onAppAbout(CommandHost& host, int id);

void onSelect(CommandHost& host, int id);
void onCopyBtoC(CommandHost& host, int id);
void onCopyCtoB(CommandHost& host, int id);

void onBlackAndWhite(CommandHost& host, int id);
void onNegative(CommandHost& host, int id);
void onDeleteRCanal(CommandHost& host, int id);
void onDeleteGCanal(CommandHost& host, int id);
void onDeleteBCanal(CommandHost& host, int id);
void onGammaCorrection(CommandHost& host, int id);
void onBrightness(CommandHost& host, int id);
void onContrast(CommandHost& host, int id);

void onZoom(CommandHost& host, int id);
void onWatercolor(CommandHost& host, int id);
void onBlur(CommandHost& host, int id);
void onSharpness(CommandHost& host, int id);
void onSpecial(CommandHost& host, int id);
void onThresholdDithering(CommandHost& host, int id);
void onOrderedDithering(CommandHost& host, int id);
void onFloydSteinberg(CommandHost& host, int id);
void onEmboss1(CommandHost& host, int id);
void onEmboss2(CommandHost& host, int id);
void onMatrixEdges(CommandHost& host, int id);
void onRobertsEdges(CommandHost& host, int id);
void onSobelEdges(CommandHost& host, int id);

void onOpenConfigFile(CommandHost& host, int id);
void onAbsorption(CommandHost& host, int id);
void onEmission(CommandHost& host, int id);
void onRun(CommandHost& host, int id);
