/*
 * Reads, names and orders the sub-folders of one node. A child's id is relative to its parent,
 * except at the top level, where it is the whole id list; absoluteId joins the ids of the chain,
 * and the other methods choose by kind which form to compare or build. fetch fills the children
 * once and clearChildren makes the node unread again. Whoever changes the list must call renumber,
 * because model indexes are made from each node's row.
 */
#include "browser/tree/DirTreeNode.h"

#include "common/fs/PathIdIterator.h"
#include "common/fs/RootDir.h"
#include "common/platform/ShellFolder.h"
#include "common/platform/ShellNamespace.h"
#include "common/text/NaturalCompare.h"

#include <algorithm>

namespace {

int compareNames(const QString& a, const QString& b)
{
    return naturalCompare(a, b, 0);
}

} // namespace

DirTreeNode::~DirTreeNode()
{
    qDeleteAll(children);
}

FS::PathId DirTreeNode::absoluteId() const
{
    QList<const DirTreeNode*> chain;
    for (const DirTreeNode* n = this; n && n->kind != 0; n = n->parent)
        chain.prepend(n);
    if (chain.isEmpty())
        return FS::PathId();
    FS::PathId id = chain.first()->id;
    for (int i = 1; i < chain.size(); ++i)
        id = FS::joinPathIds(id, chain.at(i)->id);
    return id;
}

DirTreeNode* DirTreeNode::makeChild(const QByteArray& childId, const QString& childName, const QPixmap& childIcon,
                                    const FS::ItemInfo& info) const
{
    auto* child = new DirTreeNode;
    // Children of the hidden root get no parent pointer, so the chain in absoluteId starts at
    // them, with their whole id.
    child->parent = kind == 1 ? const_cast<DirTreeNode*>(this) : nullptr;
    child->id = childId;
    child->name = childName;
    child->icon = childIcon;
    int f = 0;
    if (info.removable)
        f |= FlagRemovable;
    if (info.readOnly)
        f |= FlagReadOnly;
    if (info.deletable)
        f |= FlagCanCreate | FlagDeletable;
    if (info.renamable)
        f |= FlagRenamable;
    f |= FlagAlways;
    // Only a child of a level 0 node can get this flag.
    if (level == 0 && FS::isLibrariesPathId(kind == 1 ? FS::joinPathIds(absoluteId(), childId) : childId))
        f |= FlagLibraries;
    // These are the flags of this node, not of the child: folders directly inside the libraries
    // folder can take new items whatever their own facts say.
    if (flags & FlagLibraries)
        f |= FlagCanCreate | FlagLibrary;
    child->flags = f;
    child->level = level + 1;
    return child;
}

void DirTreeNode::sortChildren()
{
    std::sort(children.begin(), children.end(),
              [](const DirTreeNode* a, const DirTreeNode* b) { return compareNames(a->name, b->name) < 0; });
}

void DirTreeNode::renumber(int from)
{
    for (int i = qMax(0, from); i < children.size(); ++i)
        children.at(i)->row = i;
}

void DirTreeNode::fetch()
{
    if (fetched)
        return;
    if (kind == 1) {
        // Links are listed with the other kinds; they count when they lead to a folder.
        FS::PathIdIterator it(absoluteId(), FS::ItemInfo::Folder | FS::ItemInfo::Link);
        while (it.next()) {
            if (it.itemInfo().kind & FS::ItemInfo::Folder)
                children.append(makeChild(it.childId(), it.name(), it.icon(), it.itemInfo()));
        }
    } else {
        const QList<FS::RootItem> roots = FS::RootDir::instance()->rootItems();
        for (const FS::RootItem& root : roots)
            children.append(makeChild(root.id, FS::displayNameOf(root.id), FS::iconOf(root.id), root.info));
    }
    sortChildren();
    // Numbering comes after sorting, since row must equal the position in the list.
    renumber();
    fetched = true;
}

void DirTreeNode::clearChildren()
{
    qDeleteAll(children);
    children.clear();
    fetched = false;
}

int DirTreeNode::findChild(const QByteArray& childId) const
{
    if (!fetched)
        return -1;
    for (int i = 0; i < children.size(); ++i) {
        // Both tests compare ids by the item they name, in the form this node's children hold.
        const bool same = kind == 1 ? FS::Platform::isSameChildId(children.at(i)->id, childId)
                                    : FS::isSamePathId(children.at(i)->id, childId);
        if (same)
            return i;
    }
    return -1;
}

DirTreeNode* DirTreeNode::readChild(const QByteArray& childId) const
{
    const FS::PathId whole = kind == 1 ? FS::joinPathIds(absoluteId(), childId) : childId;
    const FS::ItemInfo info = FS::itemInfo(whole);
    // A link passes when its facts include the folder bit, as in fetch.
    if (!info.valid || !(info.kind & FS::ItemInfo::Folder))
        return nullptr;
    return makeChild(childId, FS::displayNameOf(whole), FS::iconOf(whole), info);
}

// Sets or clears four bits from fresh facts and keeps the others as makeChild left them. An item
// that can no longer be read loses all four, though a library gets FlagCanCreate back below.
int DirTreeNode::currentFlags()
{
    const FS::ItemInfo info = FS::itemInfo(absoluteId());
    auto setBit = [this](int bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); };
    setBit(FlagCanCreate, info.valid && info.deletable);
    setBit(FlagRenamable, info.valid && info.renamable);
    setBit(FlagDeletable, info.valid && info.deletable);
    setBit(FlagReadOnly, info.valid && info.readOnly);
    if (flags & FlagLibrary)
        flags |= FlagCanCreate;
    return flags;
}

// For a child already listed, the result is a target row as beginMoveRows counts it, before the
// child is taken out. With a, c, e in rows 0 to 2, renaming a to d gives 2, which applyChange
// turns into final row 1; renaming e to b gives 1.
int DirTreeNode::sortedRow(const QString& childName, int currentRow) const
{
    const int count = children.size();
    if (currentRow < 0) {
        for (int i = 0; i < count; ++i) {
            // A new name goes after the names that compare equal to it.
            if (compareNames(children.at(i)->name, childName) > 0)
                return i;
        }
        return count;
    }
    int r = currentRow;
    for (int i = currentRow - 1; i >= 0; --i) {
        if (compareNames(childName, children.at(i)->name) < 0)
            r = i;
        else
            break;
    }
    if (r != currentRow)
        return r;
    for (int i = currentRow + 1; i < count; ++i) {
        // Standing before the very next row is where the child already is, so this is no move: a
        // renamed to b before c stays in row 0.
        if (compareNames(childName, children.at(i)->name) < 0)
            return i == currentRow + 1 ? currentRow : i;
    }
    // No later name is greater, so the child goes to the end, unless it is there already.
    return currentRow + 1 < count ? count : currentRow;
}
