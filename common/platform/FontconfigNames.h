#pragma once

#include <QHash>
#include <QString>

// Family names by language from fontconfig: for every installed family that has both an
// English name and a name in the given locale ("de_DE", "zh_CN"), both non-empty, the English
// name maps to the local one. Empty when fontconfig cannot be initialised.
QHash<QString, QString> fontconfigLocalizedNames(const QString& localeName);
