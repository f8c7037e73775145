/*
 * Ties the frame, shape and border tabs to the decoration mode of one shared item. Choosing a tab
 * runs onTabChanged, which switches the item's mode and then shows the file already selected for
 * that kind, or the list's current entry if there is none. When the panel opens, buildLists has to
 * come before syncFromItem, which brings the pages and the tab in line with the item. A double
 * click on the frame or shape page leaves through the accepted signal.
 */
#include "editor/decor/EditorDecorationPropWidget.h"

#include "common/widgets/CoTabWidget.h"
#include "editor/decor/EditorBorderPropWidget.h"
#include "editor/decor/EditorFramePropWidget.h"
#include "editor/decor/EditorShapePropWidget.h"
#include "editor/scene/EditorImageItem.h"

#include <QVBoxLayout>

namespace {

// The list's current entry shown on a tab opened without a choice of its own also counts as
// chosen: the state handed back names what the preview shows, not an empty file.
void showFirst(EditorImageItem* item, const QString& file, void (EditorImageItem::*show)(const QString&),
               void (EditorImageItem::*select)(const QString&))
{
    (item->*show)(file);
    (item->*select)(file);
}

} // namespace

EditorDecorationPropWidget::EditorDecorationPropWidget(EditorImageItem* item, QObject* view, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new CoTabWidget(0, this);
    layout->addWidget(m_tabs);

    m_framePage = new EditorFramePropWidget(item, view, this);
    m_shapePage = new EditorShapePropWidget(item, view, this);
    m_borderPage = new EditorBorderPropWidget(item, this);
    m_tabs->addTab(EditorImageItem::ModeFrame, tr("decoration/frames"), m_framePage, 1);
    m_tabs->addTab(EditorImageItem::ModeShape, tr("decoration/shapes"), m_shapePage, 1);
    m_tabs->addTab(EditorImageItem::ModeBorder, tr("decoration/borders"), m_borderPage, 1);
    // The first tab stays current until another is chosen.
    m_tabs->setCurrentId(EditorImageItem::ModeFrame, true);

    connect(m_framePage, &EditorFramePropWidget::accepted, this, &EditorDecorationPropWidget::accepted);
    connect(m_shapePage, &EditorShapePropWidget::accepted, this, &EditorDecorationPropWidget::accepted);
    // Connected after the first tab is set, so constructing the widget does not yet give the item
    // a decoration.
    connect(m_tabs, &CoTabWidget::valueChanged, this, &EditorDecorationPropWidget::onTabChanged);
}

void EditorDecorationPropWidget::buildLists()
{
    // Later calls do nothing, so the loaded lists survive from one opening to the next.
    if (m_listsBuilt)
        return;
    m_listsBuilt = true;
    m_framePage->buildList();
    m_shapePage->buildList();
}

void EditorDecorationPropWidget::syncFromItem()
{
    // The pages come before the tab, because selecting the tab may ask a page for its current
    // entry.
    m_framePage->syncFromItem();
    m_shapePage->syncFromItem();
    m_borderPage->refreshFromItem();
    if (!m_item)
        return;
    // An undecorated item has no tab of its own, so the current tab stays and its kind is
    // previewed: frames, if no other tab was chosen before.
    int mode = m_item->decorationMode();
    if (mode == EditorImageItem::ModeNone)
        mode = m_tabs->currentId();
    // Selected as if clicked, so the preview gets that kind of decoration.
    m_tabs->setCurrentId(mode, false);
}

void EditorDecorationPropWidget::resetSelection()
{
    m_framePage->resetSelection();
    m_shapePage->resetSelection();
}

void EditorDecorationPropWidget::onTabChanged(int id)
{
    if (!m_item)
        return;
    switch (id) {
    case EditorImageItem::ModeFrame:
        // The mode is set before the file is requested, since a generated frame is dropped by the
        // item outside the frame tab.
        m_item->setDecorationMode(EditorImageItem::ModeFrame);
        if (!m_item->selectedFrameFile().isEmpty())
            m_framePage->selectFrame(m_item->selectedFrameFile());
        else
            showFirst(m_item, m_framePage->currentFrame(), &EditorImageItem::setFrameFile,
                      &EditorImageItem::setSelectedFrameFile);
        break;
    case EditorImageItem::ModeShape:
        m_item->setDecorationMode(EditorImageItem::ModeShape);
        if (!m_item->selectedShapeFile().isEmpty())
            m_shapePage->selectShape(m_item->selectedShapeFile());
        else
            showFirst(m_item, m_shapePage->currentShape(), &EditorImageItem::setShapeFile,
                      &EditorImageItem::setSelectedShapeFile);
        break;
    case EditorImageItem::ModeBorder:
        // A border has no file to choose, so switching the mode is enough.
        m_item->setDecorationMode(EditorImageItem::ModeBorder);
        break;
    default:
        break;
    }
}
