#include "editor/distort/EditorTransformPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

EditorTransformPanel::EditorTransformPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/transform"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorTransformPanel::onAccepted);
}

void EditorTransformPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void EditorTransformPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("Transform"), initialActionProperty().parameters()));
    accept();
}
