// Changing entries: how each change rewrites the Exif, IPTC and XMP blocks.
#include "image/Exif.h"

#include "image/ExifPrivate.h"

#include <cmath>

namespace IMG {

namespace {

// The text is passed as UTF-8 with its length, so a null character inside does not cut it short.
// The byte array needs a name here because constData points into it.
std::string toStd(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

// Removes the first match only, and a missing tag is no error. ExifKey throws on a key it does not
// know, so callers keep this inside a try block.
void eraseExif(Exiv2::ExifData& data, const char* key)
{
    auto it = data.findKey(Exiv2::ExifKey(key));
    if (it != data.end())
        data.erase(it);
}

void eraseXmp(Exiv2::XmpData& data, const char* key)
{
    auto it = data.findKey(Exiv2::XmpKey(key));
    if (it != data.end())
        data.erase(it);
}

// Degrees, minutes and seconds as three rationals.
QString rationalAngle(float angle)
{
    // The sign is dropped here; the N, S, E or W reference tag carries it.
    const float a = std::fabs(angle);
    const int degrees = int(a);
    const float m = (a - float(degrees)) * 60.0f;
    const int minutes = int(m);
    const float s = (m - float(minutes)) * 60.0f;
    // Whole seconds keep the denominator 1, others are rounded to a ten-thousandth. 12.125 gives
    // "12/1 7/1 30/1", and 12.12890625, with 44.0625 seconds, gives "12/1 7/1 440625/10000".
    if (s != std::floor(s)) {
        const qint64 tenThousandths = qint64(std::floor(double(s) * 10000.0 + 0.5));
        return QStringLiteral("%1/1 %2/1 %3/10000").arg(degrees).arg(minutes).arg(tenThousandths);
    }
    return QStringLiteral("%1/1 %2/1 %3/1").arg(degrees).arg(minutes).arg(QString::number(double(s), 'g'));
}

// These are parts of a whole: setValue writes 41 to 43 through entry 44 and 45 to 48 through entry
// 49, which keeps the parts in step with each other.
bool refusedId(int id)
{
    return id == 41 || id == 42 || id == 43 || (id >= 45 && id <= 48);
}

} // namespace

// Like the other block writers below, this changes the block and no entry; setValue and
// removeEntry rebuild the entries afterwards, and a direct caller has to do the same.
void Exif::setComment(const QString& text)
{
    settleEntries();
    d->comment = toStd(text);
}

void Exif::setRating(int rating)
{
    settleEntries();
    // -1 is kept as a rating of its own; anything lower counts as 0, which means no rating and
    // removes it from both blocks.
    if (rating < -1)
        rating = 0;
    try {
        if (rating == 0) {
            eraseXmp(d->xmp, "Xmp.xmp.Rating");
            eraseExif(d->exif, "Exif.Image.Rating");
            return;
        }
        d->xmp["Xmp.xmp.Rating"] = std::to_string(rating);
        auto it = d->exif.findKey(Exiv2::ExifKey("Exif.Image.Rating"));
        // The Exif rating is brought into line only where the picture already has one; it is not
        // added.
        if (it != d->exif.end()) {
            Exiv2::UShortValue v;
            v.value_.push_back(uint16_t(rating));
            it->setValue(&v);
        }
    } catch (...) {
    }
}

void Exif::setKeywords(const QStringList& keywords)
{
    settleEntries();
    QStringList items;
    for (const QString& k : keywords) {
        const QString t = k.trimmed();
        if (!t.isEmpty())
            items << t;
    }
    try {
        // IPTC stores each keyword as a separate dataset under the same key, so the whole list is
        // walked instead of erasing one match.
        for (auto it = d->iptc.begin(); it != d->iptc.end();) {
            if (it->key() == "Iptc.Application2.Keywords")
                it = d->iptc.erase(it);
            else
                ++it;
        }
        eraseXmp(d->xmp, "Xmp.dc.subject");
        if (items.isEmpty())
            return;
        Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
        // Each read appends one item to the bag, so a keyword containing a comma stays whole.
        for (const QString& k : items)
            bag.read(toStd(k));
        const Exiv2::XmpKey key("Xmp.dc.subject");
        d->xmp.add(key, &bag);
        // The conversion runs on a block holding nothing but the keywords, so no other XMP
        // property is carried over into IPTC.
        Exiv2::XmpData scratch;
        scratch.add(key, &bag);
        Exiv2::copyXmpToIptc(scratch, d->iptc);
    } catch (...) {
    }
}

void Exif::setResolution(int x, int y)
{
    settleEntries();
    try {
        // Unit 2 is the inch in the Exif standard. The two values are rationals, so 300 is written
        // as "300/1".
        d->exif["Exif.Image.ResolutionUnit"] = std::string("2");
        d->exif["Exif.Image.XResolution"] = toStd(QStringLiteral("%1/1").arg(x));
        d->exif["Exif.Image.YResolution"] = toStd(QStringLiteral("%1/1").arg(y));
    } catch (...) {
    }
}

void Exif::removeResolution()
{
    settleEntries();
    try {
        eraseExif(d->exif, "Exif.Image.ResolutionUnit");
        eraseExif(d->exif, "Exif.Image.XResolution");
        eraseExif(d->exif, "Exif.Image.YResolution");
    } catch (...) {
    }
}

void Exif::removePosition()
{
    settleEntries();
    try {
        for (auto it = d->exif.begin(); it != d->exif.end();) {
            // Matches by prefix, so every GPS tag goes, including ones setPosition does not write,
            // such as an altitude.
            if (it->key().compare(0, 13, "Exif.GPSInfo.") == 0)
                it = d->exif.erase(it);
            else
                ++it;
        }
    } catch (...) {
    }
    // A try block of its own, so the XMP part is still cleaned when the Exif part throws.
    try {
        for (auto it = d->xmp.begin(); it != d->xmp.end();) {
            if (it->key().compare(0, 12, "Xmp.exif.GPS") == 0)
                it = d->xmp.erase(it);
            else
                ++it;
        }
    } catch (...) {
    }
}

void Exif::setPosition(float latitude, float longitude)
{
    settleEntries();
    // add() below appends without replacing, so the old tags have to go first or they would appear
    // twice.
    removePosition();
    try {
        // Built apart so that the copy to XMP converts the position alone. For a latitude of -33.5
        // it holds "S" and "33/1 30/1 0/1".
        Exiv2::ExifData scratch;
        scratch["Exif.GPSInfo.GPSVersionID"] = std::string("2 0 0 0");
        scratch["Exif.GPSInfo.GPSLatitudeRef"] = std::string(latitude < 0 ? "S" : "N");
        scratch["Exif.GPSInfo.GPSLatitude"] = toStd(rationalAngle(latitude));
        scratch["Exif.GPSInfo.GPSLongitudeRef"] = std::string(longitude < 0 ? "W" : "E");
        scratch["Exif.GPSInfo.GPSLongitude"] = toStd(rationalAngle(longitude));
        for (const char* key : {"Exif.GPSInfo.GPSVersionID", "Exif.GPSInfo.GPSLatitudeRef",
                                "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitudeRef",
                                "Exif.GPSInfo.GPSLongitude"}) {
            auto it = scratch.findKey(Exiv2::ExifKey(key));
            if (it != scratch.end())
                d->exif.add(*it);
        }
        // XMP receives the position only if it still has properties after the removal; a picture
        // without XMP does not gain a block.
        if (!d->xmp.empty())
            Exiv2::copyExifToXmp(scratch, d->xmp);
    } catch (...) {
    }
}

// Finds the row through the entry, writes the blocks, then derives the affected entries again.
// Whether the entry is valid is not asked, so a tag without a value can be given one.
bool Exif::setValue(int id, const QVariant& value)
{
    settleEntries();
    if (refusedId(id))
        return false;
    const auto found = d->entries.constFind(id);
    if (found == d->entries.constEnd() || found->row == -1)
        return false;
    const int row = found->row;
    const ExifTagInfo& info = tagTable().at(row);

    switch (id) {
    case 9:
        setComment(value.toString());
        break;
    case 10: {
        bool ok = false;
        const int r = value.toInt(&ok);
        // A value that is no number becomes 0 and so removes the rating.
        setRating(ok ? r : 0);
        break;
    }
    case 11: {
        QStringList list;
        // Text is split at commas and setKeywords trims the parts: "a, b,,c" gives a, b and c. Any
        // other type leaves the list empty, which removes the keywords.
        if (value.userType() == QMetaType::QString)
            list = value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (value.userType() == QMetaType::QStringList)
            list = value.toStringList();
        setKeywords(list);
        break;
    }
    case 44: {
        if (!value.canConvert<QPoint>()) {
            removeResolution();
        } else {
            const QPoint p = value.value<QPoint>();
            if (p.x() < 1 || p.y() < 1)
                removeResolution();
            else
                setResolution(p.x(), p.y());
        }
        // The three parts are derived again here; entry 44 itself follows with rebuildRow at the
        // end.
        rebuildEntry(41);
        rebuildEntry(42);
        rebuildEntry(43);
        break;
    }
    case 49: {
        ExifGpsTag tag;
        if (value.canConvert<ExifGpsTag>())
            tag = value.value<ExifGpsTag>();
        // A position off the globe is refused and the stored one kept.
        if (tag.valid && !gpsInRange(tag.latitude, tag.longitude))
            return false;
        // A variant that holds no position leaves tag invalid, so it removes the stored one.
        if (tag.valid)
            setPosition(tag.latitude, tag.longitude);
        else
            removePosition();
        for (int gpsId : {45, 46, 47, 48, 49})
            rebuildEntry(gpsId);
        // Returns at once because the loop has already rebuilt 49 itself.
        return true;
    }
    default:
        if (info.key.isEmpty())
            break;
        try {
            const std::string s = toStd(value.toString());
            const std::string key = info.key.toStdString();
            if (!s.empty()) {
                d->exif[key] = s;
                // The size is also held in an image tag. That one is updated if present but not
                // added: 640 for id 23 also goes into an existing ImageWidth.
                const char* companion = id == 23 ? "Exif.Image.ImageWidth"
                                      : id == 24 ? "Exif.Image.ImageLength"
                                                 : nullptr;
                if (companion) {
                    auto it = d->exif.findKey(Exiv2::ExifKey(companion));
                    if (it != d->exif.end())
                        it->setValue(s);
                }
            } else {
                // Empty text means removal, not an empty tag.
                eraseExif(d->exif, key.c_str());
            }
        } catch (...) {
            return false;
        }
        break;
    }
    rebuildRow(row);
    return true;
}

// Takes the same route as setValue, with removal in place of writing. For the two composite
// entries the parts are rebuilt in the switch and the entry itself by rebuildRow below.
bool Exif::removeEntry(int id)
{
    settleEntries();
    const auto found = d->entries.constFind(id);
    if (found == d->entries.constEnd() || found->id != id || found->row == -1)
        return false;
    const int row = found->row;
    const ExifTagInfo& info = tagTable().at(row);
    switch (id) {
    case 9:
        setComment(QString());
        break;
    case 10:
        setRating(0);
        break;
    case 11:
        setKeywords(QStringList());
        break;
    case 44:
        removeResolution();
        for (int r : {41, 42, 43})
            rebuildEntry(r);
        break;
    case 49:
        removePosition();
        for (int r : {45, 46, 47, 48})
            rebuildEntry(r);
        break;
    default:
        if (!info.key.isEmpty()) {
            try {
                eraseExif(d->exif, info.key.constData());
            } catch (...) {
                return false;
            }
        }
        break;
    }
    rebuildRow(row);
    return true;
}

} // namespace IMG
