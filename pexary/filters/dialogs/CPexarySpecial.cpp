/*
 * Shows a five by five grid of small edit boxes and moves integers between them and `values`. The
 * constructor fills the whole matrix with one default, and DoDataExchange then walks the boxes,
 * the kSpecialFields entries and the values in step. The index is the only link between the three,
 * so the control table must hold a box for each index below kSpecialValueCount.
 */
#include "filters/dialogs/CPexarySpecial.h"

#include "ui/DataExchange.h"

#include <QLineEdit>

namespace {
using K = ControlKind;
// Ids must run without a gap in row order. Row 2, column 3 is value 5 * 2 + 3 = 13, which is box
// 1017 at x = 75, y = 56.
constexpr int kFirstBox = 1004;
// Five rows of five boxes: value i = 5 m + n sits in row m, column n.
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::Static, .text = "Input your matrix", .x = 38, .y = 12, .width = 52, .height = 8},
    {.kind = K::Edit, .id = 1004, .x = 17, .y = 25, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1005, .x = 37, .y = 25, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1006, .x = 55, .y = 25, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1007, .x = 75, .y = 25, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1008, .x = 93, .y = 25, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1009, .x = 17, .y = 41, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1010, .x = 37, .y = 41, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1011, .x = 55, .y = 41, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1012, .x = 75, .y = 41, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1013, .x = 93, .y = 41, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1014, .x = 17, .y = 56, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1015, .x = 37, .y = 56, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1016, .x = 55, .y = 56, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1017, .x = 75, .y = 56, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1018, .x = 93, .y = 56, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1019, .x = 17, .y = 72, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1020, .x = 37, .y = 72, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1021, .x = 55, .y = 72, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1022, .x = 75, .y = 72, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1023, .x = 93, .y = 72, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1024, .x = 17, .y = 87, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1025, .x = 37, .y = 87, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1026, .x = 55, .y = 87, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1027, .x = 75, .y = 87, .width = 15, .height = 12},
    {.kind = K::Edit, .id = 1028, .x = 93, .y = 87, .width = 15, .height = 12},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 107, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 68, .y = 107, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 125, .height = 130, .controls = kControls};
} // namespace

CPexarySpecial::CPexarySpecial(QWidget* parent) : CPexaryDialog(kTemplate, parent) {
    // Field 0 supplies the default for the whole matrix; a different default in another field
    // would have no effect here.
    values.fill(kSpecialFields[0].intRange.defaultValue);
}

// Box by box in id order; the first refusal stops the exchange.
bool CPexarySpecial::DoDataExchange(bool save) {
    // Each box is exchanged with the range of its own field. If box 1011 (i = 7) is refused, boxes
    // 1012 onwards are not visited and values[8] onwards keep what they held.
    for (int i = 0; i < kSpecialValueCount; ++i)
        if (!exchangeInt(control<QLineEdit>(kFirstBox + i), save, kSpecialFields[i].intRange,
                         values[std::size_t(i)]))
            return false;
    return true;
}
