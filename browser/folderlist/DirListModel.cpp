/*
 * Presents the sub-folders of one folder as a flat list, backed by a chain of tree nodes that runs
 * from the top of the path to that folder. setCurrentPath rebuilds the chain inside a model reset,
 * loads the last node's children and points the watcher at the new folder. Later watcher notices
 * either rebuild everything or change single rows through the base class. m_chain is the node to
 * delete and m_current points into the same chain, so the two are always replaced or cleared
 * together.
 */
#include "browser/folderlist/DirListModel.h"

#include "common/fs/Watcher.h"
#include "common/platform/ShellNamespace.h"

DirListModel::DirListModel(QObject* parent)
    : DirNodeModel(parent)
    , m_watcher(new FS::Watcher(this))
{
    connect(m_watcher, &FS::Watcher::pathRemoved, this, &DirListModel::onFileSystemPathRemoved);
    connect(m_watcher, &FS::Watcher::itemChanged, this, &DirListModel::onFileSystemItemChanged);
}

DirListModel::~DirListModel()
{
    delete m_chain;
}

void DirListModel::buildChain()
{
    // The smaller of the two counts bounds the loop, so ids.at() stays in range. With three ids
    // the chain is top, child, grandchild, and m_current is the grandchild; with none, both
    // pointers stay null.
    const QList<FS::PathId>& ids = m_path.ids();
    const int n = qMin(m_path.levelCount(), int(ids.size()));
    if (n < 1)
        return;
    auto* top = new DirTreeNode;
    top->id = ids.at(0);
    top->name = FS::displayNameOf(ids.at(0));
    top->level = 0;
    FS::PathId acc = ids.at(0);
    DirTreeNode* previous = top;
    for (int i = 1; i < n; ++i) {
        // A node stores only its own id, but name, icon and item info are looked up with the id
        // joined from the top down to this level.
        acc = FS::joinPathIds(acc, ids.at(i));
        DirTreeNode* child = previous->makeChild(ids.at(i), FS::displayNameOf(acc), FS::iconOf(acc), FS::itemInfo(acc));
        child->parent = previous;
        child->level = previous->level + 1;
        child->row = 0;
        previous->children.append(child);
        // Marks the ancestor as loaded although it holds just the one child that lies on the path.
        previous->fetched = true;
        previous = child;
    }
    m_chain = top;
    m_current = previous;
}

void DirListModel::setCurrentPath(FS::PathInfo pathInfo)
{
    // Must come before buildChain(), which reads m_path. The parameter is a copy, so passing
    // m_path itself, as onFileSystemPathRemoved() does, is fine.
    m_path = pathInfo;
    // The nodes are deleted only within the reset, because model indexes carry raw pointers to
    // them.
    beginResetModel();
    delete m_chain;
    m_chain = nullptr;
    m_current = nullptr;
    if (m_path.levelCount() > 0) {
        buildChain();
        if (m_current)
            fetchNode(m_current);
    }
    endResetModel();
    // Watching stops before the target changes and resumes only if there is a folder to show.
    m_watcher->setEnabled(false);
    if (m_current) {
        m_watcher->watch(m_path, QStringList(), 1);
        m_watcher->setEnabled(true);
    }
}

void DirListModel::clear()
{
    beginResetModel();
    delete m_chain;
    m_chain = nullptr;
    m_current = nullptr;
    endResetModel();
    m_path = FS::PathInfo();
    m_watcher->setEnabled(false);
}

void DirListModel::onFileSystemPathRemoved()
{
    setCurrentPath(m_path);
}

void DirListModel::onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo)
{
    const int action = actionOfNotice(eventFlag);
    if (action == 0 || !m_current || pathInfo.levelCount() <= 1)
        return;
    // Only children of the shown folder change its rows.
    if (pathInfo.parent() != m_path)
        return;
    // The shown folder is the model's root, so its index is the invalid one. The last id names the
    // changed child: with levelCount 3 it is ids()[2].
    applyChange(this, QModelIndex(), m_current, action, pathInfo.ids().value(pathInfo.levelCount() - 1), QByteArray());
}

QModelIndex DirListModel::index(int row, int column, const QModelIndex&) const
{
    if (column != 0 || !m_current || !m_current->fetched || row < 0 || row >= m_current->children.size())
        return QModelIndex();
    return createIndex(row, 0, m_current->children.at(row));
}

int DirListModel::rowCount(const QModelIndex&) const
{
    return m_current && m_current->fetched ? m_current->children.size() : 0;
}

bool DirListModel::hasChildren(const QModelIndex& parent) const
{
    if (!m_current)
        return false;
    // The rows are the only level: a row itself has none.
    if (parent.isValid())
        return false;
    // An unloaded folder reports children even while rowCount() is 0, so a view still has cause to
    // ask for them.
    return !m_current->fetched || !m_current->children.isEmpty();
}
