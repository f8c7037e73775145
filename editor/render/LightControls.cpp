/*
 * Replaces the "%" references in a preset's attribute maps with the current values of the controls
 * they name. applyLightControls walks a map and passes each entry that starts with "%" to
 * resolveControlValue, which asks controlValueType how the control is typed and then reads the
 * value map accordingly. expandGroups works apart from that path and splices named groups of
 * attributes into a map. The functions keep no state and return new values, so the maps given to
 * them stay as they were.
 */
#include "editor/render/LightControls.h"

#include "editor/render/LightPreset.h"

#include <QColor>
#include <QStringList>

#include <cmath>

QString lightControlName(const QString& reference)
{
    // A sign at position 0 is not a cut, so "-5" stays whole, while "blur-2" gives "blur" and
    // "a-b+2" gives "a-b".
    const int cut = qMax(reference.lastIndexOf(QLatin1Char('-')), reference.lastIndexOf(QLatin1Char('+')));
    return cut > 0 ? reference.left(cut) : reference;
}

// The first entry that has the name and a kind known here decides; one with the name but another
// kind lets the search go on, and None means that nothing matched.
LightValueType controlValueType(const QString& reference, const QVariantList& controls)
{
    const QString name = lightControlName(reference);
    for (const QVariant& entry : controls) {
        const QVariantMap control = entry.toMap();
        if (control.value(QStringLiteral("name")).toString() != name)
            continue;
        const QString kind = control.value(QStringLiteral("control")).toString();
        const QString valueType = control.value(QStringLiteral("valuetype")).toString();
        if (kind == QLatin1String("sliderbox"))
            return valueType == QLatin1String("real") ? LightValueType::Real : LightValueType::Int;
        if (kind == QLatin1String("checkbox"))
            return LightValueType::Bool;
        if (kind == QLatin1String("color"))
            return LightValueType::Color;
        if (kind == QLatin1String("lightshape"))
            return LightValueType::Text;
        if (kind == QLatin1String("constant")) {
            if (valueType == QLatin1String("real"))
                return LightValueType::Real;
            if (valueType == QLatin1String("int"))
                return LightValueType::Int;
            if (valueType == QLatin1String("string"))
                return LightValueType::Text;
            if (valueType == QLatin1String("color"))
                return LightValueType::Color;
        }
    }
    return LightValueType::None;
}

namespace {

// Splits "%name-2" at its last sign when the part before it names a value.
bool signedReference(const QString& text, const QVariantMap& values, QChar sign, QString* name, QString* number)
{
    // Asking whether the left part is a value keeps a sign inside a name from being read as
    // arithmetic. name and number are written only on success.
    const int at = text.lastIndexOf(sign);
    if (at <= 0 || !values.contains(text.left(at)))
        return false;
    *name = text.left(at);
    *number = text.mid(at + 1);
    return true;
}

int toInt(const QVariant& value)
{
    // Rounds halves away from zero (2.5 gives 3, -2.5 gives -3) and limits in double, because
    // casting a double outside int's range is undefined.
    return int(qBound(-2147483648.0, std::round(lightValueReal(value, 0)), 2147483647.0));
}

} // namespace

// With blur at 5, "%blur-2" gives 3. The signed forms are tried before the whole text as a name,
// and an offset that is not a number counts as 0.
double evalControlReal(const QString& reference, const QVariantMap& values, double defaultValue)
{
    const QString text = reference.startsWith(QLatin1Char('%')) ? reference.mid(1) : reference;
    QString name, number;
    if (signedReference(text, values, QLatin1Char('-'), &name, &number))
        return lightValueReal(values.value(name), 0) - number.trimmed().toDouble();
    if (signedReference(text, values, QLatin1Char('+'), &name, &number))
        return lightValueReal(values.value(name), 0) + number.trimmed().toDouble();
    if (values.contains(text))
        return lightValueReal(values.value(text), 0);
    return defaultValue;
}

// The value is rounded before the offset is applied: 2.6 with "-1" gives 3 - 1 = 2.
int evalControlInt(const QString& reference, const QVariantMap& values, int defaultValue)
{
    const QString text = reference.startsWith(QLatin1Char('%')) ? reference.mid(1) : reference;
    QString name, number;
    if (signedReference(text, values, QLatin1Char('-'), &name, &number))
        return toInt(values.value(name)) - number.trimmed().toInt();
    if (signedReference(text, values, QLatin1Char('+'), &name, &number))
        return toInt(values.value(name)) + number.trimmed().toInt();
    if (values.contains(text))
        return toInt(values.value(text));
    return defaultValue;
}

// The text under key is a comma list: a "%" part is replaced by its control's value, another part
// by the text of the map's own entry of that name. With r at 10 and an entry g of 20, "%r,g" gives
// "10,20".
QString resolveControlText(const QVariantMap& map, const QString& key, const QVariantMap& values,
                           const QString& defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    QStringList out;
    const QStringList parts = it.value().toString().split(QLatin1Char(','));
    for (const QString& part : parts) {
        if (part.startsWith(QLatin1Char('%'))) {
            const auto value = values.constFind(part.mid(1));
            // An unknown control drops its part and shortens the list, while an unknown entry name
            // below adds an empty part.
            if (value != values.constEnd())
                out.append(value.value().toString());
            continue;
        }
        out.append(map.value(part).toString());
    }
    return out.join(QLatin1Char(','));
}

QVariant resolveControlValue(const QVariantMap& map, const QString& key, const QVariantList& controls,
                             const QVariantMap& values)
{
    const QVariant value = map.value(key);
    if (value.type() != QVariant::String || !value.toString().startsWith(QLatin1Char('%')))
        return value;
    const QString text = value.toString();
    const QString reference = text.mid(1);
    switch (controlValueType(reference, controls)) {
    case LightValueType::None:
        // The key stays in applyLightControls' result with an invalid variant, so a reader that
        // tests only for the key still finds it.
        return QVariant();
    case LightValueType::Bool:
        return lightValueBool(values.value(reference));
    case LightValueType::Real:
        return evalControlReal(text, values, 0);
    case LightValueType::Int:
        return evalControlInt(text, values, 0);
    case LightValueType::Text:
        return resolveControlText(map, key, values, QString());
    case LightValueType::Color: {
        const QVariant raw = values.value(reference);
        // Numbers hold 0xRRGGBB in their low 24 bits and come out opaque: 0xff8000 is (255, 128,
        // 0), and -1 is white.
        const bool numeric = raw.type() == QVariant::Double || raw.type() == QVariant::Int
            || raw.type() == QVariant::UInt || raw.type() == QVariant::LongLong || raw.type() == QVariant::ULongLong;
        if (numeric)
            return QColor::fromRgb(QRgb(0xff000000u | (quint32(raw.toLongLong()) & 0xffffffu)));
        if (raw.type() == QVariant::Color)
            return raw;
        QColor color(Qt::white);
        if (raw.toString().split(QLatin1Char(',')).size() == 3)
            lightColorText(raw.toString(), &color);
        return color;
    }
    }
    return QVariant();
}

QVariantMap applyLightControls(const QVariantMap& map, const QVariantList& controls, const QVariantMap& values)
{
    QVariantMap out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QVariant& value = it.value();
        if (value.type() == QVariant::String && value.toString().startsWith(QLatin1Char('%'))) {
            out.insert(it.key(), resolveControlValue(map, it.key(), controls, values));
        } else if (value.type() == QVariant::List) {
            // Items are read as maps: lists of plain numbers belong in text or a define.
            QVariantList items;
            const QVariantList list = value.toList();
            items.reserve(list.size());
            for (const QVariant& item : list) {
                // An item that is not a map becomes an empty one, so the list keeps its length.
                // Lists nested inside an item pass through unresolved.
                const QVariantMap itemMap = item.type() == QVariant::Map ? item.toMap() : QVariantMap();
                QVariantMap resolved;
                for (auto entry = itemMap.constBegin(); entry != itemMap.constEnd(); ++entry)
                    resolved.insert(entry.key(), resolveControlValue(itemMap, entry.key(), controls, values));
                items.append(resolved);
            }
            out.insert(it.key(), items);
        } else {
            out.insert(it.key(), value);
        }
    }
    return out;
}

// Entries are inserted in key order and a later insert wins, so a group's entries replace the
// map's keys that sort before "group" and give way to those that sort after it. Unknown group
// names are skipped, and a "group" key inside a group is copied, not expanded.
QVariantMap expandGroups(const QVariantMap& map, const QVariantMap& groups)
{
    QVariantMap out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key() != QLatin1String("group")) {
            out.insert(it.key(), it.value());
            continue;
        }
        const QStringList names = it.value().toString().split(QLatin1Char(','));
        for (const QString& raw : names) {
            const auto group = groups.constFind(raw.trimmed());
            if (group == groups.constEnd())
                continue;
            const QVariantMap entries = group.value().toMap();
            for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
                out.insert(entry.key(), entry.value());
        }
    }
    return out;
}

double lightSliderValue(double minimum, double maximum, double value, bool reverse)
{
    // In a range of 10 to 50, 20 becomes 40, and mirroring again gives 20 back.
    return reverse ? minimum + maximum - value : value;
}

QString lightShapeIesPath(const QString& shapeFile)
{
    // Without this test, left() with a negative count would return the whole string and "abc"
    // would become "abc.ies".
    if (shapeFile.size() <= 4)
        return QString();
    return shapeFile.left(shapeFile.size() - 4) + QStringLiteral(".ies");
}
