#pragma once

#include <QtGlobal>

namespace FS {

// Facts of one item, taken from its attribute bits.
struct ItemInfo {
    // Kind bits. A link found by a folder walk also carries its target's kind (5 or 6).
    enum Kind { Virtual = 0, Folder = 1, File = 2, Link = 4 };

    // Attribute bits the facts are made of, and the mask that asks for all of them.
    enum Attribute : quint32 {
        AttrCanRename = 0x10,
        AttrCanDelete = 0x20,
        AttrLink = 0x10000,
        AttrReadOnly = 0x40000,
        AttrRemovable = 0x2000000,
        AttrFileSysAncestor = 0x10000000,
        AttrFileSystem = 0x40000000,
    };
    static constexpr quint32 AttributeMask = 0x52050030;

    bool valid = false;
    int kind = Virtual;
    bool removable = false;
    bool readOnly = false;
    bool reserved = false; // never set; kept so the facts keep their field order
    bool deletable = false;
    bool renamable = false;
    bool movable = false;

    // The facts of an item with these attributes (0 when none could be read).
    static ItemInfo fromAttributes(quint32 attributes)
    {
        ItemInfo info;
        info.valid = true;
        if (attributes & AttrFileSysAncestor)
            info.kind = Folder;
        else if (!(attributes & AttrFileSystem))
            info.kind = Virtual;
        else if (attributes & AttrLink)
            info.kind = Link;
        else
            info.kind = File;
        info.removable = attributes & AttrRemovable;
        info.readOnly = attributes & AttrReadOnly;
        if (attributes & AttrFileSystem) {
            info.deletable = attributes & AttrCanDelete;
            info.movable = info.deletable;
            info.renamable = attributes & AttrCanRename;
        }
        return info;
    }
};

} // namespace FS
