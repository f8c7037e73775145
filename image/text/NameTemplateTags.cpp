/*
 * Turns bracketed tags such as [YYYY] or [NAME] in a text into values taken from a photo's
 * metadata, its file name and its folder. nameTemplateTagValues() first builds a map from tag
 * name, without brackets, to finished text; expandNameTemplateTags() then looks up each tag it
 * finds there. A tag whose value is unknown for this photo has an empty entry and disappears from
 * the text, while a tag missing from the map stays as typed. Adding a tag therefore means adding a
 * map entry whose name fits the characters of tagPattern().
 */
#include "image/text/NameTemplateTags.h"

#include "image/Exif.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// "[" + one or more of A-Z, f, ƒ (U+0192), 0-9, "-", "/", "." + "]".
const QRegularExpression& tagPattern()
{
    // Compiled once, on first use. Lower-case letters other than f do not match, so "[Name]" is
    // ordinary text.
    static const QRegularExpression pattern(QStringLiteral("\\[([A-Zf\\x{0192}0-9\\-/.]+)\\]"));
    return pattern;
}

struct Format {
    const char* tag;
    const char* format;
};

// QLocale format strings by tag. With AP in the format hh counts to 12: 15:07 gives "15:07" for
// TIME-HM and "03:07 PM" for TIME-HMA. 5 March 2024 gives "3/05/24" for DATE-S3.
const Format kEnglishFormats[] = {
    {"DATE", "yyyy-MM-dd"},       {"DATE-H", "yyyy-MM-dd"},    {"DATE-P", "yyyy.MM.dd"},
    {"DATE-P1", "yyyy.MM.dd"},    {"DATE-P2", "dd.MM.yyyy"},   {"DATE-P3", "d.M.yyyy"},
    {"DATE-S1", "yyyy/MM/dd"},    {"DATE-S2", "M/d/yyyy"},     {"DATE-S3", "M/dd/yy"},
    {"DATE-S4", "d/M/yyyy"},      {"DATE-S5", "dd/MM/yyyy"},   {"DATE-S6", "d/M/yy"},
    {"DATE-EN1", "MMM d, yyyy"},  {"DATE-EN2", "MMMM d, yyyy"}, {"DATE-EN3", "d MMM yyyy"},
    {"DATE-EN4", "d MMMM yyyy"},  {"YYYY", "yyyy"},            {"YY", "yy"},
    {"M", "M"},                   {"MM", "MM"},                {"MMM", "MMM"},
    {"MMMM", "MMMM"},             {"D", "d"},                  {"DD", "dd"},
    {"DDD", "ddd"},               {"DDDD", "dddd"},            {"TIME-HM", "hh:mm"},
    {"TIME-HMS", "hh:mm:ss"},     {"TIME-HMA", "hh:mm AP"},    {"TIME-HMSA", "hh:mm:ss AP"},
};

struct LocaleFormat {
    const char* tag;
    const char* locale;
    const char* format;
};

// These need their own locale because AP is replaced by that language's words for morning and
// afternoon.
const LocaleFormat kLocaleFormats[] = {
    {"TIME-HMA-CN", "zh_cn", "APhh:mm"}, {"TIME-HMSA-CN", "zh_cn", "APhh:mm:ss"},
    {"TIME-HMA-JA", "ja", "APhh:mm"},    {"TIME-HMSA-JA", "ja", "APhh:mm:ss"},
    {"TIME-HMA-KO", "ko", "AP hh:mm"},   {"TIME-HMSA-KO", "ko", "AP hh:mm:ss"},
};

struct Suffix {
    const char* suffix;
    const char* locale;
    // False means no MMM or MMMM tags for this language, so "[MMM-CN]" stays in the text
    // unchanged.
    bool months;
};

const Suffix kSuffixes[] = {
    {"ES", "es", true},     {"PT", "pt", true},  {"DE", "de", true},  {"FR", "fr", true},
    {"IT", "it", true},     {"CN", "zh_cn", false}, {"JA", "ja", false}, {"KO", "ko", false},
};

// Stores a value under three names: for NAME and "Rome" these are NAME "Rome", NAME-UP "ROME" and
// NAME-LO "rome".
void putCases(NameTemplateTagMap& map, const QString& tag, const QString& value)
{
    map.insert(tag, value);
    map.insert(tag + QStringLiteral("-UP"), value.toUpper());
    map.insert(tag + QStringLiteral("-LO"), value.toLower());
}

void putDates(NameTemplateTagMap& map, const QDateTime& date)
{
    const bool valid = date.isValid();
    const QLocale en(QStringLiteral("en"));
    auto put = [&](const QString& tag, const QLocale& locale, const QString& format) {
        // An invalid date still fills every key, with an empty string. Without the keys the raw
        // tags would show up in the result.
        map.insert(tag, valid ? locale.toString(date, format) : QString());
    };
    for (const Format& f : kEnglishFormats)
        put(QLatin1String(f.tag), en, QLatin1String(f.format));
    // The CJK dates use the "en" locale; their characters are literal text of the format.
    put(QStringLiteral("DATE-CN"), en, QStringLiteral("yyyy年M月d日"));
    put(QStringLiteral("DATE-KO"), en, QStringLiteral("yyyy년 M월 d일"));
    for (const LocaleFormat& f : kLocaleFormats)
        put(QLatin1String(f.tag), QLocale(QLatin1String(f.locale)), QLatin1String(f.format));
    for (const Suffix& s : kSuffixes) {
        const QLocale locale(QLatin1String(s.locale));
        const QString suffix = QLatin1Char('-') + QLatin1String(s.suffix);
        if (s.months) {
            put(QStringLiteral("MMM") + suffix, locale, QStringLiteral("MMM"));
            put(QStringLiteral("MMMM") + suffix, locale, QStringLiteral("MMMM"));
        }
        put(QStringLiteral("DDD") + suffix, locale, QStringLiteral("ddd"));
        put(QStringLiteral("DDDD") + suffix, locale, QStringLiteral("dddd"));
    }
}

// Cuts at the last dot only: "a.tar.gz" gives "a.tar", ".png" gives an empty string, and a name
// without a dot is returned whole.
QString baseName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// Expects forward slashes: "D:/trip/rome" gives "rome". A path that ends in a slash gives an empty
// string.
QString lastFolder(const QString& folderPath)
{
    const int slash = folderPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? folderPath : folderPath.mid(slash + 1);
}

void putExposure(NameTemplateTagMap& map, const IMG::Exif& exif)
{
    const QString f = exif.displayText(12);
    map.insert(QStringLiteral("F"), f);
    // replace() works in place, hence the copy, which keeps f intact for the next line. "F2.8"
    // becomes "f/2.8".
    map.insert(QStringLiteral("f"), QString(f).replace(QLatin1Char('F'), QStringLiteral("f/")));
    map.insert(QStringLiteral("\u0192"), QString(f).replace(QLatin1Char('F'), QStringLiteral("\u0192/")));

    const QString s = exif.displayText(19);
    map.insert(QStringLiteral("S"), s);
    map.insert(QStringLiteral("S1"), s);
    map.insert(QStringLiteral("S2"), QString(s).remove(QStringLiteral(" s")));

    const QString iso = exif.displayText(32);
    // The prefix is added only to a real value, so a photo without one does not leave a lone "ISO
    // ". "400" gives "ISO 400" here and plain "400" for ISO2.
    map.insert(QStringLiteral("ISO"), iso.isEmpty() ? QString() : QStringLiteral("ISO ") + iso);
    // Reads the entry just inserted, so it has to follow it.
    map.insert(QStringLiteral("ISO1"), map.value(QStringLiteral("ISO")));
    map.insert(QStringLiteral("ISO2"), iso);

    const QString fl = exif.displayText(15);
    QString fl3 = fl;
    // Gives whole lengths one decimal: "50 mm" becomes "50.0 mm" for FL3 and "50.0" for FL4, while
    // "4.2 mm" is kept. An empty text has no " mm" to replace and stays empty.
    if (!fl3.contains(QLatin1Char('.')))
        fl3.replace(QStringLiteral(" mm"), QStringLiteral(".0 mm"));
    map.insert(QStringLiteral("FL"), fl);
    map.insert(QStringLiteral("FL1"), fl);
    map.insert(QStringLiteral("FL2"), QString(fl).remove(QStringLiteral(" mm")));
    map.insert(QStringLiteral("FL3"), fl3);
    map.insert(QStringLiteral("FL4"), QString(fl3).remove(QStringLiteral(" mm")));

    const QString ev = exif.displayText(25);
    map.insert(QStringLiteral("EV"), ev);
    map.insert(QStringLiteral("EV1"), ev);
    map.insert(QStringLiteral("EV2"), QString(ev).remove(QStringLiteral(" EV")));

    const QString flash = exif.displayText(21);
    // Decided from the wording of the display text: it must start with "Fired" or "Yes" and must
    // not contain "did not fire". An empty text counts as not fired.
    const bool fired = (flash.startsWith(QStringLiteral("Fired")) || flash.startsWith(QStringLiteral("Yes")))
                       && !flash.contains(QStringLiteral("did not fire"));
    map.insert(QStringLiteral("FLASH"), fired ? QStringLiteral("Flash") : QString());
    map.insert(QStringLiteral("FLASH-UP"), fired ? QStringLiteral("FLASH") : QString());
    map.insert(QStringLiteral("FLASH-LO"), fired ? QStringLiteral("flash") : QString());
}

} // namespace

NameTemplateTagMap nameTemplateTagValues(const IMG::Exif& exif, const QString& folderPath,
                                         const QString& fileName, const QDateTime& fallbackDate)
{
    NameTemplateTagMap map;
    QDateTime date = exif.dateTaken();
    // The date from the metadata wins; the fallback is used only when that one is invalid. If both
    // are invalid, the date and time tags expand to nothing.
    if (!date.isValid())
        date = fallbackDate;
    putDates(map, date);

    // Same value as NAMEEXT, but without the -UP and -LO forms.
    map.insert(QStringLiteral("FILENAME"), fileName);
    putCases(map, QStringLiteral("NAME"), baseName(fileName));
    putCases(map, QStringLiteral("NAMEEXT"), fileName);
    putCases(map, QStringLiteral("FOLDER"), lastFolder(folderPath));

    putCases(map, QStringLiteral("MAKE"), exif.displayText(0));
    putCases(map, QStringLiteral("MODEL"), exif.displayText(1));
    putCases(map, QStringLiteral("LENSMODEL"), exif.displayText(37));

    putExposure(map, exif);
    return map;
}

// Copies the text between matches and swaps each tag for its value: "Shot [YYYY] [XYZ]" becomes
// "Shot 2024 [XYZ]". Inserted values are not scanned again, so a file named "[YYYY].jpg" keeps its
// brackets.
QString expandNameTemplateTags(const QString& text, const NameTemplateTagMap& values)
{
    QString out;
    out.reserve(text.size());
    int last = 0;
    QRegularExpressionMatchIterator it = tagPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.midRef(last, m.capturedStart() - last);
        const auto found = values.constFind(m.captured(1));
        // captured(1) is the name without brackets, used as the key; captured(0) includes them and
        // puts an unknown tag back as it was.
        out += found != values.constEnd() ? *found : m.captured(0);
        last = m.capturedEnd();
    }
    // The rest after the last tag, or the whole text when there was none.
    out += text.midRef(last);
    return out;
}

QStringList expandNameTemplateLines(const QString& text, const NameTemplateTagMap& values)
{
    // Splits after expanding, so a line break inside a value also starts a new line. Empty text
    // gives a list with one empty string.
    return expandNameTemplateTags(text, values).split(QLatin1Char('\n'));
}

bool containsNameTemplateTag(const QString& text)
{
    // Tests the form only, not whether the tag is known: "[2024]" counts as a tag although
    // expanding leaves it unchanged.
    return tagPattern().match(text).hasMatch();
}
