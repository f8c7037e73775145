/*
 * Serves a flat list of files to the strip through numbered roles, and takes rows in from paths,
 * drops and copies of existing rows. The model owns its records and its file thread and borrows
 * the shared thumbnail cache; signals of both end in the two public slots, which turn them into
 * repaints of the matching rows.
 */
#pragma once

#include "browser/strip/HIconListModel.h"
#include "browser/thumbnails/FileItem.h"

#include <QRegExp>
#include <QVariant>

class ThumbnailCache;
class ThumbnailFile;

// Strip of files: their facts come from the single-file thumbnail thread and their thumbnails
// from the memory cache, both asked for only when a cell is painted.
class TnListModel : public HIconListModel {
    Q_OBJECT
public:
    struct Record {
        // Mutable because data() is const and yet has to note that it has sent the request.
        mutable bool requested = false;
        FileItem item;
        QVariant userData;
    };

    // True for a picture whose preview could not be made, which the browser marks as broken.
    static constexpr int BrokenRole = Qt::UserRole + 8;

    explicit TnListModel(QObject* parent = nullptr);
    ~TnListModel() override;

    void setNameFilters(const QStringList& filters);
    void setAllowDuplicates(bool on) { m_allowDuplicates = on; }
    void setAcceptFolders(bool on) { m_acceptFolders = on; }

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Starts from an empty list again; filters and switches keep their values.
    void clear() override;
    void moveRows(int first, int last, int to) override;
    bool acceptsMimeData(const QMimeData* data) const override;
    int insertMimeData(const QMimeData* data, int row, int* first, int* last) override;
    int insertFiles(const QStringList& paths, int row, int* first, int* last) override;
    int duplicateItems(const QModelIndexList& indexes, int* first, int* last) override;

    void refreshFile(const QString& filePath);
    void refreshVideoThumbnail(const QString& filePath);
    void renameFile(const QString& srcFilePath, const QString& dstFilePath);

    QStringList filePaths() const;

public slots:
    void onThumbnailCached(qint64 imageId, QString filePath);
    void onThumbnailItemUpdated(FileItem item, bool valid, bool selected);

private:
    QStringList pathsFromMimeData(const QMimeData* data) const;

    // Owned: whatever takes a record out of the list must delete it. The position in the list is
    // the row number.
    QList<Record*> m_items;
    QStringList m_nameFilters;
    // Built from m_nameFilters in setNameFilters(), so both must change together; insertFiles()
    // tests names against these alone.
    QList<QRegExp> m_nameFilterRegExps;
    bool m_allowDuplicates = true;
    bool m_acceptFolders = false;
    ThumbnailFile* m_fileThread = nullptr;
    // The instance shared through ThumbnailCache::instance(); the destructor leaves it alone.
    ThumbnailCache* m_cache = nullptr;
};
