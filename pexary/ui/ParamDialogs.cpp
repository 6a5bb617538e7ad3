/*
 * Passes three counts through a dialog as ints and back as doubles; without IDOK they stay
 * unchanged.
 */
#include "ui/ParamDialogs.h"

#include "volume/dialogs/CPexaryVRC.h"

bool askVoxelCounts(QWidget* parent, ParamValues& values) {
    CPexaryVRC dlg(parent);
    dlg.nx = int(values.at(0));
    dlg.ny = int(values.at(1));
    dlg.nz = int(values.at(2));
    if (dlg.DoModal() != IDOK)
        return false;
    values = {double(dlg.nx), double(dlg.ny), double(dlg.nz)};
    return true;
}
