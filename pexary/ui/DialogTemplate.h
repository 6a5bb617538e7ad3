#pragma once

#include <map>
#include <span>

class QDialog;
class QWidget;

// A dialog written as a table: its size and one row per control, all in
// dialog units, in the order of the dialog's template. Rows are written with
// designated initializers so they read like the template they come from.

enum class ControlKind {
    GroupBox,    // a frame with a title; the frame is the control's rectangle
    Static,      // text; "\n" breaks lines
    Edit,        // an edit box with auto horizontal scroll
    RadioButton, // a plain radio button: the dialog sets its check; "\n" breaks lines
    Trackbar,    // horizontal, tick marks on both sides
    Button,      // a push button; id 1 is OK (accept), id 2 Cancel (reject)
    DefButton,   // the default push button (Enter presses it)
};

// Edit box styles.
inline constexpr unsigned kDigitsOnly = 1; // typing takes digits only

// Control ids of the two standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

struct DialogControl {
    ControlKind kind;
    int id = 0; // 0 for group boxes and texts nobody refers to
    const char* text = "";
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    unsigned style = 0;
};

struct DialogTemplate {
    int width;
    int height;
    std::span<const DialogControl> controls;
};

// Makes the controls of `layout` on `dialog` (caption "Dialog", the dialog
// font, fixed size), in table order, which is also the tab order. Returns
// the controls that have an id. Controls are named after their kind and id
// ("edit1004", "radio1000", "trackbar1009"); OK and Cancel are "ok" and
// "cancel".
std::map<int, QWidget*> buildDialog(QDialog* dialog, const DialogTemplate& layout);
