/*
 * Turns a folder into a sorted, filtered table of six columns and keeps it current while worker
 * objects read the files. setPath empties the table and starts the folder worker;
 * onThumbnailFolderStarted then fills in the records, item updates overwrite them in place, and
 * onThumbnailFolderFinished settles filter, order and counts. Later changes to single files come
 * from the watcher, the thumbnail database and the public slots, and several of them end in a
 * request to the file worker, whose answer applyItemUpdate merges. A record must exist before its
 * answer arrives, because updates for unknown paths are dropped.
 */
#include "browser/files/ImageFileModel.h"

#include "browser/files/ImageFileModelFilter.h"
#include "image/ImageFormat.h"
#include "image/MediaFormat.h"
#include "common/fs/FileOperations.h"
#include "common/fs/Watcher.h"
#include "common/text/FormatByteSize.h"
#include "common/text/NaturalCompare.h"
#include "common/text/PatternMatch.h"
#include "browser/thumbnails/ThumbnailCache.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/thumbnails/ThumbnailFile.h"
#include "browser/thumbnails/ThumbnailFolder.h"
#include "browser/viewer/MimeDataFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QTimer>

namespace {

// Qt gives the offset in seconds, so UTC+2 yields 7200 * 1000 = 7200000. It is the offset in force
// now, not the one at a file's own date.
qint64 localOffsetMs()
{
    return qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
}

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int would lose the high bits: a
// difference of 4294967296 bytes would become 0 and look like a tie.
int sign(qint64 v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The suffix decides only between equal base names, so two files that share a base name still get
// a fixed order.
int nameCompare(const FileItem* a, const FileItem* b)
{
    int c = naturalCompare(a->baseName, b->baseName, false);
    if (c == 0)
        c = naturalCompare(a->suffix, b->suffix, false);
    return c;
}

QString dateText(const QDateTime& dt)
{
    return QLocale::system().toString(dt, QLocale::ShortFormat);
}

} // namespace

ImageFileModel::ImageFileModel(QObject* parent) : QAbstractItemModel(parent)
{
    setFileTypes(true, true, true);
    ThumbnailDatabase* db = ThumbnailDatabase::instance();
    connect(db, &ThumbnailDatabase::flagChanged, this, &ImageFileModel::onThumbnailFlagChanged);
    connect(db, &ThumbnailDatabase::videoThumbnailChange, this, &ImageFileModel::onVideoThumbnailChanged);
    m_cache = ThumbnailCache::instance();
    connect(m_cache, &ThumbnailCache::cached, this, &ImageFileModel::onThumbnailCached);
    m_folderThread = new ThumbnailFolder(this);
    m_fileThread = new ThumbnailFile(this);
    // Qt can queue a signal to another thread only if it knows the argument types, so this comes
    // before the workers' signals are connected.
    registerFileItemTypes();
    connect(m_folderThread, &ThumbnailFolder::folderStarted, this, &ImageFileModel::onThumbnailFolderStarted);
    connect(m_folderThread, &ThumbnailFolder::folderItemUpdated, this,
            &ImageFileModel::onThumbnailFolderItemUpdated);
    connect(m_folderThread, &ThumbnailFolder::folderFinished, this, &ImageFileModel::onThumbnailFolderFinished);
    connect(m_fileThread, &ThumbnailFile::itemUpdated, this, &ImageFileModel::onThumbnailFileUpdated);
    m_filter = new ImageFileModelFilter(this);
    // Each start() begins the 500 ms again, so a burst of watcher events costs one pass over the
    // files: events at 0, 200 and 400 ms lead to a single pass at 900 ms.
    m_rescanTimer = new QTimer(this);
    m_rescanTimer->setSingleShot(true);
    m_rescanTimer->setInterval(500);
    connect(m_rescanTimer, &QTimer::timeout, this, &ImageFileModel::onRescanRemovedFile);
    m_watcher = new FS::Watcher(this);
    connect(m_watcher, &FS::Watcher::pathRemoved, this, &ImageFileModel::onFileSystemPathRemoved);
    connect(m_watcher, &FS::Watcher::rescanRequired, this, &ImageFileModel::onFileSystemRescanRequired);
    connect(m_watcher, &FS::Watcher::itemChanged, this, &ImageFileModel::onFileSystemItemChanged);
}

ImageFileModel::~ImageFileModel()
{
    // The threads end before the records they report into go away.
    delete m_folderThread;
    // data() tests this pointer before using it, so it must not be left dangling.
    m_folderThread = nullptr;
    delete m_fileThread;
    m_fileThread = nullptr;
    qDeleteAll(m_items);
}

QModelIndex ImageFileModel::index(int row, int column, const QModelIndex& parentIndex) const
{
    // The table is flat: a valid parent has no children, and a row or column out of range gives an
    // invalid index.
    if (parentIndex.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= 6)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ImageFileModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int ImageFileModel::rowCount(const QModelIndex& parentIndex) const
{
    return parentIndex.isValid() ? 0 : m_rows.size();
}

int ImageFileModel::columnCount(const QModelIndex&) const
{
    return 6;
}

bool ImageFileModel::hasChildren(const QModelIndex& parentIndex) const
{
    return !parentIndex.isValid();
}

QVariant ImageFileModel::data(const QModelIndex& idx, int role) const
{
    // A view may still hold an index from before rows were removed, so the row is checked against
    // the present list.
    if (!idx.isValid() || idx.row() >= m_rows.size())
        return QVariant();
    const FileItem* item = m_rows.at(idx.row());
    if (role == Qt::DisplayRole) {
        switch (idx.column()) {
        case 0:
            return item->fileName;
        case 1:
            return item->suffix.toUpper();
        case 2:
            return QStringLiteral("%1 x %2").arg(item->width).arg(item->height);
        case 3:
            // A negative size is raised to 0 before the unsigned conversion, which would turn -1
            // into 18446744073709551615.
            return formatByteSize(quint64(qMax<qint64>(0, item->size)));
        case 4:
            return dateText(item->modifiedDateTime());
        case 5:
            return dateText(item->takenDateTime());
        default:
            return QVariant();
        }
    }
    // The remaining roles describe the file as a whole and are answered for the first column only.
    if (idx.column() != 0)
        return QVariant();
    switch (role) {
    case FileNameRole:
        return item->fileName;
    case FilePathRole:
        return item->filePath;
    case ThumbnailRole:
    case CachedThumbnailRole: {
        // When prioritize() returns true the cell gets a null image and the cache is not asked;
        // rowUpdated tells the view to look again once the folder worker reports the item.
        if (m_folderThread && m_folderThread->prioritize(*item))
            return QImage();
        // The two thumbnail roles differ only in the last argument, which is true for
        // ThumbnailRole.
        return m_cache->image(item->imageId, item->filePath, m_cellSize, m_cellFill, role == ThumbnailRole);
    }
    case FileItemRole:
        return QVariant::fromValue(*item);
    default:
        return QVariant();
    }
}

QVariant ImageFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // These are lookup keys for the translator. With no matching translation installed,
    // translate() returns the key itself, so it would appear as the header text.
    static const char* const keys[6] = {"file/name", "file/type", "file/dimensions",
                                        "file/size", "file/mtime", "file/takentime"};
    if (section < 0 || section >= 6)
        return QVariant();
    return QCoreApplication::translate("ImageFileModel", keys[section]);
}

QMimeData* ImageFileModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QStringList paths;
    for (const QModelIndex& i : indexes) {
        // A selected row can arrive as six indexes, one for each column; taking column 0 alone
        // lists its path once.
        if (i.isValid() && i.column() == 0 && i.row() < m_rows.size())
            paths.append(m_rows.at(i.row())->filePath);
    }
    setMimeDataFiles(data, paths);
    return data;
}

// Rows mirror files on disk, so views can't insert any; prepareNewItem is the way in.
bool ImageFileModel::insertRows(int, int, const QModelIndex&)
{
    return false;
}

// Refused for the same reason; a row goes away through deleteItem or when the filter stops
// accepting its record.
bool ImageFileModel::removeRows(int, int, const QModelIndex&)
{
    return false;
}

Qt::ItemFlags ImageFileModel::flags(const QModelIndex& idx) const
{
    Qt::ItemFlags f = QAbstractItemModel::flags(idx);
    // The invalid index stands for the empty area of a view, which also takes drops but has
    // nothing to drag.
    if (idx.isValid())
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    else
        f |= Qt::ItemIsDropEnabled;
    return f;
}

void ImageFileModel::sort(int column, Qt::SortOrder order)
{
    sortItems(column, int(order), false);
}

void ImageFileModel::setFileTypes(bool images, bool videos, bool audio)
{
    QStringList filters;
    auto addAll = [&filters](const QStringList& extensions) {
        for (const QString& e : extensions)
            filters.append(QStringLiteral("*.%1").arg(e));
    };
    if (images) {
        for (const IMG::ImageFormat& f : IMG::imageFormats())
            addAll(f.extensions);
    }
    if (videos) {
        for (const IMG::MediaFormat& f : IMG::videoFormats())
            addAll(f.extensions);
    }
    if (audio) {
        for (const IMG::MediaFormat& f : IMG::audioFormats())
            addAll(f.extensions);
    }
    setNameFilters(filters);
}

// matchesName follows the new patterns at once, but the folder worker and the watcher are handed
// them only at the next setPath, so the present list isn't filtered again.
void ImageFileModel::setNameFilters(const QStringList& filters)
{
    m_nameFilters = filters;
    m_nameRegExps.clear();
    for (const QString& f : filters)
        m_nameRegExps.append(QRegExp(f, Qt::CaseInsensitive, QRegExp::Wildcard));
}

// Every insert, lookup and removal in m_itemMap has to go through here. In a case-insensitive
// folder "A.JPG" and "a.jpg" then reach the same record.
QString ImageFileModel::keyOf(const QString& path) const
{
    return m_caseSensitive ? path : path.toLower();
}

void ImageFileModel::resetItems()
{
    beginResetModel();
    // This frees the records but leaves the pointers in all three containers, so these are emptied
    // before endResetModel lets views read again.
    qDeleteAll(m_items);
    m_items.clear();
    m_itemMap.clear();
    m_rows.clear();
    m_filter->clearCounts();
    endResetModel();
}

void ImageFileModel::setPath(const FS::PathInfo& pathInfo)
{
    resetItems();
    m_pathInfo = pathInfo;
    m_watcher->setEnabled(false);
    m_watcher->watch(pathInfo, m_nameFilters, 2);
    m_watcher->setEnabled(true);
    // Changed while m_itemMap is empty; entries stored under the other form of key could no longer
    // be found.
    m_caseSensitive = FS::isCaseSensitiveFolder(pathInfo.idList());
    m_folderThread->start(pathInfo, m_nameFilters);
    // A sort or filter request made while the folder is being read raises these again, and
    // onThumbnailFolderFinished then repeats it on the complete facts.
    m_sortPending = false;
    m_filterPending = false;
    emit started(pathInfo);
}

void ImageFileModel::clear()
{
    resetItems();
    m_pathInfo = FS::PathInfo();
    m_watcher->setEnabled(false);
    m_folderThread->clear();
}

FileItem* ImageFileModel::findItem(const QString& path) const
{
    return m_itemMap.value(keyOf(path), nullptr);
}

// Gives an invalid index both for an unknown path and for a record the filter hides.
QModelIndex ImageFileModel::indexOfFile(const QString& path) const
{
    const FileItem* item = findItem(path);
    if (!item || item->row < 0)
        return QModelIndex();
    return createIndex(item->row, 0);
}

// Copies every record, hidden ones included, in the order they were added rather than the order
// shown.
QList<FileItem> ImageFileModel::items() const
{
    QList<FileItem> list;
    list.reserve(m_items.size());
    for (const FileItem* i : m_items)
        list.append(*i);
    return list;
}

// Looks for a name that begins with the text, ignoring case, from the start row itself and around
// the end once. With 5 rows and start row 3 the order is 3, 4, 0, 1, 2, so a caller that wants the
// next match must pass the row after the current one.
QModelIndex ImageFileModel::searchFileName(const QModelIndex& start, const QString& text) const
{
    const int n = m_rows.size();
    if (n == 0)
        return QModelIndex();
    int first = start.isValid() && start.row() < n ? start.row() : 0;
    for (int k = 0; k < n; ++k) {
        const int r = (first + k) % n;
        if (m_rows.at(r)->fileName.startsWith(text, Qt::CaseInsensitive))
            return createIndex(r, 0);
    }
    return QModelIndex();
}

QMap<int, int> ImageFileModel::filterCounts() const
{
    return m_filter->counts();
}

int ImageFileModel::filterCount(int id) const
{
    return m_filter->counts().value(id, 0);
}

// Strict ordering for the current column and direction, as std::stable_sort requires: equal
// records give false both ways. The offset is passed in so that one sort uses a single value
// throughout.
bool ImageFileModel::less(const FileItem* a, const FileItem* b, qint64 offsetMs) const
{
    int c = 0;
    switch (m_sortColumn) {
    case 1:
        c = QString::compare(a->suffix, b->suffix, Qt::CaseInsensitive);
        break;
    case 2:
        // Dimensions compare by pixel count: 4000 x 3000 is 12000000 and ranks above 3000 x 3000
        // with 9000000, while 3000 x 2000 and 2000 x 3000 tie.
        c = sign(qint64(a->width * a->height) - qint64(b->width * b->height));
        break;
    case 3:
        c = sign(a->size - b->size);
        break;
    case 4:
        c = sign(a->modifyTime - b->modifyTime);
        break;
    case 5: {
        // The taken time is shifted by the local offset to compare with modification times; at
        // UTC+2 it loses 7200000 ms. A file with no taken time, 0 or less, ranks by its
        // modification time.
        auto t = [offsetMs](const FileItem* x) { return x->takenTime > 0 ? x->takenTime - offsetMs : x->modifyTime; };
        c = sign(t(a) - t(b));
        break;
    }
    default:
        c = nameCompare(a, b);
        break;
    }
    if (m_sortOrder == Qt::DescendingOrder)
        c = -c;
    // The tie-break comes after the sign is flipped, so files of equal size or date run by
    // ascending name in both directions.
    if (c == 0 && m_sortColumn >= 1 && m_sortColumn <= 5)
        c = nameCompare(a, b);
    return c < 0;
}

// Emits nothing itself: the caller has to wrap it in a model reset or a layout change, or views
// keep pointing at the old rows.
void ImageFileModel::sortListItems()
{
    const qint64 offset = localOffsetMs();
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this, offset](const FileItem* a, const FileItem* b) { return less(a, b, offset); });
    for (int i = 0; i < m_rows.size(); ++i) {
        // The old row is kept so that sortItems can map persistent indexes from it to the new one.
        m_rows[i]->previousRow = m_rows[i]->row;
        m_rows[i]->row = i;
    }
}

void ImageFileModel::rebuildRows()
{
    m_rows.clear();
    for (FileItem* item : qAsConst(m_items)) {
        // -1 marks a record as hidden. Setting it on all of them first leaves it in place for
        // those the filter rejects, while sortListItems numbers the rest.
        item->row = -1;
        if (m_filter->accepts(m_filterType, m_filterValue, *item))
            m_rows.append(item);
    }
    sortListItems();
}

void ImageFileModel::setFilter(int criterion, const QVariant& value, bool force)
{
    // Raised even when nothing changes below, so that the filter runs once more when the folder
    // has been read.
    m_filterPending = true;
    if (criterion == m_filterType && value == m_filterValue && !force)
        return;
    beginResetModel();
    // Compared before m_filterType is overwritten; a new value for the same criterion doesn't emit
    // filterChanged.
    const bool changed = criterion != m_filterType;
    m_filterType = criterion;
    m_filterValue = value;
    rebuildRows();
    endResetModel();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 5));
    if (changed)
        emit filterChanged(criterion);
    emit counterChanged();
}

void ImageFileModel::sortItems(int column, int order, bool force)
{
    m_sortPending = true;
    if (column == m_sortColumn && order == m_sortOrder && !force)
        return;
    emit layoutAboutToBeChanged();
    m_sortColumn = column;
    m_sortOrder = order;
    sortListItems();
    QModelIndexList from, to;
    for (const FileItem* item : qAsConst(m_rows)) {
        // A negative previous row means the record had no place before this sort, so there is no
        // old index to map.
        if (item->previousRow < 0)
            continue;
        for (int c = 0; c < 6; ++c) {
            from.append(createIndex(item->previousRow, c));
            to.append(createIndex(item->row, c));
        }
    }
    // Selections and the current item live in persistent indexes; without this mapping they would
    // stay at their row numbers and point to other files.
    changePersistentIndexList(from, to);
    emit layoutChanged();
    emit sortChanged(column, Qt::SortOrder(order));
}

void ImageFileModel::setCellSize(QSize cellSize, bool cellFill)
{
    m_cellSize = cellSize;
    m_cellFill = cellFill;
}

void ImageFileModel::onThumbnailFolderStarted(FS::PathInfo, QList<FileItem> list)
{
    resetItems();
    for (const FileItem& i : qAsConst(list)) {
        auto* item = new FileItem(i);
        m_items.append(item);
        m_itemMap.insert(keyOf(item->filePath), item);
        m_filter->countItem(*item, true);
    }
    beginResetModel();
    rebuildRows();
    endResetModel();
    // No real progress equals -1, so a first report of 0 still gets through.
    m_lastProgress = -1;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 5));
    emit listPrepared(m_pathInfo);
    emit counterChanged();
}

// Replaces the facts of a record while the folder is being read, without sorting, filtering or
// counting; moving rows at each report would be costly, so onThumbnailFolderFinished does all
// three at the end.
void ImageFileModel::onThumbnailFolderItemUpdated(FileItem item, bool valid, int progress)
{
    if (!valid) {
        removeItemByPath(item.filePath);
        return;
    }
    FileItem* record = findItem(item.filePath);
    if (!record)
        return;
    // The row belongs to the model, and the worker's copy would overwrite it, so it is saved and
    // put back.
    const int row = record->row;
    *record = item;
    record->row = row;
    if (row >= 0)
        emit rowUpdated(index(row, 0));
    if (progress != m_lastProgress) {
        m_lastProgress = progress;
        emit progressChanged(progress);
    }
}

void ImageFileModel::onThumbnailFolderFinished()
{
    // These criteria are tested again because the rows were chosen from the first list, and the
    // updates since then have replaced records without asking the filter.
    const bool factFilter = (m_filterType >= 1 && m_filterType <= 6) || (m_filterType >= 15 && m_filterType <= 21);
    if (m_filterPending || factFilter) {
        setFilter(m_filterType, m_filterValue, true);
        // setFilter has just raised this flag itself, so it is cleared after the call, not before.
        // The sort flag below needs the same order.
        m_filterPending = false;
    } else if (m_sortPending || m_sortColumn == 2 || m_sortColumn == 5) {
        sortItems(m_sortColumn, m_sortOrder, true);
        m_sortPending = false;
    } else if (!m_rows.isEmpty()) {
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 5));
    }
    // The updates changed records without counting them out and in, so the counts are built again
    // from zero.
    m_filter->clearCounts();
    for (const FileItem* i : qAsConst(m_items))
        m_filter->countItem(*i, true);
    emit counterChanged();
    emit finished();
}

void ImageFileModel::renumber(int from, int to)
{
    for (int i = qMax(0, from); i <= to && i < m_rows.size(); ++i)
        m_rows[i]->row = i;
}

// Returns the first row the item sorts before, or the end. A newcomer therefore lands after those
// equal to it. The rows must already be in order.
int ImageFileModel::insertPosition(const FileItem* item, qint64 offsetMs) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i) != item && less(item, m_rows.at(i), offsetMs))
            return i;
    }
    return m_rows.size();
}

void ImageFileModel::prepareNewItem(const FileItem& newItem)
{
    // The watcher and reloadFile may both announce a file; the second call leaves the existing
    // record alone.
    if (m_itemMap.contains(keyOf(newItem.filePath)))
        return;
    auto* item = new FileItem(newItem);
    m_items.append(item);
    m_itemMap.insert(keyOf(item->filePath), item);
    m_filter->countItem(*item, true);
    item->row = -1;
    if (m_filter->accepts(m_filterType, m_filterValue, *item)) {
        const int pos = insertPosition(item, localOffsetMs());
        beginInsertRows(QModelIndex(), pos, pos);
        m_rows.insert(pos, item);
        renumber(pos, m_rows.size() - 1);
        endInsertRows();
    }
    emit counterChanged();
}

// The one place that frees a single record. It takes the row out first, while the pointer is
// valid, and leaves counterChanged to the caller so that a batch can send it once.
void ImageFileModel::deleteItem(FileItem* item)
{
    const int row = item->row;
    if (row >= 0 && row < m_rows.size() && m_rows.at(row) == item) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        renumber(row, m_rows.size() - 1);
        endRemoveRows();
    }
    // Counting out relies on the same field values that were counted in, so it has to happen
    // before the record is changed or freed.
    m_filter->countItem(*item, false);
    m_items.removeOne(item);
    m_itemMap.remove(keyOf(item->filePath));
    delete item;
}

void ImageFileModel::removeItemByPath(const QString& path)
{
    FileItem* item = findItem(path);
    if (!item)
        return;
    deleteItem(item);
    emit counterChanged();
}

void ImageFileModel::renameItemByPath(const QString& source, const QString& destination)
{
    FileItem* item = findItem(source);
    if (!item)
        return;
    // The watcher may have listed the new name already: one record of the file is enough.
    if (FileItem* listed = findItem(destination)) {
        if (listed != item) {
            deleteItem(item);
            emit counterChanged();
        }
        return;
    }
    FileItem fresh(destination);
    // The row stays where it is under the new name; it moves to its sorted place when the file
    // worker's update reaches applyItemUpdate.
    fresh.row = item->row;
    // The same picture under a new name: what the filter counts stays until the store's update
    // replaces it, so the counts never hold the record twice or a blank one.
    fresh.fileType = item->fileType;
    fresh.width = item->width;
    fresh.height = item->height;
    fresh.gps = item->gps;
    fresh.latitude = item->latitude;
    fresh.longitude = item->longitude;
    fresh.rating = item->rating;
    fresh.flag = item->flag;
    m_filter->countItem(*item, false);
    // The old key must go before the record takes its new path, or the map would keep a second
    // entry for the same pointer.
    m_itemMap.remove(keyOf(source));
    *item = fresh;
    m_itemMap.insert(keyOf(item->filePath), item);
    m_filter->countItem(*item, true);
    if (item->row >= 0)
        emit dataChanged(index(item->row, 0), index(item->row, 5));
    emit counterChanged();
}

// Merges new facts into a record and then does one of three things: shows a hidden record that now
// passes the filter, hides a visible one that no longer does, or moves it to its sorted place. The
// update must be a separate object, as the old values are counted out before they are overwritten.
void ImageFileModel::applyItemUpdate(const FileItem& update, FileItem* existing, bool select)
{
    const qint64 offset = localOffsetMs();
    const qint64 oldThumbTime = existing->thumbnailTime;
    const int row = existing->row;
    m_filter->countItem(*existing, false);
    *existing = update;
    existing->row = row;
    m_filter->countItem(*existing, true);
    const bool accepted = m_filter->accepts(m_filterType, m_filterValue, *existing);
    if (row < 0) {
        if (!accepted)
            return;
        const int pos = insertPosition(existing, offset);
        beginInsertRows(QModelIndex(), pos, pos);
        m_rows.insert(pos, existing);
        renumber(pos, m_rows.size() - 1);
        endInsertRows();
        if (select)
            emit selectRequested(index(pos, 0));
        return;
    }
    if (!accepted) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        existing->row = -1;
        renumber(row, m_rows.size() - 1);
        endRemoveRows();
        return;
    }
    // Only this record can be out of order, so walking past its neighbours until one fits is
    // enough, and no full sort is needed.
    int target = row;
    while (target > 0 && less(existing, m_rows.at(target - 1), offset))
        --target;
    bool moved = false;
    if (target < row) {
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), target);
        m_rows.move(row, target);
        renumber(target, row);
        endMoveRows();
        moved = true;
    } else {
        int below = row + 1;
        while (below < m_rows.size() && !less(existing, m_rows.at(below), offset))
            ++below;
        // below is the first row it sorts before (or the end); it goes just above it.
        if (below > row + 1) {
            // Qt counts the destination before the row is taken out, QList::move after it. Moving
            // row 2 down with below at 5 passes 5 to beginMoveRows but 4 to move(), and rows 2 to
            // 4 are renumbered.
            beginMoveRows(QModelIndex(), row, row, QModelIndex(), below);
            m_rows.move(row, below - 1);
            renumber(row, below - 1);
            endMoveRows();
            moved = true;
        }
    }
    // renumber has updated the row if the record moved, so the signals below use its final place.
    const int now = existing->row;
    if (moved || update.dirty || update.thumbnailTime != oldThumbTime) {
        emit dataChanged(index(now, 0), index(now, 5));
        emit fileChanged(index(now, 0));
    }
    if (select)
        emit selectRequested(index(now, 0));
}

bool ImageFileModel::matchesName(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    return matchesAnyPattern(name, m_nameRegExps);
}

void ImageFileModel::onThumbnailFileUpdated(FileItem item, bool valid, bool selected)
{
    if (!valid) {
        removeItemByPath(item.filePath);
        return;
    }
    FileItem* record = findItem(item.filePath);
    if (record) {
        applyItemUpdate(item, record, selected);
        emit counterChanged();
    }
}

// Finds the row by path, not by image id; a thumbnail for a hidden or unknown file needs no
// repaint.
void ImageFileModel::onThumbnailCached(qint64, QString filePath)
{
    const FileItem* record = findItem(filePath);
    if (record && record->row >= 0)
        emit rowUpdated(index(record->row, 0));
}

void ImageFileModel::onThumbnailFlagChanged(QList<QString> pathList, int flag)
{
    for (const QString& p : qAsConst(pathList)) {
        FileItem* record = findItem(p);
        if (!record)
            continue;
        // Works on a copy because applyItemUpdate counts out the old flag first: going from 0 to 2
        // lowers key 19 and raises key 21.
        FileItem copy = *record;
        copy.flag = flag;
        // With this false and the thumbnail time unchanged, applyItemUpdate sends dataChanged only
        // for rows that move; the signal after the loop covers the whole table once.
        copy.dirty = false;
        applyItemUpdate(copy, record, false);
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 5));
    emit counterChanged();
    emit fileFlagChanged(pathList, flag);
}

void ImageFileModel::onVideoThumbnailChanged(QString filePath)
{
    const FileItem* record = findItem(filePath);
    if (record && record->row >= 0)
        m_fileThread->request(filePath, false, false, true);
}

// Brings one path in line with the disk: a matching file is added if new and read again, a missing
// one is dropped, and folders or files outside the name filters are ignored.
void ImageFileModel::reloadFile(QString path, bool force, bool selected)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile() || !matchesName(path))
            return;
        // The record has to be there before the request, because onThumbnailFileUpdated drops
        // answers for paths it can't find.
        prepareNewItem(FileItem(path));
        m_fileThread->request(path, force, selected, false);
    } else {
        removeItemByPath(path);
    }
}

void ImageFileModel::checkBrokenThumbnail(QString path)
{
    const FileItem* record = findItem(path);
    if (!record || record->thumbnailFlag != 2)
        return;
    const QFileInfo info(path);
    if (info.exists()) {
        if (info.isFile() && matchesName(path)) {
            prepareNewItem(FileItem(path));
            m_fileThread->request(path, true, false, false);
        }
    } else {
        removeItemByPath(path);
    }
}

void ImageFileModel::updateOnRename(QString srcFilePath, QString dstFilePath)
{
    // Handles a rename within one folder only; a file moved to another folder leaves this list by
    // other means.
    if (QFileInfo(srcFilePath).absolutePath() != QFileInfo(dstFilePath).absolutePath() || !findItem(srcFilePath))
        return;
    renameItemByPath(srcFilePath, dstFilePath);
    const QFileInfo dst(dstFilePath);
    if (dst.exists() && dst.isFile() && matchesName(dstFilePath))
        m_fileThread->request(dstFilePath, true, false, false);
}

void ImageFileModel::renameFile(FileItem item, QString newName)
{
    if (!findItem(item.filePath))
        return;
    FS::PathInfo location = FS::PathInfo::fromPath(item.filePath);
    if (location.levelCount() < 1)
        return;
    FS::PathId newId;
    // The disk comes first: if the rename fails, the record keeps its old name.
    if (!location.rename(newName, &newId))
        return;
    // The path is read after the new id is set, so the record gets the name the file system
    // actually reported.
    location.setLastId(newId);
    const QString newPath = location.filePath();
    renameItemByPath(item.filePath, newPath);
    m_fileThread->request(newPath, true, false, false);
}

void ImageFileModel::removeFiles(QList<FileItem> itemList)
{
    QStringList paths;
    for (const FileItem& i : qAsConst(itemList))
        paths.append(i.filePath);
    // Only paths reported as gone lose their record, so a file that couldn't be deleted stays
    // listed.
    const QStringList gone = FS::removeFiles(paths);
    for (const QString& p : gone) {
        ThumbnailDatabase::instance()->setFileFlag(p, 0, false);
        removeItemByPath(p);
    }
}

// Bit 1 must be set or the event is ignored. Bit 8 is tested before bit 16, so 9 adds or refreshes
// the file, 17 removes it, and 25 is handled like 9.
void ImageFileModel::onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo)
{
    if (!(eventFlag & 1))
        return;
    const QString path = pathInfo.filePath();
    if (eventFlag & 8) {
        if (QFileInfo::exists(path))
            prepareNewItem(FileItem(path));
        m_fileThread->request(path, false, false, false);
    } else if (eventFlag & 16) {
        removeItemByPath(path);
    }
}

void ImageFileModel::onFileSystemPathRemoved()
{
    m_rescanTimer->start();
}

void ImageFileModel::onFileSystemRescanRequired()
{
    m_rescanTimer->start();
}

// Checks every record, hidden ones too, against the disk and drops those whose file is gone. It
// adds nothing.
void ImageFileModel::onRescanRemovedFile()
{
    bool visibleGone = false;
    // Runs from the end because deleteItem shortens m_items; the positions still to be visited
    // don't shift.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        FileItem* item = m_items.at(i);
        if (QFileInfo::exists(item->filePath))
            continue;
        if (item->row >= 0)
            visibleGone = true;
        deleteItem(item);
    }
    if (visibleGone)
        emit counterChanged();
}
