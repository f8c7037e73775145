#include "common/platform/ShellNamespace.h"

#include "common/fs/PathInfo.h"
#include "common/platform/ShellFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <mutex>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace FS {

namespace {

struct ShellState {
    ShellFolder root;
    PathId rootId;
    PathId librariesId; // no libraries on Linux: always empty
};

ShellState* shellState()
{
    static ShellState state;
    static std::once_flag once;
    std::call_once(once, [] {
        state.rootId = PathId(2, '\0');
        state.root.id = state.rootId;
        state.root.path = QStringLiteral("/");
        qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    });
    return &state;
}

QString joinedPath(const QList<QByteArray>& items)
{
    if (items.isEmpty())
        return QStringLiteral("/");
    QString path;
    for (const QByteArray& item : items) {
        path += QLatin1Char('/');
        path += QString::fromUtf8(item);
    }
    return path;
}

// Whether the block device holding dev reports removable media; answers are kept per device.
bool isRemovableDevice(dev_t dev)
{
    static QMutex mutex;
    static QHash<quint64, bool> known;
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(quint64(dev));
    if (it != known.constEnd())
        return *it;
    bool removable = false;
    const QString node =
        QStringLiteral("/sys/dev/block/%1:%2").arg(major(dev)).arg(minor(dev));
    QString device = QFileInfo(node).canonicalFilePath();
    if (!device.isEmpty()) {
        // A partition reports through its disk.
        if (QFileInfo::exists(device + QStringLiteral("/partition")))
            device = QFileInfo(device).path();
        QFile flag(device + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            removable = flag.read(4).trimmed() == "1";
    }
    known.insert(quint64(dev), removable);
    return removable;
}

} // namespace

ShellFolder* rootFolder()
{
    return &shellState()->root;
}

PathId rootPathId()
{
    return shellState()->rootId;
}

PathId pathIdFromPath(const QString& path)
{
    QList<QByteArray> items;
    if (!pathItemsFromPath(path, &items))
        return PathId();
    PathId id;
    for (const QByteArray& item : qAsConst(items))
        id.append(levelIdOf(item).chopped(2));
    id.append(2, '\0');
    return id;
}

bool pathItemsFromPath(const QString& path, QList<QByteArray>* items)
{
    shellState();
    items->clear();
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QString clean = QDir::cleanPath(path);
    struct stat st;
    if (::lstat(QFile::encodeName(clean).constData(), &st) != 0)
        return false;
    const QStringList components = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    items->reserve(components.size());
    for (const QString& component : components) {
        QByteArray item = component.toUtf8();
        if (item.size() > MaxItemDataBytes) {
            items->clear();
            return false;
        }
        items->append(item);
    }
    return true;
}

QString displayNameOf(const PathId& id)
{
    const QString unknown = QStringLiteral("<unknown>");
    if (id.isEmpty())
        return unknown;
    QList<QByteArray> items;
    if (!pathIdItems(id, &items))
        return unknown;
    if (items.isEmpty())
        return QStringLiteral("/");
    return displayNameOfItem(items.last());
}

QString displayNameOfItem(const QByteArray& itemData)
{
    QString name;
    if (!Platform::isValidItemData(itemData, &name))
        return QStringLiteral("<unknown>");
    return name;
}

QString filePathOf(const PathId& id)
{
    QString path;
    if (!Platform::pathOfId(id, &path))
        return QString();
    return path;
}

bool isSamePathId(const PathId& a, const PathId& b)
{
    if (!rootFolder())
        return false;
    // An empty id is read as the root, as binding does.
    const PathId root = rootPathId();
    QList<QByteArray> itemsA, itemsB;
    if (!pathIdItems(a.isEmpty() ? root : a, &itemsA) || !pathIdItems(b.isEmpty() ? root : b, &itemsB))
        return false;
    return itemsA == itemsB;
}

bool isDifferentPathId(const PathId& a, const PathId& b)
{
    if (!rootFolder())
        return true;
    return !isSamePathId(a, b);
}

QPixmap iconOf(const PathId& id)
{
    const QString path = filePathOf(id);
    if (path.isEmpty())
        return QPixmap();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return QPixmap();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QPixmap();
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(info);
    if (icon.isNull())
        return QPixmap();
    return icon.pixmap(32, 32);
}

ItemInfo itemInfo(const PathId& id)
{
    if (id.isEmpty())
        return ItemInfo();
    QString path;
    if (!Platform::pathOfId(id, &path))
        return ItemInfo::fromAttributes(0);
    return ItemInfo::fromAttributes(Platform::itemAttributes(path));
}

bool isLibrariesPathId(const PathId& id)
{
    const PathId& libraries = shellState()->librariesId;
    return !libraries.isEmpty() && isSamePathId(libraries, id);
}

QString librarySaveFolder(const PathId& id)
{
    Q_UNUSED(id)
    return QString();
}

namespace Platform {

bool isValidItemData(const QByteArray& data, QString* name)
{
    if (data.isEmpty() || data == "." || data == "..")
        return false;
    if (data.contains('/') || data.contains('\0'))
        return false;
    const QString text = QString::fromUtf8(data);
    if (text.toUtf8() != data)
        return false;
    if (name)
        *name = text;
    return true;
}

bool pathOfId(const PathId& id, QString* path)
{
    path->clear();
    if (id.isEmpty())
        return false;
    QList<QByteArray> items;
    if (!pathIdItems(id, &items))
        return false;
    for (const QByteArray& item : items) {
        if (!isValidItemData(item))
            return false;
    }
    *path = joinedPath(items);
    return true;
}

bool isWritableFolder(const QString& folderPath)
{
    return ::access(QFile::encodeName(folderPath).constData(), W_OK | X_OK) == 0;
}

quint32 itemAttributes(const QString& path, int parentWritable)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return 0;
    quint32 attributes = ItemInfo::AttrFileSystem;
    const bool isLink = S_ISLNK(st.st_mode);
    if (isLink)
        attributes |= ItemInfo::AttrLink;
    else if (S_ISDIR(st.st_mode))
        attributes |= ItemInfo::AttrFileSysAncestor;
    if (isRemovableDevice(st.st_dev))
        attributes |= ItemInfo::AttrRemovable;
    if (!isLink && ::access(native.constData(), W_OK) != 0)
        attributes |= ItemInfo::AttrReadOnly;
    if (path != QLatin1String("/")) {
        if (parentWritable < 0)
            parentWritable = isWritableFolder(QFileInfo(path).path()) ? 1 : 0;
        if (parentWritable)
            attributes |= ItemInfo::AttrCanDelete | ItemInfo::AttrCanRename;
    }
    return attributes;
}

} // namespace Platform
} // namespace FS
