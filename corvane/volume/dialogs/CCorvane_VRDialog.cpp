/*
 * Describes the layer-count dialog as a constant table of controls, wraps it with a title and size
 * in kLayout, and leaves the rest to the CLayoutDialog base.
 */
#include "volume/dialogs/CCorvane_VRDialog.h"

namespace {

using K = ControlKind;

// The edit ids must stay equal to kLayerEdits in the header, X, Y, Z from top to bottom. Each
// label starts 3 units below its box (10 against 7).
constexpr DialogControl kControls[] = {
    // clang-format off
    {.kind = K::DefPushButton, .id = kIdOk,     .text = "OK",        .x = 98, .y = 7,  .width = 50, .height = 14},
    {.kind = K::PushButton,    .id = kIdCancel, .text = "Cancel",    .x = 98, .y = 24, .width = 50, .height = 14},
    {.kind = K::Edit,          .id = 1006,                           .x = 45, .y = 7,  .width = 40, .height = 14},
    {.kind = K::Edit,          .id = 1007,                           .x = 45, .y = 26, .width = 40, .height = 14},
    {.kind = K::Edit,          .id = 1008,                           .x = 45, .y = 45, .width = 40, .height = 14},
    {.kind = K::Static,                         .text = "X layers:", .x = 7,  .y = 10, .width = 29, .height = 8},
    {.kind = K::Static,                         .text = "Y layers:", .x = 7,  .y = 29, .width = 29, .height = 8},
    {.kind = K::Static,                         .text = "Z layers:", .x = 7,  .y = 48, .width = 29, .height = 8},
    // clang-format on
};

} // namespace

// The size leaves a margin of 7 at the right (98 + 50 + 7 = 155) and below (45 + 14 + 7 = 66).
const DialogLayout CCorvane_VRDialog::kLayout{"Volumetric Rendering Parameters", 155, 66,
                                              kControls};

CCorvane_VRDialog::CCorvane_VRDialog(QWidget* parent) : CLayoutDialog(kLayout, parent) {}
