#pragma once

#include "filters/Parameters.h"

#include <QDialog>

#include <map>
#include <span>

class QLineEdit;
class QSlider;

// What a control of a dialog layout is.
enum class ControlKind {
    DefPushButton, // OK (id 1) accepts through the data exchange
    PushButton,    // Cancel (id 2) rejects
    GroupBox,      // frame = the rectangle, title on its top line
    Static,        // left-aligned label
    Edit,          // one-line edit box
    Radio,
    Trackbar, // horizontal, no tick marks
};

// One control: rectangle in dialog units. Written with designated
// initializers so a layout reads like its resource table, row for row.
struct DialogControl {
    ControlKind kind;
    int id = -1; // -1: no id (labels, group boxes)
    const char* text = "";
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogLayout {
    const char* caption;
    int width; // client size in dialog units
    int height;
    std::span<const DialogControl> controls;
};

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// A modal dialog built from a layout: every control at its rectangle in the
// dialog font's units, tab order as listed. A dialog class adds its own
// signal handling on top of the controls it finds by id.
class CLayoutDialog : public QDialog {
    Q_OBJECT
public:
    CLayoutDialog(const DialogLayout& layout, QWidget* parent);

    // The control of id, or nullptr.
    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;
    QSlider* Trackbar(int id) const;

    // The data exchange of a dialog whose values are integers in edit boxes:
    // values (remembered ones) are shown in the boxes editIds, in order; OK
    // reads them in that order with params' ranges, and the first refusal
    // shows its standard message and keeps the dialog open. True when it
    // ended with OK; values then hold the accepted numbers.
    bool AskIntegers(std::span<const int> editIds, ParamList params, std::span<int> values);

private:
    void OnOk();

    std::map<int, QWidget*> m_controls;
    std::span<const int> m_editIds;
    ParamList m_params;
    std::span<int> m_values;
};

// Data exchange of one edit box. Read: on a refusal the message goes to the
// program's message sink, the focus returns to the box with its text
// selected, and false is returned with value untouched.
void ShowIntInBox(QLineEdit* box, int value);
bool ReadIntFromBox(QLineEdit* box, const IntParam& param, int& value);
