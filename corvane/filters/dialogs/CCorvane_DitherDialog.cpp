/*
 * Lays out three labelled edit boxes with OK and Cancel as a constant table that the base class
 * receives whole. The box ids run 1004, 1002, 1003 from top to bottom, the order kEditIds repeats,
 * so an id changed here must change there too.
 */
#include "filters/dialogs/CCorvane_DitherDialog.h"

namespace {
using K = ControlKind;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::DefPushButton, .id = kIdOk, .text = "OK", .x = 105, .y = 7, .width = 50, .height = 14},
    {.kind = K::PushButton, .id = kIdCancel, .text = "Cancel", .x = 105, .y = 24, .width = 50, .height = 14},
    {.kind = K::Edit, .id = 1004, .x = 53, .y = 7, .width = 40, .height = 14},
    {.kind = K::Edit, .id = 1002, .x = 53, .y = 26, .width = 40, .height = 14},
    {.kind = K::Edit, .id = 1003, .x = 53, .y = 45, .width = 40, .height = 14},
    {.kind = K::Static, .text = "Red levels:", .x = 14, .y = 10, .width = 36, .height = 8},
    {.kind = K::Static, .text = "Green levels:", .x = 7, .y = 29, .width = 43, .height = 8},
    {.kind = K::Static, .text = "Blue levels:", .x = 13, .y = 48, .width = 37, .height = 8},
};
// clang-format on
constexpr DialogLayout kLayout{
    .caption = "Dithering Parameters", .width = 162, .height = 66, .controls = kControls};
} // namespace

// kLayout and kControls have static storage, so they outlive every dialog built from them.
CCorvane_DitherDialog::CCorvane_DitherDialog(QWidget* parent) : CLayoutDialog(kLayout, parent) {}
