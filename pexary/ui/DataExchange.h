#pragma once

#include "filters/ParamRange.h"

class QLineEdit;

// Data exchange between a dialog's edit boxes and its members. The "show"
// half runs when a dialog opens; the "read" half runs on OK and, when the
// text is refused, shows the standard message through the program's message
// sink, puts the focus back in the box with its text selected and returns
// false, so the dialog stays open.

void showIntInBox(QLineEdit* box, int value);
void showRealInBox(QLineEdit* box, double value);

// On success stores the value and returns true; `value` is left alone
// otherwise.
bool readIntFromBox(QLineEdit* box, const IntParam& param, int& value);
bool readRealFromBox(QLineEdit* box, const RealParam& param, double& value);
