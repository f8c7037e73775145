#pragma once

#include <QColor>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QVector>

namespace CoLanguage {
class LangTable;
}
class QPoint;
class QWidget;

// Helpers shared by the icon buttons: the theme's icon colour definitions, the per-set
// colour tables built from them, icon images and tinting.

// The current theme's "theme.define" as loaded for the icon buttons.
const CoLanguage::LangTable& iconColorDefines();
// Loads the definitions (replace, strip comments, platform variants, references) and empties
// the colour-set cache; returns whether the table is empty.
bool loadIconColorDefines(const QString& path);
// The eight state colours of a colour set ("" for the plain keys, "APPLY", "BOX", "TAB"),
// built on first use and cached until the definitions are loaded again.
QVector<QRgb> iconColorTable(const QString& colorSet);

QImage loadThemeIconImage(const QString& name);
// Sets the colour of every non-transparent pixel, keeping its alpha.
void tintImage(QImage& image, const QColor& color);
// Drops the hover look of a widget that opens a popup or menu.
void clearHoverState(QWidget* widget);
// Shows text as the widget's tool tip with the tip's top-left at offset from the widget's
// top-left, kept clear of the widget: a tip lying over it would take the press meant for it.
void showWidgetToolTip(QWidget* widget, const QPoint& offset, const QString& text);
