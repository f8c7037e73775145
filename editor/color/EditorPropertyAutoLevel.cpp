/*
 * Sets up the shared stretch page with the number 2, the "AutoLevel" action name and its
 * translatable label.
 */
#include "editor/color/EditorPropertyAutoLevel.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>

EditorPropertyAutoLevel::EditorPropertyAutoLevel(EditorArea* area, QWidget* parent)
    : EditorAutoStretchPage(area, parent, 2, QStringLiteral("AutoLevel"), QT_TRANSLATE_NOOP("EditorAutoStretchPage", "filter/autolevel"))
{
}

EditorPropertyAutoLevel::~EditorPropertyAutoLevel() = default;
