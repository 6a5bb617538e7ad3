#pragma once

#include <QFont>
#include <QRect>

// Dialog layouts are given in dialog units of the dialog's font: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;

    // The dialog font: the system's user-interface font at 8 points.
    static QFont DialogFont();

private:
    int m_baseWidth;
    int m_baseHeight;
};
