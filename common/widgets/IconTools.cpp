/*
 * Supplies icon buttons with state colours and images from the theme, and adjusts hover state and
 * tool tips. loadIconColorDefines fills one process-wide table, from which iconColorTable derives
 * and caches eight colours per set; new definitions must come in through the loader, since it also
 * drops the cache.
 */
#include "common/widgets/IconTools.h"

#include "common/shell/LangTable.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QApplication>
#include <QHash>
#include <QImageReader>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace {
CoLanguage::LangTable& defines()
{
    static CoLanguage::LangTable table;
    return table;
}

QHash<QString, QVector<QRgb>>& colorSetCache()
{
    static QHash<QString, QVector<QRgb>> cache;
    return cache;
}

// The order matters: entries 5 to 7 fall back to the entry four places before, so 5 takes 1, 6
// takes 2 and 7 takes 3.
const char* const ColorKeys[8] = {"ICO_NOR_COLOR", "ICO_HOV_COLOR", "ICO_PRE_COLOR", "ICO_DIS_COLOR",
                                  "ICO_SEL_COLOR", "ICO_SEL_HOV_COLOR", "ICO_SEL_PRE_COLOR", "ICO_SEL_DIS_COLOR"};
}

const CoLanguage::LangTable& iconColorDefines()
{
    return defines();
}

bool loadIconColorDefines(const QString& path)
{
    colorSetCache().clear();
    CoLanguage::LangTable& table = defines();
    table.load(path, false);
    table.stripComments();
    table.applyPlatformVariants();
    table.resolveReferences();
    return table.isEmpty();
}

QVector<QRgb> iconColorTable(const QString& colorSet)
{
    auto& cache = colorSetCache();
    const auto it = cache.constFind(colorSet);
    if (it != cache.cend())
        return it.value();

    // Opaque magenta stays for a colour that is unreadable or not fully opaque, such as
    // "#80FFFFFF".
    QVector<QRgb> colors(8, 0xFFFF00FFu);
    for (int i = 0; i < 8; ++i) {
        QString key = QString::fromLatin1(ColorKeys[i]);
        if (!colorSet.isEmpty())
            key = colorSet + QLatin1Char('_') + key;
        const QString text = defines().value(key);
        // The first five keys have no fallback and stay magenta when empty. A later key falls back
        // only when its text is empty; a bad value there stays magenta too.
        if (i < 5 || !text.isEmpty()) {
            const QColor color(text.trimmed());
            if (color.isValid() && color.alpha() == 255)
                colors[i] = color.rgba();
        } else {
            colors[i] = colors[i - 4];
        }
    }
    cache.insert(colorSet, colors);
    return colors;
}

QImage loadThemeIconImage(const QString& name)
{
    const QString icoName = name + QStringLiteral("_ico.png");
    if (ResourcePicture::size(themeFilePath(icoName)).isValid())
        return ResourcePicture::image(themeImagePath(icoName)).convertToFormat(QImage::Format_ARGB32);
    return ResourcePicture::image(themeImagePath(name + QStringLiteral("_nor.png")));
}

void tintImage(QImage& image, const QColor& color)
{
    if (image.isNull())
        return;
    // Unpremultiplied pixels let the colour be swapped without scaling it by alpha: 0x80123456
    // tinted with 0x00CCFF becomes 0x8000CCFF.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = color.rgb() & 0x00FFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                line[x] = (line[x] & 0xFF000000u) | rgb;
        }
    }
}

void clearHoverState(QWidget* widget)
{
    if (!widget)
        return;
    // Qt's styles take the hover state from this attribute, and the Leave event that would clear
    // it may not come while a popup is open.
    widget->setAttribute(Qt::WA_UnderMouse, false);
    widget->update();
}

void showWidgetToolTip(QWidget* widget, const QPoint& offset, const QString& text)
{
    if (!widget)
        return;
    const QPoint wanted = widget->mapToGlobal(offset);
    QToolTip::showText(wanted, text, widget, QRect(), widget->toolTipDuration());
    // Qt sets its tip down a little right of and below the point it is given, by an amount of
    // its own; put it where asked instead, and beside the widget when it is taller than that.
    const QRect own(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    for (QWidget* tip : QApplication::topLevelWidgets()) {
        // QToolTip gives no access to its window, so it is found by the class name of Qt's private
        // label.
        if (!tip->isVisible() || !tip->inherits("QTipLabel"))
            continue;
        QRect placed(wanted, tip->frameGeometry().size());
        // For a widget covering y 100 to 129, a tip 20 high wanted at y 90 moves up to cover 80 to
        // 99; one wanted at y 100 moves down to 130.
        if (placed.intersects(own))
            placed.moveTop(placed.top() < own.top() ? own.top() - placed.height() : own.bottom() + 1);
        if (const QScreen* screen = widget->screen()) {
            const QRect area = screen->availableGeometry();
            // A tip past the top or bottom goes to the widget's other side; sliding it along the
            // screen edge could lay it over the widget.
            if (placed.top() < area.top())
                placed.moveTop(own.bottom() + 1);
            else if (placed.bottom() > area.bottom())
                placed.moveBottom(own.top() - 1);
            if (placed.right() > area.right())
                placed.moveRight(area.right());
            // Done after the right edge, so a tip wider than the screen keeps its left end
            // visible.
            if (placed.left() < area.left())
                placed.moveLeft(area.left());
        }
        tip->move(placed.topLeft());
    }
}
