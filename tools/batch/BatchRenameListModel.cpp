/*
 * Holds the files to rename as flat rows, each with the name the current naming gives it.
 * Inserting files and setting a naming both recompute the new names of all rows in list order,
 * since the serial advances once per row. renamePairs() hands the result to a run, setRenamed()
 * records its outcome by path, and removeRenamed() drops the marked rows. Recomputing emits no
 * dataChanged, so the owner repaints its view.
 */
#include "tools/batch/BatchRenameListModel.h"

#include "common/fs/FileOperations.h"
#include "image/Exif.h"
#include "tools/batch/BatchFilenameListModel.h"

#include <QFileInfo>
#include <QMimeData>
#include <QSet>

namespace {
const int kColumns = 3;
const int kRightCentred = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

BatchRenameListModel::BatchRenameListModel(QObject* parent) : BatchFlatListModel(kColumns, parent) {}

QVariant BatchRenameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= kColumns)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant(kRightCentred) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    const Row& row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return row.name;
    // Only column 2 gets here, as higher columns were turned away above.
    default:
        return row.newName;
    }
}

QVariant BatchRenameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(kRightCentred) : QVariant();
    if (role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("#");
    case 1:
        return tr("original");
    case 2:
        return tr("file/newname");
    default:
        return QVariant();
    }
}

// Inserts before row, or appends if row is negative or past the end. Returns how many files were
// added; first and last receive the inclusive range, or -1 if there were none. Either pointer may
// be null.
int BatchRenameListModel::insertFiles(const QStringList& paths, int row, int* first, int* last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    if (paths.isEmpty())
        return 0;
    // Accepted paths join this set as well, so a file given twice in one call is listed once.
    // Absolute paths are compared, so a relative spelling matches too, but a link and its target
    // count as two files.
    QSet<QString> listed;
    for (const Row& r : qAsConst(m_rows))
        listed.insert(r.path);
    QList<Row> rows;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        Row r;
        r.folder = info.absolutePath();
        r.path = info.absoluteFilePath();
        if (listed.contains(r.path))
            continue;
        listed.insert(r.path);
        r.name = info.fileName();
        r.newName = r.name;
        const QDateTime taken = IMG::Exif(r.path).dateTaken();
        // 0 stands for a file without a valid date taken.
        r.takenTime = taken.isValid() ? taken.toSecsSinceEpoch() : 0;
        qint64 creation = 0, modification = 0;
        if (FS::fileTime(r.path, &creation, &modification))
            r.fileTime = creation;
        rows.append(r);
    }
    if (rows.isEmpty())
        return 0;
    if (row < 0 || row > m_rows.size())
        row = m_rows.size();
    if (first)
        *first = row;
    if (last)
        *last = row + rows.size() - 1;
    // The accepted rows are collected beforehand because the exact range must be announced before
    // the data changes. Three files at row 2 give rows 2 to 4.
    beginInsertRows(QModelIndex(), row, row + rows.size() - 1);
    for (int i = 0; i < rows.size(); ++i)
        m_rows.insert(row + i, rows.at(i));
    endInsertRows();
    // Covers all rows, not just the new ones: those below the insertion move down and get later
    // serials.
    updateNewNames();
    return rows.size();
}

int BatchRenameListModel::insertMimeData(const QMimeData* data, int row, int* first, int* last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    return insertFiles(BatchFilenameListModel::filesFromMimeData(data), row, first, last);
}

bool BatchRenameListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || count <= 0)
        return false;
    // A count reaching past the end is cut: with 5 rows, row 3 and count 10 remove 2 rows.
    // Announcing a range beyond the data would corrupt the state of attached views.
    count = qMin(count, m_rows.size() - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The same index is removed each time, because the following row moves up into it.
    for (int i = 0; i < count; ++i)
        m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

void BatchRenameListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void BatchRenameListModel::setSaveNameConfig(const SaveNameConfig& config)
{
    m_config = config;
    updateNewNames();
}

void BatchRenameListModel::updateNewNames()
{
    // Restarts the serial at its configured first value; without this each recomputation would
    // carry on from where the last one ended.
    m_config.serialCounter = m_config.serialNumber;
    for (Row& row : m_rows) {
        // Built from the original name, never from the previous new name, so repeated calls do not
        // pile up changes.
        row.newName = m_config.fileName(row.name, QString(), row.fileTime, row.takenTime);
        // A naming that could leave the folder gives no name: the file then keeps its own.
        if (row.newName.isEmpty())
            row.newName = row.name;
        // Advances even for a file that keeps its own name, so the serial depends only on the
        // position in the list.
        m_config.nextSerial();
    }
}

// A file that kept its name yields a pair with equal paths; it is not filtered out.
QList<QPair<QString, QString>> BatchRenameListModel::renamePairs() const
{
    QList<QPair<QString, QString>> pairs;
    for (const Row& row : m_rows)
        pairs.append({row.folder + QLatin1Char('/') + row.name, row.folder + QLatin1Char('/') + row.newName});
    return pairs;
}

QString BatchRenameListModel::newName(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).newName : QString();
}

int BatchRenameListModel::rowOf(const QString& path) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).path == path)
            return i;
    return -1;
}

// A path that is not listed is ignored, so a result for a row already removed has no effect.
void BatchRenameListModel::setRenamed(const QString& path, bool renamed)
{
    const int row = rowOf(path);
    if (row >= 0)
        m_rows[row].renamed = renamed;
}

void BatchRenameListModel::removeRenamed()
{
    // Checked first because a reset clears the selection and scroll state of views, which should
    // not happen when nothing was renamed.
    bool any = false;
    for (const Row& row : qAsConst(m_rows))
        any = any || row.renamed;
    if (!any)
        return;
    // One reset: views and selections drop every index, so none points past the last row.
    beginResetModel();
    // Runs backwards so that a removal shifts only rows that were already checked.
    for (int i = m_rows.size() - 1; i >= 0; --i)
        if (m_rows.at(i).renamed)
            m_rows.removeAt(i);
    endResetModel();
}
