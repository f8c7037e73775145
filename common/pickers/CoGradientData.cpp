/*
 * Turns one set of gradient settings into Qt brushes and gradients, and reads and writes the
 * settings as a variant map or as text. The type picks the colour source: two colours blended
 * through a 256-entry curve table (0), a tinted ramp (1) or a ramp with its own colours (2).
 * stops() computes the ramp and keeps it until m_changed is set again; brushOf and
 * toLinearGradient then apply reversal, style, scale and offset to a copy. Any change to the
 * colours, the curve, the hue or the type must therefore set m_changed. Reversing and mirroring
 * leave stops out of order, so the helpers sort them before Qt receives them.
 */
#include "common/pickers/CoGradientData.h"

#include "common/pickers/CoBrushColorMatrix.h"
#include "common/pickers/CoGradientPolyEngine.h"
#include "common/pickers/Curve.h"
#include "common/pickers/SettingsText.h"
#include "common/shell/Resources.h"

#include <QEasingCurve>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Stands in when setDuoCurve is given an empty path.
const char* const kDefaultCurve = ":/res/object/gradient/curve-17-s.acv";

// Runs from each constructor but registers once per process, even when several threads make their
// first values together.
void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<QGradient>("QGradient");
        qRegisterMetaType<CoGradientData>("CoGradientData");
    });
}

// Each stop at half its position and again mirrored from the far end, in that order.
QGradientStops mirroredStops(const QGradientStops& stops)
{
    // A stop at 0.4 yields 0.2 and 0.8, and a stop at 1 yields 0.5 twice with the same colour. The
    // result jumps back and forth, so it has to pass through setStopsOf.
    QGradientStops mirrored(2 * stops.size());
    QGradientStop* out = mirrored.data();
    for (const QGradientStop& stop : stops) {
        *out++ = QGradientStop(stop.first / 2, stop.second);
        *out++ = QGradientStop(1 - stop.first / 2, stop.second);
    }
    return mirrored;
}

// QGradient::setStops keeps ordered stops as they are but inserts unordered ones one at a time,
// each insertion moving the stops behind it: reversed and mirrored ramps of hundreds of stops
// paid that on every brush. Ordering them first gives the same stops: in range, by position, the
// last colour given for a position kept at that position's first spelling.
void setStopsOf(QGradient& gradient, const QGradientStops& stops)
{
    bool ordered = true;
    bool nan = false;
    // Reversed ramps come strictly falling and in range: ordering them is turning them round.
    bool falling = true;
    // Starting from 0 makes a negative first position count as unordered, which sends it to the
    // filter below.
    qreal last = 0;
    // Through the raw block: the container's checked access per stop costs more than the test.
    const QGradientStop* const begin = stops.constData();
    for (int i = 0; i < stops.size(); ++i) {
        const qreal p = begin[i].first;
        if (p < last || p > 1.0 || qIsNaN(p))
            ordered = false;
        // Falling has to be strict: with two equal positions, turning the list round would let the
        // earlier colour win instead of the later one.
        if (!(p >= 0.0 && p <= 1.0) || (i > 0 && !(p < last)))
            falling = false;
        nan = nan || qIsNaN(p);
        last = p;
    }
    // Qt places a NaN position by its own insertion order; it keeps that case.
    if (ordered || nan) {
        gradient.setStops(stops);
        return;
    }
    if (falling) {
        QGradientStops turned(stops.size());
        std::reverse_copy(stops.constBegin(), stops.constEnd(), turned.begin());
        gradient.setStops(turned);
        return;
    }
    QGradientStops kept;
    kept.reserve(stops.size());
    for (const QGradientStop& stop : stops) {
        if (stop.first >= 0.0 && stop.first <= 1.0)
            kept.append(stop);
    }
    // The sort must be stable, because the merge below relies on equal positions keeping the order
    // in which they were given.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    QGradientStops merged;
    merged.reserve(kept.size());
    for (const QGradientStop& stop : qAsConst(kept)) {
        // Given 0.5 red, 0.2 blue, 0.5 green, the sorted list is blue, red, green, and the merge
        // leaves 0.2 blue and 0.5 green.
        if (!merged.isEmpty() && merged.last().first == stop.first)
            merged.last().second = stop.second;
        else
            merged.append(stop);
    }
    gradient.setStops(merged);
}

// Tables of the curves in the resource tree, which cannot change while the program runs, are
// read once; a curve file elsewhere is read each time, as the user may have replaced it.
void duoTableOf(const QString& path, unsigned char* table)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    const bool fixed = path.startsWith(QLatin1Char(':'));
    if (fixed) {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(path);
        if (it != cache.constEnd()) {
            std::copy(it->constBegin(), it->constEnd(), table);
            return;
        }
    }
    // An unreadable preset leaves the straight curve, so the blend runs plain.
    Curve curve;
    curve.loadFile(path);
    // Only the red table of the result is used; one table serves all channels, since it picks
    // whole colours from a palette.
    const Lut lut = curve.toLut(1.0);
    std::copy(lut.red, lut.red + 256, table);
    if (fixed) {
        QMutexLocker lock(&mutex);
        // The cache stops growing at 64 curves; further ones still work but are read on each call.
        if (cache.size() < 64)
            cache.insert(path, QByteArray(reinterpret_cast<const char*>(lut.red), 256));
    }
}

// QGradient's own default constructor leaves its spread unset; a linear one is a clean holder of stops.
QGradient emptyGradient()
{
    return QLinearGradient();
}

QGradient gradientOf(const QGradientStops& stops)
{
    QGradient g = emptyGradient();
    setStopsOf(g, stops);
    return g;
}

// The position in this list is the style number that brushOf switches on, so the order must not
// change.
const QStringList& styleNames()
{
    static const QStringList names{QStringLiteral("lineargradient"), QStringLiteral("radialgradient"),
                                   QStringLiteral("angulargradient"), QStringLiteral("reflectedgradient")};
    return names;
}

// Multiplies red, green and blue by the upper left 3 by 3 part of the matrix and leaves alpha as
// it was. A product may fall outside 0..1, hence the clamping.
QColor applyColorMatrix(const CoBrushColorMatrix& m, const QColor& color)
{
    const qreal r = color.redF(), g = color.greenF(), b = color.blueF();
    auto clamp01 = [](qreal v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
    QColor out;
    out.setRgbF(clamp01(m.m[0][0] * r + m.m[0][1] * g + m.m[0][2] * b),
                clamp01(m.m[1][0] * r + m.m[1][1] * g + m.m[1][2] * b),
                clamp01(m.m[2][0] * r + m.m[2][1] * g + m.m[2][2] * b), color.alphaF());
    return out;
}

// Writes position=colour pairs joined by '&', the colour as a decimal ARGB number: opaque white
// from 0 to 1 gives "0=4294967295&1=4294967295". Positions keep six significant digits and colours
// eight bits a channel, so finer differences are lost in the text.
QString gradientText(const QGradient& gradient)
{
    QString text;
    const QGradientStops stops = gradient.stops();
    for (const QGradientStop& stop : stops) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += QString::number(stop.first, 'g', 6);
        text += QLatin1Char('=');
        text += QString::number(stop.second.rgba());
    }
    return text;
}

// ASCII without a '%' or a NUL decodes to itself; other text takes the round through bytes.
QString percentDecoded(const QStringRef& text)
{
    // Qt's own scans: this runs on every entry of every text read.
    const QStringView view(text);
    if (QtPrivate::isAscii(view) && !view.contains(QLatin1Char('%')) && !view.contains(QChar(0)))
        return text.toString();
    return QUrl::fromPercentEncoding(text.toLatin1());
}

QGradient gradientFromText(const QString& text)
{
    QGradientStops stops;
    const QVector<QStringRef> pieces = text.splitRef(QLatin1Char('&'));
    for (const QStringRef& piece : pieces) {
        const int eq = piece.indexOf(QLatin1Char('='));
        // A piece needs exactly one '='; others are skipped and the rest of the text is still
        // read.
        if (eq < 0 || piece.indexOf(QLatin1Char('='), eq + 1) >= 0)
            continue;
        const double position = piece.left(eq).toDouble();
        // setStops would warn about, or misplace, positions outside 0..1.
        if (!(position >= 0.0 && position <= 1.0))
            continue;
        stops.append(QGradientStop(position, QColor::fromRgba(piece.mid(eq + 1).toUInt())));
    }
    QGradient g = emptyGradient();
    setStopsOf(g, stops);
    return g;
}

// Accepts a gradient, its text form, or anything the meta type system can convert, in that order;
// what fits none of these gives a gradient without stops of its own.
QGradient gradientFromVariant(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QGradient>())
        return value.value<QGradient>();
    if (value.type() == QVariant::String)
        return gradientFromText(value.toString());
    // convert() works in place, so it gets a copy.
    QVariant copy = value;
    if (copy.convert(qMetaTypeId<QGradient>()))
        return copy.value<QGradient>();
    return emptyGradient();
}

// Compares positions and colours exactly and ignores the gradient's kind and geometry.
bool sameStops(const QGradient& a, const QGradient& b)
{
    return a.stops() == b.stops();
}

// Stops that gradientText writes alike: the same positions bit for bit (-0 writes as "-0") and
// the same colour values.
bool writtenAlike(const QGradient& a, const QGradient& b)
{
    const QGradientStops sa = a.stops(), sb = b.stops();
    if (sa.size() != sb.size())
        return false;
    for (int i = 0; i < sa.size(); ++i)
        if (std::memcmp(&sa[i].first, &sb[i].first, sizeof(qreal)) != 0 || sa[i].second.rgba() != sb[i].second.rgba())
            return false;
    return true;
}

} // namespace

// Every value starts from these (brushes and effects make dozens at a time): built once, then
// shared by copy.
QGradient defaultMonoColorGradient()
{
    static const QGradient g =
        gradientOf({{0.0, QColor(87, 87, 87)}, {0.49585, QColor(193, 192, 192)}, {1.0, QColor(117, 117, 117)}});
    return g;
}

QGradient defaultOpacityGradient()
{
    static const QGradient g = gradientOf({{0.0, QColor(Qt::white)}, {1.0, QColor(Qt::white)}});
    return g;
}

QGradient defaultPolyColorGradient()
{
    static const QGradient g = gradientOf({{0.0, QColor(255, 0, 0)}, {1.0, QColor(255, 203, 0)}});
    return g;
}

QGradient tintGradient(const QGradient& gradient, const QColor& tint)
{
    return CoGradientPolyEngine::tintGradient(gradient, tint);
}

QGradient mergeColorOpacityGradients(const QGradient& color, const QGradient& opacity)
{
    if (color.stops().isEmpty())
        return emptyGradient();
    return CoGradientPolyEngine::mergeGradients(color, opacity);
}

// The tint goes onto the colours first, and the opacity ramp is merged into the tinted result.
QGradient monoGradient(const QGradient& colorGradient, const QGradient& opacityGradient, const QColor& tint)
{
    return mergeColorOpacityGradients(tintGradient(colorGradient, tint), opacityGradient);
}

QGradientStops adjustStopsHueSaturation(const QGradientStops& stops, int hue, int saturation)
{
    // With nothing to adjust the stops go back untouched, without a trip through the matrix and
    // its clamping.
    if (hue == 0 && saturation == 0)
        return stops;
    const CoBrushColorMatrix m = hueSaturationMatrix(hue, saturation);
    QGradientStops out;
    for (const QGradientStop& stop : stops)
        out.append(QGradientStop(stop.first, applyColorMatrix(m, stop.second)));
    return out;
}

// Replaces the straight blend between neighbouring stops by an eased one, sampled at steps of one
// hundredth. Fewer than two stops leave nothing to blend.
QGradientStops smoothStops(const QGradientStops& stops)
{
    if (stops.size() < 2)
        return stops;
    const QEasingCurve easing(QEasingCurve::InOutQuad);
    QGradientStops out;
    for (int k = 1; k < stops.size(); ++k) {
        const QGradientStop& a = stops.at(k - 1);
        const QGradientStop& b = stops.at(k);
        const double e = a.first * 100;
        const double d = b.first * 100;
        // Rounded percentages set only the number of samples. For stops at 0.49585 and 1.0 they
        // are 50 and 100, so 50 samples are made.
        const int f = qRound(e);
        const int n = qRound(d);
        // Pairs closer than three steps are too near to resample; the first stop is kept and Qt
        // blends linearly to the next.
        if (n - f < 3) {
            out.append(a);
            continue;
        }
        for (int i = f; i < n; ++i) {
            // Progress is measured over the unrounded gap. Rounding shortens or stretches the gap
            // by less than one step, so the last sample still falls before the next stop.
            // InOutQuad maps 0.25 to 0.125, so a fade from alpha 1 to 0 is still at 0.875 after a
            // quarter.
            const qreal t = easing.valueForProgress((i - f) / (d - e));
            QColor c;
            c.setRgbF(a.second.redF() + (b.second.redF() - a.second.redF()) * t,
                      a.second.greenF() + (b.second.greenF() - a.second.greenF()) * t,
                      a.second.blueF() + (b.second.blueF() - a.second.blueF()) * t,
                      a.second.alphaF() + (b.second.alphaF() - a.second.alphaF()) * t);
            // Counted from the exact start: the first sample sits on the stop itself, and in the
            // example above the last one is at 0.98585.
            out.append(QGradientStop((i - f + e) / 100, c));
        }
    }
    // Each pair adds only its start, so the end of the ramp is added here.
    out.append(stops.last());
    return out;
}

CoGradientData::CoGradientData()
    : m_duoColor0(255, 0, 102)
    , m_duoColor1(255, 153, 0)
    , m_monoColor(Qt::white)
    , m_monoColorGradient(defaultMonoColorGradient())
    , m_monoOpacityGradient(defaultOpacityGradient())
    , m_monoCache(emptyGradient())
    , m_polyColorGradient(defaultPolyColorGradient())
    , m_polyOpacityGradient(defaultOpacityGradient())
    , m_polyCache(emptyGradient())
{
    registerTypes();
    // Values are made by the dozen: copy a block. Local, so a value made at start-up finds it built.
    static const struct Identity {
        unsigned char entries[256];
        Identity()
        {
            for (int i = 0; i < 256; ++i)
                entries[i] = static_cast<unsigned char>(i);
        }
    } identity;
    // The identity table sends each entry to itself, the same table that an empty curve path
    // stands for.
    std::copy(identity.entries, identity.entries + 256, m_duoTable);
}

// Compares what matters for the look, not all that is stored. Two disabled values are equal
// whatever else they hold, and of the colours only those of the active type count: two poly values
// with different duo colours are equal. The cached stops and m_changed take no part.
bool CoGradientData::operator==(const CoGradientData& o) const
{
    if (!m_enabled && !o.m_enabled)
        return true;
    if (m_enabled != o.m_enabled || m_type != o.m_type || m_style != o.m_style || m_angle != o.m_angle
        || m_scale != o.m_scale || m_offsetX != o.m_offsetX || m_offsetY != o.m_offsetY || m_hue != o.m_hue
        || m_saturation != o.m_saturation || m_reverse != o.m_reverse)
        return false;
    switch (m_type) {
    case 0:
        return m_duoColor0 == o.m_duoColor0 && m_duoColor1 == o.m_duoColor1 && m_duoCurve == o.m_duoCurve;
    case 1:
        return m_monoColor == o.m_monoColor && sameStops(m_monoColorGradient, o.m_monoColorGradient)
            && sameStops(m_monoOpacityGradient, o.m_monoOpacityGradient);
    case 2:
        return sameStops(m_polyColorGradient, o.m_polyColorGradient)
            && sameStops(m_polyOpacityGradient, o.m_polyOpacityGradient);
    default:
        return true;
    }
}

// Either pointer may be null when the caller wants only the other gradient.
void CoGradientData::monoGradients(QGradient* color, QGradient* opacity) const
{
    if (color)
        *color = m_monoColorGradient;
    if (opacity)
        *opacity = m_monoOpacityGradient;
}

void CoGradientData::polyGradients(QGradient* color, QGradient* opacity) const
{
    if (color)
        *color = m_polyColorGradient;
    if (opacity)
        *opacity = m_polyOpacityGradient;
}

void CoGradientData::setEnabled(bool on)
{
    m_enabled = on;
    m_changed = true;
}

// The three types share one m_changed flag but keep separate caches. A switch must set the flag,
// or stops() would hand out a cache that was last built under older settings, or never.
void CoGradientData::setType(int type)
{
    m_type = type;
    m_changed = true;
}

void CoGradientData::setDuoColor0(const QColor& color)
{
    if (color == m_duoColor0)
        return;
    m_duoColor0 = color;
    m_changed = true;
}

void CoGradientData::setDuoColor1(const QColor& color)
{
    if (color == m_duoColor1)
        return;
    m_duoColor1 = color;
    m_changed = true;
}

// Compares paths, not contents: setting the path already held returns early and keeps the table
// loaded before. Path and table must change together, because buildDuoStops reads only the table
// while equality and the text form use only the path.
void CoGradientData::setDuoCurve(const QString& path)
{
    const QString resolved = path.isEmpty() ? toResourceUrl(QLatin1String(kDefaultCurve)) : path;
    if (resolved == m_duoCurve)
        return;
    m_duoCurve = resolved;
    if (m_duoCurve.isEmpty()) {
        std::copy(identityTable(), identityTable() + 256, m_duoTable);
    } else {
        duoTableOf(m_duoCurve, m_duoTable);
    }
    m_changed = true;
}

void CoGradientData::setMonoColor(const QColor& color)
{
    m_monoColor = color;
    m_changed = true;
}

void CoGradientData::setMonoGradients(const QGradient& color, const QGradient& opacity)
{
    m_monoColorGradient = color;
    m_monoOpacityGradient = opacity;
    m_changed = true;
}

void CoGradientData::setPolyGradients(const QGradient& color, const QGradient& opacity)
{
    m_polyColorGradient = color;
    m_polyOpacityGradient = opacity;
    m_changed = true;
}

// Returns from the enclosing function when nothing changes, so it fits only as the whole body of a
// setter. An unchanged value then leaves the cached stops in use.
#define DMX_SET_WHEN_DIFFERENT(member, value) \
    if (member == value)                      \
        return;                               \
    member = value;                           \
    m_changed = true;

void CoGradientData::setStyle(int v) { DMX_SET_WHEN_DIFFERENT(m_style, v) }
void CoGradientData::setAngle(int v) { DMX_SET_WHEN_DIFFERENT(m_angle, v) }
void CoGradientData::setScale(int v) { DMX_SET_WHEN_DIFFERENT(m_scale, v) }
void CoGradientData::setOffsetX(int v) { DMX_SET_WHEN_DIFFERENT(m_offsetX, v) }
void CoGradientData::setOffsetY(int v) { DMX_SET_WHEN_DIFFERENT(m_offsetY, v) }
void CoGradientData::setHue(int v) { DMX_SET_WHEN_DIFFERENT(m_hue, v) }
void CoGradientData::setSaturation(int v) { DMX_SET_WHEN_DIFFERENT(m_saturation, v) }
void CoGradientData::setReverse(bool v) { DMX_SET_WHEN_DIFFERENT(m_reverse, v) }

#undef DMX_SET_WHEN_DIFFERENT

// Writes the settings of all three types, not just the active one, so switching the type after
// reading back still finds its colours. A type other than 1 or 2 is written as "duo". Colours go
// in as ARGB numbers: (255, 0, 102) becomes 4294901862.
QVariant CoGradientData::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), m_enabled);
    map.insert(QStringLiteral("type"), m_type == 1 ? QStringLiteral("mono")
                                                   : (m_type == 2 ? QStringLiteral("poly") : QStringLiteral("duo")));
    map.insert(QStringLiteral("duoColor0"), uint(m_duoColor0.rgba()));
    map.insert(QStringLiteral("duoColor1"), uint(m_duoColor1.rgba()));
    map.insert(QStringLiteral("duoCurve"), m_duoCurve);
    map.insert(QStringLiteral("monoColor"), uint(m_monoColor.rgba()));
    map.insert(QStringLiteral("monoColorGradient"), QVariant::fromValue(m_monoColorGradient));
    map.insert(QStringLiteral("monoOpacityGradient"), QVariant::fromValue(m_monoOpacityGradient));
    map.insert(QStringLiteral("polyColorGradient"), QVariant::fromValue(m_polyColorGradient));
    map.insert(QStringLiteral("polyOpacityGradient"), QVariant::fromValue(m_polyOpacityGradient));
    map.insert(QStringLiteral("style"), m_style);
    map.insert(QStringLiteral("angle"), m_angle);
    map.insert(QStringLiteral("scale"), m_scale);
    map.insert(QStringLiteral("offsetx"), m_offsetX);
    map.insert(QStringLiteral("offsety"), m_offsetY);
    map.insert(QStringLiteral("hue"), m_hue);
    map.insert(QStringLiteral("saturation"), m_saturation);
    map.insert(QStringLiteral("reverse"), m_reverse);
    return map;
}

// Resets the whole value: an entry missing from the map takes its default instead of keeping what
// was set before. A variant that holds no map therefore gives a disabled duo gradient with default
// settings.
void CoGradientData::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    auto get = [&map](const char* key, const QVariant& fallback) {
        const auto it = map.constFind(QLatin1String(key));
        return it == map.constEnd() ? fallback : it.value();
    };
    m_enabled = get("enabled", false).toBool();
    const QString type = get("type", QString()).toString();
    m_type = type == QLatin1String("mono") ? 1 : (type == QLatin1String("poly") ? 2 : 0);
    setDuoColor0(QColor::fromRgba(get("duoColor0", uint(QColor(255, 0, 102).rgba())).toUInt()));
    setDuoColor1(QColor::fromRgba(get("duoColor1", uint(QColor(255, 153, 0).rgba())).toUInt()));
    // A curve written empty reads back empty (the identity table), so a value keeps its look
    // through its text form; only a missing entry takes the default curve.
    const QVariant curve = get("duoCurve", QVariant());
    if (curve.isValid() && curve.toString().isEmpty()) {
        if (!m_duoCurve.isEmpty()) {
            m_duoCurve.clear();
            std::copy(identityTable(), identityTable() + 256, m_duoTable);
            m_changed = true;
        }
    } else {
        setDuoCurve(curve.toString());
    }
    m_monoColor = QColor::fromRgba(get("monoColor", uint(QColor(Qt::white).rgba())).toUInt());
    // Colour and opacity gradients are taken as a pair; if either is missing, both fall back to
    // their defaults.
    if (map.contains(QStringLiteral("monoColorGradient")) && map.contains(QStringLiteral("monoOpacityGradient"))) {
        m_monoColorGradient = gradientFromVariant(map.value(QStringLiteral("monoColorGradient")));
        m_monoOpacityGradient = gradientFromVariant(map.value(QStringLiteral("monoOpacityGradient")));
    } else {
        m_monoColorGradient = defaultMonoColorGradient();
        m_monoOpacityGradient = defaultOpacityGradient();
    }
    if (map.contains(QStringLiteral("polyColorGradient")) && map.contains(QStringLiteral("polyOpacityGradient"))) {
        m_polyColorGradient = gradientFromVariant(map.value(QStringLiteral("polyColorGradient")));
        m_polyOpacityGradient = gradientFromVariant(map.value(QStringLiteral("polyOpacityGradient")));
    } else {
        m_polyColorGradient = defaultPolyColorGradient();
        m_polyOpacityGradient = defaultOpacityGradient();
    }
    setStyle(get("style", 0).toInt());
    setAngle(get("angle", 0).toInt());
    setScale(get("scale", 100).toInt());
    setOffsetX(get("offsetx", 0).toInt());
    setOffsetY(get("offsety", 0).toInt());
    setHue(get("hue", 0).toInt());
    setSaturation(get("saturation", 0).toInt());
    setReverse(get("reverse", false).toBool());
    // Type, mono colour and gradients were written straight to their members, so the flag is set
    // here for them.
    m_changed = true;
}

QString CoGradientData::toString() const
{
    // Kept for values equal in every field the text holds.
    thread_local WrittenTexts<CoGradientData> written;
    // A field added to the text must be compared here too, otherwise a value differing only in
    // that field would get the text of another. Colours are compared as ARGB numbers because that
    // is how they are written.
    const auto writesAs = [this](const CoGradientData& o) {
        return m_enabled == o.m_enabled && m_type == o.m_type && m_style == o.m_style && m_angle == o.m_angle
            && m_scale == o.m_scale && m_offsetX == o.m_offsetX && m_offsetY == o.m_offsetY && m_hue == o.m_hue
            && m_saturation == o.m_saturation && m_reverse == o.m_reverse
            && m_duoColor0.rgba() == o.m_duoColor0.rgba() && m_duoColor1.rgba() == o.m_duoColor1.rgba()
            && m_monoColor.rgba() == o.m_monoColor.rgba() && m_duoCurve == o.m_duoCurve
            && writtenAlike(m_monoColorGradient, o.m_monoColorGradient)
            && writtenAlike(m_monoOpacityGradient, o.m_monoOpacityGradient)
            && writtenAlike(m_polyColorGradient, o.m_polyColorGradient)
            && writtenAlike(m_polyOpacityGradient, o.m_polyOpacityGradient);
    };
    if (const QString* text = written.find(writesAs))
        return *text;

    // The entries of toVariant() in its map's key order (UTF-16).
    SettingsText out(640);
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    out.entry(QLatin1String("angle"), QString::number(m_angle));
    out.entry(QLatin1String("duoColor0"), QString::number(uint(m_duoColor0.rgba())));
    out.entry(QLatin1String("duoColor1"), QString::number(uint(m_duoColor1.rgba())));
    out.encoded(QLatin1String("duoCurve"), m_duoCurve);
    out.entry(QLatin1String("enabled"), flag(m_enabled));
    out.entry(QLatin1String("hue"), QString::number(m_hue));
    out.entry(QLatin1String("monoColor"), QString::number(uint(m_monoColor.rgba())));
    // Gradient text contains '&' and '=', the very signs that separate entries here, so it is
    // written encoded; fromString splits first and decodes afterwards.
    out.encoded(QLatin1String("monoColorGradient"), gradientText(m_monoColorGradient));
    out.encoded(QLatin1String("monoOpacityGradient"), gradientText(m_monoOpacityGradient));
    out.entry(QLatin1String("offsetx"), QString::number(m_offsetX));
    out.entry(QLatin1String("offsety"), QString::number(m_offsetY));
    out.encoded(QLatin1String("polyColorGradient"), gradientText(m_polyColorGradient));
    out.encoded(QLatin1String("polyOpacityGradient"), gradientText(m_polyOpacityGradient));
    out.entry(QLatin1String("reverse"), flag(m_reverse));
    out.entry(QLatin1String("saturation"), QString::number(m_saturation));
    out.entry(QLatin1String("scale"), QString::number(m_scale));
    out.entry(QLatin1String("style"), QString::number(m_style));
    out.entry(QLatin1String("type"), m_type == 1 ? QStringLiteral("mono")
                                                 : (m_type == 2 ? QStringLiteral("poly") : QStringLiteral("duo")));
    return written.keep(*this, out.text());
}

// Splits the text into a map and hands it to fromVariant, so missing entries get the same defaults
// there. Malformed parts are skipped, and when a key occurs twice the last value wins.
void CoGradientData::fromString(const QString& text)
{
    QVariantMap map;
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QStringRef& part : parts) {
        // Exactly one '=': a key and its value.
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0 || part.indexOf(QLatin1Char('='), eq + 1) >= 0)
            continue;
        map.insert(percentDecoded(part.left(eq)), percentDecoded(part.mid(eq + 1)));
    }
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The length test asks for at least one character in front of "Gradient". Matching by
        // suffix covers all four gradient entries.
        if (it.key().size() >= 9 && it.key().endsWith(QLatin1String("Gradient")))
            it.value() = QVariant::fromValue(gradientFromText(it.value().toString()));
    }
    fromVariant(map);
}

// An unknown name gives 0, the linear style.
int CoGradientData::styleFromName(const QString& name)
{
    const int index = styleNames().indexOf(name);
    return index < 0 ? 0 : index;
}

// A number outside the list gives the first name, so the result is never empty.
QString CoGradientData::styleName(int style)
{
    if (style < 0 || style >= styleNames().size())
        return styleNames().first();
    return styleNames().at(style);
}

// Builds a palette from c0 to c1 and lets the curve table choose which entry each of the 256
// evenly spaced stops shows. From white to black with table[128] = 64, the stop at 128/255 takes
// entry 64, a grey of 0.75. With the identity table the ramp is an even blend.
QGradientStops CoGradientData::buildDuoStops(const QColor& c0, const QColor& c1) const
{
    QColor palette[256];
    palette[0] = c0;
    palette[255] = c1;
    double r = c0.redF(), g = c0.greenF(), b = c0.blueF(), a = c0.alphaF();
    // Entry k lies k/256 of the way, so entry 128 is the exact middle. The last entry was set to
    // c1 itself above, because the steps would stop just short of it.
    const double dr = (c1.redF() - r) / 256, dg = (c1.greenF() - g) / 256, db = (c1.blueF() - b) / 256,
                 da = (c1.alphaF() - a) / 256;
    for (int k = 1; k < 255; ++k) {
        r += dr;
        g += dg;
        b += db;
        a += da;
        // The running sums gather rounding errors and could slip slightly past 0 or 1, hence the
        // bounds.
        palette[k].setRgbF(qBound(0.0, r, 1.0), qBound(0.0, g, 1.0), qBound(0.0, b, 1.0), qBound(0.0, a, 1.0));
    }
    QGradientStops stops(256);
    QGradientStop* const out = stops.data();
    // The table holds bytes, so the palette index cannot leave 0..255.
    for (int j = 0; j < 256; ++j)
        out[j] = QGradientStop(j / 255.0, palette[m_duoTable[j]]);
    return stops;
}

// Rebuilds the ramp of the active type only when m_changed is set, and clears the flag as it does
// so. It returns the ramp before reversal, style and scale, which the callers apply to their own
// copy.
QGradientStops CoGradientData::stops()
{
    if (m_type == 1) {
        if (m_changed) {
            m_changed = false;
            m_monoCache = monoGradient(m_monoColorGradient, m_monoOpacityGradient, m_monoColor);
            // Hue and saturation are applied to the few original stops, before smoothing
            // multiplies them.
            setStopsOf(m_monoCache, smoothStops(adjustStopsHueSaturation(m_monoCache.stops(), m_hue, m_saturation)));
        }
        return m_monoCache.stops();
    }
    if (m_type == 2) {
        if (m_changed) {
            m_changed = false;
            m_polyCache = mergeColorOpacityGradients(m_polyColorGradient, m_polyOpacityGradient);
            setStopsOf(m_polyCache, smoothStops(adjustStopsHueSaturation(m_polyCache.stops(), m_hue, m_saturation)));
        }
        return m_polyCache.stops();
    }
    if (m_changed) {
        m_changed = false;
        QColor c0 = m_duoColor0;
        QColor c1 = m_duoColor1;
        // For two colours it is enough to adjust the ends: the palette is blended from them
        // afterwards. No smoothing follows, as the ramp already has 256 stops.
        if (m_hue != 0 || m_saturation != 0) {
            const CoBrushColorMatrix m = hueSaturationMatrix(m_hue, m_saturation);
            c0 = applyColorMatrix(m, c0);
            c1 = applyColorMatrix(m, c1);
        }
        m_duoStops = buildDuoStops(c0, c1);
    }
    return m_duoStops;
}

// Places the ramp in the rectangle in its upright, unscaled form, then turns, scales and shifts it
// with a brush transform. The stops come by value because reversal rewrites them.
QBrush CoGradientData::brushOf(QGradientStops s, const QRectF& rect) const
{
    if (m_reverse) {
        for (QGradientStop& stop : s)
            stop.first = 1.0 - stop.first;
    }
    const double w = rect.width();
    const double h = rect.height();
    const QPointF c = rect.center();
    double scale = m_scale / 100.0;
    QGradient gradient = emptyGradient();
    switch (m_style) {
    case 0: {
        // Runs from the top edge to the bottom; the angle is left to the transform.
        QLinearGradient linear(rect.topLeft(), rect.bottomLeft());
        setStopsOf(linear, s);
        gradient = linear;
        break;
    }
    case 1: {
        // The radius reaches from the centre to a corner, so at scale 100 the whole rectangle is
        // covered: 60 by 80 gives 50.
        QRadialGradient radial(c, QLineF(rect.topLeft(), c).length());
        setStopsOf(radial, s);
        gradient = radial;
        break;
    }
    case 2: {
        QGradientStops mapped;
        mapped.reserve(s.size());
        for (const QGradientStop& stop : qAsConst(s)) {
            // Scaling a cone about its centre would change nothing, so the scale spreads the
            // positions around 0.5 instead. At 200 percent, 0.25 moves to 0 and 0.75 to 1, and
            // stops beyond them are dropped.
            const qreal p = (stop.first - 0.5) * scale + 0.5;
            if (p >= 0.0 && p <= 1.0)
                mapped.append(QGradientStop(p, stop.second));
        }
        QConicalGradient conical(c, 0);
        setStopsOf(conical, mapped);
        gradient = conical;
        scale = 1.0; // consumed by the positions
        break;
    }
    case 3: {
        QLinearGradient linear(rect.topLeft(), rect.bottomLeft());
        // The ramp runs to the middle and back again, so both edges show its first colour.
        setStopsOf(linear, mirroredStops(s));
        gradient = linear;
        break;
    }
    default:
        return QBrush(); // an unknown style paints nothing
    }

    double k = scale;
    if (m_style == 0 || m_style == 3) {
        // The linear factor divides by half the height: a rectangle without height has no ramp.
        if (!(h > 0) || !std::isfinite(h) || !std::isfinite(w))
            return QBrush();
        // Folds the angle into 0..90, because the length needed is the same for mirrored
        // directions: 135 becomes 45, 200 becomes 20 and -30 becomes 30.
        double a = std::fmod(std::abs(double(m_angle)), 180.0);
        if (a > 90)
            a = 180 - a;
        // Stretches the ramp so that at scale 100 it just reaches the corners in its turned
        // direction. A 100 by 100 square gives 1 at 0 degrees and about 1.414, its diagonal, at
        // 45. A 200 by 100 rectangle at 90 degrees gives 2, which makes the ramp as long as the
        // width.
        k = std::cos(std::abs(std::atan((w / 2) / (h / 2)) - a * M_PI / 180)) * std::hypot(w / 2, h / 2) * scale
            / (h / 2);
    }
    QBrush brush(gradient);
    QTransform t;
    // Qt applies the last call to a point first: shift by the offset and move the centre to the
    // origin, rotate, scale, move back. The offsets are percentages of the rectangle and, coming
    // before the rotation, they turn and scale along with the ramp.
    t.translate(c.x(), c.y());
    t.scale(k, k);
    t.rotate(m_angle, Qt::ZAxis);
    t.translate(m_offsetX * w / 100 - c.x(), m_offsetY * h / 100 - c.y());
    brush.setTransform(t);
    return brush;
}

// Not const, since stops() may have to rebuild its cache. A disabled gradient paints the first duo
// colour, whatever the type.
QBrush CoGradientData::toBrush(const QRectF& rect)
{
    if (!m_enabled)
        return QBrush(m_duoColor0, Qt::SolidPattern);
    return brushOf(stops(), rect);
}

// Uses the gradient only as an opacity mask over the given colour.
QBrush CoGradientData::toBrush(const QColor& color, const QRectF& rect)
{
    if (!m_enabled)
        return QBrush(color, Qt::SolidPattern);
    QGradientStops s = stops();
    for (QGradientStop& stop : s) {
        QColor c = color;
        // The two opacities multiply: a stop at 0.5 under a colour at 0.5 gives 0.25.
        c.setAlphaF(stop.second.alphaF() * color.alphaF());
        stop.second = c;
    }
    return brushOf(s, rect);
}

// Expresses the settings in stop positions alone, for a caller without a rectangle. The angle and
// the horizontal offset have no effect here, nor does the enabled flag, and of the styles only 3
// changes the result.
QGradient CoGradientData::toLinearGradient()
{
    QGradientStops s = stops();
    if (m_reverse) {
        for (QGradientStop& stop : s)
            stop.first = 1.0 - stop.first;
    }
    if (m_style == 3) {
        // Mirroring comes before scale and offset, so that the mirrored ramp is moved and
        // stretched as a whole.
        s = mirroredStops(s);
    }
    if (m_scale != 100 || m_offsetY != 0) {
        // The offset is added before scaling and so grows with it, as in brushOf. With scale 200
        // and offset 10, a stop at 0.25 moves to 0.2 and one at 0.5 to 0.7.
        for (QGradientStop& stop : s)
            stop.first = (stop.first - 0.5 + m_offsetY / 100.0) * m_scale / 100.0 + 0.5;
    }
    // Sized for the case that all stops stay, filled through a raw pointer and then cut to the
    // number written. Stops pushed outside 0..1 are dropped, not moved to the edge.
    QGradientStops kept(s.size());
    QGradientStop* out = kept.data();
    for (const QGradientStop& stop : qAsConst(s)) {
        if (stop.first >= 0.0 && stop.first <= 1.0)
            *out++ = stop;
    }
    kept.resize(int(out - kept.constData()));
    QLinearGradient gradient;
    setStopsOf(gradient, kept);
    return gradient;
}
