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

    // The open dialog of "Open config file": every file listed (no filter,
    // no default extension), starting on the program's own file; the file
    // must exist. True with its full path in `fileName` when confirmed.
    virtual bool PromptConfigFileName(QString& fileName, QWidget* parent);
};
