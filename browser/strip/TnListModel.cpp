/*
 * Keeps one heap record per row and fills it lazily. A file enters with nothing but its path; the
 * first resting paint reads UserRole + 4, which asks the file thread for the facts. The reply
 * replaces the record's item and emits dataChanged, the repaint then asks the cache for the
 * picture, and a cached signal repaints once more. Replies are matched by path and not by row,
 * because rows may have moved or gone in the meantime.
 */
#include "browser/strip/TnListModel.h"

#include "browser/copy/FileMimeData.h"
#include "browser/thumbnails/ThumbnailCache.h"
#include "browser/thumbnails/ThumbnailFile.h"

#include "common/fs/PathInfo.h"

#include <QDir>
#include <QFileInfo>

TnListModel::TnListModel(QObject* parent)
    : HIconListModel(parent)
    , m_cache(ThumbnailCache::instance())
{
    // A queued connection copies its arguments through the metatype system; without the
    // registration Qt could not deliver a FileItem from another thread.
    qRegisterMetaType<FileItem>("FileItem");
    connect(m_cache, &ThumbnailCache::cached, this, &TnListModel::onThumbnailCached);
    m_fileThread = new ThumbnailFile(this);
    connect(m_fileThread, &ThumbnailFile::itemUpdated, this, &TnListModel::onThumbnailItemUpdated);
}

TnListModel::~TnListModel()
{
    // Goes before the records, so no update from it can reach the model while they are being
    // freed. Left to the QObject base destructor, it would outlive them.
    delete m_fileThread;
    m_fileThread = nullptr;
    qDeleteAll(m_items);
}

// The filters are case-insensitive wildcards matched against the whole file name, so "*.jpg" takes
// "A.JPG". They are consulted when files are inserted; rows already present stay, and an empty
// list lets every name through.
void TnListModel::setNameFilters(const QStringList& filters)
{
    m_nameFilters = filters;
    m_nameFilterRegExps.clear();
    for (const QString& f : filters)
        m_nameFilterRegExps.append(QRegExp(f, Qt::CaseInsensitive, QRegExp::Wildcard));
}

QModelIndex TnListModel::index(int row, int column, const QModelIndex&) const
{
    if (column != 0 || row < 0 || row >= m_items.size())
        return QModelIndex();
    // The index carries no pointer to the record; data() and setData() find it again by row, so an
    // index kept across a change may name another file.
    return createIndex(row, 0);
}

QModelIndex TnListModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int TnListModel::rowCount(const QModelIndex&) const
{
    return m_items.size();
}

int TnListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TnListModel::hasChildren(const QModelIndex& parent) const
{
    // Just the invisible root has children; the list is flat.
    return !parent.isValid();
}

QVariant TnListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const Record* r = m_items.at(index.row());
    switch (role) {
    case Qt::UserRole + 1:
        return r->item.path;
    case Qt::UserRole + 2:
        return r->item.fileName;
    case Qt::UserRole + 3:
    case Qt::UserRole + 6:
        return r->item.filePath;
    case Qt::UserRole + 4:
        // The flag is set with the first request, so repeated paints while the reply is pending
        // don't queue the file again. UserRole + 5 never requests, so cells that merely pass by
        // during a scroll start no file work.
        if (!r->requested) {
            m_fileThread->request(r->item.filePath, false, false, false);
            r->requested = true;
            return QImage();
        }
        // -1 means there is no image to look up; the cell stays without a picture until an update
        // brings another id.
        if (r->item.imageId == -1)
            return QImage();
        return m_cache->image(r->item.imageId, r->item.filePath, cellSize(), cellFill(), true);
    case Qt::UserRole + 5:
        if (r->item.imageId == -1)
            return QImage();
        return m_cache->image(r->item.imageId, r->item.filePath, cellSize(), cellFill(), false);
    case Qt::UserRole + 7:
        return r->userData;
    case BrokenRole:
        return (r->item.fileType == 0 || r->item.fileType == 1) && r->item.thumbnailFlag == 2;
    default:
        return QVariant();
    }
}

bool TnListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return false;
    Record* r = m_items[index.row()];
    switch (role) {
    case Qt::UserRole + 1:
        r->item.path = value.toString();
        return true;
    case Qt::UserRole + 2:
        r->item.fileName = value.toString();
        return true;
    case Qt::UserRole + 3:
        r->item.filePath = value.toString();
        return true;
    case Qt::UserRole + 7:
        r->userData = value;
        return true;
    // Pictures, UserRole + 6 and BrokenRole are derived from the item, so they can't be written.
    default:
        return false;
    }
}

bool TnListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || count <= 0)
        return false;
    // A count that runs past the end is cut: with 5 rows, row 3 and count 10 remove 2.
    count = std::min(count, int(m_items.size()) - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Each takeAt() moves the following records up, so the next one to delete is again at row.
    for (int i = 0; i < count; ++i)
        delete m_items.takeAt(row);
    endRemoveRows();
    emit rowCountChanged(m_items.size());
    return true;
}

// Replies still on their way for the removed files find no matching path later and are dropped.
void TnListModel::clear()
{
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
}

// Moves rows start to end, both included, in front of row to, where to is counted before the move
// and may equal the row count to mean the end. A move that changes nothing emits no orderChanged.
void TnListModel::moveRows(int start, int end, int to)
{
    if (to < 0 || to > m_items.size() || start < 0 || end < start || end >= m_items.size())
        return;
    if (to < start) {
        beginMoveRows(QModelIndex(), start, end, QModelIndex(), to);
        // Moving up, each record lands behind the one moved before it. In A B C D E, rows 3 to 4
        // moved to 1 give A D B C E, then A D E B C.
        for (int i = start; i <= end; ++i)
            m_items.move(i, to + i - start);
        endMoveRows();
    } else {
        // The target lies inside the block or right behind it, so the order would not change;
        // beginMoveRows() refuses such a move, and going on would break the begin and end pairing.
        if (end + 1 >= to)
            return;
        beginMoveRows(QModelIndex(), start, end, QModelIndex(), to);
        // Moving down, the block's next record slides into start every time. In A B C D E, rows 0
        // to 1 moved to 4 give B C D A E, then C D A B E.
        for (int i = 0; i < end - start + 1; ++i)
            m_items.move(start, to - 1);
        endMoveRows();
    }
    emit orderChanged();
}

QStringList TnListModel::pathsFromMimeData(const QMimeData* data) const
{
    QStringList paths;
    const QList<FS::PathInfo> infos = FileMimeData::pathInfosFromMimeData(data);
    for (const FS::PathInfo& info : infos) {
        const QString path = info.filePath();
        const QFileInfo fi(path);
        // Tested first because isFile() and isDir() follow a link and would answer for its target.
        if (fi.isSymLink())
            continue;
        if (fi.isFile()) {
            paths.append(fi.absoluteFilePath());
        } else if (fi.isDir() && m_acceptFolders) {
            // One level only: subfolders are not entered. QDir::Files also lists links to files,
            // hence the second link test below.
            const QFileInfoList children = QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& child : children) {
                if (!child.isSymLink())
                    paths.append(child.absoluteFilePath());
            }
        }
    }
    return paths;
}

// Asked at every move of a drag: the first file, or folder when folders are taken, decides, and
// no folder is listed.
bool TnListModel::acceptsMimeData(const QMimeData* data) const
{
    // A yes is no promise that a drop adds rows: name filters, files already in the strip and
    // empty folders come to light only in insertMimeData().
    const QList<FS::PathInfo> infos = FileMimeData::pathInfosFromMimeData(data);
    for (const FS::PathInfo& info : infos) {
        const QFileInfo fi(info.filePath());
        if (!fi.isSymLink() && (fi.isFile() || (fi.isDir() && m_acceptFolders)))
            return true;
    }
    return false;
}

int TnListModel::insertMimeData(const QMimeData* data, int row, int* first, int* last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    const QStringList paths = pathsFromMimeData(data);
    if (paths.isEmpty())
        return 0;
    return insertFiles(paths, row, first, last);
}

// Returns the number of rows added, with the first and last new row in first and last, or 0 and -1
// for both. A path already in the strip is skipped whatever m_allowDuplicates says; that switch
// governs duplicateItems() alone.
int TnListModel::insertFiles(const QStringList& paths, int row, int* first, int* last)
{
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    // Collected up front because beginInsertRows() has to be told the exact range before the list
    // changes.
    QList<Record*> added;
    for (const QString& path : paths) {
        bool present = false;
        for (const Record* r : qAsConst(m_items)) {
            if (r->item.filePath == path) {
                present = true;
                break;
            }
        }
        if (present)
            continue;
        if (!m_nameFilterRegExps.isEmpty()) {
            const QString name = QFileInfo(path).fileName();
            bool matched = false;
            for (const QRegExp& re : qAsConst(m_nameFilterRegExps)) {
                if (re.exactMatch(name)) {
                    matched = true;
                    break;
                }
            }
            if (!matched)
                continue;
        }
        auto* r = new Record;
        r->item.filePath = path;
        added.append(r);
    }
    if (added.isEmpty())
        return 0;
    // A row outside the list, such as -1, appends. Three files at row 2 become rows 2 to 4.
    const int at = (row < 0 || row > m_items.size()) ? m_items.size() : row;
    const int n = added.size();
    beginInsertRows(QModelIndex(), at, at + n - 1);
    for (int i = 0; i < n; ++i)
        m_items.insert(at + i, added.at(i));
    endInsertRows();
    if (first)
        *first = at;
    if (last)
        *last = at + n - 1;
    emit rowCountChanged(m_items.size());
    return n;
}

// With duplicates switched off this returns 0 and leaves first and last as passed, so the result
// has to be looked at before them.
int TnListModel::duplicateItems(const QModelIndexList& indexes, int* first, int* last)
{
    if (!m_allowDuplicates)
        return 0;
    if (first)
        *first = -1;
    if (last)
        *last = -1;
    QList<Record*> copies;
    int at = -1;
    for (const QModelIndex& index : indexes) {
        const int r = index.row();
        if (r < 0 || r >= m_items.size())
            continue;
        // The copy takes the requested flag along. If a request is still pending, its reply fills
        // the copy too, since updates go to every row with that path.
        copies.append(new Record(*m_items.at(r)));
        // The copies go in as one block behind the last valid index in the order given: rows 1 and
        // 3 put theirs at 4 and 5.
        at = r + 1;
    }
    if (copies.isEmpty())
        return 0;
    at = std::min(at, int(m_items.size()));
    const int n = copies.size();
    beginInsertRows(QModelIndex(), at, at + n - 1);
    for (int i = 0; i < n; ++i)
        m_items.insert(at + i, copies.at(i));
    endInsertRows();
    if (first)
        *first = at;
    if (last)
        *last = at + n - 1;
    emit rowCountChanged(m_items.size());
    return n;
}

void TnListModel::refreshFile(const QString& filePath)
{
    for (const Record* r : qAsConst(m_items)) {
        if (r->item.filePath == filePath) {
            // One request serves all rows showing the file, so the search stops at the first. A
            // file that is not in the strip is not asked for.
            m_fileThread->request(filePath, true, false, false);
            return;
        }
    }
}

void TnListModel::refreshVideoThumbnail(const QString& filePath)
{
    for (const Record* r : qAsConst(m_items)) {
        if (r->item.filePath == filePath) {
            m_fileThread->request(filePath, false, false, true);
            return;
        }
    }
}

void TnListModel::renameFile(const QString& srcFilePath, const QString& dstFilePath)
{
    for (int i = 0; i < m_items.size(); ++i) {
        // The loop goes on after a hit because duplicates share the path.
        if (m_items[i]->item.filePath == srcFilePath) {
            m_items[i]->item.filePath = dstFilePath;
            emit dataChanged(index(i, 0), index(i, columnCount() - 1));
        }
    }
}

QStringList TnListModel::filePaths() const
{
    QStringList list;
    for (const Record* r : m_items)
        list.append(r->item.filePath);
    return list;
}

// The cache is shared, so the signal may concern a file that has no row here; then nothing
// happens.
void TnListModel::onThumbnailCached(qint64, QString filePath)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->item.filePath == filePath)
            emit dataChanged(index(i, 0), index(i, 0));
    }
}

void TnListModel::onThumbnailItemUpdated(FileItem item, bool valid, bool)
{
    // An invalid reply leaves the row as it was, and as requested stays set, painting won't ask
    // for the file again.
    if (!valid)
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->item.filePath == item.filePath) {
            // Replaces the whole item. userData and requested live beside it in the record and so
            // survive the update.
            m_items[i]->item = item;
            emit dataChanged(index(i, 0), index(i, 0));
        }
    }
}
