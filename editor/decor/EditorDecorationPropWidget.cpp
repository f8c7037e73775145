#include "editor/decor/EditorDecorationPropWidget.h"

#include "common/widgets/CoTabWidget.h"
#include "editor/decor/EditorFramePropWidget.h"
#include "editor/scene/EditorImageItem.h"

#include <QVBoxLayout>

EditorDecorationPropWidget::EditorDecorationPropWidget(EditorImageItem* item, QObject* view, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new CoTabWidget(0, this);
    layout->addWidget(m_tabs);

    m_framePage = new EditorFramePropWidget(item, view, this);
    m_tabs->addTab(EditorImageItem::ModeFrame, tr("decoration/frames"), m_framePage, 1);
    // The first tab stays current until another is chosen.
    m_tabs->setCurrentId(EditorImageItem::ModeFrame, true);

    connect(m_framePage, &EditorFramePropWidget::accepted, this, &EditorDecorationPropWidget::accepted);
    connect(m_tabs, &CoTabWidget::valueChanged, this, &EditorDecorationPropWidget::onTabChanged);
}

void EditorDecorationPropWidget::buildLists()
{
    if (m_listsBuilt)
        return;
    m_listsBuilt = true;
    m_framePage->buildList();
}

void EditorDecorationPropWidget::syncFromItem()
{
    m_framePage->syncFromItem();
    if (!m_item)
        return;
    int mode = m_item->decorationMode();
    if (mode == EditorImageItem::ModeNone)
        mode = m_tabs->currentId();
    // Selected as if clicked, so the preview gets that kind of decoration.
    m_tabs->setCurrentId(mode, false);
}

void EditorDecorationPropWidget::resetSelection()
{
    m_framePage->resetSelection();
}

void EditorDecorationPropWidget::onTabChanged(int id)
{
    if (!m_item)
        return;
    switch (id) {
    case EditorImageItem::ModeFrame:
        m_item->setDecorationMode(EditorImageItem::ModeFrame);
        if (!m_item->selectedFrameFile().isEmpty())
            m_framePage->selectFrame(m_item->selectedFrameFile());
        else
            m_item->setFrameFile(m_framePage->currentFrame());
        break;
    case EditorImageItem::ModeBorder:
        m_item->setDecorationMode(EditorImageItem::ModeBorder);
        break;
    default:
        break;
    }
}
