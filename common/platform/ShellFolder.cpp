#include "common/platform/ShellFolder.h"

#include "common/platform/ShellNamespace.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace FS {

ShellFolder* bindFolder(const PathId& id)
{
    ShellFolder* root = rootFolder();
    if (id.size() <= 2)
        return root;
    if (!root)
        return nullptr;
    QString path;
    if (!Platform::pathOfId(id, &path) || !QFileInfo(path).isDir())
        return nullptr;
    auto* folder = new ShellFolder;
    folder->id = storedPathId(id);
    folder->path = path;
    return folder;
}

void releaseFolder(ShellFolder* folder)
{
    if (folder && folder != rootFolder())
        delete folder;
}

namespace Platform {

FolderEnumerator::FolderEnumerator(const ShellFolder* folder, bool folders, bool nonFolders)
    : m_folders(folders), m_nonFolders(nonFolders)
{
    if (folder && (folders || nonFolders))
        m_dir = ::opendir(QFile::encodeName(folder->path).constData());
}

FolderEnumerator::~FolderEnumerator()
{
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
}

bool FolderEnumerator::isOpen() const
{
    return m_dir != nullptr;
}

bool FolderEnumerator::next(QByteArray* itemData)
{
    if (!m_dir)
        return false;
    DIR* dir = static_cast<DIR*>(m_dir);
    while (dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !isValidItemData(name))
            continue;
        bool isFolder;
        if (entry->d_type != DT_UNKNOWN) {
            isFolder = entry->d_type == DT_DIR;
        } else {
            struct stat st;
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            isFolder = S_ISDIR(st.st_mode);
        }
        if (isFolder ? !m_folders : !m_nonFolders)
            continue;
        *itemData = name;
        return true;
    }
    return false;
}

bool isSameChildId(const PathId& a, const PathId& b)
{
    QList<QByteArray> itemsA, itemsB;
    if (!pathIdItems(a, &itemsA) || !pathIdItems(b, &itemsB))
        return false;
    if (itemsA.size() != 1 || itemsB.size() != 1)
        return false;
    return isValidItemData(itemsA.first()) && itemsA.first() == itemsB.first();
}

} // namespace Platform
} // namespace FS
