#include "editor/distort/EditorCutPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

EditorCutPanel::EditorCutPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/scissor"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorCutPanel::onAccepted);
}

void EditorCutPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void EditorCutPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("Cut"), initialActionProperty().parameters()));
    accept();
}
