/*
 * Wires cancel to reject() and apply to onAccepted(), which hands back the opening parameters.
 */
#include "editor/lines/EditorColorPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

EditorColorPanel::EditorColorPanel(QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
{
    setTitle(tr("filter/colorpanel"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorColorPanel::onAccepted);
}

// Apply never uses a rendered picture, so the result is ignored and only the process is finished.
void EditorColorPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void EditorColorPanel::onAccepted()
{
    // Set before accept(), so that the action is in place when the panel closes.
    setActionProperty(ActionProperty(QStringLiteral("3DlutManager"), initialActionProperty().parameters()));
    accept();
}
