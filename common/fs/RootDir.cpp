/*
 * Supplies the folder tree with its single root entry, built afresh from rootPathId() on each
 * call, so no root is cached here.
 */
#include "common/fs/RootDir.h"

#include "common/platform/ShellNamespace.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

namespace FS {

RootDir* RootDir::instance()
{
    static QMutex mutex;
    static QPointer<RootDir> root;
    QMutexLocker lock(&mutex);
    // The QPointer turns null when the application object deletes this child, so a later call
    // makes a new object instead of returning a dangling pointer.
    if (!root)
        root = new RootDir(QCoreApplication::instance());
    return root;
}

RootDir::RootDir(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

bool RootDir::hasCustomRoots() const
{
    return false;
}

PathInfo RootDir::rootOf(const QString& path) const
{
    Q_UNUSED(path)
    return PathInfo::fromIdList(rootPathId());
}

QList<RootItem> RootDir::rootItems() const
{
    RootItem item;
    item.id = rootPathId();
    item.info = itemInfo(item.id);
    return {item};
}

QString RootDir::addCustomRootPath()
{
    return QStringLiteral("/ADD-CUSTOM-ROOT");
}

} // namespace FS
