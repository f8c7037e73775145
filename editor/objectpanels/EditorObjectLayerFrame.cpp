#include "editor/objectpanels/EditorObjectLayerFrame.h"

#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

EditorObjectLayerFrame::EditorObjectLayerFrame(EditorObjectControlItem* layer, QWidget* parent)
    : QFrame(parent)
    , m_layer(layer)
{
    setObjectName(QStringLiteral("EditorObjectLayerFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_list = new QListWidget(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list, 1);
    m_mergeButton = new QPushButton(QCoreApplication::translate("", "object/merge"), this);
    layout->addWidget(m_mergeButton);
    connect(m_mergeButton, &QPushButton::clicked, this, &EditorObjectLayerFrame::mergeRequested);
    connect(m_list, &QListWidget::currentRowChanged, this, &EditorObjectLayerFrame::onCurrentRowChanged);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int row = m_list->row(m_list->itemAt(pos));
        if (row >= 0 && row < m_items.size())
            emit contextMenuRequested(m_list->viewport()->mapToGlobal(pos), m_items.at(row));
    });
    if (m_layer) {
        connect(m_layer, &EditorObjectControlItem::countChanged, this, &EditorObjectLayerFrame::reload);
        connect(m_layer, &EditorObjectControlItem::layerChanged, this, &EditorObjectLayerFrame::reload);
        connect(m_layer, &EditorObjectControlItem::stateChanged, this, &EditorObjectLayerFrame::reload);
        connect(m_layer, &EditorObjectControlItem::selectionChanged, this, &EditorObjectLayerFrame::onSelectionChanged);
    }
    reload();
}

void EditorObjectLayerFrame::reload()
{
    m_updating = true;
    m_list->clear();
    m_items.clear();
    if (m_layer) {
        const QList<EditorObjectItem*> items = m_layer->objectItems(false);
        for (int i = items.size() - 1; i >= 0; --i) {
            m_items.append(items.at(i));
            m_list->addItem(items.at(i)->titleText());
        }
    }
    m_mergeButton->setEnabled(!m_items.isEmpty());
    m_updating = false;
    onSelectionChanged();
}

void EditorObjectLayerFrame::onCurrentRowChanged(int row)
{
    if (m_updating || !m_layer || row < 0 || row >= m_items.size())
        return;
    m_layer->selectItem(m_items.at(row), true);
}

void EditorObjectLayerFrame::onSelectionChanged()
{
    if (!m_layer)
        return;
    const QList<EditorObjectItem*> selected = m_layer->selectedItems();
    const int row = selected.size() == 1 ? m_items.indexOf(selected.first()) : -1;
    m_updating = true;
    m_list->setCurrentRow(row);
    m_updating = false;
}
