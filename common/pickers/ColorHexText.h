#pragma once

#include <QColor>
#include <QString>

// Colours as text: "rrggbb" or "aarrggbb", lower case, without "#". Reading takes either case
// and one leading "#"; anything else, blanks included, is rejected and leaves color untouched.
QString toHexRgb(const QColor& color);
QString toHexArgb(const QColor& color);
bool parseHexRgb(const QString& text, QColor* color);
bool parseHexArgb(const QString& text, QColor* color);
