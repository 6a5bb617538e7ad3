#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Dialog layouts are given in dialog units, which scale with the dialog
// font: a horizontal unit is a quarter of the font's average character width,
// a vertical unit an eighth of its height.
class DialogUnits {
public:
    // Base units of `font`: the average width of the 52 letters A-Z, a-z
    // (rounded) and the character height (ascent + descent).
    explicit DialogUnits(const QFont& font);

    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }

    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect rect(int x, int y, int width, int height) const;
    QSize size(int width, int height) const;

private:
    int baseX_;
    int baseY_;
};

// The dialogs' font: "MS Sans Serif" 8 where it exists, otherwise the
// nearest sans-serif family installed, at the pixel height 8 points have on
// a 96-dpi screen (11). Geometry stays in logical pixels at any screen
// scaling.
QFont dialogFont();
