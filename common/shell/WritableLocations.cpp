#include "common/shell/WritableLocations.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// '/' separators; cleanPath also drops a trailing '/' (except for the root itself).
QString location(QStandardPaths::StandardLocation type)
{
    const QString path = QStandardPaths::writableLocation(type);
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}
}

QString appDataPath()
{
    return location(QStandardPaths::AppLocalDataLocation);
}

QString desktopPath()
{
    return location(QStandardPaths::DesktopLocation);
}

QString documentsPath()
{
    return location(QStandardPaths::DocumentsLocation);
}

QString downloadsPath()
{
    return location(QStandardPaths::DownloadLocation);
}

QString homePath()
{
    return location(QStandardPaths::HomeLocation);
}

QString picturesPath()
{
    return location(QStandardPaths::PicturesLocation);
}

QString userFolderPath()
{
    return picturesPath() + QStringLiteral("/Duskmeadow X");
}

QString macroFolderPath()
{
    return userFolderPath() + QStringLiteral("/macros");
}
