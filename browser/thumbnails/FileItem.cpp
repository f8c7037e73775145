/*
 * Describes one file: names, size and time from the file system, metadata from an Exif object, and
 * a test against a filter map. The constructor derives the kind from the suffix, and setExif()
 * adds the fields that the keyword, rating, make and model tests look at. It therefore has to run,
 * or those fields be filled otherwise, before matchesFilter() can judge by them.
 */
#include "browser/thumbnails/FileItem.h"

#include "image/Exif.h"

#include <QFileInfo>

FileItem::FileItem()
{
}

FileItem::FileItem(const QString& filePathIn)
{
    const QFileInfo info(filePathIn);
    path = info.absolutePath();
    fileName = info.fileName();
    filePath = info.absoluteFilePath();
    // The last dot splits the name: "a.tar.gz" gives "a.tar" and "gz", while ".profile" gives an
    // empty base name and "profile".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        baseName = fileName;
    } else {
        baseName = fileName.left(dot);
        suffix = fileName.mid(dot + 1);
    }
    kind = kindOfSuffix(suffix);
    size = info.size();
    modifyTime = info.lastModified().toMSecsSinceEpoch();
}

FileItem::~FileItem()
{
}

// Expects the suffix without its dot, in either case. The numbers are also bit positions in
// matchesFilter(), so renumbering them changes what a filter mask means.
int FileItem::kindOfSuffix(const QString& suffixIn)
{
    const QString s = suffixIn.toUpper();
    if (s == QLatin1String("JPG") || s == QLatin1String("JPEG"))
        return 1;
    if (s == QLatin1String("PNG"))
        return 2;
    if (s == QLatin1String("GIF"))
        return 3;
    if (s == QLatin1String("TIF") || s == QLatin1String("TIFF"))
        return 4;
    if (s == QLatin1String("WEBP"))
        return 5;
    if (s == QLatin1String("SVG") || s == QLatin1String("SVGZ"))
        return 6;
    if (s == QLatin1String("DMXPRJ"))
        return 7;
    return 0;
}

QDateTime FileItem::modifiedDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(modifyTime);
}

QDateTime FileItem::takenDateTime() const
{
    if (takenTime > 0) {
        // The stored value is wall-clock time counted as UTC; shift it so local time shows it.
        const int offset = QDateTime::currentDateTime().offsetFromUtc();
        // With local time at UTC+2, a stored 12:00 becomes 10:00 UTC, which is displayed as 12:00
        // again.
        return QDateTime::fromMSecsSinceEpoch(takenTime - qint64(offset) * 1000);
    }
    return modifiedDateTime();
}

void FileItem::setExif(const IMG::Exif& metadata)
{
    gps = metadata.gpsTag().valid ? 1 : 0;
    exif = metadata.isEmpty() ? 0 : 1;
    rating = metadata.value(10).toInt();
    make = metadata.value(0).toString();
    model = metadata.value(1).toString();
    keywords = metadata.value(11).toStringList();
}

void registerFileItemTypes()
{
    // The static runs the registration once, even when several threads call; later calls cost
    // nothing.
    static const bool done = [] {
        qRegisterMetaType<FileItem>("FileItem");
        qRegisterMetaType<QList<FileItem>>("QList<FileItem>");
        return true;
    }();
    Q_UNUSED(done);
}

// Conditions are joined by "and", and the first that fails ends the test. Empty or absent texts
// don't restrict, but an absent "filter" reads as mask 0, which rejects every item.
bool FileItem::matchesFilter(const QVariantMap& params) const
{
    const QString prefix = params.value(QStringLiteral("namePrefix")).toString();
    if (!prefix.isEmpty() && !baseName.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QString suffixText = params.value(QStringLiteral("nameSuffix")).toString();
    if (!suffixText.isEmpty() && !baseName.endsWith(suffixText, Qt::CaseInsensitive))
        return false;
    const QString contains = params.value(QStringLiteral("nameContains")).toString();
    if (!contains.isEmpty() && baseName.indexOf(contains, 0, Qt::CaseInsensitive) == -1)
        return false;
    const QString include = params.value(QStringLiteral("keywordInclude")).toString();
    // Compares whole keywords, ignoring case; a part of a keyword is no match.
    if (!include.isEmpty() && !keywords.contains(include, Qt::CaseInsensitive))
        return false;
    const QString exclude = params.value(QStringLiteral("keywordExclude")).toString();
    if (!exclude.isEmpty() && keywords.contains(exclude, Qt::CaseInsensitive))
        return false;
    const qlonglong mask = params.value(QStringLiteral("filter")).toLongLong();
    auto bit = [mask](int n) { return (mask >> n) & 1; };
    // Wide needs bit 4, tall bit 5, equal sides bit 6. An item with both sides 0 counts as equal.
    if (width > height ? !bit(4) : width < height ? !bit(5) : !bit(6))
        return false;
    switch (fileType) {
    case 0:
        if (!bit(1))
            return false;
        // Kinds 1 to 7 use bits 7 to 13, so kind 2 needs bit 8; kind 0 has bit 14 to itself.
        if (kind >= 1 && kind <= 7 && !bit(6 + kind))
            return false;
        if (kind == 0 && !bit(14))
            return false;
        break;
    case 1:
        if (!bit(1) || !bit(15))
            return false;
        break;
    case 2:
        if (!bit(2))
            return false;
        break;
    case 3:
        if (!bit(3))
            return false;
        break;
    default:
        break;
    }
    if (flag >= 0 && flag <= 2 && !bit(19 + int(flag)))
        return false;
    // One bit per rating: a rating of 3 needs bit 3, and the value 63 lets 0 to 5 through. An
    // absent value reads as 0 and rejects them.
    if (rating >= 0 && rating <= 5 && !((params.value(QStringLiteral("rating")).toInt() >> rating) & 1))
        return false;
    if (params.contains(QStringLiteral("date"))) {
        const int v = params.value(QStringLiteral("date")).toInt();
        const QDate d = takenDateTime().date();
        // The number is year times 100 plus month: 202405 means May 2024, and 202400 the whole
        // year.
        if (v % 100 != 0) {
            if (d.year() != v / 100 || d.month() != v % 100)
                return false;
        } else if (d.year() != v / 100) {
            return false;
        }
    }
    if (params.contains(QStringLiteral("make"))) {
        const QString wantedMake = params.value(QStringLiteral("make")).toString();
        if (make != wantedMake)
            return false;
        // The model is compared only when a make is given too. An empty make without a model picks
        // items that lack a make but do have a model.
        if (params.contains(QStringLiteral("model"))) {
            if (model != params.value(QStringLiteral("model")).toString())
                return false;
        } else if (wantedMake.isEmpty() && model.isEmpty()) {
            return false;
        }
    }
    return true;
}
