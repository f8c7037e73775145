/*
 * Holds each file as one heap record that three containers share by pointer: m_items owns it,
 * m_itemMap finds it by path, and m_rows lists the visible ones in order. A record's own row field
 * mirrors its position in m_rows, or is -1 when hidden, and every change to m_rows has to renumber
 * it. Adding, renaming and deleting records must therefore go through the methods here, which also
 * keep the filter's counts and the views in step.
 */
#pragma once

#include "common/fs/PathInfo.h"
#include "browser/thumbnails/FileItem.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QRegExp>
#include <QSize>
#include <QStringList>
#include <QVariant>

class ImageFileModelFilter;
class QTimer;
class ThumbnailCache;
class ThumbnailFile;
class ThumbnailFolder;
namespace FS {
class Watcher;
}

// The list model of one folder's files: every record of the folder, the visible ones filtered
// and sorted, kept up to date by the thumbnail threads, the store and the folder watcher.
class ImageFileModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Answered for column 0 only; other columns return an empty QVariant for these roles.
    enum Roles {
        FileNameRole = Qt::UserRole + 1,
        FilePathRole = Qt::UserRole + 2,
        ThumbnailRole = Qt::UserRole + 3,
        CachedThumbnailRole = Qt::UserRole + 4,
        FileItemRole = Qt::UserRole + 5,
    };

    explicit ImageFileModel(QObject* parent = nullptr);
    ~ImageFileModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setFileTypes(bool images, bool videos, bool audio);
    void setNameFilters(const QStringList& filters);
    QStringList nameFilters() const { return m_nameFilters; }
    void setPath(const FS::PathInfo& pathInfo);
    void clear();
    FS::PathInfo pathInfo() const { return m_pathInfo; }
    // The model keeps ownership. Updates overwrite a record in place, so the pointer lasts until
    // the file is removed or the list is reset; null means the path is unknown.
    FileItem* findItem(const QString& path) const;
    QModelIndex indexOfFile(const QString& path) const;
    QList<FileItem> items() const;
    QModelIndex searchFileName(const QModelIndex& start, const QString& text) const;
    int filterType() const { return m_filterType; }
    QVariant filterValue() const { return m_filterValue; }
    // Counts cover all records of the folder, hidden ones included, so they don't depend on the
    // filter in force.
    QMap<int, int> filterCounts() const;
    int filterCount(int id) const;
    void setFilter(int criterion, const QVariant& value, bool force);
    // The order is a Qt::SortOrder held as int. Without force, a call that repeats the current
    // column and order leaves the rows alone.
    void sortItems(int column, int order, bool force);
    int sortColumn() const { return m_sortColumn; }
    int sortOrder() const { return m_sortOrder; }
    QSize cellSize() const { return m_cellSize; }

    void sortListItems();
    // Refills m_rows from m_items, so it may run only between beginResetModel and endResetModel.
    void rebuildRows();
    void prepareNewItem(const FileItem& item);
    void removeItemByPath(const QString& path);
    void renameItemByPath(const QString& source, const QString& destination);
    void applyItemUpdate(const FileItem& item, FileItem* existing, bool select);

    ThumbnailFolder* folderThread() const { return m_folderThread; }
    ThumbnailFile* fileThread() const { return m_fileThread; }

signals:
    void started(FS::PathInfo pathInfo);
    void listPrepared(FS::PathInfo pathInfo);
    // Sent only when the value differs from the last one, not for each file.
    void progressChanged(int progress);
    void finished();
    // Asks for one row to be drawn again, for a thumbnail or fresh facts during the folder read;
    // fileChanged instead follows a merged update of a single file.
    void rowUpdated(QModelIndex index);
    void fileChanged(QModelIndex index);
    void fileFlagChanged(QList<QString> pathList, int flag);
    void sortChanged(int column, Qt::SortOrder order);
    void filterChanged(int filter);
    void counterChanged();
    void clearSelectionRequested();
    void selectRequested(QModelIndex index);

public slots:
    void renameFile(FileItem item, QString newName);
    void updateOnRename(QString srcFilePath, QString dstFilePath);
    void removeFiles(QList<FileItem> itemList);
    void reloadFile(QString path, bool force, bool selected);
    void checkBrokenThumbnail(QString path);
    void setCellSize(QSize cellSize, bool cellFill);

private slots:
    void onThumbnailFolderStarted(FS::PathInfo pathInfo, QList<FileItem> list);
    void onThumbnailFolderItemUpdated(FileItem item, bool valid, int progress);
    void onThumbnailFolderFinished();
    void onThumbnailFileUpdated(FileItem item, bool valid, bool selected);
    void onThumbnailCached(qint64 imageId, QString filePath);
    void onThumbnailFlagChanged(QList<QString> pathList, int flag);
    void onVideoThumbnailChanged(QString filePath);
    void onRescanRemovedFile();
    void onFileSystemPathRemoved();
    void onFileSystemRescanRequired();
    void onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo);

private:
    QString keyOf(const QString& path) const;
    void resetItems();
    bool less(const FileItem* a, const FileItem* b, qint64 offsetMs) const;
    // Takes both ends as inclusive and clips them to the list, so a call after the last row was
    // removed does nothing.
    void renumber(int from, int to);
    int insertPosition(const FileItem* item, qint64 offsetMs) const;
    bool matchesName(const QString& path) const;
    void deleteItem(FileItem* item);

    QStringList m_nameFilters;
    QList<QRegExp> m_nameRegExps;
    FS::PathInfo m_pathInfo;
    // Records are held by pointer so that rows and the path map stay valid as the list grows.
    QList<FileItem*> m_items;
    // Keys come from keyOf(); the pointers are borrowed from m_items.
    QHash<QString, FileItem*> m_itemMap;
    // Visible records in display order, where the model's row number is the position in this list.
    QList<FileItem*> m_rows;
    ImageFileModelFilter* m_filter;
    FS::Watcher* m_watcher;
    QTimer* m_rescanTimer;
    ThumbnailFolder* m_folderThread;
    ThumbnailFile* m_fileThread;
    ThumbnailCache* m_cache;
    // Belongs to the current folder and is set in setPath; it must not change while m_itemMap has
    // entries.
    bool m_caseSensitive = false;
    int m_sortColumn = 0;
    // 0 is Qt::AscendingOrder, so a new model sorts by name upwards.
    int m_sortOrder = 0;
    // 0 is no criterion the filter knows, so it accepts every record.
    int m_filterType = 0;
    QVariant m_filterValue;
    // Both pending flags note a request that has to be repeated once the folder worker has
    // delivered all facts.
    bool m_sortPending = false;
    bool m_filterPending = false;
    int m_lastProgress = -1;
    QSize m_cellSize = QSize(100, 100);
    bool m_cellFill = false;
};
