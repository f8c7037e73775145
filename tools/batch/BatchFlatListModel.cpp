/*
 * Answers an item model's structural questions from listSize() and a fixed column count, so that
 * each valid index is a top-level cell.
 */
#include "tools/batch/BatchFlatListModel.h"

BatchFlatListModel::BatchFlatListModel(int columns, QObject* parent)
    : QAbstractItemModel(parent)
    , m_columns(columns)
{
}

QModelIndex BatchFlatListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= listSize() || column < 0 || column >= m_columns)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex BatchFlatListModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

bool BatchFlatListModel::hasChildren(const QModelIndex& parent) const
{
    // Only the invisible root reports children, and it does so even when the list is empty.
    return !parent.isValid();
}

int BatchFlatListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : listSize();
}

int BatchFlatListModel::columnCount(const QModelIndex&) const
{
    return m_columns;
}
