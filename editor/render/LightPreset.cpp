/*
 * Reads light presets from JSON and gives the renderer tolerant access to their loosely typed
 * values. A file passes through a size-limited read, a parse into a map and
 * LightPreset::fromMap(); a failure at any stage yields an empty result, not an error. The
 * lightValue functions convert one variant, and the lightDef functions look up a key, follow a
 * "#name" reference into the defines and then convert. A missing key, an unresolved reference and
 * an unusable value can each give a different result, which the callers depend on.
 */
#include "editor/render/LightPreset.h"

#include "common/fs/RegularFile.h"
#include "editor/filter/JsonUtil.h"
#include "editor/render/LightPresetList.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

// A failed read returns a default preset, so this is how a caller detects it. An anchor angle
// alone, even 0, makes a preset non-empty.
bool LightPreset::isEmpty() const
{
    return objects.isEmpty() && resources.isEmpty() && controls.isEmpty() && groups.isEmpty() && defines.isEmpty()
        && defaults.isEmpty() && !hasAnchorAngle && anchorPos.isEmpty();
}

// A section of the wrong type is dropped and the rest is kept.
LightPreset LightPreset::fromMap(const QVariantMap& map)
{
    LightPreset preset;
    const QVariant objects = map.value(QStringLiteral("objects"));
    if (objects.type() == QVariant::List)
        preset.objects = objects.toList();
    const QVariant controls = map.value(QStringLiteral("controls"));
    if (controls.type() == QVariant::List)
        preset.controls = controls.toList();
    const auto section = [&map](const char* key) {
        const QVariant value = map.value(QLatin1String(key));
        return value.type() == QVariant::Map ? value.toMap() : QVariantMap();
    };
    preset.resources = section("resources");
    preset.groups = section("groups");
    preset.defines = section("defines");
    preset.defaults = section("defaults");
    const auto anchor = map.constFind(QStringLiteral("anchorAngle"));
    if (anchor != map.constEnd()) {
        // The flag separates an explicit angle of 0 from an absent one.
        preset.hasAnchorAngle = true;
        preset.anchorAngle = lightValueReal(anchor.value(), 0);
    }
    preset.anchorPos = map.value(QStringLiteral("anchor-pos")).toString();
    return preset;
}

bool readLightFileBytes(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    *bytes = RegularFile::read(path, maxBytes, false);
    // Null means failure; an empty array that is not null counts as read.
    return !bytes->isNull();
}

// The root must be an object. Invalid JSON and "{}" both give an empty map, so callers cannot tell
// them apart.
QVariantMap parseLightPresetMap(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return jsonObjectToVariantMap(document.object());
}

LightPreset parseLightPreset(const QByteArray& bytes)
{
    const QVariantMap map = parseLightPresetMap(bytes);
    if (map.isEmpty())
        return {};
    return LightPreset::fromMap(map);
}

// Returns the raw map, including keys that LightPreset has no field for.
QVariantMap readLightPresetFile(const QString& path)
{
    QByteArray bytes;
    if (!readLightFileBytes(path, MaxLightPresetBytes, &bytes))
        return {};
    return parseLightPresetMap(bytes);
}

LightPreset readLightPreset(const QString& path)
{
    QByteArray bytes;
    if (!readLightFileBytes(path, MaxLightPresetBytes, &bytes))
        return {};
    return parseLightPreset(bytes);
}

QVariantList readLightPresetControls(const QString& path)
{
    return readLightPreset(path).controls;
}

// (-1, -1) stands for no usable anchor. "0.3, 0.7" gives (0.3, 0.7); a part that is not a number
// becomes 0 without triggering that marker.
QPointF readLightAnchorPos(const QString& thumbnailPath)
{
    const LightPreset preset = readLightPreset(lightPresetOfThumbnail(thumbnailPath));
    const QStringList parts = preset.anchorPos.split(QLatin1Char(','));
    if (preset.anchorPos.isEmpty() || parts.size() != 2)
        return QPointF(-1, -1);
    return QPointF(parts.at(0).trimmed().toDouble(), parts.at(1).trimmed().toDouble());
}

namespace {

// Unsigned whole numbers only: a sign, a decimal point or empty text fails.
bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Bool is left out, so the converters below treat it in branches of their own.
bool isNumber(const QVariant& value)
{
    switch (value.type()) {
    case QVariant::Double:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
        return true;
    default:
        return false;
    }
}

QString sixDecimals(double value)
{
    return QString::asprintf("%f", value);
}

} // namespace

// "10, fix, 0.5" becomes the number 10 and the texts "fix" and "0.5", so callers wanting numbers
// pass items through lightValueReal(). A single number becomes a one-item list; other types give
// an empty one.
QVariantList lightValueList(const QVariant& value)
{
    if (value.type() == QVariant::List)
        return value.toList();
    if (value.type() == QVariant::String) {
        QVariantList list;
        const QStringList parts = value.toString().split(QLatin1Char(','));
        for (const QString& raw : parts) {
            const QString part = raw.trimmed();
            if (isDigits(part))
                list.append(part.toDouble());
            else
                list.append(part);
        }
        return list;
    }
    if (isNumber(value))
        return {value.toDouble()};
    return {};
}

// The default applies only to an empty list. An invalid variant or unreadable text gives 0, so a
// caller wanting its default for a missing key must test for the key itself, as lightDefReal()
// does.
double lightValueReal(const QVariant& value, double defaultValue)
{
    if (isNumber(value))
        return value.toDouble();
    switch (value.type()) {
    case QVariant::String: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0;
    }
    case QVariant::List: {
        const QVariantList list = value.toList();
        // A list counts as its first item, at any depth of nesting.
        return list.isEmpty() ? defaultValue : lightValueReal(list.first(), defaultValue);
    }
    case QVariant::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

// Text is true unless it is empty, "0" or "false" in any case, so "no" is true. Lists and invalid
// values are false.
bool lightValueBool(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    if (value.type() == QVariant::String) {
        const QString text = value.toString();
        return !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return false;
}

// Needs three components and ignores further ones; with fewer, the colour is left untouched.
// "300,-5,20" gives 255, 0, 20, and a part that is not a whole number counts as 0.
bool lightColorText(const QString& text, QColor* color)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 3)
        return false;
    const auto component = [&parts](int i) { return qBound(0, parts.at(i).trimmed().toInt(), 255); };
    *color = QColor(component(0), component(1), component(2), 255);
    return true;
}

namespace {

// The define a "#" text names; found tells whether the text was a reference at all.
bool defineOf(const QVariant& value, const QVariantMap& defines, QVariant* define, bool* exists)
{
    if (value.type() != QVariant::String)
        return false;
    const QString text = value.toString();
    if (!text.startsWith(QLatin1Char('#')))
        return false;
    // Only one level is followed: a define that itself holds "#name" is not looked up again. A
    // missing define still counts as a reference, with exists false, so each caller picks its own
    // fallback.
    const auto it = defines.constFind(text.mid(1));
    *exists = it != defines.constEnd();
    if (*exists)
        *define = it.value();
    return true;
}

} // namespace

// The default covers an absent key; a reference to a missing define gives 0 instead.
double lightDefReal(const QVariantMap& map, const QVariantMap& defines, const QString& key, double defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    QVariant define;
    bool exists = false;
    if (defineOf(it.value(), defines, &define, &exists))
        return exists ? lightValueReal(define, defaultValue) : 0;
    return lightValueReal(it.value(), defaultValue);
}

QVariantList lightDefList(const QVariantMap& map, const QVariantMap& defines, const QString& key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return {};
    QVariant define;
    bool exists = false;
    // An unresolved reference stays as a single text item, so readers that require two items treat
    // the entry as absent.
    if (defineOf(it.value(), defines, &define, &exists))
        return exists ? lightValueList(define) : QVariantList{it.value()};
    return lightValueList(it.value());
}

// A number reached through a reference comes back with six decimals, 2 as "2.000000", while one
// written directly uses its plain text form. A missing or list define gives "0.000000".
QString lightDefText(const QVariantMap& map, const QVariantMap& defines, const QString& key,
                     const QString& defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    QVariant define;
    bool exists = false;
    if (defineOf(it.value(), defines, &define, &exists)) {
        if (!exists || define.type() == QVariant::List)
            return sixDecimals(0);
        if (define.type() == QVariant::String)
            return define.toString();
        return sixDecimals(lightValueReal(define, 0));
    }
    if (!it.value().isValid())
        return QString();
    return it.value().toString();
}

// Anything that does not yield a colour, such as a missing define or fewer than three components,
// keeps the default.
QColor lightDefColor(const QVariantMap& map, const QVariantMap& defines, const QString& key,
                     const QColor& defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    QColor color = defaultValue;
    QVariant define;
    bool exists = false;
    if (defineOf(it.value(), defines, &define, &exists)) {
        if (exists && define.type() == QVariant::String)
            lightColorText(define.toString(), &color);
        return color;
    }
    if (it.value().type() == QVariant::Color)
        return it.value().value<QColor>();
    if (it.value().type() == QVariant::String)
        lightColorText(it.value().toString(), &color);
    return color;
}
