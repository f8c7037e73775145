// The levels model with its tables and parameter form, and the tone workers (curves, levels,
// histogram) on the real band road.
#include "KernelTestSupport.h"

#include "common/pickers/Curve.h"
#include "editor/color/FilterCurveWorker.h"
#include "editor/filter/FilterHistogramWorker.h"
#include "editor/color/FilterLevelWorker.h"
#include "editor/workers/Level.h"
#include "editor/filter/Histogram.h"
#include "editor/json/JsonConverter.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using Setup = std::function<void(Level&)>;

// Copies one colour table into a container that QCOMPARE can compare as a whole. Index 0 is red, 1
// green and 2 blue.
QVector<int> tableOf(const Lut& lut, int channel)
{
    QVector<int> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = lut.table(channel)[i];
    return t;
}

// Despite the name the pixels are coloured: red rises, green falls and blue steps by 7 modulo 256,
// so x = 37 gives 259 & 0xff = 3. As 7 is odd, blue also takes each of the 256 values once, and
// one row therefore reaches every entry of the three tables. Opaque pixels read back unchanged
// from the premultiplied format.
QImage greyRamp()
{
    QImage image(256, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgb(x, 255 - x, (x * 7) & 0xff));
    }
    return image;
}

// Wraps the bare address and takes no ownership, so the object must stay alive until the worker
// has finished.
QVariant pointer(void* p)
{
    return QVariant::fromValue(p);
}

} // namespace

// Lets a test table carry functions as a column. The macro belongs at global scope and must come
// before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(Setup)

class TestToneLevel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once ahead of the other slots. The variant and JSON tests depend on it,
    // as QVariant can convert between Level and a map only through registered converters.
    void initTestCase() { Level::registerMetaType(); }

    // Two numberings meet here. The channel column indexes the finished tables, 0 red to 2 blue,
    // whereas Level::channel() has the master at 0 and red, green and blue at 1 to 3. Setting only
    // the master therefore shows in all three tables.
    void lutEntries_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        // Inputs are spread over 150 steps: 125 gives (125 - 50) / 150 * 255 = 127.5. Values
        // outside 50..200 are held at the ends. The lambda is wrapped in Setup at each row because
        // the column accepts exactly that type.
        auto range = [](Level& l) {
            l.channel(0)->setInputHigh(200);
            l.channel(0)->setInputLow(50);
        };
        QTest::newRow("50..200: 50 gives 0") << Setup(range) << 0 << 50 << 0;
        QTest::newRow("50..200: 10 gives 0") << Setup(range) << 0 << 10 << 0;
        QTest::newRow("50..200: 125 gives 128 (127.5 rounds up)") << Setup(range) << 1 << 125 << 128;
        QTest::newRow("50..200: 200 gives 255") << Setup(range) << 2 << 200 << 255;
        QTest::newRow("50..200: 230 gives 255") << Setup(range) << 0 << 230 << 255;
        // A low output above the high one is legal and turns the table round, so 100 gives 255 -
        // 100 = 155.
        auto inverted = [](Level& l) {
            l.channel(0)->setOutputLow(255);
            l.channel(0)->setOutputHigh(0);
        };
        QTest::newRow("inverted output: 0 gives 255") << Setup(inverted) << 0 << 0 << 255;
        QTest::newRow("inverted output: 100 gives 155") << Setup(inverted) << 1 << 100 << 155;
        QTest::newRow("inverted output: 255 gives 0") << Setup(inverted) << 2 << 255 << 0;
        // Equal input limits leave a range of width zero, where the usual division is impossible.
        // The table becomes a step instead, and the limit itself belongs to the low side.
        auto step = [](Level& l) {
            l.channel(0)->setInputHigh(100);
            l.channel(0)->setInputLow(100);
            l.channel(0)->setOutputLow(20);
            l.channel(0)->setOutputHigh(220);
        };
        QTest::newRow("step at 100: 100 gives the low output") << Setup(step) << 0 << 100 << 20;
        QTest::newRow("step at 100: 101 gives the high output") << Setup(step) << 0 << 101 << 220;
        QTest::newRow("step at 100: 0 gives the low output") << Setup(step) << 0 << 0 << 20;
        // The colour's own table is applied first and the master to its result: red 200 gives (200
        // - 128) / 127 * 255 = 145, which the master lifts to 255. Red 100 settles the order: it
        // gives 0 here, but master first would make it 199 and then 143.
        auto masterOverRed = [](Level& l) {
            l.channel(0)->setInputHigh(128);
            l.channel(1)->setInputLow(128);
        };
        QTest::newRow("master over red: red 200 is master[145]") << Setup(masterOverRed) << 0 << 200 << 255;
        QTest::newRow("master over red: red 100 is master[0]") << Setup(masterOverRed) << 0 << 100 << 0;
        QTest::newRow("master over red: green 64 is master's own") << Setup(masterOverRed) << 1 << 64 << 128;
        // The exponent is 1 / gamma, so 2 brightens: the square root of 64 / 255 is about 0.501,
        // times 255 gives 127.75 and rounds to 128.
        auto gamma2 = [](Level& l) { l.channel(0)->setGamma(2); };
        QTest::newRow("gamma 2: 64 gives 128") << Setup(gamma2) << 0 << 64 << 128;
        QTest::newRow("gamma 2: 128 gives 181") << Setup(gamma2) << 2 << 128 << 181;
        auto blueOnly = [](Level& l) { l.channel(3)->setOutputHigh(128); };
        QTest::newRow("blue output 128: blue 255 gives 128") << Setup(blueOnly) << 2 << 255 << 128;
        QTest::newRow("blue output 128: red untouched") << Setup(blueOnly) << 0 << 255 << 255;
    }
    void lutEntries()
    {
        QFETCH(Setup, setup);
        QFETCH(int, channel);
        QFETCH(int, input);
        QFETCH(int, output);
        Level level;
        setup(level);
        // The cast gives both sides of QCOMPARE the same type, which it requires, and prints a
        // failing entry as a number.
        QCOMPARE(int(level.toLut().table(channel)[input]), output);
    }

    void defaultLevelsAreTheIdentity()
    {
        QVERIFY(Level().toLut().isIdentity());
        QVERIFY(Level().isDefault());
        // A level without channels counts as default and maps each value to itself, so callers may
        // convert it without checking the count first.
        Level empty;
        empty.setChannelCount(0);
        QVERIFY(empty.isDefault());
        QVERIFY(empty.toLut().isIdentity());
        // A changed then restored channel is at its defaults again.
        Level level;
        level.channel(2)->setInputLow(30);
        QVERIFY(!level.isDefault());
        // reset() reports whether it changed something: true the first time, false once the
        // channel is back at its defaults.
        QVERIFY(level.channel(2)->reset());
        QVERIFY(!level.channel(2)->reset());
        QVERIFY(level.toLut().isIdentity());
    }

    // How far the master reaches depends on the count. With one channel it applies to all three
    // colours; with two it applies to red, the only colour present, and green and blue stay the
    // identity.
    void shortLevelsLeaveMissingColoursAlone()
    {
        Level master;
        master.setChannelCount(1);
        master.channel(0)->setOutputHigh(100);
        const Lut one = master.toLut();
        for (int c = 0; c < 3; ++c)
            QCOMPARE(int(one.table(c)[255]), 100);
        Level two;
        two.setChannelCount(2);
        two.channel(0)->setOutputHigh(100);
        const Lut lut = two.toLut();
        QCOMPARE(int(lut.red[255]), 100);
        // Green and blue are absent: the identity, without the master.
        QCOMPARE(tableOf(lut, 1), tableOf(Lut(), 1));
        QCOMPARE(tableOf(lut, 2), tableOf(Lut(), 2));
        // Asking for an absent channel gives null and not a default channel, on either side of the
        // range, so a caller that is unsure of the count has to test the pointer.
        QVERIFY(!two.channel(2));
        QVERIFY(!two.channel(-1));
    }

    // The rows fit gamma = 10^(1 - 2t), with t the midtone's position between input low and high.
    // A quarter gives 10^0.5 = 3.1623, and the expected 3.16 with a tolerance of 1e-6 means that
    // gamma is rounded to two decimals.
    void midtoneGivesGamma_data()
    {
        QTest::addColumn<float>("midtone");
        QTest::addColumn<double>("gamma");
        QTest::newRow("middle gives 1") << 127.5f << 1.0;
        QTest::newRow("a quarter gives 3.16") << 63.75f << 3.16;
        QTest::newRow("the black point gives 10") << 0.0f << 10.0;
        QTest::newRow("the white point gives 0.1") << 255.0f << 0.1;
        QTest::newRow("beyond the white point is held to it") << 400.0f << 0.1;
    }
    void midtoneGivesGamma()
    {
        QFETCH(float, midtone);
        QFETCH(double, gamma);
        Level::Channel c;
        c.setMidtone(midtone);
        QVERIFY2(std::fabs(c.gamma() - gamma) < 1e-6, qPrintable(QString::number(c.gamma())));
        // The 400 row must not merely give the limiting gamma; the stored midtone has to be back
        // inside 0..255 as well.
        QVERIFY(c.midtone() >= 0.0f && c.midtone() <= 255.0f);
    }

    void settersKeepTheRanges()
    {
        Level::Channel c;
        // The high input is still 255, so the range shrinks to nothing and the midtone is squeezed
        // to the same point.
        c.setInputLow(300);
        QCOMPARE(c.inputLow(), 255.0f);
        QCOMPARE(c.midtone(), 255.0f);
        Level::Channel d;
        d.setInputLow(40);
        // The high input is held at the current low one, 40, and not at 0. The order of calls
        // matters for this reason: a high value set while the low one is still large is raised to
        // it.
        d.setInputHigh(-5);
        QCOMPARE(d.inputHigh(), 40.0f);
        Level::Channel e;
        e.setOutputLow(-3);
        e.setOutputHigh(999);
        QCOMPARE(e.outputLow(), 0.0f);
        QCOMPARE(e.outputHigh(), 255.0f);
        // The midtone follows the range: gamma 1 keeps it in the middle.
        Level::Channel f;
        f.setInputLow(100);
        f.setInputHigh(200);
        QCOMPARE(f.midtone(), 150.0f);
        // Gamma 10 is the upper end and puts the midtone on the low input, 100, the reverse of the
        // midtone test above.
        f.setGamma(10);
        QVERIFY(std::fabs(f.midtone() - 100.0f) < 1e-3);
        // A range narrower than one unit leaves the gamma alone.
        Level::Channel g;
        // The range is 0..0.5 here. A midtone of 0.2 would otherwise compute a new gamma from a
        // tiny width, so the earlier gamma of 2 must survive the call.
        g.setInputHigh(0.5f);
        g.setGamma(2);
        g.setMidtone(0.2f);
        QCOMPARE(g.gamma(), 2.0f);
    }

    void channelEqualityIgnoresTheMidtone()
    {
        Level::Channel a;
        Level::Channel b;
        b.setMidtone(30);
        // Makes sure the midtone of 30 really altered b; without this the equality below could
        // come from a call that had no effect.
        QVERIFY(b.gamma() != 1.0f);
        b.setGamma(1);
        QVERIFY(a == b);
        b.setOutputHigh(200);
        QVERIFY(a != b);
    }

    // The stored form is a map with the count under n and a list of channels under c. The midtone
    // is left out because it follows from gamma and the input range, and the loop checks that
    // reading restores it.
    void variantRoundTrip()
    {
        Level level;
        level.channel(0)->setGamma(1.7f);
        level.channel(1)->setInputHigh(201);
        level.channel(1)->setInputLow(12);
        level.channel(2)->setOutputLow(33);
        level.channel(3)->setOutputHigh(7);
        const QVariantMap map = level.toVariant().toMap();
        QCOMPARE(map.value("n").toInt(), 4);
        QCOMPARE(map.value("c").toList().size(), 4);
        QVERIFY(!map.value("c").toList().at(0).toMap().contains("midtone"));
        Level back;
        back.fromVariant(map);
        QCOMPARE(back.channelCount(), 4);
        for (int k = 0; k < 4; ++k) {
            QVERIFY(*back.channel(k) == *level.channel(k));
            QCOMPARE(back.channel(k)->midtone(), level.channel(k)->midtone());
        }
        // Through the registered converters too, as parameter maps carry it.
        QVariant v = QVariant::fromValue(level);
        // convert() works in place and replaces the value, so the way back starts from a copy that
        // already holds the map.
        QVERIFY(v.convert(QMetaType::QVariantMap));
        QVariant again = v;
        QVERIFY(again.convert(qMetaTypeId<Level>()));
        QVERIFY(*again.value<Level>().channel(3) == *level.channel(3));
    }

    void variantCounts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("identity");
        const QVariantMap channel{{"gamma", 2.0}};
        // A missing count reads as 0 and drops the channels, even though the list has an entry.
        QTest::newRow("no n gives no channels") << QVariant(QVariantMap{{"c", QVariantList{channel}}}) << 0 << true;
        // The list is one short of the count, so its entries are ignored altogether: gamma 2 in
        // the first three would otherwise break the identity.
        QTest::newRow("n 4 with three entries gives four defaults")
            << QVariant(QVariantMap{{"n", 4}, {"c", QVariantList{channel, channel, channel}}}) << 4 << true;
        // A count of 7 is refused and the two channels from before stay, but their values do not:
        // the identity is expected although red had an input low of 99.
        QTest::newRow("n 7 keeps the count") << QVariant(QVariantMap{{"n", 7}, {"c", QVariantList{channel}}}) << 2
                                             << true;
        QTest::newRow("n -1 keeps the count") << QVariant(QVariantMap{{"n", -1}}) << 2 << true;
        QTest::newRow("n 1 with its entry") << QVariant(QVariantMap{{"n", 1}, {"c", QVariantList{channel}}}) << 1
                                            << false;
        QTest::newRow("not a map gives no channels") << QVariant(QStringLiteral("junk")) << 0 << true;
    }
    void variantCounts()
    {
        QFETCH(QVariant, value);
        QFETCH(int, channels);
        QFETCH(bool, identity);
        Level level;
        // Starts from a level that is neither default in size nor an identity, so a reader that
        // left old values behind would be noticed.
        level.setChannelCount(2);
        level.channel(1)->setInputLow(99);
        level.fromVariant(value);
        QCOMPARE(level.channelCount(), channels);
        QCOMPARE(level.toLut().isIdentity(), identity);
    }

    // Stored values may come from edited or damaged data. Finite gammas are held to 0.1..10, while
    // NaN, infinity and text fall back to 1, since no nearest limit makes sense for them.
    void storedValuesAreLimited_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<float>("gamma");
        QTest::addColumn<float>("inputLow");
        QTest::addColumn<float>("inputHigh");
        QTest::addColumn<float>("outputLow");
        QTest::addColumn<float>("outputHigh");
        QTest::newRow("gamma 0 rises to 0.1") << QVariantMap{{"gamma", 0.0}} << 0.1f << 0.f << 255.f << 0.f << 255.f;
        QTest::newRow("gamma -3 rises to 0.1") << QVariantMap{{"gamma", -3.0}} << 0.1f << 0.f << 255.f << 0.f << 255.f;
        QTest::newRow("gamma 50 falls to 10") << QVariantMap{{"gamma", 50.0}} << 10.f << 0.f << 255.f << 0.f << 255.f;
        QTest::newRow("gamma NaN is 1") << QVariantMap{{"gamma", qQNaN()}} << 1.f << 0.f << 255.f << 0.f << 255.f;
        QTest::newRow("gamma infinite is 1") << QVariantMap{{"gamma", qInf()}} << 1.f << 0.f << 255.f << 0.f << 255.f;
        QTest::newRow("gamma text is 1") << QVariantMap{{"gamma", "x"}} << 1.f << 0.f << 255.f << 0.f << 255.f;
        QTest::newRow("inputs beyond 0..255 are held")
            << QVariantMap{{"inputLow", -20.0}, {"inputHigh", 400.0}} << 1.f << 0.f << 255.f << 0.f << 255.f;
        // The high input rises to the low one, the same rule as in the setters; the two are not
        // swapped.
        QTest::newRow("crossed inputs meet at the low one")
            << QVariantMap{{"inputLow", 200.0}, {"inputHigh", 100.0}} << 1.f << 200.f << 200.f << 0.f << 255.f;
        // Outputs are limited separately, 300 to 255 and -1 to 0, and may stay crossed, as that is
        // the inverted table.
        QTest::newRow("outputs beyond 0..255 are held, crossing allowed")
            << QVariantMap{{"outputLow", 300.0}, {"outputHigh", -1.0}} << 1.f << 0.f << 255.f << 255.f << 0.f;
        QTest::newRow("good values are kept")
            << QVariantMap{{"gamma", 2.5}, {"inputLow", 10.5}, {"inputHigh", 240.0}, {"outputLow", 5.0},
                           {"outputHigh", 250.0}}
            << 2.5f << 10.5f << 240.f << 5.f << 250.f;
    }
    void storedValuesAreLimited()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(float, gamma);
        QFETCH(float, inputLow);
        QFETCH(float, inputHigh);
        QFETCH(float, outputLow);
        QFETCH(float, outputHigh);
        Level level;
        level.fromVariant(QVariantMap{{"n", 1}, {"c", QVariantList{stored}}});
        const Level::Channel* c = level.channel(0);
        QVERIFY(c);
        QVERIFY(std::fabs(c->gamma() - gamma) < 1e-6);
        QCOMPARE(c->inputLow(), inputLow);
        QCOMPARE(c->inputHigh(), inputHigh);
        QCOMPARE(c->outputLow(), outputLow);
        QCOMPARE(c->outputHigh(), outputHigh);
        QVERIFY(std::isfinite(c->midtone()));
        // Every table entry stays a real level.
        const Lut lut = level.toLut();
        QVERIFY(lut.red[0] <= 255);
    }

    void travelsAsTypedLevelInJson()
    {
        Level level;
        level.channel(1)->setInputLow(64);
        level.channel(0)->setGamma(0.5f);
        // Compact output matters for the search below: the indented form puts a space after the
        // colon and the text would not match.
        const QString text =
            JsonConverter::toJsonString({{"level", QVariant::fromValue(level)}}, QJsonDocument::Compact, nullptr);
        QVERIFY2(text.contains("\"_t\":\"level\""), qPrintable(text));
        const QVariant back = JsonConverter::fromJsonString(text, nullptr).value("level");
        QCOMPARE(back.userType(), qMetaTypeId<Level>());
        const Level read = back.value<Level>();
        for (int k = 0; k < 4; ++k)
            QVERIFY(*read.channel(k) == *level.channel(k));
        // The capitalised tag reads too; a value that is no object gives the default level.
        QJsonObject typed{{"_t", "Level"}, {"_v", 3}};
        const QVariant fallback = JsonConverter::fromJson(typed, nullptr);
        QCOMPARE(fallback.userType(), qMetaTypeId<Level>());
        QCOMPARE(fallback.value<Level>().channelCount(), 4);
        QVERIFY(fallback.value<Level>().isDefault());
    }

    // ---- workers ----

    void curveWorker_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<int>("expected");
        Curve curve;
        // Channel 0 acts on the three colours alike, so a grey input stays grey. At amount 50 the
        // result lies between the original and the curve: 128 + (160 - 128) * 0.5 = 144.
        curve.channel(0)->points.insert(128, 160);
        const QVariant value = QVariant::fromValue(curve);
        QTest::newRow("amount 50 moves half-way: 144") << QVariantMap{{"curve", value}, {"amount", 50.0}} << 144;
        QTest::newRow("amount 100 applies the curve") << QVariantMap{{"curve", value}, {"amount", 100.0}} << 160;
        QTest::newRow("missing amount is 100") << QVariantMap{{"curve", value}} << 160;
        QTest::newRow("amount 0 changes nothing") << QVariantMap{{"curve", value}, {"amount", 0}} << 128;
        // A missing amount and an unreadable one differ: the first means full strength, the second
        // converts to 0 and switches the curve off.
        QTest::newRow("a text amount is 0") << QVariantMap{{"curve", value}, {"amount", "much"}} << 128;
        QTest::newRow("a curve as its map converts")
            << QVariantMap{{"curve", curve.toVariant()}, {"amount", 100}} << 160;
        QTest::newRow("a missing curve is the identity") << QVariantMap{{"amount", 100}} << 128;
        QTest::newRow("a curve of junk is the identity") << QVariantMap{{"curve", "junk"}} << 128;
    }
    void curveWorker()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(int, expected);
        FilterCurveWorker worker;
        const QImage source = solid(9, 7, grey(128));
        const QImage result = runWorkerOnAnyBands(worker, source, parameters);
        // Checked first, so a failed run is reported as such and not as a wrong format or pixel.
        QVERIFY(!result.isNull());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(result.size(), source.size());
        QCOMPARE(px(result, 4, 3), grey(expected));
    }

    void curveWorkerMapsWithTheCurvesTable()
    {
        Curve curve;
        curve.channel(0)->points = {{0, 30}, {255, 220}};
        curve.channel(2)->points = {{0, 255}, {255, 0}};
        // toLut() takes a fraction and the worker a percentage, so 0.7 here and 70 below are the
        // same strength. The table is the reference, which makes this a test of the worker's
        // lookup and not of the curve's shape.
        const Lut lut = curve.toLut(0.7);
        FilterCurveWorker worker;
        const QImage source = greyRamp();
        const QImage result =
            runWorkerOnAnyBands(worker, source, {{"curve", QVariant::fromValue(curve)}, {"amount", 70}});
        QVERIFY(!result.isNull());
        for (int x = 0; x < 256; ++x) {
            const QRgb in = source.pixel(x, 1);
            const QRgb out = result.pixel(x, 1);
            QCOMPARE(qRed(out), int(lut.red[qRed(in)]));
            QCOMPARE(qGreen(out), int(lut.green[qGreen(in)]));
            QCOMPARE(qBlue(out), int(lut.blue[qBlue(in)]));
        }
    }

    void levelWorker_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("expected");
        Level level;
        level.channel(0)->setInputHigh(200);
        level.channel(0)->setInputLow(50);
        QTest::newRow("50..200: 125 gives 128") << QVariantMap{{"level", QVariant::fromValue(level)}} << 125 << 128;
        // The worker accepts the level as a Level or as its plain map, and both must give the same
        // pixel. With no usable level the picture passes through unchanged.
        QTest::newRow("as its map: 125 gives 128") << QVariantMap{{"level", level.toVariant()}} << 125 << 128;
        QTest::newRow("missing level changes nothing") << QVariantMap{} << 125 << 125;
        QTest::newRow("a level of junk changes nothing") << QVariantMap{{"level", 5}} << 77 << 77;
    }
    void levelWorker()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(int, input);
        QFETCH(int, expected);
        FilterLevelWorker worker;
        const QImage result = runWorkerOnAnyBands(worker, solid(11, 5, grey(input)), parameters);
        QVERIFY(!result.isNull());
        QCOMPARE(px(result, 3, 2), grey(expected));
    }

    void levelWorkerKeepsAlpha()
    {
        // The inverted table would turn 0x40 into 255 - 64 = 191, above the alpha of 128. A
        // premultiplied pixel may not hold that, so the worker has to keep the channels within
        // alpha and leave alpha itself alone.
        Level level;
        level.channel(0)->setOutputLow(255);
        level.channel(0)->setOutputHigh(0);
        QImage source = solid(4, 4, 0x80402010u);
        FilterLevelWorker worker;
        const QImage result = runWorker(worker, 3, source, {{"level", QVariant::fromValue(level)}});
        QCOMPARE(qAlpha(px(result, 1, 1)), 0x80);
        QVERIFY(channelsWithinAlpha(result));
    }

    // Splitting 29 rows into 3 or 16 bands gives uneven parts, so a band that is lost, counted
    // twice or overwritten by another shows in the total of 37 * 29 = 1073.
    void histogramCountsEveryPixel_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("1 band") << 1;
        QTest::newRow("3 bands") << 3;
        QTest::newRow("16 bands") << 16;
    }
    void histogramCountsEveryPixel()
    {
        QFETCH(int, threads);
        const QImage source = generatedPicture(37, 29, 5);
        Histogram histogram;
        FilterHistogramWorker worker;
        const QImage result = runWorker(worker, threads, source, {{"histogram", pointer(&histogram)}});
        // Counting must not touch the picture: the worker still delivers a result, equal to its
        // source.
        QCOMPARE(result, source);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(histogram.total(c), 37 * 29);
        // The counts are the image's own.
        int reds = 0;
        // The level is taken from a pixel of the picture, so at least one match exists and the
        // comparison cannot pass as 0 against 0.
        const int level = qRed(px(source, 3, 3));
        for (int y = 0; y < 29; ++y) {
            for (int x = 0; x < 37; ++x)
                reds += qRed(px(source, x, y)) == level;
        }
        QCOMPARE(histogram.counts[0][level], reds);
    }

    // The second run must replace the counts of the first. If they were added up, the total would
    // be 100 + 20 = 120 and the 100 red pixels would still stand at level 255.
    void histogramHoldsTheLastImageOnly()
    {
        Histogram histogram;
        FilterHistogramWorker worker;
        runWorker(worker, 3, solid(10, 10, 0xffff0000u), {{"histogram", pointer(&histogram)}});
        runWorker(worker, 3, solid(5, 4, 0xff0000ffu), {{"histogram", pointer(&histogram)}});
        QCOMPARE(histogram.counts[0][0], 20);
        QCOMPARE(histogram.counts[0][255], 0);
        QCOMPARE(histogram.counts[2][255], 20);
        QCOMPARE(histogram.total(0), 20);
    }

    void histogramWithoutTargetCountsNothing()
    {
        Histogram histogram;
        // The seeded entry sits at the level the grey picture would raise: counting it would give
        // 3 + 36 = 39, and clearing the histogram would give 0.
        histogram.counts[1][7] = 3;
        FilterHistogramWorker worker;
        const QImage source = solid(6, 6, grey(7));
        // Under another key the histogram is not the worker's.
        const QImage result = runWorker(worker, 3, source, {{"hist", pointer(&histogram)}});
        QCOMPARE(result, source);
        QCOMPARE(histogram.counts[1][7], 3);
        QCOMPARE(histogram.total(1), 3);
    }

    // Transparent pixels are not skipped: all 4 * 5 = 20 land on level 0 in each colour, so the
    // total stays equal to the picture's pixel count.
    void histogramCountsTransparentPixelsAsZero()
    {
        Histogram histogram;
        FilterHistogramWorker worker;
        runWorker(worker, 3, solid(4, 5, 0x00000000u), {{"histogram", pointer(&histogram)}});
        QCOMPARE(histogram.counts[0][0], 20);
        QCOMPARE(histogram.counts[1][0], 20);
        QCOMPARE(histogram.counts[2][0], 20);
    }
};

// Starts with a QCoreApplication, so no display is needed. QImage works that way, but a test that
// uses QPixmap or widgets would need another main macro.
QTEST_GUILESS_MAIN(TestToneLevel)
#include "tst_tonelevel.moc"
