/*
 * Serves the folder tree from nodes that are read on demand: canFetchMore is true while a node is
 * unread, and fetchMore reads it and announces its rows. A folder read through fetchNode gets a
 * watcher, kept in m_folderWatchers under the node's pointer, so releaseNode has to run before
 * that node is deleted. The watchers report to onFileSystemItemChanged, which follows the changed
 * path down the nodes already read and leaves the row change to applyChange.
 */
#include "browser/tree/DirTreeModel.h"

#include "browser/copy/FileMimeData.h"
#include "common/fs/Watcher.h"

#include <QMimeData>

DirTreeModel::DirTreeModel(QObject* parent)
    : DirNodeModel(parent)
    , m_root(new DirTreeNode)
{
    // The kind must be set before fetch, which uses it to choose between the roots and a folder's
    // contents. The top level is read here, so fetchMore has nothing to do for an invalid parent.
    m_root->kind = 0;
    m_root->fetch();
    m_watcher = new FS::Watcher(this);
    connect(m_watcher, &FS::Watcher::itemChanged, this, &DirTreeModel::onFileSystemItemChanged);
    m_watcher->watch(FS::PathInfo(), QStringList(), 5);
    m_watcher->setEnabled(true);
}

DirTreeModel::~DirTreeModel()
{
    qDeleteAll(m_folderWatchers);
    m_folderWatchers.clear();
    delete m_root;
}

void DirTreeModel::fetchNode(DirTreeNode* node)
{
    node->fetch();
    // A node that is already watched keeps its watcher; a second one would deliver each notice
    // twice.
    if (node->kind != 1 || m_folderWatchers.contains(node))
        return;
    auto* watcher = new FS::Watcher(this);
    connect(watcher, &FS::Watcher::itemChanged, this, &DirTreeModel::onFileSystemItemChanged);
    watcher->watch(FS::PathInfo::fromIdList(node->absoluteId()), QStringList(), 1);
    watcher->setEnabled(true);
    m_folderWatchers.insert(node, watcher);
}

void DirTreeModel::releaseNode(DirTreeNode* node)
{
    // Nodes that were never opened have no entry, and take then returns null.
    if (FS::Watcher* watcher = m_folderWatchers.take(node))
        delete watcher;
}

QModelIndex DirTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0)
        return QModelIndex();
    DirTreeNode* node = nodeOf(parent);
    if (!node)
        node = m_root;
    if (!node->fetched || row < 0 || row >= node->children.size())
        return QModelIndex();
    return createIndex(row, 0, node->children.at(row));
}

int DirTreeModel::rowCount(const QModelIndex& parent) const
{
    DirTreeNode* node = nodeOf(parent);
    if (!node)
        node = m_root;
    return node->fetched ? node->children.size() : 0;
}

bool DirTreeModel::hasChildren(const QModelIndex& parent) const
{
    DirTreeNode* node = nodeOf(parent);
    if (!node)
        return true;
    // An unread folder claims to have children, so the view offers to open it; if the read finds
    // none, the answer becomes false.
    return !node->fetched || !node->children.isEmpty();
}

bool DirTreeModel::canFetchMore(const QModelIndex& parent) const
{
    DirTreeNode* node = nodeOf(parent);
    return node && !node->fetched;
}

void DirTreeModel::fetchMore(const QModelIndex& parent)
{
    DirTreeNode* node = nodeOf(parent);
    if (!node || node->fetched)
        return;
    fetchNode(node);
    // Views learn of the rows only through the insertion, so they are out of the node until then.
    QList<DirTreeNode*> children;
    children.swap(node->children);
    // An empty folder announces no rows, because beginInsertRows needs a last row not below the
    // first.
    if (!children.isEmpty()) {
        beginInsertRows(parent, 0, children.size() - 1);
        node->children.swap(children);
        endInsertRows();
    }
}

Qt::ItemFlags DirTreeModel::flags(const QModelIndex& index) const
{
    if (!nodeOf(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QStringList DirTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), FileMimeData::pathListFormat()};
}

QMimeData* DirTreeModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QList<FS::PathInfo> paths;
    for (const QModelIndex& index : indexes) {
        if (DirTreeNode* node = nodeOf(index))
            paths.append(FS::PathInfo::fromIdList(node->absoluteId()));
    }
    FileMimeData::pathsToMimeData(paths, data);
    return data;
}

// Reads unread folders on its way down, so a call can insert rows. If c is missing in /a/b/c,
// exact gives an invalid index and otherwise the index of b is returned. A path without levels
// gives an invalid index too.
QModelIndex DirTreeModel::indexOf(const FS::PathInfo& path, bool exact)
{
    QModelIndex current;
    DirTreeNode* node = m_root;
    const QList<FS::PathId>& ids = path.ids();
    for (int i = 0; i < path.levelCount() && i < ids.size(); ++i) {
        if (canFetchMore(current))
            fetchMore(current);
        const int row = node->findChild(ids.at(i));
        if (row < 0)
            return exact ? QModelIndex() : current;
        current = index(row, 0, current);
        node = node->children.at(row);
    }
    return current;
}

void DirTreeModel::reload()
{
    const int count = m_root->children.size();
    if (count > 0)
        beginRemoveRows(QModelIndex(), 0, count - 1);
    // Drops the watchers below the root before clearChildren deletes the nodes they are filed
    // under.
    releaseSubtree(m_root);
    m_root->clearChildren();
    if (count > 0)
        endRemoveRows();
    // The new top level is announced: without it views would keep showing no rows.
    DirTreeNode probe;
    // This throwaway node is read only for its row count, which beginInsertRows needs while m_root
    // is still empty.
    probe.kind = 0;
    probe.fetch();
    const int n = probe.children.size();
    if (n > 0)
        beginInsertRows(QModelIndex(), 0, n - 1);
    m_root->fetch();
    if (n > 0)
        endInsertRows();
    emit dataChanged(index(0, 0), index(qMax(n - 1, 0), columnCount() - 1));
}

void DirTreeModel::onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo)
{
    const int action = actionOfNotice(eventFlag);
    if (action == 0)
        return;
    const QList<FS::PathId>& ids = pathInfo.ids();
    const int n = qMin(pathInfo.levelCount(), int(ids.size()));
    if (n < 1)
        return;
    DirTreeNode* node = m_root;
    QModelIndex parentIndex;
    // Walks to the parent of the changed item: with three ids, levels 0 and 1 are followed and the
    // third is the child to change. A folder that is unread or unknown on the way ends the search,
    // as no row shows the item.
    for (int level = 0; level <= n - 2; ++level) {
        const int row = node->findChild(ids.at(level));
        if (row < 0)
            return;
        parentIndex = index(row, 0, parentIndex);
        node = node->children.at(row);
    }
    applyChange(this, parentIndex, node, action, ids.at(n - 1), QByteArray());
}
