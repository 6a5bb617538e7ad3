#pragma once

#include "filters/ParamRange.h"

class QLineEdit;

// Data exchange between a dialog's edit boxes and its members. With `save`
// false the member is written into the box (always true). With `save` true
// the box is read: on success the member takes the value; a refused text
// shows the standard message through the program's message sink, puts the
// focus back in the box with its text selected and returns false, leaving
// the member alone, so the dialog stays open.
bool exchangeInt(QLineEdit* box, bool save, const IntParam& param, int& value);
bool exchangeReal(QLineEdit* box, bool save, const RealParam& param, double& value);
