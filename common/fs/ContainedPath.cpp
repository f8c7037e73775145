/*
 * Joins a name to a folder in two passes: a textual one on cleaned paths, then one on
 * link-resolved paths for files on disk.
 */
#include "common/fs/ContainedPath.h"

#include <QDir>
#include <QFileInfo>

namespace FS {

namespace {

bool startsInside(const QString& path, const QString& folder)
{
    // The closing slash keeps "/a/bc" from counting as inside "/a/b".
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

QString containedPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/'))
        || name.startsWith(QLatin1Char(':')))
        return {};
    const QString base = QDir::cleanPath(folder);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + name);
    // cleanPath has folded the ".." steps by now: "/a/b" with "../c" becomes "/a/c" and is refused
    // here.
    if (!startsInside(joined, base))
        return {};
    if (base.startsWith(QLatin1Char(':')))
        return joined;
    // A link inside the folder may point anywhere: the resolved file must still lie inside the
    // resolved folder.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = QFileInfo(joined).canonicalFilePath();
    if (canonicalBase.isEmpty() || canonical.isEmpty() || !startsInside(canonical, canonicalBase))
        return {};
    return canonical;
}

} // namespace FS
