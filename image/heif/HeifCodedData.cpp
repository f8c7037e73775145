#include "image/heif/HeifCodedData.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QSize>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <tuple>

namespace HEIF {

namespace {

// A meta box larger than this is not read (a real one holds a few kilobytes, a grid's
// references a few hundred more).
constexpr qint64 MaxMetaBytes = qint64(64) << 20;

struct Extent {
    int method = 0; // 0 the file, 1 the meta box's idat
    quint64 offset = 0, length = 0;
};

// Reads big-endian fields from a box's payload; reading past its end sets failed.
class Fields {
public:
    Fields(const QByteArray& bytes, int from, int to) : m_bytes(bytes), m_at(from), m_end(to) {}
    quint64 take(int size)
    {
        if (size == 0)
            return 0;
        if (size < 0 || m_at + size > m_end) {
            m_failed = true;
            m_at = m_end;
            return 0;
        }
        quint64 value = 0;
        for (int k = 0; k < size; ++k)
            value = value << 8 | uchar(m_bytes[m_at + k]);
        m_at += size;
        return value;
    }
    void skip(int size)
    {
        if (size < 0 || m_at + size > m_end) {
            m_failed = true;
            m_at = m_end;
            return;
        }
        m_at += size;
    }
    QByteArray fourcc()
    {
        if (m_at + 4 > m_end) {
            m_failed = true;
            return QByteArray();
        }
        m_at += 4;
        return m_bytes.mid(m_at - 4, 4);
    }
    bool failed() const { return m_failed; }
    int at() const { return m_at; }
    int end() const { return m_end; }

private:
    const QByteArray& m_bytes;
    int m_at, m_end;
    bool m_failed = false;
};

struct Box {
    QByteArray type;
    int body = 0, end = 0;
};

// The boxes from..to of bytes; stops at the first one that runs past to.
QVector<Box> boxes(const QByteArray& bytes, int from, int to)
{
    QVector<Box> out;
    int at = from;
    while (at + 8 <= to) {
        quint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
        int header = 8;
        if (size == 1) {
            if (at + 16 > to)
                break;
            size = qFromBigEndian<quint64>(bytes.constData() + at + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        if (size < quint64(header) || size > quint64(to - at))
            break;
        out.push_back({bytes.mid(at + 4, 4), at + header, at + int(size)});
        at += int(size);
    }
    return out;
}

struct Items {
    QHash<quint32, QSize> extentsStated; // ispe of each item
    // The sizes its coded stream codes: its hvcC's, whole and cropped; an AV1 item's, from the
    // sequence header and first frame header of its av1C or of its data.
    QHash<quint32, QVector<QSize>> codedSizes;
    QHash<quint32, QByteArray> av1Configs; // the configuration OBUs of an item's av1C
    QHash<quint32, QVector<Extent>> extents;
    QHash<quint32, QVector<quint32>> derived; // dimg references
    QHash<quint32, QVector<quint32>> auxiliary; // auxl references, from the picture to its alpha and depth
    QHash<quint32, QByteArray> types;
    quint64 idatSize = 0;
    int idatBody = 0; // where the idat box's payload begins in the meta box
};

bool readIloc(const QByteArray& b, const Box& box, Items* items)
{
    Fields f(b, box.body, box.end);
    const int version = int(f.take(1));
    f.take(3);
    const int sizes = int(f.take(1)), more = int(f.take(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = version == 1 || version == 2 ? more & 15 : 0;
    if (version > 2)
        return false;
    const quint64 count = f.take(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count && !f.failed(); ++i) {
        const quint32 id = quint32(f.take(version < 2 ? 2 : 4));
        const int method = version == 1 || version == 2 ? int(f.take(2) & 15) : 0;
        f.take(2); // data reference index
        const quint64 base = f.take(baseSize);
        const quint64 extents = f.take(2);
        QVector<Extent>& list = items->extents[id];
        for (quint64 e = 0; e < extents && !f.failed(); ++e) {
            f.take(indexSize);
            Extent x;
            x.method = method;
            x.offset = base + f.take(offsetSize);
            x.length = f.take(lengthSize);
            list.push_back(x);
        }
    }
    return !f.failed();
}

void readIref(const QByteArray& b, const Box& box, Items* items)
{
    Fields head(b, box.body, box.end);
    const int version = int(head.take(1));
    head.take(3);
    const int idSize = version == 0 ? 2 : 4;
    for (const Box& ref : boxes(b, head.at(), box.end)) {
        const bool derived = ref.type == "dimg";
        if (!derived && ref.type != "auxl")
            continue;
        Fields f(b, ref.body, ref.end);
        const quint32 from = quint32(f.take(idSize));
        const quint64 count = f.take(2);
        for (quint64 k = 0; k < count && !f.failed(); ++k) {
            const quint32 to = quint32(f.take(idSize));
            if (f.failed())
                break;
            if (derived)
                items->derived[from].push_back(to);
            else
                items->auxiliary[to].push_back(from);
        }
    }
}

void readIinf(const QByteArray& b, const Box& box, Items* items)
{
    Fields head(b, box.body, box.end);
    const int version = int(head.take(1));
    head.take(3);
    head.take(version == 0 ? 2 : 4);
    for (const Box& entry : boxes(b, head.at(), box.end)) {
        if (entry.type != "infe")
            continue;
        Fields f(b, entry.body, entry.end);
        const int v = int(f.take(1));
        f.take(3);
        if (v < 2)
            continue;
        const quint32 id = quint32(f.take(v == 2 ? 2 : 4));
        f.take(2); // protection index
        const QByteArray type = f.fourcc();
        if (!f.failed())
            items->types.insert(id, type);
    }
}

// Reads an HEVC parameter set's bits, its emulation prevention bytes taken out.
class NalBits {
public:
    explicit NalBits(const QByteArray& nal)
    {
        int zeros = 0;
        for (const char c : nal) {
            if (zeros >= 2 && uchar(c) == 3) {
                zeros = 0;
                continue;
            }
            zeros = c == 0 ? zeros + 1 : 0;
            m_bytes.append(c);
        }
    }
    quint32 bits(int n)
    {
        quint32 value = 0;
        for (int k = 0; k < n; ++k) {
            if (m_at >= qint64(m_bytes.size()) * 8) {
                m_failed = true;
                return 0;
            }
            value = value << 1 | ((uchar(m_bytes[int(m_at >> 3)]) >> (7 - (m_at & 7))) & 1);
            ++m_at;
        }
        return value;
    }
    void skip(int n)
    {
        m_at += n;
        if (m_at > qint64(m_bytes.size()) * 8)
            m_failed = true;
    }
    // An unsigned exponential Golomb code.
    quint32 ue()
    {
        int zeros = 0;
        while (!m_failed && bits(1) == 0) {
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        return zeros == 0 ? 0 : (quint32(1) << zeros) - 1 + bits(zeros);
    }
    bool failed() const { return m_failed; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
    bool m_failed = false;
};

// The picture sizes an HEVC sequence parameter set codes: its luma samples, and those within its
// conformance window. Empty when it cannot be read.
QVector<QSize> spsSizes(const QByteArray& nal)
{
    NalBits b(nal);
    b.skip(16); // the NAL unit header
    b.skip(4);  // sps_video_parameter_set_id
    const int subLayers = int(b.bits(3));
    b.skip(1);
    b.skip(96); // the general profile, tier and level
    bool profile[8] = {}, level[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profile[i] = b.bits(1);
        level[i] = b.bits(1);
    }
    if (subLayers > 0)
        b.skip(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i)
        b.skip((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
    b.ue(); // sps_seq_parameter_set_id
    const quint32 chroma = b.ue();
    const bool separate = chroma == 3 && b.bits(1);
    const quint64 w = b.ue(), h = b.ue();
    quint64 left = 0, right = 0, top = 0, bottom = 0;
    if (b.bits(1)) {
        left = b.ue();
        right = b.ue();
        top = b.ue();
        bottom = b.ue();
    }
    if (b.failed() || chroma > 3 || w == 0 || h == 0 || w > INT_MAX || h > INT_MAX)
        return {};
    const quint64 subW = !separate && (chroma == 1 || chroma == 2) ? 2 : 1, subH = !separate && chroma == 1 ? 2 : 1;
    QVector<QSize> sizes{QSize(int(w), int(h))};
    const quint64 cutW = subW * (left + right), cutH = subH * (top + bottom);
    if (cutW < w && cutH < h)
        sizes.push_back(QSize(int(w - cutW), int(h - cutH)));
    return sizes;
}

// The sizes the first sequence parameter set of an hvcC box codes.
QVector<QSize> hvccSizes(const QByteArray& b, const Box& box)
{
    Fields f(b, box.body, box.end);
    f.take(22);
    const quint64 arrays = f.take(1);
    for (quint64 a = 0; a < arrays && !f.failed(); ++a) {
        const int type = int(f.take(1) & 0x3F);
        const quint64 count = f.take(2);
        for (quint64 n = 0; n < count && !f.failed(); ++n) {
            const int length = int(f.take(2));
            if (f.failed() || f.at() + length > f.end())
                return {};
            if (type == 33)
                return spsSizes(b.mid(f.at(), length));
            f.skip(length);
        }
    }
    return {};
}

// Reads an AV1 bit stream's fields, most significant bit first.
class Av1Bits {
public:
    Av1Bits(const QByteArray& bytes, int from, int to) : m_bytes(bytes), m_at(qint64(from) * 8), m_end(qint64(to) * 8) {}
    quint32 f(int n)
    {
        quint32 value = 0;
        for (int k = 0; k < n; ++k) {
            if (m_at >= m_end) {
                m_failed = true;
                return 0;
            }
            value = value << 1 | ((uchar(m_bytes[int(m_at >> 3)]) >> (7 - (m_at & 7))) & 1);
            ++m_at;
        }
        return value;
    }
    // A variable length code of the timing info.
    void uvlc()
    {
        int zeros = 0;
        while (!m_failed && f(1) == 0) {
            if (++zeros >= 32) {
                m_failed = true;
                return;
            }
        }
        f(zeros);
    }
    bool failed() const { return m_failed; }

private:
    const QByteArray& m_bytes;
    qint64 m_at, m_end;
    bool m_failed = false;
};

// What an AV1 sequence header says that the size of a frame depends on.
struct Av1Sequence {
    bool read = false;
    bool reduced = false; // reduced_still_picture_header
    int widthBits = 0, heightBits = 0;
    quint32 maxWidth = 0, maxHeight = 0;
    bool frameIds = false;
    int idBits = 0;
    bool decoderModel = false, equalInterval = false;
    int presentationBits = 0, removalBits = 0;
    int points = 0;
    quint32 pointIdc[32] = {};
    bool pointModel[32] = {};
    int screenTools = 0, integerMv = 0; // 2: chosen in each frame
    int orderHintBits = 0;
    bool superres = false;
};

Av1Sequence av1Sequence(const QByteArray& b, int from, int to)
{
    Av1Sequence s;
    Av1Bits r(b, from, to);
    r.f(3); // seq_profile
    r.f(1); // still_picture
    s.reduced = r.f(1);
    int delayBits = 0;
    if (s.reduced) {
        r.f(5); // seq_level_idx
        s.points = 1;
    } else {
        if (r.f(1)) { // timing_info_present_flag
            r.f(32);
            r.f(32);
            s.equalInterval = r.f(1);
            if (s.equalInterval)
                r.uvlc();
            s.decoderModel = r.f(1);
            if (s.decoderModel) {
                delayBits = int(r.f(5)) + 1;
                r.f(32);
                s.removalBits = int(r.f(5)) + 1;
                s.presentationBits = int(r.f(5)) + 1;
            }
        }
        const bool displayDelay = r.f(1);
        s.points = int(r.f(5)) + 1;
        for (int i = 0; i < s.points && !r.failed(); ++i) {
            s.pointIdc[i] = r.f(12);
            if (r.f(5) > 7) // seq_level_idx, then seq_tier
                r.f(1);
            if (s.decoderModel) {
                s.pointModel[i] = r.f(1);
                if (s.pointModel[i]) {
                    r.f(delayBits);
                    r.f(delayBits);
                    r.f(1);
                }
            }
            if (displayDelay && r.f(1))
                r.f(4);
        }
    }
    s.widthBits = int(r.f(4)) + 1;
    s.heightBits = int(r.f(4)) + 1;
    s.maxWidth = r.f(s.widthBits) + 1;
    s.maxHeight = r.f(s.heightBits) + 1;
    s.frameIds = !s.reduced && r.f(1);
    if (s.frameIds) {
        const int delta = int(r.f(4)) + 2;
        s.idBits = delta + int(r.f(3)) + 1;
    }
    r.f(3); // 128 x 128 superblocks, filter intra, intra edge filter
    if (s.reduced) {
        s.screenTools = 2;
        s.integerMv = 2;
    } else {
        r.f(4); // interintra, masked compound, warped motion, dual filter
        const bool orderHint = r.f(1);
        if (orderHint)
            r.f(2);
        s.screenTools = r.f(1) ? 2 : int(r.f(1));
        s.integerMv = s.screenTools > 0 ? (r.f(1) ? 2 : int(r.f(1))) : 2;
        if (orderHint)
            s.orderHintBits = int(r.f(3)) + 1;
    }
    s.superres = r.f(1);
    s.read = !r.failed() && s.maxWidth <= INT_MAX && s.maxHeight <= INT_MAX;
    return s;
}

// The size of the frame a frame header codes (its upscaled width, as the decoders give it), or
// an invalid one where it cannot be told (a frame shown from before, an inter frame, a header
// cut short).
QSize av1FrameSize(const QByteArray& b, int from, int to, const Av1Sequence& s, int temporalId, int spatialId)
{
    Av1Bits r(b, from, to);
    int type = 0; // KEY_FRAME
    bool shown = true, resilient = true;
    if (!s.reduced) {
        if (r.f(1)) // show_existing_frame
            return QSize();
        type = int(r.f(2));
        shown = r.f(1);
        if (shown && s.decoderModel && !s.equalInterval)
            r.f(s.presentationBits);
        if (!shown)
            r.f(1); // showable_frame
        resilient = type == 3 || (type == 0 && shown) ? true : bool(r.f(1));
    }
    const bool intra = type == 0 || type == 2;
    if (!intra)
        return QSize();
    r.f(1); // disable_cdf_update
    const int screenTools = s.screenTools == 2 ? int(r.f(1)) : s.screenTools;
    if (screenTools && s.integerMv == 2)
        r.f(1); // force_integer_mv
    if (s.frameIds)
        r.f(s.idBits);
    const bool overridden = !s.reduced && r.f(1);
    r.f(s.orderHintBits);
    if (s.decoderModel && r.f(1)) { // buffer_removal_time_present_flag
        for (int op = 0; op < s.points; ++op) {
            if (!s.pointModel[op])
                continue;
            const quint32 idc = s.pointIdc[op];
            if (idc == 0 || (((idc >> temporalId) & 1) && ((idc >> (spatialId + 8)) & 1)))
                r.f(s.removalBits);
        }
    }
    const quint32 refresh = type == 0 && shown ? 0xFF : r.f(8);
    if (refresh != 0xFF && resilient && s.orderHintBits > 0) {
        for (int i = 0; i < 8; ++i)
            r.f(s.orderHintBits);
    }
    const quint32 w = overridden ? r.f(s.widthBits) + 1 : s.maxWidth;
    const quint32 h = overridden ? r.f(s.heightBits) + 1 : s.maxHeight;
    if (r.failed() || w > INT_MAX || h > INT_MAX)
        return QSize();
    return QSize(int(w), int(h));
}

// The size the AV1 OBUs code: their sequence header's largest frame, or the first frame's own
// size where its header follows. Empty when there is no sequence header.
QVector<QSize> av1Sizes(const QByteArray& b)
{
    Av1Sequence sequence;
    int at = 0;
    while (at < b.size()) {
        const int header = uchar(b[at]);
        const int type = (header >> 3) & 15;
        const bool extension = header & 4, sized = header & 2;
        int temporalId = 0, spatialId = 0;
        int body = at + 1;
        if (extension) {
            if (body >= b.size())
                break;
            temporalId = uchar(b[body]) >> 5;
            spatialId = (uchar(b[body]) >> 3) & 3;
            ++body;
        }
        quint64 size = quint64(b.size() - body);
        if (sized) {
            size = 0;
            for (int k = 0; k < 8; ++k) {
                if (body >= b.size())
                    return sequence.read ? QVector<QSize>{QSize(int(sequence.maxWidth), int(sequence.maxHeight))} : QVector<QSize>();
                const int byte = uchar(b[body++]);
                size |= quint64(byte & 0x7F) << (7 * k);
                if (!(byte & 0x80))
                    break;
            }
        }
        const int end = int(qMin<quint64>(size, quint64(b.size() - body))) + body;
        if (type == 1) {
            sequence = av1Sequence(b, body, end);
            if (!sequence.read)
                return {};
        } else if ((type == 3 || type == 6) && sequence.read) {
            const QSize frame = av1FrameSize(b, body, end, sequence, temporalId, spatialId);
            if (frame.isValid())
                return {frame};
            break;
        }
        if (size > quint64(b.size() - body))
            break;
        at = end;
    }
    if (!sequence.read)
        return {};
    return {QSize(int(sequence.maxWidth), int(sequence.maxHeight))};
}

// The item properties: each item's ispe and the sizes its hvcC codes.
void readIprp(const QByteArray& b, const Box& box, Items* items)
{
    QVector<Box> properties;
    for (const Box& inner : boxes(b, box.body, box.end)) {
        if (inner.type == "ipco")
            properties = boxes(b, inner.body, inner.end);
    }
    for (const Box& inner : boxes(b, box.body, box.end)) {
        if (inner.type != "ipma")
            continue;
        Fields f(b, inner.body, inner.end);
        const int version = int(f.take(1));
        const int flags = int(f.take(3));
        const quint64 count = f.take(4);
        for (quint64 i = 0; i < count && !f.failed(); ++i) {
            const quint32 id = quint32(f.take(version < 1 ? 2 : 4));
            const int associations = int(f.take(1));
            for (int k = 0; k < associations && !f.failed(); ++k) {
                const int index = int((flags & 1) ? f.take(2) & 0x7FFF : f.take(1) & 0x7F);
                if (index < 1 || index > properties.size())
                    continue;
                const Box& property = properties[index - 1];
                if (property.type == "ispe") {
                    Fields e(b, property.body, property.end);
                    e.take(4);
                    const quint64 w = e.take(4), h = e.take(4);
                    if (!e.failed() && w <= INT_MAX && h <= INT_MAX)
                        items->extentsStated.insert(id, QSize(int(w), int(h)));
                } else if (property.type == "hvcC") {
                    items->codedSizes.insert(id, hvccSizes(b, property));
                } else if (property.type == "av1C" && property.end - property.body > 4) {
                    items->av1Configs.insert(id, b.mid(property.body + 4, property.end - property.body - 4));
                }
            }
        }
    }
}

// Whether the coded item states in its ispe a size its stream does not code. An item without
// either (another coding, a stream that cannot be read) is taken at its word.
bool disagrees(const Items& items, quint32 item)
{
    const auto stated = items.extentsStated.constFind(item);
    const auto coded = items.codedSizes.constFind(item);
    if (stated == items.extentsStated.constEnd() || coded == items.codedSizes.constEnd() || coded->isEmpty())
        return false;
    return !coded->contains(*stated);
}

// Adds the extents of item and of what it derives from to out; tiles counts grid references.
void collect(const Items& items, quint32 item, int depth, QSet<quint32>* visited, QVector<Extent>* out,
             quint64* tiles, bool* sizeDisagrees)
{
    if (depth > 8)
        return;
    const QByteArray type = items.types.value(item);
    const bool derivedItem = type == "grid" || type == "iovl" || type == "iden";
    if (derivedItem) {
        const QVector<quint32> from = items.derived.value(item);
        if (type == "grid")
            *tiles += quint64(from.size());
        // Each distinct item is followed once, however often the grid names it.
        for (quint32 id : from) {
            if (!visited->contains(id)) {
                visited->insert(id);
                collect(items, id, depth + 1, visited, out, tiles, sizeDisagrees);
            }
        }
        return;
    }
    *out += items.extents.value(item);
    if (disagrees(items, item))
        *sizeDisagrees = true;
}

// The bytes of the union of the extents' ranges: extents that overlap (the same tile named twice,
// or shifted by a byte) count their bytes once. Only what lies in the file (or its idat)
// counts; a length of 0 reaches the end.
quint64 distinctBytes(const QVector<Extent>& extents, const Items& items, quint64 fileSize)
{
    QVector<Extent> ranges;
    for (Extent e : extents) {
        const quint64 limit = e.method == 1 ? items.idatSize : e.method == 0 ? fileSize : 0;
        if (e.offset >= limit)
            continue;
        const quint64 rest = limit - e.offset;
        e.length = e.length == 0 ? rest : qMin(e.length, rest);
        ranges.push_back(e);
    }
    std::sort(ranges.begin(), ranges.end(), [](const Extent& a, const Extent& b) {
        return std::tie(a.method, a.offset) < std::tie(b.method, b.offset);
    });
    quint64 bytes = 0;
    int method = -1;
    quint64 reached = 0;
    for (const Extent& e : ranges) {
        if (e.method != method) {
            method = e.method;
            reached = 0;
        }
        const quint64 end = e.offset + e.length;
        if (end > reached) {
            bytes += end - qMax(reached, e.offset);
            reached = end;
        }
    }
    return bytes;
}

quint64 addCapped(quint64 a, quint64 b)
{
    return a > ~quint64(0) - b ? ~quint64(0) : a + b;
}

// What a decode of item reads: the distinct bytes of its own extents, and those of each item it
// derives from or that is its auxiliary picture, as often as it names them (libheif reads a
// tile again for each place of the grid that names it). known holds the items counted, and
// those being counted as none, so that a loop of references is walked once.
quint64 readBytes(const Items& items, quint32 item, int depth, quint64 fileSize, QHash<quint32, quint64>* known)
{
    if (depth > 8)
        return 0;
    const auto found = known->constFind(item);
    if (found != known->constEnd())
        return found.value();
    known->insert(item, 0);
    quint64 total = distinctBytes(items.extents.value(item), items, fileSize);
    const QByteArray type = items.types.value(item);
    if (type == "grid" || type == "iovl" || type == "iden") {
        for (quint32 id : items.derived.value(item))
            total = addCapped(total, readBytes(items, id, depth + 1, fileSize, known));
    }
    for (quint32 id : items.auxiliary.value(item))
        total = addCapped(total, readBytes(items, id, depth + 1, fileSize, known));
    known->insert(item, total);
    return total;
}

// The first bytes of an item's data (at most limit), read from its extents in order.
QByteArray itemHead(QIODevice* device, const QByteArray& meta, qint64 fileSize, const Items& items, quint32 item,
                    int limit)
{
    QByteArray head;
    for (const Extent& e : items.extents.value(item)) {
        if (head.size() >= limit)
            break;
        const quint64 wanted = quint64(limit - head.size());
        const quint64 length = e.length == 0 ? wanted : qMin(e.length, wanted);
        const int before = head.size();
        if (e.method == 1) {
            if (e.offset >= items.idatSize)
                break;
            head += meta.mid(items.idatBody + int(e.offset), int(qMin<quint64>(length, items.idatSize - e.offset)));
        } else if (e.method == 0 && e.offset < quint64(fileSize) && device->seek(qint64(e.offset))) {
            head += device->read(qint64(qMin<quint64>(length, quint64(fileSize) - e.offset)));
        } else {
            break;
        }
        if (e.length == 0 || quint64(head.size() - before) < length)
            break;
    }
    return head;
}

// The sizes each AV1 item's stream codes: from the configuration OBUs of its av1C, or from the
// OBUs its data begins with (the sequence header, then the first frame's header: a few dozen
// bytes, as libavif and libheif write them). The device's position is the caller's to keep.
void av1CodedSizes(QIODevice* device, const QByteArray& meta, qint64 fileSize, Items* items)
{
    for (auto it = items->types.constBegin(); it != items->types.constEnd(); ++it) {
        if (it.value() != "av01" || !items->extentsStated.contains(it.key()))
            continue;
        // The frame header is in the data only: the data first, the configuration's sequence
        // header before it where the data has none of its own.
        const QByteArray head = itemHead(device, meta, fileSize, *items, it.key(), 4096);
        QVector<QSize> sizes = av1Sizes(head);
        if (sizes.isEmpty())
            sizes = av1Sizes(items->av1Configs.value(it.key()) + head);
        if (!sizes.isEmpty())
            items->codedSizes.insert(it.key(), sizes);
    }
}

} // namespace

CodedData codedData(QIODevice* device, quint32 item)
{
    CodedData result;
    if (!device || device->isSequential())
        return result;
    const qint64 saved = device->pos();
    const qint64 fileSize = device->size();
    // The top-level boxes up to the meta box, by their headers.
    QByteArray meta;
    qint64 at = 0;
    while (at + 8 <= fileSize && device->seek(at)) {
        const QByteArray header = device->read(16);
        if (header.size() < 8)
            break;
        quint64 size = qFromBigEndian<quint32>(header.constData());
        qint64 headerSize = 8;
        if (size == 1 && header.size() == 16) {
            size = qFromBigEndian<quint64>(header.constData() + 8);
            headerSize = 16;
        } else if (size == 0) {
            size = quint64(fileSize - at);
        }
        if (size < quint64(headerSize) || size > quint64(fileSize - at))
            break;
        if (header.mid(4, 4) == "meta") {
            if (qint64(size) <= MaxMetaBytes && device->seek(at + headerSize))
                meta = device->read(qint64(size) - headerSize);
            break;
        }
        at += qint64(size);
    }
    device->seek(saved);
    if (meta.size() < 4)
        return result;
    Items items;
    bool located = false;
    for (const Box& box : boxes(meta, 4, meta.size())) {
        if (box.type == "iloc")
            located = readIloc(meta, box, &items);
        else if (box.type == "iref")
            readIref(meta, box, &items);
        else if (box.type == "iinf")
            readIinf(meta, box, &items);
        else if (box.type == "idat") {
            items.idatSize = quint64(box.end - box.body);
            items.idatBody = box.body;
        }
        else if (box.type == "iprp")
            readIprp(meta, box, &items);
    }
    if (!located)
        return result;
    av1CodedSizes(device, meta, fileSize, &items);
    device->seek(saved);
    QSet<quint32> visited{item};
    QVector<Extent> extents;
    collect(items, item, 0, &visited, &extents, &result.tiles, &result.sizeDisagrees);
    result.bytes = distinctBytes(extents, items, quint64(fileSize));
    QHash<quint32, quint64> known;
    result.reads = readBytes(items, item, 0, quint64(fileSize), &known);
    result.read = true;
    return result;
}

} // namespace HEIF
