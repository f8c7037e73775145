/*
 * Turns a decoded descriptor tree into gradient names and slider stops. A constructor binds
 * m_device to the file or to the in-memory buffer, parse() decodes from that device into m_list,
 * and count() and gradient() read only m_list, so they yield nothing until parse() has succeeded.
 * The tree is made of nested variant maps which the helpers unwrap by key; an absent key gives an
 * empty variant and so ends as a zero, an empty string or an empty list. The CMYK converter is one
 * atomic pointer shared by the whole process.
 */
#include "common/pickers/GrdParser.h"

#include "common/pickers/GrdDescriptor.h"
#include "common/fs/RegularFile.h"

#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cmath>

namespace CoGradientPolyEngine {

namespace {

std::atomic<GrdParser::CmykConverter> g_cmyk{nullptr};

// qRound of an outside double into lo..hi; not a number gives lo.
int roundInto(double v, int lo, int hi)
{
    // The negated test also catches NaN, which fails every comparison. Past both tests v lies
    // between lo and hi, so qRound cannot overflow an int.
    if (!(v >= lo))
        return lo;
    if (v >= hi)
        return hi;
    return qRound(v);
}

QVariant valueOf(const QVariantMap& properties, const char* key)
{
    // Each property is stored under its key as a type-and-value map, so a second lookup is needed
    // to reach the value itself.
    return properties.value(QLatin1String(key)).toMap().value(QStringLiteral("value"));
}

QVariantMap objectProperties(const QVariant& objc)
{
    return objc.toMap().value(QStringLiteral("property")).toMap();
}

void readPlace(const QVariantMap& q, SliderHandle* h)
{
    // The midpoint is kept within its range whatever a file says; as a double, since a file may
    // store it as a real number too, of any size.
    h->midpoint = roundInto(valueOf(q, "Mdpn").toDouble() - 50, -50, 50);
    // 4096 file units span the whole ramp, held here as 0 to 100: 1024 becomes 25.
    h->location = float(valueOf(q, "Lctn").toInt()) * 100.0f * (1.0f / 4096.0f);
}

SliderHandle readColorStop(const QVariantMap& q)
{
    SliderHandle h;
    readPlace(q, &h);
    const QVariant clr = valueOf(q, "Clr ");
    // The class code of the colour object selects the model; a model not handled below leaves the
    // handle's default colour.
    const QString model = clr.toMap().value(QStringLiteral("tname")).toString();
    const QVariantMap c = objectProperties(clr);
    auto number = [&](const char* key) { return valueOf(c, key).toDouble(); };
    if (model == QLatin1String("RGBC")) {
        h.color = QColor(roundInto(number("Rd  "), 0, 255), roundInto(number("Grn "), 0, 255),
                         roundInto(number("Bl  "), 0, 255), 255);
    } else if (model == QLatin1String("CMYC")) {
        // Ink amounts are percentages in the file and bytes for the converter: 50 gives 127.5,
        // rounded to 128.
        auto byte = [&](const char* key) { return roundInto(number(key) * 255.0 / 100.0, 0, 255); };
        int r = 0, g = 0, b = 0;
        GrdParser::cmykToRgb(byte("Cyn "), byte("Mgnt"), byte("Ylw "), byte("Blck"), &r, &g, &b);
        // An installed converter may return values outside a byte, which QColor would treat as an
        // invalid colour.
        h.color = QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255), 255);
    } else if (model == QLatin1String("HSBC")) {
        // Hue is passed on unscaled, unlike the two percentages below; the wide bounds just keep
        // an outside double within int.
        const int hue = roundInto(number("H   "), -1, 1 << 20);
        h.color = hsbToRgb(hue, roundInto(number("Strt") * 255.0 / 100.0, 0, 255),
                           roundInto(number("Brgh") * 255.0 / 100.0, 0, 255));
    }
    return h;
}

SliderHandle readOpacityStop(const QVariantMap& q)
{
    SliderHandle h;
    readPlace(q, &h);
    h.color = QColor(255, 255, 255, roundInto(valueOf(q, "Opct").toDouble() * 255.0 / 100.0, 0, 255));
    return h;
}

} // namespace

void GrdParser::setCmykConverter(CmykConverter converter)
{
    g_cmyk.store(converter);
}

void GrdParser::cmykToRgb(int c, int m, int y, int k, int* r, int* g, int* b)
{
    // The pointer is loaded once, so the test and the call use the same function even if another
    // thread swaps it in between.
    if (const CmykConverter convert = g_cmyk.load()) {
        convert(c, m, y, k, r, g, b);
        return;
    }
    *r = (255 - c) * (255 - k) / 255;
    *g = (255 - m) * (255 - k) / 255;
    *b = (255 - y) * (255 - k) / 255;
}

GrdParser::GrdParser(const QString& path, QObject* parent) : QObject(parent), m_file(path)
{
    // The stop lists travel in variants and signals from here on.
    registerMetaTypes();
    // The path may name anything: only a regular file is opened, never a FIFO or a device.
    if (!path.isEmpty())
        RegularFile::open(m_file, path, MaxFileBytes);
}

GrdParser::GrdParser(const QByteArray& bytes, QObject* parent) : QObject(parent), m_device(&m_buffer)
{
    registerMetaTypes();
    // The data has to be set before opening, because QBuffer ignores setData while it is open.
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
}

GrdParser::~GrdParser()
{
    if (m_file.isOpen())
        m_file.close();
}

bool GrdParser::parse()
{
    // The old list is dropped first, so after a failed parse count() is 0 instead of describing an
    // earlier result.
    m_list = QVariant();
    if (!m_device->isOpen() || !m_device->seek(32))
        return false;
    GrdReadState state;
    state.size = m_device->size();
    // The top key ("GrdL") and type ("VlLs") are not compared, as the header is not.
    StringT(state, 4).read(m_device);
    StringT(state, 4).read(m_device);
    const QVariant list = VlLsT(state).read(m_device);
    if (state.failed)
        return false;
    m_list = list;
    return true;
}

int GrdParser::count() const
{
    return m_list.toList().size();
}

bool GrdParser::gradient(int index, QString& name, vSliderHandle& colorStops, vSliderHandle& opacityStops) const
{
    const QVariantList list = m_list.toList();
    if (index < 0 || index >= list.size())
        return false;
    const QVariantMap element = list.at(index).toMap();
    // Every check on the element comes before the outputs are touched, so a false return leaves
    // the name and both lists as they were.
    const QVariantMap outer = element.value(QStringLiteral("value")).toMap();
    if (element.value(QStringLiteral("name")).toString() != QLatin1String("Objc")
        || outer.value(QStringLiteral("tname")).toString() != QLatin1String("Grdn"))
        return false;
    // The gradient sits one level down: the outer Grdn object wraps a "Grad" property that is
    // itself a Grdn object.
    const QVariant grad = valueOf(outer.value(QStringLiteral("property")).toMap(), "Grad");
    if (grad.toMap().value(QStringLiteral("tname")).toString() != QLatin1String("Grdn"))
        return false;
    const QVariantMap p = objectProperties(grad);
    name = valueOf(p, "Nm  ").toString();
    const QVariantList colors = valueOf(p, "Clrs").toList();
    for (const QVariant& stop : colors)
        colorStops.append(readColorStop(objectProperties(stop.toMap().value(QStringLiteral("value")))));
    const QVariantList opacities = valueOf(p, "Trns").toList();
    for (const QVariant& stop : opacities)
        opacityStops.append(readOpacityStop(objectProperties(stop.toMap().value(QStringLiteral("value")))));
    return true;
}

} // namespace CoGradientPolyEngine
