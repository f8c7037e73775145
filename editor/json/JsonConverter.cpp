/*
 * Writes a QVariant as a JSON object of two entries, a type tag and the value, and reads such
 * objects back. toJson chooses the tag by built-in type, then by the special types, and last
 * through the resource handler; fromJson compares the tag with the known ones and also ends at the
 * handler. Maps and lists recurse, and the string functions wrap the map functions. Numbers are
 * stored as text, so 64-bit integers are not rounded to a JSON double. A new type needs a branch
 * in both directions.
 */
#include "editor/json/JsonConverter.h"

#include "common/pickers/Curve.h"
#include "editor/workers/Level.h"

#include <QChar>
#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QVector>
#include <QLine>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QTransform>
#include <QtDebug>

#include <limits>

namespace {

// Both keys are part of the stored form: data written under other keys would no longer be
// recognised.
const QString TypeKey = QStringLiteral("_t");
const QString ValueKey = QStringLiteral("_v");

// Called at the start of toJson and fromJson, because both look up "Curve" and "Level" by name and
// would not find them unregistered.
int gradientTypeId()
{
    static const int id = qRegisterMetaType<QGradient>("QGradient");
    // Tone curves and levels travel by name below; the converter registers the names it looks up.
    Curve::registerMetaType();
    Level::registerMetaType();
    return id;
}

// Plain %1, unlike %L1, ignores the user's locale: the decimal sign stays a dot, and the comma
// stays free to separate the parts.
QString real(double v)
{
    return QStringLiteral("%1").arg(v, 0, 'g', -1);
}

QString integer(qint64 v)
{
    return QStringLiteral("%1").arg(v, 0, 10);
}

// The result has two entries and so is never empty, which lets toJsonObject take an empty object
// as the sign of an unknown type.
QJsonObject typed(const QString& tag, const QJsonValue& value)
{
    QJsonObject o;
    o.insert(TypeKey, tag);
    o.insert(ValueKey, value);
    return o;
}

// Empty parts are kept so that the others hold their places: "1,,3" gives three parts, the middle
// one reading as 0. A value that is not a string gives a single empty part, which the size checks
// of the callers turn away.
QStringList parts(const QJsonValue& value)
{
    return value.toString().split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// Numbers that are malformed or outside the range of the type they fill read as 0.
double realPart(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

// Stricter than realPart: "1e39" fits a double but not a float, so it reads as 0 here.
float floatPart(const QString& text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok ? v : 0.0f;
}

// Takes the sum or difference already made in 64 bits, where two ints cannot overflow.
bool fitsInt(qint64 v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// QGradient's own default constructor leaves spread, coordinate and interpolation modes unset.
QGradient plainGradient()
{
    QGradient gradient;
    gradient.setSpread(QGradient::PadSpread);
    gradient.setCoordinateMode(QGradient::LogicalMode);
    gradient.setInterpolationMode(QGradient::ColorInterpolation);
    return gradient;
}

} // namespace

namespace JsonConverter {

// The key serves only the warning at the end; list items are given the key of their list. An
// unknown type gives an empty object. The handler may be null, and then types without a branch
// here count as unknown.
QJsonObject toJson(const QVariant& value, const QString& key, ResourceHandler* handler)
{
    gradientTypeId();
    // type() returns QVariant's own enum; as an int it can be compared with the QMetaType ids.
    switch (int(value.type())) {
    case QMetaType::Bool:
        return typed(QStringLiteral("bool"), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::Int:
        return typed(QStringLiteral("int"), value.toString());
    case QMetaType::UInt:
        return typed(QStringLiteral("uint"), value.toString());
    case QMetaType::LongLong:
        return typed(QStringLiteral("longlong"), value.toString());
    case QMetaType::ULongLong:
        return typed(QStringLiteral("ulonglong"), value.toString());
    case QMetaType::Double:
        return typed(QStringLiteral("double"), value.toString());
    case QMetaType::Float:
        return typed(QStringLiteral("float"), value.toString());
    // Stored as its UTF-16 code, so "A" becomes "65" and control characters need no escaping.
    case QMetaType::QChar:
        return typed(QStringLiteral("char"), integer(value.toChar().unicode()));
    case QMetaType::QVariantMap:
        return typed(QStringLiteral("map"), toJsonObject(value.toMap(), handler));
    case QMetaType::QVariantList: {
        QJsonArray array;
        // An item of unknown type stays in the array as an empty object, so the items after it
        // keep their places.
        for (const QVariant& item : value.toList())
            array.append(toJson(item, key, handler));
        return typed(QStringLiteral("list"), array);
    }
    case QMetaType::QString:
        return typed(QStringLiteral("string"), value.toString());
    case QMetaType::QStringList:
        return typed(QStringLiteral("stringlist"), QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return typed(QStringLiteral("rect"), QStringLiteral("%1,%2,%3,%4")
                         .arg(integer(r.left()), integer(r.top()), integer(r.width()), integer(r.height())));
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return typed(QStringLiteral("rectf"), QStringLiteral("%1,%2,%3,%4")
                         .arg(real(r.left()), real(r.top()), real(r.width()), real(r.height())));
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return typed(QStringLiteral("size"), QStringLiteral("%1,%2").arg(integer(s.width()), integer(s.height())));
    }
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        return typed(QStringLiteral("sizef"), QStringLiteral("%1,%2").arg(real(s.width()), real(s.height())));
    }
    case QMetaType::QLine: {
        const QLine l = value.toLine();
        return typed(QStringLiteral("line"), QStringLiteral("%1,%2,%3,%4")
                         .arg(integer(l.x1()), integer(l.y1()), integer(l.x2()), integer(l.y2())));
    }
    case QMetaType::QLineF: {
        const QLineF l = value.toLineF();
        return typed(QStringLiteral("linef"), QStringLiteral("%1,%2,%3,%4")
                         .arg(real(l.x1()), real(l.y1()), real(l.x2()), real(l.y2())));
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return typed(QStringLiteral("point"), QStringLiteral("%1,%2").arg(integer(p.x()), integer(p.y())));
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return typed(QStringLiteral("pointf"), QStringLiteral("%1,%2").arg(real(p.x()), real(p.y())));
    }
    // The family name alone is stored; fromJson builds a font from it with default size and style.
    case QMetaType::QFont:
        return typed(QStringLiteral("font"), value.value<QFont>().family());
    default:
        break;
    }

    // An invalid value goes straight to the warning.
    if (value.isValid()) {
        if (value.canConvert<QTransform>()) {
            const QTransform t = value.value<QTransform>();
            QStringList list;
            // Row by row, the order in which the nine-argument QTransform constructor used by
            // fromJson takes them.
            for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
                list << real(v);
            return typed(QStringLiteral("transform"), list.join(QLatin1Char(',')));
        }
        // A list of maps (the overlay stack's layers) is kept as a list; it reads back as one.
        if (value.userType() == qMetaTypeId<QVector<QVariantMap>>()) {
            QJsonArray array;
            for (const QVariantMap& item : value.value<QVector<QVariantMap>>())
                array.append(toJson(item, key, handler));
            return typed(QStringLiteral("list"), array);
        }
        // The value is itself a typed object holding a string, which fromJson unpacks before it
        // calls gradientFromVariant.
        if (value.userType() == gradientTypeId() || value.canConvert(gradientTypeId()))
            return typed(QStringLiteral("gradient"),
                         toJson(gradientToVariant(value.value<QGradient>()), key, handler));
        // Tone curves and levels travel as their own variant maps under these names.
        for (const char* name : {"Curve", "Level"}) {
            const int id = QMetaType::type(name);
            if (id != QMetaType::UnknownType && value.userType() == id) {
                // convert() changes a variant in place, hence the copy. If the conversion fails,
                // the value is still offered to the handler.
                QVariant nested = value;
                if (nested.canConvert<QVariantMap>() && nested.convert(QMetaType::QVariantMap))
                    return typed(QString::fromLatin1(name).toLower(), toJson(nested, key, handler));
            }
        }
        QString tag;
        QVariant reference;
        // The handler replaces the value by a reference and names the tag. That tag must differ
        // from the built-in ones, since fromJson tests those first. The reference is written
        // without a handler, so it has to be of a type known here and cannot lead to another
        // resource.
        if (handler && handler->writeResource(value, tag, reference))
            return typed(tag, toJson(reference, key, nullptr));
    }
    qWarning() << "Unknown type: key:" << key << "type:" << value.userType();
    return QJsonObject();
}

// A built-in tag whose value is missing or malformed still gives a value of its type, such as 0,
// false or an empty list. A tag that neither this function nor the handler knows gives an invalid
// variant and a warning.
QVariant fromJson(const QJsonObject& object, ResourceHandler* handler)
{
    gradientTypeId();
    const QString tag = object.value(TypeKey).toString();
    const QJsonValue v = object.value(ValueKey);
    // Any text but "true" reads as false.
    if (tag == QLatin1String("bool"))
        return v.toString() == QLatin1String("true");
    if (tag == QLatin1String("int"))
        return v.toString().toInt(nullptr, 10);
    if (tag == QLatin1String("uint"))
        return v.toString().toUInt();
    if (tag == QLatin1String("longlong"))
        return v.toString().toLongLong();
    if (tag == QLatin1String("ulonglong"))
        return v.toString().toULongLong();
    if (tag == QLatin1String("double"))
        return realPart(v.toString());
    if (tag == QLatin1String("float"))
        return QVariant::fromValue(floatPart(v.toString()));
    // Codes above 0xFFFF do not fit one QChar and become the null character.
    if (tag == QLatin1String("char")) {
        const uint code = v.toString().toUInt();
        return QVariant::fromValue(QChar(ushort(code <= 0xFFFF ? code : 0)));
    }
    if (tag == QLatin1String("map"))
        return v.isObject() ? fromJsonObject(v.toObject(), handler) : QVariantMap();
    if (tag == QLatin1String("list")) {
        QVariantList list;
        if (v.isArray()) {
            for (const QJsonValue& item : v.toArray()) {
                // An item that is not an object carries no tag and is skipped.
                if (item.isObject())
                    list.append(fromJson(item.toObject(), handler));
            }
        }
        return list;
    }
    if (tag == QLatin1String("string"))
        return v.toString();
    if (tag == QLatin1String("stringlist")) {
        QStringList list;
        if (v.isArray()) {
            for (const QJsonValue& item : v.toArray())
                list.append(item.toString());
        }
        return list;
    }
    if (tag == QLatin1String("rect")) {
        const QStringList p = parts(v);
        if (p.size() < 4)
            return QRect(0, 0, 0, 0);
        // "10,20,30,40" gives the corners (10, 20) and (39, 59). With left 2147483647 and width 2
        // the far edge would be 2147483648, which is no int, so the empty rectangle is returned.
        const int left = p[0].toInt(), top = p[1].toInt(), width = p[2].toInt(), height = p[3].toInt();
        // QRect keeps its far edges (left + width - 1), which must be ints as well, and gives
        // its sides back as far - near + 1, whose far - near must be too.
        if (!fitsInt(qint64(left) + width - 1) || !fitsInt(qint64(top) + height - 1) || !fitsInt(qint64(width) - 1)
            || !fitsInt(qint64(height) - 1))
            return QRect(0, 0, 0, 0);
        // From its corners: the size constructor adds left + width before taking 1 away.
        return QRect(QPoint(left, top), QPoint(int(qint64(left) + width - 1), int(qint64(top) + height - 1)));
    }
    if (tag == QLatin1String("rectf")) {
        const QStringList p = parts(v);
        if (p.size() < 4)
            return QRectF();
        return QRectF(realPart(p[0]), realPart(p[1]), realPart(p[2]), realPart(p[3]));
    }
    // Too few parts give -1 by -1, Qt's invalid size, while parts that are there but malformed
    // read as 0.
    if (tag == QLatin1String("size")) {
        const QStringList p = parts(v);
        return p.size() < 2 ? QSize(-1, -1) : QSize(p[0].toInt(), p[1].toInt());
    }
    if (tag == QLatin1String("sizef")) {
        const QStringList p = parts(v);
        return p.size() < 2 ? QSizeF(-1, -1) : QSizeF(realPart(p[0]), realPart(p[1]));
    }
    if (tag == QLatin1String("line")) {
        const QStringList p = parts(v);
        return p.size() < 4 ? QLine(0, 0, 0, 0) : QLine(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
    }
    if (tag == QLatin1String("linef")) {
        const QStringList p = parts(v);
        return p.size() < 4 ? QLineF(0, 0, 0, 0)
                            : QLineF(realPart(p[0]), realPart(p[1]), realPart(p[2]), realPart(p[3]));
    }
    if (tag == QLatin1String("point")) {
        const QStringList p = parts(v);
        return p.size() < 2 ? QPoint(0, 0) : QPoint(p[0].toInt(), p[1].toInt());
    }
    if (tag == QLatin1String("pointf")) {
        const QStringList p = parts(v);
        return p.size() < 2 ? QPointF(0, 0) : QPointF(realPart(p[0]), realPart(p[1]));
    }
    if (tag == QLatin1String("font"))
        return QFont(v.toString());
    // Fewer than nine parts give the identity.
    if (tag == QLatin1String("transform")) {
        const QStringList p = parts(v);
        if (p.size() < 9)
            return QTransform();
        float m[9];
        for (int i = 0; i < 9; ++i)
            m[i] = floatPart(p[i]);
        return QTransform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    }
    // toJson writes the lower-case tag; the class name is accepted as well.
    if (tag == QLatin1String("gradient") || tag == QLatin1String("QGradient")) {
        const QGradient g = v.isObject() ? gradientFromVariant(fromJson(v.toObject(), handler)) : plainGradient();
        return QVariant::fromValue(g);
    }
    // Both spellings of the tag are read, though toJson writes it in lower case.
    for (const char* name : {"Curve", "Level"}) {
        if (tag == QLatin1String(name) || tag == QString::fromLatin1(name).toLower()) {
            const int id = QMetaType::type(name);
            if (id == QMetaType::UnknownType)
                break;
            // Starts as a default-built value of the type and is replaced only when the nested
            // value converts, so a bad one still yields the right type.
            QVariant result(id, nullptr);
            if (v.isObject()) {
                QVariant nested = fromJson(v.toObject(), handler);
                if (nested.convert(id))
                    result = nested;
            }
            return result;
        }
    }
    if (handler) {
        // Read without a handler, the mirror of how toJson wrote the reference.
        const QVariant reference = fromJson(v.toObject(), nullptr);
        QVariant value;
        if (handler->readResource(reference, tag, value))
            return value;
    }
    qWarning() << "Unknown type: " << tag;
    return QVariant();
}

// A value that toJson cannot write is left out together with its key, so the map read back may
// have fewer entries.
QJsonObject toJsonObject(const QVariantMap& map, ResourceHandler* handler)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QJsonObject value = toJson(it.value(), it.key(), handler);
        if (!value.isEmpty())
            object.insert(it.key(), value);
    }
    return object;
}

// Entries that are not objects are passed over.
QVariantMap fromJsonObject(const QJsonObject& object, ResourceHandler* handler)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isObject())
            map.insert(it.key(), fromJson(it.value().toObject(), handler));
    }
    return map;
}

QString toJsonString(const QVariantMap& map, QJsonDocument::JsonFormat format, ResourceHandler* handler)
{
    return QString::fromUtf8(QJsonDocument(toJsonObject(map, handler)).toJson(format));
}

// A parse error gives an empty map, as does a document whose top level is an array; the caller
// cannot tell either from a stored empty map.
QVariantMap fromJsonString(const QString& text, ResourceHandler* handler)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QVariantMap();
    return fromJsonObject(document.object(), handler);
}

} // namespace JsonConverter

// Keeps the stops alone, as position and colour in turn; kind, geometry and spread are not stored.
// Opaque red at 0 and opaque blue at 1 give "0,4294901760,1,4278190335", each colour being its
// ARGB value in decimal.
QVariant gradientToVariant(const QGradient& gradient)
{
    QStringList list;
    for (const QGradientStop& stop : gradient.stops())
        list << QStringLiteral("%1,%2").arg(real(stop.first), integer(stop.second.rgba()));
    return list.join(QLatin1Char(','));
}

QGradient gradientFromVariant(const QVariant& value)
{
    const QStringList p = value.toString().split(QLatin1Char(','), Qt::KeepEmptyParts);
    QGradient gradient = plainGradient();
    // Stops come in pairs, so an odd number of parts is refused as a whole. Empty text splits into
    // one part and ends here too.
    if (p.size() % 2 != 0)
        return gradient;
    QGradientStops stops;
    for (int i = 0; i + 1 < p.size(); i += 2) {
        const double position = p[i].toDouble();
        // NaN fails both comparisons, so it is dropped like a position outside 0 to 1. fromRgba is
        // needed for the alpha, which the QColor constructor from a QRgb ignores.
        if (position >= 0.0 && position <= 1.0)
            stops.append(qMakePair(position, QColor::fromRgba(p[i + 1].toUInt(nullptr, 10))));
    }
    gradient.setStops(stops);
    return gradient;
}
