/*
 * Converts dialog units to pixels: the constructor measures the font once, and every conversion
 * scales by the two base sizes it leaves.
 */
#include "ui/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

// a * b / c rounded to the nearest integer.
int MulDivRound(int a, int b, int c) {
    const long long n = static_cast<long long>(a) * b;
    // Half of c is added away from zero, so negative products round like positive ones: 7 * 7 / 4
    // gives (49 + 2) / 4 = 12.
    return static_cast<int>(n >= 0 ? (n + c / 2) / c : (n - c / 2) / c);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // Average width over the 52 letters, rounded.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average width; adding 1 before halving rounds it: 338 gives 13,
    // then 7.
    m_baseWidth = (letters / 26 + 1) / 2;
    m_baseHeight = metrics.height();
}

int DialogUnits::X(int units) const {
    return MulDivRound(units, m_baseWidth, 4);
}

int DialogUnits::Y(int units) const {
    return MulDivRound(units, m_baseHeight, 8);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return {X(x), Y(y), X(width), Y(height)};
}

QSize DialogUnits::Size(int width, int height) const {
    return {X(width), Y(height)};
}

QFont DialogUnits::DialogFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}
