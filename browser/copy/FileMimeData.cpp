/*
 * Turns lists of paths into drag data and back. Writing stores the paths twice, as URLs and as the
 * own serialised list; reading first turns away oversized data, then tries the own list, and takes
 * the URLs when that yields nothing. The two functions that read URLs share one local-path check
 * and one item limit.
 */
#include "browser/copy/FileMimeData.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace FileMimeData {

namespace {

// Gives an empty string for a URL that is not local or whose path is relative, which callers take
// as the sign to skip it. Trailing slashes go, so "/a/b//" becomes "/a/b", while the root "/"
// keeps its one slash.
QString localPathOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    QString path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return QString();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool payloadTooLarge(const QMimeData* data)
{
    // Reading a format copies it; the sizes of both formats are checked before anything is parsed.
    if (data->hasFormat(pathListFormat()) && data->data(pathListFormat()).size() > MaxBytes)
        return true;
    if (data->hasFormat(QStringLiteral("text/uri-list"))
        && data->data(QStringLiteral("text/uri-list")).size() > MaxBytes)
        return true;
    return false;
}

} // namespace

QString pathListFormat()
{
    return QStringLiteral("application/x-duskmeadowx-pathlist");
}

void pathsToMimeData(const QList<FS::PathInfo>& paths, QMimeData* data)
{
    if (!data)
        return;
    QList<QUrl> urls;
    QList<FS::PathInfo> kept;
    for (const FS::PathInfo& path : paths) {
        if (path.levelCount() == 0)
            continue;
        kept.append(path);
        const QString file = path.filePath();
        // An item without a file path stays in the own list but gets no URL, so the two formats
        // can differ in length.
        if (!file.isEmpty())
            urls.append(QUrl::fromLocalFile(file));
    }
    // With nothing to write, data keeps whatever it held before.
    if (kept.isEmpty())
        return;
    data->setUrls(urls);
    data->setData(pathListFormat(), FS::PathInfo::listToByteArray(kept));
}

QList<FS::PathInfo> pathInfosFromMimeData(const QMimeData* data)
{
    QList<FS::PathInfo> result;
    if (!data || payloadTooLarge(data))
        return result;
    if (data->hasFormat(pathListFormat())) {
        QString error;
        const QList<FS::PathInfo> list = FS::PathInfo::listFromByteArray(data->data(pathListFormat()), &error);
        for (const FS::PathInfo& path : list) {
            // The limit counts accepted items, so entries that no longer resolve use up none of
            // it.
            if (result.size() >= MaxItems)
                break;
            // A path list names items by their components; only those that still resolve count.
            const FS::PathInfo fresh = FS::PathInfo::fromPath(path.filePath());
            if (fresh.levelCount() > 0)
                result.append(fresh);
        }
        // An own list from which no item survives falls through to the URLs instead of giving an
        // empty result at once.
        if (!result.isEmpty())
            return result;
    }
    if (!data->hasUrls())
        return result;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (result.size() >= MaxItems)
            break;
        const QString path = localPathOf(url);
        if (path.isEmpty())
            continue;
        const FS::PathInfo info = FS::PathInfo::fromPath(path);
        if (info.levelCount() > 0)
            result.append(info);
    }
    return result;
}

QStringList localFilesFromMimeData(const QMimeData* data)
{
    QStringList files;
    if (!data || payloadTooLarge(data) || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (files.size() >= MaxItems)
            break;
        const QString path = localPathOf(url);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            files.append(path);
    }
    return files;
}

} // namespace FileMimeData
