/*
 * Offers the stored favourite folders to views as a flat, draggable list and passes edits on to
 * the favourites manager, from which the changed rows come back.
 */
#pragma once

#include "browser/favorites/DirFavLink.h"

#include <QAbstractListModel>
#include <QList>

// The favourite folders as a list: name, icon and, in Qt::UserRole, the FS::PathInfo.
class DirFavModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DirFavModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void reload();
    void removeFavorite(const QModelIndex& index);
    void renameFavorite(const QModelIndex& index, const QString& name);
    QModelIndex indexOfPath(const FS::PathInfo& path) const;
    // Adds the folder at row, or moves it there if it is listed; true only for a folder that was
    // not listed.
    bool insertFolder(const FS::PathInfo& path, int row);

signals:
    // Sent before and after each model reset, with the manager's reason or 5 for reload(). A view
    // can keep its selection across the reset between the two.
    void beginUpdate(int reason);
    void endUpdate(int reason);

private slots:
    void onFavLinkUpdated(int reason);

private:
    QList<DirFavLink> m_list;
};
