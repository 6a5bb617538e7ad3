/*
 * Keeps an edit box and a trackbar on the same threshold. Text changes reach OnThresholdChanged,
 * which may move the trackbar; position changes and paint events reach OnSliderDrawn, which may
 * rewrite the box. Each handler can trigger the other through Qt's signals, and the exchange ends
 * once both controls hold the same number.
 */
#include "filters/dialogs/CCorvane_EdgeDialog.h"

#include "filters/EdgeDetection.h"

#include <QEvent>
#include <QLineEdit>
#include <QSlider>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {
using K = ControlKind;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::DefPushButton, .id = kIdOk, .text = "OK", .x = 254, .y = 7, .width = 50, .height = 14},
    {.kind = K::PushButton, .id = kIdCancel, .text = "Cancel", .x = 254, .y = 24, .width = 50, .height = 14},
    {.kind = K::Edit, .id = CCorvane_EdgeDialog::kEditId, .x = 58, .y = 15, .width = 40, .height = 14},
    {.kind = K::Trackbar, .id = CCorvane_EdgeDialog::kSliderId, .x = 101, .y = 15, .width = 145, .height = 15},
    {.kind = K::Static, .text = "Edge treshold:", .x = 7, .y = 18, .width = 48, .height = 8},
};
// clang-format on
constexpr DialogLayout kLayout{
    .caption = "Edge Treshold", .width = 311, .height = 46, .controls = kControls};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// Leaves value untouched when it returns false. Unlike ParseIntText it stops at the first
// character that is no digit, so a half-edited box still yields a number.
bool GetEditInt(const QLineEdit* window, int& value) {
    const std::string text = window->text().toStdString();
    std::size_t k = 0;
    while (k < text.size() && IsBlank(text[k])) {
        ++k;
    }
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
        negative = text[k] == '-';
        ++k;
    }
    if (k == text.size() || text[k] < '0' || text[k] > '9') {
        return false;
    }
    // Stop growing just past the 32-bit range; the rest only saturates.
    constexpr std::int64_t kCeiling = std::int64_t{INT_MAX} + 2;
    std::int64_t magnitude = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        if (magnitude < kCeiling) {
            magnitude = magnitude * 10 + (text[k] - '0');
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    value = signedValue > INT_MAX   ? INT_MAX
            : signedValue < INT_MIN ? INT_MIN
                                    : static_cast<int>(signedValue);
    return true;
}

void SetEditInt(QLineEdit* window, int value) {
    window->setText(QString::fromStdString(FormatIntText(value)));
}

CCorvane_EdgeDialog::CCorvane_EdgeDialog(QWidget* parent)
    : CLayoutDialog(kLayout, parent), m_thresholdEdit(Edit(kEditId)),
      m_thresholdSlider(Trackbar(kSliderId)) {
    // The handlers use both pointers without checking them, so a layout that lacks either control
    // has to fail here.
    if (!m_thresholdEdit || !m_thresholdSlider) {
        throw std::logic_error("edge dialog without its edit box or trackbar");
    }
    // Set before AskIntegers writes the remembered value into the box, whose
    // change then carries it to the trackbar.
    m_thresholdSlider->setRange(kEdgeThresholdParams[0].min, kEdgeThresholdParams[0].max);
    connect(m_thresholdEdit, &QLineEdit::textChanged, this,
            &CCorvane_EdgeDialog::OnThresholdChanged);
    // A position change repaints the trackbar; syncing at once spares the box
    // waiting for that paint.
    connect(m_thresholdSlider, &QSlider::valueChanged, this, &CCorvane_EdgeDialog::OnSliderDrawn);
    // A repaint without a position change emits no valueChanged, so only this filter sees it. That
    // is how a box left empty or out of range gets the trackbar's position back.
    m_thresholdSlider->installEventFilter(this);
}

bool CCorvane_EdgeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_thresholdSlider && event->type() == QEvent::Paint) {
        OnSliderDrawn();
    }
    return CLayoutDialog::eventFilter(watched, event); // the trackbar draws as usual
}

void CCorvane_EdgeDialog::OnThresholdChanged() {
    int value = 0;
    // setValue would clamp a number out of range, and the valueChanged that follows a move would
    // overwrite the box while the user is still typing.
    if (GetEditInt(m_thresholdEdit, value) && value >= m_thresholdSlider->minimum() &&
        value <= m_thresholdSlider->maximum()) {
        m_thresholdSlider->setValue(value);
    }
}

void CCorvane_EdgeDialog::OnSliderDrawn() {
    int value = 0;
    // Numbers are compared, not texts: with the trackbar at 12, a box holding "012" or "12px"
    // stays as typed. Rewriting it at every paint would also disturb the cursor.
    if (GetEditInt(m_thresholdEdit, value) && value == m_thresholdSlider->value()) {
        return;
    }
    // This emits textChanged, whose handler sets the position the trackbar already has. QSlider
    // emits nothing for an unchanged value, so the loop stops.
    SetEditInt(m_thresholdEdit, m_thresholdSlider->value());
}
