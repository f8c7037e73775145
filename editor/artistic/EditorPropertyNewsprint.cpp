#include "editor/artistic/EditorPropertyNewsprint.h"

EditorPropertyNewsprint::EditorPropertyNewsprint(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Newsprint"), area, parent)
{
}
