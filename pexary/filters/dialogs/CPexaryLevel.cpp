#include "filters/dialogs/CPexaryLevel.h"

#include "filters/EdgeParams.h"
#include "ui/DataExchange.h"

#include <QEvent>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

namespace {
using K = ControlKind;
constexpr int kBox = 1004;
constexpr int kTrackbar = 1009;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::GroupBox, .text = "Level", .x = 7, .y = 7, .width = 268, .height = 57},
    {.kind = K::Trackbar, .id = 1009, .x = 7, .y = 17, .width = 224, .height = 29},
    {.kind = K::Edit, .id = 1004, .x = 235, .y = 23, .width = 40, .height = 14, .style = kDigitsOnly},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 48, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 225, .y = 48, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 282, .height = 71, .controls = kControls};
} // namespace

CPexaryLevel::CPexaryLevel(const IntParam& param, QWidget* parent)
    : CPexaryDialog(kTemplate, parent), value(param.defaultValue), param_(param) {
    // Every user action on the trackbar (drag, keys, clicks beside the
    // thumb, wheel) counts as a scroll; setting its position from the
    // program does not.
    connect(control<QSlider>(kTrackbar), &QSlider::actionTriggered, this,
            &CPexaryLevel::onTrackbarScrolled);
    control<QLineEdit>(kBox)->installEventFilter(this);
}

void CPexaryLevel::OnInitDialog() {
    closing_ = false;
    CPexaryDialog::OnInitDialog();
    QSlider* trackbar = control<QSlider>(kTrackbar);
    trackbar->setRange(kLevelTrackbarMin, kLevelTrackbarMax);
    trackbar->setTickInterval(kLevelTickFrequency);
    trackbar->setValue(value);
}

// OK reads the box again with no range check: when OK comes by Enter the box
// still has the focus and was never clamped, so 0 or 900 is used as typed.
bool CPexaryLevel::DoDataExchange(bool save) {
    return exchangeInt(control<QLineEdit>(kBox), save, param_, value);
}

bool CPexaryLevel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == control<QLineEdit>(kBox) && !closing_)
        onEditLostFocus();
    return CPexaryDialog::eventFilter(watched, event);
}

// The box also loses the focus as the dialog goes away; that must not clamp
// a level just typed and confirmed with Enter.
void CPexaryLevel::done(int result) {
    closing_ = true;
    CPexaryDialog::done(result);
}

void CPexaryLevel::onTrackbarScrolled() {
    // The action has moved the thumb; the value follows after this signal.
    value = control<QSlider>(kTrackbar)->sliderPosition();
    control<QLineEdit>(kBox)->setText(QString::number(value));
}

void CPexaryLevel::onEditLostFocus() {
    QLineEdit* box = control<QLineEdit>(kBox);
    const int typed = leadingIntText(box->text().toStdString());
    value = std::clamp(typed, kLevelTrackbarMin, kLevelTrackbarMax);
    // The text is rewritten only when the clamp changed the number.
    if (value != typed)
        box->setText(QString::number(value));
    control<QSlider>(kTrackbar)->setValue(value);
}
