#pragma once

#include "common/fs/PathId.h"

#include <QByteArray>
#include <QString>

namespace FS {

// A folder bound for walking and for comparing its children's ids.
class ShellFolder {
public:
    PathId id;    // the folder's whole id
    QString path; // its path, '/' separators
};

// Binds the folder of a whole id: a list of at most two bytes gives the shared root folder;
// otherwise the id must name an existing folder (a link to a folder counts). Null on failure.
ShellFolder* bindFolder(const PathId& id);
// Releases a bound folder unless it is null or the shared root folder.
void releaseFolder(ShellFolder* folder);

namespace Platform {

// Reads the entries of a bound folder, as item data (the names' bytes). Names starting with '.'
// are hidden and skipped, and so are names that are not valid UTF-8 (no path can name them).
class FolderEnumerator {
public:
    // folders: deliver sub-folders; nonFolders: deliver everything else (files, links, devices).
    FolderEnumerator(const ShellFolder* folder, bool folders, bool nonFolders);
    ~FolderEnumerator();
    FolderEnumerator(const FolderEnumerator&) = delete;
    FolderEnumerator& operator=(const FolderEnumerator&) = delete;

    bool isOpen() const;
    // The next entry's item data; false when the folder has no more.
    bool next(QByteArray* itemData);

private:
    void* m_dir = nullptr;
    bool m_folders;
    bool m_nonFolders;
};

// Whether two relative ids name the same child: both one valid item with equal bytes (names are
// case-sensitive).
bool isSameChildId(const PathId& a, const PathId& b);

} // namespace Platform
} // namespace FS
