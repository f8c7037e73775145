/*
 * Serialises gradients into one byte array and hands it over as a whole for the file replacement.
 * save() writes the fixed header and the list length, then writeGradient() emits each item and
 * calls the stop writers, all through one Out that fixes byte order and number format. Nothing is
 * patched afterwards: every count is written ahead of its contents, so a count and the writes that
 * follow it must be changed together.
 */
#include "common/pickers/GrdWriter.h"

#include "common/pickers/CoGradientPolyEngine.h"

#include "common/fs/AtomicFile.h"

#include <QBuffer>
#include <QDataStream>

namespace CoGradientPolyEngine {

namespace {

class Out {
public:
    explicit Out(QIODevice* device) : m_stream(device)
    {
        // Doubles always take eight bytes and integers go high byte first; every number written
        // below relies on these two settings.
        m_stream.setByteOrder(QDataStream::BigEndian);
        m_stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    // QDataStream keeps its first error, so one check after the last write covers all of them.
    bool ok() const { return m_stream.status() == QDataStream::Ok; }
    // Exactly four bytes go out with no length, so shorter codes must be padded with spaces, as in
    // "Nm  ".
    void code(const char* c) { m_stream.writeRawData(c, 4); }
    void int32(qint32 v) { m_stream << v; }
    void int16(qint16 v) { m_stream << v; }
    void real(double v) { m_stream << v; }
    // Keys, class IDs and enumeration IDs: length 0, then the four-byte code.
    void id(const char* c)
    {
        int32(0);
        code(c);
    }
    void unicode(const QString& s)
    {
        // The count includes the closing zero unit: "Gradient" is written as 9, its 8 units and a
        // zero, and an empty name as 1 and a zero.
        int32(s.size() + 1);
        for (const QChar ch : s)
            m_stream << quint16(ch.unicode());
        m_stream << quint16(0);
    }
    // items must equal the number of key and value pairs written next, since a reader takes
    // exactly that many.
    void object(const QString& name, const char* cls, qint32 items)
    {
        code("Objc");
        unicode(name);
        id(cls);
        int32(items);
    }
    void place(const SliderHandle& h)
    {
        id("Lctn");
        code("long");
        // A location outside the ramp is written at its nearest end.
        const float location = qBound(0.0f, h.location, 100.0f);
        // The inverse of the parser's scaling: 25 becomes 1024. The midpoint below moves from
        // -50..50 to 0..100, so a centred one is stored as 50.
        int32(qRound(location * 4096.0f / 100.0f));
        id("Mdpn");
        code("long");
        int32(qBound(-50, h.midpoint, 50) + 50);
    }

private:
    QDataStream m_stream;
};

void writeColorStop(Out& out, const SliderHandle& h)
{
    // The four items are the colour, the type, and the location and midpoint that place() adds.
    out.object(QString(), "Clrt", 4);
    out.id("Clr ");
    out.object(QString(), "RGBC", 3);
    out.id("Rd  ");
    out.code("doub");
    out.real(h.color.red());
    out.id("Grn ");
    out.code("doub");
    out.real(h.color.green());
    out.id("Bl  ");
    out.code("doub");
    out.real(h.color.blue());
    out.id("Type");
    out.code("enum");
    // An enumeration value is two IDs, its type and then the chosen member.
    out.id("Clry");
    out.id("UsrS");
    out.place(h);
}

void writeOpacityStop(Out& out, const SliderHandle& h)
{
    out.object(QString(), "Trns", 3);
    out.id("Opct");
    out.code("UntF");
    out.code("#Prc");
    // Opacity is stored as a whole percentage, so nearby alphas merge: 127 and 128 both become 50,
    // which the parser reads back as 128.
    out.real(double(qRound(h.color.alpha() * 100 / 255.0)));
    out.place(h);
}

void writeGradient(Out& out, const GradientItem& item)
{
    out.object(QStringLiteral("Gradient"), "Grdn", 1);
    out.id("Grad");
    // The five items are Nm, GrdF, Intr, Clrs and Trns.
    out.object(QStringLiteral("Gradient"), "Grdn", 5);
    out.id("Nm  ");
    out.code("TEXT");
    out.unicode(item.name);
    out.id("GrdF");
    out.code("enum");
    out.id("GrdF");
    out.id("CstS");
    out.id("Intr");
    out.code("doub");
    out.real(4096.0);
    out.id("Clrs");
    out.code("VlLs");
    out.int32(item.colorStops.size());
    for (const SliderHandle& h : item.colorStops)
        writeColorStop(out, h);
    out.id("Trns");
    out.code("VlLs");
    out.int32(item.opacityStops.size());
    for (const SliderHandle& h : item.opacityStops)
        writeOpacityStop(out, h);
}

} // namespace

GrdWriter::GrdWriter(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    registerMetaTypes();
}

GrdWriter::~GrdWriter() = default;

bool GrdWriter::save(const QVariantMap& params, QString* error)
{
    // A missing or differently typed "save" entry gives an empty list, and a file with no
    // gradients is still written.
    const QList<GradientItem> items = params.value(QStringLiteral("save")).value<QList<GradientItem>>();
    // Made whole in memory, then written through the one road that replaces files.
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    Out out(&file);
    // Header: signature, version 5, descriptor version 16, an empty name, class "null", one item
    // whose key ("GrdL") follows as a code.
    out.code("8BGR");
    out.int16(5);
    out.int32(16);
    out.int32(1);
    out.int16(0);
    out.id("null");
    out.int32(1);
    out.int32(0);
    // The header up to here is 32 bytes, the offset GrdParser::parse() seeks to; a change in its
    // length breaks reading back.
    out.code("GrdL");
    out.code("VlLs");
    out.int32(items.size());
    for (const GradientItem& item : items)
        writeGradient(out, item);
    if (!out.ok())
        return false;
    file.close();
    return FS::AtomicFile::writeWhole(m_path, bytes, QStringLiteral("export"), error);
}

} // namespace CoGradientPolyEngine
