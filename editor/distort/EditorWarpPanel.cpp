#include "editor/distort/EditorWarpPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

EditorWarpPanel::EditorWarpPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/warp"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorWarpPanel::onAccepted);
}

void EditorWarpPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void EditorWarpPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("Transform"), initialActionProperty().parameters()));
    accept();
}
