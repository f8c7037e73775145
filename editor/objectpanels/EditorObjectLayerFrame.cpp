/*
 * Shows a layer's objects as a list with buttons to delete, duplicate, reorder and merge them, and
 * keeps the list's current row and the layer's selection in step. Clicks, moves and visibility
 * changes in the list go to the layer, and the layer's selectionChanged and the model's
 * layerChanged come back to set the current row. The buttons act on the current row, not on the
 * layer's selection, so a hidden object can hold the row and still be worked on. A merge is only
 * announced by a signal, and the layer may be null, in which case the slots change nothing.
 */
#include "editor/objectpanels/EditorObjectLayerFrame.h"

#include "common/widgets/CoIconButton.h"
#include "editor/objectpanels/EditorObjectLayer_ItemDelegate.h"
#include "editor/objectpanels/EditorObjectLayer_Model.h"
#include "editor/objectpanels/EditorObjectLayer_TreeView.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {

QFrame* makeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

EditorObjectLayerFrame::EditorObjectLayerFrame(EditorObjectControlItem* objectLayer, QWidget* parent)
    : QFrame(parent)
    , m_layer(objectLayer)
{
    setObjectName(QStringLiteral("EditorObjectLayerFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_view = new EditorObjectLayer_TreeView(this);
    m_model = new EditorObjectLayer_Model(m_layer, m_view);
    m_view->setItemDelegate(new EditorObjectLayer_ItemDelegate(m_view));
    // Must come before the selectionModel() connection below: setModel gives the view a new
    // selection model, and a connection made to an earlier one would never report row changes.
    m_view->setModel(m_model);
    layout->addWidget(m_view, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(10);
    bottomLayout->addSpacing(10);

    auto* editRow = new QHBoxLayout;
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(0);
    m_deleteButton = makeButton(QStringLiteral("common_delete"), tr("delete"));
    m_duplicateButton = makeButton(QStringLiteral("object_layer_duplicate"), tr("filecopy/duplicate"));
    editRow->addWidget(m_deleteButton);
    editRow->addWidget(m_duplicateButton);
    bottomLayout->addLayout(editRow);
    bottomLayout->addWidget(makeSeparator(bottom));

    auto* orderRow = new QHBoxLayout;
    orderRow->setContentsMargins(0, 0, 0, 0);
    orderRow->setSpacing(0);
    m_forwardButton = makeButton(QStringLiteral("object_layer_forward"), tr("object/bringforward"));
    m_backwardButton = makeButton(QStringLiteral("object_layer_backward"), tr("object/sendbackward"));
    orderRow->addWidget(m_forwardButton);
    orderRow->addWidget(m_backwardButton);
    bottomLayout->addLayout(orderRow);
    bottomLayout->addWidget(makeSeparator(bottom));

    m_mergeButton = makeButton(QStringLiteral("object_merge"), tr("object/mergealllayers"));
    m_mergeButton->setIconPosition(CoIconButton::iconTop);
    m_mergeButton->setText(tr("bracketing/merge"));
    m_mergeButton->setProperty("_fontSize", QStringLiteral("small"));
    bottomLayout->addWidget(m_mergeButton);
    layout->addWidget(bottom);

    connect(m_model, &EditorObjectLayer_Model::layerChanged, this, &EditorObjectLayerFrame::onLayerChanged);
    connect(m_view, &QAbstractItemView::clicked, this, &EditorObjectLayerFrame::onListClicked);
    connect(m_view, &EditorObjectLayer_TreeView::menuClicked, this, &EditorObjectLayerFrame::onListMenuClicked);
    connect(m_view, &EditorObjectLayer_TreeView::moveRequested, this, &EditorObjectLayerFrame::onListMoveRequested);
    connect(m_view, &QWidget::customContextMenuRequested, this, &EditorObjectLayerFrame::onListContextMenuRequested);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EditorObjectLayerFrame::onListCurrentChanged);
    if (m_layer)
        connect(m_layer, &EditorObjectControlItem::selectionChanged, this, &EditorObjectLayerFrame::onSelectionChanged);

    // Runs last, when the buttons exist and the connections are made, so that a layerChanged sent
    // from here finds everything onLayerChanged uses.
    m_model->onLayerChanged();
}

// All buttons share one slot, which tells them apart by sender(); a new button also needs its own
// branch in onButtonClicked.
CoIconButton* EditorObjectLayerFrame::makeButton(const QString& icon, const QString& toolTip)
{
    auto* button = new CoIconButton(icon, this);
    button->setToolTip(toolTip);
    button->setProperty("_style", QStringLiteral("minIcon"));
    connect(button, &QAbstractButton::clicked, this, &EditorObjectLayerFrame::onButtonClicked);
    return button;
}

EditorObjectItem* EditorObjectLayerFrame::itemOf(const QModelIndex& index) const
{
    return m_model->itemAt(index);
}

EditorObjectItem* EditorObjectLayerFrame::currentItem() const
{
    return itemOf(m_view->currentIndex());
}

// Selects through the layer and sets the row directly only for a hidden object. The row is set
// after selectItem, because a selection change that doesn't hold exactly one object clears the
// current row in onSelectionChanged.
void EditorObjectLayerFrame::selectObject(EditorObjectItem* item, const QModelIndex& index)
{
    if (!m_layer || !item)
        return;
    m_layer->setTouchMode(1);
    m_layer->selectItem(item, true);
    if (!item->isVisible())
        m_view->setCurrentIndex(index);
}

// Gives a hidden object its row back after a move. The index is looked up afresh, since the move
// may have put the object on another row.
void EditorObjectLayerFrame::makeCurrent(EditorObjectItem* item)
{
    if (item && !item->isVisible())
        m_view->setCurrentIndex(m_model->indexOfItem(item));
}

void EditorObjectLayerFrame::onListClicked(const QModelIndex& index)
{
    selectObject(itemOf(index), index);
}

void EditorObjectLayerFrame::onListMenuClicked(const QModelIndex& index, int menu, const QVariant& parameter)
{
    // Taken before the layer is changed, because the index may no longer point to this object
    // afterwards.
    EditorObjectItem* item = itemOf(index);
    if (!m_layer || !item || menu != EditorObjectLayer_TreeView::VisibilityMenu)
        return;
    m_layer->setTouchMode(1);
    m_layer->setObjectVisible(item, parameter.toBool());
    // The layer rebuilt the rows: look the object up again.
    const QModelIndex row = m_model->indexOfItem(item);
    // Reads the new state: an object just shown is selected through the layer, one just hidden
    // only becomes the current row, so the buttons still apply to it.
    if (item->isVisible())
        m_layer->selectItem(item, true);
    else
        m_view->setCurrentIndex(row);
}

void EditorObjectLayerFrame::onListMoveRequested(const QModelIndex& index, int destinationRow)
{
    EditorObjectItem* item = itemOf(index);
    if (!m_layer || !item)
        return;
    // Row 0 is the top of the stack, the last stacking index.
    m_layer->moveObjectToLayer(item, m_model->rowCount() - destinationRow - 1);
    m_layer->setTouchMode(1);
    m_layer->selectItem(item, true);
    makeCurrent(item);
}

void EditorObjectLayerFrame::onListContextMenuRequested(const QPoint& point)
{
    const QModelIndex index = m_view->indexAt(point);
    EditorObjectItem* item = itemOf(index);
    if (!item)
        return;
    // The object is selected before the signal goes out, so whoever opens the menu finds it
    // already selected. The point is in viewport coordinates, hence the mapping through the
    // viewport.
    selectObject(item, index);
    emit contextMenuRequested(m_view->viewport()->mapToGlobal(point), item);
}

void EditorObjectLayerFrame::onListCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The selection model has already moved to the new row when it sends this, so updateButtons
    // can read it from the view.
    Q_UNUSED(current)
    Q_UNUSED(previous)
    updateButtons();
}

// The list follows a single selected object only; with none or several selected it has no current
// row.
void EditorObjectLayerFrame::onSelectionChanged(QList<EditorObjectItem*> itemList)
{
    if (itemList.size() == 1) {
        const QModelIndex index = m_model->indexOfItem(itemList.first());
        m_view->setCurrentIndex(index);
        m_view->scrollTo(index, QAbstractItemView::EnsureVisible);
    } else {
        m_view->setCurrentIndex(QModelIndex());
    }
}

void EditorObjectLayerFrame::onLayerChanged()
{
    const QList<EditorObjectItem*> selected = m_layer ? m_layer->selectedItems() : QList<EditorObjectItem*>();
    if (selected.size() == 1) {
        const QModelIndex index = m_model->indexOfItem(selected.first());
        m_view->setCurrentIndex(index);
        m_view->scrollTo(index, QAbstractItemView::EnsureVisible);
    } else {
        m_view->setCurrentIndex(QModelIndex());
    }
    // Merging depends on the layer having objects, not on a current row.
    m_mergeButton->setEnabled(m_layer && m_layer->hasObjects());
    // Called explicitly because setting the same row again sends no currentChanged, while the
    // object's place in the stack may have changed.
    updateButtons();
}

void EditorObjectLayerFrame::onButtonClicked()
{
    QObject* button = sender();
    // Handled before the current item is checked, since a merge needs no current row.
    if (button == m_mergeButton) {
        emit mergeRequested();
        return;
    }
    EditorObjectItem* item = currentItem();
    if (!m_layer || !item)
        return;
    if (button == m_deleteButton) {
        m_layer->removeObject(item);
    } else if (button == m_duplicateButton) {
        m_layer->duplicateAndSelect(item);
    } else if (button == m_forwardButton || button == m_backwardButton) {
        // 1 moves the object a step towards the top of the stack, -1 a step towards the bottom.
        m_layer->moveObjectBy(item, button == m_forwardButton ? 1 : -1);
        makeCurrent(item);
    }
}

void EditorObjectLayerFrame::updateButtons()
{
    EditorObjectItem* item = currentItem();
    // Also guards the layer calls below: with a null layer, any is false and topObject and
    // bottomObject are not reached. An object that is both top and bottom gets neither order
    // button.
    const bool any = m_layer && item;
    m_deleteButton->setEnabled(any);
    m_duplicateButton->setEnabled(any);
    m_forwardButton->setEnabled(any && item != m_layer->topObject(false));
    m_backwardButton->setEnabled(any && item != m_layer->bottomObject(false));
}
