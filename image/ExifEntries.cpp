// Deriving the fifty entries of a metadata value from its Exif, IPTC and XMP blocks.
#include "image/Exif.h"

#include "image/ExifPrivate.h"
#include "image/LensText.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace IMG {

namespace {

// Fills gaps in the Exif list from IPTC and XMP, then turns tag table rows into readable entries
// on demand. rebuildEntries merges the blocks and marks the rows pending; settleEntry derives one
// pending row through rebuildRowFrom and, for a few ids, lays maker-note or lens readings over the
// result. Resolution and position are computed from other entries, so one derivation can start
// another, which is why rows are settled under a recursive lock. The blocks must not change while
// rows are pending, because the derivations share one index of the Exif list. Parsed keys and what
// is learned about XMP conversion are kept in function statics.
const char* const kFocalLengthKeys[] = {
    "Exif.Canon.FocalLength", "Exif.NikonLd2.FocalLength", "Exif.NikonLd3.FocalLength",
    "Exif.MinoltaCsNew.FocalLength", "Exif.Pentax.FocalLength", "Exif.PentaxDng.FocalLength",
    "Exif.Casio2.FocalLength"};

// Order is priority: settleEntry takes the first of these keys that yields non-empty text, so
// moving a line changes which maker note wins when a picture carries several.
const char* const kSubjectDistanceKeys[] = {
    "Exif.CanonFi.FocusDistanceUpper", "Exif.CanonSi.SubjectDistance", "Exif.MinoltaCsNew.FocusDistance",
    "Exif.Nikon1.FocusDistance", "Exif.Nikon3.FocusDistance", "Exif.NikonLd2.FocusDistance",
    "Exif.NikonLd3.FocusDistance", "Exif.Olympus.FocusDistance", "Exif.OlympusFi.FocusDistance",
    "Exif.Casio.ObjectDistance", "Exif.Casio2.ObjectDistance"};

// Pairs of fact name and Exif key. Several names repeat, for instance Nikon.LensIDNumber for
// NikonLd1, NikonLd2 and NikonLd3; if more than one of those keys has text, the fact map of entry
// 38 keeps the last in table order, while its text lists a line for each.
const char* const kLensFacts[][2] = {
    {"Nikon.Lens", "Exif.Nikon3.Lens"},
    {"Nikon.LensType", "Exif.Nikon3.LensType"},
    {"Nikon.LensIDNumber", "Exif.NikonLd1.LensIDNumber"},
    {"Nikon.LensFStops", "Exif.NikonLd1.LensFStops"},
    {"Nikon.MinFocalLength", "Exif.NikonLd1.MinFocalLength"},
    {"Nikon.MaxFocalLength", "Exif.NikonLd1.MaxFocalLength"},
    {"Nikon.MaxApertureAtMinFocal", "Exif.NikonLd1.MaxApertureAtMinFocal"},
    {"Nikon.MaxApertureAtMaxFocal", "Exif.NikonLd1.MaxApertureAtMaxFocal"},
    {"Nikon.MCUVersion", "Exif.NikonLd1.MCUVersion"},
    {"Nikon.LensIDNumber", "Exif.NikonLd2.LensIDNumber"},
    {"Nikon.LensFStops", "Exif.NikonLd2.LensFStops"},
    {"Nikon.MinFocalLength", "Exif.NikonLd2.MinFocalLength"},
    {"Nikon.MaxFocalLength", "Exif.NikonLd2.MaxFocalLength"},
    {"Nikon.MaxApertureAtMinFocal", "Exif.NikonLd2.MaxApertureAtMinFocal"},
    {"Nikon.MaxApertureAtMaxFocal", "Exif.NikonLd2.MaxApertureAtMaxFocal"},
    {"Nikon.MCUVersion", "Exif.NikonLd2.MCUVersion"},
    {"Nikon.LensIDNumber", "Exif.NikonLd3.LensIDNumber"},
    {"Nikon.LensFStops", "Exif.NikonLd3.LensFStops"},
    {"Nikon.MinFocalLength", "Exif.NikonLd3.MinFocalLength"},
    {"Nikon.MaxFocalLength", "Exif.NikonLd3.MaxFocalLength"},
    {"Nikon.MaxApertureAtMinFocal", "Exif.NikonLd3.MaxApertureAtMinFocal"},
    {"Nikon.MaxApertureAtMaxFocal", "Exif.NikonLd3.MaxApertureAtMaxFocal"},
    {"Nikon.MCUVersion", "Exif.NikonLd3.MCUVersion"},
    {"Canon.LensType", "Exif.Canon.LensModel"},
    {"Canon.LensID", "Exif.CanonCs.LensType"},
    {"Canon.Lens", "Exif.CanonCs.Lens"},
    {"Canon.MinFocalLength", "Exif.CanonCs.MinFocalLength"},
    {"Canon.MaxFocalLength", "Exif.CanonCs.MaxFocalLength"},
    {"Canon.MinAperture", "Exif.CanonCs.MinAperture"},
    {"Canon.MaxAperture", "Exif.CanonCs.MaxAperture"},
    {"Pentax.LensType", "Exif.PentaxDng.LensType"},
    {"Pentax.LensInfo", "Exif.PentaxDng.LensInfo"},
    {"Pentax.LensType", "Exif.Pentax.LensType"},
    {"Pentax.LensInfo", "Exif.Pentax.LensInfo"},
    {"Pentax.FocalLength", "Exif.Pentax.FocalLength"},
    {"Sony.LensID", "Exif.Sony1.LensID"},
    {"Sony.LensID", "Exif.Sony2.LensID"},
    {"Minolta.LensID", "Exif.Minolta.LensID"},
    {"Olympus.Equipment.LensType", "Exif.OlympusEq.LensType"},
    {"Panasonic.LensType", "Exif.Panasonic.LensType"},
    {"Panasonic.Make", "Exif.PanasonicRaw.Make"},
    {"Panasonic.Model", "Exif.PanasonicRaw.Model"},
    {"Samsung.LensType", "Exif.Samsung2.LensType"},
    {"DNG.LensInfo", "Exif.Image.LensInfo"},
};

QString fromStd(const std::string& s)
{
    // The length is passed explicitly, so NUL characters inside the text survive the conversion
    // instead of cutting it short; cleanText deals with them later.
    return QString::fromUtf8(s.data(), int(s.size()));
}

QString cleanText(QString text)
{
    // NULs become blanks before the trim, since trimmed() does not treat NUL as white space. A
    // padded "ABC\0\0" thus ends as "ABC", and a value made only of NULs ends empty.
    text.replace(QChar(0), QLatin1Char(' '));
    return text.trimmed();
}

// The metadata library writes degrees as "41deg 12' 30\""; the user reads "41° 12' 30\"".
QString degreesText(QString text)
{
    // The word must follow a digit and end at a word boundary, so "41 deg" loses its blank and
    // becomes "41°" while "41 degrees" is left alone.
    static const QRegularExpression re(QStringLiteral("(\\d)\\s*deg\\b"));
    return text.replace(re, QStringLiteral("\\1\u00b0"));
}

// "+1/3 EV" -> "+0.33 EV".
QString exposureText(const QString& text)
{
    // Only a signed fraction matches; texts such as "0 EV" or "+1 EV" have no slash and are
    // returned as they came.
    static const QRegularExpression re(QStringLiteral("^([\\+\\-])([0-9]+)\\/([0-9]+) EV$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    // Numbers too long for 64 bits and a zero denominator leave the text unchanged, which also
    // keeps the division below from dividing by zero.
    bool okN = false, okD = false;
    const qlonglong n = m.captured(2).toLongLong(&okN);
    const qlonglong dd = m.captured(3).toLongLong(&okD);
    if (!okN || !okD || dd <= 0)
        return text;
    // Works in whole hundredths: "-5/3 EV" gives 166.67, rounded to 167. A fraction that rounds to
    // nothing, such as "+1/300 EV", becomes a plain "0 EV" without its sign.
    const qlonglong u = std::llround(double(n) / double(dd) * 100.0);
    if (u == 0)
        return QStringLiteral("0 EV");
    // The digit count of the hundredths serves as the significant digits for the 'g' format, which
    // also drops trailing zeros: 167 has three digits and prints 1.67, 150 prints 1.5, and 5 has
    // one digit and prints 0.05.
    const int digits = QString::number(u).size();
    return QStringLiteral("%1%2 EV").arg(m.captured(1), QString::number(double(u) / 100.0, 'g', digits));
}

// The XMP text of a property: x-default of a language alternative, else its plain text.
bool xmpText(const Exiv2::Xmpdatum& datum, QString* out)
{
    const Exiv2::Value& v = datum.value();
    if (v.typeId() == Exiv2::langAlt) {
        const auto& alt = dynamic_cast<const Exiv2::LangAltValue&>(v);
        const auto it = alt.value_.find("x-default");
        if (it != alt.value_.end()) {
            *out = fromStd(it->second);
            return true;
        }
        // With several languages and no default there is no basis for choosing one, so the call
        // fails and leaves *out untouched. A single language is used whatever it is.
        if (alt.value_.size() != 1)
            return false;
        // The library prints a language alternative with its language in front, as in lang="de-DE"
        // Guten Tag. Cutting after the first blank, here at index 12, leaves "Guten Tag"; output
        // without a blank holds no text and gives an empty string.
        std::ostringstream os;
        v.write(os);
        const QString printed = fromStd(os.str());
        const int blank = printed.indexOf(QLatin1Char(' '));
        if (blank < 0)
            *out = QString();
        else if (printed.startsWith(QLatin1String("lang=")) && printed.size() > 5)
            *out = printed.mid(blank + 1);
        else
            *out = printed;
        return true;
    }
    *out = fromStd(v.toString());
    return true;
}

// The parsed forms of a list of key names.
std::vector<ParsedExifKey> parsedKeys(const char* const* names, size_t count)
{
    // The lists are built inside static initialisers at first use, so the library is initialised
    // here rather than relying on an earlier caller.
    initExiv2();
    std::vector<ParsedExifKey> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i)
        list.emplace_back(names[i]);
    return list;
}

} // namespace

// Runs parallel to the tag table: element i belongs to row i. A null pointer marks a row without
// an Exif key, such as a computed one, while an element whose own key member is null stands for a
// key text that gave no usable key. Callers have to tell the two apart, since the first is skipped
// and the second is an error in the merge and in rebuildRowFrom.
const std::vector<std::unique_ptr<ParsedExifKey>>& exifTableKeys()
{
    static const std::vector<std::unique_ptr<ParsedExifKey>> keys = [] {
        initExiv2();
        std::vector<std::unique_ptr<ParsedExifKey>> list;
        for (const ExifTagInfo& info : Exif::tagTable())
            list.emplace_back(info.key.isEmpty() ? nullptr : new ParsedExifKey(info.key.constData()));
        return list;
    }();
    return keys;
}

namespace {

// tagTitle of a row, with the row's translation key made once.
QString rowTitle(int row)
{
    // Only the translation keys are cached. The translation itself is looked up on each call, so
    // titles follow the translator installed at that moment.
    static const std::vector<QByteArray> keys = [] {
        std::vector<QByteArray> list;
        for (const ExifTagInfo& info : Exif::tagTable())
            list.push_back(info.shortName.isEmpty() ? QByteArray()
                                                    : QStringLiteral("metadata/%1").arg(info.shortName).toUtf8());
        return list;
    }();
    const QByteArray& key = keys[size_t(row)];
    return key.isEmpty() ? QString() : QCoreApplication::translate("IMG::Exif", key.constData());
}

// A key the entries look up on every load, parsed once (one slot per key).
template <int Slot>
const Exiv2::XmpKey& parsedXmpKey(const char* name)
{
    // The static belongs to the Slot number and not to the name: the first call fixes the key, and
    // a later call with the same Slot and another name would still get the first one. A new key
    // therefore needs an unused number.
    static const Exiv2::XmpKey key(name);
    return key;
}

template <int Slot>
const Exiv2::ExifKey& parsedExifKey(const char* name)
{
    // Slots are counted separately from those of parsedXmpKey, so number 0 here and number 0 there
    // do not collide.
    static const Exiv2::ExifKey key(name);
    return key;
}

// What keyText gives for a parsed Exif key, from the first datum of that key.
QString keyTextIn(const ExifIndex& index, const ParsedExifKey& key)
{
    // An unusable key, an absent tag and a conversion that throws all give an empty string, so
    // callers only test for emptiness and go on to their next key.
    if (!key.key)
        return QString();
    try {
        if (const Exiv2::Exifdatum* datum = index.find(key))
            return fromStd(datum->toString()).trimmed();
    } catch (...) {
    }
    return QString();
}

const std::vector<ParsedExifKey>& focalLengthKeys()
{
    static const std::vector<ParsedExifKey> keys =
        parsedKeys(kFocalLengthKeys, sizeof(kFocalLengthKeys) / sizeof(*kFocalLengthKeys));
    return keys;
}

const std::vector<ParsedExifKey>& subjectDistanceKeys()
{
    static const std::vector<ParsedExifKey> keys =
        parsedKeys(kSubjectDistanceKeys, sizeof(kSubjectDistanceKeys) / sizeof(*kSubjectDistanceKeys));
    return keys;
}

const std::vector<ParsedExifKey>& lensFactKeys()
{
    // Keeps the order and length of kLensFacts, because settleEntry pairs keys[i] with
    // kLensFacts[i] to find the fact's name.
    static const std::vector<ParsedExifKey> keys = [] {
        std::vector<const char*> names;
        for (const auto& pair : kLensFacts)
            names.push_back(pair[1]);
        return parsedKeys(names.data(), names.size());
    }();
    return keys;
}

// What the library's XMP-to-Exif conversion makes of the XMP keys that stand for the table's
// tags, learned once from the library itself: each tag's sample converted to XMP, then that XMP
// back to Exif, as a whole and datum by datum.
class XmpTableSources {
public:
    XmpTableSources()
    {
        initExiv2();
        const QList<ExifTagInfo>& table = Exif::tagTable();
        const std::vector<std::unique_ptr<ParsedExifKey>>& keys = exifTableKeys();
        // The key-to-row map has to be complete before the first sample is learned: tableRows
        // looks rows up in it, and a row missing at that time would be left out of the targets,
        // making addsNothing too optimistic.
        for (int row = 0; row < table.size(); ++row) {
            if (keys[size_t(row)] && keys[size_t(row)]->key)
                m_rowOfKey.emplace(keys[size_t(row)]->text, row);
        }
        for (int row = 0; row < table.size(); ++row) {
            const ParsedExifKey* key = keys[size_t(row)].get();
            if (!key || !key->key)
                continue;
            // A sample that fails costs only itself. XMP keys it would have taught stay unknown,
            // addsNothing answers false for them, and the full conversion runs, so a failure here
            // costs speed and not metadata.
            try {
                Exiv2::ExifData sample;
                addSample(sample, row, *key);
                learn(sample);
            } catch (...) {
            }
        }
        // What the program writes beside the table's tags: the rating and the GPS version.
        const char* const extra[][2] = {{"Exif.Image.Rating", "3"}, {"Exif.GPSInfo.GPSVersionID", "2 0 0 0"}};
        for (const auto& pair : extra) {
            try {
                Exiv2::ExifData sample;
                sample[pair[0]] = std::string(pair[1]);
                learn(sample);
            } catch (...) {
            }
        }
    }

    // True when converting this XMP can add no table tag the Exif list lacks: every datum's key
    // is one learned, and every table tag it converts to is present already.
    bool addsNothing(const Exiv2::XmpData& xmp, const ExifIndex& present) const
    {
        // The test leans to false: one unknown XMP key or one missing target row is enough to
        // require the conversion. Rows in m_targets come from m_rowOfKey, which holds only rows
        // with a usable key, so the pointer dereferenced below is never null.
        const std::vector<std::unique_ptr<ParsedExifKey>>& keys = exifTableKeys();
        for (const Exiv2::Xmpdatum& datum : xmp) {
            const auto it = m_targets.find(datum.key());
            // A known key with an empty row list passes, since it was seen to convert to no tag of
            // the table.
            if (it == m_targets.end())
                return false;
            for (int row : it->second) {
                if (!present.find(*keys[size_t(row)]))
                    return false;
            }
        }
        return true;
    }

private:
    void addSample(Exiv2::ExifData& sample, int row, const ParsedExifKey& key) const
    {
        const ExifTagInfo& info = Exif::tagTable().at(row);
        const std::string name = key.text;
        // A coordinate and its hemisphere letter make up one XMP property, so a sample holding
        // just one of them would not convert properly. Whichever of the two rows is asked for, the
        // pair is supplied.
        if (name.compare(0, 13, "Exif.GPSInfo.") == 0) {
            const bool latitude = name.find("Latitude") != std::string::npos;
            sample[latitude ? "Exif.GPSInfo.GPSLatitudeRef" : "Exif.GPSInfo.GPSLongitudeRef"] =
                std::string(latitude ? "N" : "E");
            sample[latitude ? "Exif.GPSInfo.GPSLatitude" : "Exif.GPSInfo.GPSLongitude"] =
                std::string("10/1 20/1 30/1");
            return;
        }
        Exiv2::Exifdatum datum(*key.key);
        // A sample given by the table comes first; otherwise the tag's default type decides,
        // because the text has to parse as that type. LensSpecification needs four rationals (24
        // to 70 mm at f/2.8), where other rational tags get the single value 28/10.
        if (!info.syncSample.isEmpty()) {
            datum.setValue(info.syncSample.toStdString());
        } else {
            switch (key.key->defaultTypeId()) {
            case Exiv2::unsignedRational:
            case Exiv2::signedRational:
                datum.setValue(name == "Exif.Photo.LensSpecification" ? std::string("24/1 70/1 28/10 28/10")
                                                                      : std::string("28/10"));
                break;
            case Exiv2::unsignedByte:
            case Exiv2::unsignedShort:
            case Exiv2::unsignedLong:
            case Exiv2::signedShort:
            case Exiv2::signedLong:
                datum.setValue(std::string("1"));
                break;
            default:
                datum.setValue(std::string("Sample"));
                break;
            }
        }
        sample.add(datum);
    }

    // Converts the sample to a group of XMP properties and records which table rows come back,
    // once for the whole group and once for each property alone. Both results count, because some
    // properties convert only in company. If the group gives rows 4 and 5 but one property alone
    // gives 4, that property is still recorded with both, which can only make addsNothing
    // stricter.
    void learn(const Exiv2::ExifData& sample)
    {
        Exiv2::XmpData group;
        Exiv2::copyExifToXmp(sample, group);
        std::vector<int> together;
        {
            Exiv2::ExifData back;
            Exiv2::copyXmpToExif(group, back);
            together = tableRows(back);
        }
        for (const Exiv2::Xmpdatum& datum : group) {
            Exiv2::XmpData alone;
            alone.add(datum);
            Exiv2::ExifData back;
            Exiv2::copyXmpToExif(alone, back);
            // The list may already hold rows from an earlier sample that produced the same XMP
            // key; new rows are added to it and duplicates are skipped.
            std::vector<int>& rows = m_targets[datum.key()];
            for (const std::vector<int>& found : {together, tableRows(back)}) {
                for (int row : found) {
                    if (std::find(rows.begin(), rows.end(), row) == rows.end())
                        rows.push_back(row);
                }
            }
        }
    }

    std::vector<int> tableRows(const Exiv2::ExifData& data) const
    {
        std::vector<int> rows;
        for (const Exiv2::Exifdatum& datum : data) {
            // Tags outside the table are ignored, as the merge in rebuildEntries copies table tags
            // only.
            const auto it = m_rowOfKey.find(datum.key());
            if (it != m_rowOfKey.end())
                rows.push_back(it->second);
        }
        return rows;
    }

    // Exif key text -> table row. If two rows shared a key, emplace would keep the first.
    std::unordered_map<std::string, int> m_rowOfKey;
    std::unordered_map<std::string, std::vector<int>> m_targets; // XMP key -> table rows
};

const XmpTableSources& xmpTableSources()
{
    // Learning runs many conversions, so it is put off until a load first needs the answer and
    // then kept for the life of the process.
    static const XmpTableSources sources;
    return sources;
}

} // namespace

QString Exif::keyText(const QByteArray& key) const
{
    // Reads the blocks directly and not the entries, so it settles nothing. A key that does not
    // parse makes the library throw, which ends as an empty string like an absent tag; other
    // prefixes, Iptc included, give an empty string too.
    try {
        if (key.startsWith("Exif.")) {
            const auto it = d->exif.findKey(Exiv2::ExifKey(key.toStdString()));
            if (it != d->exif.end())
                return fromStd(it->toString()).trimmed();
        } else if (key.startsWith("Xmp.")) {
            const auto it = d->xmp.findKey(Exiv2::XmpKey(key.toStdString()));
            if (it != d->xmp.end())
                return fromStd(it->toString()).trimmed();
        }
    } catch (...) {
    }
    return QString();
}

int Exif::rating() const
{
    try {
        QString text;
        // Keys are parsed only for blocks that could hold them.
        const auto x = d->xmp.empty() ? d->xmp.end() : d->xmp.findKey(parsedXmpKey<0>("Xmp.xmp.Rating"));
        // XMP takes precedence by its presence alone: if its rating is there but unreadable, the
        // result is 0 and the Exif rating is not consulted.
        if (x != d->xmp.end()) {
            text = fromStd(x->toString());
        } else {
            if (d->exif.empty())
                return 0;
            const auto e = d->exif.findKey(parsedExifKey<0>("Exif.Image.Rating"));
            if (e == d->exif.end())
                return 0;
            text = fromStd(e->toString());
        }
        bool ok = false;
        const int r = text.trimmed().toInt(&ok);
        // 0 doubles as "no rating", so text that is no whole number and values outside -1 to 5 end
        // there: "4" gives 4, "-1" stays -1, "6" gives 0.
        if (!ok || r < -1 || r > 5)
            return 0;
        return r;
    } catch (...) {
        return 0;
    }
}

QStringList Exif::keywords() const
{
    QStringList list;
    try {
        // IPTC repeats the record once per keyword. Duplicates are kept, and empty ones are
        // dropped.
        for (const Exiv2::Iptcdatum& rec : d->iptc) {
            if (rec.key() != "Iptc.Application2.Keywords")
                continue;
            QString k = fromStd(rec.toString()).trimmed();
            if (k.isEmpty())
                continue;
            // The comma separates keywords in the joined text of entry 11, so one inside a keyword
            // is replaced: "Paris, France" becomes "Paris_ France" and still reads as one keyword.
            list << k.replace(QLatin1Char(','), QLatin1Char('_'));
        }
        // One usable IPTC keyword is enough to ignore the XMP subject; the two lists are not
        // merged.
        if (!list.isEmpty() || d->xmp.empty())
            return list;
        const auto it = d->xmp.findKey(parsedXmpKey<1>("Xmp.dc.subject"));
        if (it == d->xmp.end())
            return list;
        const Exiv2::Value& v = it->value();
        // A subject stored as plain text or as a language alternative counts as one keyword,
        // whereas the array forms below give one keyword per item.
        if (v.typeId() == Exiv2::langAlt || v.typeId() == Exiv2::xmpText) {
            QString text;
            if (!xmpText(*it, &text))
                return QStringList();
            text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('_'));
            if (!text.isEmpty())
                list << text;
            return list;
        }
        for (long i = 0; i < v.count(); ++i) {
            QString item = fromStd(v.toString(i));
            if (!v.ok() || item.isEmpty())
                continue;
            list << item.replace(QLatin1Char(','), QLatin1Char('_'));
        }
    } catch (...) {
        // Keywords gathered before the exception are dropped, so callers see a whole list or none.
        return QStringList();
    }
    return list;
}

QPoint Exif::resolution() const
{
    // Unit, horizontal and vertical values must all be present; a missing unit is not assumed to
    // be inches. These reads go through the entries, so they may settle rows 41 to 43 while entry
    // 44 is being derived.
    if (!hasEntry(41) || !hasEntry(42) || !hasEntry(43))
        return QPoint(0, 0);
    const int unit = value(41).toInt();
    bool okX = false, okY = false;
    if (unit == 2) {
        const int x = value(42).toInt(&okX);
        const int y = value(43).toInt(&okY);
        return QPoint(okX ? x : 0, okY ? y : 0);
    }
    // Unit 3 is the centimetre and unit 2 the inch in Exif, and the result is always per inch: 118
    // per centimetre times 2.54 is 299.72, rounded to 300. A side that does not parse becomes 0,
    // which entry 44 then refuses.
    if (unit == 3) {
        const double x = value(42).toDouble(&okX);
        const double y = value(43).toDouble(&okY);
        return QPoint(okX ? int(std::lround(x * 2.54)) : 0, okY ? int(std::lround(y * 2.54)) : 0);
    }
    return QPoint(0, 0);
}

namespace {

// A GPS angle is stored as three rationals (degrees, minutes, seconds); text or any other
// shape reads as 0 in its entry, which must not pass for a position.
bool storedAsAngle(const Exiv2::ExifData& exif, const Exiv2::ExifKey& key)
{
    try {
        const auto it = exif.findKey(key);
        if (it == exif.end())
            return false;
        const Exiv2::Value& v = it->value();
        if (v.typeId() != Exiv2::unsignedRational && v.typeId() != Exiv2::signedRational)
            return false;
        if (v.count() != 3)
            return false;
        for (long i = 0; i < 3; ++i) {
            // Called for its effect on ok(), not for the number: a component that cannot be read
            // as a float, such as a rational with denominator zero, rules the angle out.
            v.toFloat(i);
            if (!v.ok())
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

ExifGpsTag Exif::position() const
{
    ExifGpsTag tag;
    // Latitude reference, latitude, longitude reference and longitude, in that order. Without all
    // four there is no position, since a number without its hemisphere could lie on either side.
    for (int id : {45, 46, 47, 48}) {
        if (!hasEntry(id))
            return tag;
    }
    try {
        if (!storedAsAngle(d->exif, parsedExifKey<1>("Exif.GPSInfo.GPSLatitude"))
            || !storedAsAngle(d->exif, parsedExifKey<2>("Exif.GPSInfo.GPSLongitude")))
            return tag;
    } catch (...) {
        return tag;
    }
    float latitude = value(46).toFloat();
    float longitude = value(48).toFloat();
    const QString latRef = value(45).toString();
    const QString lonRef = value(47).toString();
    // The stored angle carries no sign; the hemisphere letter supplies it, so 33.5 with "S"
    // becomes -33.5. A letter other than N or S discards the position instead of being taken for
    // north, and longitude follows the same rule with E and W.
    if (latRef.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        latitude = -latitude;
    else if (latRef.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0)
        return ExifGpsTag();
    if (lonRef.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0)
        longitude = -longitude;
    else if (lonRef.compare(QLatin1String("E"), Qt::CaseInsensitive) != 0)
        return ExifGpsTag();
    if (!gpsInRange(latitude, longitude))
        return ExifGpsTag();
    // Set only after the presence, shape, hemisphere and range tests, so a tag returned earlier is
    // not marked as a position.
    tag.valid = true;
    tag.latitude = latitude;
    tag.longitude = longitude;
    return tag;
}

void Exif::rebuildEntries()
{
    initExiv2();
    const std::vector<std::unique_ptr<ParsedExifKey>>& keys = exifTableKeys();
    // Complete the Exif list with what IPTC and XMP hold for the table's tags. Empty blocks
    // convert to nothing, so they are not converted.
    try {
        // IPTC reaches Exif by way of XMP, using the library's two conversions in turn.
        Exiv2::XmpData fromIptc;
        if (!d->iptc.empty())
            Exiv2::copyIptcToXmp(d->iptc, fromIptc);
        Exiv2::ExifData a;
        if (!fromIptc.empty())
            Exiv2::copyXmpToExif(fromIptc, a);
        // Built before anything is merged, so it answers which tags the Exif list itself holds. It
        // serves both the shortcut test and the merge loop.
        ExifIndex present(d->exif);
        Exiv2::ExifData b;
        // The conversion is most of a load's time; XMP that only mirrors tags the Exif list
        // holds (as this program writes it) adds nothing, so it is not converted.
        if (!d->xmp.empty() && !(a.empty() && xmpTableSources().addsNothing(d->xmp, present)))
            Exiv2::copyXmpToExif(d->xmp, b);
        if (!a.empty() || !b.empty()) {
            const ExifIndex fromA(a);
            const ExifIndex fromB(b);
            for (const std::unique_ptr<ParsedExifKey>& key : keys) {
                if (!key)
                    continue;
                if (!key->key)
                    throw Exiv2::Error(Exiv2::kerInvalidKey, key->text);
                // Precedence per tag is Exif first, then IPTC, then XMP: a tag already in the list
                // is never replaced, and fromB is asked only if fromA has nothing.
                if (present.find(*key))
                    continue;
                const Exiv2::Exifdatum* found = fromA.find(*key);
                if (!found)
                    found = fromB.find(*key);
                if (found) {
                    d->exif.add(*found);
                    // The new datum was appended, so it is the last one. Telling the index keeps a
                    // later row with the same key from adding it twice.
                    present.added(*std::prev(d->exif.end()));
                }
            }
        }
    } catch (...) {
    }

    // Every row is derived when first read (settleEntry).
    std::lock_guard<std::recursive_mutex> lock(d->entryLock.mutex);
    d->entries.clear();
    // An index from an earlier round describes the list before this merge; dropping it makes the
    // next derivation build a fresh one.
    d->pendingIndex.index.reset();
    d->pendingRows.assign(size_t(tagTable().size()), true);
    d->pendingCount = tagTable().size();
}

void Exif::settleEntries() const
{
    std::lock_guard<std::recursive_mutex> lock(d->entryLock.mutex);
    // Deriving one row may settle rows further on, so each flag is tested when its turn comes, and
    // the loop ends early once the count reaches zero.
    for (size_t row = 0; row < d->pendingRows.size() && d->pendingCount > 0; ++row) {
        if (d->pendingRows[row])
            settleEntry(tagTable().at(int(row)).id);
    }
}

// Called with the entry lock held.
void Exif::settleEntry(int id) const
{
    // An unknown id and a row already settled both return at once, which makes the call cheap to
    // repeat and stops a derivation from re-entering itself.
    const int row = exifRowOfId(id);
    if (row < 0 || size_t(row) >= d->pendingRows.size() || !d->pendingRows[size_t(row)])
        return;
    // Marked first: deriving one row may read others (the resolution and position rows, the
    // lens name), never this one again.
    d->pendingRows[size_t(row)] = false;
    // Kept equal to the number of true flags in pendingRows; settleEntries and the release of the
    // index both depend on it.
    --d->pendingCount;
    // The index goes with the last pending row, once no derivation on the stack uses it.
    struct Depth {
        // Counts nested settleEntry calls. Suppose the last pending row is settled from inside
        // another derivation: the count of rows is then zero, but the outer call still holds a
        // reference to the index, so only the outermost destructor may release it.
        ExifPrivate* d;
        explicit Depth(ExifPrivate* p) : d(p) { ++d->settleDepth; }
        ~Depth()
        {
            if (--d->settleDepth == 0 && d->pendingCount == 0)
                d->pendingIndex.index.reset();
        }
    } depth(d);
    // The blocks stay as they are while rows are pending, so one index serves them all.
    std::unique_ptr<ExifIndex>& index = d->pendingIndex.index;
    if (!index)
        index.reset(new ExifIndex(d->exif));
    const ExifIndex& present = *index;
    // Entries are a cache filled by const reads, hence the cast. The row goes in first, so the
    // switch below can amend an entry that already has its id, name and row.
    Exif* self = const_cast<Exif*>(this);
    self->rebuildRowFrom(row, &present);

    // Maker-note entries over their rows.
    auto firstText = [&present](const std::vector<ParsedExifKey>& list) {
        for (const ParsedExifKey& key : list) {
            const QString t = keyTextIn(present, key);
            if (!t.isEmpty())
                return t;
        }
        return QString();
    };
    switch (id) {
    case 16:
    case 18: {
        const QString text = firstText(id == 16 ? focalLengthKeys() : subjectDistanceKeys());
        if (!text.isEmpty()) {
            // Only the validity, value and text are overwritten; with no maker-note text, what the
            // standard tag gave remains.
            ExifEntry& e = d->entries[id];
            e.valid = true;
            e.value = text;
            e.text = text;
        }
        break;
    }
    case 38: {
        QVariantMap facts;
        QStringList lines;
        const std::vector<ParsedExifKey>& keys = lensFactKeys();
        for (size_t i = 0; i < keys.size(); ++i) {
            // Facts without text are left out, so a name in the map always has a value, and entry
            // 38 keeps its row's result if none is found.
            const QString t = keyTextIn(present, keys[i]);
            if (t.isEmpty())
                continue;
            const QString name = QString::fromLatin1(kLensFacts[i][0]);
            facts.insert(name, t);
            lines << name + QLatin1Char('=') + t;
        }
        if (!facts.isEmpty()) {
            ExifEntry& e = d->entries[38];
            e.valid = true;
            e.value = facts;
            e.text = lines.join(QLatin1Char('\n'));
        }
        break;
    }
    case 37:
        // The lens name is worked out only when the picture's own tag gave nothing.
        // lensModelFromExif reads through this object and may settle further rows, which the depth
        // count above allows for.
        if (!d->entries.value(37).valid) {
            const QString lens = lensModelFromExif(*this);
            if (!lens.isEmpty()) {
                ExifEntry e;
                e.valid = true;
                e.id = 37;
                e.name = tagTitle(QStringLiteral("lensmodel"));
                e.value = lens;
                e.text = lens;
                // rebuildEntry goes by this number, so a later rebuild of entry 37 derives table
                // row 3 again.
                e.row = 3;
                d->entries.insert(37, e);
            }
        }
        break;
    default:
        break;
    }
}

void Exif::rebuildEntry(int id)
{
    settleEntries();
    // The row is taken from the entry itself; an entry with row -1 has no table row to derive from
    // and is left as it is.
    const auto it = d->entries.constFind(id);
    if (it != d->entries.constEnd() && it->row != -1)
        rebuildRow(it->row);
}

void Exif::rebuildRow(int row)
{
    // Settling first ensures that no derivation still pending can later overwrite the entry made
    // here. The null index then makes the tag be looked up in the Exif list as it stands now.
    settleEntries();
    rebuildRowFrom(row, nullptr);
}

// Derives one row and stores its entry, valid or not. With an index the tag is found through it;
// with null the Exif list is searched directly, which suits a caller whose list has changed since
// an index was made. Maker-note overlays are not applied here but in settleEntry.
void Exif::rebuildRowFrom(int row, const ExifIndex* index)
{
    const QList<ExifTagInfo>& table = tagTable();
    if (row < 0 || row >= table.size())
        return;
    const ExifTagInfo& info = table[row];
    ExifEntry e;
    e.id = info.id;
    e.name = rowTitle(row);
    e.row = row;

    switch (info.id) {
    case 9: {
        const QString c = cleanText(fromStd(d->comment));
        if (!c.isEmpty()) {
            e.valid = true;
            e.value = c;
            e.text = c;
        }
        break;
    }
    case 10: {
        const int r = rating();
        if (r != 0) {
            e.valid = true;
            e.value = r;
            // Ratings 1 to 5 have translated names; the only other value to get here is -1, shown
            // as a number.
            if (r >= 1 && r <= 5) {
                const QByteArray key = QStringLiteral("rating/rating%1").arg(r).toLatin1();
                e.text = QCoreApplication::translate("IMG::Exif", key.constData());
            } else {
                e.text = QString::number(r);
            }
        }
        break;
    }
    case 11: {
        const QStringList k = keywords();
        if (!k.isEmpty()) {
            e.valid = true;
            e.value = k;
            e.text = k.join(QStringLiteral(", "));
        }
        break;
    }
    case 44: {
        const QPoint r = resolution();
        // Both sides must be at least 1, which filters out the (0, 0) resolution() returns on
        // failure and also a result with just one readable side.
        if (r.x() >= 1 && r.y() >= 1) {
            e.valid = true;
            e.value = r;
            e.text = QStringLiteral("%1 x %2").arg(r.x()).arg(r.y());
        }
        break;
    }
    case 49: {
        const ExifGpsTag tag = position();
        if (tag.valid) {
            e.valid = true;
            e.value = QVariant::fromValue(tag);
            e.text = tag.toString();
        }
        break;
    }
    default:
        if (info.key.isEmpty())
            break;
        try {
            const ParsedExifKey& key = *exifTableKeys()[size_t(row)];
            // The throw is caught by the handler of this same block, so a bad key ends as an entry
            // without a value.
            if (!key.key)
                throw Exiv2::Error(Exiv2::kerInvalidKey, info.key.toStdString());
            const Exiv2::Exifdatum* it = nullptr;
            if (index) {
                it = index->find(key);
            } else {
                const auto found = d->exif.findKey(*key.key);
                if (found != d->exif.end())
                    it = &*found;
            }
            if (!it)
                break;
            e.valid = true;
            const Exiv2::Value& v = it->value();
            if (info.kind == ExifTagInfo::Integer) {
                qint64 n = 0;
                // An empty or unreadable number reads as 0, yet the entry stays valid because the
                // tag is present.
                if (v.count() > 0) {
                    const long l = v.toLong(0);
                    n = v.ok() ? qint64(l) : 0;
                }
                e.value = n;
            } else if (info.kind == ExifTagInfo::Degrees) {
                float deg = 0.0f;
                // Degrees, minutes and seconds become one number: 41, 12 and 30 give 41 + 0.2 +
                // 0.00833, about 41.2083. Any other count gives 0, which is why position() checks
                // the stored shape before believing it.
                if (v.count() == 3) {
                    const float a = v.toFloat(0), b = v.toFloat(1), c = v.toFloat(2);
                    deg = v.ok() ? a + b / 60.0f + c / 3600.0f : 0.0f;
                }
                e.value = deg;
            } else {
                e.value = fromStd(v.toString()).trimmed();
            }
            // The whole list is passed along because the library's printing of some tags depends
            // on others. This text is for display only; the value above comes from the raw datum.
            QString text = cleanText(fromStd(it->print(&d->exif)));
            // Shortens a whole focal length, "50.0 mm" to "50 mm", and leaves "4.5 mm" as it is.
            if (info.id == 15 || info.id == 34)
                text.replace(QLatin1String(".0 mm"), QLatin1String(" mm"));
            else if (info.id == 25 && !text.isEmpty())
                text = exposureText(text);
            else if (info.id == 39 && !text.isEmpty())
                text = formatLensInfo(text);
            else if (info.kind == ExifTagInfo::Degrees)
                text = degreesText(text);
            e.text = text;
            // A text tag holding nothing but blanks or NULs counts as absent, while numbers and
            // angles stay valid whatever they print as.
            if (info.kind == ExifTagInfo::Text && text.isEmpty())
                e.valid = false;
        } catch (...) {
            // The failure may have come after valid or value was set, so the entry is started over
            // and keeps only its identity.
            e = ExifEntry();
            e.id = info.id;
            e.name = rowTitle(row);
            e.row = row;
        }
        break;
    }
    // Stored even when nothing was found, so the row has an entry with its title, and settleEntry
    // can rely on it being there. An earlier entry with the same id is replaced.
    d->entries.insert(info.id, e);
}

} // namespace IMG
