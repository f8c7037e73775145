#pragma once

#include <QStringList>

class QComboBox;

namespace LineStyleItems {

// Adds one picture item per value (an empty value adds a separator): no text, the value as user
// data and the theme image prefix + value + ".png" as the pixmap; a missing image leaves the
// item without a picture. Then shows every item without scrolling and hides the arrow.
void addPixmapItems(QComboBox* box, const QString& prefix, const QStringList& values);

// Adds text-less items carrying the values, shows them all and hides the arrow.
void addValueItems(QComboBox* box, const QStringList& values);

// The value to draw: the row's user data, or the current data for the closed box.
QString valueOf(const QComboBox* box, const QModelIndex& index);

} // namespace LineStyleItems
