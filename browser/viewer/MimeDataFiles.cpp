/*
 * Builds the URL list first and hands it over in one step, so a failed call leaves the object's
 * earlier content alone.
 */
#include "browser/viewer/MimeDataFiles.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

bool setMimeDataFiles(QMimeData* mimeData, const QStringList& paths)
{
    if (!mimeData)
        return false;
    QList<QUrl> urls;
    for (const QString& p : paths) {
        if (!p.isEmpty())
            urls.append(QUrl::fromLocalFile(p));
    }
    if (urls.isEmpty())
        return false;
    mimeData->setUrls(urls);
    return true;
}
