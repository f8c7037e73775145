#pragma once

#include "common/fs/PathInfo.h"
#include "browser/tree/DirTreeNode.h"

#include <QAbstractItemModel>
#include <QHash>

namespace FS {
class Watcher;
}

// What the folder tree model and the folder list model share: both are built of DirTreeNode,
// answer the same roles and apply the same folder changes and commands.
class DirNodeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum { FlagsRole = Qt::UserRole + 1 };

    explicit DirNodeModel(QObject* parent);
    ~DirNodeModel() override;

    QModelIndex parent(const QModelIndex& index) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    DirTreeNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(DirTreeNode* node) const;

    // Shared operations; a model that is not a DirNodeModel is left alone.
    static FS::PathInfo pathInfo(const QAbstractItemModel* model, const QModelIndex& index);
    static void refreshFolder(QAbstractItemModel* model, const QModelIndex& index);
    static void createFolder(QAbstractItemModel* model, const QModelIndex& index, const QString& name);
    static void removeFolder(QAbstractItemModel* model, const QModelIndex& index);
    static void renameFolder(QAbstractItemModel* model, const QModelIndex& index, const QString& name);
    // action 1 add, 2 rename, 3 remove; ids relative to node.
    static void applyChange(QAbstractItemModel* model, const QModelIndex& parentIndex, DirTreeNode* node, int action,
                            const QByteArray& id, const QByteArray& newId);

    // The change a watcher notice asks for: 1 add, 3 remove, 0 none.
    static int actionOfNotice(int eventFlag);

protected:
    // Reads a node's children and keeps them current (the tree model watches every read folder).
    virtual void fetchNode(DirTreeNode* node);
    // Called before a node's children are deleted, for every node of the subtree below it.
    virtual void releaseNode(DirTreeNode* node);
    void releaseSubtree(DirTreeNode* node);
    // The node whose children are the rows under an invalid parent index.
    virtual DirTreeNode* topNode() const = 0;
};
