#include "ui/DialogTemplate.h"

#include "ui/DialogUnits.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// A group box drawn the way dialog layouts assume: the frame runs along the
// control's rectangle and the title sits on its top line. (Qt's styles put
// the title above the frame, which pushes the frame down onto the controls
// the layout places near its bottom edge.) It is only a frame behind its
// siblings; the controls inside are children of the dialog.
class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int top = metrics.height() / 2;
        const QRect frame = rect().adjusted(0, top, -1, -1);
        // Etched: a dark line with a light one inside it.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, 0, 0));
        if (title().isEmpty())
            return;
        const int margin = metrics.averageCharWidth();
        const QRect text(margin, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(text, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(text, Qt::AlignCenter, title());
    }
};

QString textOf(const DialogControl& control) {
    return QString::fromUtf8(control.text);
}

} // namespace

std::map<int, QWidget*> buildDialog(QDialog* dialog, const DialogTemplate& layout) {
    const QFont font = dialogFont();
    const DialogUnits units(font);
    dialog->setFont(font);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    dialog->setFixedSize(units.size(layout.width, layout.height));

    std::map<int, QWidget*> byId;
    std::vector<QWidget*> frames;
    QWidget* previous = nullptr;
    for (const DialogControl& c : layout.controls) {
        const QRect rect = units.rect(c.x, c.y, c.width, c.height);
        QWidget* widget = nullptr;
        switch (c.kind) {
        case ControlKind::GroupBox:
            widget = new GroupFrame(textOf(c), dialog);
            frames.push_back(widget);
            break;
        case ControlKind::Static: {
            auto* label = new QLabel(textOf(c), dialog);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(dialog);
            edit->setObjectName(QStringLiteral("edit%1").arg(c.id));
            if (c.style & kDigitsOnly)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            widget = edit;
            break;
        }
        case ControlKind::RadioButton: {
            auto* radio = new QRadioButton(textOf(c), dialog);
            radio->setObjectName(QStringLiteral("radio%1").arg(c.id));
            radio->setAutoExclusive(false);
            widget = radio;
            break;
        }
        case ControlKind::Trackbar: {
            auto* slider = new QSlider(Qt::Horizontal, dialog);
            slider->setObjectName(QStringLiteral("trackbar%1").arg(c.id));
            slider->setTickPosition(QSlider::TicksBothSides);
            widget = slider;
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefButton: {
            auto* button = new QPushButton(textOf(c), dialog);
            button->setDefault(c.kind == ControlKind::DefButton);
            if (c.id == IDOK) {
                button->setObjectName(QStringLiteral("ok"));
                QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
            } else if (c.id == IDCANCEL) {
                button->setObjectName(QStringLiteral("cancel"));
                QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
            }
            widget = button;
            break;
        }
        }
        widget->setGeometry(rect);
        if (c.kind == ControlKind::Static && c.width > 0) {
            // The stand-in font runs a few pixels wider than the original,
            // which fit each text into its box; let a text run into the gap
            // after it rather than lose its last characters.
            QRect wider = rect;
            wider.setWidth(std::max(rect.width(), widget->sizeHint().width()));
            widget->setGeometry(wider);
        }
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            // Likewise beside a radio button's indicator: widened by what
            // its longest line lacks.
            radio->ensurePolished();
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const QRect room =
                radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            const int needed =
                radio->fontMetrics().size(Qt::TextShowMnemonic, radio->text()).width();
            if (room.width() < needed)
                radio->setGeometry(rect.adjusted(0, 0, needed - room.width(), 0));
        }
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
        if (c.id != 0)
            byId[c.id] = widget;
    }
    for (QWidget* frame : frames)
        frame->lower();
    return byId;
}
