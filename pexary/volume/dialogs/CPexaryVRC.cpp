/*
 * Lays out a fixed dialog with three edit fields and moves their integers to and from nx, ny and
 * nz. The control table is compile-time data handed to the base class, and the exchange finds the
 * edits again by id, so 1004 to 1006 must agree in both places.
 */
#include "volume/dialogs/CPexaryVRC.h"

#include "ui/DataExchange.h"
#include "volume/VolumeParams.h"

#include <QLineEdit>

namespace {
using K = ControlKind;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::GroupBox, .text = "Volume rendering", .x = 7, .y = 7, .width = 104, .height = 88},
    {.kind = K::Static, .text = "nx", .x = 28, .y = 18, .width = 8, .height = 8},
    {.kind = K::Static, .text = "ny", .x = 28, .y = 36, .width = 8, .height = 8},
    {.kind = K::Static, .text = "nz", .x = 28, .y = 54, .width = 8, .height = 8},
    {.kind = K::Edit, .id = 1004, .x = 50, .y = 16, .width = 40, .height = 14},
    {.kind = K::Edit, .id = 1005, .x = 50, .y = 33, .width = 40, .height = 14},
    {.kind = K::Edit, .id = 1006, .x = 50, .y = 51, .width = 40, .height = 14},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 79, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 61, .y = 79, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 118, .height = 102, .controls = kControls};
} // namespace

// The base is built before nx, ny and nz get their defaults, so nothing it runs while constructing
// may read them.
CPexaryVRC::CPexaryVRC(QWidget* parent)
    : CPexaryDialog(kTemplate, parent), nx(kVoxelCountParam.defaultValue),
      ny(kVoxelCountParam.defaultValue), nz(kVoxelCountParam.defaultValue) {}

// A refused ny comes after nx has already been exchanged, and nz is then not touched.
bool CPexaryVRC::DoDataExchange(bool save) {
    // Checked in control order; the first refusal keeps the dialog open.
    return exchangeInt(control<QLineEdit>(1004), save, kVoxelCountParam, nx) &&
           exchangeInt(control<QLineEdit>(1005), save, kVoxelCountParam, ny) &&
           exchangeInt(control<QLineEdit>(1006), save, kVoxelCountParam, nz);
}
