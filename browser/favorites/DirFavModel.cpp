/*
 * Shows the manager's favourites to item views from a private copy of the list. Edits are not made
 * on the copy: they go to the manager, whose updated() signal comes back to onFavLinkUpdated(),
 * which fetches the list anew inside a model reset. Indexes held from before an edit are therefore
 * invalid after it.
 */
#include "browser/favorites/DirFavModel.h"

#include "browser/copy/FileMimeData.h"
#include "common/desktop/DevicePixelRatio.h"
#include "browser/favorites/DirFavManager.h"

#include <QMimeData>

DirFavModel::DirFavModel(QObject* parent)
    : QAbstractListModel(parent)
{
    DirFavManager* manager = DirFavManager::instance();
    m_list = manager->list();
    connect(manager, &DirFavManager::updated, this, &DirFavModel::onFavLinkUpdated);
}

QModelIndex DirFavModel::index(int row, int column, const QModelIndex&) const
{
    if (row < 0 || row >= m_list.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

int DirFavModel::rowCount(const QModelIndex&) const
{
    return m_list.size();
}

QVariant DirFavModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size())
        return QVariant();
    const DirFavLink& link = m_list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return link.name;
    case Qt::DecorationRole: {
        const double r = devicePixelRatio();
        // The pixmap is drawn at device pixels and then tagged with the ratio, so it takes up 16
        // logical pixels: at a ratio of 1.5 it is scaled to 24 and shown as 16.
        const int side = int(float(r) * 16);
        QPixmap icon = link.path.icon();
        if (icon.isNull())
            return QVariant();
        icon = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        icon.setDevicePixelRatio(r);
        return icon;
    }
    case Qt::UserRole:
        return QVariant::fromValue(link.path);
    default:
        return QVariant();
    }
}

QMimeData* DirFavModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QList<FS::PathInfo> paths;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < m_list.size())
            paths.append(m_list.at(index.row()).path);
    }
    FileMimeData::pathsToMimeData(paths, data);
    return data;
}

bool DirFavModel::insertRows(int, int, const QModelIndex&)
{
    // Rows come and go through the manager only, so the generic ways of inserting and removing are
    // refused.
    return false;
}

bool DirFavModel::removeRows(int, int, const QModelIndex&)
{
    return false;
}

Qt::ItemFlags DirFavModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

void DirFavModel::reload()
{
    // Marking the manager's list stale makes the list() call in the slot read the database again.
    // The slot is called directly, so other listeners of the manager hear nothing of it.
    DirFavManager::instance()->markStale();
    onFavLinkUpdated(5);
}

void DirFavModel::removeFavorite(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= m_list.size())
        return;
    DirFavManager::instance()->remove(m_list.at(index.row()).path);
}

void DirFavModel::renameFavorite(const QModelIndex& index, const QString& name)
{
    if (!index.isValid() || index.row() >= m_list.size())
        return;
    DirFavManager::instance()->rename(m_list.at(index.row()).path, name);
}

QModelIndex DirFavModel::indexOfPath(const FS::PathInfo& path) const
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).path == path)
            return index(i, 0);
    }
    return QModelIndex();
}

// Takes a drop into the gap above row, so the anchor is the entry before it: with 3 entries, row 2
// gives a = 1 and row 9 gives a = 2, the last. Row 0 or a negative row means the front. True means
// that the folder was not yet listed and an add was attempted, whatever its outcome; moving a
// listed one returns false.
bool DirFavModel::insertFolder(const FS::PathInfo& path, int row)
{
    DirFavManager* manager = DirFavManager::instance();
    const int count = m_list.size();
    const int a = qMin(row, count) - 1;
    int k = -1;
    for (int i = 0; i < count; ++i) {
        if (m_list.at(i).path == path) {
            k = i;
            break;
        }
    }
    if (k >= 0) {
        // Dropped into the gap right above itself, the entry stays where it is.
        if (k == row)
            return false;
        if (row > 0 && a >= 0)
            manager->move(path, DirFavManager::AfterAnchor, m_list.at(a).path);
        else
            manager->move(path, DirFavManager::Front, FS::PathInfo());
        return false;
    }
    if (row > 0 && a >= 0)
        manager->add(path, DirFavManager::AfterAnchor, m_list.at(a).path);
    else
        manager->add(path, DirFavManager::Front, FS::PathInfo());
    return true;
}

void DirFavModel::onFavLinkUpdated(int reason)
{
    emit beginUpdate(reason);
    // The new rows are taken inside the reset: filled in after it, views would keep showing none.
    beginResetModel();
    m_list = DirFavManager::instance()->list();
    endResetModel();
    // An empty list gives last = 0, for which index() returns an invalid index, so the signal then
    // names no row.
    const int last = qMax(m_list.size() - 1, 0);
    emit dataChanged(index(0, 0), index(last, 0), QVector<int>());
    emit endUpdate(reason);
}
