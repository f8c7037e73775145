#pragma once

#include <QColor>
#include <QVariantList>
#include <QVariantMap>

// Reading the control panel of a light preset back: each "controls" entry the panel built a
// widget for carries it in "widget" (a QObject pointer held as a void pointer). Entries whose
// widget is missing or of another class than their kind expects give nothing.
QVariantMap collectLightControlValues(const QVariantList& controls);

// The eight "grouptype1".."grouptype8" entries that place up to eight lights of an "ies_number"
// preset: "pos_<i><n>" (followed by "1" when "ies_rotate" is true) for i up to n, else "none".
// Values without "ies_number" are returned unchanged.
QVariantMap addLightGroupTypes(const QVariantMap& values);

// The preset's "$tint" control: whether it has one, and the colour its "default" gives when
// that splits at commas into exactly three integers (colour left unchanged otherwise).
bool lightTintOfControls(const QVariantList& controls, QColor* colour);
