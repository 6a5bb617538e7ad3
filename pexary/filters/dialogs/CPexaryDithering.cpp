/*
 * Lays out a dialog with three digits-only edit boxes and moves numbers between them and `values`.
 * The constructor gives all three the same default, and DoDataExchange passes each box to
 * exchangeInt together with the one parameter they share, kDitheringLevelsParam.
 */
#include "filters/dialogs/CPexaryDithering.h"

#include "filters/DitheringParams.h"
#include "ui/DataExchange.h"

#include <QLineEdit>

namespace {
using K = ControlKind;
// Box i has the id kFirstBox + i, so the ids in the table must stay consecutive and in the order
// of `values`: 1005 is values[1], green.
constexpr int kFirstBox = 1004;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::GroupBox, .text = "Dithering", .x = 7, .y = 7, .width = 101, .height = 83},
    {.kind = K::Static, .text = "Red", .x = 18, .y = 20, .width = 14, .height = 8},
    {.kind = K::Static, .text = "Green", .x = 12, .y = 39, .width = 20, .height = 8},
    {.kind = K::Static, .text = "Blue", .x = 17, .y = 57, .width = 15, .height = 8},
    {.kind = K::Edit, .id = 1004, .x = 47, .y = 17, .width = 40, .height = 14, .style = kDigitsOnly},
    {.kind = K::Edit, .id = 1005, .x = 47, .y = 36, .width = 40, .height = 14, .style = kDigitsOnly},
    {.kind = K::Edit, .id = 1006, .x = 47, .y = 55, .width = 40, .height = 14, .style = kDigitsOnly},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 74, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 58, .y = 74, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 115, .height = 97, .controls = kControls};
} // namespace

CPexaryDithering::CPexaryDithering(QWidget* parent) : CPexaryDialog(kTemplate, parent) {
    values.fill(kDitheringLevelsParam.defaultValue);
}

bool CPexaryDithering::DoDataExchange(bool save) {
    // A refusal at green (i = 1) returns at once, so blue is not visited in that pass.
    for (int i = 0; i < 3; ++i)
        if (!exchangeInt(control<QLineEdit>(kFirstBox + i), save, kDitheringLevelsParam,
                         values[std::size_t(i)]))
            return false;
    return true;
}
