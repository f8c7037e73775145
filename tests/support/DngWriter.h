#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>
#include <QVector>

#include <algorithm>
#include <functional>

// A small uncompressed Bayer DNG (RGGB, 16 bits, one strip) that LibRaw identifies and
// develops: one IFD, the tags a CFA DNG needs, and optionally a GPS IFD.
struct DngWriter {
    int width = 64;
    int height = 48;
    quint16 black = 0;
    quint16 white = 4095;
    // AsShotNeutral: a patch whose raw values are in this ratio is neutral grey.
    double neutral[3] = {0.5, 1.0, 0.8};
    // Raw value at (x, y) for the CFA colour c (0 red, 1 green, 2 blue).
    std::function<quint16(int x, int y, int c)> value = [](int, int, int) { return quint16(1000); };
    // GPS rationals, latitude then longitude (numerator, denominator for d, m, s); empty: no GPS.
    QVector<quint32> gps;
    char latRef = 'N';
    char lonRef = 'E';
    // Claimed size in the header (0: the real one), to test refusals of huge headers.
    quint32 claimedWidth = 0;
    quint32 claimedHeight = 0;

    struct Entry {
        quint16 tag, type;
        quint32 count;
        QByteArray data;
    };
    // Changes IFD0's entries before they are sorted and laid out, for damaged files.
    std::function<void(QVector<Entry>&)> editEntries;

    static int cfaColour(int x, int y)
    {
        return (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
    }

    QByteArray bytes() const
    {
        QVector<Entry> entries;
        const auto le16 = [](quint16 v) { QByteArray b(2, 0); b[0] = char(v); b[1] = char(v >> 8); return b; };
        const auto le32 = [](quint32 v) {
            QByteArray b(4, 0);
            for (int i = 0; i < 4; ++i)
                b[i] = char(v >> (8 * i));
            return b;
        };
        const auto shortTag = [&](quint16 tag, std::initializer_list<quint16> v) {
            QByteArray d;
            for (quint16 x : v)
                d += le16(x);
            entries.push_back({tag, 3, quint32(v.size()), d});
        };
        const auto longTag = [&](quint16 tag, quint32 v) { entries.push_back({tag, 4, 1, le32(v)}); };
        const auto byteTag = [&](quint16 tag, std::initializer_list<quint8> v) {
            QByteArray d;
            for (quint8 x : v)
                d += char(x);
            entries.push_back({tag, 1, quint32(v.size()), d});
        };
        const auto asciiTag = [&](quint16 tag, const QByteArray& s) {
            entries.push_back({tag, 2, quint32(s.size() + 1), s + '\0'});
        };
        const auto ratTag = [&](quint16 tag, quint16 type, const QVector<qint64>& pairs) {
            QByteArray d;
            for (qint64 v : pairs)
                d += le32(quint32(v));
            entries.push_back({tag, type, quint32(pairs.size() / 2), d});
        };

        const quint32 w = claimedWidth ? claimedWidth : quint32(width);
        const quint32 h = claimedHeight ? claimedHeight : quint32(height);
        const quint32 stripBytes = quint32(width) * quint32(height) * 2;
        longTag(254, 0);
        longTag(256, w);
        longTag(257, h);
        shortTag(258, {16});
        shortTag(259, {1});
        shortTag(262, {32803});
        longTag(273, 0); // strip offset, patched below
        shortTag(277, {1});
        longTag(278, h);
        longTag(279, stripBytes);
        shortTag(284, {1});
        shortTag(33421, {2, 2});
        byteTag(33422, {0, 1, 1, 2});
        if (!gps.isEmpty())
            longTag(34853, 0); // GPS IFD, patched below
        byteTag(50706, {1, 4, 0, 0});
        asciiTag(50708, "Duskmeadow Test Camera");
        shortTag(50714, {black});
        shortTag(50717, {white});
        // ColorMatrix1: XYZ to camera, an sRGB-like camera.
        const double m[9] = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};
        QVector<qint64> matrix;
        for (double v : m)
            matrix << qint64(qRound(v * 10000)) << 10000;
        ratTag(50721, 10, matrix);
        QVector<qint64> asShot;
        for (double v : neutral)
            asShot << qint64(qRound(v * 10000)) << 10000;
        ratTag(50728, 5, asShot);
        shortTag(50778, {21});
        if (editEntries)
            editEntries(entries);
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

        // Layout: header, IFD0, its out-of-line values, GPS IFD, strip.
        QByteArray out = QByteArray("II") + le16(42) + le32(8);
        const auto ifdSize = [](int n) { return 2 + 12 * n + 4; };
        quint32 extra = 8 + quint32(ifdSize(entries.size()));
        QByteArray ifd = le16(quint16(entries.size()));
        QByteArray values;
        int stripEntry = -1, gpsEntry = -1;
        for (int i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            ifd += le16(e.tag) + le16(e.type) + le32(e.count);
            if (e.tag == 273)
                stripEntry = ifd.size();
            if (e.tag == 34853)
                gpsEntry = ifd.size();
            if (e.data.size() <= 4) {
                ifd += e.data + QByteArray(4 - e.data.size(), '\0');
            } else {
                ifd += le32(extra + quint32(values.size()));
                values += e.data;
                if (values.size() & 1)
                    values += '\0';
            }
        }
        ifd += le32(0);
        out += ifd + values;
        if (!gps.isEmpty()) {
            const quint32 gpsAt = quint32(out.size());
            out.replace(8 + gpsEntry, 4, le32(gpsAt));
            // 4 entries: refs inline, rationals after.
            const quint32 dataAt = gpsAt + quint32(ifdSize(4));
            QByteArray g = le16(4);
            g += le16(1) + le16(2) + le32(2) + QByteArray(1, latRef) + QByteArray(3, '\0');
            g += le16(2) + le16(5) + le32(3) + le32(dataAt);
            g += le16(3) + le16(2) + le32(2) + QByteArray(1, lonRef) + QByteArray(3, '\0');
            g += le16(4) + le16(5) + le32(3) + le32(dataAt + 24);
            g += le32(0);
            for (quint32 v : gps)
                g += le32(v);
            out += g;
        }
        const quint32 stripAt = quint32(out.size());
        out.replace(8 + stripEntry, 4, le32(stripAt));
        QByteArray strip;
        strip.reserve(int(stripBytes));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                strip += le16(value(x, y, cfaColour(x, y)));
        return out + strip;
    }

    bool write(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes()) >= 0;
    }
};
