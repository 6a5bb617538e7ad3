#pragma once

#include "ui/DialogLayout.h"

#include <array>

class QLineEdit;
class QSlider;

// "Edge Treshold" (dialog 129): the threshold of both edge detectors, in an
// edit box and a trackbar that follow each other. A number typed into the
// box moves the trackbar when it is in range; whenever the trackbar paints
// (also after its position changed), a box that does not read as its
// position is rewritten with it.
class CCorvane_EdgeDialog : public CLayoutDialog {
    Q_OBJECT
public:
    explicit CCorvane_EdgeDialog(QWidget* parent = nullptr);

    static constexpr int kEditId = 1000;
    static constexpr int kSliderId = 1005;
    // The box OK reads, for kEdgeThresholdParams.
    static constexpr std::array kEditIds{kEditId};

    QLineEdit* ThresholdEdit() const { return m_thresholdEdit; }
    QSlider* ThresholdSlider() const { return m_thresholdSlider; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnThresholdChanged();
    void OnSliderDrawn();

    QLineEdit* m_thresholdEdit;
    QSlider* m_thresholdSlider;
};

// The box's text scanned as "%d" does: leading blanks, an optional sign,
// digits, anything after them ignored ("12px" reads 12). False when no digit
// comes first. A number beyond 32 bits saturates.
bool GetEditInt(const QLineEdit* window, int& value);
// Sets the box's text to value in decimal (C locale).
void SetEditInt(QLineEdit* window, int value);
