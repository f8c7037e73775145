/*
 * Keeps the file list of the capture time dialog as a flat three-column table. appendItems loads
 * paths with their times, applyTime then recomputes the third column as a whole, and data() turns
 * the stored times into text when a view asks. The items are heap objects owned by the model, so
 * the code that drops them also deletes them.
 */
#include "browser/viewer/MetaTimeEditItemModel.h"

#include "common/shell/CoLanguage.h"

#include <QFileInfo>
#include <QPair>

MetaTimeEditItemModel::MetaTimeEditItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_locale(CoLanguage::currentLanguage())
{
}

MetaTimeEditItemModel::~MetaTimeEditItemModel()
{
    qDeleteAll(m_items);
}

QModelIndex MetaTimeEditItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // Rows have no children, so an index under a valid parent is refused, as are rows and columns
    // outside the table.
    if (parent.isValid() || row < 0 || row >= m_items.size() || column < 0 || column > 2)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex MetaTimeEditItemModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int MetaTimeEditItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int MetaTimeEditItemModel::columnCount(const QModelIndex&) const
{
    return 3;
}

bool MetaTimeEditItemModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid();
}

QVariant MetaTimeEditItemModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const MetaTimeEditItem* item = m_items.at(index.row());
    switch (index.column()) {
    case 0:
        return item->name;
    case 1:
        // An invalid time is shown as an empty cell.
        return item->original.isValid() ? m_locale.toString(item->original, m_format) : QString();
    case 2:
        return item->corrected.isValid() ? m_locale.toString(item->corrected, m_format) : QString();
    default:
        return QVariant();
    }
}

QVariant MetaTimeEditItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("file/filename");
    case 1:
        return tr("date/originaltime");
    case 2:
        return tr("date/correctedtime");
    default:
        return QVariant();
    }
}

bool MetaTimeEditItemModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || count < 1)
        return false;
    // Asking for 10 rows from row 3 of 5 removes 2, so the range announced to the views matches
    // what is deleted. The loop takes the same row again and again because the later items move
    // up.
    count = qMin(count, m_items.size() - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        delete m_items.takeAt(row);
    endRemoveRows();
    return true;
}

void MetaTimeEditItemModel::clear()
{
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
}

void MetaTimeEditItemModel::appendItems(const QVariantList& items)
{
    if (items.isEmpty())
        return;
    // The range is inclusive: adding 2 items to 3 announces rows 3 to 4. An empty list has to
    // return earlier, as its last row would lie before its first.
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + items.size() - 1);
    for (const QVariant& element : items) {
        const auto pair = element.value<QPair<QString, QDateTime>>();
        const QFileInfo info(pair.first);
        // The corrected time starts equal to the original, so a fresh item counts as unchanged.
        m_items.append(new MetaTimeEditItem{info.absoluteFilePath(), info.fileName(), pair.second, pair.second});
    }
    endInsertRows();
}

bool MetaTimeEditItemModel::applyTime(const QDateTime& time, bool shift, qint64 interval)
{
    if (m_items.isEmpty())
        return false;
    const qint64 delta = m_items.first()->original.msecsTo(time);
    // msecsTo gives 0 for an invalid time, which would look like a shift by nothing, so validity
    // is tracked apart from the distance.
    const bool deltaKnown = m_items.first()->original.isValid() && time.isValid();
    QDateTime cursor = time;
    bool changed = false;
    for (MetaTimeEditItem* item : qAsConst(m_items)) {
        // With a first original of 10:00:00 and a time of 11:30:00, a file taken at 12:00:00
        // becomes 13:30:00. Setting 10:00:00 with an interval of 60000 gives 10:00, 10:01, 10:02
        // in list order.
        if (shift) {
            item->corrected = (deltaKnown && item->original.isValid()) ? item->original.addMSecs(delta) : QDateTime();
        } else {
            item->corrected = cursor;
            cursor = cursor.addMSecs(interval);
        }
        changed = changed || item->corrected != item->original;
    }
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 2), index(m_items.size() - 1, 2));
    return changed;
}
