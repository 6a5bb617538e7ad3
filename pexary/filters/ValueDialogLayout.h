#pragma once

class QDialog;
class QLineEdit;
class QPushButton;

// Layout of a one-value parameter dialog, all in dialog units: a group box
// with a label and one edit box, and OK / Cancel buttons of 50 x 16.
struct ValueDialogLayout {
    int width;
    int height;
    const char* groupTitle;
    int groupX, groupY, groupWidth, groupHeight;
    const char* label;
    int labelX, labelY, labelWidth, labelHeight;
    int editX, editY, editWidth, editHeight;
    int okX, okY;
    int cancelX, cancelY;
};

struct ValueDialogControls {
    QLineEdit* edit;
    QPushButton* ok;
    QPushButton* cancel;
};

// Builds the controls of `layout` on `dialog`: caption "Dialog", the dialog
// font, fixed size. OK is the default button (Enter confirms) and closes
// through QDialog::accept, which the dialog overrides to validate; Cancel and
// Esc reject. The edit box takes any characters and scrolls horizontally.
ValueDialogControls buildValueDialog(QDialog* dialog, const ValueDialogLayout& layout);
