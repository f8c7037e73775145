/*
 * Reads a macro's JSON entry and accepts version 1 alone; an absent version reads as 0.
 */
#include "editor/macro/MacroFile.h"

#include "editor/project/ProjectReader.h"

QVariantMap readMacroMap(ProjectReader* reader)
{
    QVariantMap map;
    if (!reader || !reader->readJson(QStringLiteral("dmxmacro.json"), map))
        return QVariantMap();
    if (map.value(QStringLiteral("version")).toInt() != 1)
        return QVariantMap();
    return map;
}
