// Lens texts that the metadata entries need. The full lens identification with the makers' lens
// tables belongs to the lens-profile matching, which registers itself in the image routes; the
// reading here covers what the metadata itself names.
#include "image/Exif.h"

#include "image/ImageRoutes.h"

namespace IMG {

namespace {

QString valueText(const QString& part)
{
    const QStringList pieces = part.split(QLatin1Char('/'));
    if (pieces.size() < 2)
        return part;
    const int n = pieces[0].toInt();
    const int d = pieces[1].toInt();
    if (d == 0)
        return pieces[0];
    if (n % d != 0)
        return QString::asprintf("%.1f", double(n) / double(d));
    return QString::asprintf("%d", n / d);
}

QString entryText(const Exif& exif, const QString& name)
{
    return exif.value(Exif::tagId(name)).toString();
}

bool entryExists(const Exif& exif, const QString& name)
{
    return exif.hasEntry(Exif::tagId(name));
}

const char* const kMakers[] = {"CANON", "NIKON", "EPSON", "KODAK", "OLYMPUS", "PENTAX", "RICOH", "MINOLTA", "KONICA",
                               "CASIO", "SINAR", "PHASE ONE", "SAMSUNG", "MAMIYA", "MOTOROLA", "LEAF", "PANASONIC"};

// Lens names that need no maker lens table.
QString builtInLensModel(const Exif& exif)
{
    QString maker;
    if (entryExists(exif, QStringLiteral("make"))) {
        maker = entryText(exif, QStringLiteral("make"));
        for (const char* m : kMakers) {
            if (maker.contains(QLatin1String(m))) {
                maker = QString::fromLatin1(m);
                break;
            }
        }
    }
    maker = maker.trimmed();
    if (maker.isEmpty())
        return QString();
    maker = maker.toUpper();

    const bool hasLensModel = entryExists(exif, QStringLiteral("lensmodel"));
    QString r;
    if (maker == QLatin1String("FUJIFILM") && hasLensModel)
        r = entryText(exif, QStringLiteral("lensmodel"));
    if (!r.isEmpty())
        return r;
    if (entryExists(exif, QStringLiteral("lensmodelraw"))) {
        const QVariantMap map = exif.value(Exif::tagId(QStringLiteral("lensmodelraw"))).toMap();
        if (maker == QLatin1String("NIKON")) {
            if (hasLensModel)
                r = entryText(exif, QStringLiteral("lensmodel"));
            if (r.isEmpty() && map.contains(QStringLiteral("Nikon.Lens"))) {
                const QString s = lensSpecificationText(map.value(QStringLiteral("Nikon.Lens")).toString());
                if (map.contains(QStringLiteral("Nikon.LensType"))) {
                    const int type = map.value(QStringLiteral("Nikon.LensType")).toString().toInt();
                    r = ((type & 1) ? QStringLiteral("MF") : QStringLiteral("AF")) + s;
                }
            }
        } else if (maker == QLatin1String("CANON")) {
            const QString type = map.value(QStringLiteral("Canon.LensType")).toString();
            if (type.size() > 1)
                r = QStringLiteral("Canon ") + type;
        } else if (maker == QLatin1String("PANASONIC")) {
            if (map.contains(QStringLiteral("Panasonic.LensType")))
                r = map.value(QStringLiteral("Panasonic.LensType")).toString();
        }
        if (r.isEmpty() && map.contains(QStringLiteral("DNG.LensInfo")))
            r = lensSpecificationText(map.value(QStringLiteral("DNG.LensInfo")).toString());
    }
    if (r.isEmpty()) {
        if (hasLensModel)
            r = entryText(exif, QStringLiteral("lensmodel"));
        else if (entryExists(exif, QStringLiteral("lensspecification")))
            r = lensSpecificationText(entryText(exif, QStringLiteral("lensspecification")));
    }
    return r;
}

} // namespace

QString lensSpecificationText(const QString& printed)
{
    const QStringList parts = printed.split(QLatin1Char(' '));
    if (parts.size() < 4)
        return printed;
    const QString first = valueText(parts[0]);
    const QString second = valueText(parts[1]);
    const QString third = valueText(parts[2]);
    const QString fourth = valueText(parts[3]);
    if (first == second)
        return first + QStringLiteral("mm F/") + third;
    if (third == fourth)
        return first + QLatin1Char('-') + second + QStringLiteral("mm F/") + third;
    return first + QLatin1Char('-') + second + QStringLiteral("mm F/") + third + QLatin1Char('-') + fourth;
}

QString lensModelFromExif(const Exif& exif)
{
    if (routes().lensModelFromExif)
        return routes().lensModelFromExif(exif);
    return builtInLensModel(exif);
}

} // namespace IMG
