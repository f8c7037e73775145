#include "common/sorting/ImageSortKeys.h"

QStringList imageSortKeys()
{
    return {
        QStringLiteral("name.asc"),      QStringLiteral("name.desc"),
        QStringLiteral("type.asc"),      QStringLiteral("type.desc"),
        QStringLiteral("imagesize.asc"), QStringLiteral("imagesize.desc"),
        QStringLiteral("size.asc"),      QStringLiteral("size.desc"),
        QStringLiteral("mtime.asc"),     QStringLiteral("mtime.desc"),
        QStringLiteral("takentime.asc"), QStringLiteral("takentime.desc"),
    };
}
