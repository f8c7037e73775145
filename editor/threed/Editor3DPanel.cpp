#include "editor/threed/Editor3DPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

Editor3DPanel::Editor3DPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/3dobject"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &Editor3DPanel::onAccepted);
}

void Editor3DPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void Editor3DPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("3D"), initialActionProperty().parameters()));
    accept();
}
