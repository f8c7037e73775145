/*
 * Holds path and name pairs and presents them as a flat two-column table. insertFiles() and
 * removeRows() wrap their changes in the begin and end calls that keep attached views in step, and
 * clear() resets the model. Dropped data goes through filesFromMimeData() first, whose paths can
 * then be given to insertFiles().
 */
#include "tools/batch/BatchFilenameListModel.h"

#include "image/MediaFormat.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

BatchFilenameListModel::BatchFilenameListModel(QObject* parent) : BatchFlatListModel(2, parent) {}

QVariant BatchFilenameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row& row = m_rows.at(index.row());
    // Answers for both columns, so a caller can get the path from whichever cell it has.
    if (role == Qt::UserRole)
        return row.path;
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    // The number comes from the row position, so it stays consecutive after inserts and removals;
    // row 0 shows 1.
    return index.column() == 0 ? QVariant(index.row() + 1) : QVariant(row.name);
}

QVariant BatchFilenameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("#");
    return section == 1 ? QVariant(tr("file/filename")) : QVariant();
}

int BatchFilenameListModel::insertFiles(const QStringList& paths, int row, int* first, int* last)
{
    // Both outputs start at -1, which is what the caller sees when no file is inserted.
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    QList<Row> rows;
    for (const QString& path : paths) {
        if (IMG::isVideoFile(path) || IMG::isAudioFile(path))
            continue;
        rows.append(Row{path, QFileInfo(path).fileName()});
    }
    if (rows.isEmpty())
        return 0;
    // A row out of range, such as -1 for a drop on empty space, appends to the end.
    if (row < 0 || row > m_rows.size())
        row = m_rows.size();
    // The last row is inclusive: three files inserted at row 2 announce rows 2 to 4.
    beginInsertRows(QModelIndex(), row, row + rows.size() - 1);
    for (int i = 0; i < rows.size(); ++i)
        m_rows.insert(row + i, rows.at(i));
    endInsertRows();
    if (first)
        *first = row;
    if (last)
        *last = row + rows.size() - 1;
    return rows.size();
}

bool BatchFilenameListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || count <= 0)
        return false;
    // Clamps to the rows that exist: with 5 rows, removing 10 from row 3 removes rows 3 and 4.
    count = qMin(count, m_rows.size() - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

void BatchFilenameListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QStringList BatchFilenameListModel::fileList() const
{
    QStringList paths;
    for (const Row& row : m_rows)
        paths << row.path;
    return paths;
}

QStringList BatchFilenameListModel::filesFromMimeData(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // Remote addresses and, below, folders are dropped; video and audio files still pass here
        // and are filtered by insertFiles().
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile())
            paths << path;
    }
    return paths;
}
