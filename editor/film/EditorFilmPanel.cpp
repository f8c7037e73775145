#include "editor/film/EditorFilmPanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

EditorFilmPanel::EditorFilmPanel(int kind, QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
    , m_kind(kind == Light ? Light : Film)
{
    setTitle(m_kind == Light ? tr("filter/light") : tr("filter/film"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorFilmPanel::onAccepted);
}

void EditorFilmPanel::editLayer(const ActionProperty& layer, const QList<ActionProperty>& preceding)
{
    m_layer = layer;
    m_preceding = preceding;
}

void EditorFilmPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void EditorFilmPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("Film"), m_layer.parameters()));
    accept();
}
