#pragma once

#include "common/shell/Themes.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace TestSupport {

// The main window's style sheets of the selected theme on a host widget, with the theme's named
// values loaded first. For tests that link the common library.
inline bool applyThemeSheets(QWidget* host)
{
    loadThemeDefines(themeImagePath(QStringLiteral("theme.define")));
    QStringList sheets;
    for (const char* name : {"common.css", "theme.css", "dialog.css", "common_post.css"})
        sheets << themeImagePath(QString::fromLatin1(name));
    return applyStyleSheets(host, sheets);
}

// The distinct colours of a view's top left corner (40 x 40 pixels, 4 in), away from anything
// drawn in its middle. The view is grabbed whole: a sheet's background image is drawn by the
// view, under its viewport.
inline QSet<QRgb> cornerColours(QWidget* view)
{
    const QImage shot = view->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 4; y < 44; ++y)
        for (int x = 4; x < 44; ++x)
            colours.insert(shot.pixel(x, y) | 0xff000000u);
    return colours;
}

// The data table of the shipped themes by folder name, in the column "theme".
inline void addThemeRows()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("basic") << QStringLiteral("basic");
    QTest::newRow("darkgray") << QStringLiteral("darkgray");
}

// Relative luminance, 0 (black) to 1 (white), as the readability guidelines define it.
inline double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Contrast ratio of two colours, 1 to 21.
inline double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The commonest colour of the picture (its ground) and the colour that stands out most from it
// (the darkest or lightest glyph pixel); their contrast ratio.
inline double textContrast(const QImage& picture, QRgb* ground = nullptr)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(common, it.key()));
    if (ground)
        *ground = common;
    return best;
}

} // namespace TestSupport
