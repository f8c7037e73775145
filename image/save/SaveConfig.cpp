/*
 * Turns three groups of save settings into stored text and back, and applies them to work out
 * output folders and file names. load() and save() are shared: they go through the subclass's
 * fromMap() and toMap(), and do nothing while no prefix is set. folder() and fileName() answer
 * with an empty string when a stored part could lead out of the target folder, so callers must
 * test the result. fileName() leaves the serial number alone; nextSerial() moves it on between
 * files. The JPEG and WebP qualities bypass the map and have settings of their own.
 */
#include "image/save/SaveConfig.h"

#include "common/fs/AtomicWrite.h"
#include "common/fs/PathInfo.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <limits>

namespace {

// Used here only for the display text; the real path comes from userFolderPath().
const QString ProgramFolder = QStringLiteral("Duskmeadow X");

// Only the test trims: "   " gives the fallback, while " out " comes back with its spaces.
QString blankTo(const QString& value, const QString& fallback)
{
    return value.trimmed().isEmpty() ? fallback : value;
}

// The fallback covers an absent key as well as text that is no whole int: " 12 " gives 12, but
// "1.5" and "3000000000" (too large for an int) give the fallback.
int intOr(const QVariantMap& map, const QString& key, int fallback)
{
    if (!map.contains(key))
        return fallback;
    bool ok = false;
    const int value = map.value(key).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Unlike intOr, the fallback serves only an absent key. A key that is present counts as false
// unless its text is "true" or "1" in any case, so "yes" or an empty text is false even where the
// fallback is true.
bool boolOr(const QVariantMap& map, const QString& key, bool fallback)
{
    if (!map.contains(key))
        return fallback;
    const QString text = map.value(key).toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

// A stored part that would lead a name or a folder out of where it belongs.
bool escapes(const QString& part)
{
    // Two dots are refused anywhere in the part, so "a..b" fails too. A single "." passes;
    // folder() tests for that itself.
    return part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\'))
        || part.contains(QChar(0)) || part.contains(QLatin1String(".."));
}

// The setting that holds a format's quality. The match is exact, so "jpg" or "JPEG" finds none; an
// empty key tells the callers that the format has no quality.
QString qualityKey(const QString& format)
{
    if (format == QLatin1String("jpeg"))
        return QStringLiteral("System/Image/jpegQuality");
    if (format == QLatin1String("webp"))
        return QStringLiteral("System/Image/webpQuality");
    return QString();
}

} // namespace

SaveConfig::~SaveConfig() = default;

// Without a prefix there is no key, and the fields keep what they hold. Limits such as
// originalAllowed and the default texts must be set before this call, since fromMap() uses them to
// choose its fallbacks.
void SaveConfig::load()
{
    const QString k = key();
    if (k.isEmpty())
        return;
    fromMap(CoConfigStore::mapValue(k, QVariantMap()));
}

// Writes "name=value" pairs joined by "&", for example
// "type=original&subfolder=output&customfolder=...". What gets stored is whatever toMap() returns,
// including that method's side effects.
void SaveConfig::save() const
{
    const QString k = key();
    if (k.isEmpty())
        return;
    // The text form of CoConfigStore::setMapValue, with the entries in their fixed order.
    QVariantMap map = toMap();
    QStringList order = keyOrder();
    // An entry that keyOrder() forgets is still written, after the listed ones and sorted by name,
    // as QVariantMap iterates in key order.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!order.contains(it.key()))
            order << it.key();
    }
    QByteArray text;
    for (const QString& name : qAsConst(order)) {
        // A listed name without an entry is left out instead of being written empty.
        if (!map.contains(name))
            continue;
        if (!text.isEmpty())
            text += '&';
        // Encoding both sides keeps "&" and "=" inside a value from being read as separators: the
        // prefix "a&b" becomes "prefix=a%26b". The result is plain ASCII, so fromLatin1 below
        // loses nothing.
        text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(map.value(name).toString());
    }
    CoConfigStore::setValue(k, QString::fromLatin1(text));
}

// --- SaveLocationConfig

SaveLocationConfig::SaveLocationConfig() : SaveConfig(QStringLiteral(".SaveLocation")), customFolder(picturesPath())
{
}

QStringList SaveLocationConfig::keyOrder() const
{
    return {QStringLiteral("type"), QStringLiteral("subfolder"), QStringLiteral("customfolder")};
}

// The type is stored as a word, and a number other than 1 or 2 is written as "original". Both
// folders are stored whatever the type, so switching between the choices does not lose them.
QVariantMap SaveLocationConfig::toMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("type"), type == 1 ? QStringLiteral("subfolder")
                                      : type == 2 ? QStringLiteral("customfolder")
                                                  : QStringLiteral("original"));
    map.insert(QStringLiteral("subfolder"), subfolder);
    map.insert(QStringLiteral("customfolder"), customFolder);
    return map;
}

void SaveLocationConfig::fromMap(const QVariantMap& map)
{
    const QString t = map.value(QStringLiteral("type")).toString();
    // A missing or unknown word means the source folder.
    type = t == QLatin1String("subfolder") ? 1 : t == QLatin1String("customfolder") ? 2 : 0;
    // A sub-folder lies inside the source folder, so when that is off limits type 1 has to give
    // way as well as type 0.
    if (!originalAllowed)
        type = 2;
    // Only blankness is checked here. A name such as "../x" is loaded as it stands and refused
    // later by folder().
    subfolder = blankTo(map.value(QStringLiteral("subfolder")).toString(), defaultSubfolder);
    const QString custom = map.value(QStringLiteral("customfolder")).toString();
    customFolder = custom.isEmpty() ? picturesPath() : custom;
}

// Works before or after load(): fromMap() applies the same limit. Allowing the source folder again
// does not bring back the earlier type.
void SaveLocationConfig::setOriginalAllowed(bool allowed)
{
    originalAllowed = allowed;
    if (!allowed && (type == 0 || type == 1))
        type = 2;
}

// Only builds the path and creates nothing. For the source folder "a/b" and the sub-folder
// "output" the result is "a/b/output".
QString SaveLocationConfig::folder(const QString& sourceFolder) const
{
    if (type == 1) {
        // The sub-folder is one name inside the source folder, never a way out of it.
        if (escapes(subfolder) || subfolder == QLatin1String("."))
            return QString();
        return sourceFolder + QLatin1Char('/') + subfolder;
    }
    // A chosen folder is a full path, so separators are expected and the test for a way out does
    // not apply.
    if (type == 2)
        return customFolder;
    return sourceFolder;
}

// --- SaveNameConfig

SaveNameConfig::SaveNameConfig() : SaveConfig(QStringLiteral(".SaveName")) {}

QStringList SaveNameConfig::keyOrder() const
{
    return {QStringLiteral("mode"), QStringLiteral("basicType"), QStringLiteral("basicPrefix"),
            QStringLiteral("basicSuffix"), QStringLiteral("basicReplaceFrom"), QStringLiteral("basicReplaceTo"),
            QStringLiteral("prefix"), QStringLiteral("nameFormat"), QStringLiteral("suffix"),
            QStringLiteral("separator"), QStringLiteral("dateType"), QStringLiteral("dateFormat"),
            QStringLiteral("timeFormat"), QStringLiteral("serialNumber"), QStringLiteral("serialDigit")};
}

// The number written is serialNumber, the start value. serialCounter is left out, so after the
// next load() the numbering begins at the start value again. Out-of-range choices fall to "basic",
// "original" and "file", the same values fromMap() takes for unknown words.
QVariantMap SaveNameConfig::toMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), mode == 1 ? QStringLiteral("advanced") : QStringLiteral("basic"));
    map.insert(QStringLiteral("basicType"), basicType == 1 ? QStringLiteral("prefix")
                                           : basicType == 2 ? QStringLiteral("suffix")
                                           : basicType == 3 ? QStringLiteral("replace")
                                                            : QStringLiteral("original"));
    map.insert(QStringLiteral("basicPrefix"), basicPrefix);
    map.insert(QStringLiteral("basicSuffix"), basicSuffix);
    map.insert(QStringLiteral("basicReplaceFrom"), basicReplaceFrom);
    map.insert(QStringLiteral("basicReplaceTo"), basicReplaceTo);
    map.insert(QStringLiteral("prefix"), prefix);
    map.insert(QStringLiteral("nameFormat"), nameFormat);
    map.insert(QStringLiteral("suffix"), suffix);
    map.insert(QStringLiteral("separator"), separator);
    map.insert(QStringLiteral("dateType"), dateType == 2 ? QStringLiteral("exif")
                                          : dateType == 0 ? QStringLiteral("now")
                                                          : QStringLiteral("file"));
    map.insert(QStringLiteral("dateFormat"), dateFormat);
    map.insert(QStringLiteral("timeFormat"), timeFormat);
    map.insert(QStringLiteral("serialNumber"), QString::number(serialNumber));
    map.insert(QStringLiteral("serialDigit"), QString::number(serialDigit));
    return map;
}

void SaveNameConfig::fromMap(const QVariantMap& map)
{
    // An absent key reads as empty text, so the tests below treat absent and empty alike unless
    // they ask the map itself.
    const auto text = [&map](const char* name) { return map.value(QLatin1String(name)).toString(); };
    mode = text("mode") == QLatin1String("advanced") ? 1 : 0;
    const QString basic = text("basicType");
    if (basic == QLatin1String("prefix")) {
        basicType = 1;
    } else if (basic == QLatin1String("suffix")) {
        basicType = 2;
    } else if (basic == QLatin1String("replace")) {
        basicType = 3;
        // The two replace texts are read only for this type; for the others the fields keep their
        // earlier contents.
        basicReplaceFrom = text("basicReplaceFrom");
        basicReplaceTo = text("basicReplaceTo");
    } else {
        // Reached for "original", for a missing entry and for an unknown word. Where the source
        // name may not be kept, a prefix is the substitute.
        basicType = originalAllowed ? 0 : 1;
    }
    basicPrefix = blankTo(text("basicPrefix"), defaultPrefix);
    basicSuffix = blankTo(text("basicSuffix"), defaultSuffix);
    // The advanced prefix and suffix may be empty and get no default, unlike the basic ones above.
    prefix = text("prefix");
    nameFormat = text("nameFormat");
    if (nameFormat.isEmpty())
        nameFormat = QStringLiteral("N");
    suffix = text("suffix");
    // An empty separator is a valid choice, so only an absent entry gives "-".
    separator = map.contains(QStringLiteral("separator")) ? text("separator") : QStringLiteral("-");
    const QString date = text("dateType");
    dateType = date == QLatin1String("exif") ? 2 : date == QLatin1String("now") ? 0 : 1;
    dateFormat = text("dateFormat");
    if (dateFormat.isEmpty())
        dateFormat = QStringLiteral("YYYYMMDD");
    timeFormat = text("timeFormat");
    if (timeFormat.isEmpty())
        timeFormat = QStringLiteral("HHMMSS");
    serialNumber = intOr(map, QStringLiteral("serialNumber"), 1);
    // The counter must follow the start value here, or a second load() would go on counting from
    // the earlier run.
    serialCounter = serialNumber;
    // The result is kept within 0 to 4, where 0 means no padding: "3" stays 3, "7" becomes 2 and
    // "-3" becomes 0.
    serialDigit = intOr(map, QStringLiteral("serialDigit"), 0);
    // Above 4 is taken for a slip; below 0 would pad on the wrong side.
    if (serialDigit > 4)
        serialDigit = 2;
    if (serialDigit < 0)
        serialDigit = 0;
}

// Covers the basic rule only. An advanced pattern of "N" alone also keeps the name, and that case
// is left to SaveNameWidget::validate().
void SaveNameConfig::setOriginalAllowed(bool allowed)
{
    originalAllowed = allowed;
    if (!allowed && basicType == 0)
        basicType = 1;
}

// Splits the source name at its last dot, applies the basic rule or the advanced pattern to the
// base, puts the extension back and then tests the result. It changes no field, so repeated calls
// give the same serial number until nextSerial() is called.
QString SaveNameConfig::fileName(const QString& sourceName, const QString& format, qint64 fileTime,
                                 qint64 takenTime) const
{
    // "a.b.jpg" splits into "a.b" and ".jpg", "README" has no extension, and ".hidden" is all
    // extension with an empty base.
    const int dot = sourceName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? sourceName : sourceName.left(dot);
    // The extension carries its dot from here on, while format comes without one: "webp" becomes
    // ".webp".
    QString extension = dot < 0 ? QString() : sourceName.mid(dot);
    if (!format.isEmpty())
        extension = QLatin1Char('.') + format;

    QString result;
    QStringList stored; // the parts of the name that come from the setting
    if (mode != 1) {
        switch (basicType) {
        case 1:
            stored << basicPrefix;
            result = basicPrefix + base + extension;
            break;
        case 2:
            stored << basicSuffix;
            result = base + basicSuffix + extension;
            break;
        case 3:
            // An empty search text leaves the base unchanged. Otherwise each match is replaced
            // regardless of case: "IMG_0012" with "img" to "trip" gives "trip_0012". Only the
            // replacement can enter the name, so only that is added to stored.
            if (!basicReplaceFrom.isEmpty()) {
                stored << basicReplaceTo;
                QString replaced = base;
                replaced.replace(basicReplaceFrom, basicReplaceTo, Qt::CaseInsensitive);
                result = replaced + extension;
            } else {
                result = base + extension;
            }
            break;
        default:
            result = base + extension;
            break;
        }
    } else {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        qint64 moment = now;
        // A missing time falls back step by step: time taken, then file time, then now. With
        // takenTime 0 and a valid fileTime, type 2 uses the file time.
        if (dateType == 1)
            moment = fileTime > 0 ? fileTime : now;
        else if (dateType == 2)
            moment = takenTime > 0 ? takenTime : fileTime > 0 ? fileTime : now;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(moment, Qt::LocalTime);
        const QDate d = local.date();
        const QTime t = local.time();
        // The letter groups become numbered markers, then arg() fills the lowest marker left on
        // each call. The fixed order year, month, day therefore works wherever the format puts
        // them: "DD.MM.YYYY" turns into "%3.%2.%1", and 5 March 2024 gives "05.03.2024".
        QString dateText = dateFormat;
        dateText.replace(QLatin1String("YYYY"), QLatin1String("%1"))
            .replace(QLatin1String("MM"), QLatin1String("%2"))
            .replace(QLatin1String("DD"), QLatin1String("%3"));
        dateText = dateText.arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'));
        // Expanded apart from the date because "MM" means minutes here and months above. At
        // 14:05:09, "HHMMSS" gives "140509".
        QString timeText = timeFormat;
        timeText.replace(QLatin1String("HH"), QLatin1String("%1"))
            .replace(QLatin1String("MM"), QLatin1String("%2"))
            .replace(QLatin1String("SS"), QLatin1String("%3"));
        timeText = timeText.arg(t.hour(), 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.second(), 2, 10, QLatin1Char('0'));
        // The raw formats are listed even when the pattern uses neither date nor time, so a bad
        // one refuses the name in any case. nameFormat is absent because its letters only select
        // parts and are never copied into the name.
        stored << prefix << suffix << separator << dateFormat << timeFormat;
        result = prefix;
        // One letter stands for one part, with the separator between parts but not next to prefix
        // or suffix. With the pattern "NDS", the separator "-", the base "img", the counter 7 and
        // three digits, the result is "img-20240305-007" plus extension.
        for (int i = 0; i < nameFormat.size(); ++i) {
            if (i > 0)
                result += separator;
            switch (nameFormat.at(i).unicode()) {
            case 'N':
                result += base;
                break;
            case 'D':
                result += dateText;
                break;
            case 'T':
                result += timeText;
                break;
            case 'S':
                // The digits are a minimum width: 7 with three digits gives "007", while 12345
                // with four stays "12345".
                result += QStringLiteral("%1").arg(serialCounter, qMax(0, serialDigit), 10, QLatin1Char('0'));
                break;
            // An unknown letter adds no text, but the separator in front of it has already been
            // written.
            default:
                break;
            }
        }
        result += suffix + extension;
    }
    // The name stays one name in the output folder, whatever the setting holds.
    for (const QString& part : qAsConst(stored)) {
        if (escapes(part))
            return QString();
    }
    // The stored parts passed on their own; this tests the whole, including what came from the
    // source name. Two dots inside the source's own name are fine here, so "a..b.jpg" passes, but
    // the complete result must not be "." or "..".
    if (result.contains(QLatin1Char('/')) || result.contains(QLatin1Char('\\')) || result.contains(QChar(0))
        || result == QLatin1String(".") || result == QLatin1String(".."))
        return QString();
    return result;
}

// To be called once per file by whoever names a series. Patterns without "S" leave the counter
// alone.
void SaveNameConfig::nextSerial()
{
    // A stored serial may already be the largest int: the last number is kept from there on.
    if (nameFormat.contains(QLatin1Char('S')) && serialCounter < std::numeric_limits<int>::max())
        ++serialCounter;
}

// Tells whether the rule can alter the base name; a changed extension does not count. For replace
// it is true as soon as there is a search text, even if a given name does not contain it.
bool SaveNameConfig::changesName() const
{
    if (mode != 1) {
        switch (basicType) {
        case 1:
            return !basicPrefix.isEmpty();
        case 2:
            return !basicSuffix.isEmpty();
        case 3:
            return !basicReplaceFrom.isEmpty();
        default:
            return false;
        }
    }
    // In advanced mode only the pattern "N" without prefix and suffix gives the source name back.
    return !prefix.isEmpty() || nameFormat != QLatin1String("N") || !suffix.isEmpty();
}

// --- SaveOptionConfig

SaveOptionConfig::SaveOptionConfig() : SaveConfig(QStringLiteral(".SaveOption")) {}

QStringList SaveOptionConfig::keyOrder() const
{
    return {QStringLiteral("backup"), QStringLiteral("keepExif"), QStringLiteral("keepFileTime"),
            QStringLiteral("dpi"), QStringLiteral("format")};
}

// Although const, this writes both qualities to the store, so calling it merely to look at the
// values has an effect too. The qualities do not appear in the map.
QVariantMap SaveOptionConfig::toMap() const
{
    setSaveQuality(QStringLiteral("jpeg"), jpegQuality);
    setSaveQuality(QStringLiteral("webp"), webpQuality);
    QVariantMap map;
    map.insert(QStringLiteral("backup"), backup ? QStringLiteral("true") : QStringLiteral("false"));
    map.insert(QStringLiteral("keepExif"), keepExif ? QStringLiteral("true") : QStringLiteral("false"));
    map.insert(QStringLiteral("keepFileTime"), keepFileTime ? QStringLiteral("true") : QStringLiteral("false"));
    map.insert(QStringLiteral("dpi"), QString::number(dpi));
    map.insert(QStringLiteral("format"), format);
    return map;
}

// The qualities come from their own settings and not from the map, so load() picks up a value that
// another dialog stored last.
void SaveOptionConfig::fromMap(const QVariantMap& map)
{
    jpegQuality = saveQuality(QStringLiteral("jpeg"));
    webpQuality = saveQuality(QStringLiteral("webp"));
    backup = boolOr(map, QStringLiteral("backup"), true);
    keepExif = boolOr(map, QStringLiteral("keepExif"), true);
    keepFileTime = boolOr(map, QStringLiteral("keepFileTime"), false);
    // Not part of the stored map: the resolution option is off after every load, while its number
    // is remembered.
    dpiEnabled = false;
    dpi = intOr(map, QStringLiteral("dpi"), 72);
    format = map.value(QStringLiteral("format")).toString();
}

// --- Free functions

int saveQuality(const QString& format)
{
    const QString key = qualityKey(format);
    if (key.isEmpty())
        return -1;
    return CoConfigStore::intValue(key, format == QLatin1String("jpeg") ? 95 : 70);
}

// The value is stored as given, without a range check; a format without a quality setting is
// ignored.
void setSaveQuality(const QString& format, int quality)
{
    const QString key = qualityKey(format);
    if (!key.isEmpty())
        CoConfigStore::setValue(key, quality);
}

QString userPicturesPath()
{
    return userFolderPath();
}

QString userPicturesDisplayPath()
{
    const FS::PathInfo info = FS::PathInfo::fromPath(picturesPath());
    // Takes only the last folder name, so the text reads like "Pictures/" followed by the program
    // folder. It is meant for showing, not for opening files.
    const QString name = info.levelCount() > 0 ? info.names().value(info.levelCount() - 1) : QString();
    return name + QLatin1Char('/') + ProgramFolder;
}

QString tempSavePath(const QString& targetPath)
{
    return FS::tempFileFor(targetPath, QStringLiteral("save"));
}
