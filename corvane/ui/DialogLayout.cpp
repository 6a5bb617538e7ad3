/*
 * Builds a fixed-size dialog from a table of controls placed in dialog units, and lets it ask for
 * a command's integers. The constructor creates the widgets and files those with an id in
 * m_controls, where Control, Edit and Trackbar look them up. AskIntegers fills the edit boxes and
 * runs the dialog; OnOk checks the boxes and writes the values back only when it accepts them all.
 */
#include "ui/DialogLayout.h"

#include "store/MessageSink.h"
#include "ui/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <stdexcept>
#include <vector>

namespace {

// A group box drawn as the layout assumes: the frame fills the control's
// rectangle (its top line through the middle of the title), the title sits
// on that line. A QGroupBox puts its title above the frame instead, so the
// frame would start lower and run into the controls placed inside it.
class GroupFrame : public QWidget {
public:
    // The frame covers the area of the controls placed inside it, which are its siblings and not
    // its children, so clicks must pass through to them.
    GroupFrame(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int top = metrics.height() / 2;
        // An etched frame: a dark line with a light one inside it.
        const QRect frame(0, top, width() - 2, height() - top - 2);
        // drawRect with a thin pen reaches one pixel past the rectangle's size. In a 100 by 50
        // control with top 8 the dark frame ends at x 98 and y 48, and the light one, shifted by
        // one, at 99 and 49, the last pixels inside.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.translated(1, 1));
        // Leaves before the fill below, so an untitled frame keeps its top line unbroken.
        if (m_title.isEmpty()) {
            return;
        }
        // The title cuts the top line, with a little room on each side.
        const int indent = metrics.averageCharWidth();
        const QRect text(indent, 0, metrics.horizontalAdvance(m_title) + 2, metrics.height());
        painter.fillRect(text, palette().window());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(text.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }

private:
    QString m_title;
};

// The parent owns the new widget. A new ControlKind needs a case here, because the constructor
// uses the result without testing it for nullptr.
QWidget* MakeControl(const DialogControl& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, parent);
        button->setDefault(true);
        return button;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key
        // from the default button.
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::GroupBox:
        return new GroupFrame(text, parent);
    case ControlKind::Static: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::Edit:
        return new QLineEdit(text, parent);
    case ControlKind::Radio:
        return new QRadioButton(text, parent);
    case ControlKind::Trackbar: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setTickPosition(QSlider::NoTicks);
        return slider;
    }
    }
    return nullptr;
}

} // namespace

CLayoutDialog::CLayoutDialog(const DialogLayout& layout, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(layout.caption));
    // Set before the units are made: they are measured from this font, and the child widgets
    // inherit it, so text and rectangles keep in proportion.
    setFont(DialogUnits::DialogFont());
    const DialogUnits units(font());
    setFixedSize(units.Size(layout.width, layout.height));
    QWidget* previous = nullptr;
    for (const DialogControl& c : layout.controls) {
        QWidget* widget = MakeControl(c, this);
        widget->setGeometry(units.Rect(c.x, c.y, c.width, c.height));
        // An id of -1 marks a control that is not looked up later. If two controls share another
        // id, the later one replaces the earlier in m_controls.
        if (c.id != -1) {
            widget->setObjectName(QStringLiteral("control%1").arg(c.id));
            m_controls[c.id] = widget;
        }
        // The tab order follows the order of the layout, passing over widgets that take no focus,
        // such as labels and group frames.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous) {
                setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }
    if (auto* ok = qobject_cast<QPushButton*>(Control(kIdOk))) {
        connect(ok, &QPushButton::clicked, this, &CLayoutDialog::OnOk);
    }
    if (auto* cancel = qobject_cast<QPushButton*>(Control(kIdCancel))) {
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
}

QWidget* CLayoutDialog::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// nullptr when the id is unknown and also when the control is of another kind.
QLineEdit* CLayoutDialog::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

QSlider* CLayoutDialog::Trackbar(int id) const {
    return qobject_cast<QSlider*>(Control(id));
}

bool CLayoutDialog::AskIntegers(std::span<const int> editIds, ParamList params,
                                std::span<int> values) {
    if (editIds.size() != params.size() || values.size() != params.size()) {
        throw std::logic_error("dialog edit boxes do not match the command's parameters");
    }
    for (std::size_t i = 0; i < editIds.size(); ++i) {
        if (!Edit(editIds[i])) {
            throw std::logic_error("dialog has no edit box " + std::to_string(editIds[i]));
        }
        ShowIntInBox(Edit(editIds[i]), values[i]);
    }
    // These are views of the caller's arrays, not copies; OnOk uses them while exec runs, so the
    // arrays must outlive the dialog's run.
    m_editIds = editIds;
    m_params = params;
    m_values = values;
    return exec() == QDialog::Accepted;
}

// A refused box returns without accept, which keeps the dialog open. With "3" in the first box and
// a refused text in the second, the 3 stays in the local copy and is dropped.
void CLayoutDialog::OnOk() {
    // Read every box before storing any, so a refusal leaves values alone.
    std::vector<int> read(m_values.begin(), m_values.end());
    for (std::size_t i = 0; i < m_editIds.size(); ++i) {
        if (!ReadIntFromBox(Edit(m_editIds[i]), m_params[i], read[i])) {
            return;
        }
    }
    std::copy(read.begin(), read.end(), m_values.begin());
    accept();
}

void ShowIntInBox(QLineEdit* box, int value) {
    box->setText(QString::fromStdString(FormatIntText(value)));
}

// Returns false after showing why the text was refused, with the box focused and its text selected
// so that typing replaces it.
bool ReadIntFromBox(QLineEdit* box, const IntParam& param, int& value) {
    if (const auto refusal = CheckIntText(box->text().toStdString(), param, value)) {
        showMessage(*refusal, MessageIcon::Warning);
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}
