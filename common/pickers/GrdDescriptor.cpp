/*
 * Decodes a tree of type-tagged, big-endian values from a QIODevice into nested QVariants.
 * Discriptor reads a four-byte type code and hands over to the matching reader; ObjcT and VlLsT
 * call Discriptor again for their contents, which makes the decoding recursive. The readers share
 * one GrdReadState holding the size limit, the nesting depth and a failed flag. Once that flag is
 * set, take refuses further reads and the calls unwind with invalid QVariants, so a partly decoded
 * tree is not returned.
 */
#include "common/pickers/GrdDescriptor.h"

#include <QIODevice>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>

#include <cstring>

namespace CoGradientPolyEngine {

namespace {

// Counts nesting for the life of one Objc or VlLs value.
class DepthGuard {
public:
    // The destructor undoes the count on every return path, so siblings do not add up and only
    // real nesting counts. A depth equal to kMaxDepth is still accepted.
    explicit DepthGuard(GrdReadState& state) : m_state(state) { ++m_state.depth; }
    ~DepthGuard() { --m_state.depth; }
    bool tooDeep() const { return m_state.depth > GrdReadState::kMaxDepth; }

private:
    GrdReadState& m_state;
};

} // namespace

BaseT::~BaseT() = default;

QVariant BaseT::fail()
{
    m_state.failed = true;
    return QVariant();
}

// A negative m_state.size means no limit was given, and the device's own size is used. A position
// past the end gives 0, not a negative count.
qint64 BaseT::remaining(QIODevice* device) const
{
    return qMax<qint64>(0, (m_state.size >= 0 ? m_state.size : device->size()) - device->pos());
}

// The single point where bytes leave the device. A short read counts as a failure, and bytes
// already consumed are not put back.
bool BaseT::take(QIODevice* device, char* to, qint64 n)
{
    if (m_state.failed || n < 0 || n > remaining(device) || device->read(to, n) != n) {
        m_state.failed = true;
        return false;
    }
    return true;
}

bool BaseT::readInt32(QIODevice* device, qint32* value)
{
    char b[4];
    if (!take(device, b, 4))
        return false;
    *value = qFromBigEndian<qint32>(b);
    return true;
}

bool BaseT::readDouble(QIODevice* device, double* value)
{
    char b[8];
    if (!take(device, b, 8))
        return false;
    const quint64 bits = qFromBigEndian<quint64>(b);
    // Copies the bit pattern once it is in host order; converting the integer by value would give
    // a different number.
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

// A length of 0 stands for a four-byte code, while any other length is taken as it is. An empty
// result can also mean failure, so callers check failed().
QString BaseT::readId(QIODevice* device)
{
    qint32 length = 0;
    if (!readInt32(device, &length))
        return QString();
    return StringT(m_state, length == 0 ? 4 : length).read(device).toString();
}

QVariant StringT::read(QIODevice* device)
{
    // Checked before the buffer is made, so a damaged length cannot cause a huge allocation.
    if (m_length < 0 || m_length > remaining(device))
        return fail();
    // Type codes and keys are a few bytes: those need no buffer of their own.
    char small[64];
    QByteArray large;
    char* to = small;
    if (m_length > qint64(sizeof small)) {
        large = QByteArray(int(m_length), Qt::Uninitialized);
        to = large.data();
    }
    if (!take(device, to, m_length))
        return QVariant();
    // The text ends at the first zero byte, but all m_length bytes have been consumed, so the next
    // read starts in the right place.
    const void* zero = std::memchr(to, 0, size_t(m_length));
    return QString::fromUtf8(to, zero ? int(static_cast<const char*>(zero) - to) : int(m_length));
}

QVariant UnicodeT::read(QIODevice* device)
{
    // m_count is in 16-bit units; dividing the remaining bytes avoids an overflow from doubling
    // the count.
    if (m_count < 0 || m_count > remaining(device) / 2)
        return fail();
    QByteArray bytes(int(m_count * 2), Qt::Uninitialized);
    if (!take(device, bytes.data(), bytes.size()))
        return QVariant();
    QString text(int(m_count), Qt::Uninitialized);
    for (int i = 0; i < m_count; ++i)
        text[i] = QChar(qFromBigEndian<quint16>(bytes.constData() + 2 * i));
    // Drops the terminator: the units A, B, 0 give "AB". The cut is at the last NUL, so an earlier
    // one stays in the text.
    const int nul = text.lastIndexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QVariant ObjcT::read(QIODevice* device)
{
    DepthGuard guard(m_state);
    if (guard.tooDeep())
        return fail();
    // The length of the name in 16-bit units; the number of properties comes later, after the
    // class id.
    qint32 count = 0;
    if (!readInt32(device, &count))
        return QVariant();
    QVariantMap out;
    out.insert(QStringLiteral("name"), UnicodeT(m_state, count).read(device).toString());
    out.insert(QStringLiteral("tname"), readId(device));
    qint32 items = 0;
    // Every item takes at least a key length and a type code.
    if (!readInt32(device, &items) || items < 0 || items > remaining(device) / 8)
        return fail();
    QVariantMap properties;
    for (qint32 i = 0; i < items && !failed(); ++i) {
        qint32 keyLength = 0;
        if (!readInt32(device, &keyLength))
            break;
        QString key;
        QVariant value;
        if (!KeyValueT(m_state, keyLength).readPair(device, &key, &value))
            break;
        // A repeated key replaces the earlier value, and the map is ordered by key, so the order
        // in the data is lost.
        properties.insert(key, value);
    }
    if (failed())
        return QVariant();
    out.insert(QStringLiteral("property"), properties);
    return out;
}

QVariant VlLsT::read(QIODevice* device)
{
    DepthGuard guard(m_state);
    if (guard.tooDeep())
        return fail();
    qint32 count = 0;
    // Every element takes at least its type code.
    if (!readInt32(device, &count) || count < 0 || count > remaining(device) / 4)
        return fail();
    QVariantList out;
    // Each element carries its own type code, so one list can mix types, and each entry is a name
    // and value map.
    for (qint32 i = 0; i < count && !failed(); ++i)
        out.append(Discriptor(m_state).read(device));
    return failed() ? QVariant() : QVariant(out);
}

QVariant DoubT::read(QIODevice* device)
{
    double v = 0;
    return readDouble(device, &v) ? QVariant(v) : QVariant();
}

QVariant UntFT::read(QIODevice* device)
{
    // The unit code is read only to move past it. If that fails, the shared flag makes readDouble
    // fail too.
    StringT(m_state, 4).read(device);
    double v = 0;
    return readDouble(device, &v) ? QVariant(v) : QVariant();
}

QVariant TextT::read(QIODevice* device)
{
    qint32 count = 0;
    if (!readInt32(device, &count))
        return QVariant();
    return UnicodeT(m_state, count).read(device);
}

QVariant EnumT::read(QIODevice* device)
{
    // The first id, the enum's type, is skipped; only the chosen value is returned.
    readId(device);
    const QString value = readId(device);
    return failed() ? QVariant() : QVariant(value);
}

QVariant LongT::read(QIODevice* device)
{
    qint32 v = 0;
    return readInt32(device, &v) ? QVariant(int(v)) : QVariant();
}

QVariant BoolT::read(QIODevice* device)
{
    char b = 0;
    // Returned as an int from 0 to 255, not as a bool.
    return take(device, &b, 1) ? QVariant(int(quint8(b))) : QVariant();
}

QVariant TdtdT::read(QIODevice* device)
{
    qint32 length = 0;
    if (!readInt32(device, &length) || length < 0 || length > remaining(device))
        return fail();
    QByteArray bytes(length, Qt::Uninitialized);
    return take(device, bytes.data(), length) ? QVariant(bytes) : QVariant();
}

// The key's length has already been read by the caller; only the key's bytes, the type code and
// the value are taken here. On failure *key may already be set.
bool KeyValueT::readPair(QIODevice* device, QString* key, QVariant* value)
{
    *key = StringT(m_state, m_keyLength == 0 ? 4 : m_keyLength).read(device).toString();
    if (failed())
        return false;
    *value = Discriptor(m_state).read(device);
    return !failed();
}

QVariant KeyValueT::read(QIODevice* device)
{
    QString key;
    QVariant pair;
    if (!readPair(device, &key, &pair))
        return QVariant();
    return QVariantMap{{QStringLiteral("name"), key}, {QStringLiteral("value"), pair}};
}

// The bytes of "long" followed by 00 00 00 05 give a map with name "long" and value 5. Codes must
// match exactly, including case.
QVariant Discriptor::read(QIODevice* device)
{
    const QString type = StringT(m_state, 4).read(device).toString();
    if (failed())
        return QVariant();
    // Without a known type the value's length is unknown: the rest cannot be decoded.
    QVariant value;
    if (type == QLatin1String("Objc"))
        value = ObjcT(m_state).read(device);
    else if (type == QLatin1String("VlLs"))
        value = VlLsT(m_state).read(device);
    else if (type == QLatin1String("doub"))
        value = DoubT(m_state).read(device);
    else if (type == QLatin1String("UntF"))
        value = UntFT(m_state).read(device);
    else if (type == QLatin1String("TEXT"))
        value = TextT(m_state).read(device);
    else if (type == QLatin1String("enum"))
        value = EnumT(m_state).read(device);
    else if (type == QLatin1String("long"))
        value = LongT(m_state).read(device);
    else if (type == QLatin1String("bool"))
        value = BoolT(m_state).read(device);
    else if (type == QLatin1String("tdtd"))
        value = TdtdT(m_state).read(device);
    else
        return fail();
    if (failed())
        return QVariant();
    return QVariantMap{{QStringLiteral("name"), type}, {QStringLiteral("value"), value}};
}

} // namespace CoGradientPolyEngine
