/*
 * Turns DirTreeNode objects into model indexes and applies folder changes to them, with each index
 * carrying its node as internal pointer. The commands change the file system first and call
 * applyChange only once that has succeeded. DirTreeModel sends its watcher notices to applyChange
 * too, so the same change can arrive twice: a second add finds the child and just refreshes its
 * row, and a second removal finds nothing and ends.
 */
#include "browser/tree/DirNodeModel.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/fs/PathInfo.h"
#include "common/fs/Watcher.h"
#include "common/fs/WatcherEngine.h"

DirNodeModel::DirNodeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

DirNodeModel::~DirNodeModel() = default;

DirTreeNode* DirNodeModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<DirTreeNode*>(index.internalPointer());
}

QModelIndex DirNodeModel::indexOfNode(DirTreeNode* node) const
{
    // The top node has no index of its own; views know it as the invalid index.
    if (!node || node == topNode() || node->kind == 0)
        return QModelIndex();
    return createIndex(node->row, 0, node);
}

QModelIndex DirNodeModel::parent(const QModelIndex& index) const
{
    DirTreeNode* node = nodeOf(index);
    // Top-level nodes have a null parent pointer, so they too answer with the invalid index.
    if (!node || !node->parent || node->parent == topNode())
        return QModelIndex();
    return createIndex(node->parent->row, 0, node->parent);
}

int DirNodeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DirNodeModel::data(const QModelIndex& index, int role) const
{
    DirTreeNode* node = nodeOf(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->name;
    case Qt::DecorationRole: {
        if (node->icon.isNull())
            return QVariant();
        const double r = devicePixelRatio();
        // The pixmap is made in device pixels: at a ratio of 1.5 it is 24 pixels wide and is still
        // drawn 16 units wide.
        const int side = int(float(r) * 16);
        QPixmap icon = node->icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        icon.setDevicePixelRatio(r);
        return icon;
    }
    case FlagsRole:
        // Asks the file system again on each call, so the answer follows changed permissions at
        // the cost of a query.
        return node->currentFlags();
    default:
        return QVariant();
    }
}

void DirNodeModel::fetchNode(DirTreeNode* node)
{
    node->fetch();
}

void DirNodeModel::releaseNode(DirTreeNode*)
{
}

// Works from the deepest nodes upwards and leaves the node passed in to the caller.
void DirNodeModel::releaseSubtree(DirTreeNode* node)
{
    for (DirTreeNode* child : qAsConst(node->children)) {
        releaseSubtree(child);
        releaseNode(child);
    }
}

FS::PathInfo DirNodeModel::pathInfo(const QAbstractItemModel* model, const QModelIndex& index)
{
    auto* m = qobject_cast<const DirNodeModel*>(model);
    DirTreeNode* node = m ? m->nodeOf(index) : nullptr;
    if (!node)
        return FS::PathInfo();
    return FS::PathInfo::fromIdList(node->absoluteId());
}

void DirNodeModel::refreshFolder(QAbstractItemModel* model, const QModelIndex& index)
{
    auto* m = qobject_cast<DirNodeModel*>(model);
    DirTreeNode* node = m ? m->nodeOf(index) : nullptr;
    if (!node || !node->fetched)
        return;
    const int n = node->children.size();
    if (n > 0) {
        m->beginRemoveRows(index, 0, n - 1);
        // The nodes must be released while they still exist, since a subclass may hold data under
        // their pointers; clearChildren deletes them right after.
        m->releaseSubtree(node);
        node->clearChildren();
        m->releaseNode(node);
        m->endRemoveRows();
    } else {
        // With no rows to remove, marking the node unread is enough. In both branches the children
        // are read again only when a view next asks for them.
        m->releaseNode(node);
        node->fetched = false;
    }
    emit m->dataChanged(index, index);
}

void DirNodeModel::createFolder(QAbstractItemModel* model, const QModelIndex& index, const QString& name)
{
    auto* m = qobject_cast<DirNodeModel*>(model);
    DirTreeNode* node = m ? m->nodeOf(index) : nullptr;
    if (!node)
        return;
    const FS::PathInfo path = pathInfo(model, index);
    FS::PathId newId;
    if (!path.makeDir(name, &newId) || newId.isEmpty())
        return;
    applyChange(model, index, node, 1, newId, QByteArray());
}

void DirNodeModel::removeFolder(QAbstractItemModel* model, const QModelIndex& index)
{
    auto* m = qobject_cast<DirNodeModel*>(model);
    DirTreeNode* node = m ? m->nodeOf(index) : nullptr;
    // Top-level nodes have no parent pointer, so they can be neither removed nor renamed here.
    if (!node || !node->parent)
        return;
    const FS::PathInfo path = pathInfo(model, index);
    if (!path.remove())
        return;
    applyChange(model, index.parent(), node->parent, 3, node->id, QByteArray());
}

void DirNodeModel::renameFolder(QAbstractItemModel* model, const QModelIndex& index, const QString& name)
{
    auto* m = qobject_cast<DirNodeModel*>(model);
    DirTreeNode* node = m ? m->nodeOf(index) : nullptr;
    if (!node || !node->parent)
        return;
    const FS::PathInfo path = pathInfo(model, index);
    FS::PathId newId;
    if (!path.rename(name, &newId) || newId.isEmpty())
        return;
    applyChange(model, index.parent(), node->parent, 2, node->id, newId);
}

void DirNodeModel::applyChange(QAbstractItemModel* model, const QModelIndex& parentIndex, DirTreeNode* node,
                               int action, const QByteArray& id, const QByteArray& newId)
{
    auto* m = qobject_cast<DirNodeModel*>(model);
    // An unread folder needs no update: the change is seen when its children are first read.
    if (!m || !node || !node->fetched)
        return;
    const int p = node->findChild(id);
    if (p >= 0) {
        if (action == 3) {
            m->beginRemoveRows(parentIndex, p, p);
            DirTreeNode* child = node->children.takeAt(p);
            m->releaseSubtree(child);
            m->releaseNode(child);
            // The id may be a reference into this very child, as removeFolder passes node->id, so
            // it must not be read after the delete.
            delete child;
            node->renumber(p);
            m->endRemoveRows();
            return;
        }
        if (action != 1 && action != 2)
            return;
        // Null when the item is gone or is no folder; the old row then stays as it is.
        DirTreeNode* fresh = node->readChild(action == 1 ? id : newId);
        if (!fresh)
            return;
        DirTreeNode* child = node->children.at(p);
        const int r = node->kind == 1 ? node->sortedRow(fresh->name, p) : p;
        if (r == p) {
            child->id = fresh->id;
            child->name = fresh->name;
            child->icon = fresh->icon;
            delete fresh;
            const QModelIndex at = m->index(p, 0, parentIndex);
            emit m->dataChanged(at, at);
            return;
        }
        // beginMoveRows counts the target row before the move, QList::move after it. With three
        // rows and row 0 going last, r is 3, the list moves 0 to 2, and rows are renumbered from
        // 0.
        m->beginMoveRows(parentIndex, p, p, parentIndex, r);
        child->id = fresh->id;
        child->name = fresh->name;
        child->icon = fresh->icon;
        delete fresh;
        node->children.move(p, r < p ? r : r - 1);
        node->renumber(qMin(p, r < p ? r : r - 1));
        m->endMoveRows();
        return;
    }
    // A rename or removal of a child that is not listed has nothing to act on.
    if (action != 1)
        return;
    DirTreeNode* fresh = node->readChild(id);
    if (!fresh)
        return;
    // Folders are inserted by name; under a kind 0 node a new child goes to the end.
    int r = node->kind == 1 ? node->sortedRow(fresh->name, -1) : node->children.size();
    r = qBound(0, r, int(node->children.size()));
    m->beginInsertRows(parentIndex, r, r);
    node->children.insert(r, fresh);
    node->renumber(r);
    m->endInsertRows();
}

int DirNodeModel::actionOfNotice(int eventFlag)
{
    // A notice with neither of these bits asks for nothing. When added and removed are both set,
    // the add is taken.
    if (!(eventFlag & (2 | 4)))
        return 0;
    if (eventFlag & FS::WatcherEngine::FlagAdded)
        return 1;
    if (eventFlag & FS::WatcherEngine::FlagRemoved)
        return 3;
    return 0;
}
