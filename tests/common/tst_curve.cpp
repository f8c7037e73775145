// Tone curves, their ".acv" preset files and text form, the spline behind them and the lookup
// tables built from curves, brightness/contrast, levels and hue/saturation/lightness.
#include "common/math/RoundToInt.h"
#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "common/pickers/SplineInterpolator.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

using Words = QVector<int>;

// Packs 16-bit words high byte first, the byte order of the preset files. Values are masked to 16
// bits, so 300 becomes 01 2c and 65535 becomes ff ff, which lets a row state numbers beyond the
// 0..255 range of a curve.
QByteArray words(const Words& values)
{
    QByteArray out;
    for (int v : values) {
        out.append(char((v >> 8) & 0xff));
        out.append(char(v & 0xff));
    }
    return out;
}

// A curve of two points as its words: count, output, input, output, input.
Words straight()
{
    return {2, 0, 0, 255, 255};
}

// The count goes in as given and is not taken from the list, so a row can make the header disagree
// with the curves that follow. With four straight curves the result is 2 + 4 * 5 = 22 words, or 44
// bytes.
Words acv(int version, int count, const QVector<Words>& curves)
{
    Words out{version, count};
    for (const Words& c : curves)
        out += c;
    return out;
}

// The channels as "in,out,..." texts joined by "|".
QString texts(const Curve& curve)
{
    // Goes through the curve's own variant form, so a comparison covers the number of channels as
    // well as their points. In these texts the input comes first, the reverse of the word order in
    // a preset file.
    QStringList out;
    for (const QVariant& v : curve.toVariant().toMap().value("c").toList())
        out << v.toString();
    return out.join('|');
}

const QString fourDefaults = "0,0,255,255|0,0,255,255|0,0,255,255|0,0,255,255";

// Copies the table, so the result stays valid after the source array changes or goes away. The
// pointer must have 256 readable bytes behind it.
QByteArray table(const uchar* t)
{
    return QByteArray(reinterpret_cast<const char*>(t), 256);
}

// The cast to uchar wraps instead of clamping: a function returning 256 would store 0. Callers
// whose formula can leave 0..255 therefore bound it themselves.
QByteArray tableOf(const std::function<int(int)>& f)
{
    QByteArray out(256, 0);
    for (int i = 0; i < 256; ++i)
        out[i] = char(uchar(f(i)));
    return out;
}

QByteArray identityBytes()
{
    return tableOf([](int i) { return i; });
}

// A curve that is not the default, so a test sees the reader reset it.
Curve edited()
{
    Curve c;
    // Two channels instead of the usual four, so a test can tell whether a reader changed the
    // count, separately from whether it reset the points.
    c.setChannelCount(2);
    c.channel(0)->points = {{0, 30}, {255, 200}};
    return c;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // False when the file can't be opened or when the write takes fewer bytes than given. The file
    // closes as f leaves scope, so a caller can load the path right after the call.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// QtTest runs the private slots as tests. A slot with a partner ending in _data runs once per row
// of that partner, and QFETCH picks up the row's columns by name, so column names and types must
// match in both. The class has no fields: each test builds its own curves, tables and temporary
// folder, so the order of tests does not matter.
class TestCurve : public QObject {
    Q_OBJECT

private slots:
    void roundsHalvesUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.5 goes up") << 2.5 << 3;
        QTest::newRow("2.49 goes down") << 2.49 << 2;
        // The negative rows tell rounding halves upward from rounding them away from zero:
        // floor(-2.5 + 0.5) is -2, where std::round would give -3. For -2.6 the sum is -2.1, whose
        // floor is -3.
        QTest::newRow("-2.5 goes toward zero") << -2.5 << -2;
        QTest::newRow("-2.6 goes away from zero") << -2.6 << -3;
        QTest::newRow("127.5 gives 128") << 127.5 << 128;
    }
    void roundsHalvesUp()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(roundToInt(value), expected);
    }

    void readsAcvFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("channels");
        // Output 10 at input 0 and output 250 at input 255, which reads "0,10,255,250" in the text
        // form. Unequal numbers expose a reader that swaps the two.
        const Words master{2, 10, 0, 250, 255};
        const QByteArray v1 = words(acv(1, 4, {master, straight(), straight(), straight()}));
        QTest::newRow("44-byte version 1 file loads") << v1 << true
                                                      << "0,10,255,250|0,0,255,255|0,0,255,255|0,0,255,255";
        // The third curve has a middle point stored as 100, 128, meaning output 100 at input 128.
        // Its seven words make this file 48 bytes, so a reader has to step by each curve's own
        // point count and not by a fixed size.
        QTest::newRow("version 4 loads") << words(acv(4, 4, {straight(), straight(), {3, 0, 0, 100, 128, 255, 255},
                                                             straight()}))
                                         << true << "0,0,255,255|0,0,255,255|0,0,128,100,255,255|0,0,255,255";
        QTest::newRow("43 bytes (odd) refused") << v1.left(43) << false << fourDefaults;
        // An even length, so the refusal can't come from half a word. The last curve promises two
        // points but lacks its final input.
        QTest::newRow("42 bytes refused") << v1.left(42) << false << fourDefaults;
        QTest::newRow("empty refused") << QByteArray() << false << fourDefaults;
        QTest::newRow("version 2 refused")
            << words(acv(2, 4, {master, straight(), straight(), straight()})) << false << fourDefaults;
        // The data still holds four good curves; just the count in the header says three, so that
        // number alone has to cause the refusal.
        QTest::newRow("three curves refused")
            << words(acv(4, 3, {master, straight(), straight(), straight()})) << false << fourDefaults;
        // The four zero words at the end bring the file to 48 bytes. Without them it would have
        // 40, fewer than the 44 of the smallest file accepted here, and could be refused for its
        // length instead of its point count.
        QTest::newRow("point count of 1 refused")
            << words(acv(4, 4, {master, {1, 5, 5}, straight(), straight(), {0, 0, 0, 0}})) << false << fourDefaults;
        // Three points need six words after the count, but four are left. The file is still 44
        // bytes long, so a check of the total size would not catch this; the end has to be checked
        // per curve.
        QTest::newRow("last curve past the end refused")
            << words(acv(4, 4, {master, straight(), straight(), {3, 0, 0, 255, 255}})) << false << fourDefaults;
        // 65535 points would take 262140 bytes, far more than the file holds.
        QTest::newRow("huge point count refused")
            << words(acv(4, 4, {master, straight(), straight(), {65535, 0, 0, 255, 255}})) << false
            << fourDefaults;
        // Both numbers are clamped to 255, not skipped. The text form differs: there a pair out of
        // range is dropped.
        QTest::newRow("output 300 at input 400 loads as 255 -> 255")
            << words(acv(4, 4, {{2, 0, 0, 300, 400}, straight(), straight(), straight()})) << true << fourDefaults;
        // The fifth curve is broken as well, with one point and no input word. The file loads
        // because reading stops after the fourth.
        QTest::newRow("fifth curve ignored")
            << words(acv(4, 5, {straight(), straight(), straight(), straight(), {1, 9}})) << true << fourDefaults;
        // Outputs 40 and 90 both sit at input 128. A channel keeps one output per input, so the
        // second replaces the first and two points remain of the three.
        QTest::newRow("later point at one input wins")
            << words(acv(4, 4, {{3, 0, 0, 40, 128, 90, 128}, straight(), straight(), straight()})) << true
            << "0,0,128,90|0,0,255,255|0,0,255,255|0,0,255,255";
    }
    void readsAcvFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QFETCH(QString, channels);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("preset.acv");
        QVERIFY(writeFile(path, bytes));
        // Starts with two channels, so the count of 4 checked below shows that parsing bytes sets
        // the count even when it refuses them.
        Curve curve = edited();
        QCOMPARE(curve.loadFile(path), loads);
        QCOMPARE(curve.channelCount(), 4);
        QCOMPARE(texts(curve), channels);
        // The same bytes in memory give the same answer.
        Curve inMemory = edited();
        QCOMPARE(inMemory.loadAcv(bytes), loads);
        QCOMPARE(texts(inMemory), channels);
    }

    void readsOnlySmallRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a FIFO is refused without blocking") << "fifo" << false;
        QTest::newRow("a file over 64 KiB is refused") << "oversized" << false;
        QTest::newRow("a file of exactly 64 KiB loads") << "limit" << true;
        QTest::newRow("a folder is refused") << "folder" << false;
        QTest::newRow("a missing file is refused") << "missing" << false;
    }
    void readsOnlySmallRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("preset.acv");
        QByteArray bytes = words(acv(4, 4, {{2, 20, 0, 255, 255}, straight(), straight(), straight()}));
        if (kind == "fifo") {
            // Nothing opens the other end of the FIFO, so a plain blocking open for reading would
            // hang the test here instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("preset.acv"));
        } else if (kind != "missing") {
            // Pads the 44 bytes with zeros up to the limit, which also shows that bytes after the
            // fourth curve do no harm. The oversized case adds two bytes, not one, to keep the
            // length even; otherwise the refusal could come from the odd length.
            bytes.append(QByteArray(int(Curve::maxFileSize) - bytes.size() + (kind == "oversized" ? 2 : 0), '\0'));
            QVERIFY(writeFile(path, bytes));
        }
        Curve curve = edited();
        QCOMPARE(curve.loadFile(path), loads);
        if (loads) {
            QCOMPARE(texts(curve), QString("0,20,255,255|0,0,255,255|0,0,255,255|0,0,255,255"));
        } else {
            // An unreadable file resets the channels and keeps their count.
            QCOMPARE(curve.channelCount(), 2);
            QVERIFY(curve.isDefault());
        }
    }

    void writesAcvFiles()
    {
        // Pins the exact bytes: version 4, four curves, then two points for each, output before
        // input. The writer uses version 4 although the reader also takes 1.
        QCOMPARE(Curve().toAcv().toHex(' '),
                 QByteArray("00 04 00 04 00 02 00 00 00 00 00 ff 00 ff 00 02 00 00 00 00 00 ff 00 ff "
                            "00 02 00 00 00 00 00 ff 00 ff 00 02 00 00 00 00 00 ff 00 ff"));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Curve curve;
        curve.channel(0)->points = {{0, 12}, {64, 40}, {200, 230}, {255, 250}};
        // The first point sits at input 10, so the round trip also covers a curve that does not
        // start at 0.
        curve.channel(3)->points = {{10, 0}, {255, 255}};
        const QString path = dir.filePath("saved.acv");
        QVERIFY(curve.saveFile(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), curve.toAcv());
        Curve read;
        QVERIFY(read.loadFile(path));
        QCOMPARE(texts(read), texts(curve));

        QVERIFY(!curve.saveFile(dir.filePath("no/such/folder/saved.acv")));
        // A failed save leaves the old file whole.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The result is kept and not asserted, because a user such as root is not held back by
        // permission bits and the save then succeeds. The curve saved here is the default one, so
        // its points would show up in the comparison below if it had replaced the old file.
        const bool refused = !Curve().saveFile(path);
        // Has to come before the next QVERIFY, which returns from the test on failure. With the
        // folder still read-only, QTemporaryDir could not delete the files in it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (refused) {
            Curve again;
            QVERIFY(again.loadFile(path));
            QCOMPARE(texts(again), texts(curve));
        }
    }

    void writesFourReadableCurvesWhateverTheChannels_data()
    {
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<QString>("firstChannel");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two channels: the others straight")
            << 2 << "0,0,100,50,255,255" << "0,0,100,50,255,255|0,0,255,255|0,0,255,255|0,0,255,255";
        // The pair 300,5 is out of range and dropped, leaving the single point 10 -> 20. Written
        // as it is, that channel would have a point count of 1 and the reader would refuse the
        // whole file.
        QTest::newRow("a one-point channel is written straight") << 4 << "300,5,10,20" << fourDefaults;
    }
    void writesFourReadableCurvesWhateverTheChannels()
    {
        QFETCH(int, channelCount);
        QFETCH(QString, firstChannel);
        QFETCH(QString, expected);
        Curve curve;
        curve.setChannelCount(channelCount);
        curve.channel(0)->fromVariant(firstChannel);
        Curve read;
        QVERIFY(read.loadAcv(curve.toAcv()));
        QCOMPARE(texts(read), expected);
    }

    void textForm()
    {
        const QVariantMap map = Curve().toVariant().toMap();
        QCOMPARE(map.value("n").toInt(), 4);
        QCOMPARE(map.value("c").toList(),
                 QVariantList({"0,0,255,255", "0,0,255,255", "0,0,255,255", "0,0,255,255"}));
        // Reading starts from an edited curve with two channels, so passing takes both a new count
        // and new points from the map.
        Curve read = edited();
        read.fromVariant(map);
        QCOMPARE(read.channelCount(), 4);
        QVERIFY(read.isDefault());
    }

    // Fewer than four numbers give the default curve. The test is on how many numbers the text
    // has, not on how many points survive: "300,5,10,20" has four, so its one valid pair stays as
    // a one-point channel.
    void readsChannelTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("points");
        QTest::newRow("three numbers give the default") << "0,0,128" << "0,0,255,255";
        QTest::newRow("two numbers give the default") << "0,0" << "0,0,255,255";
        QTest::newRow("an out-of-range pair is skipped") << "300,5,10,20" << "10,20";
        QTest::newRow("later pair at one input wins") << "0,0,50,60,50,70,255,255" << "0,0,50,70,255,255";
        // The unreadable part still takes its place in the pair, so "x,9" becomes output 9 at
        // input 0 and the pairs after it do not shift.
        QTest::newRow("a part that is no number reads 0") << "x,9,255,255" << "0,9,255,255";
        QTest::newRow("points come out in input order") << "255,0,0,255" << "0,255,255,0";
    }
    void readsChannelTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, points);
        Curve::Channel channel;
        channel.fromVariant(text);
        QCOMPARE(channel.toText(), points);
    }

    void readsCurveTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<QString>("channels");
        QTest::newRow("two channels") << QVariant(QVariantMap{{"n", 2}, {"c", QVariantList{"0,5,255,255", "0,0,9,9"}}})
                                      << 2 << "0,5,255,255|0,0,9,9";
        // The count of 3 is taken over, but one text can't fill three channels, so the text is
        // ignored too: 0,5 does not turn up in the result.
        QTest::newRow("list of the wrong length keeps the count, default channels")
            << QVariant(QVariantMap{{"n", 3}, {"c", QVariantList{"0,5,255,255"}}}) << 3
            << "0,0,255,255|0,0,255,255|0,0,255,255";
        // The count of 2 is the one edited() set. A count of 5 is not accepted, yet the old points
        // are still reset.
        QTest::newRow("five channels change nothing but reset")
            << QVariant(QVariantMap{{"n", 5}, {"c", QVariantList{"0,5,255,255", "", "", "", ""}}}) << 2
            << "0,0,255,255|0,0,255,255";
        // A string converts to an empty map, where the count reads as 0. The curve then has no
        // channels at all, which is why the expected text is empty.
        QTest::newRow("not a map gives no channels") << QVariant(QString("junk")) << 0 << "";
    }
    void readsCurveTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(int, channelCount);
        QFETCH(QString, channels);
        Curve curve = edited();
        curve.fromVariant(value);
        QCOMPARE(curve.channelCount(), channelCount);
        QCOMPARE(texts(curve), channels);
    }

    void channelAccess()
    {
        Curve curve;
        QVERIFY(curve.channel(3));
        // An index outside 0..3 gives a null pointer here, so callers have to check the result
        // before using it.
        QVERIFY(!curve.channel(4));
        QVERIFY(!curve.channel(-1));
        Curve copy = curve;
        // Changes a point through the copy's pointer. The original has to stay at its default, so
        // the two curves must not share channel data once one is written to.
        copy.channel(1)->points.insert(100, 10);
        QVERIFY(curve.channel(1)->isDefault());
        // The return value of reset() tells whether there was anything to undo: true for the
        // edited channel, false on the second call.
        QVERIFY(copy.channel(1)->reset());
        QVERIFY(!copy.channel(1)->reset());
        QVERIFY(*copy.channel(1) == *curve.channel(1));
    }

    // A point may move up to one step short of its neighbours, so two points can't meet at one
    // input. The point at 100 between 0 and 200 gets 1..199; an end point is bounded by 0 or 255
    // on its open side.
    void movableRange_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("input");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("first point of the default") << "0,0,255,255" << 0 << true << 0 << 254;
        QTest::newRow("last point of the default") << "0,0,255,255" << 255 << true << 1 << 255;
        QTest::newRow("no point at 7") << "0,0,255,255" << 7 << false << 7 << 7;
        QTest::newRow("a middle point between neighbours") << "0,0,100,80,200,190,255,255" << 100 << true << 1 << 199;
    }
    void movableRange()
    {
        QFETCH(QString, points);
        QFETCH(int, input);
        QFETCH(bool, found);
        QFETCH(int, min);
        QFETCH(int, max);
        Curve::Channel channel;
        channel.fromVariant(points);
        // Preset to values no row expects, so the checks also prove that both outputs are written
        // when no point is found. In that case both equal the input asked for.
        int lo = -1, hi = -1;
        QCOMPARE(channel.movableRange(input, &lo, &hi), found);
        QCOMPARE(lo, min);
        QCOMPARE(hi, max);
    }

    void spline()
    {
        SplineInterpolator one;
        one.addPoint(10, 200);
        // With a single point there is no curve to follow, so the input comes back unchanged and
        // the point's y of 200 plays no part.
        QCOMPARE(one.value(3.5), 3.5);

        SplineInterpolator two;
        // Added in descending x, so the spline has to sort its points. Two points give a straight
        // line of slope 0.5: 150 gives 50 + 50 * 0.5 = 75. Outside 100..200 the value stays at the
        // nearest end's y.
        two.addPoint(200, 100);
        two.addPoint(100, 50);
        QCOMPARE(two.value(150), 75.0);
        QCOMPARE(two.value(120), 60.0);
        QCOMPARE(two.value(0), 50.0);
        QCOMPARE(two.value(255), 100.0);
        two.addPoint(200, 150); // replaces the y of x = 200
        QCOMPARE(two.value(150), 100.0);

        // A natural spline passes through its points and bends between them.
        SplineInterpolator three;
        three.addPoint(0, 0);
        three.addPoint(255, 255);
        three.addPoint(128, 200);
        QCOMPARE(three.value(128), 200.0);
        // The straight line from (0, 0) to (128, 200) passes through 100 at 64. The spline
        // flattens towards (255, 255), which makes it bulge above that line.
        QVERIFY(three.value(64) > 64 * 200.0 / 128);
    }

    void brightnessContrastTables_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("brightness 255 all white") << 255 << 0 << tableOf([](int) { return 255; });
        QTest::newRow("brightness 300 clamps to all white") << 300 << 0 << tableOf([](int) { return 255; });
        QTest::newRow("brightness -255 all black") << -255 << 0 << tableOf([](int) { return 0; });
        QTest::newRow("contrast -100 all 128") << 0 << -100 << tableOf([](int) { return 128; });
        // Doubles the distance from 128: 100 becomes 72 and 128 stays put. Inputs up to 64 end at
        // 0, and 192 would reach 256, so it is cut to 255.
        QTest::newRow("contrast 100: 2i - 128 between 64 and 192")
            << 0 << 100 << tableOf([](int i) { return qBound(0, 2 * i - 128, 255); });
        QTest::newRow("nothing gives the identity") << 0 << 0 << identityBytes();
        // Squeezes the full range into 100..255 instead of adding 100 and clipping: 51 gives 31 +
        // 100 = 131, and 255 stays 255.
        QTest::newRow("brightness 100 lifts black to 100")
            << 100 << 0 << tableOf([](int i) { return roundToInt(float(i) / 255.0f * 155.0f + 100.0f); });
    }
    void brightnessContrastTables()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(QByteArray, expected);
        uchar t[256];
        makeBrightnessContrastTable(brightness, contrast, t);
        QCOMPARE(table(t), expected);
        Lut lut;
        // The same settings through Lut have to fill the three colour tables alike.
        lut.setBrightnessContrast(brightness, contrast);
        QCOMPARE(table(lut.red), expected);
        QCOMPARE(table(lut.green), expected);
        QCOMPARE(table(lut.blue), expected);
    }

    void levels()
    {
        Lut lut;
        // Inverting first makes the tables differ from the identity, so isIdentity() after a
        // refused call proves that the call reset them and did not just leave them alone.
        lut.setInvert();
        QCOMPARE(int(lut.red[0]), 255);
        // Green has equal input black and white, both 50, so there is no range to stretch. The
        // next two refusals come from a negative gamma and from an output black of 90 above an
        // output white of 80, one bad channel being enough for the whole call.
        QVERIFY(!lut.setLevels(qRgb(0, 50, 0), qRgb(255, 50, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), 1, 1, 1));
        QVERIFY(lut.isIdentity());
        lut.setInvert();
        QVERIFY(!lut.setLevels(qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), 1, -0.5, 1));
        QVERIFY(lut.isIdentity());
        QVERIFY(!lut.setLevels(qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 90), qRgb(255, 255, 80), 1, 1, 1));
        QVERIFY(lut.isIdentity());

        // The result reports whether the settings were valid, not whether they change anything:
        // neutral settings return true and still give the identity.
        QVERIFY(lut.setLevels(qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), 1, 1, 1));
        QVERIFY(lut.isIdentity());

        // Red: 50..150 stretched to 0..255, truncated; blue: gamma 2 on the full range.
        QVERIFY(lut.setLevels(qRgb(50, 0, 0), qRgb(150, 255, 255), qRgb(0, 10, 0), qRgb(255, 20, 255), 1, 1, 2));
        QCOMPARE(int(lut.red[49]), 0);
        // (100 - 50) / 100 * 255 is 127.5, cut to 127. Rounding with roundToInt would give 128, so
        // this entry pins the truncation.
        QCOMPARE(int(lut.red[100]), 127);
        QCOMPARE(int(lut.red[150]), 255);
        QCOMPARE(int(lut.green[0]), 10);
        QCOMPARE(int(lut.green[255]), 20);
        // The gamma is used directly as the exponent, so 2 darkens the middle: 128 gives 64.25,
        // cut to 64. The inverse exponent would brighten it instead.
        QCOMPARE(int(lut.blue[128]), int(std::pow(128.0 / 255.0, 2.0) * 255));
        QCOMPARE(int(lut.blue[255]), 255);
    }

    // Table 0 shifts with wrap-around modulo 256, while tables 1 and 2 clamp. A shift of -1 sends
    // 0 to 255; a shift of 300 acts like 44, so 255 becomes 555 - 512 = 43.
    void hsl()
    {
        Lut lut;
        lut.setHsl(-1, 0, 0, 0, 0);
        QCOMPARE(int(lut.table(0)[0]), 255);
        QCOMPARE(int(lut.table(0)[1]), 0);
        QCOMPARE(table(lut.table(1)), identityBytes());
        lut.setHsl(300, 255, -255, 0, 0);
        QCOMPARE(int(lut.table(0)[0]), 44);
        QCOMPARE(int(lut.table(0)[255]), 43);
        QCOMPARE(table(lut.table(1)), tableOf([](int) { return 255; }));
        QCOMPARE(table(lut.table(2)), tableOf([](int) { return 0; }));
    }

    void composeAndMap()
    {
        Lut invert;
        invert.setInvert();
        Lut bright;
        bright.setBrightnessContrast(0, 100);
        Lut lut = invert;
        lut.compose(bright);
        // Invert first, then the contrast.
        QCOMPARE(int(lut.red[10]), 255);
        QCOMPARE(int(lut.green[245]), 0);
        // This entry is the one that tells the two orders apart: 100 inverts to 155 and then gives
        // 182, whereas contrast first would give 72 and then 183. The entries at 10 and 245 come
        // out the same either way.
        QCOMPARE(int(lut.blue[100]), 2 * 155 - 128);
        uchar t[256];
        // Works on a copy because the result overwrites the array. Inverting twice leads back to
        // the start, for example 10 -> 245 -> 10, and a mapping that read entries it had already
        // overwritten could break that.
        std::copy(invert.red, invert.red + 256, t);
        mapTable(t, invert.red, t); // in place
        QCOMPARE(table(t), identityBytes());
    }

    void curveTables()
    {
        Curve s;
        s.channel(0)->points = {{0, 0}, {64, 40}, {192, 215}, {255, 255}};
        QVERIFY(s.toLut(0).isIdentity());
        QVERIFY(!s.toLut(1).isIdentity());
        QVERIFY(Curve().toLut(1).isIdentity());
        QVERIFY(Curve().toLut(0.3).isIdentity());

        // Default colour curves: every table is the master's.
        const Lut full = s.toLut(1);
        QCOMPARE(table(full.green), table(full.red));
        QCOMPARE(table(full.blue), table(full.red));
        SplineInterpolator spline;
        spline.addPoint(0, 0);
        spline.addPoint(64, 40);
        spline.addPoint(192, 215);
        spline.addPoint(255, 255);
        // The expected table comes from a spline with the same points, rounded and then bounded,
        // since a spline may swing past its points and leave 0..255.
        QCOMPARE(table(full.red), tableOf([&](int i) { return qBound(0, roundToInt(spline.value(i)), 255); }));

        // Half strength lies halfway between the input and the curve.
        const Lut half = s.toLut(0.5);
        // The curve has 40 at input 64, so half strength gives (40 - 64) * 0.5 + 64 = 52.
        QCOMPARE(int(half.red[64]), roundToInt((spline.value(64) - 64) * 0.5 + 64));

        // A colour curve runs first, then the master.
        Curve both = s;
        both.channel(1)->points = {{0, 255}, {255, 0}};
        const Lut lut = both.toLut(1);
        // Channel 1 turns i into 255 - i and the master's table is then looked up at that place.
        // Channel 1 acts on red alone, so green keeps the plain master table.
        QCOMPARE(table(lut.red), tableOf([&](int i) { return full.red[255 - i]; }));
        QCOMPARE(table(lut.green), table(full.red));

        // A colour curve with the master's points runs that table twice; the others stay plain.
        Curve twice = s;
        // Equal points must not be taken for a channel without effect: at input 64 green gets 40
        // from its own curve and then the master's value at 40.
        twice.channel(2)->points = s.channel(0)->points;
        const Lut repeated = twice.toLut(1);
        QCOMPARE(table(repeated.green), tableOf([&](int i) { return full.red[full.red[i]]; }));
        QCOMPARE(table(repeated.red), table(full.red));
        QCOMPARE(table(repeated.blue), table(full.red));

        // A colour curve alone; a channel of one point contributes no table.
        Curve colourOnly;
        colourOnly.channel(2)->points = {{0, 255}, {255, 0}};
        // Leaves the master with the single point 10 -> 20. Green therefore shows its own
        // inversion alone, not one followed by a master table.
        colourOnly.channel(0)->fromVariant(QString("300,5,10,20"));
        const Lut c = colourOnly.toLut(1);
        QCOMPARE(table(c.red), identityBytes());
        QCOMPARE(table(c.green), tableOf([](int i) { return 255 - i; }));
        Curve onePoint;
        onePoint.channel(0)->fromVariant(QString("300,5,10,20"));
        QVERIFY(onePoint.toLut(1).isIdentity());
    }

    void variantRegistration()
    {
        // Has to run before the conversions below, since QVariant can convert a custom type to and
        // from a map only once converters are registered.
        const int id = Curve::registerMetaType();
        QCOMPARE(QMetaType::type("Curve"), id);
        Curve curve;
        curve.channel(2)->points = {{0, 7}, {255, 255}};
        QVariant v = QVariant::fromValue(curve);
        // Converts in place, so v now holds the map and the second conversion has to rebuild the
        // curve from that map alone.
        QVERIFY(v.convert(QMetaType::QVariantMap));
        QVariant back = v;
        QVERIFY(back.convert(id));
        QCOMPARE(texts(back.value<Curve>()), texts(curve));
    }
};

QTEST_MAIN(TestCurve)
#include "tst_curve.moc"
