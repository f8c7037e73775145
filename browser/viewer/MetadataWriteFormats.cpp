/*
 * Decides from the suffix text alone whether metadata can be written, without opening the file.
 */
#include "browser/viewer/MetadataWriteFormats.h"

#include <QDir>
#include <QStringList>

bool metadataWriteSupported(int mode, const QString& suffix)
{
    static const QStringList common{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("dmxprj"), QStringLiteral("webp")};
    // "tif" is the same TIFF file as "tiff" and is written the same way.
    static const QStringList tiffAndRaw{QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("dng")};
    if (suffix.isEmpty())
        return false;
    if (common.contains(suffix, Qt::CaseInsensitive))
        return true;
    // So "dng" is refused for mode 1 and taken for mode 3.
    return mode != 1 && tiffAndRaw.contains(suffix, Qt::CaseInsensitive);
}

QString metadataSuffixOfPath(const QString& path)
{
    const QString normal = QDir::fromNativeSeparators(path);
    // The folder part is cut off first, so "/a.b/photo" has no suffix. "x.tar.gz" gives "gz" and
    // ".jpg" gives "jpg".
    const QString name = normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}
