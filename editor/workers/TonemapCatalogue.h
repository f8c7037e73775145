#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// One control of a tone-mapping operator: key, label key, control type, range text, default
// text and the parameters its enabled state follows ("-" inverts).
struct TonemapParameterRow {
    const char* name;
    const char* dispname;
    const char* type;
    const char* range;
    const char* def;
    const char* related;
};

// One entry of the HDR page's operator menu: label key and operator type.
struct TonemapOperatorMenuEntry {
    const char* key;
    const char* type;
};

// The rows of an operator as maps of "name", "dispname", "type", "def", "range", "related";
// empty for a type without a table.
QVariantList tonemapParameterList(const QString& type);
// The operator's defaults keyed by name, plus "type".
QVariantMap tonemapDefaultParameters(const QString& type);
// Ten entries, ended by one whose key is empty.
const TonemapOperatorMenuEntry* tonemapOperatorMenu();
