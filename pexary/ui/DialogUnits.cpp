#include "ui/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c) {
    const long long product = (long long)a * b;
    const long long half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX_ = (letters + 26) / 52;
    baseY_ = metrics.ascent() + metrics.descent();
}

int DialogUnits::toPixelsX(int units) const {
    return mulDiv(units, baseX_, 4);
}

int DialogUnits::toPixelsY(int units) const {
    return mulDiv(units, baseY_, 8);
}

QRect DialogUnits::rect(int x, int y, int width, int height) const {
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(width), toPixelsY(height));
}

QSize DialogUnits::size(int width, int height) const {
    return QSize(toPixelsX(width), toPixelsY(height));
}

QFont dialogFont() {
    // Nearest first: the same face, its TrueType successor, then faces of
    // the same Helvetica-like cut, then whatever sans serif is there.
    static const char* const preferred[] = {
        "MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans",
        "Helvetica",     "DejaVu Sans",
    };
    // Installed families may carry their foundry: "Nimbus Sans [urw]".
    const QStringList installed = QFontDatabase::families();
    auto isInstalled = [&installed](const QString& family) {
        for (const QString& name : installed) {
            if (name.compare(family, Qt::CaseInsensitive) == 0 ||
                name.startsWith(family + QStringLiteral(" ["), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    for (const char* family : preferred) {
        if (isInstalled(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    }
    // 8 points at 96 dpi, rounded as the system rounds a point size: 11 px.
    font.setPixelSize(mulDiv(8, 96, 72));
    return font;
}
