/*
 * Measures the files put into the list and shows the old and new pixel size of each. insertFiles()
 * adds rows and setParameters() replaces the parameters; both then recompute the new sizes. They
 * use BatchResizeWorker::targetSize(), which the batch itself calls, so preview and result follow
 * one rule.
 */
#include "tools/batch/BatchResizeListModel.h"

#include "image/Image.h"
#include "image/MediaFormat.h"
#include "tools/batch/BatchResizeWorker.h"

#include <QFileInfo>

namespace {
const int kColumns = 4;
const int kRightCentred = Qt::AlignRight | Qt::AlignVCenter;

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}
} // namespace

BatchResizeListModel::BatchResizeListModel(QObject* parent) : BatchFlatListModel(kColumns, parent) {}

QVariant BatchResizeListModel::data(const QModelIndex& index, int role) const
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
    case 2:
        return sizeText(row.originalSize);
    // Column 3, since larger columns were turned away above.
    default:
        return sizeText(row.newSize);
    }
}

QVariant BatchResizeListModel::headerData(int section, Qt::Orientation orientation, int role) const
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
        return tr("file/filename");
    case 2:
        return tr("original");
    case 3:
        return tr("file/dimensions");
    default:
        return QVariant();
    }
}

// Returns how many rows were added, which can be fewer than the paths given. *first and *last get
// the range, or -1 if nothing was added: three files appended to five rows give 5 and 7. Either
// pointer may be null.
int BatchResizeListModel::insertFiles(const QStringList& paths, int row, int* first, int* last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    if (paths.isEmpty())
        return 0;
    QList<Row> rows;
    for (const QString& path : paths) {
        if (path.isEmpty() || IMG::isVideoFile(path) || IMG::isAudioFile(path))
            continue;
        const QSize size = IMG::imageSize(path);
        // A file without a usable size has nothing to preview and gets no row.
        if (size.isEmpty())
            continue;
        const QFileInfo info(path);
        // The new size starts as the original, so views that react to endInsertRows() find a
        // sensible value before updateNewSizes() runs.
        rows.append(Row{info.absolutePath(), info.fileName(), size, size});
    }
    if (rows.isEmpty())
        return 0;
    // A negative or too large row means append.
    if (row < 0 || row > m_rows.size())
        row = m_rows.size();
    if (first)
        *first = row;
    if (last)
        *last = row + rows.size() - 1;
    beginInsertRows(QModelIndex(), row, row + rows.size() - 1);
    // Adding i keeps the files in the order they were given.
    for (int i = 0; i < rows.size(); ++i)
        m_rows.insert(row + i, rows.at(i));
    endInsertRows();
    updateNewSizes();
    return rows.size();
}

void BatchResizeListModel::setParameters(const QVariantMap& parameters)
{
    m_parameters = parameters;
    updateNewSizes();
}

// Emits no dataChanged, so the owner of the view has to repaint it, as
// BatchResizeDialog::onChanged() does. With no parameters set, targetSize() returns the original
// size.
void BatchResizeListModel::updateNewSizes()
{
    for (Row& row : m_rows)
        row.newSize = BatchResizeWorker::targetSize(m_parameters, row.originalSize, nullptr);
}

QSize BatchResizeListModel::originalSize(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).originalSize : QSize();
}

QSize BatchResizeListModel::newSize(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).newSize : QSize();
}
