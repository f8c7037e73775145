/*
 * Hands the shared stretch page the number 1, its action name and a translatable label; the
 * behaviour comes from the base.
 */
#include "editor/color/EditorPropertyAutoContrast.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>

EditorPropertyAutoContrast::EditorPropertyAutoContrast(EditorArea* area, QWidget* parent)
    : EditorAutoStretchPage(area, parent, 1, QStringLiteral("AutoContrast"), QT_TRANSLATE_NOOP("EditorAutoStretchPage", "filter/autocontrast"))
{
}

EditorPropertyAutoContrast::~EditorPropertyAutoContrast() = default;
