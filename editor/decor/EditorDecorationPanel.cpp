#include "editor/decor/EditorDecorationPanel.h"

#include "common/widgets/CoIconButton.h"
#include "editor/decor/EditorFramePropWidget.h"
#include "editor/scene/EditorImageItem.h"

#include <QAbstractButton>
#include <QVBoxLayout>

EditorDecorationPanel::EditorDecorationPanel(QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
    , m_item(std::make_unique<EditorImageItem>())
{
    setTitle(tr("decoration/title"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorDecorationPanel::onAccepted);
    m_frames = new EditorFramePropWidget(m_item.get(), this, this);
    controlLayout()->addWidget(m_frames, 1);
    // A double click on a frame applies it.
    connect(m_frames, &EditorFramePropWidget::accepted, this, &EditorDecorationPanel::onAccepted);
}

EditorDecorationPanel::~EditorDecorationPanel() = default;

void EditorDecorationPanel::preparePanel()
{
    // Start from the photo's own decoration so an unchanged apply keeps it.
    if (imageItem())
        m_item->setState(imageItem()->state(), false);
    m_frames->buildList();
    m_frames->syncFromItem();
}

void EditorDecorationPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(image);
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    finishProcess();
}

void EditorDecorationPanel::onAccepted()
{
    setActionProperty(ActionProperty(QStringLiteral("Decoration"), {{QStringLiteral("cmd"), m_command}}));
    accept();
}
