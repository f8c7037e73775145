#include "editor/objectpanels/EditorObjectPropFrame.h"

EditorObjectPropFrame::EditorObjectPropFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
}
