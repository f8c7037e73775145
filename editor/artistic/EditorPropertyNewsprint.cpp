/*
 * Names "Newsprint" as the one-slider base page's filter.
 */
#include "editor/artistic/EditorPropertyNewsprint.h"
#include "editor/area/EditorArea.h"

EditorPropertyNewsprint::EditorPropertyNewsprint(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Newsprint"), area, parent)
{
}
