#include "editor/distort/EditorStretchPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

EditorStretchPanel::EditorStretchPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/stretch"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorStretchPanel::onAccepted);
}

void EditorStretchPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void EditorStretchPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("Stretch"), initialActionProperty().parameters()));
    accept();
}
