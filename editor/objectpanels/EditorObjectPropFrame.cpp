/*
 * Names each frame and readies its popups: a popup is tied to the button that opened it, frees
 * itself on close and turns its acceptance into the frame's commit request.
 */
#include "editor/objectpanels/EditorObjectPropFrame.h"

#include "common/widgets/CoPopup.h"
#include "common/widgets/IconTools.h"

EditorObjectPropFrame::EditorObjectPropFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
}

void EditorObjectPropFrame::anchorPopup(CoPopup* popup, QWidget* button)
{
    clearHoverState(button);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(button, Qt::AlignTop | Qt::AlignHCenter, Qt::AlignBottom | Qt::AlignHCenter, 0);
    connect(popup, &CoPopup::accepted, this, &EditorObjectPropFrame::requestCommitStateChange);
}
