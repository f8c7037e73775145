/*
 * Lookup-table files are built here as text in memory, written to a temporary folder, loaded
 * through Lut3D and compared entry by entry or as mapped pixels. Most generators write the
 * identity, so a reader is checked by comparing an entry with its own coordinates; a row that
 * tests one rule bends a single line, header or value. The picture layouts, HALD and chart, are
 * drawn and read back in the same way, and the last test runs the filter worker over both kinds of
 * input. Functions ending in _data fill the rows that the slot of the same name fetches one at a
 * time. Tables and folders are local to a test, but the toast holder belongs to the whole process,
 * and the worker test needs it not to exist yet when it starts.
 */
#include "KernelTestSupport.h"

#include "common/widgets/CoToastHolder.h"
#include "editor/workers/Filter3DlutWorker.h"
#include "editor/filter/Lut3D.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Writes n * n * n lines of red, green and blue, in that column order whichever channel runs
// fastest. n has to be at least 2 for a usable table: with 1 the division is 0.0 / 0 and the
// single line holds no numbers, which only rows expecting a refusal use.
QByteArray identityLines(int n, const char* order, double scale, bool integers)
{
    // order "rgb": red fastest; "bgr": blue fastest.
    QByteArray text;
    for (int i = 0; i < n * n * n; ++i) {
        const int fast = i % n, mid = (i / n) % n, slow = i / (n * n);
        // Only the first letter of order counts; green is the middle digit in both orders.
        const int r = order[0] == 'r' ? fast : slow, b = order[0] == 'r' ? slow : fast, g = mid;
        const double v[3] = {r * scale / (n - 1), g * scale / (n - 1), b * scale / (n - 1)};
        for (int c = 0; c < 3; ++c) {
            if (c)
                text += ' ';
            // Nine significant digits are enough to bring a float back unchanged. Whole numbers
            // are rounded: 17 points up to 4095 put 255.9375 down as 256.
            text += integers ? QByteArray::number(qRound(v[c])) : QByteArray::number(v[c], 'g', 9);
        }
        text += '\n';
    }
    return text;
}

// A full .cube text. The text in before comes between title and size, and the text in after
// between size and data, so a test can place a keyword or comment on either side of the size line.
QByteArray cube(int n, const QByteArray& before = QByteArray(), const QByteArray& after = QByteArray())
{
    return "TITLE \"t\"\n" + before + "LUT_3D_SIZE " + QByteArray::number(n) + "\n" + after +
           identityLines(n, "rgb", 1.0, false);
}

// The first data line of a .3dl: n rising whole numbers from 0 to last, divided downwards.
// shaper(3, 1023) gives 0 511 1023.
QByteArray shaper(int n, int last)
{
    QByteArray line;
    for (int i = 0; i < n; ++i)
        line += (i ? " " : "") + QByteArray::number(i == n - 1 ? last : i * last / (n - 1));
    return line + '\n';
}

// Eight hex digits for the four bytes in memory order, so on a little-endian machine 1.0 becomes
// 0000803F. Each byte is padded to two digits, since a lost leading zero would shift all values
// after it.
QByteArray hexFloat(float f)
{
    uchar bytes[4];
    std::memcpy(bytes, &f, 4);
    QByteArray text;
    for (uchar b : bytes)
        text += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    return text;
}

// A .look text whose entries run with blue fastest and hold blue, green, red in that order. A
// non-empty first replaces entry (0, 0, 0) and must be three values, 24 digits, to keep the count
// right.
QByteArray look(int n, const QByteArray& first)
{
    QByteArray text = "<?xml version=\"1.0\" ?>\n<look>\n  <LUT>\n    <size>\"" + QByteArray::number(n) +
                      "\"</size>\n    <data>\n";
    text += "      " + first;
    for (int h = 0; h < n * n * n; ++h) {
        const int r = h / (n * n), g = (h % (n * n)) / n, b = h % n;
        // The caller's digits already stand for this entry; writing it again would make one entry
        // too many.
        if (h == 0 && !first.isEmpty())
            continue;
        text += hexFloat(float(b) / (n - 1)) + hexFloat(float(g) / (n - 1)) + hexFloat(float(r) / (n - 1));
    }
    return text + "\n    </data>\n  </LUT>\n</look>\n";
}

// The entry count in the header and the side of the data are given apart, because the reader has
// to derive the side from the count. 33 * 33 * 33 is 35937, so a header of 35938 needs a side of
// 34.
QByteArray m3d(int in, int n, const QByteArray& values = "values red green blue")
{
    return "in " + QByteArray::number(in) + "\nout 256\nformat float\n" + values + "\n" +
           identityLines(n, "bgr", 255.0, false);
}

// A .csp text with a two-point prelut 0..1 to 0..1 for each channel, which changes nothing,
// followed by the three sides and the data with red fastest.
QByteArray csp(int n)
{
    return "CSPLUTV100\n3D\n\n2\n0.0 1.0\n0.0 1.0\n2\n0.0 1.0\n0.0 1.0\n2\n0.0 1.0\n0.0 1.0\n\n" +
           QByteArray::number(n) + " " + QByteArray::number(n) + " " + QByteArray::number(n) + "\n" +
           identityLines(n, "rgb", 1.0, false);
}

// Returns an empty path if the file can't be opened, and load() refuses an empty path, so a test
// that needs the file fails there. The file is closed on return, so its data are on disk before
// anyone reads them.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(data);
    return path;
}

// One channel of one entry, c being 0 for red, 1 for green and 2 for blue. It goes through
// point(), so the table's strength is included.
float component(const Lut3D& lut, int r, int g, int b, int c)
{
    float rgb[3];
    lut.point(r, g, b, rgb);
    return rgb[c];
}

// Compares each entry with its index divided by n - 1. An empty table passes, as no loop runs, so
// callers have to check the size as well.
bool isIdentity(const Lut3D& lut, float tolerance)
{
    const int n = lut.size();
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                float rgb[3];
                lut.point(r, g, b, rgb);
                if (std::fabs(rgb[0] - float(r) / (n - 1)) > tolerance ||
                    std::fabs(rgb[1] - float(g) / (n - 1)) > tolerance ||
                    std::fabs(rgb[2] - float(b) / (n - 1)) > tolerance)
                    return false;
            }
    return true;
}

// A small opaque test picture. With alpha 255 the premultiplied colours equal the plain ones, and
// at 4 x 4 no value wraps round 256, so every pixel differs from the others.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 60 % 256, y * 70 % 256, (x + y) * 30 % 256, 255));
    return image;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot with a matching _data function runs once per row.
class TestLut3DFiles : public QObject {
    Q_OBJECT
private slots:
    void readers_data();
    void readers();
    void producerFiles_data();
    void producerFiles();
    void refusedCubes_data();
    void refusedCubes();
    void threeDlDivisor_data();
    void threeDlDivisor();
    void ownDark3dlReadsAsWritten();
    void standardHalds_data();
    void standardHalds();
    void haldLayoutsOfOneSide_data();
    void haldLayoutsOfOneSide();
    void lookValues_data();
    void lookValues();
    void m3dColumns();
    void failedLoadKeepsTable();
    void writersReadBack_data();
    void writersReadBack();
    void hugeValuesMapSafely();
    void strengthBlends();
    void identityMapsEveryPixel_data();
    void identityMapsEveryPixel();
    void chartsReadBackAsIdentity_data();
    void chartsReadBackAsIdentity();
    void shapes_data();
    void shapes();
    void changedChartIsRead();
    void largeHaldReadsBlockCentres();
    void workerAppliesTables();
};

// Rows come in pairs around a limit where there is one: sides 2 and 68 load, 1 and 69 don't. The
// extension in the name picks the reader, so a good cube text named .txt has to fail.
void TestLut3DFiles::readers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("size"); // 0: the read fails

    // 603 characters with the line break, longer than a line buffer of 512 bytes would hold. The
    // row below puts it both before and after the size.
    const QByteArray longLine = "# " + QByteArray(600, 'x') + "\n";
    QTest::newRow("cube 2 loads") << "a.cube" << cube(2) << 2;
    QTest::newRow("cube 68 loads") << "a.cube" << cube(68) << 68;
    QTest::newRow("cube 1 fails") << "a.cube" << cube(1) << 0;
    QTest::newRow("cube 69 fails") << "a.cube" << cube(69) << 0;
    // One more than the largest 32-bit signed integer, so a reader that converts without checking
    // could end up with a negative side.
    QTest::newRow("cube size near 2^31 fails") << "a.cube" << QByteArray("LUT_3D_SIZE 2147483648\n0 0 0\n") << 0;
    QTest::newRow("cube only 1D size fails") << "a.cube" << QByteArray("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n") << 0;
    // Thirty characters take away the last four lines and the end of the fifth from last, leaving
    // 22 whole lines of the 27 needed.
    QTest::newRow("cube truncated fails") << "a.cube" << cube(3).left(cube(3).size() - 30) << 0;
    QTest::newRow("cube bad DOMAIN_ fails") << "a.cube" << cube(2, {}, "DOMAIN_MID 1 1 1\n") << 0;
    QTest::newRow("cube capital extension") << "A.CUBE" << cube(3) << 3;
    // Any blank separates a keyword from its values.
    QTest::newRow("cube size after a tab") << "a.cube" << cube(17).replace("LUT_3D_SIZE 17", "LUT_3D_SIZE\t17") << 17;

    QTest::newRow("cube over 511 chars") << "a.cube" << cube(2, longLine, longLine) << 2;
    // Rounding to whole 12-bit steps is off by at most 0.5 / 4095, about 0.00012, which stays
    // inside the 0.0002 that readers() allows.
    QTest::newRow("3dl 17") << "a.3dl" << shaper(17, 1023) + identityLines(17, "bgr", 4095, true) << 17;
    QTest::newRow("3dl one value fails") << "a.3dl" << QByteArray("1023\n0 0 0\n") << 0;
    QTest::newRow("3dl truncated fails") << "a.3dl" << shaper(3, 1023) + QByteArray("0 0 0\n") << 0;
    QTest::newRow("dat without size reads 33") << "a.dat" << identityLines(33, "bgr", 1.0, false) << 33;
    QTest::newRow("dat size 5") << "a.dat" << "3DLUTSIZE 5\n" + identityLines(5, "bgr", 1.0, false) << 5;
    QTest::newRow("dat size 0 fails") << "a.dat" << QByteArray("3DLUTSIZE 0\n0 0 0\n") << 0;
    // With blue fastest, the first four entries have red 0 and the last four red 1, just what the
    // eight single values say. Green and blue must then come from an identity put in place before
    // reading.
    QTest::newRow("dat lines of one value keep the identity's others")
            << "a.dat" << QByteArray("3DLUTSIZE 2\n0\n0\n0\n0\n1\n1\n1\n1\n") << 2;
    QTest::newRow("dat size 68 cut short fails") << "a.dat" << QByteArray("3DLUTSIZE 68\n0 0 0\n") << 0;
    QTest::newRow("dat size 1 refused") << "a.dat" << QByteArray("3DLUTSIZE 1\n0 0 0\n") << 0;
    QTest::newRow("look 4") << "a.look" << look(4, {}) << 4;
    QTest::newRow("look cut short fails") << "a.look" << look(4, {}).left(200) << 0;
    // Only the last value of the data is directly followed by a line break, so the replacement
    // drops that one and leaves 23 values of 24.
    QTest::newRow("look one value short fails") << "a.look" << look(2, {}).replace("0000803F\n", "\n") << 0;
    QTest::newRow("look size 69 fails") << "a.look" << look(2, {}).replace("\"2\"", "\"69\"") << 0;
    QTest::newRow("look NaN hex") << "a.look" << look(2, "0000C07F0000C07F0000C07F") << 2;
    QTest::newRow("m3d 35937 gives 33") << "a.m3d" << m3d(35937, 33) << 33;
    QTest::newRow("m3d 35938 gives 34") << "a.mga" << m3d(35938, 34) << 34;
    QTest::newRow("m3d in 1 fails") << "a.m3d" << m3d(1, 2) << 0;
    QTest::newRow("m3d in near 2^31 fails") << "a.m3d" << m3d(2147483647, 2) << 0;
    QTest::newRow("m3d without values fails") << "a.m3d" << QByteArray("in 8\nout 256\n0 0 0\n") << 0;
    QTest::newRow("csp 3") << "a.csp" << csp(3) << 3;
    QTest::newRow("csp 1 refused") << "a.csp" << csp(1) << 0;
    // The first eleven characters are the CSPLUTV100 line with its line break.
    QTest::newRow("csp without header fails") << "a.csp" << csp(3).mid(11) << 0;
    QTest::newRow("other extension fails") << "a.txt" << cube(2) << 0;
    QTest::newRow("empty file fails") << "a.cube" << QByteArray() << 0;
}

void TestLut3DFiles::readers()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = writeFile(dir, name, data);
    Lut3D lut;
    // A new table has size 0 and a refused file leaves it so; the size column therefore serves for
    // both checks.
    QCOMPARE(lut.load(path), size != 0);
    QCOMPARE(lut.size(), size);
    // The row's tag decides which check runs, so renaming a row to or from a name with NaN in it
    // changes what is tested.
    if (size && !QByteArray(QTest::currentDataTag()).contains("NaN")) {
        // Generated as the identity: every entry read back.
        QVERIFY(isIdentity(lut, 2e-4f));
    }
    if (QByteArray(QTest::currentDataTag()).contains("NaN")) {
        // A value that is not a number has to come out as 0 in the table, and black must still map
        // to black.
        QCOMPARE(component(lut, 0, 0, 0, 0), 0.0f);
        QCOMPARE(lut.mapPixel(0xff000000u), 0xff000000u);
    }
}

// Colours are written as alpha, red, green, blue. Each file carries something that moves the
// colour by a known amount, so a header that is ignored shows as a wrong pixel.
void TestLut3DFiles::producerFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");

    // Black at -0.25, white at 1: grey 0.4 lies 0.6 on black, 0.4 on white, so 0.25 (64).
    QByteArray negative = cube(2);
    negative.replace("\n0 0 0\n", "\n-0.25 -0.25 -0.25\n").replace("\n1 0 0\n", "\n   1 0 0\n");
    // Limiting the entry to 0 on loading would leave the grey at 0.4. The number also settles how
    // mapPixel interpolates: trilinear weights would put 0.6 * 0.6 * 0.6 = 0.216 on black and give
    // 0.346 (88) instead of 64.
    QTest::newRow("cube negative entry, indented line") << "n.cube" << negative << 0xff666666u << 0xff404040u;
    // A 1D shaper 0, 0.25, 1 before an identity: 0.4 goes to 0.2 (51) and 0.6 to 0.4 (102).
    const QByteArray shaped = "TITLE \"s\"\nLUT_1D_SIZE 3\nLUT_1D_INPUT_RANGE 0.0 1.0\nLUT_3D_SIZE 2\n"
                              "0 0 0\n0.25 0.25 0.25\n1 1 1\n" +
                              identityLines(2, "rgb", 1.0, false);
    QTest::newRow("cube 1D shaper 0.4") << "s.cube" << shaped << 0xff669900u << 0xff336600u;
    // The identity over 0..2: every colour comes back.
    QTest::newRow("cube DOMAIN 0..2 after the size")
            << "d.cube" << "LUT_3D_SIZE 2\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n" + identityLines(2, "rgb", 2.0, false)
            << 0xff6633ccu << 0xff6633ccu;
    QTest::newRow("cube DOMAIN 0..2 before the size")
            << "d.cube" << "DOMAIN_MAX 2.0 2.0 2.0\nLUT_3D_SIZE 2\n" + identityLines(2, "rgb", 2.0, false) << 0xffffffffu
            << 0xffffffffu;
    // A range 0..2 of the 3D table with an identity over 0..1: 0.4 reads the table at 0.2.
    QTest::newRow("cube LUT_3D_INPUT_RANGE 0 2")
            << "r.cube" << "LUT_3D_INPUT_RANGE 0 2\nLUT_3D_SIZE 2\n" + identityLines(2, "rgb", 1.0, false) << 0xff666666u
            << 0xff333333u;
    // Prelut: red's 0..2 and green's 0..1 -> 0..0.5 both halve; blue's identity keeps it.
    const QByteArray prelut = "CSPLUTV100\n3D\n\nBEGIN METADATA\nproducer\nEND METADATA\n\n2\n0.0 2.0\n0.0 1.0\n"
                              "2\n0.0 1.0\n0.0 0.5\n2\n0.0 1.0\n0.0 1.0\n\n2 2 2\n" +
                              identityLines(2, "rgb", 1.0, false);
    // Tabs and runs of blanks after the keywords, as other programs write them.
    QTest::newRow("cube DOMAIN after tabs")
            << "d.cube" << "LUT_3D_SIZE\t2\nDOMAIN_MIN\t0 0 0\nDOMAIN_MAX \t2 2 2\n" + identityLines(2, "rgb", 2.0, false)
            << 0xff6633ccu << 0xff6633ccu;
    // The same mapping as the row with single blanks above: 0.4 divided by the range of 2 is 0.2,
    // which is 51 or hex 33.
    QTest::newRow("cube LUT_3D_INPUT_RANGE after a tab")
            << "r.cube" << "LUT_3D_INPUT_RANGE\t0 2\nLUT_3D_SIZE  2\n" + identityLines(2, "rgb", 1.0, false) << 0xff666666u
            << 0xff333333u;
    QTest::newRow("cube 1D shaper after tabs")
            << "s.cube"
            << "LUT_1D_SIZE\t3\nLUT_1D_INPUT_RANGE\t0.0 1.0\nLUT_3D_SIZE\t2\n0 0 0\n0.25 0.25 0.25\n1 1 1\n"
                       + identityLines(2, "rgb", 1.0, false)
            << 0xff669900u << 0xff336600u;
    // Red 0.4 becomes 0.2 (hex 33), green 0.8 becomes 0.4 (hex 66) and blue stays at 0.4. Three
    // different results show that each channel uses its own curve.
    QTest::newRow("csp two-point prelut") << "p.csp" << prelut << 0xff66cc66u << 0xff336666u;
    // 16-bit output behind a 10-bit shaper: 65535 is white, not sixteen times it.
    QTest::newRow("3dl 16-bit output") << "o.3dl" << shaper(2, 1023) + identityLines(2, "bgr", 65535, true)
                                       << 0xff663399u << 0xff663399u;
    QTest::newRow("3dl 10-bit output") << "t.3dl" << shaper(2, 1023) + identityLines(2, "bgr", 1023, true)
                                       << 0xff663399u << 0xff663399u;
    QTest::newRow("3dl 14-bit output") << "f.3dl" << shaper(3, 16383) + identityLines(3, "bgr", 16383, true)
                                       << 0xff663399u << 0xff663399u;
}

void TestLut3DFiles::producerFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    QTemporaryDir dir;
    Lut3D lut;
    QVERIFY(lut.load(writeFile(dir, name, data)));
    // Compared as hex text so that a failure prints readable colours.
    QCOMPARE(QString::number(lut.mapPixel(input), 16), QString::number(expected, 16));
    // Source and destination are the same row, so mapping in place is covered. Nine pixels leave
    // one over after groups of four or eight, and that last one is compared.
    quint32 row[9] = {input, input, input, input, input, input, input, input, input};
    lut.mapRow(row, row, 9);
    QCOMPARE(QString::number(row[8], 16), QString::number(expected, 16));
    // What the program writes from it reads back as the same mapping (these tables are linear
    // between the written points, except the one with a bent black).
    if (name == QLatin1String("n.cube"))
        return;
    const QString written = dir.filePath("back.cube");
    // With 35 points, point 17 lies at 17 / 34 = 0.5, right on the bend of the three-point 1D
    // shaper. A side without a point at 0.5 would cut that corner and miss the expected colour.
    QVERIFY(lut.saveCube(written, 35));
    Lut3D back;
    QVERIFY(back.load(written));
    const quint32 again = back.mapPixel(input);
    // Blue, green and red in turn; alpha is left out. One step of difference allows for rounding
    // in the written text and on mapping.
    for (int shift = 0; shift < 24; shift += 8)
        QVERIFY(std::abs(int((again >> shift) & 0xff) - int((expected >> shift) & 0xff)) <= 1);
}

void TestLut3DFiles::refusedCubes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("1D only") << QByteArray("LUT_1D_SIZE 3\n0 0 0\n0.5 0.5 0.5\n1 1 1\n");
    // Sizes 4 and 2 call for 4 + 8 = 12 lines, and only 2 + 8 = 10 follow.
    QTest::newRow("1D lines short of the 3D table")
            << "LUT_1D_SIZE 4\nLUT_3D_SIZE 2\n0 0 0\n1 1 1\n" + identityLines(2, "rgb", 1.0, false);
    // Equal ends leave a range of width 0, by which no colour could be divided.
    QTest::newRow("empty domain") << "DOMAIN_MIN 1 1 1\nDOMAIN_MAX 1 1 1\n" + cube(2);
    QTest::newRow("domain not finite") << "DOMAIN_MAX inf 1 1\n" + cube(2);
    // A size that comes once the entries have been read would change the count they were read
    // against, so the file is refused instead of being read again.
    QTest::newRow("size after the data") << cube(2) + "LUT_3D_SIZE 3\n";
    QTest::newRow("1D size over 65536") << "LUT_1D_SIZE 65537\n" + cube(2);
    QTest::newRow("data before any size") << "0 0 0\n" + cube(2);
}

void TestLut3DFiles::refusedCubes()
{
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    Lut3D lut;
    // A table is put in place first, so a refused file that had already changed the size or left a
    // 1D shaper behind would show below.
    lut.setIdentity(3);
    QVERIFY(!lut.load(writeFile(dir, "x.cube", data)));
    QCOMPARE(lut.size(), 3);
    QVERIFY(!lut.hasShaper());
}

// The shaper's last number alone doesn't tell the depth of the data. Programs write 12-bit data
// behind a 10-bit shaper, so the divisor has to follow the greatest value found: 1000 fits 1023,
// 4095 needs 4095 and 40000 needs 65535.
void TestLut3DFiles::threeDlDivisor_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("value");
    QTest::addColumn<float>("expected");
    QTest::newRow("shaper 1023, 12-bit data over 4095") << 1023 << 4095 << 1.0f;
    QTest::newRow("shaper 16383 over 16383") << 16383 << 16383 << 1.0f;
    QTest::newRow("shaper 16383, data 4095 is 12 bits") << 16383 << 4095 << 1.0f;
    QTest::newRow("shaper 1023, data 1000 is 10 bits") << 1023 << 1000 << float(1000.0 / 1023.0);
    QTest::newRow("shaper 1023, data 40000 is 16 bits") << 1023 << 40000 << float(40000.0 / 65535.0);
}

void TestLut3DFiles::threeDlDivisor()
{
    QFETCH(int, last);
    QFETCH(int, value);
    QFETCH(float, expected);
    QByteArray data = "# comment\n" + shaper(2, last);
    // Blue fastest: the second line is entry (0, 0, 1).
    const QByteArray v = QByteArray::number(value);
    // The identity of side 2 with value in place of 1, so the value looked for stands in every
    // line but the first, always in the channel whose index is 1.
    data += "0 0 0\n0 0 " + v + "\n0 " + v + " 0\n0 " + v + " " + v + "\n" + v + " 0 0\n" + v + " 0 " + v + "\n" + v +
            " " + v + " 0\n" + v + " " + v + " " + v + "\n";
    QTemporaryDir dir;
    Lut3D lut;
    QVERIFY(lut.load(writeFile(dir, "s.3dl", data)));
    QCOMPARE(lut.size(), 2);
    // Blue of the second line must be the value over its divisor while red stays 0, which also
    // shows that blue runs fastest.
    QCOMPARE(component(lut, 0, 0, 1, 2), expected);
    QCOMPARE(component(lut, 0, 0, 1, 0), 0.0f);
    QCOMPARE(component(lut, 1, 0, 0, 0), expected);
}

void TestLut3DFiles::ownDark3dlReadsAsWritten()
{
    // Every value of the program's own file under 1024 is still 12 bits.
    Lut3D lut;
    lut.setIdentity(2);
    // The three bits of i reach all eight corners, and every corner gets the same dark colour. Its
    // largest channel is 0.2 * 4095 = 819.
    for (int i = 0; i < 8; ++i)
        lut.setPoint(i & 1, (i >> 1) & 1, i >> 2, 0.2f, 0.1f, 0.05f);
    QTemporaryDir dir;
    const QString path = dir.filePath("dark.3dl");
    QVERIFY(lut.save3dl(path, 2));
    Lut3D back;
    QVERIFY(back.load(path));
    // 819 would fit 10 bits, as 1000 does in threeDlDivisor, and would then read as 0.8 instead of
    // 0.2.
    QCOMPARE(component(back, 1, 1, 1, 0), float(819 / 4095.0));
}

void TestLut3DFiles::standardHalds_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    // Red inverted, blue halved (rounded down), green kept.
    QTest::newRow("level 4 (64 x 64)") << 4 << 16 << 0xff2244ffu << 0xffdd447fu;
    // 256 levels are more than a table's 68, so every fifth is kept: 255 / 5 + 1 = 52. The input
    // 10, 20, 30 lies on kept levels and maps exactly, to 245, 20 and 15.
    QTest::newRow("level 16 (4096 x 4096)") << 16 << 52 << 0xff0a141eu << 0xfff5140fu;
}

// Draws a standard HALD with a known change of colour. At level 4 there are 16 levels, 17 apart;
// the input 34, 68, 255 falls on them and gives 221, 68 and 127.
void TestLut3DFiles::standardHalds()
{
    QFETCH(int, level);
    QFETCH(int, size);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    // A side of level cubed holds level to the sixth pixels, which is levels cubed, so each colour
    // appears exactly once.
    const int levels = level * level, side = level * level * level;
    QImage hald(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<quint32*>(hald.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // The pixel's number is a three-digit number in base levels with red as the lowest
            // digit, counted on from row to row without regard to row ends.
            const qint64 n = qint64(y) * side + x;
            const int r = int(n % levels) * 255 / (levels - 1), g = int(n / levels % levels) * 255 / (levels - 1),
                      b = int(n / (levels * levels)) * 255 / (levels - 1);
            row[x] = qRgb(255 - r, g, b / 2);
        }
    }
    QVERIFY(isHaldImage(hald));
    Lut3D lut;
    QVERIFY(lut.fromHaldImage(hald));
    QCOMPARE(lut.size(), size);
    QCOMPARE(QString::number(lut.mapPixel(input), 16), QString::number(expected, 16));
    // The program's own layout at the same side still reads as its blocks.
    if (side % 512 == 0) {
        // Only level 16 gets here, since 4096 / 512 = 8. fromHaldImage returns false for an
        // identity although it does load the table, so the size is what shows that it was read.
        Lut3D own;
        QVERIFY(!own.fromHaldImage(makeHaldImage(side / 512)));
        QCOMPARE(own.size(), 64);
    }
}

// Whole-number weights that add up to 1000, so a grey keeps its own value.
int luminance(int r, int g, int b)
{
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// Transforms a HALD may hold, as 8-bit levels: smooth, some of them flat along an axis so that
// a standard HALD's blocks of 8 vary little or not at all inside, and step looks whose rare
// steps fall on the blocks' edges.
QRgb transformed(int transform, int r, int g, int b)
{
    switch (transform) {
    case 1: // grey of red: nothing changes along green or blue
        return qRgb(r, r, r);
    case 2: // warm and low in contrast
        return qRgb(qRound(r * 0.9 + 20), qRound(g * 0.95 + 5), qRound(b * 0.8));
    case 3: // red inverted, blue halved
        return qRgb(255 - r, g, b / 2);
    case 4: // posterized to 2, 4 and 8 levels: flat almost everywhere, steps on block edges
    case 5:
    case 6: {
        const int n = transform == 4 ? 2 : transform == 5 ? 4 : 8;
        // The order of the whole-number steps matters: the first division picks the step, the rest
        // spreads the steps over 0..255. With 4 levels, 100 gives step 1 and then 85.
        const auto level = [n](int v) { return v * n / 256 * 255 / (n - 1); };
        return qRgb(level(r), level(g), level(b));
    }
    case 7: // a 50 % threshold of the luminance
        return luminance(r, g, b) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    default:
        return qRgb(r, g, b);
    }
}

// Whether a colour lies within the table's interpolation of a step of the look: the mapped
// colour is then between the step's two sides.
bool nearStep(int transform, int r, int g, int b)
{
    // Table points are at most 5 levels apart, so a cell spans at most 5 in luminance; 12 on
    // either side leaves room to spare.
    if (transform == 7)
        return std::abs(luminance(r, g, b) - 128) < 12;
    if (transform < 4 || transform > 6)
        return false;
    // The width of one step, 256 divided by the number of levels.
    const int period = transform == 4 ? 128 : transform == 5 ? 64 : 32;
    // Within 6 levels of a multiple of the period, a little more than the widest spacing of table
    // points. With period 32, 37 is left out (remainder 5) and 40 is tested (remainder 8).
    const auto near = [period](int v) { return v % period < 6 || v % period >= period - 6; };
    return near(r) || near(g) || near(b);
}

void TestLut3DFiles::haldLayoutsOfOneSide_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("transform");
    const char* const names[] = {"identity",    "grey of red", "warm",        "red inverted",
                                 "posterize 2", "posterize 4", "posterize 8", "threshold 50 %"};
    // Sixteen rows, each look in both layouts. The index into names is also the transform number,
    // so the two lists have to stay in the same order.
    for (const bool standard : {true, false})
        for (int transform = 0; transform < 8; ++transform)
            QTest::addRow("%s, %s", standard ? "level 16" : "blocks of 8", names[transform]) << standard << transform;
}

void TestLut3DFiles::haldLayoutsOfOneSide()
{
    // 4096 square is a standard HALD of level 16 or the program's layout in blocks of 8: the
    // whole picture tells them apart, however little the blocks of a standard one vary inside.
    QFETCH(bool, standard);
    QFETCH(int, transform);
    QImage hald;
    if (standard) {
        hald = QImage(4096, 4096, QImage::Format_ARGB32);
        for (int y = 0; y < 4096; ++y) {
            auto* row = reinterpret_cast<QRgb*>(hald.scanLine(y));
            for (int x = 0; x < 4096; ++x) {
                // 4096 * 4096 is 256 * 256 * 256, so at level 16 the picture holds every 8-bit
                // colour once and the digits of n are the colour itself.
                const qint64 n = qint64(y) * 4096 + x;
                row[x] = transformed(transform, int(n % 256), int(n / 256 % 256), int(n / 65536));
            }
        }
    } else {
        // The identity picture already has each block's colour in place, so transforming every
        // pixel by its own colour applies the look without repeating the block layout here. The
        // conversion gives plain 32-bit pixels that may be written through scanLine.
        hald = makeHaldImage(8).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 4096; ++y) {
            auto* row = reinterpret_cast<QRgb*>(hald.scanLine(y));
            for (int x = 0; x < 4096; ++x)
                row[x] = transformed(transform, qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
        }
    }
    Lut3D lut;
    // False means that the picture changes nothing, and only transform 0 does that; a flat or
    // stepped look must not be taken for it.
    QCOMPARE(lut.fromHaldImage(hald), transform != 0);
    // Level 16's 256 levels are read at every fifth; the program's layout has 64.
    QCOMPARE(lut.size(), standard ? 52 : 64);
    // A fixed start makes the 300 colours the same on every run, so a failure can be repeated.
    // Unsigned arithmetic wraps by definition, and the colours come from the upper bytes because
    // the lowest bits of such a sequence repeat quickly.
    quint32 s = 12345;
    for (int i = 0; i < 300; ++i) {
        s = s * 1664525u + 1013904223u;
        const int r = int(s >> 24), g = int((s >> 16) & 0xff), b = int((s >> 8) & 0xff);
        if (nearStep(transform, r, g, b))
            continue;
        const QRgb expected = transformed(transform, r, g, b);
        const QRgb mapped = lut.mapPixel(qRgb(r, g, b));
        QVERIFY2(std::abs(qRed(mapped) - qRed(expected)) <= 2 && std::abs(qGreen(mapped) - qGreen(expected)) <= 2
                         && std::abs(qBlue(mapped) - qBlue(expected)) <= 2,
                 qPrintable(QString("%1 %2 %3: %4 for %5").arg(r).arg(g).arg(b).arg(mapped, 0, 16).arg(expected, 0, 16)));
    }
}

void TestLut3DFiles::lookValues_data()
{
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<float>("blue");
    QTest::newRow("0000803F is 1.0") << QByteArray("0000803F") << 1.0f;
    QTest::newRow("0000C03F (1.5) limited to 1") << QByteArray("0000C03F") << 1.0f;
    QTest::newRow("0000003F is 0.5") << QByteArray("0000003F") << 0.5f;
    QTest::newRow("000080BF (-1) limited to 0") << QByteArray("000080BF") << 0.0f;
}

void TestLut3DFiles::lookValues()
{
    QFETCH(QByteArray, digits);
    QFETCH(float, blue);
    QTemporaryDir dir;
    Lut3D lut;
    // Sixteen zeros add green and red, completing the first entry to 24 digits.
    QVERIFY(lut.load(writeFile(dir, "v.look", look(2, digits + "0000000000000000"))));
    // The first value of the first entry is its blue.
    QCOMPARE(component(lut, 0, 0, 0, 2), blue);
}

void TestLut3DFiles::m3dColumns()
{
    QTemporaryDir dir;
    Lut3D lut;
    // The column names say which channel a value belongs to and leave the order of the entries
    // alone. The second line, 0 0 255, is still entry (0, 0, 1), but its 255 is now red.
    QVERIFY(lut.load(writeFile(dir, "c.m3d", m3d(8, 2, "values blue green red"))));
    // Red from the third column: the file's identity comes out with red and blue swapped.
    QCOMPARE(component(lut, 0, 0, 1, 0), 1.0f);
    QCOMPARE(component(lut, 0, 0, 1, 2), 0.0f);
    QCOMPARE(component(lut, 1, 0, 0, 2), 1.0f);
}

void TestLut3DFiles::failedLoadKeepsTable()
{
    QTemporaryDir dir;
    Lut3D lut;
    QByteArray data = cube(2);
    // White is bent to 0.25 so that the table kept can be told from an identity of the same side.
    data.replace("\n1 1 1\n", "\n0.25 0.25 0.25\n");
    QVERIFY(lut.load(writeFile(dir, "good.cube", data)));
    // The header announces a side of 3 and the text ends after a few entries, so the reader must
    // not touch the table before it has the whole file.
    QVERIFY(!lut.load(writeFile(dir, "bad.cube", cube(3).left(60))));
    QVERIFY(!lut.load(dir.filePath("missing.cube")));
    QVERIFY(!lut.load(QString()));
    QCOMPARE(lut.size(), 2);
    QCOMPARE(component(lut, 1, 1, 1, 1), 0.25f);
}

void TestLut3DFiles::writersReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<float>("tolerance");
    QTest::newRow("cube 32") << "w.cube" << 32 << 1e-5f;
    // Half a 12-bit step is the most that rounding to 0..4095 can take away.
    QTest::newRow("3dl 17") << "w.3dl" << 17 << 0.5f / 4095;
}

void TestLut3DFiles::writersReadBack()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(float, tolerance);
    Lut3D lut;
    // Each channel gets a curve of its own, a square root, a square and an offset line, so
    // channels swapped on writing or reading don't cancel out. The writers have to resample these
    // 5 points to the side asked for.
    lut.setIdentity(5);
    for (int r = 0; r < 5; ++r)
        for (int g = 0; g < 5; ++g)
            for (int b = 0; b < 5; ++b)
                lut.setPoint(r, g, b, std::sqrt(r / 4.0f), g * g / 16.0f, 0.2f + b * 0.1f);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(name.endsWith("cube") ? lut.saveCube(path, size) : lut.save3dl(path, size));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readLine(), QByteArray("# Created by DuskmeadowX\n"));
    // The line after the comment: 17 steps of 1023 / 16 = 63.94, rounded to the nearest, so 8
    // steps give 512 and 9 give 575.
    if (name.endsWith("3dl"))
        QCOMPARE(file.readLine(), QByteArray("0 64 128 192 256 320 384 448 512 575 639 703 767 831 895 959 1023\n"));
    file.close();
    Lut3D back;
    QVERIFY(back.load(path));
    QCOMPARE(back.size(), size);
    // Turns an index of the file into a position on the grid of 5. With 17 points it is 0.25, so
    // entry 6 lies at 1.5, halfway between two points.
    const float t = 4.0f / float(size - 1);
    for (int r = 0; r < size; r += 3)
        for (int g = 0; g < size; g += 2)
            for (int b = 0; b < size; b += 5) {
                float expected[3], got[3];
                lut.lookupTrilinear(r * t, g * t, b * t, expected);
                back.point(r, g, b, got);
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(std::fabs(expected[c] - got[c]) <= std::max(tolerance, std::fabs(expected[c]) * 1e-5f),
                             qPrintable(QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b)));
            }
    // The writer creates no folders; it has to report the failure.
    QVERIFY(!lut.saveCube(dir.filePath("missing/folder/x.cube"), 32));
}

void TestLut3DFiles::hugeValuesMapSafely()
{
    QTemporaryDir dir;
    QByteArray data = "3DLUTSIZE 2\n";
    data += "1e30 -1e30 nan\ninf -inf 1.2\n-0.1 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
    Lut3D lut;
    QVERIFY(lut.load(writeFile(dir, "h.dat", data)));
    // Entry (0, 0, 0): huge, NaN and negative values come out 255 and 0, never a wrapped byte.
    QCOMPARE(lut.mapPixel(0xff000000u), 0xffff0000u);
    // At alpha 80 hex the colours are premultiplied, so full red is limited to the alpha and not
    // to 255.
    QCOMPARE(lut.mapPixel(0x80000000u), 0x80800000u);
    // Entry (0, 0, 1): infinity gives 255, minus infinity 0, and 1.2 is limited to 255.
    QCOMPARE(lut.mapPixel(0xff0000ffu), 0xffff00ffu);
    const QImage hald = lut.toHaldImage();
    QCOMPARE(hald.pixel(0, 0), 0xffff0000u);
    QTemporaryDir out;
    // The 3dl writer turns values into whole numbers, so it meets the same infinite and undefined
    // values as the pixel path.
    QVERIFY(lut.save3dl(out.filePath("h.3dl"), 17));
    QVERIFY(lut.saveCube(out.filePath("h.cube"), 2));
}

void TestLut3DFiles::strengthBlends()
{
    Lut3D lut;
    lut.setIdentity(3);
    lut.setPoint(1, 1, 1, 1.0f, 0.0f, 2.0f);
    lut.setStrength(0.5f);
    // The middle of the identity is 0.5, so half strength gives (0.5 + 1) / 2 = 0.75 and (0.5 + 0)
    // / 2 = 0.25. The third channel is (0.5 + 2) / 2 = 1.25, limited to 1 after blending; limiting
    // the 2 first would give 0.75.
    QCOMPARE(component(lut, 1, 1, 1, 0), 0.75f);
    QCOMPARE(component(lut, 1, 1, 1, 1), 0.25f);
    QCOMPARE(component(lut, 1, 1, 1, 2), 1.0f);
    lut.setStrength(0.0f);
    // Tolerance 0: at strength 0 nothing of the changed entry may remain.
    QVERIFY(isIdentity(lut, 0));
}

void TestLut3DFiles::identityMapsEveryPixel_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("1 gives a 2-grid") << 1;
    QTest::newRow("17") << 17;
    QTest::newRow("33") << 33;
    QTest::newRow("100 gives a 68-grid") << 100;
}

void TestLut3DFiles::identityMapsEveryPixel()
{
    QFETCH(int, size);
    Lut3D lut;
    lut.setIdentity(size);
    // A side outside 2..68 is moved to the nearer limit, not refused as it is in a file.
    QCOMPARE(lut.size(), std::clamp(size, 2, 68));
    for (quint32 v = 0; v < 256; v += 5) {
        // Red rises while green falls and blue jumps about, which takes the colours off the grey
        // axis and through many cells. At v = 100 they are 100, 155 and 188.
        const quint32 opaque = 0xff000000u | (v << 16) | ((255 - v) << 8) | (v * 7 % 256);
        QCOMPARE(lut.mapPixel(opaque), opaque);
        // From v = 100 on, red is above the alpha of 96, which no proper premultiplied pixel has.
        // The alpha must come back unchanged and red must not exceed it.
        const quint32 translucent = 0x60000000u | (v << 16) | (0x30 << 8);
        const quint32 mapped = lut.mapPixel(translucent);
        QCOMPARE(mapped >> 24, 0x60u);
        QVERIFY(((mapped >> 16) & 0xff) <= 0x60);
    }
}

void TestLut3DFiles::chartsReadBackAsIdentity_data()
{
    QTest::addColumn<int>("scale");
    for (int k = 1; k <= 8; ++k)
        QTest::newRow(qPrintable(QStringLiteral("scale %1").arg(k))) << k;
}

void TestLut3DFiles::chartsReadBackAsIdentity()
{
    QFETCH(int, scale);
    const QImage chart = makeLutChart(scale);
    // 16 pixels of margin on each side of 512 * k; the height comes to 512 * k + 256, so scale 1
    // measures 544 x 768.
    QCOMPARE(chart.width(), 512 * scale + 32);
    QCOMPARE(chart.height(), chart.width() + 224);
    QVERIFY(isLutChart(chart));
    const QImage hald = lutChartToHaldImage(chart);
    QCOMPARE(hald, makeHaldImage(scale));
    Lut3D lut;
    // The identity gives false but is still loaded as a table of 64, so callers can't take false
    // alone to mean a picture that wasn't understood.
    QVERIFY(!lut.fromHaldImage(hald));
    QCOMPARE(lut.size(), 64);
    Lut3D fromChart;
    QVERIFY(!fromChart.fromLutChart(chart));
    // Margins repeat the edge: the corner pixel is that of entry (0, 0, 0), black.
    QCOMPARE(chart.pixel(0, 0), 0xff000000u);
    // Band 0 ends at green 63 (row 16 + 64k - 1), repeated below it.
    QCOMPARE(chart.pixel(16, 16 + 64 * scale + 5), chart.pixel(16, 16 + 64 * scale - 1));
}

void TestLut3DFiles::shapes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("hald");
    QTest::addColumn<bool>("chart");
    QTest::newRow("0 x 0") << QSize(0, 0) << false << false;
    QTest::newRow("544 x 768 chart of scale 1") << QSize(544, 768) << false << true;
    // What the chart's measures give at scale 0, so a check of the formula alone would let it
    // through.
    QTest::newRow("32 x 256") << QSize(32, 256) << false << false;
    QTest::newRow("512 x 512 HALD") << QSize(512, 512) << true << false;
    QTest::newRow("1024 x 1024 HALD") << QSize(1024, 1024) << true << false;
    QTest::newRow("600 x 600") << QSize(600, 600) << false << false;
}

void TestLut3DFiles::shapes()
{
    QFETCH(QSize, size);
    QFETCH(bool, hald);
    QFETCH(bool, chart);
    // The pixels are never set, so the answers may depend on the size alone.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(isHaldImage(image), hald);
    QCOMPARE(isLutChart(image), chart);
}

void TestLut3DFiles::changedChartIsRead()
{
    QImage chart = makeLutChart(2);
    // Entry (0, 0, 0) sits at (16, 16); its 2 x 2 block made grey.
    for (int y = 16; y < 18; ++y)
        for (int x = 16; x < 18; ++x)
            chart.setPixel(x, y, 0xff808080u);
    Lut3D lut;
    QVERIFY(lut.fromLutChart(chart));
    // A flat block reads back as its own value, without a change from averaging.
    QCOMPARE(component(lut, 0, 0, 0, 1), 128 / 255.0f);
    // The neighbour in red stays as it was: 255 / 63 = 4.05, which is 4 in the 8-bit chart.
    QCOMPARE(component(lut, 1, 0, 0, 0), 4 / 255.0f);
    QCOMPARE(lut.toHaldImage().pixel(0, 0), 0xff808080u);
}

void TestLut3DFiles::largeHaldReadsBlockCentres()
{
    // Scale 4: a one-pixel border of each block is skipped, so a softened edge reads as before.
    QImage four = makeHaldImage(4);
    // Whitens the first and last row and column of the 4 x 4 block of entry (0, 0, 0), leaving the
    // inner 2 x 2 pixels black. False below means that the table is still the identity.
    for (int i = 0; i < 4; ++i) {
        four.setPixel(i, 0, 0xffffffffu);
        four.setPixel(0, i, 0xffffffffu);
        four.setPixel(i, 3, 0xffffffffu);
        four.setPixel(3, i, 0xffffffffu);
    }
    Lut3D lut;
    QVERIFY(!lut.fromHaldImage(four));
    // Scale 3 reads all nine pixels as a root mean square: one pixel of 10 gives sqrt(100 / 9).
    QImage three = makeHaldImage(3);
    three.setPixel(1, 1, 0xff0a0a0au);
    QVERIFY(lut.fromHaldImage(three));
    // The root is 3.33, so 3 after rounding; a plain mean of 10 / 9 would give 1.
    QCOMPARE(component(lut, 0, 0, 0, 0), 3 / 255.0f);
    QCOMPARE(component(lut, 1, 0, 0, 0), 4 / 255.0f);
}

void TestLut3DFiles::workerAppliesTables()
{
    QTemporaryDir dir;
    QByteArray data = cube(2);
    data.replace("\n1 1 1\n", "\n0.5 0.5 0.5\n");
    const QString path = writeFile(dir, "w.cube", data);
    const QImage source = picture(4, 4);
    FilterWorkerController controller(3);
    Filter3DlutWorker worker;
    worker.setController(&controller);
    Lut3D lut;
    QVERIFY(lut.load(path));
    // The expected picture comes from mapPixel one pixel at a time, so the worker has to match it
    // to the bit. The copy keeps source unchanged for the comparisons below.
    QImage expected = source.copy();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            expected.setPixel(x, y, lut.mapPixel(source.pixel(x, y)));
    QCOMPARE(worker.process(source, {{"lutpath", path}}, 0, 100), expected);
    QCOMPARE(worker.process(source, {{"lutpath", path}, {"strength", 0.0}}, 0, 100), source);
    // No table: the picture comes back as it was; only a named file that fails says so.
    QCOMPARE(worker.process(source, {{"lutpath", QString()}}, 0, 100), source);
    // Messages may still be waiting in the event queue; handling them first keeps the next check
    // from passing merely because it came too early.
    QCoreApplication::processEvents();
    QVERIFY(!CoToastHolder::holder());
    QCOMPARE(worker.process(source, {{"lutpath", dir.filePath("none.cube")}}, 0, 100), source);
    // The holder appears with the first message. Waiting for it here also gives the spy below an
    // object to connect to.
    QTRY_VERIFY_WITH_TIMEOUT(CoToastHolder::holder(), 5000);
    // The worker returns a chart of scale 2 in place of the picture: 2 * 512 + 32 = 1056 wide and
    // 2 * 512 + 256 = 1280 high.
    const QImage chart = worker.process(source, {{"hald", true}, {"haldsize", 2}}, 0, 100);
    QCOMPARE(chart.size(), QSize(1056, 1280));
    // An unchanged chart, and below it an unchanged HALD, are identities and leave the picture as
    // it was.
    QCOMPARE(worker.process(source, {{"lutimage", chart}}, 0, 100), source);
    QCOMPARE(worker.process(source, {{"lutimage", makeHaldImage(1)}}, 0, 100), source);
    // A picture that is no table is refused and said so, not taken for the identity.
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    // 300 x 200 fits neither a HALD nor a chart.
    QImage notTable(300, 200, QImage::Format_ARGB32);
    notTable.fill(0xff102030u);
    QCOMPARE(worker.process(source, {{"lutimage", notTable}}, 0, 100), source);
    // The spy began after the first message, so exactly one is expected, which also shows that the
    // refusal isn't reported twice.
    QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, 5000);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("load/failed"));
}

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included after it; without that the meta-object is missing at link time.
QTEST_MAIN(TestLut3DFiles)
#include "tst_lut3dfiles.moc"
