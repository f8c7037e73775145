#include "editor/threed/Editor3DCurlPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

Editor3DCurlPanel::Editor3DCurlPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/3dplane"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &Editor3DCurlPanel::onAccepted);
}

void Editor3DCurlPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void Editor3DCurlPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("3D"), initialActionProperty().parameters()));
    accept();
}
