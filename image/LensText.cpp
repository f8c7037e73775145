// Lens names from a photo's metadata. The maker tables hold the rows this program was built
// with; an id they lack is asked of exiv2's own lens tables for the same maker-note tag, with
// the values exiv2 needs beside it, and then of the lens database by the lens's range.
#include "image/LensText.h"

#include "image/Exif.h"

#include <exiv2/exiv2.hpp>

#include <QByteArray>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

namespace IMG {

namespace {

// A row of a table keyed by a numeric lens id. Several rows may carry the same id, as unrelated
// lenses can report one number; namesOf collects them all and the caller picks.
struct IdLens {
    int id;
    const char* name;
};

// A row of a table keyed by text, for makers whose lens is told by several bytes. The key must be
// spelled exactly as the lookup builds it: two upper-case hex digits a byte, with single blanks
// between.
struct KeyLens {
    const char* key;
    const char* name;
};

// The keys are the eight bytes in the order of kLensData in nikonLensFromId. Names from here are
// returned whole, without orCut, so a row with several "or" alternatives shows them all.
const KeyLens kNikonLenses[] = {
        {"00 00 00 00 00 00 00 01", "Manual Lens No CPU"},
        {"00 00 00 00 00 00 F1 0C",
         "TC-14E [II] or Sigma APO Tele Converter 1.4x EX DG or Kenko Teleplus ZUD 300 DG 1.4x"},
        {"FF 40 2D 80 2C 40 4B 06", "Sigma 18-200mm f/3.5-6.3 DC"},
};

// The order of rows sharing an id matters: canonLensFromId falls back to the first one when the
// recorded focal range matches none of them.
const IdLens kCanonLenses[] = {
        {1, "Canon EF 50mm f/1.8"},
        {2, "Canon EF 28mm f/2.8"},
        {2, "Sigma 24mm f/2.8 Super Wide II"},
        {137, "Canon EF 85mm f/1.2L"},
        {137, "Sigma 18-50mm f/2.8-4.5 DC OS HSM"},
        {137, "Sigma 24-70mm f/2.8 IF EX DG HSM"},
};

// The id is the two type bytes joined as first * 256 + second, so a type text of "3 23" is 3 * 256
// + 23 = 791. The first of the rows sharing an id is the fallback.
const IdLens kPentaxLenses[] = {
        {0, "M-42 or No Lens"},
        {256, "K or M Lens"},
        {791, "smc PENTAX-F 100-300mm f/4.5-5.6"},
        {791, "Sigma AF 28-300mm f/3.5-5.6 DL IF"},
        {791, "Sigma AF 28-300mm f/3.5-6.3 DG IF Macro"},
        {791, "Tokina 80-200mm f/2.8 ATX-Raz"},
};

// The three bytes of a key are parts 0, 2 and 3 of the lens type text; part 1 is left out of the
// key.
const KeyLens kOlympusLenses[] = {
        {"00 01 00", "Olympus Zuiko Digital ED 50mm f/2.0 Macro"},
        {"00 01 10", "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6"},
        {"24 01 10", "Venus Optics Laowa 50mm f/2.8 2x Macro"},
};

// Serves the Sony and the Minolta lens ids alike, since lensModelFromExif sends both through
// sonyLensFromId.
const IdLens kSonyLenses[] = {
        {0, "Minolta AF 28-85mm f/3.5-4.5 New"},
        {44, "Sony 50mm f/1.4 (SAL50F14)"},
        {65535, "Helios 44-2 58mm f/2.0"},
};

const IdLens kSamsungLenses[] = {
        {0, "Built-in or Manual Lens"},
        {1, "Samsung NX 30mm f/2 Pancake"},
        {2, "Samsung NX 18-55mm f/3.5-5.6 OIS"},
        {3, "Samsung NX 50-200mm f/4-5.6 ED OIS"},
        {4, "Samsung NX 20-50mm f/3.5-5.6 ED"},
        {5, "Samsung NX 20mm f/2.8 Pancake"},
        {6, "Samsung NX 18-200mm f/3.5-6.3 ED OIS"},
        {7, "Samsung NX 60mm f/2.8 Macro ED OIS SSA"},
        {8, "Samsung NX 16mm f/2.4 Pancake"},
        {9, "Samsung NX 85mm f/1.4 ED SSA"},
        {10, "Samsung NX 45mm f/1.8"},
        {11, "Samsung NX 45mm f/1.8 2D/3D"},
        {12, "Samsung NX 12-24mm f/4-5.6 ED"},
        {13, "Samsung NX 16-50mm f/2-2.8 S ED OIS"},
        {14, "Samsung NX 10mm f/3.5 Fisheye"},
        {15, "Samsung NX 16-50mm f/3.5-5.6 Power Zoom ED OIS"},
        {20, "Samsung NX 50-150mm f/2.8 S ED OIS"},
        {21, "Samsung NX 300mm f/2.8 ED OIS"},
};

// Words searched for, case-sensitively, in the make text; the first row contained wins. "KONICA
// MINOLTA" therefore becomes MINOLTA, which stands before KONICA. Makers without a row, such as
// SONY and FUJIFILM, keep their whole make text.
const char* const kMakers[] = {"CANON", "NIKON", "EPSON", "KODAK", "OLYMPUS", "PENTAX", "RICOH", "MINOLTA", "KONICA",
                               "CASIO", "SINAR", "PHASE ONE", "SAMSUNG", "MAMIYA", "MOTOROLA", "LEAF", "PANASONIC"};

// Returns the names of all rows with this id in table order, which callers rely on when they take
// the first as the default. An unknown id gives an empty list.
template <size_t N>
QStringList namesOf(const IdLens (&table)[N], int id)
{
    QStringList names;
    for (const IdLens& row : table)
        if (row.id == id)
            names.append(QString::fromLatin1(row.name));
    return names;
}

// Compares the key as exact text, so a difference in case or spacing finds nothing. Returns an
// empty string when no row matches.
template <size_t N>
QString nameOf(const KeyLens (&table)[N], const QString& key)
{
    for (const KeyLens& row : table)
        if (key == QLatin1String(row.key))
            return QString::fromLatin1(row.name);
    return QString();
}

bool has(const Exif& exif, const char* name)
{
    return exif.hasEntry(Exif::tagId(QLatin1String(name)));
}

QString textOf(const Exif& exif, const char* name)
{
    return exif.value(Exif::tagId(QLatin1String(name))).toString();
}

// The maker notes are stored as one map under a single tag. Without that tag this is an empty map,
// so lookups in it find nothing rather than fail.
QVariantMap makerNotes(const Exif& exif)
{
    return exif.value(Exif::tagId(QStringLiteral("lensmodelraw"))).toMap();
}

// A missing key gives an empty string, which toInt() would turn into 0, a real id in some tables.
// Callers that need to tell the two apart test the map with contains() first.
QString note(const QVariantMap& map, const char* key)
{
    return map.value(QLatin1String(key)).toString();
}

// Empty parts are kept: two blanks in a row shift the later parts by one, and an empty text gives
// one empty part, not an empty list. The size checks of the callers count with that.
QStringList blanks(const QString& text)
{
    return text.split(QLatin1Char(' '));
}

// One maker-note value as the file stores it: exiv2 names lenses only from values of the tag's
// own type, and some makers only with the rest of their lens data beside it.
struct NoteValue {
    const char* key;
    QString text;
    // Exiv2::invalidTypeId asks for the default type of the tag instead of a stated one.
    Exiv2::TypeId type;
};

// What exiv2's table prints for the maker-note tag `target` among `values`: a lens name, or
// empty when exiv2 knows no name either (it then prints the number itself, in brackets or bare).
QString exiv2LensName(const char* target, const std::vector<NoteValue>& values)
{
    try {
        // The values go into a metadata set built just for this lookup, because exiv2's print
        // functions look up neighbouring tags in the set they are given.
        Exiv2::ExifData data;
        QString targetText;
        for (const NoteValue& v : values) {
            const Exiv2::ExifKey key(v.key);
            Exiv2::Value::AutoPtr value = Exiv2::Value::create(v.type == Exiv2::invalidTypeId ? key.defaultTypeId() : v.type);
            if (value->read(v.text.toStdString()) != 0)
                return QString();
            // exiv2 stores its own copy of the value, so the smart pointer keeps ownership and
            // frees the original at the end of each pass.
            data.add(key, value.get());
            if (qstrcmp(v.key, target) == 0)
                targetText = v.text;
        }
        const auto datum = data.findKey(Exiv2::ExifKey(target));
        if (datum == data.end())
            return QString();
        std::ostringstream out;
        // Passing the whole set lets the printer choose by the values beside the target; without
        // it, ids shared by several lenses could not be told apart.
        datum->write(out, &data);
        const QString name = QString::fromStdString(out.str()).trimmed();
        // These forms mean that no lens was found: "(137)" in brackets, the input echoed
        // unchanged, or a text starting with "Unknown". The comparison with the input catches
        // values of several numbers, such as "3 23", which the number test below would let
        // through.
        if (name.isEmpty() || name.startsWith(QLatin1Char('(')) || name == targetText.trimmed()
            || name.startsWith(QLatin1String("Unknown")))
            return QString();
        bool number = false;
        name.toDouble(&number);
        return number ? QString() : name;
    } catch (...) {
        // exiv2 throws on a key it does not know, for instance. Any such error counts as "no
        // name", so that the caller goes on to its next way of finding the lens.
        return QString();
    }
}

// For tags whose name depends on their own value alone; the value is read with the tag's default
// type.
QString exiv2LensName(const char* key, const QString& value)
{
    return exiv2LensName(key, {{key, value, Exiv2::invalidTypeId}});
}

// "A or B" names the first of several lenses sharing an id.
QString orCut(const QString& name)
{
    const int at = name.indexOf(QLatin1String(" or "));
    return at > 0 ? name.left(at) : name;
}

// "%lf-%lf" at the start of `text`: the numbers read, 0 for those missing.
void readRange(const QByteArray& text, double* a, double* b)
{
    *a = *b = 0;
    std::sscanf(text.constData(), "%lf-%lf", a, b);
}

// Focal lengths in millimetres and apertures as f-numbers, as read from a lens name; 0 means not
// found. After a successful parse a single focal length or aperture fills both ends of its range.
struct ParsedLens {
    double fMin = 0, fMax = 0, apMin = 0, apMax = 0;
};

// Reads the numbers out of a lens name. "Samsung NX 18-55mm f/3.5-5.6 OIS" gives 18, 55, 3.5 and
// 5.6; "Canon EF 50mm f/1.8" gives 50, 50, 1.8 and 1.8. Returns false when "f/" or the "mm" before
// it is missing, and may then have filled the apertures already.
bool parseLensName(const QString& name, ParsedLens* p)
{
    const QByteArray text = name.left(1023).toUtf8();
    const int f = text.indexOf("f/");
    if (f < 0)
        return false;
    readRange(text.mid(f + 2), &p->apMin, &p->apMax);
    if (p->apMin > 0 && p->apMax == 0)
        p->apMax = p->apMin;
    // Starts where "mm" stands in the usual "mm f/" and walks left from there, so other words may
    // stand between them. An "f/" in the first three characters makes this negative, which the
    // test after the loop rejects.
    int at = f - 3;
    while (at > 0 && text.at(at) != 'm' && text.at(at + 1) != 'm')
        --at;
    if (at < 0 || at + 1 >= text.size() || text.at(at) != 'm' || text.at(at + 1) != 'm')
        return false;
    // The focal numbers begin after the last blank before "mm", or at the start of the name when
    // there is none.
    const int blank = text.lastIndexOf(' ', at);
    readRange(text.mid(blank < 0 ? 0 : blank + 1), &p->fMin, &p->fMax);
    if (p->fMax == 0)
        p->fMax = p->fMin;
    return true;
}

// Turns one rational into display text: "180/10" becomes "18", "35/10" becomes "3.5". One decimal
// is kept when the division leaves a remainder. A zero denominator gives the numerator, and a text
// without a slash is returned as it is.
QString valueText(const QString& part)
{
    const QStringList fraction = part.split(QLatin1Char('/'));
    if (fraction.size() < 2)
        return part;
    const int n = fraction[0].toInt();
    const int d = fraction[1].toInt();
    if (d == 0)
        return fraction[0];
    if (n % d != 0)
        return QString::asprintf("%.1f", double(n) / double(d));
    return QString::asprintf("%d", n / d);
}

// The numeric counterpart of valueText. With a zero denominator the whole text is parsed as a
// number, which fails on the slash and gives 0, so "0/0" counts as not recorded.
double rational(const QString& text)
{
    const QStringList fraction = text.split(QLatin1Char('/'));
    if (fraction.size() < 2)
        return text.toDouble();
    const double d = fraction[1].toDouble();
    return d != 0 ? fraction[0].toDouble() / d : text.toDouble();
}

// Null until setLensCandidateSource is called; database lookups then give no name. It is atomic so
// that it can be set while another thread is looking up a lens.
std::atomic<LensCandidateSource> g_candidateSource{nullptr};

// The first four rationals of a lens range text; none with fewer parts.
std::optional<LensRange> rangeParts(const QString& text)
{
    const QStringList parts = blanks(text);
    if (parts.size() < 4)
        return std::nullopt;
    LensRange range{};
    for (int i = 0; i < 4; ++i)
        range[size_t(i)] = rational(parts[i]);
    return range;
}

// A lens range text as a range; none when it gives no focal length.
std::optional<LensRange> rangeOf(const QString& text)
{
    const std::optional<LensRange> range = rangeParts(text);
    // The comparisons are written as negated positives so that a NaN fails them too. The apertures
    // are not checked, as withinRange accepts 0 for those.
    if (!range || !((*range)[0] > 0) || !((*range)[1] >= (*range)[0]) || !std::isfinite((*range)[1]))
        return std::nullopt;
    return range;
}

// "Canon.Lens" (longest focal, shortest focal, focal unit) as whole millimetres, shortest
// first; none without a unit.
std::optional<std::pair<int, int>> canonFocalRange(const QStringList& lens)
{
    if (lens.size() <= 2)
        return std::nullopt;
    const int unit = lens[2].toInt();
    if (unit <= 0)
        return std::nullopt;
    return std::make_pair(lens[1].toInt() / unit, lens[0].toInt() / unit);
}

// Within what the maker data's rounding leaves: focal lengths to a millimetre or 4 %, apertures
// to 0.15 of a stop number; an aperture of 0 is one the photo does not record.
bool withinRange(const ParsedLens& p, const LensRange& r)
{
    const auto near = [](double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; };
    return near(p.fMin, r[0], std::max(1.0, 0.04 * r[0])) && near(p.fMax, r[1], std::max(1.0, 0.04 * r[1]))
           && (!(r[2] > 0) || near(p.apMin, r[2], 0.15)) && (!(r[3] > 0) || near(p.apMax, r[3], 0.15));
}

} // namespace

void setLensCandidateSource(LensCandidateSource source)
{
    g_candidateSource.store(source);
}

// The last resort of most makers' lookups. It keeps the database names for this camera model whose
// parsed numbers fit the lens's range, then picks among them. The range comes from the caller if
// known, else from the lens specification tag, else from DNG.LensInfo.
QString databaseLensCandidate(const Exif& exif, const std::optional<LensRange>& known)
{
    // Loaded once, so the pointer tested is the one called even if the source is replaced
    // meanwhile.
    const LensCandidateSource source = g_candidateSource.load();
    if (!source)
        return QString();
    std::optional<LensRange> range = known;
    if (!range && has(exif, "lensspecification"))
        range = rangeOf(textOf(exif, "lensspecification"));
    if (!range)
        range = rangeOf(note(makerNotes(exif), "DNG.LensInfo"));
    // Without the lens's own range any lens of the mount holding the focal length would do:
    // a guess, not an identification.
    if (!range)
        return QString();
    const QString model = textOf(exif, "model");
    if (model.isEmpty())
        return QString();
    QStringList candidates;
    for (const QString& name : source(model)) {
        ParsedLens p;
        if (parseLensName(name, &p) && withinRange(p, *range))
            candidates.append(name);
    }
    if (candidates.isEmpty())
        return QString();
    // The photo's own focal length and aperture pick among lenses of one range (the aperture
    // is recorded as an APEX value).
    const double focal = has(exif, "focallength") ? rational(textOf(exif, "focallength")) : 0.0;
    const double apex = has(exif, "maxaperture") ? rational(textOf(exif, "maxaperture")) : 0.0;
    // An APEX aperture a stands for the f-number 2^(a/2): 3 gives about 2.83 and 4 gives 4. Values
    // outside 0 to 64 count as not recorded, and the choice then rests on the focal length.
    const double maxAperture = apex > 0 && apex < 64 ? std::pow(2.0, apex / 2.0) : 0.0;
    const QString chosen = chooseLensCandidate(candidates, focal, maxAperture, std::nullopt);
    // Without a recorded focal length no candidate passes chooseLensCandidate. They all fit the
    // range, so the first one is used.
    return chosen.isEmpty() ? candidates.first() : chosen;
}

// Tries the table, then exiv2, then the database, all from the same eight bytes. If one is missing
// it gives up with an empty string, and lensModelFromExif falls back to the lens model text.
QString nikonLensFromId(const Exif& exif)
{
    // The eight bytes of the lens data: the maker note's key and exiv2's for each.
    static const struct {
        const char* note;
        const char* exiv2;
    } kLensData[] = {{"Nikon.LensIDNumber", "Exif.NikonLd3.LensIDNumber"},
                     {"Nikon.LensFStops", "Exif.NikonLd3.LensFStops"},
                     {"Nikon.MinFocalLength", "Exif.NikonLd3.MinFocalLength"},
                     {"Nikon.MaxFocalLength", "Exif.NikonLd3.MaxFocalLength"},
                     {"Nikon.MaxApertureAtMinFocal", "Exif.NikonLd3.MaxApertureAtMinFocal"},
                     {"Nikon.MaxApertureAtMaxFocal", "Exif.NikonLd3.MaxApertureAtMaxFocal"},
                     {"Nikon.MCUVersion", "Exif.NikonLd3.MCUVersion"},
                     {"Nikon.LensType", "Exif.Nikon3.LensType"}};
    const QVariantMap map = makerNotes(exif);
    uint byte[8];
    QStringList bytes;
    for (int i = 0; i < 8; ++i) {
        if (!map.contains(QLatin1String(kLensData[i].note)))
            return QString();
        byte[i] = unsigned(note(map, kLensData[i].note).toInt());
        bytes.append(QString::asprintf("%02X", byte[i]));
    }
    const QString name = nameOf(kNikonLenses, bytes.join(QLatin1Char(' ')));
    if (!name.isEmpty())
        return name;
    // exiv2 names a Nikon lens from all eight bytes of its lens data, as the file holds them.
    std::vector<NoteValue> values;
    for (int i = 0; i < 8; ++i) {
        // A negative note becomes a huge unsigned number here, so this one test keeps out
        // everything that does not fit a byte.
        if (byte[i] > 255)
            return QString();
        values.push_back({kLensData[i].exiv2, QString::number(byte[i]), Exiv2::unsignedByte});
    }
    const QString known = exiv2LensName("Exif.NikonLd3.LensIDNumber", values);
    if (!known.isEmpty())
        return known;
    // The lens data holds the lens's range: focal lengths 5 x 2^(v/24) mm, apertures 2^(v/24).
    if (byte[2] == 0 || byte[3] < byte[2])
        return QString();
    const auto power = [](uint v) { return std::pow(2.0, double(v) / 24.0); };
    // For the bytes FF 40 2D 80 2C 40 4B 06, 2D (45) gives 5 x 2^(45/24) = 18.3 mm and 80 (128)
    // gives 201.6 mm; 2C (44) gives f/3.56 and 40 (64) gives f/6.35. That is an 18-200mm f/3.5-6.3
    // within the tolerances of withinRange.
    return databaseLensCandidate(exif, LensRange{5.0 * power(byte[2]), 5.0 * power(byte[3]), power(byte[4]),
                                                 power(byte[5])});
}

// Known ids are settled by the table and the focal range recorded beside them. Ids the table lacks
// go to exiv2 and then to the database.
QString canonLensFromId(const QString& idText, const Exif& exif)
{
    const QStringList candidates = namesOf(kCanonLenses, idText.toInt());
    const QStringList lens = blanks(note(makerNotes(exif), "Canon.Lens"));
    if (candidates.isEmpty()) {
        // exiv2 names a Canon lens id from the file's unsigned value, choosing among the lenses
        // that share an id by the focal range beside it.
        const int id = idText.toInt();
        if (id < 1 || id > 65535)
            return QString();
        std::vector<NoteValue> values{{"Exif.CanonCs.LensType", QString::number(id), Exiv2::unsignedShort}};
        // The focal data is handed to exiv2 only as three values that fit the tag's unsigned
        // shorts; otherwise the id is looked up alone.
        bool usable = lens.size() == 3;
        for (const QString& part : lens)
            usable = usable && part.toUInt() <= 65535;
        if (usable)
            values.push_back({"Exif.CanonCs.Lens", lens.join(QLatin1Char(' ')), Exiv2::unsignedShort});
        const QString known = orCut(exiv2LensName("Exif.CanonCs.LensType", values));
        if (!known.isEmpty())
            return known;
        // The camera records the lens's focal range beside the id, not its apertures.
        std::optional<LensRange> range;
        // The apertures are left at 0, which withinRange takes as not recorded. If no range can be
        // formed, databaseLensCandidate looks for one in the photo's other tags.
        const auto focal = canonFocalRange(lens);
        if (usable && focal && focal->first > 0)
            range = LensRange{double(focal->first), double(focal->second), 0.0, 0.0};
        return databaseLensCandidate(exif, range);
    }
    QString r = candidates.first();
    if (const auto range = canonFocalRange(lens)) {
        const auto [shortest, longest] = *range;
        // Spelled as in the lens names so that it can be searched for in them. With id 137 and "50
        // 18 1" this is "18-50mm", which picks the Sigma 18-50mm row; "85 85 1" gives "85mm" and
        // the Canon row.
        const QString focal = longest == shortest ? QString::asprintf("%dmm", shortest)
                                                  : QString::asprintf("%d-%dmm", shortest, longest);
        for (const QString& c : candidates) {
            if (c.contains(focal)) {
                r = c;
                break;
            }
        }
    }
    return orCut(r);
}

// Reads the lens's widest aperture from the Pentax lens data, for telling apart lenses that share
// a type. The result has no "maxAperture" entry when the data is missing, too short or holds no
// usable value.
QVariantMap pentaxLensOptions(const Exif& exif)
{
    QVariantMap out;
    const QVariantMap map = makerNotes(exif);
    if (!map.contains(QStringLiteral("Pentax.LensInfo")))
        return out;
    const QString make = textOf(exif, "make"), model = textOf(exif, "model");
    const auto any = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (model.contains(QLatin1String(n)))
                return true;
        return false;
    };
    // Where the lens data starts in the bytes depends on the camera model. The order of the tests
    // matters: "K-50" also contains "K-5", so the group with K-50 has to come first or that camera
    // would get 12 instead of 15.
    int base;
    if (any({"*ist", "GX-1", "K200D", "K110D", "645Z"})
        || (model.contains(QLatin1String("K100D")) && !model.contains(QLatin1String("K100D Super"))))
        base = 3;
    else if (any({"645D"}))
        base = 13;
    else if (any({"K-01", "K-30", "K-50"}))
        base = 15;
    else if (any({"K-5", "K-r"}))
        base = 12;
    else
        base = make.contains(QLatin1String("RICOH")) ? 15 : 4;
    const QStringList bytes = blanks(note(map, "Pentax.LensInfo"));
    if (bytes.size() > base + 14) {
        // The low seven bits hold the aperture in steps of 1/32 of a doubling, counted from 1: 33
        // gives 2^(32/32) = 2, and 49 gives 2^(48/32) = 2.83. Values 0 and 1 are taken as no
        // aperture.
        const int v = bytes[base + 14].toInt() & 0x7f;
        if (v > 1)
            out.insert(QStringLiteral("maxAperture"), std::pow(2.0, double(v - 1) / 32.0));
    }
    return out;
}

// Finds the rows for the two type bytes, or one name from exiv2, and lets the photo's focal length
// and the lens's aperture decide. Type "3 23" at 100 mm with an aperture of 2.83 leaves just the
// Tokina 80-200mm f/2.8 of the four rows for 791.
QString pentaxLensFromType(const QString& typeText, const Exif& exif)
{
    const QStringList parts = blanks(typeText);
    if (parts.size() < 2)
        return QString();
    const int first = parts[0].toInt(), second = parts[1].toInt();
    // The type is two bytes: other numbers name no row of the table (and would overflow, or
    // land on another lens's row).
    const bool bytes = first >= 0 && first <= 255 && second >= 0 && second <= 255;
    QStringList candidates = bytes ? namesOf(kPentaxLenses, first * 256 + second) : QStringList();
    if (candidates.isEmpty()) {
        const QString name = exiv2LensName("Exif.Pentax.LensType", QString::asprintf("%d %d", first, second));
        if (name.isEmpty())
            return databaseLensCandidate(exif, std::nullopt);
        candidates.append(name);
    }
    QString r = candidates.first();
    const double focal = has(exif, "focallength") ? rational(textOf(exif, "focallength")) : 0.0;
    const double maxAperture = pentaxLensOptions(exif).value(QStringLiteral("maxAperture"), 0.0).toDouble();
    // An empty choice means that no candidate fits the focal length and aperture; the first row
    // then stands.
    const QString c = chooseLensCandidate(candidates, focal, maxAperture, std::nullopt);
    if (!c.isEmpty())
        r = c;
    return orCut(r);
}

// Handles Sony and Minolta ids. When the photo records a lens range, a candidate must match it
// exactly to be chosen; if none does, the first candidate stands.
QString sonyLensFromId(const QString& idText, const Exif& exif)
{
    const int id = idText.toInt();
    QStringList candidates = namesOf(kSonyLenses, id);
    if (candidates.isEmpty()) {
        const QString name = exiv2LensName("Exif.Minolta.LensID", QString::number(id));
        if (name.isEmpty())
            return databaseLensCandidate(exif, std::nullopt);
        candidates.append(name);
    }
    QString r = candidates.first();
    const double maxAperture = has(exif, "maxaperture") ? rational(textOf(exif, "maxaperture")) : 0.0;
    const double focal = has(exif, "focallength") ? rational(textOf(exif, "focallength")) : 0.0;
    LensRange range{};
    // A range left all zero makes chooseLensCandidate compare by focal length and aperture
    // instead.
    if (has(exif, "lensspecification"))
        range = rangeParts(textOf(exif, "lensspecification")).value_or(LensRange{});
    const QString c = chooseLensCandidate(candidates, focal, maxAperture, range);
    if (!c.isEmpty())
        r = c;
    return orCut(r);
}

// Tries the table, exiv2, the lens model text in the maker notes and the database, in that order.
// The type text needs at least four parts, since part 3 belongs to the key.
QString olympusLensFromType(const QString& typeText, const Exif& exif)
{
    const QStringList parts = blanks(typeText);
    if (parts.size() <= 3)
        return QString();
    // "0 0 1 16 0 0" gives "00 01 10", the M.Zuiko 14-42mm row. Upper case is applied because %02x
    // prints lower-case digits, while the table spells its keys in upper case.
    const QString key =
            QString::asprintf("%02x %02x %02x", unsigned(parts[0].toInt()), unsigned(parts[2].toInt()),
                              unsigned(parts[3].toInt()))
                    .toUpper();
    QString r = nameOf(kOlympusLenses, key);
    if (r.isEmpty()) {
        // exiv2 reads the six bytes of the tag; anything else names no lens of its table.
        QStringList six;
        bool bytes = true;
        for (int i = 0; i < 6; ++i) {
            // Missing trailing parts are filled with 0 so that exiv2 gets all six values.
            const int v = i < parts.size() ? parts[i].toInt() : 0;
            bytes = bytes && v >= 0 && v <= 255;
            six.append(QString::number(v));
        }
        if (bytes)
            r = exiv2LensName("Exif.OlympusEq.LensType", six.join(QLatin1Char(' ')));
    }
    const QVariantMap map = makerNotes(exif);
    if (r.isEmpty() && map.contains(QStringLiteral("Olympus.Equipment.LensModel")))
        r = note(map, "Olympus.Equipment.LensModel");
    if (r.isEmpty())
        r = databaseLensCandidate(exif, std::nullopt);
    return r;
}

// Uses the table alone, without exiv2 or the database; an unknown id leaves lensModelFromExif to
// go on with DNG.LensInfo. The name is not cut, so id 0 stays "Built-in or Manual Lens".
QString samsungLensFromType(const QString& typeText)
{
    const QStringList names = namesOf(kSamsungLenses, typeText.toInt());
    return names.isEmpty() ? QString() : names.first();
}

// Picks one of several lens names by the numbers in them. With a range whose first value is not 0,
// it returns the first name matching it exactly. Otherwise it takes the name whose focal range
// holds focal and whose aperture there is closest to maxAperture. Empty when nothing fits; each
// caller has its own fallback.
QString chooseLensCandidate(const QStringList& candidates, double focal, double maxAperture,
                            const std::optional<LensRange>& range)
{
    if (range && (*range)[0] != 0) {
        // Exact comparison works for ordinary values, because 35/10 divided and "3.5" parsed give
        // the same double.
        for (const QString& c : candidates) {
            ParsedLens p;
            if (parseLensName(c, &p) && p.fMin == (*range)[0] && p.fMax == (*range)[1] && p.apMin == (*range)[2]
                && p.apMax == (*range)[3])
                return c;
        }
        return QString();
    }
    QString best;
    double bestDiff = 1000;
    for (const QString& c : candidates) {
        ParsedLens p;
        // Half a millimetre of slack allows for rounded focal lengths. A focal of 0, meaning not
        // recorded, fails here for any lens starting above 0.5 mm.
        if (!parseLensName(c, &p) || p.fMin == 0 || p.apMin == 0 || p.fMin - 0.5 > focal || focal > p.fMax + 0.5)
            continue;
        double diff = 0;
        // Without a known aperture the difference stays 0 for every fitting lens, and since only a
        // smaller one replaces the best, the first of them wins.
        if (maxAperture > 0.1) {
            if (maxAperture < p.apMin - 0.15 || maxAperture > p.apMax + 0.15)
                continue;
            double expected = p.apMin;
            // The widest aperture is interpolated between the two ends on logarithmic scales. For
            // 18-55mm f/3.5-5.6 at 31.5 mm, halfway in that scale, it is the square root of 3.5 x
            // 5.6, about 4.43. Equal ends are skipped: equal focal lengths would divide by zero.
            if (p.apMin != p.apMax && p.fMin != p.fMax)
                expected = std::exp(std::log(p.apMin) + (std::log(p.apMax) - std::log(p.apMin))
                                                                 / (std::log(p.fMax) - std::log(p.fMin))
                                                                 * (std::log(focal) - std::log(p.fMin)));
            diff = std::abs(expected - maxAperture);
        }
        if (diff < bestDiff) {
            best = c;
            bestDiff = diff;
        }
    }
    return best;
}

// Turns four rationals into a readable name: "180/10 550/10 35/10 56/10" becomes "18-55mm
// F/3.5-5.6", and "50/1 50/1 14/10 14/10" becomes "50mm F/1.4". A text with fewer than four parts
// is returned unchanged.
QString formatLensInfo(const QString& text)
{
    const QStringList parts = blanks(text);
    if (parts.size() < 4)
        return text;
    const QString first = valueText(parts[0]);
    const QString second = valueText(parts[1]);
    const QString third = valueText(parts[2]);
    const QString fourth = valueText(parts[3]);
    // The ends are compared as formatted text, so values that print alike count as equal. For a
    // single focal length only the first aperture is shown.
    if (first == second)
        return first + QStringLiteral("mm F/") + third;
    if (third == fourth)
        return first + QLatin1Char('-') + second + QStringLiteral("mm F/") + third;
    return first + QLatin1Char('-') + second + QStringLiteral("mm F/") + third + QLatin1Char('-') + fourth;
}

// Works from the most specific source to the least: the maker's own lens id, then DNG.LensInfo,
// then the plain lens model text, then the lens specification. Each step runs only while the name
// is still empty. Without a make the result is empty, even if a lens model is recorded.
QString lensModelFromExif(const Exif& exif)
{
    QString maker;
    if (has(exif, "make")) {
        maker = textOf(exif, "make");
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
    // Done after the search in kMakers, so that a mixed-case "Canon", which matches no row there,
    // still reaches the CANON branch.
    maker = maker.toUpper();

    const bool hasLensModel = has(exif, "lensmodel");
    QString r;
    if (maker == QLatin1String("FUJIFILM") && hasLensModel)
        r = textOf(exif, "lensmodel");
    if (!r.isEmpty())
        return r;
    if (has(exif, "lensmodelraw")) {
        const QVariantMap map = makerNotes(exif);
        const auto contains = [&](const char* key) { return map.contains(QLatin1String(key)); };
        if (maker == QLatin1String("NIKON")) {
            if (contains("Nikon.LensType"))
                r = nikonLensFromId(exif);
            if (r.isEmpty() && hasLensModel)
                r = textOf(exif, "lensmodel");
            if (r.isEmpty() && contains("Nikon.Lens")) {
                const QString s = formatLensInfo(note(map, "Nikon.Lens"));
                // Bit 0 of the lens type tells manual from autofocus: set gives the prefix "MF",
                // clear gives "AF".
                if (contains("Nikon.LensType"))
                    r = ((note(map, "Nikon.LensType").toInt() & 1) ? QStringLiteral("MF") : QStringLiteral("AF")) + s;
            }
        } else if (maker == QLatin1String("CANON")) {
            if (contains("Canon.LensID") && !note(map, "Canon.LensID").isEmpty())
                r = canonLensFromId(note(map, "Canon.LensID"), exif);
            // A value of a single character is not taken as a lens name.
            if (r.isEmpty() && contains("Canon.LensType") && note(map, "Canon.LensType").size() > 1)
                r = QStringLiteral("Canon ") + note(map, "Canon.LensType");
        } else if (maker == QLatin1String("PENTAX") || maker == QLatin1String("RICOH")) {
            if (contains("Pentax.LensType"))
                r = pentaxLensFromType(note(map, "Pentax.LensType"), exif);
        } else if (maker == QLatin1String("SONY")) {
            if (contains("Sony.LensID"))
                r = sonyLensFromId(note(map, "Sony.LensID"), exif);
            // Drops the maker from the name, so "Sony 50mm f/1.4 (SAL50F14)" becomes "50mm f/1.4
            // (SAL50F14)". The Minolta branch leaves its names as they are.
            if (r.startsWith(QLatin1String("Sony ")))
                r = r.mid(5);
        } else if (maker == QLatin1String("KONICA") || maker == QLatin1String("MINOLTA")) {
            if (contains("Minolta.LensID"))
                r = sonyLensFromId(note(map, "Minolta.LensID"), exif);
        } else if (maker == QLatin1String("OLYMPUS")) {
            if (contains("Olympus.Equipment.LensType"))
                r = olympusLensFromType(note(map, "Olympus.Equipment.LensType"), exif);
        } else if (maker == QLatin1String("PANASONIC")) {
            if (contains("Panasonic.LensType"))
                r = note(map, "Panasonic.LensType");
        } else if (maker == QLatin1String("SAMSUNG")) {
            if (contains("Samsung.LensType"))
                r = samsungLensFromType(note(map, "Samsung.LensType"));
        }
        if (r.isEmpty() && contains("DNG.LensInfo"))
            r = formatLensInfo(note(map, "DNG.LensInfo"));
    }
    // Also reached by photos without maker notes and by makers without a branch above.
    if (r.isEmpty()) {
        if (hasLensModel)
            r = textOf(exif, "lensmodel");
        else if (has(exif, "lensspecification"))
            r = formatLensInfo(textOf(exif, "lensspecification"));
    }
    return r;
}

} // namespace IMG
