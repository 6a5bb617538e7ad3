/*
 * Holds a Qt Test class that drives the program's window with synthetic mouse input and reads back
 * grabbed pixels. Positions are given in logical pixels, while grabbed images are indexed in
 * device pixels, so the factor passed to the constructor converts between the two. Each test
 * builds its own Program, but they share one temporary directory, which Qt Test hands to the
 * settings through initTestCase before the other slots run.
 */
#pragma once

// Checks that a scaled screen changes nothing but the number of device
// pixels: run by one test binary per scale factor.

#include "TestSupport.h"

#include "ui/CommandIds.h"

#include <cmath>

namespace testsupport {

class HiDpiChecks : public QObject {
    Q_OBJECT
public:
    // The factor is only the expected value and sets no scaling; screenIsScaled compares it with
    // the viewport's real ratio.
    explicit HiDpiChecks(double factor) : m_factor(factor) {}

private:
    double m_factor;
    QTemporaryDir m_dir;

    // Takes fractional positions so that one device pixel inside a logical pixel can be hit.
    void PressRelease(Program& p, QPointF logical) {
        QWidget* w = p.view().viewport();
        SendMouse(w, QEvent::MouseButtonPress, logical, Qt::LeftButton, Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, logical, Qt::LeftButton, Qt::NoButton);
    }

    // The device pixel whose centre lies in logical pixel (x, y).
    QPoint Device(int x, int y) const {
        // Adding 0.5 aims at the middle of the logical pixel: at factor 1.5, y = 16 gives 24.75,
        // hence device row 24.
        return {static_cast<int>(std::floor((x + 0.5) * m_factor)),
                static_cast<int>(std::floor((y + 0.5) * m_factor))};
    }

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    void screenIsScaled() {
        Program p;
        QCOMPARE(p.view().viewport()->devicePixelRatioF(), m_factor);
    }

    void clickSelectsTheSamePixels() {
        Program p;
        OpenPattern(p, m_dir, 700, 700);
        p.frame().RunCommand(cmd::kSelect);
        p.Click({116, 116});
        QCOMPARE(p.session().m_selRow, 25);
        QCOMPARE(p.session().m_selCol, 25);
        // Every device pixel of logical pixel (116, 116) gives the same window.
        for (int d = 0; d < static_cast<int>(std::ceil(m_factor)); ++d) {
            const double device = std::ceil(116 * m_factor) + d;
            // Rounding the factor up can give one step too many: at 1.1 the second step is 129,
            // past the limit of 128.7.
            if (device >= 117 * m_factor) {
                break;
            }
            PressRelease(p, QPointF(device / m_factor, device / m_factor));
            QCOMPARE(p.session().m_selRow, 25);
            QCOMPARE(p.session().m_selCol, 25);
        }
        // The pixel before it is another picture point.
        PressRelease(p, QPointF((std::ceil(116 * m_factor) - 1) / m_factor, 116.0));
        // At factor 1.5 the click is at 173 / 1.5 = 115.33, in logical pixel 115; y is unchanged,
        // so only the column is checked.
        QCOMPARE(p.session().m_selCol, 23);
    }

    void picturesAreScaledWithoutSmoothing() {
        Program p;
        OpenPattern(p, m_dir, 200, 100);
        p.frame().RunCommand(cmd::kSelect);
        p.Click({20, 20});
        p.frame().RunCommand(cmd::kSelect);
        const QImage img = p.Grab();
        QCOMPARE(img.width(),
                 static_cast<int>(std::lround(p.view().viewport()->width() * m_factor)));
        for (int row = 0; row < 100; row += 7) {
            for (int column = 0; column < 200; column += 9) {
                const QPoint d = Device(382 + column, 16 + row);
                QCOMPARE(RgbAt(img, d.x(), d.y()), Pattern(row, column));
            }
        }
        // No device pixel of the picture is a blend of two picture pixels.
        const int left = static_cast<int>(std::ceil(382 * m_factor));
        const int top = static_cast<int>(std::ceil(16 * m_factor));
        // Rounding the start up and the end down keeps partly covered edge pixels out: at 1.5,
        // rows 24 to 173.
        for (int dy = top; dy < static_cast<int>(116 * m_factor); ++dy) {
            for (int dx = left; dx < static_cast<int>(582 * m_factor); ++dx) {
                const int row = static_cast<int>(dy / m_factor) - 16;
                const int column = static_cast<int>(dx / m_factor) - 382;
                const Rgb c = RgbAt(img, dx, dy);
                bool found = false;
                // A neighbour within one row or column is accepted, since scaling may round either
                // way; a blended colour generally matches none.
                for (int i = std::max(0, row - 1); i <= std::min(99, row + 1) && !found; ++i) {
                    for (int j = std::max(0, column - 1); j <= std::min(199, column + 1); ++j) {
                        if (c == Pattern(i, j)) {
                            found = true;
                            break;
                        }
                    }
                }
                QVERIFY2(found, qPrintable(QStringLiteral("device %1,%2").arg(dx).arg(dy)));
            }
        }
        // The dotted frame keeps its two colours.
        for (int x = 15; x < 368; ++x) {
            const QPoint d = Device(x, 15);
            const Rgb c = RgbAt(img, d.x(), d.y());
            QVERIFY(c == (Rgb{128, 128, 128}) || c == (Rgb{255, 255, 255}));
        }
    }
};

} // namespace testsupport
