/*
 * Serves picture metadata as numbered entries and holds the lookups that go with them. Two
 * function-local statics carry the fixed side: the tag table, and an index from name or id to row
 * built from it. The per-picture side sits behind d: raw blocks, derived entries and the rows
 * still to derive. A read takes the entry lock, derives the wanted entry if needed, and returns a
 * copy; the date, position and camera name readers build on that. Code that changes a block
 * settles pending entries first, so that they are derived from the old state.
 */
#include "image/Exif.h"

#include "image/ExifPrivate.h"
#include "image/Image.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTransform>

#include <cmath>
#include <mutex>
#include <vector>

namespace IMG {

namespace {

// Entry values are compared as variants (a changed value, a file against its bytes); without a
// comparator Qt compares the bytes, padding included.
const int registeredGps = [] {
    const int id = qRegisterMetaType<IMG::ExifGpsTag>("IMG::ExifGpsTag");
    QMetaType::registerEqualsComparator<IMG::ExifGpsTag>();
    return id;
}();

// A row's position is not its id: id 36 sits in row 2. The order here is the order in which
// entries() lists. Rows with an empty key have no single Exif tag behind them.
QList<ExifTagInfo> buildTagTable()
{
    using K = ExifTagInfo;
    struct Row {
        int id;
        int kind;
        const char* name;
        const char* key;
        bool synced;
        const char* sample;
    };
    static const Row rows[] = {
        {0, K::Text, "make", "Exif.Image.Make", false, ""},
        {1, K::Text, "model", "Exif.Image.Model", false, ""},
        {36, K::Text, "lensmake", "Exif.Photo.LensMake", false, ""},
        {37, K::Text, "lensmodel", "Exif.Photo.LensModel", false, ""},
        {38, K::Text, "lensmodelraw", "", false, ""},
        {39, K::Text, "lensspecification", "Exif.Photo.LensSpecification", false, ""},
        {12, K::Text, "fstop", "Exif.Photo.FNumber", false, ""},
        {13, K::Text, "aperture", "Exif.Photo.ApertureValue", false, ""},
        {14, K::Text, "maxaperture", "Exif.Photo.MaxApertureValue", false, ""},
        {15, K::Text, "focallength", "Exif.Photo.FocalLength", false, ""},
        {16, K::Text, "focallengthraw", "", false, ""},
        {17, K::Text, "subjectdistance", "Exif.Photo.SubjectDistance", false, ""},
        {18, K::Text, "subjectdistanceraw", "", false, ""},
        {20, K::Text, "shutterspeed", "Exif.Photo.ShutterSpeedValue", false, ""},
        {19, K::Text, "exposuretime", "Exif.Photo.ExposureTime", false, ""},
        {25, K::Text, "exposurebias", "Exif.Photo.ExposureBiasValue", false, ""},
        {32, K::Text, "iso", "Exif.Photo.ISOSpeedRatings", false, ""},
        {2, K::Text, "software", "Exif.Image.Software", true, "Software"},
        {5, K::Text, "datetimeoriginal", "Exif.Photo.DateTimeOriginal", true, "2010:01:01 12:00:00"},
        {6, K::Text, "datetimedigitized", "Exif.Photo.DateTimeDigitized", true, "2010:01:01 12:00:00"},
        {7, K::Text, "datetimemodified", "Exif.Image.DateTime", true, "2010:01:01 12:00:00"},
        {3, K::Text, "artist", "Exif.Image.Artist", true, "Artist"},
        {40, K::Text, "copyright", "Exif.Image.Copyright", true, "Copyright"},
        {4, K::Text, "imagedescription", "Exif.Image.ImageDescription", true, "ImageDescription"},
        {8, K::Text, "usercomment", "Exif.Photo.UserComment", true, "UserComment"},
        {9, K::Text, "comment", "", false, ""},
        {10, K::Integer, "rating", "", false, ""},
        {11, K::Text, "keywords", "", false, ""},
        {26, K::Text, "whitebalance", "Exif.Photo.WhiteBalance", false, ""},
        {28, K::Text, "meteringmode", "Exif.Photo.MeteringMode", false, ""},
        {21, K::Text, "flash", "Exif.Photo.Flash", false, ""},
        {27, K::Text, "lightsource", "Exif.Photo.LightSource", false, ""},
        {29, K::Text, "exposureprogram", "Exif.Photo.ExposureProgram", false, ""},
        {30, K::Text, "exposureindex", "Exif.Photo.ExposureIndex", false, ""},
        {31, K::Text, "exposuremode", "Exif.Photo.ExposureMode", false, ""},
        {33, K::Text, "digitalzoom", "Exif.Photo.DigitalZoomRatio", false, ""},
        {34, K::Text, "focallength35mm", "Exif.Photo.FocalLengthIn35mmFilm", false, ""},
        {35, K::Integer, "colorspace", "Exif.Photo.ColorSpace", true, "1"},
        {22, K::Integer, "orientation", "Exif.Image.Orientation", true, "1"},
        {23, K::Integer, "pixelxdimension", "Exif.Photo.PixelXDimension", true, "640"},
        {24, K::Integer, "pixelydimension", "Exif.Photo.PixelYDimension", true, "480"},
        {42, K::Integer, "xresolution", "Exif.Image.XResolution", true, "72/1"},
        {43, K::Integer, "yresolution", "Exif.Image.YResolution", true, "72/1"},
        {41, K::Integer, "resolutionunit", "Exif.Image.ResolutionUnit", true, "2"},
        {44, K::Text, "dpi", "", false, ""},
        {45, K::Text, "gpslatituderef", "Exif.GPSInfo.GPSLatitudeRef", false, ""},
        {46, K::Degrees, "gpslatitude", "Exif.GPSInfo.GPSLatitude", false, ""},
        {47, K::Text, "gpslongituderef", "Exif.GPSInfo.GPSLongitudeRef", false, ""},
        {48, K::Degrees, "gpslongitude", "Exif.GPSInfo.GPSLongitude", false, ""},
        {49, K::Text, "gps", "", false, ""},
    };
    QList<ExifTagInfo> table;
    for (const Row& r : rows) {
        table << ExifTagInfo{r.id, r.kind, QString::fromLatin1(r.name), QByteArray(r.key), r.synced,
                             QByteArray(r.sample)};
    }
    return table;
}

struct TagIndex {
    QHash<QString, int> idByName;
    QHash<int, QString> nameById;
    std::vector<int> rowById; // by id, -1 for none: asked for on every entry read
};

// Built on the first call, which the language makes safe between threads, and only read after
// that, so lookups take no lock.
const TagIndex& tagIndex()
{
    static const TagIndex index = [] {
        TagIndex i;
        const QList<ExifTagInfo>& table = Exif::tagTable();
        for (int row = 0; row < table.size(); ++row) {
            i.idByName.insert(table[row].shortName, table[row].id);
            i.nameById.insert(table[row].id, table[row].shortName);
            const int id = table[row].id;
            if (id >= 0) {
                // Ids do not rise through the table, so the vector grows in jumps: id 36 in row 2
                // stretches it to 37 slots, and those for 2 to 35 hold -1 until their own rows
                // come by.
                if (size_t(id) >= i.rowById.size())
                    i.rowById.resize(size_t(id) + 1, -1);
                i.rowById[size_t(id)] = row;
            }
        }
        return i;
    }();
    return index;
}

// Takes the Exif orientation numbers and gives the upright picture. For 5 and 7 the turn comes
// before the mirror; with the order swapped, 5 would come out as 7 and 7 as 5. The quarter turns 5
// to 8 exchange the sides, so 640 by 480 becomes 480 by 640.
QImage orientedImage(const QImage& image, int orientation)
{
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90), Qt::SmoothTransformation).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    case 7: return image.transformed(QTransform().rotate(270), Qt::SmoothTransformation).mirrored(true, false);
    case 8: return image.transformed(QTransform().rotate(270), Qt::SmoothTransformation);
    default: return image;
    }
}

} // namespace

void initExiv2()
{
    // The constructors that start from nothing all come through here, possibly on several threads;
    // call_once lets one do the work while the others wait for it to finish. The copy constructor
    // has no need to, since its source was already constructed.
    static std::once_flag once;
    std::call_once(once, [] {
        // The library's own warnings would go to stderr; errors reach us as exceptions.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // This initialisation is not thread-safe in the library, so it has to stay inside the
        // once.
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

int exifRowOfId(int id)
{
    // A negative id or one past the highest in the table gives -1, as does a gap between ids.
    const std::vector<int>& rows = tagIndex().rowById;
    return id >= 0 && size_t(id) < rows.size() ? rows[size_t(id)] : -1;
}

// --- position text ----------------------------------------------------------------------------

bool gpsInRange(float latitude, float longitude)
{
    // The bounds are inclusive, so the poles and both 180 degree meridians pass. NaN and
    // infinities fail.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0f
        && std::fabs(longitude) <= 180.0f;
}

// Gives an empty string for a position that is unset or off the globe.
QString ExifGpsTag::toString() const
{
    if (!valid || !gpsInRange(latitude, longitude))
        return QString();
    auto part = [](float angle, QChar positive, QChar negative) {
        // Rounded once to the tenth of a second shown, so 59.97″ carries into the minutes
        // (and 59′ into the degrees) instead of printing as 60.0″.
        const qint64 tenths = qRound64(double(std::fabs(angle)) * 36000.0);
        // A degree has 36000 tenths of a second and a minute 600. For 12.125 degrees there are
        // 436500 tenths: 12 degrees, 727 % 60 = 7 minutes and 300 tenths left, shown as
        // 12°7′30.0″.
        const qint64 degrees = tenths / 36000;
        const qint64 minutes = tenths / 600 % 60;
        const qint64 secondTenths = tenths % 600;
        return QStringLiteral("%1°%2′%3.%4″%5")
            .arg(degrees)
            .arg(minutes)
            .arg(secondTenths / 10)
            .arg(secondTenths % 10)
            .arg(angle < 0 ? negative : positive);
    };
    return part(latitude, QLatin1Char('N'), QLatin1Char('S')) + QStringLiteral(", ")
        + part(longitude, QLatin1Char('E'), QLatin1Char('W'));
}

// --- value ------------------------------------------------------------------------------------

Exif::Exif() : d(new ExifPrivate)
{
    initExiv2();
}

Exif::Exif(const QString& path) : d(new ExifPrivate)
{
    initExiv2();
    load(path);
}

Exif::Exif(int width, int height) : d(new ExifPrivate)
{
    initExiv2();
    // Has to come before the setValue calls: setValue finds its row through the entries and
    // refuses an id that has none.
    rebuildEntries();
    setValue(23, QString::number(width));
    setValue(24, QString::number(height));
    setValue(2, QStringLiteral("Duskmeadow"));
}

// The source's const reads may be filling in its entries on another thread, so its lock is taken
// before anything is copied. That is why d starts as null and is set in the body, not in the
// initialiser list.
Exif::Exif(const Exif& other) : d(nullptr)
{
    std::lock_guard<std::recursive_mutex> lock(other.d->entryLock.mutex);
    d = new ExifPrivate(*other.d);
}

Exif& Exif::operator=(const Exif& other)
{
    if (this != &other) {
        // As in the copy constructor, the lock keeps the source's entries still while they are
        // copied.
        std::lock_guard<std::recursive_mutex> lock(other.d->entryLock.mutex);
        *d = *other.d;
    }
    return *this;
}

Exif::~Exif()
{
    delete d;
}

void Exif::clear()
{
    d->exif.clear();
    d->iptc.clear();
    d->xmp.clear();
    // The library keeps the raw XMP packet apart from the parsed properties, so clearing the
    // properties leaves the packet behind.
    d->xmp.setPacket(std::string());
    d->comment.clear();
    d->iccProfile.clear();
    // Entries and the record of rows still to derive go together, as both describe the blocks
    // emptied above.
    d->entries.clear();
    d->pendingRows.clear();
    d->pendingCount = 0;
    d->pendingIndex.index.reset();
    d->errorText.clear();
}

// Entries do not follow edits made through the returned pointer; after such an edit they have to
// be rebuilt.
ExifPrivate* Exif::d_func()
{
    settleEntries();
    return d;
}

const ExifPrivate* Exif::d_func() const
{
    settleEntries();
    return d;
}

QString Exif::errorText() const
{
    return d->errorText;
}

// One lock spans both the deriving and the lookup, and the result is a copy, so it stays good
// after the lock is released. An unknown id gives a default entry: not valid, id and row -1.
ExifEntry Exif::entry(int id) const
{
    std::lock_guard<std::recursive_mutex> lock(d->entryLock.mutex);
    settleEntry(id);
    return d->entries.value(id, ExifEntry());
}

QVariant Exif::value(int id) const
{
    return entry(id).value;
}

QString Exif::displayText(int id) const
{
    return entry(id).text;
}

bool Exif::hasEntry(int id) const
{
    return entry(id).valid;
}

// Lists in table order, not by id, and derives each entry on the way. Entries without a value are
// left out.
QList<ExifEntry> Exif::entries() const
{
    QList<ExifEntry> list;
    for (const ExifTagInfo& info : tagTable()) {
        const ExifEntry e = entry(info.id);
        if (e.valid)
            list << e;
    }
    return list;
}

// Reads the entry's text as a date; empty or unmatched text gives a null QDateTime. Without a zone
// in the text the result is in local time.
QDateTime Exif::dateTime(int id) const
{
    const QString text = value(id).toString().trimmed();
    if (text.isEmpty())
        return QDateTime();
    // The date separators may be any non-digit, so both "2010:01:01 12:00:00" and
    // "2010-01-01T12:00Z" match. The time is optional and so are its seconds, fraction and zone,
    // but a zone can only follow a time. A date alone means midnight.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})\\D(\\d{1,2})\\D(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d+))?)?"
        "(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0);
    if (!m.captured(4).isEmpty()) {
        int ms = 0;
        // The digits are read as a decimal fraction, so ".5" is 500 ms and not 5. Anything finer
        // than a millisecond is cut off.
        if (!m.captured(7).isEmpty())
            ms = int(QStringLiteral("0.%1").arg(m.captured(7)).toDouble() * 1000);
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    }
    QDateTime dt(date, time);
    const QString zone = m.captured(8);
    if (zone.isEmpty() && !dt.isValid() && date.isValid() && time.isValid()) {
        // A zone-less clock value inside a skipped daylight-saving hour has no local reading:
        // the camera's clock was still on the offset before the change, so that offset keeps
        // the stored date and time.
        const QDateTime clock(date, time, Qt::UTC);
        // Walks back in quarter hours, four hours at most, to the nearest local time that exists.
        // With 02:00 to 03:00 skipped, 02:30 tries 02:15 and 02:00, then finds 01:45 and takes its
        // offset. The steps are taken on a UTC value so that the subtraction itself crosses no
        // clock change.
        for (int back = 900; back <= 4 * 3600 && !dt.isValid(); back += 900) {
            const QDateTime earlier = clock.addSecs(-back);
            const QDateTime local(earlier.date(), earlier.time(), Qt::LocalTime);
            if (local.isValid())
                dt = QDateTime(date, time, Qt::OffsetFromUTC, local.offsetFromUtc());
        }
    }
    if (zone == QLatin1String("Z")) {
        // Keeps the date and time as written and changes only the zone they are read in; nothing
        // is converted.
        dt.setTimeSpec(Qt::UTC);
    } else if (!zone.isEmpty()) {
        // Without the colon "+05:30" and "+0530" are the same: 5 hours and 30 minutes, or 19800
        // seconds. "+05" is only three characters long and gets 0 minutes.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() >= 5 ? digits.mid(3, 2).toInt() : 0;
        const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        dt.setOffsetFromUtc(offset);
    }
    return dt.isValid() ? dt : QDateTime();
}

// Tries the original date, then the digitized one, then the modified one. Text that does not parse
// counts as absent, so the next is tried.
QDateTime Exif::dateTaken() const
{
    for (int id : {5, 6, 7}) {
        const QDateTime dt = dateTime(id);
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// Gives (0, 0) when no resolution can be read. Passed back to setDpi, that value removes the
// resolution, as does any side below 1.
QPoint Exif::dpi() const
{
    const QVariant v = value(44);
    if (v.canConvert<QPoint>())
        return v.value<QPoint>();
    return QPoint(0, 0);
}

ExifGpsTag Exif::gpsTag() const
{
    const QVariant v = value(49);
    if (v.canConvert<ExifGpsTag>())
        return v.value<ExifGpsTag>();
    // The default tag has valid set to false, which is what callers must test; its zero
    // coordinates are no position.
    return ExifGpsTag();
}

// Ends at a space or at one of the ASCII controls from tab to carriage return. Text that begins
// with one of these gives an empty word.
QString firstWord(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            return text.left(i);
    }
    return text;
}

QString Exif::cameraName() const
{
    const QString make = displayText(0);
    const QString model = displayText(1);
    // Many models repeat the maker: "Foo Works" and "FOO 12" give just "FOO 12", while "Foo Works"
    // and "B12" give "Foo Works / B12". With both empty the words are equal too, so no lone slash
    // is returned.
    if (firstWord(make).compare(firstWord(model), Qt::CaseInsensitive) == 0)
        return model;
    return make + QStringLiteral(" / ") + model;
}

QByteArray Exif::iccProfile() const
{
    return d->iccProfile;
}

bool Exif::isEmpty() const
{
    // Asks the blocks only, so no entry is derived for it.
    return d->exif.empty() && d->iptc.empty() && d->xmp.empty() && d->comment.empty()
        && d->iccProfile.isEmpty();
}

QImage Exif::thumbnail(const QSize& largest, QSize* storedSize) const
{
    // Set before the first return, so a caller sees (0, 0) whenever no thumbnail comes back.
    if (storedSize)
        *storedSize = QSize(0, 0);
    // No Exif block holds no thumbnail; the library would look its tags up all the same.
    if (d->exif.empty())
        return QImage();
    QByteArray bytes;
    try {
        Exiv2::ExifThumbC thumb(d->exif);
        const Exiv2::DataBuf buf = thumb.copy();
        if (buf.size_ <= 0)
            return QImage();
        // Copies the bytes, because buf is gone at the end of this try block.
        bytes = QByteArray(reinterpret_cast<const char*>(buf.pData_), int(buf.size_));
    } catch (...) {
        return QImage();
    }
    // The thumbnail's bytes are the file's: they go through the picture reader, held to every
    // bound of a file, as stored.
    Image picture;
    if (!picture.loadFromData(bytes, largest.isEmpty() ? QSize() : largest, 0u,
                              Image::KeepOrientation | Image::IgnoreColorProfile))
        return QImage();
    if (storedSize)
        *storedSize = picture.fullSize();
    return picture.image();
}

void Exif::setIccProfile(const QByteArray& profile)
{
    // Entries still pending are derived before the profile changes. None is rebuilt afterwards.
    settleEntries();
    d->iccProfile = profile;
}

bool Exif::setDpi(int x, int y)
{
    return setValue(44, QPoint(x, y));
}

bool Exif::removeSubImageTags()
{
    settleEntries();
    try {
        // erase returns the element after the erased one, so only the other branch steps on.
        for (auto it = d->exif.begin(); it != d->exif.end();) {
            const std::string key = it->key();
            // The trailing dot is part of the twelve characters compared, so the main image's
            // "Exif.Image." tags stay.
            if (key.compare(0, 12, "Exif.Image2.") == 0 || key.compare(0, 12, "Exif.Image3.") == 0)
                it = d->exif.erase(it);
            else
                ++it;
        }
    } catch (...) {
        return false;
    }
    return true;
}

// The reference stays good for the life of the program, and tagIndex() relies on row positions
// never changing.
const QList<ExifTagInfo>& Exif::tagTable()
{
    static const QList<ExifTagInfo> table = buildTagTable();
    return table;
}

int Exif::tagId(const QString& shortName)
{
    return tagIndex().idByName.value(shortName, -1);
}

QString Exif::tagName(int id)
{
    return tagIndex().nameById.value(id);
}

QString Exif::tagTitle(const QString& shortName)
{
    if (shortName.isEmpty())
        return QString();
    const QByteArray key = QStringLiteral("metadata/%1").arg(shortName).toUtf8();
    // translate returns its source text when no translation is loaded, so a title may come back as
    // "metadata/iso".
    return QCoreApplication::translate("IMG::Exif", key.constData());
}

// The result says whether width and height changed places, not whether the image changed: 3 turns
// the image and still returns false. Values outside 2 to 8 leave it as it is.
bool Exif::applyOrientation(QImage& image, int orientation)
{
    if (image.isNull() || orientation < 2 || orientation > 8)
        return false;
    image = orientedImage(image, orientation);
    return orientation >= 5;
}

} // namespace IMG
