#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Control ("%") references and attribute groups of light presets. The control values are a
// map from control name to value, filled by the control panel in the order of "controls".
enum class LightValueType { None, Bool, Int, Real, Text, Color };

// The control name a reference (without its "%") reads: cut before its last "-" or "+" when
// that sign is not its first character.
QString lightControlName(const QString& reference);
LightValueType controlValueType(const QString& reference, const QVariantList& controls);
double evalControlReal(const QString& reference, const QVariantMap& values, double defaultValue);
int evalControlInt(const QString& reference, const QVariantMap& values, int defaultValue);
QString resolveControlText(const QVariantMap& map, const QString& key, const QVariantMap& values,
                           const QString& defaultValue);
QVariant resolveControlValue(const QVariantMap& map, const QString& key, const QVariantList& controls,
                             const QVariantMap& values);
QVariantMap applyLightControls(const QVariantMap& map, const QVariantList& controls, const QVariantMap& values);
QVariantMap expandGroups(const QVariantMap& map, const QVariantMap& groups);

// What the control widgets report: a slider box's value, mirrored in its range when "reverse"
// is set; a light shape file with ".ies" in place of its last four characters (empty for a
// name of four characters or fewer).
double lightSliderValue(double minimum, double maximum, double value, bool reverse);
QString lightShapeIesPath(const QString& shapeFile);
