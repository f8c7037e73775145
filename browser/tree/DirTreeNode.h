#pragma once

#include "common/fs/ItemInfo.h"
#include "common/fs/PathId.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QString>

// One folder of the folder tree or the folder list. A node owns its children: deleting it
// deletes its whole subtree.
class DirTreeNode {
public:
    enum Flag {
        FlagRemovable = 0x001,
        FlagReadOnly = 0x002,
        FlagCanCreate = 0x004,
        FlagDeletable = 0x008,
        FlagRenamable = 0x010,
        FlagAlways = 0x020,
        FlagLibraries = 0x040,
        FlagLibrary = 0x080,
    };

    DirTreeNode() = default;
    ~DirTreeNode();
    DirTreeNode(const DirTreeNode&) = delete;
    DirTreeNode& operator=(const DirTreeNode&) = delete;

    int kind = 1;        // 0 the hidden root of the tree model, 1 a folder
    QByteArray id;       // relative to the parent; a top-level node holds its whole id list
    QString name;
    QPixmap icon;
    bool fetched = false;
    int flags = 0;
    int level = 0;
    int row = 0;
    DirTreeNode* parent = nullptr;
    QList<DirTreeNode*> children;

    // The whole id list from the topmost ancestor down to this node.
    FS::PathId absoluteId() const;
    // Reads the children (sub-folders, or the roots for the hidden root), sorted by name.
    void fetch();
    // Deletes the children and marks the node not fetched.
    void clearChildren();
    // Row of the first child naming the same item as id; -1 when none or not fetched.
    int findChild(const QByteArray& childId) const;
    // A new child (not yet inserted) from its relative id, name, icon and facts.
    DirTreeNode* makeChild(const QByteArray& childId, const QString& childName, const QPixmap& childIcon,
                           const FS::ItemInfo& info) const;
    // Reads a child for an add or rename; null when the item is not a folder.
    DirTreeNode* readChild(const QByteArray& childId) const;
    // The flags with the query-time bits recomputed (role 257); stored in the node.
    int currentFlags();
    // Where a child with this name belongs; currentRow is its present row or -1.
    int sortedRow(const QString& childName, int currentRow) const;
    void renumber(int from = 0);
    void sortChildren();
};
