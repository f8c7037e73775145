/*
 * Turns tone-curve points into 256-entry lookup tables, and moves the same points between
 * big-endian preset bytes, comma-separated text and variants. All of these routes meet in the
 * channels' point maps: loading replaces the maps, while saving and toLut only read them. The maps
 * are keyed by input, so points stay sorted and an input has one output. A preset is checked to
 * its last curve before its points are stored, so a rejected one leaves straight lines, never a
 * mixture.
 */
#include "common/pickers/Curve.h"

#include "common/fs/RegularFile.h"
#include "common/math/RoundToInt.h"
#include "common/pickers/SplineInterpolator.h"
#include "common/fs/AtomicWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <mutex>

// Built on first use, which C++ makes thread-safe. Channels copy this map, and QMap copies share
// their data until one is changed, so comparing an untouched channel with it is cheap.
const QMap<int, int>& defaultChannelPoints()
{
    static const QMap<int, int> points{{0, 0}, {255, 255}};
    return points;
}

namespace {

// Counts in 16-bit words, not bytes, and checks no bounds: the caller must know that word lies
// inside the array.
quint16 wordAt(const QByteArray& bytes, int word)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + 2 * word);
}

void appendWord(QByteArray* bytes, int value)
{
    uchar word[2];
    qToBigEndian<quint16>(quint16(value), word);
    bytes->append(reinterpret_cast<const char*>(word), 2);
}

// The channel's table through its spline; false for fewer than two points.
bool channelTable(const Curve::Channel& channel, double strength, uchar* table)
{
    if (channel.points.size() < 2)
        return false;
    // The straight line is the identity at every strength; readers of presets meet it often.
    if (channel.isDefault()) {
        std::copy(identityTable(), identityTable() + 256, table);
        return true;
    }
    SplineInterpolator spline;
    // QMap iterates in ascending key order, so the spline receives its points with strictly rising
    // inputs.
    for (auto it = channel.points.constBegin(); it != channel.points.constEnd(); ++it)
        spline.addPoint(it.key(), it.value());
    for (int i = 0; i < 256; ++i) {
        double v = spline.value(i);
        // Strength scales the distance from the straight line: an output of 200 at input 100
        // becomes 150 at strength 0.5. Values above 1 exaggerate the curve and can leave 0..255.
        if (strength != 1.0)
            v = (v - i) * strength + i;
        // Clamped before rounding, so a wild strength cannot overflow the integer.
        table[i] = uchar(roundToInt(qBound(0.0, v, 255.0)));
    }
    return true;
}

} // namespace

Curve::Channel::Channel()
    : points(defaultChannelPoints())
{
}

Curve::Channel::Channel(const Channel& other) = default;

Curve::Channel& Curve::Channel::operator=(const Channel& other) = default;

Curve::Channel::~Channel() = default;

void Curve::Channel::assign(const Channel& other)
{
    points = other.points;
}

bool Curve::Channel::isDefault() const
{
    return points == defaultChannelPoints();
}

bool Curve::Channel::reset()
{
    if (isDefault())
        return false;
    points = defaultChannelPoints();
    return true;
}

// Both ends stay one step clear of the neighbours, since two points cannot share a key. With
// points at 0, 100 and 255, the middle one may move in 1..254 and the first in 0..99.
bool Curve::Channel::movableRange(int input, int* min, int* max) const
{
    const auto it = points.constFind(input);
    if (it == points.constEnd()) {
        *min = *max = input;
        return false;
    }
    *min = it == points.constBegin() ? 0 : std::prev(it).key() + 1;
    const auto next = std::next(it);
    *max = next == points.constEnd() ? 255 : next.key() - 1;
    return true;
}

void Curve::Channel::fromVariant(const QVariant& value)
{
    const QStringList parts = value.toString().split(QLatin1Char(','));
    // Two pairs are the least that make a curve. An empty text splits into one empty part and so
    // ends here too.
    if (parts.size() < 4 || parts.size() % 2 != 0) {
        points = defaultChannelPoints();
        return;
    }
    points.clear();
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const int input = parts.at(i).toInt();
        const int output = parts.at(i + 1).toInt();
        // Bad pairs are dropped one at a time, and a repeated input keeps its last output, so
        // fewer than two points can remain. channelTable then builds no table for the channel, and
        // toAcv writes it as the straight line.
        if (input < 0 || input > 255 || output < 0 || output > 255)
            continue;
        points.insert(input, output);
    }
}

QString Curve::Channel::toText() const
{
    QStringList parts;
    for (auto it = points.constBegin(); it != points.constEnd(); ++it)
        parts << QStringLiteral("%1,%2").arg(it.key()).arg(it.value());
    return parts.join(QLatin1Char(','));
}

Curve::Curve()
{
    setChannelCount(4);
}

Curve::Curve(const Curve& other) = default;

Curve& Curve::operator=(const Curve& other) = default;

Curve::~Curve() = default;

// Throws away the old channels with their points, so pointers obtained from channel() must not be
// kept across this call.
void Curve::setChannelCount(int count)
{
    channels.clear();
    for (int i = 0; i < count; ++i)
        channels.append(Channel());
}

Curve::Channel* Curve::channel(int index)
{
    return index < 0 || index >= channels.size() ? nullptr : &channels[index];
}

const Curve::Channel* Curve::channel(int index) const
{
    return index < 0 || index >= channels.size() ? nullptr : &channels.at(index);
}

void Curve::reset()
{
    for (Channel& c : channels)
        c.reset();
}

bool Curve::isDefault() const
{
    for (const Channel& c : channels) {
        if (!c.isDefault())
            return false;
    }
    return true;
}

// Whatever the result, the curve ends with four channels; they are put at the straight line before
// the first check.
bool Curve::loadAcv(const QByteArray& bytes)
{
    if (channels.size() == 4)
        reset();
    else
        setChannelCount(4);
    const int size = bytes.size();
    // The smallest valid preset has two header words and four curves of one count word and two
    // points: 2 + 4 * 5 = 22 words, or 44 bytes.
    if (size == 0 || size % 2 != 0 || size < 44)
        return false;
    const int version = wordAt(bytes, 0);
    if (version != 1 && version != 4)
        return false;
    if (wordAt(bytes, 1) < 4)
        return false;
    // Check every curve before touching the points.
    const int words = size / 2;
    int starts[4];
    int counts[4];
    int w = 2;
    for (int k = 0; k < 4; ++k) {
        if (w >= words)
            return false;
        const int n = wordAt(bytes, w);
        // w + 2 * n is the index of this curve's last word and must lie inside the data. With n =
        // 2 at word 2, the points fill words 3 to 6 and the next count is word 7.
        if (n < 2 || w + 2 * n >= words)
            return false;
        starts[k] = w + 1;
        counts[k] = n;
        w += 2 * n + 1;
    }
    for (int k = 0; k < 4; ++k) {
        QMap<int, int> points;
        for (int i = 0; i < counts[k]; ++i) {
            // The bytes hold output before input, the reverse of the map's key and value. Larger
            // values are capped at 255, and when inputs coincide the last point wins.
            const int output = qMin<int>(wordAt(bytes, starts[k] + 2 * i), 255);
            const int input = qMin<int>(wordAt(bytes, starts[k] + 2 * i + 1), 255);
            points.insert(input, output);
        }
        channels[k].points = points;
    }
    return true;
}

bool Curve::loadFile(const QString& path)
{
    // The path comes from documents, brush texts and settings: a device, a FIFO or a huge file
    // must not block or exhaust the reader.
    const QByteArray bytes = RegularFile::read(path, maxFileSize, false);
    // This path keeps the present channel count, whereas loadAcv also brings it to four.
    if (bytes.isNull()) {
        reset();
        return false;
    }
    return loadAcv(bytes);
}

QByteArray Curve::toAcv() const
{
    QByteArray bytes;
    // First the version, then the curve count, in the places where loadAcv checks them.
    appendWord(&bytes, 4);
    appendWord(&bytes, 4);
    // Always four curves: missing channels, and channels too short to be read back, are written
    // as the straight line they act as.
    for (int k = 0; k < 4; ++k) {
        const Channel* c = channel(k);
        const QMap<int, int>& points =
            c && c->points.size() >= 2 ? c->points : defaultChannelPoints();
        appendWord(&bytes, points.size());
        for (auto it = points.constBegin(); it != points.constEnd(); ++it) {
            appendWord(&bytes, it.value());
            appendWord(&bytes, it.key());
        }
    }
    return bytes;
}

bool Curve::saveFile(const QString& path, QString* error) const
{
    // Written aside, synced and renamed over, so a failed save leaves the old preset whole.
    return FS::writeFileAtomically(path, toAcv(), error);
}

QVariant Curve::toVariant() const
{
    QVariantList texts;
    for (const Channel& c : channels)
        texts << c.toText();
    QVariantMap map;
    map.insert(QStringLiteral("n"), channels.size());
    map.insert(QStringLiteral("c"), texts);
    return map;
}

// What is left after bad input depends on how far reading got: n outside 0..4 keeps the present
// channels, reset, while a wrong number of texts leaves n straight channels. A missing n reads as
// 0 and leaves no channels.
void Curve::fromVariant(const QVariant& value)
{
    reset();
    const QVariantMap map = value.toMap();
    const int n = map.value(QStringLiteral("n")).toInt();
    if (n < 0 || n > 4)
        return;
    setChannelCount(n);
    const QVariantList texts = map.value(QStringLiteral("c")).toList();
    if (texts.size() != n)
        return;
    for (int i = 0; i < n; ++i)
        channels[i].fromVariant(texts.at(i));
}

Lut Curve::toLut(double strength) const
{
    uchar tables[4][256];
    bool has[4] = {false, false, false, false};
    for (int k = 0; k < 4 && k < channels.size(); ++k) {
        // Channels with the same points (untouched ones share theirs) have the same table.
        int same = 0;
        // Stops at k when no earlier channel has equal points, so the spline runs once for each
        // distinct set.
        while (same < k && channels.at(same).points != channels.at(k).points)
            ++same;
        if (same < k) {
            has[k] = has[same];
            if (has[k])
                std::copy(tables[same], tables[same] + 256, tables[k]);
        } else {
            has[k] = channelTable(channels.at(k), strength, tables[k]);
        }
    }
    // With no colour table the master serves all three colours directly; with no table at all the
    // result is a default Lut.
    if (!has[1] && !has[2] && !has[3])
        return has[0] ? Lut(tables[0], tables[0], tables[0]) : Lut();
    uchar out[3][256];
    for (int c = 0; c < 3; ++c) {
        const uchar* colour = has[c + 1] ? tables[c + 1] : identityTable();
        // The colour's result is looked up in the master: if red takes 100 to 120 and the master
        // takes 120 to 140, red 100 ends at 140.
        if (has[0])
            mapTable(colour, tables[0], out[c]);
        else
            std::copy(colour, colour + 256, out[c]);
    }
    return Lut(out[0], out[1], out[2]);
}

int Curve::registerMetaType()
{
    static int id = 0;
    static std::once_flag once;
    // Qt refuses a second converter for the same pair of types, so registration must run once even
    // when several threads call this. Later callers just read the id.
    std::call_once(once, [] {
        id = qRegisterMetaType<Curve>("Curve");
        QMetaType::registerConverter<Curve, QVariantMap>([](const Curve& c) { return c.toVariant().toMap(); });
        QMetaType::registerConverter<QVariantMap, Curve>([](const QVariantMap& map) {
            Curve c;
            c.fromVariant(map);
            return c;
        });
    });
    return id;
}
