/*
 * Assembles picture files and their metadata in memory as raw bytes. A Tiff object lays out
 * directories and their values, the segment and chunk helpers put length headers around payloads,
 * and jpegWith and pngWith splice the results into pictures that Qt has encoded. The usual path is
 * to fill Tiff's public lists, call build, wrap the result with exifSegment and hand it to
 * jpegWith, as writeGpsJpeg does before it writes the file. The free functions share no state.
 */
#pragma once
// Metadata blocks built byte by byte for the preview loader tests: TIFF structures with Exif,
// GPS and thumbnail directories, and JPEG files with extra segments.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace Fixtures {

// One directory entry before layout. count is the number of values of the type, not of bytes, and
// data must already be in the byte order of the Tiff that writes it.
struct Entry {
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    QByteArray data; // encoded value bytes
};

// The byte order is fixed at construction. Numbers encoded by one instance fit only a block built
// by an instance of the same order.
class Tiff {
public:
    explicit Tiff(bool little = true) : m_little(little) {}

    QByteArray u16(quint16 v) const
    {
        QByteArray b(2, 0);
        if (m_little) {
            b[0] = char(v & 0xFF);
            b[1] = char(v >> 8);
        } else {
            b[0] = char(v >> 8);
            b[1] = char(v & 0xFF);
        }
        return b;
    }
    // Byte i, counted from the least significant, lands at index i or 3 - i: 0x0102 becomes 02 01
    // 00 00 in little order and 00 00 01 02 in big order.
    QByteArray u32(quint32 v) const
    {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[m_little ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }
    // By default the count includes the closing zero byte, so "N" gets count 2. A count given by
    // the caller cuts or zero-pads the data to that length: "ABCD" with count 2 keeps "AB" and no
    // terminator.
    static Entry ascii(quint16 tag, const QByteArray& text, int count = -1)
    {
        Entry e{tag, 2, quint32(count < 0 ? text.size() + 1 : count), text + QByteArray(1, '\0')};
        e.data = e.data.left(int(e.count));
        while (e.data.size() < int(e.count))
            e.data.append('\0');
        return e;
    }
    Entry shortValue(quint16 tag, quint16 v) const { return Entry{tag, 3, 1, u16(v)}; }
    Entry rationals(quint16 tag, const QList<QPair<quint32, quint32>>& values) const
    {
        Entry e{tag, 5, quint32(values.size()), QByteArray()};
        for (const auto& v : values)
            e.data += u32(v.first) + u32(v.second);
        return e;
    }
    Entry longs(quint16 tag, const QByteArray& raw) const
    {
        return Entry{tag, 4, quint32(raw.size() / 4), raw};
    }

    // Entries are written in list order, without sorting.
    QList<Entry> ifd0, exif, gps;
    QByteArray thumbnail; // JPEG bytes of a second directory's thumbnail

    // Directory sizes depend only on entry counts, so every offset is settled before the first
    // byte is written. Works on copies of the lists, so a second call gives the same bytes.
    QByteArray build() const
    {
        const bool hasExif = !exif.isEmpty(), hasGps = !gps.isEmpty(), hasThumb = !thumbnail.isEmpty();
        QList<Entry> e0 = ifd0;
        // The zero is a placeholder: the entry has to be counted in the first directory's size
        // before the offset it will hold can be known.
        if (hasExif)
            e0.append(Entry{34665, 4, 1, u32(0)});
        if (hasGps)
            e0.append(Entry{34853, 4, 1, u32(0)});
        QList<Entry> e1;
        if (hasThumb) {
            e1.append(Entry{513, 4, 1, u32(0)});
            e1.append(Entry{514, 4, 1, u32(quint32(thumbnail.size()))});
        }
        // Two bytes for the entry count, twelve for each entry and four for the next directory's
        // offset: with two entries that is 30, so whatever follows such a first directory starts
        // at 38.
        auto dirSize = [](int n) { return 2 + 12 * n + 4; };
        const quint32 off0 = 8;
        const quint32 offExif = off0 + dirSize(e0.size());
        const quint32 offGps = offExif + (hasExif ? dirSize(exif.size()) : 0);
        const quint32 off1 = offGps + (hasGps ? dirSize(gps.size()) : 0);
        quint32 dataPos = off1 + (hasThumb ? dirSize(e1.size()) : 0);
        QByteArray dataArea;
        // The thumbnail opens the data area, so its offset is known before any long value is
        // placed.
        const quint32 thumbOffset = dataPos;
        if (hasThumb) {
            dataArea += thumbnail;
            // Keeps the next value at an even offset; no count includes the padding byte.
            if (dataArea.size() & 1)
                dataArea.append('\0');
        }
        for (Entry& e : e0) {
            if (e.tag == 34665)
                e.data = u32(offExif);
            if (e.tag == 34853)
                e.data = u32(offGps);
        }
        if (hasThumb)
            e1[0].data = u32(thumbOffset);
        // Besides returning the directory's bytes, this appends long values to dataArea. The area
        // may therefore join the output only after the last directory has been written.
        auto dir = [&](const QList<Entry>& entries, quint32 next) {
            QByteArray d = u16(quint16(entries.size()));
            for (const Entry& e : entries) {
                d += u16(e.tag) + u16(e.type) + u32(e.count);
                // Up to four bytes sit in the entry itself, zero-padded at the end: "N" is stored
                // as 4E 00 00 00. Longer data is replaced by its offset.
                if (e.data.size() <= 4) {
                    d += e.data + QByteArray(4 - e.data.size(), '\0');
                } else {
                    d += u32(quint32(dataPos + quint32(dataArea.size())));
                    dataArea += e.data;
                    if (dataArea.size() & 1)
                        dataArea.append('\0');
                }
            }
            d += u32(next);
            return d;
        };
        QByteArray out = m_little ? QByteArray("II\x2A\x00", 4) : QByteArray("MM\x00\x2A", 4);
        out += u32(off0);
        // The order of these calls must match the order in which the offsets were added up.
        out += dir(e0, hasThumb ? off1 : 0);
        if (hasExif)
            out += dir(exif, 0);
        if (hasGps)
            out += dir(gps, 0);
        if (hasThumb)
            out += dir(e1, 0);
        out += dataArea;
        return out;
    }

private:
    bool m_little;
};

inline QByteArray jpegBytes(const QImage& image, int quality = 85)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", quality);
    return bytes;
}

// The big-endian length counts its own two bytes but not the marker, so a 10-byte payload is
// written with 12. A payload may have at most 65533 bytes.
inline QByteArray segment(uchar marker, const QByteArray& payload)
{
    QByteArray s;
    s.append(char(0xFF));
    s.append(char(marker));
    const int len = payload.size() + 2;
    s.append(char(len >> 8));
    s.append(char(len & 0xFF));
    return s + payload;
}

// A JPEG with the given segments right after its start-of-image marker.
inline QByteArray jpegWith(const QImage& image, const QList<QByteArray>& segments)
{
    const QByteArray plain = jpegBytes(image);
    QByteArray out = plain.left(2);
    for (const QByteArray& s : segments)
        out += s;
    return out + plain.mid(2);
}

inline QByteArray exifSegment(const QByteArray& tiff)
{
    // The explicit 6 keeps both zero bytes. Offsets inside tiff count from the byte after this
    // prefix.
    return segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

inline QByteArray xmpSegment(const QByteArray& xmp)
{
    return segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/") + '\0' + xmp);
}

inline QByteArray iptcDataset(int record, int dataset, const QByteArray& data)
{
    QByteArray d;
    d.append(char(0x1C));
    d.append(char(record));
    d.append(char(dataset));
    d.append(char(data.size() >> 8));
    d.append(char(data.size() & 0xFF));
    return d + data;
}

// The block's size field leaves out the padding: 9 bytes of data are written with size 9 and take
// up ten.
inline QByteArray photoshopIptcSegment(const QByteArray& iptc)
{
    QByteArray block("8BIM", 4);
    block.append(char(0x04));
    block.append(char(0x04));
    block.append(char(0));
    block.append(char(0)); // empty name, padded
    const int n = iptc.size();
    block.append(char(n >> 24));
    block.append(char(n >> 16));
    block.append(char(n >> 8));
    block.append(char(n));
    block += iptc;
    if (n & 1)
        block.append('\0');
    return segment(0xED, QByteArray("Photoshop 3.0\0", 14) + block);
}

inline QByteArray xmpPacket(const QString& inner, const QString& descriptionAttributes = QString())
{
    // Both texts go in through one arg call, so a "%2" inside inner is not replaced. Neither is
    // escaped: the caller passes valid XML.
    return QStringLiteral("<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" %2>%1</rdf:Description></rdf:RDF>"
                          "</x:xmpmeta><?xpacket end=\"w\"?>")
        .arg(inner, descriptionAttributes)
        .toUtf8();
}

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray c;
    const int n = data.size();
    c.append(char(n >> 24));
    c.append(char(n >> 16));
    c.append(char(n >> 8));
    c.append(char(n));
    c += type + data;
    c += QByteArray(4, '\0'); // CRC, not checked by the reader
    return c;
}

// A PNG with extra chunks right after IHDR.
inline QByteArray pngWith(const QImage& image, const QList<QByteArray>& chunks)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    // The signature, the IHDR chunk's length and type, its data and its checksum: 33 bytes.
    const int afterIhdr = 8 + 8 + 13 + 4;
    QByteArray out = bytes.left(afterIhdr);
    for (const QByteArray& c : chunks)
        out += c;
    return out + bytes.mid(afterIhdr);
}

// A line for the name, one for the decimal byte count, then the hex digits in lines of 72: 40
// bytes of data give 80 digits, as 72 and 8.
inline QByteArray rawProfile(const QByteArray& name, const QByteArray& data)
{
    QByteArray out = "\n" + name + "\n" + QByteArray::number(data.size()) + "\n";
    const QByteArray hex = data.toHex();
    for (int i = 0; i < hex.size(); i += 72)
        out += hex.mid(i, 72) + "\n";
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

// "gps.jpg" in folder (made when missing): a dark cyan picture of the given size taken at
// latDeg° latMin' N, lonDeg° lonMin' E. Returns its path.
inline QString writeGpsJpeg(const QString& folder, QSize size, quint32 latDeg, quint32 latMin, quint32 lonDeg,
                            quint32 lonMin)
{
    QDir().mkpath(folder);
    Tiff t;
    t.gps << Tiff::ascii(1, "N") << t.rationals(2, {{latDeg, 1}, {latMin, 1}, {0, 1}}) << Tiff::ascii(3, "E")
          << t.rationals(4, {{lonDeg, 1}, {lonMin, 1}, {0, 1}});
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = QDir(folder).filePath(QStringLiteral("gps.jpg"));
    writeFile(path, jpegWith(image, {exifSegment(t.build())}));
    return path;
}

} // namespace Fixtures
