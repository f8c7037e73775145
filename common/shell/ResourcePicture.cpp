/*
 * Puts one test, isResource, in front of Qt's picture loaders. A path that fails it never reaches
 * the loader, and the caller gets a null or invalid value, or a movie with no file set.
 */
#include "common/shell/ResourcePicture.h"

#include "common/fs/RegularFile.h"
#include "common/shell/Resources.h"

#include <QDir>
#include <QImageReader>
#include <QMovie>

namespace ResourcePicture {

bool isResource(const QString& path)
{
    if (path.startsWith(QLatin1String(":/")))
        return true;
    const QString folder = externalResourcePath();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The path as written must stay inside the folder: no ".." leads out of it.
    const QString clean = QDir::cleanPath(path);
    // The trailing slash makes the prefix end at a folder boundary: with the folder "/opt/res",
    // "/opt/res/a.png" passes, but "/opt/res2/a.png" and "/opt/res/../a.png" do not.
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    return clean.startsWith(base) && RegularFile::check(clean, MaxBytes);
}

QImage image(const QString& path)
{
    return isResource(path) ? QImage(path) : QImage();
}

QPixmap pixmap(const QString& path)
{
    return isResource(path) ? QPixmap(path) : QPixmap();
}

QIcon icon(const QString& path)
{
    return isResource(path) ? QIcon(path) : QIcon();
}

QSize size(const QString& path)
{
    return isResource(path) ? QImageReader(path).size() : QSize();
}

QMovie* movie(const QString& path, QObject* parent)
{
    auto* animation = new QMovie(parent);
    if (isResource(path))
        animation->setFileName(path);
    return animation;
}

} // namespace ResourcePicture
