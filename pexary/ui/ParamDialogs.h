#pragma once

#include "filters/ParamRange.h"
#include "filters/dialogs/CPexaryLevel.h"
#include "ui/CPexaryDialog.h"

#include <QWidget>

#include <cstddef>

// The dialogs a command row names to ask for its parameters. Each is opened
// with the values as they stand (the declared defaults) and, after OK, leaves
// the accepted ones in their places; false after Cancel. A command asking
// several dialogs chains them with askInTurn, and Cancel in any cancels.

// A one-value dialog of type Dialog for values[Index].
template <class Dialog, std::size_t Index = 0> bool askValue(QWidget* parent, ParamValues& values) {
    Dialog dlg(parent);
    dlg.value = decltype(dlg.value)(values.at(Index));
    if (dlg.DoModal() != IDOK)
        return false;
    values[Index] = dlg.value;
    return true;
}

// A dialog of type Dialog whose `values` stand for values[First] onward.
template <class Dialog, std::size_t First = 0>
bool askValues(QWidget* parent, ParamValues& values) {
    Dialog dlg(parent);
    for (std::size_t i = 0; i < dlg.values.size(); ++i)
        dlg.values[i] = int(values.at(First + i));
    if (dlg.DoModal() != IDOK)
        return false;
    for (std::size_t i = 0; i < dlg.values.size(); ++i)
        values[First + i] = dlg.values[i];
    return true;
}

// The level dialog, checked with the command's own level declaration.
template <const IntParam& Level> bool askLevel(QWidget* parent, ParamValues& values) {
    CPexaryLevel dlg(Level, parent);
    dlg.value = int(values.at(0));
    if (dlg.DoModal() != IDOK)
        return false;
    values[0] = dlg.value;
    return true;
}

// The volume's size dialog: three voxel counts.
bool askVoxelCounts(QWidget* parent, ParamValues& values);

using ParamDialogFn = bool (*)(QWidget*, ParamValues&);
template <ParamDialogFn... Dialogs> bool askInTurn(QWidget* parent, ParamValues& values) {
    return (Dialogs(parent, values) && ...);
}
