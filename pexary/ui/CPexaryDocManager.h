#pragma once

#include <QString>

class QWidget;

// The document manager's file prompt, used for every open and save: one
// filter, "BMP files (*.bmp)", starting in the program's own folder, no
// proposed name and no default extension. Saving may name a new file;
// replacing an existing one asks first.
class CPexaryDocManager {
public:
    virtual ~CPexaryDocManager() = default;

    // Shows the open (openFileDialog) or save dialog. True with the chosen
    // full path in `fileName` when the user confirms.
    virtual bool DoPromptFileName(QString& fileName, bool openFileDialog, QWidget* parent);
};
