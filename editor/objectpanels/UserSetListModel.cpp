/*
 * Offers the saved entries of one type to Qt views from a copy held in m_items. Moves, renames and
 * removals ask the store first and leave the copy alone if it refuses, so the two don't drift
 * apart. A move reads the whole list again, while a rename or removal touches a single row.
 */
#include "editor/objectpanels/UserSetListModel.h"

#include <algorithm>
#include <limits>

// A null store means the shared instance. The model keeps a bare pointer and never deletes it, so
// a store passed in must outlive the model.
UserSetListModel::UserSetListModel(int type, UserSetDatabase* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_type(type)
    , m_store(store ? store : UserSetDatabase::instance())
{
    m_items = m_store->list(m_type);
}

int UserSetListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows exist under the invalid root index alone.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant UserSetListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const UserSetItem& item = m_items.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return item.name;
    if (role == Qt::UserRole)
        return item.value;
    return QVariant();
}

bool UserSetListModel::moveItem(int from, int to)
{
    const int count = m_items.size();
    if (count <= 1 || from < 0 || from >= count || to < 0 || from == to)
        return false;
    const qint64 id = m_items.at(from).id;
    // A target past the end means the last row.
    const int target = std::min(to, count - 1);
    const qint64 targetSeq = m_items.at(target).seq;
    // A stored position at the very top of the range has no place after it.
    if (from < to && targetSeq == std::numeric_limits<qint64>::max())
        return false;
    // With positions 10, 20 and 30, moving row 0 to row 1 asks for 21, while moving row 2 to row 1
    // asks for 20.
    const qint64 seq = from < to ? targetSeq + 1 : targetSeq;
    if (!m_store->move(m_type, id, seq))
        return false;
    // A model reset, so views drop their selection and current index; a caller that wants the
    // moved row selected must select it again.
    reload();
    return true;
}

bool UserSetListModel::renameItem(int row, const QString& name)
{
    if (row < 0 || row >= m_items.size() || name.isEmpty())
        return false;
    UserSetItem updated;
    if (!m_store->rename(m_type, m_items.at(row).id, name, &updated))
        return false;
    m_items[row] = updated;
    const QModelIndex changed = index(row);
    // No roles are named, which tells views that both name and value may have changed.
    emit dataChanged(changed, changed);
    return true;
}

bool UserSetListModel::removeItem(int row)
{
    if (row < 0 || row >= m_items.size())
        return false;
    // The row goes from the store too; dropped only here it would come back at the next reload.
    if (!m_store->remove(m_type, m_items.at(row).id))
        return false;
    // Announced only after the store has agreed, since a begun removal can't be called off.
    beginRemoveRows(QModelIndex(), row, row);
    m_items.removeAt(row);
    endRemoveRows();
    return true;
}

void UserSetListModel::reload()
{
    beginResetModel();
    m_items = m_store->list(m_type);
    endResetModel();
}
