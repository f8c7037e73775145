/*
 * Tests the Photoshop reader against documents built in memory, so no sample files are needed. A
 * small writer turns channel planes into the bytes of a PSD or PSB, and its fields can be set to
 * values that contradict the data, which is how the damaged cases are made. Most tests pass those
 * bytes through QImageReader and compare format, size and pixels; the refusal test drives the
 * handler directly so that it can watch the output image. In the data-driven tests the _data slot
 * builds the complete byte strings and the matching slot reads them back.
 */
#include "ForwardDevice.h"
#include "image/Image.h"
#include "image/psd/QPsdHandler.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <QtPlugin>

// Registers the statically linked plugin with Qt. The tests that go through QImageReader depend on
// it to find the handler; refused() constructs the handler itself.
Q_IMPORT_PLUGIN(QPsdPlugin)

namespace {

// A small Photoshop document writer: the header, empty sections and the merged image data.
struct Psd {
    int version = 1;
    int width = 1;
    int height = 1;
    int depth = 8;
    int mode = 3;
    QList<QVector<quint16>> planes; // one per channel, width × height samples
    QByteArray modeData;
    // Written to the file as it stands, but only 1 changes how the rows are stored. With any other
    // value the rows go out raw under that code.
    int compression = 0;
    // All bits set means "use the real size", so that one value cannot itself be written as a
    // false length.
    quint64 modeDataLength = quint64(-1); // when set: written instead of the real length
    // Only the length is written and no layer bytes follow it, so a non-zero value states data
    // that is not there.
    quint64 layerLength = 0;
    QByteArray trailing;                  // after the image data

    // Fields are written in file order, big-endian. The fixed header is 26 bytes: version at 4,
    // channel count at 12, height at 14, width at 18, depth at 22 and mode at 24. Other tests
    // patch or cut the result at these offsets, so a change here must be carried over to them.
    // Each plane must hold width × height samples, since the rows are indexed without a check.
    QByteArray bytes() const
    {
        QByteArray out("8BPS");
        put(out, version, 2);
        out.append(6, '\0');
        put(out, planes.size(), 2);
        put(out, height, 4);
        put(out, width, 4);
        put(out, depth, 2);
        put(out, mode, 2);
        put(out, modeDataLength == quint64(-1) ? quint64(modeData.size()) : modeDataLength, 4);
        out += modeData;
        put(out, 0, 4);
        // Version 2 widens this length to 8 bytes; the colour data length above stays at 4 in both
        // versions.
        put(out, layerLength, version == 2 ? 8 : 4);
        put(out, compression, 2);
        if (compression == 1) {
            // The byte counts of all rows of all planes come before the first packed row, so every
            // row is packed first and kept until its count has been written.
            QList<QByteArray> rows;
            for (const auto& plane : planes)
                for (int y = 0; y < height; ++y)
                    rows << packBits(rowBytes(plane, y));
            for (const QByteArray& r : rows)
                put(out, r.size(), version == 2 ? 4 : 2);
            for (const QByteArray& r : rows)
                out += r;
        } else {
            for (const auto& plane : planes)
                for (int y = 0; y < height; ++y)
                    out += rowBytes(plane, y);
        }
        return out + trailing;
    }

    QByteArray rowBytes(const QVector<quint16>& plane, int y) const
    {
        QByteArray row;
        if (depth == 1) {
            // Rows are padded to whole bytes: 10 pixels take 2 bytes. The leftmost pixel is the
            // highest bit, so x = 9 sets 0x40 in the second byte.
            QByteArray bits((width + 7) / 8, '\0');
            for (int x = 0; x < width; ++x)
                if (plane[y * width + x])
                    bits[x / 8] = char(uchar(bits[x / 8]) | (0x80 >> (x % 8)));
            return bits;
        }
        for (int x = 0; x < width; ++x)
            put(row, plane[y * width + x], depth / 8);
        return row;
    }

    static QByteArray packBits(const QByteArray& row)
    {
        // Runs of equal bytes as repeats, the rest as literals.
        QByteArray out;
        int i = 0;
        while (i < row.size()) {
            int run = 1;
            // One repeat covers at most 128 bytes, so 200 equal bytes become a run of 128 and a
            // run of 72.
            while (i + run < row.size() && run < 128 && row[i + run] == row[i])
                ++run;
            if (run > 1) {
                // A repeat is stored as one minus its length: 4 equal bytes give -3 and the byte,
                // 128 give -127. The value -128 is never produced.
                out.append(char(1 - run)).append(row[i]);
                i += run;
            } else {
                // Each lone byte becomes its own literal of length one (count 0), so a row without
                // repeats doubles in size. This is valid, only not compact.
                out.append(char(0)).append(row[i]);
                ++i;
            }
        }
        return out;
    }

    static void put(QByteArray& out, quint64 value, int size)
    {
        for (int i = size - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
    }
};

// Turns the pixel-by-pixel lists into one plane per channel. The first pixel sets the channel
// count, so the list must not be empty and later pixels need at least as many values.
Psd pixels(int mode, int depth, const QList<QList<int>>& perPixel)
{
    // perPixel: one list of channel values per pixel, in a row.
    Psd p;
    p.mode = mode;
    p.depth = depth;
    p.width = perPixel.size();
    p.height = 1;
    for (int c = 0; c < perPixel.first().size(); ++c) {
        QVector<quint16> plane;
        for (const auto& px : perPixel)
            plane << quint16(px[c]);
        p.planes << plane;
    }
    return p;
}

// Every channel is one flat value, 40, 80, 120 and so on, so a correctly read three-channel
// picture is qRgb(40, 80, 120) everywhere. At 8 bits this holds for up to six channels; a seventh
// would be 280 and lose its high bits.
Psd filled(int version, int width, int height, int channels)
{
    Psd p;
    p.version = version;
    p.width = width;
    p.height = height;
    for (int c = 0; c < channels; ++c)
        p.planes << QVector<quint16>(width * height, quint16(40 * (c + 1)));
    return p;
}

// Gives a null image when the reader refuses the bytes. The format is asked for before reading, so
// it is reported for refused documents too.
QImage readBytes(const QByteArray& bytes, QByteArray* format = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

} // namespace

// Qt Test runs a _data slot first, then the slot of the same name once for each row it added.
class TestPsd : public QObject {
    Q_OBJECT

private slots:
    void registered();
    void sizeLimits_data();
    void sizeLimits();
    void conversions_data();
    void conversions();
    void indexedTable();
    void refused_data();
    void refused();
    void packBitsTables_data();
    void packBitsTables();
    void packBitsStopsAtExpectedSize();
    void sizeWithoutPixels();
    void bitmapWithPaddedRows();
    void sequentialDevice();
    void openedByImageValue();
};

void TestPsd::registered()
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    QVERIFY(formats.contains("psd"));
    QVERIFY(formats.contains("psb"));
}

void TestPsd::sizeLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("format");
    // The rows sit on both sides of the 30000 limit for each side of a PSD; the same 30001 width
    // is accepted as PSB. Refused documents must still be recognised as "psd".
    QTest::newRow("PSD 30000 x 10") << filled(1, 30000, 10, 3).bytes() << true << QByteArray("psd");
    QTest::newRow("PSD 30001 x 10 refused") << filled(1, 30001, 10, 3).bytes() << false << QByteArray("psd");
    QTest::newRow("PSD 10 x 30001 refused") << filled(1, 10, 30001, 3).bytes() << false << QByteArray("psd");
    QTest::newRow("PSB 30001 x 10") << filled(2, 30001, 10, 3).bytes() << true << QByteArray("psb");
}

void TestPsd::sizeLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QByteArray, format);
    QByteArray got;
    const QImage image = readBytes(bytes, &got);
    QCOMPARE(!image.isNull(), read);
    QCOMPARE(got, format);
    if (read)
        QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(40, 80, 120));
}

void TestPsd::conversions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<QList<QRgb>>("expected");
    const auto row = [](const char* name, const Psd& p, QImage::Format f, const QList<QRgb>& e) {
        QTest::newRow(name) << p.bytes() << int(f) << e;
    };
    row("RGB 8 three channels", pixels(3, 8, {{10, 20, 30}}), QImage::Format_RGB32, {qRgb(10, 20, 30)});
    // The expected colours have the white background taken out: (128 - 127) × 255 / 128 gives 1
    // for the first two channels, and (255 - 127) × 255 / 128 gives 255 for the third.
    row("RGB 8 transparent white stays white",
        pixels(3, 8, {{255, 255, 255, 0}, {128, 128, 255, 128}}), QImage::Format_ARGB32,
        {qRgba(255, 255, 255, 0), qRgba(1, 1, 255, 128)});
    row("RGB 16 with alpha as stored", pixels(3, 16, {{65535, 257, 65534, 32896}}), QImage::Format_ARGB32,
        {qRgba(255, 1, 254, 128)});
    // 65534 tells two reductions apart: divided by 257 and truncated it is 254, while its high
    // byte alone would be 255.
    row("grey 16 reduced by truncation", pixels(1, 16, {{65535}, {65534}, {257}}), QImage::Format_RGB32,
        {qRgb(255, 255, 255), qRgb(254, 254, 254), qRgb(1, 1, 1)});
    row("grey with alpha", pixels(1, 8, {{90, 33}}), QImage::Format_ARGB32, {qRgba(90, 90, 90, 33)});
    row("duotone as grey", pixels(8, 8, {{77}}), QImage::Format_RGB32, {qRgb(77, 77, 77)});
    // With the second and third channels at 128 the colour is neutral, so only the first one
    // decides the grey.
    row("Lab white, grey 110, black", pixels(9, 8, {{255, 128, 128}, {128, 128, 128}, {0, 128, 128}}),
        QImage::Format_RGB32, {qRgb(255, 255, 255), qRgb(110, 110, 110), qRgb(0, 0, 0)});
    row("Lab alpha kept", pixels(9, 8, {{255, 128, 128, 128}}), QImage::Format_ARGB32,
        {QColor::fromRgbF(1, 1, 1, 128 / 255.0).rgba()});
    // Ink is stored inverted: 255 is no ink and 0 is full ink, so the second pixel is pure black
    // ink. Alpha, in the rows below, is not inverted.
    row("CMYK 8 no ink is white", pixels(4, 8, {{255, 255, 255, 255}, {255, 255, 255, 0}}), QImage::Format_RGB32,
        {QColor::fromCmyk(0, 0, 0, 0).rgba(), QColor::fromCmyk(0, 0, 0, 255).rgba()});
    row("CMYK 8 alpha as stored", pixels(4, 8, {{0, 255, 255, 255, 200}}), QImage::Format_ARGB32,
        {QColor::fromCmyk(255, 0, 0, 0, 200).rgba()});
    // Alpha is alpha at 16 bits too: an opaque sample stays opaque.
    row("CMYK 16 alpha as stored", pixels(4, 16, {{65535, 65535, 0, 65535, 65535}, {65535, 65535, 65535, 65535, 0}}),
        QImage::Format_ARGB32, {QColor::fromCmyk(0, 0, 255, 0, 255).rgba(), QColor::fromCmyk(0, 0, 0, 0, 0).rgba()});
    // The three channels are taken as cyan, magenta and yellow with no black, inverted as in CMYK,
    // so the 0 is full magenta.
    row("multichannel three inks", pixels(7, 8, {{255, 0, 255}}), QImage::Format_RGB32,
        {QColor::fromCmyk(0, 255, 0, 0).rgba()});
}

void TestPsd::conversions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(QList<QRgb>, expected);
    const QImage image = readBytes(bytes);
    QVERIFY(!image.isNull());
    QCOMPARE(int(image.format()), format);
    QCOMPARE(image.width(), expected.size());
    // Compared as hexadecimal text so that a failure shows the channels readably.
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(QString::number(image.pixel(x, 0), 16), QString::number(expected[x], 16));
}

void TestPsd::indexedTable()
{
    Psd p = pixels(2, 8, {{0}, {255}, {7}});
    // The table is stored by channel: 256 reds, then 256 greens, then 256 blues. Entry 7 is
    // therefore (7, 255 - 7, 9), and a table read as triples would give other colours.
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 256; ++i)
            p.modeData.append(char(channel == 0 ? i : channel == 1 ? 255 - i : 9));
    const QImage image = readBytes(p.bytes());
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorCount(), 256);
    QCOMPARE(image.pixel(0, 0), qRgb(0, 255, 9));
    QCOMPARE(image.pixel(1, 0), qRgb(255, 0, 9));
    QCOMPARE(image.pixel(2, 0), qRgb(7, 248, 9));
}

void TestPsd::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    Psd zip = pixels(3, 8, {{1, 2, 3}});
    // The rows are still written raw, so the compression code is the only thing that differs from
    // a readable document.
    zip.compression = 2;
    QTest::newRow("ZIP") << zip.bytes();
    zip.compression = 3;
    QTest::newRow("ZIP with prediction") << zip.bytes();
    Psd deep = pixels(3, 8, {{1, 2, 3}});
    deep.depth = 32;
    QTest::newRow("32-bit") << deep.bytes();
    QTest::newRow("1-bit RGB") << pixels(3, 1, {{1, 0, 1}}).bytes();
    QTest::newRow("mode 5") << pixels(5, 8, {{1, 2, 3}}).bytes();
    QTest::newRow("RGB with two channels") << pixels(3, 8, {{1, 2}}).bytes();
    QTest::newRow("indexed without a table") << pixels(2, 8, {{0}}).bytes();
    Psd negative = pixels(3, 8, {{1, 2, 3}});
    // Sets the top bit of the 4-byte length, which is negative when taken as a signed 32-bit
    // number. The PSB case below does the same with its 8-byte length.
    negative.modeDataLength = 0x80000000u;
    QTest::newRow("negative colour data length") << negative.bytes();
    Psd psbNegative = pixels(3, 8, {{1, 2, 3}});
    psbNegative.version = 2;
    psbNegative.layerLength = quint64(1) << 63;
    QTest::newRow("negative PSB layer length") << psbNegative.bytes();
    QByteArray cut = pixels(3, 8, {{1, 2, 3}, {4, 5, 6}}).bytes();
    // Drops only the last byte, the third channel of the second pixel. The variable itself stays
    // complete and is the base for the two header patches below.
    QTest::newRow("cut in the image data") << cut.left(cut.size() - 1);
    QByteArray version = cut;
    version[5] = 3;
    QTest::newRow("version 3") << version;
    QByteArray noChannels = cut;
    noChannels[12] = noChannels[13] = 0;
    QTest::newRow("no channels") << noChannels;
}

void TestPsd::refused()
{
    QFETCH(QByteArray, bytes);
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // The handler is called directly because the test needs to pass in an image of its own and
    // look at it after the failure.
    QPsdHandler handler;
    handler.setDevice(&buffer);
    QVERIFY(!handler.read(&image));
    // The out picture stays as it was.
    QCOMPARE(image.size(), QSize(3, 3));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
}

void TestPsd::packBitsTables_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("PSD: 2-byte row counts") << 1;
    QTest::newRow("PSB: 4-byte row counts") << 2;
}

void TestPsd::packBitsTables()
{
    QFETCH(int, version);
    Psd p;
    p.version = version;
    p.width = 300; // longer than one run
    p.height = 3;
    p.compression = 1;
    for (int c = 0; c < 3; ++c) {
        QVector<quint16> plane;
        // The index runs over the whole plane, so row 0 begins with 200 equal samples (runs of 128
        // and 72) and everything after steps by 7 and is packed as literals. Rows 1 and 2 pack to
        // 600 bytes each, a count that needs more than one byte.
        for (int i = 0; i < p.width * p.height; ++i)
            plane << quint16(i < 200 ? 50 * c : (i * 7) % 256);
        p.planes << plane;
    }
    const QImage image = readBytes(p.bytes());
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixel(10, 0), qRgb(0, 50, 100));
    // Index 850 gives 5950 % 256 = 62 in all three channels. Reaching it in the last row requires
    // each earlier row to be unpacked to its exact length.
    const int i = 2 * 300 + 250;
    QCOMPARE(image.pixel(250, 2), qRgb((i * 7) % 256, (i * 7) % 256, (i * 7) % 256));
}

void TestPsd::packBitsStopsAtExpectedSize()
{
    Psd p = filled(1, 4, 4, 3);
    p.compression = 1;
    // Eight megabytes of runs after the picture, each asking for 128 bytes: decoded to the end
    // of the device they would make a gigabyte.
    QByteArray runs;
    for (int i = 0; i < (1 << 22); ++i)
        runs.append(char(0x81)).append(char(0x55));
    p.trailing = runs;
    QElapsedTimer timer;
    timer.start();
    const QImage image = readBytes(p.bytes());
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixel(3, 3), qRgb(40, 80, 120));

    // A run that overshoots the picture is damage, not data.
    Psd over = filled(1, 4, 1, 1);
    over.mode = 1;
    over.compression = 1;
    QByteArray bytes = over.bytes();
    // The four equal samples were packed as -3 and 40. The replacement is also two bytes long, so
    // the stored row count still matches and only the unpacked length, six instead of four, is
    // wrong.
    bytes.chop(2);                    // the row's run of four
    bytes.append(char(-5)).append(char(9)); // a run of six
    QVERIFY(readBytes(bytes).isNull());
}

void TestPsd::sizeWithoutPixels()
{
    Psd p = filled(2, 1, 1, 3);
    // 26 bytes end right after the colour mode, before any section length.
    QByteArray header = p.bytes().left(26);
    // Height comes before width in the file, so offset 14 gets 20000 and offset 18 gets 40000,
    // while QSize takes the width first.
    qToBigEndian<quint32>(20000, reinterpret_cast<uchar*>(header.data()) + 14);
    qToBigEndian<quint32>(40000, reinterpret_cast<uchar*>(header.data()) + 18);
    QBuffer buffer(&header);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("psb"));
    QCOMPARE(reader.size(), QSize(40000, 20000));
    // Asking for format and size must leave the device at its start, so that a later read finds
    // the whole document.
    QCOMPARE(buffer.pos(), 0);
    // The header alone holds no pixels.
    QVERIFY(reader.read().isNull());
}

void TestPsd::bitmapWithPaddedRows()
{
    Psd p;
    p.mode = 0;
    p.depth = 1;
    p.width = 10;
    p.height = 2;
    // Index 19 is row 1, column 9: the second bit of that row's second byte, next to six padding
    // bits. Reading the rows without their padding would move it. A set bit is black, unlike in
    // the grey modes.
    QVector<quint16> plane(20, 0);
    plane[0] = 1;  // black at (0, 0)
    plane[19] = 1; // black at (9, 1)
    p.planes << plane;
    const QImage image = readBytes(p.bytes());
    QCOMPARE(image.size(), QSize(10, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(9, 1), qRgb(0, 0, 0));
}

void TestPsd::sequentialDevice()
{
    // The samples lie by plane, as 10 40, 20 50, 30 60, so the second pixel is gathered from three
    // separate places in the data.
    TestSupport::ForwardDevice device(pixels(3, 8, {{10, 20, 30}, {40, 50, 60}}).bytes());
    QImageReader reader(&device);
    const QImage image = reader.read();
    QCOMPARE(image.pixel(1, 0), qRgb(40, 50, 60));
}

void TestPsd::openedByImageValue()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.psd"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(pixels(3, 8, {{10, 20, 30}, {40, 50, 60}}).bytes());
    // Closed before loading, so that buffered bytes are in the file when it is opened by path.
    f.close();
    const IMG::Image value(path);
    QVERIFY(!value.isNull());
    QCOMPARE(value.format, QStringLiteral("psd"));
    QCOMPARE(value.image().pixel(0, 0), qRgb(10, 20, 30));
}

QTEST_MAIN(TestPsd)
#include "tst_psd.moc"
