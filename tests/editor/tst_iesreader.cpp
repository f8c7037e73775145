/*
 * Follows IES photometric text on its way to pixels. A small lamp is written as text and parsed
 * into a record, and the tests then look at the error, the stored numbers, or the bytes rendered
 * from the record with a given brightness, zoom, distance and offset. One test goes through a file
 * on disk and an element map to a QImage. The last one recomputes each byte with its own formula,
 * borrowing the pattern's two lookups for the angle table. Every test builds its own record, so
 * they share no state and need no order.
 */
#include "editor/render/IesLightPattern.h"
#include "editor/render/IesPhotometricData.h"
#include "editor/render/LightElementRenderer.h"

#include <QEasingCurve>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A full file around the given header numbers and tables.
QByteArray iesFile(const QByteArray& header, const QByteArray& angles, const QByteArray& candelas,
                   const QByteArray& version = "IESNA:LM-63-2002")
{
    // The header argument carries ten numbers: lamp count, lumens, multiplier, vertical and
    // horizontal angle counts, photometric type, units and three dimensions, the last being the
    // height. The counts have to match the tables passed beside them.
    return version + "\r\n[TEST] unit\r\n[MANUFAC] none\r\nTILT=NONE\r\n" + header + "\r\n1 1 0\r\n" + angles
        + "\r\n" + candelas + "\r\nEND\r\n";
}

// One plane, the same candela value in every direction.
QByteArray uniformLamp()
{
    return iesFile("1 1000 1 3 1 1 2 0 0 0", "0 90 180\r\n0", "100 100 100");
}

bool parse(const QByteArray& text, IesPhotometricData* data)
{
    return parseIesData(text.constData(), text.size(), data);
}

// The buffer starts at 7, so a byte the pattern leaves unwritten does not pass for black. A
// refused render comes back as an empty vector, which a size check catches before pixels are read.
std::vector<unsigned char> render(const IesPhotometricData& data, int w, int h, int brightness = 0, int zoom = 0,
                                  int distance = 0, float offset = 0.5f)
{
    IesLightPattern pattern;
    pattern.setParameters(brightness, zoom, distance);
    pattern.setOffset(offset);
    std::vector<unsigned char> buffer(size_t(w * h), 7);
    if (!pattern.render(data, buffer.data(), w, h, 1))
        return {};
    return buffer;
}

} // namespace

class TestIesReader : public QObject {
    Q_OBJECT
private slots:
    void newRecordHasNoData();
    void parsing_data();
    void parsing();
    void separatorsReadTheSame();
    void tableIsPlaneByPlaneTimesMultiplier();
    void uniformLampLightsTheCentre();
    void planesAreAveraged();
    void zeroCandelasAreBlack();
    void zeroAnglesAreRefused();
    void indexLookups();
    void threeChannelsRepeatTheByte();
    void iesElementDrawsTheFile();
    void patternFollowsTheFormula_data();
    void patternFollowsTheFormula();
};

void TestIesReader::newRecordHasNoData()
{
    const IesPhotometricData data;
    // The message of a new record is not empty, so a successful parse has to clear it. The rows of
    // parsing() with an empty error depend on that.
    QCOMPARE(data.error, QStringLiteral("No data loaded"));
    QVERIFY(data.version.isEmpty());
    QVERIFY(data.candelaValues.isEmpty());
}

void TestIesReader::parsing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QByteArray head = "IESNA:LM-63-2002\r\nTILT=NONE\r\n";
    QTest::newRow("full lamp") << uniformLamp() << QString();
    // The version is taken from the very first line, so a leading line break means an empty
    // version, although a known one follows.
    QTest::newRow("line break first") << QByteArray("\r\nIESNA91\r\nTILT=NONE\r\n") << "Unknown IES version";
    QTest::newRow("empty text") << QByteArray() << "Unknown IES version";
    QTest::newRow("other version kept")
        << iesFile("1 1 1 1 1 1 2 0 0 0", "0\r\n0", "5", "MY OWN LAMP") << QString();
    QTest::newRow("TILT=INCLUDE") << QByteArray("IESNA91\nTILT=INCLUDE\n1 1 1 1 1 1 1 0 0 0\n")
                                  << "Not supported yet.";
    QTest::newRow("TILT = lamp.tlt") << QByteArray("IESNA91\nTILT = lamp.tlt\n") << "Not supported yet.";
    QTest::newRow("TILT = NONE with blanks") << QByteArray("IESNA91\n  TILT = NONE   \n1 1 1 1 1 1 1 0 0 0\n1 1 0\n0\n0\n9\n")
                                             << QString();
    // All numbers stand on one line here: after the TILT line the line breaks carry no meaning.
    QTest::newRow("TILT =NONE") << QByteArray("IESNA91\nTILT =NONE\n1 1 1 1 1 1 1 0 0 0 1 1 0 0 0 9") << QString();
    // Without a TILT line the text runs out before any number is found. That is accepted with zero
    // counts, so success alone does not promise a table to draw.
    QTest::newRow("no TILT reads zeros") << QByteArray("IESNA91\n[TEST] x\n[MORE] y\n") << QString();
    QTest::newRow("lamp count -1") << head + "-1 1 1 1 1 1 1 0 0 0" << "Light Count is not valid";
    QTest::newRow("lamp count 32768") << head + "32768 1 1 1 1 1 1 0 0 0" << "Light Count is not valid";
    QTest::newRow("lumens -1") << head + "1 -1 1 1 1 1 1 0 0 0" << "TotalLumens is not positive number";
    // Zero lumens pass while -1 is refused, despite the wording "not positive" in the message.
    QTest::newRow("0 lumens") << head + "1 0 1 1 1 1 1 0 0 0 1 1 0 0 0 3" << QString();
    QTest::newRow("multiplier -1") << head + "1 1 -1 1 1 1 1 0 0 0" << "CandalaMult is not positive number";
    QTest::newRow("vertical count -1") << head + "1 1 1 -1 1 1 1 0 0 0" << "VAnglesNum is not valid";
    QTest::newRow("horizontal count 32768") << head + "1 1 1 1 32768 1 1 0 0 0" << "HAnglesNum is not valid";
    // Angles may repeat but not fall: 45 45 passes, and 90 followed by 45 in the next row does
    // not.
    QTest::newRow("equal neighbours") << iesFile("1 1 1 4 1 1 1 0 0 0", "0 45 45 90\r\n0", "1 2 3 4") << QString();
    QTest::newRow("0 90 45") << iesFile("1 1 1 3 1 1 1 0 0 0", "0 90 45\r\n0", "1 2 3") << "V Values is not valid";
    QTest::newRow("horizontal 90 0") << iesFile("1 1 1 1 2 1 1 0 0 0", "0\r\n90 0", "1 2") << "H Values is not valid";
    QTest::newRow("END and a blank line") << uniformLamp() + "\r\n\r\n" << QString();
    // Blank lines after END are accepted, as in the row above, but further content is an error
    // even when the tables were complete.
    QTest::newRow("END and a number") << iesFile("1 1 1 1 1 1 1 0 0 0", "0\r\n0", "5").replace("END", "END 7")
                                      << "Unexpected content after END.";
    // The header promises three vertical angles and the text ends after two, so the failure is
    // reported for the angle list and not for the header.
    QTest::newRow("cut short") << head + "1 1 1 3 1 1 1 0 0 0\r\n1 1 0\r\n10 20" << "V Values is not valid";
    // Counts whose table no text could fill are refused instead of allocated.
    QTest::newRow("counts beyond any file") << head + "1 1 1 32767 32767 1 1 0 0 0" << "HAnglesNum is not valid";
}

void TestIesReader::parsing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    IesPhotometricData data;
    // The return value and the message must agree: true goes with an empty error, false with the
    // exact text of the row.
    QCOMPARE(parse(text, &data), error.isEmpty());
    QCOMPARE(data.error, error);
    if (QByteArray(QTest::currentDataTag()) == "other version kept")
        QCOMPARE(data.version, QStringLiteral("MY OWN LAMP"));
}

void TestIesReader::separatorsReadTheSame()
{
    const QByteArray header = "1 1 1 4 1 1 2 0 0 0";
    IesPhotometricData blanks, commas;
    QVERIFY(parse(iesFile(header, "0 30 60 90\r\n0", "1 2 3 4"), &blanks));
    // A run of commas counts as one separator, so ",,," adds no zero angles, and a line break may
    // fall inside the candela table.
    QVERIFY(parse(iesFile(header, "0,30,,,60\t90\r\n0", "1,\t2\r\n3,,4"), &commas));
    QCOMPARE(commas.verticalAngles, blanks.verticalAngles);
    QCOMPARE(commas.candelaValues, blanks.candelaValues);
    QCOMPARE(blanks.verticalAngles, (QVector<float>{0, 30, 60, 90}));
    // Header numbers are split at blanks only: "1,1000" is one number, read as 1.
    IesPhotometricData header2;
    // If the comma did split the header, the lumens would come out as 1000 instead of 1.
    QVERIFY(parse("IESNA91\nTILT=NONE\n1,1000 1 1 1 1 2 0 0 0\n1 1 0\n0\n0\n5\n", &header2));
    QCOMPARE(header2.lampCount, 1.0f);
    QCOMPARE(header2.lumensPerLamp, 1.0f);
}

void TestIesReader::tableIsPlaneByPlaneTimesMultiplier()
{
    IesPhotometricData data;
    QVERIFY(parse(iesFile("2 500 2.5 2 3 1 2 0.1 0.2 0.3", "0 90\r\n0 90 180", "1 2 3 4 5 6"), &data));
    QCOMPARE(data.lampCount, 2.0f);
    QCOMPARE(data.lumensPerLamp, 500.0f);
    QCOMPARE(data.verticalAngleCount, 2);
    QCOMPARE(data.horizontalAngleCount, 3);
    QCOMPARE(data.photometricType, 1);
    QCOMPARE(data.unitsType, 2);
    QCOMPARE(data.height, 0.3f);
    QCOMPARE(data.version, QStringLiteral("IESNA:LM-63-2002"));
    // The values of one plane lie together, indexed as plane * verticalAngleCount + vertical. The
    // third value, 3 * 2.5 = 7.5, is therefore the first one of plane 1.
    QCOMPARE(data.candelaValues, (QVector<float>{2.5f, 5, 7.5f, 10, 12.5f, 15}));
    QVERIFY(data.error.isEmpty());
}

void TestIesReader::uniformLampLightsTheCentre()
{
    IesPhotometricData data;
    QVERIFY(parse(uniformLamp(), &data));
    const std::vector<unsigned char> pixels = render(data, 100, 100);
    QCOMPARE(int(pixels.size()), 100 * 100);
    const auto at = [&](int x, int y) { return int(pixels[size_t(y * 100 + x)]); };
    // r squared below 10 is full white; (50, 57) lies just outside.
    QCOMPARE(at(50, 50), 255);
    // In a 100 x 100 picture with default settings a column counts 0.44 and a row 0.48, and 0.25
    // is added to the squares. Seven columns give 9.74 and six rows 8.54, both below 10, while
    // seven rows give 11.54.
    QCOMPARE(at(57, 50), 255);
    QCOMPARE(at(43, 50), 255);
    QCOMPARE(at(50, 56), 255);
    QVERIFY(at(50, 57) < 255);
    for (int y = 0; y < 100; y += 7) {
        // The picture mirrors around column 50. Keeping d below 50 holds 50 + d inside the row;
        // column 0 has no partner.
        for (int d = 1; d < 50; d += 3)
            QCOMPARE(at(50 - d, y), at(50 + d, y));
    }
    QVERIFY(at(0, 0) < at(50, 50));
}

void TestIesReader::planesAreAveraged()
{
    // A downward beam in one plane only: rows below the light are lit, rows above stay dark.
    IesPhotometricData one, four;
    QVERIFY(parse(iesFile("1 1 1 3 1 1 2 0 0 0", "0 90 180\r\n0", "1000 0 0"), &one));
    // The peak is 1000 in both files, so dividing by it leaves 1 for the single plane and 0.25 for
    // the mean of the four.
    QVERIFY(parse(iesFile("1 1 1 3 4 1 2 0 0 0", "0 90 180\r\n0 90 180 270", "1000 0 0 0 0 0 0 0 0 0 0 0"), &four));
    const std::vector<unsigned char> a = render(one, 40, 40, 0, 0, 0, 0.25f);
    const std::vector<unsigned char> b = render(four, 40, 40, 0, 0, 0, 0.25f);
    // Offset 0.25 puts the light at row 10 of 40. Row 30 lies below it and sees angles near 0,
    // where the 1000 is; row 2 lies above it and sees angles near 180, where the table holds 0.
    QVERIFY(a[size_t(30 * 40 + 20)] > a[size_t(2 * 40 + 20)]);
    // The mean of four planes, one of them lit, is a quarter as strong.
    QVERIFY(b[size_t(30 * 40 + 20)] < a[size_t(30 * 40 + 20)]);
    IesPhotometricData same;
    QVERIFY(parse(iesFile("1 1 1 3 4 1 2 0 0 0", "0 90 180\r\n0 90 180 270",
                          "1000 0 0 1000 0 0 1000 0 0 1000 0 0"), &same));
    // Four equal planes average to the single one exactly, so the bytes are compared without a
    // tolerance.
    QVERIFY(render(same, 40, 40, 0, 0, 0, 0.25f) == a);
}

void TestIesReader::zeroCandelasAreBlack()
{
    IesPhotometricData data;
    QVERIFY(parse(iesFile("1 1 1 3 1 1 2 0 0 0", "0 90 180\r\n0", "0 0 0"), &data));
    // The peak candela is 0 here, so scaling by it would be 0 / 0. The result must still be black,
    // even with the brightness factor doubled by 100.
    const std::vector<unsigned char> pixels = render(data, 20, 20, 100);
    QCOMPARE(int(pixels.size()), 400);
    for (unsigned char v : pixels)
        QCOMPARE(int(v), 0);
}

void TestIesReader::zeroAnglesAreRefused()
{
    IesPhotometricData data;
    // Zero angle counts get through the parser, so the renderer has to refuse them itself and
    // leave the buffer alone.
    QVERIFY(parse("IESNA91\nTILT=NONE\n1 1 1 0 0 1 2 0 0 0\n1 1 0\n", &data));
    IesLightPattern pattern;
    std::vector<unsigned char> buffer(16, 9);
    QVERIFY(!pattern.render(data, buffer.data(), 4, 4, 1));
    QCOMPARE(int(buffer[0]), 9);
}

void TestIesReader::indexLookups()
{
    const QVector<float> angles{0, 10, 10, 40};
    // Angles outside the list are held at the first or last index.
    QCOMPARE(IesLightPattern::verticalIndex(-5, angles), 0.0f);
    QCOMPARE(IesLightPattern::verticalIndex(50, angles), 3.0f);
    QCOMPARE(IesLightPattern::verticalIndex(5, angles), 0.5f);
    // At a repeated angle the later index wins, 2 and not 1. From there 25 lies halfway between 10
    // and 40, hence 2.5.
    QCOMPARE(IesLightPattern::verticalIndex(10, angles), 2.0f);
    QCOMPARE(IesLightPattern::verticalIndex(25, angles), 2.5f);
    IesPhotometricData data;
    QVERIFY(parse(iesFile("1 1 1 2 2 1 2 0 0 0", "0 90\r\n0 90", "0 10 20 30"), &data));
    // The plane index comes first and the vertical index second: half a vertical step mixes 0 and
    // 10, half a plane step mixes 0 and 20. With plane 1 and index 1.5 the 30 is mixed with the 20
    // at the start of the same plane.
    QCOMPARE(IesLightPattern::sampleCandela(data, 0, 0.5f), 5.0f);
    QCOMPARE(IesLightPattern::sampleCandela(data, 0.5f, 0), 10.0f);
    // The last index wraps to the first.
    QCOMPARE(IesLightPattern::sampleCandela(data, 1, 1.5f), 25.0f);
}

void TestIesReader::threeChannelsRepeatTheByte()
{
    IesPhotometricData data;
    QVERIFY(parse(uniformLamp(), &data));
    const std::vector<unsigned char> grey = render(data, 10, 8);
    std::vector<unsigned char> rgb(10 * 8 * 3, 0);
    IesLightPattern pattern;
    // Only the offset is set, so the match with the grey picture also shows that brightness, zoom
    // and distance default to 0.
    pattern.setOffset(0.5f);
    QVERIFY(pattern.render(data, rgb.data(), 10, 8, 3));
    for (size_t i = 0; i < grey.size(); ++i) {
        QCOMPARE(rgb[i * 3], grey[i]);
        QCOMPARE(rgb[i * 3 + 2], grey[i]);
    }
}

void TestIesReader::iesElementDrawsTheFile()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("lamp.ies")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(uniformLamp());
    // Closing flushes the text to disk before the renderer opens the file by its path.
    file.close();
    QFile bad(dir.filePath(QStringLiteral("bad.ies")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("\r\nnothing");
    bad.close();

    // Found beside the preset, drawn in white without a colour, tinted with one.
    QVariantMap element{{"type", "ies"}, {"file", "lamp.ies"}, {"rootPath", dir.path()}, {"offset", 0.5}};
    const QImage white = renderLightElement(element, QSize(200, 200));
    QVERIFY(!white.isNull());
    const QRgb middle = white.pixel(white.width() / 2, white.height() / 2);
    QCOMPARE(qRed(middle), 255);
    QCOMPARE(qBlue(middle), 255);
    element.insert(QStringLiteral("color"), QColor(255, 0, 0));
    const QImage red = renderLightElement(element, QSize(200, 200));
    const QRgb tinted = red.pixel(red.width() / 2, red.height() / 2);
    QCOMPARE(qRed(tinted), 255);
    QCOMPARE(qGreen(tinted), 0);

    // A file that does not parse leaves the canvas black.
    element.insert(QStringLiteral("file"), dir.filePath(QStringLiteral("bad.ies")));
    const QImage black = renderLightElement(element, QSize(200, 200));
    QVERIFY(!black.isNull());
    for (int y = 0; y < black.height(); y += 5) {
        for (int x = 0; x < black.width(); x += 5)
            QCOMPARE(black.pixel(x, y), 0xff000000u);
    }
}


void TestIesReader::patternFollowsTheFormula_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("distance");
    QTest::addColumn<float>("offset");
    QTest::newRow("defaults") << 0 << 0 << 0 << 0.5f;
    QTest::newRow("bright, zoomed, far") << 50 << 50 << 50 << 0.5f;
    QTest::newRow("near, zoomed out") << 0 << -60 << -60 << 0.2f;
    // A distance of -150 gives d = 2.35, which makes the factor 2 - d of the curve negative.
    QTest::newRow("nearer than the wall allows") << 20 << 10 << -150 << 0.5f;
    // A distance of 150 gives d = -0.35. Its square root is not a number, and every byte must come
    // out as 0.
    QTest::newRow("behind the wall") << 0 << 0 << 150 << 0.5f;
    QTest::newRow("negative brightness") << -250 << 0 << 0 << 0.5f;
    QTest::newRow("dim, row below") << -60 << 90 << 20 << 1.3f;
}

// Every byte of the pattern is the one its formula gives, pixel by pixel, whichever way the
// pattern works it out.
void TestIesReader::patternFollowsTheFormula()
{
    QFETCH(int, brightness);
    QFETCH(int, zoom);
    QFETCH(int, distance);
    QFETCH(float, offset);
    IesPhotometricData data;
    // The list ends at 90 degrees, so table entries for steeper angles repeat the last candela
    // value of each plane.
    QVERIFY(parse(iesFile("1 1000 1 5 3 1 2 0 0 0", "0 22.5 45 67.5 90\r\n0 45 90",
                          "1000 800 500 200 50 1000 700 400 150 40 1000 600 300 100 30"),
                  &data));
    // Odd sizes make half the width fractional and let the light's row be cut: 157 * 0.5 = 78.5
    // becomes row 78.
    const int w = 211, h = 157;
    const std::vector<unsigned char> pixels = render(data, w, h, brightness, zoom, distance, offset);
    QCOMPARE(int(pixels.size()), w * h);

    // The limits are tested before the conversion, because turning a value outside the range of
    // int into an int is undefined. A NaN goes to the low limit, and anything else is cut toward
    // zero.
    const auto cut = [](double v, int low, int high) {
        return !(v == v) || v <= low ? low : v >= high ? high : int(v);
    };
    const float peak = *std::max_element(data.candelaValues.constBegin(), data.candelaValues.constEnd());
    std::vector<float> table(1024);
    for (int i = 0; i < 1024; ++i) {
        // The 1024 steps start at 0 degrees and stop just short of 180, at 179.82.
        const float c = IesLightPattern::verticalIndex(float(i) * (1.0f / 1024) * 180.0f, data.verticalAngles);
        float sum = 0;
        for (int p = 0; p < data.horizontalAngleCount; ++p)
            sum += IesLightPattern::sampleCandela(data, float(p), c);
        table[size_t(i)] = sum / float(data.horizontalAngleCount) / peak;
    }
    // Zooming out grows the scale faster than zooming in shrinks it: -60 gives 28, 50 gives 6.25.
    float s = zoom < 0 ? 10.0f * (1.0f - 3.0f * float(zoom) / 100.0f) : 10.0f * (1.0f - 0.75f * float(zoom) / 100.0f);
    // Distance 50 gives d = 0.55 and -60 gives 1.54, so nearer means a larger d.
    const float d = distance == 0 ? 1.0f : 1.0f - 0.9f * float(distance) / 100.0f;
    s *= std::sqrt(d);
    const float b = float(brightness) / 100.0f + 1.0f;
    // The row may lie outside the picture: offset 1.3 gives 204 for a height of 157.
    const int r0 = cut(double(h) * double(offset), -(1 << 30), 1 << 30);
    const QEasingCurve curve(QEasingCurve::OutExpo);
    int lit = 0, differ = 0;
    for (int y = 0; y < h; ++y) {
        // The mix of float and double belongs to the formula. Results are cut to whole bytes, so
        // another precision could move a value across a step and break the exact comparison.
        const float t = -((1.0f - 2.0f * float(y - r0) * s / float(h)) - 1.0f) * 2.4f;
        for (int x = 0; x < w; ++x) {
            const float u = -((2.0f * ((float(x) - float(w) / 2.0f) * s + float(w) / 2.0f) / float(w)) - 1.0f) * 2.2f;
            // The 0.25 keeps r at 0.5 or more, so the divisions by r hold even at the light
            // itself.
            const float r = std::sqrt(u * u + t * t + 0.25f);
            // Far below the light -t / r nears -1 and acos nears pi, which leads to entry 0,
            // straight down. Far above it leads to entry 1023.
            const int k = cut((1.0 - std::acos(double(-t / r)) / 3.141592654) * 1023.0, 0, 1023);
            const double value = double(d) * double(table[size_t(k)]) / std::pow(double(r), 2.0) / 0.1;
            double c = curve.valueForProgress(qBound(0.0, value, 1.0));
            // At d = 1 this changes nothing. Above 1 it adds a share of the unclamped value: d =
            // 1.54 gives 0.46 * c + 2.16 * value.
            if (d >= 1.0f)
                c = c * (2.0 - double(d)) + (double(d) - 1.0) * 4.0 * value;
            // Levels up to 5 become black and the rest is stretched back to 255: 130 gives 125 /
            // 250 * 255 = 127.5, cut to 127.
            const int expected = cut((std::max(5.0, double(b) * c * 255.0) - 5.0) / 250.0 * 255.0, 0, 255);
            const int got = pixels[size_t(y * w + x)];
            lit += got > 0;
            differ += got != expected;
        }
    }
    QCOMPARE(differ, 0);
    // At brightness -100 or less the factor b is not positive, and from distance 112 on d is
    // negative, so those rows are black throughout and would fail this check.
    if (brightness > -100 && distance < 111)
        QVERIFY(lit > 0);
}

QTEST_GUILESS_MAIN(TestIesReader)

#include "tst_iesreader.moc"
