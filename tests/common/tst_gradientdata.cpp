// The gradient settings value: defaults, the map and text forms, comparison, the duo curve's
// table, and the stops and brushes derived from it, painted into small images.
#include "TestSupport.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/Curve.h"
#include "common/shell/Resources.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Readable only after initTestCase() has registered the resource bundle.
const QString defaultCurvePath = ":/res/object/gradient/curve-17-s.acv";

// Copies the 256 entries into a byte array, so that QCOMPARE compares contents and not two
// pointers. The pointer must lead to at least 256 bytes.
QByteArray tableBytes(const unsigned char* t)
{
    return QByteArray(reinterpret_cast<const char*>(t), 256);
}

// The table that changes nothing: entry i holds i. Values above 127 may turn negative as char, but
// the byte stays the same as in an unsigned table.
QByteArray identityBytes()
{
    QByteArray out(256, 0);
    for (int i = 0; i < 256; ++i)
        out[i] = char(i);
    return out;
}

// The linear gradient is cut down to its QGradient base on return. The stops live in the base, so
// they survive the copy.
QGradient gradientOf(const QGradientStops& stops)
{
    QLinearGradient g;
    g.setStops(stops);
    return g;
}

// The plainest enabled value: the default type 0 is duo and no curve is set, so black blends to
// white in a straight line. Tests change one setting of it at a time.
CoGradientData duoBlackWhite()
{
    CoGradientData data;
    data.setEnabled(true);
    data.setDuoColor0(Qt::black);
    data.setDuoColor1(Qt::white);
    return data;
}

// Fills the whole image even where the brush was built for a smaller or empty rectangle. The green
// ground makes unpainted pixels stand out from any black-to-white ramp.
QImage paint(CoGradientData& data, const QRectF& rect, const QSize& size = QSize(200, 100))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), data.toBrush(rect));
    painter.end();
    return image;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Positions may differ by up to 1e-5, because the text form keeps six digits: 0.3333333 comes back
// as 0.333333. Colours must match exactly in their 8-bit channels.
bool sameStops(const QGradientStops& a, const QGradientStops& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i).first - b.at(i).first) > 1e-5 || a.at(i).second.rgba() != b.at(i).second.rgba())
            return false;
    }
    return true;
}

// The data's stops turned round and inserted into a gradient one at a time, as Qt sorts them.
QGradientStops turnedOneByOne(CoGradientData& data)
{
    // stops() gives the stops before any reversing, so they are turned here by hand. setColorAt
    // inserts each by position and overwrites the colour of a stop already there, which makes the
    // last of two equal positions win.
    const QGradientStops stops = data.stops();
    QLinearGradient reference;
    for (const QGradientStop& stop : stops)
        reference.setColorAt(1.0 - stop.first, stop.second);
    return reference.stops();
}

} // namespace

// The text form as the map of toVariant() spells it: every key and value percent-encoded, the
// gradients as "position=rgba" pairs, in the map's key order.
QString mapText(const CoGradientData& data)
{
    // A slow, plain spelling of the text form, used as the reference for toString(). QVariantMap
    // iterates in key order, and this gives the order of the entries.
    const QVariantMap map = data.toVariant().toMap();
    QStringList entries;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QByteArray key = QUrl::toPercentEncoding(it.key());
        QString value;
        // The length test keeps out a key that is just "Gradient", which has eight letters.
        if (key.size() >= 9 && key.endsWith("Gradient")) {
            QStringList parts;
            // Each colour is written as the decimal value of its 32-bit rgba() number, with the
            // position cut to six significant digits.
            for (const QGradientStop& stop : it.value().value<QGradient>().stops())
                parts << QString::number(stop.first, 'g', 6) + QLatin1Char('=') + QString::number(stop.second.rgba());
            value = parts.join(QLatin1Char('&'));
        } else {
            value = it.value().toString();
        }
        // The joined stops are encoded as one value, so their own = and & become %3D and %26 and
        // cannot be taken for the separators between entries.
        entries << QString::fromLatin1(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return entries.join(QLatin1Char('&'));
}

// The text read into a map by whole-string splits, its gradients' stops set through Qt.
QVariantMap textMap(const QString& text)
{
    QVariantMap map;
    for (const QString& part : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // A part counts only with exactly one equals sign: "scale" and "a=b=c" are both dropped. A
        // repeated key overwrites the earlier one, so the last wins.
        const QStringList kv = part.split(QLatin1Char('='));
        if (kv.size() == 2)
            map.insert(QUrl::fromPercentEncoding(kv.at(0).toLatin1()), QUrl::fromPercentEncoding(kv.at(1).toLatin1()));
    }
    // Gradients are converted in a second pass, when keys are decoded and repeated keys are
    // settled, so just the surviving text of a key is parsed.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.key().size() < 9 || !it.key().endsWith(QLatin1String("Gradient")))
            continue;
        QGradientStops stops;
        // The value has been percent-decoded by now, so its stops can be split at the bare & and
        // =.
        for (const QString& piece : it.value().toString().split(QLatin1Char('&'))) {
            const QStringList kv = piece.split(QLatin1Char('='));
            if (kv.size() != 2)
                continue;
            // Text that is no number reads as 0, so a piece with an empty position becomes a stop
            // at 0.
            const double position = kv.at(0).toDouble();
            // A NaN fails both comparisons and is dropped along with positions outside the range.
            if (position >= 0.0 && position <= 1.0)
                stops.append(QGradientStop(position, QColor::fromRgba(kv.at(1).toUInt())));
        }
        QLinearGradient g;
        g.setStops(stops);
        // Stored as QGradient, not as QLinearGradient, because mapText() asks the variant for that
        // type.
        it.value() = QVariant::fromValue(QGradient(g));
    }
    return map;
}

// Tests of the value type itself, with no widgets. What they share is the resource bundle
// registered by initTestCase(); each test makes its own values, so they can run in any order after
// it.
class TestGradientData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A missing bundle fails here, and Qt Test then runs none of the tests, as the default
        // curve could not be read.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        QVERIFY(QFile::exists(defaultCurvePath));
    }

    void defaults()
    {
        CoGradientData data;
        QVERIFY(!data.isEnabled());
        QCOMPARE(data.type(), 0);
        // A freshly built value has no curve and an identity table. That differs from a value read
        // from an empty text, which gets the default curve.
        QVERIFY(data.duoCurve().isEmpty());
        QCOMPARE(tableBytes(data.duoTable()), identityBytes());
        // The flag is up from the start, since no stops have been derived yet.
        QVERIFY(data.isChanged());
        QCOMPARE(data.scale(), 100);
        QCOMPARE(data.duoColor0(), QColor(255, 0, 102));
        QCOMPARE(data.duoColor1(), QColor(255, 153, 0));
    }

    void emptyTextGivesDefaultCurve()
    {
        CoGradientData data;
        // Scale and enabled are moved off their defaults first, so the test shows that reading
        // resets them and does not just leave them alone.
        data.setScale(40);
        data.setEnabled(true);
        data.fromString(QString());
        QVERIFY(!data.isEnabled());
        QCOMPARE(data.type(), 0);
        QCOMPARE(data.duoCurve(), toResourceUrl(defaultCurvePath));
        QCOMPARE(data.scale(), 100);
        QGradient color, opacity;
        data.monoGradients(&color, &opacity);
        QVERIFY(sameStops(color.stops(), defaultMonoColorGradient().stops()));
        QVERIFY(sameStops(opacity.stops(), defaultOpacityGradient().stops()));
        data.polyGradients(&color, &opacity);
        QVERIFY(sameStops(color.stops(), defaultPolyColorGradient().stops()));
    }

    void duoTableFollowsTheCurve()
    {
        // The S preset bends the blend; its table is the red table of the curve.
        CoGradientData data;
        // An empty path selects the default curve rather than none, and the getter then returns it
        // in its resource URL form.
        data.setDuoCurve(QString());
        QCOMPARE(data.duoCurve(), toResourceUrl(defaultCurvePath));
        QVERIFY(tableBytes(data.duoTable()) != identityBytes());
        Curve s;
        QVERIFY(s.loadFile(defaultCurvePath));
        QCOMPARE(tableBytes(data.duoTable()), tableBytes(s.toLut(1.0).red));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A red curve alone that inverts: the table is the red table.
        Curve invertRed;
        // Only channel 1 is changed, so an inverted table proves that the red channel is the one
        // used. The points are (input, output): 0 goes to 255 and 255 to 0.
        invertRed.channel(1)->points = {{0, 255}, {255, 0}};
        const QString path = dir.filePath("invert.acv");
        QVERIFY(invertRed.saveFile(path));
        data.setDuoCurve(path);
        QCOMPARE(int(data.duoTable()[0]), 255);
        QCOMPARE(int(data.duoTable()[255]), 0);
        // The duo stops follow: stop 0 takes the end colour.
        data.setEnabled(true);
        data.setDuoColor0(Qt::black);
        data.setDuoColor1(Qt::white);
        // Entry 0 of the table is now 255, which selects the far end of the blend, so the first
        // stop is white although duoColor0 is black.
        QCOMPARE(data.stops().first().second, QColor(Qt::white));

        // Deriving the stops lowers the changed flag. The next checks need it down to see which
        // calls raise it again.
        data.stops();
        QVERIFY(!data.isChanged());
        data.setDuoCurve(path); // the same path: nothing to rebuild
        QVERIFY(!data.isChanged());

        // A file that cannot be read must not leave the inverted table in place: the table falls
        // back to the identity and the flag goes up.
        data.setDuoCurve(dir.filePath("missing.acv"));
        QVERIFY(data.isChanged());
        QCOMPARE(tableBytes(data.duoTable()), identityBytes());
    }

    void textFormSpellsTheMap_data()
    {
        QTest::addColumn<QString>("text");
        const QString base = CoGradientData().toString();
        QTest::newRow("defaults") << base;
        QTest::newRow("empty") << QString();
        // Sets every key to something unusual: a path with a space, &, = and an accented letter,
        // colours with alpha 0 (16777215 is 0x00FFFFFF), stops out of order, a repeated position,
        // a NaN, a negative zero and an empty gradient.
        QTest::newRow("every setting")
            << "angle=-135&duoColor0=16777215&duoColor1=0&duoCurve=%2Ftmp%2Fa%20%26%20b%3D%C3%A9.acv&enabled=true"
               "&hue=-180&monoColor=2147483648&offsetx=-20&offsety=35&reverse=true&saturation=99&scale=250"
               "&style=3&type=poly&polyColorGradient=0%3D4294901760%26%3D4278255360%260.3%3D4278190335%261"
               "%3D4294967295&polyOpacityGradient=1%3D1%260%3D2%260.5%3D3%260.5%3D4&monoColorGradient=1e-07"
               "%3D5%26nan%3D1%26-0%3D7%260.1234567%3D8&monoOpacityGradient=";
        // Covers the rules for odd parts: type appears twice and the last one counts, a=b=c has
        // one equals sign too many, %ZZ is no valid code, and the curve path decodes to characters
        // outside Latin-1.
        QTest::newRow("unknown keys, doubled keys, junk")
            << "zz=1&type=mono&type=duo&&&=&a=b=c&style=x&scale=%ZZ&duoCurve=%E2%82%AC%F0%9F%98%80&angle=2147483647";
        // Zero characters must not end the text early, raw or encoded: "%002" is an encoded zero
        // followed by a 2. The last part, "p%6Fly", decodes to poly, while the key with an
        // accented letter inside is not the key "type".
        QTest::newRow("NUL, Latin-1 and wide characters")
            << QStringLiteral("duoCurve=/a\u00e9b\u20ac.acv&hue=1%002&scale=5\u0000") + QChar(0) + "7&angle=\u00ff9"
                   + "&style=%C3%A9&ty\u00e4pe=mono&type=p%6Fly";
        // Positions 0.1, 0.9 and 0.5 come twice and out of order, so reading has to sort the stops
        // and let the later colour replace the earlier one.
        QTest::newRow("unordered and repeated stops")
            << "type=poly&polyColorGradient=0.9%3D1%260.1%3D2%260.9%3D3%260%3D4%261%3D5%260.1%3D6"
               "&polyOpacityGradient=0.5%3D9%260.25%3D8%260.5%3D7";
        // 37 and 301 share no factor, so the 300 positions all differ and come shuffled: i = 1
        // gives 37/300, i = 9 gives 32/300. The largest colour, 299 * 14316557, still fits in 32
        // bits. The closing %26 leaves an empty last piece.
        QString many = "type=mono&monoOpacityGradient=0%3D1&monoColorGradient=";
        for (int i = 0; i < 300; ++i)
            many += QString::number((i * 37 % 301) / 300.0, 'g', 9) + "%3D" + QString::number(i * 14316557u) + "%26";
        QTest::newRow("many stops") << many;
    }
    void textFormSpellsTheMap()
    {
        QFETCH(QString, text);
        CoGradientData read;
        // The same text takes two roads: straight through fromString(), and through textMap() and
        // fromVariant(). Both must end in the same value and the same text.
        read.fromString(text);
        CoGradientData fromMap;
        fromMap.fromVariant(textMap(text));
        QCOMPARE(read.toString(), mapText(read));
        QCOMPARE(read.toString(), mapText(fromMap));
        QVERIFY(read == fromMap);
        // Two disabled values are equal whatever else they hold, so the comparison means something
        // only once both are enabled.
        read.setEnabled(true);
        fromMap.setEnabled(true);
        QVERIFY(read == fromMap);
        // Values the text cannot hold: positions outside 0..1 kept by a sorted variant.
        CoGradientData odd = read;
        // The positions are written with an exponent or as infinity, forms that a writer tuned for
        // 0..1 could get wrong. The expected text comes from the map form of the same value.
        odd.setPolyGradients(gradientOf({{-1e20, Qt::red}, {0.5, Qt::green}, {1e+20, Qt::blue}}),
                             gradientOf({{std::numeric_limits<double>::infinity(), Qt::white}}));
        QCOMPARE(odd.toString(), mapText(odd));
    }

    // Written forms are kept for values written before: values written one after another, each
    // one field away from the last (and back again), must each give their own text.
    void textFollowsEveryChange()
    {
        CoGradientData g;
        // Near twins for any store of written texts: 0.0 and -0.0 compare equal but differ in
        // their sign bit, and alpha differs from zero only in the alpha of its first colour.
        QLinearGradient zero, negativeZero, alpha;
        zero.setStops({{0.0, QColor(1, 2, 3)}, {1.0, QColor(4, 5, 6)}});
        negativeZero.setStops({{-0.0, QColor(1, 2, 3)}, {1.0, QColor(4, 5, 6)}});
        alpha.setStops({{0.0, QColor(1, 2, 3, 9)}, {1.0, QColor(4, 5, 6)}});
        // The changes add up on one value, so the order matters: each gradient step differs from
        // the one before in a single detail. The last two switch enabled off and on, which returns
        // to a value already written.
        const std::function<void(CoGradientData&)> changes[] = {
            [](CoGradientData& d) { d.setEnabled(true); },
            [](CoGradientData& d) { d.setType(1); },
            [](CoGradientData& d) { d.setType(2); },
            [](CoGradientData& d) { d.setDuoColor0(QColor(9, 8, 7)); },
            [](CoGradientData& d) { d.setDuoColor1(QColor(9, 8, 7, 6)); },
            [](CoGradientData& d) { d.setDuoCurve(QStringLiteral("/a b&c.acv")); },
            [](CoGradientData& d) { d.setMonoColor(QColor(0, 0, 1)); },
            [&](CoGradientData& d) { d.setMonoGradients(zero, zero); },
            [&](CoGradientData& d) { d.setMonoGradients(negativeZero, zero); },
            [&](CoGradientData& d) { d.setMonoGradients(negativeZero, alpha); },
            [&](CoGradientData& d) { d.setPolyGradients(zero, zero); },
            [&](CoGradientData& d) { d.setPolyGradients(zero, negativeZero); },
            [&](CoGradientData& d) { d.setPolyGradients(alpha, negativeZero); },
            [](CoGradientData& d) { d.setStyle(3); },
            [](CoGradientData& d) { d.setAngle(-45); },
            [](CoGradientData& d) { d.setScale(7); },
            [](CoGradientData& d) { d.setOffsetX(-3); },
            [](CoGradientData& d) { d.setOffsetY(4); },
            [](CoGradientData& d) { d.setHue(-180); },
            [](CoGradientData& d) { d.setSaturation(50); },
            [](CoGradientData& d) { d.setReverse(true); },
            [](CoGradientData& d) { d.setEnabled(false); },
            [](CoGradientData& d) { d.setEnabled(true); },
        };
        // Taken before any change, to be compared at the end with a new default value.
        const QString first = g.toString();
        QCOMPARE(first, mapText(g));
        for (const auto& change : changes) {
            change(g);
            QCOMPARE(g.toString(), mapText(g));
        }
        // After all the other texts, a default value must still give the first one and not the
        // text of a later value.
        QCOMPARE(CoGradientData().toString(), first);
    }

    void textForm()
    {
        CoGradientData data;
        const QString text = data.toString();
        QStringList keys;
        for (const QString& entry : text.split('&'))
            keys << entry.section('=', 0, 0);
        // The whole list is compared, so an added, lost or moved key shows up. The order is that
        // of QVariantMap, by character code: duoColor0 comes before duoCurve because o sorts
        // before u.
        QCOMPARE(keys, QStringList({"angle", "duoColor0", "duoColor1", "duoCurve", "enabled", "hue", "monoColor",
                                    "monoColorGradient", "monoOpacityGradient", "offsetx", "offsety",
                                    "polyColorGradient", "polyOpacityGradient", "reverse", "saturation", "scale",
                                    "style", "type"}));
        // Pins the stored form itself, not just a round trip: a change here would make texts
        // written earlier read differently. The & on both sides makes sure the whole entry is
        // matched.
        QVERIFY2(text.contains("&monoColorGradient=0%3D4283914071%260.49585%3D4290887872%261%3D4285887861&"),
                 qPrintable(text));
        QVERIFY(text.contains("&monoOpacityGradient=0%3D4294967295%261%3D4294967295&"));
        QVERIFY(text.contains(QStringLiteral("duoColor0=%1&").arg(QColor(255, 0, 102).rgba())));
        // The same colour as a literal number: alpha 255, red 255, green 0, blue 102 make
        // 0xFFFF0066, which is 4294901862.
        QVERIFY(text.contains("duoColor0=4294901862&"));
        // "type" sorts last, so no & follows it.
        QVERIFY(text.contains("&type=duo"));
        QVERIFY(text.contains("&enabled=false&"));
    }

    void roundTrips_data()
    {
        QTest::addColumn<CoGradientData>("value");
        // Each row stores a copy of the value, so d can be changed further for the next row
        // without touching the first.
        CoGradientData d = duoBlackWhite();
        QTest::newRow("enabled duo") << d;
        d.setDuoColor0(QColor(12, 34, 56, 78));
        // No such file is needed: the path must survive with its space, & and =, and both sides
        // then have the same table.
        d.setDuoCurve("/some/folder/with space & sign=.acv");
        QTest::newRow("translucent colour and an odd curve path") << d;
        CoGradientData mono;
        mono.setEnabled(true);
        mono.setType(1);
        mono.setMonoColor(QColor(200, 100, 0));
        mono.setMonoGradients(gradientOf({{0, QColor(10, 10, 10)}, {0.3333333, QColor(90, 90, 90)}, {1, Qt::white}}),
                              gradientOf({{0, QColor(255, 255, 255, 0)}, {1, Qt::white}}));
        QTest::newRow("mono with its own ramps") << mono;
        CoGradientData poly;
        poly.setEnabled(true);
        poly.setType(2);
        // The position 0.123456789 is written as 0.123457. The error of about 2e-7 is well inside
        // the tolerance of sameStops().
        poly.setPolyGradients(gradientOf({{0, Qt::red}, {0.123456789, Qt::green}, {1, Qt::blue}}),
                              gradientOf({{0, Qt::white}, {0.5, QColor(0, 0, 0, 128)}, {1, Qt::white}}));
        poly.setStyle(3);
        poly.setAngle(-45);
        poly.setScale(250);
        poly.setOffsetX(-20);
        poly.setOffsetY(35);
        poly.setHue(180);
        poly.setSaturation(-60);
        poly.setReverse(true);
        QTest::newRow("poly with every shape setting") << poly;
    }
    void roundTrips()
    {
        QFETCH(CoGradientData, value);
        CoGradientData read;
        read.fromString(value.toString());
        // Positions come back to six digits; from there on the text form is exact.
        CoGradientData again;
        // The value is written and read a second time because the first trip may round positions.
        // From then on equality is exact, so == can be used in place of a tolerance.
        again.fromString(read.toString());
        QVERIFY(again == read);
        QCOMPARE(again.toString(), read.toString());
        QCOMPARE(read.isEnabled(), value.isEnabled());
        QCOMPARE(read.type(), value.type());
        QCOMPARE(read.duoColor0().rgba(), value.duoColor0().rgba());
        QCOMPARE(read.duoColor1().rgba(), value.duoColor1().rgba());
        // No curve stays no curve: the value looks as it did before it was written.
        QCOMPARE(read.duoCurve(), value.duoCurve());
        // The table is not part of the text. It is built again from the curve path, so this checks
        // that reading the path also loads the curve.
        QCOMPARE(tableBytes(read.duoTable()), tableBytes(value.duoTable()));
        QCOMPARE(read.monoColor().rgba(), value.monoColor().rgba());
        QGradient a, b, c, d;
        read.monoGradients(&a, &b);
        value.monoGradients(&c, &d);
        QVERIFY(sameStops(a.stops(), c.stops()));
        QVERIFY(sameStops(b.stops(), d.stops()));
        read.polyGradients(&a, &b);
        value.polyGradients(&c, &d);
        QVERIFY(sameStops(a.stops(), c.stops()));
        QVERIFY(sameStops(b.stops(), d.stops()));
        QCOMPARE(read.style(), value.style());
        QCOMPARE(read.angle(), value.angle());
        QCOMPARE(read.scale(), value.scale());
        QCOMPARE(read.offsetX(), value.offsetX());
        QCOMPARE(read.offsetY(), value.offsetY());
        QCOMPARE(read.hue(), value.hue());
        QCOMPARE(read.saturation(), value.saturation());
        QCOMPARE(read.isReversed(), value.isReversed());
        // The map form carries the same.
        CoGradientData fromMap;
        // The map keeps positions unrounded, so the values may differ slightly. Their texts are
        // compared instead, as both round to the same six digits.
        fromMap.fromVariant(value.toVariant());
        QCOMPARE(fromMap.toString(), read.toString());
    }

    void readsMalformedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("firstStopRed");
        // In rows that leave them alone, the expected 100 is the default scale and 255 is the red
        // of the first default poly stop.
        QTest::newRow("a part with two = is ignored") << "scale=50=1&angle=3" << 100 << 255;
        QTest::newRow("a part without = is ignored") << "scale&angle=3" << 100 << 255;
        QTest::newRow("the last occurrence wins") << "scale=50&scale=70" << 70 << 255;
        // A bad number becomes 0 and does not fall back to the default of 100.
        QTest::newRow("a wrong number reads 0") << "scale=big" << 0 << 255;
        // The second piece has no position, reads as 0 and takes the place of the blue stop there.
        // Both colours have red 0, unlike the default. The opacity gradient has to be given too,
        // because one poly gradient alone is ignored.
        QTest::newRow("an empty position replaces the stop at 0")
            << "polyColorGradient=0%3D4278190335%26%3D4278255360%261%3D4294967295&polyOpacityGradient=0%3D4294967295"
            << 100 << 0;
        // Of the four pieces just 0.5 is left: -1 and 2 lie outside the range and nan is no
        // position. Its colour 4294901760 is 0xFFFF0000, so red is 255.
        QTest::newRow("positions outside 0..1 and junk are dropped")
            << "polyColorGradient=-1%3D4278190335%262%3D1%26nan%3D5%260.5%3D4294901760&polyOpacityGradient=" << 100
            << 255;
    }
    void readsMalformedTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QFETCH(int, firstStopRed);
        CoGradientData data;
        data.fromString(text);
        QCOMPARE(data.scale(), scale);
        QGradient color;
        // A null pointer is allowed for the opacity gradient when the caller does not want it.
        data.polyGradients(&color, nullptr);
        QVERIFY(!color.stops().isEmpty());
        QCOMPARE(color.stops().first().second.red(), firstStopRed);
        for (const QGradientStop& s : color.stops())
            QVERIFY(s.first >= 0 && s.first <= 1);
    }

    void mapWithOnePolyGradientResetsBoth()
    {
        const QGradient mono = gradientOf({{0, Qt::black}, {1, QColor(50, 50, 50)}});
        // Holds both mono gradients but only the colour half of the poly pair. A pair is taken
        // when it is complete; otherwise both halves are the defaults, so a blue ramp never meets
        // an opacity ramp it was not made for.
        const QVariantMap map{{"polyColorGradient", QVariant::fromValue(gradientOf({{0, Qt::blue}, {1, Qt::blue}}))},
                              {"monoColorGradient", QVariant::fromValue(mono)},
                              {"monoOpacityGradient", QVariant::fromValue(mono)}};
        CoGradientData data;
        data.fromVariant(map);
        QGradient color, opacity;
        data.polyGradients(&color, &opacity);
        QVERIFY(sameStops(color.stops(), defaultPolyColorGradient().stops()));
        QVERIFY(sameStops(opacity.stops(), defaultOpacityGradient().stops()));
        data.monoGradients(&color, &opacity);
        QVERIFY(sameStops(color.stops(), mono.stops()));
        QVERIFY(sameStops(opacity.stops(), mono.stops()));
    }

    void equality()
    {
        CoGradientData a, b;
        b.setDuoColor0(Qt::blue);
        QVERIFY(a == b); // both disabled
        a = duoBlackWhite();
        b = duoBlackWhite();
        // The type is duo, so the poly gradients play no part in the look and a difference in them
        // does not make the values unequal.
        b.setPolyGradients(gradientOf({{0, Qt::blue}}), gradientOf({{0, Qt::blue}}));
        QVERIFY(a == b);
        b.setDuoColor1(Qt::gray);
        QVERIFY(a != b);
        b = a;
        // Shape settings such as the angle count for an enabled value.
        b.setAngle(5);
        QVERIFY(a != b);
    }

    void changedFlag()
    {
        CoGradientData data = duoBlackWhite();
        data.stops();
        QVERIFY(!data.isChanged());
        // Setting the colour it already has leaves the flag down, so the stops need not be derived
        // again.
        data.setDuoColor0(Qt::black);
        QVERIFY(!data.isChanged());
        // The mono colour and, below, the type raise the flag even when the value stays the same.
        // Code that relies on the flag may see a change where nothing differs.
        data.setMonoColor(data.monoColor());
        QVERIFY(data.isChanged());
        data.stops();
        data.setType(0);
        QVERIFY(data.isChanged());
    }

    void defaultBrushIsSolid()
    {
        CoGradientData data;
        const QBrush brush = data.toBrush(QRectF(0, 0, 20, 20));
        // A disabled value gives a plain brush in duoColor0. The overload that takes a colour uses
        // that colour instead.
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), QColor(255, 0, 102));
        QCOMPARE(data.toBrush(QColor(1, 2, 3), QRectF(0, 0, 20, 20)).color(), QColor(1, 2, 3));
    }

    void duoStops()
    {
        CoGradientData data = duoBlackWhite();
        const QGradientStops stops = data.stops();
        QCOMPARE(stops.size(), 256);
        // Positions and blends use different divisors: stop 128 sits at 128/255, about 0.502, but
        // its colour is 128/256, exactly half of the way.
        QCOMPARE(stops.at(128).first, 128 / 255.0);
        QVERIFY(std::abs(stops.at(128).second.redF() - 128 / 256.0) < 1e-4);
        QVERIFY(std::abs(stops.at(254).second.greenF() - 254 / 256.0) < 1e-4);
        // By the rule of the other stops the last one would reach just 255/256 of white. It is set
        // to the end colour itself, so the ramp closes on pure white.
        QCOMPARE(stops.at(255).second, QColor(Qt::white));
        QCOMPARE(stops.at(0).second, QColor(Qt::black));

        CoGradientData grey = data;
        grey.setDuoColor0(QColor(255, 0, 0));
        grey.setDuoColor1(QColor(0, 0, 255));
        // At -100 all colour is gone, so the three channels agree, give or take 1 for rounding.
        grey.setSaturation(-100);
        for (const QGradientStop& s : grey.stops()) {
            QVERIFY2(qAbs(s.second.red() - s.second.green()) <= 1 && qAbs(s.second.green() - s.second.blue()) <= 1,
                     qPrintable(describe(s.second)));
        }
        // The saturation is applied when stops are derived and leaves the stored colours as they
        // are, so setting 0 brings the pure red back.
        grey.setSaturation(0);
        QCOMPARE(grey.stops().first().second, QColor(255, 0, 0));
        // Any amount of extra saturation keeps pure red red, up to the largest stored number.
        for (int saturation : {100, 5000, std::numeric_limits<int>::max()}) {
            // A large amount must neither overflow nor shift the hue. The biggest int is there to
            // catch arithmetic done in int.
            grey.setSaturation(saturation);
            QCOMPARE(grey.stops().first().second, QColor(255, 0, 0));
        }
    }

    void smoothing()
    {
        const QGradientStops two{{0, Qt::black}, {1, Qt::white}};
        const QGradientStops smooth = smoothStops(two);
        // A span from 0 to 1 is cut into hundredths, which gives 101 stops with both ends
        // included.
        QCOMPARE(smooth.size(), 101);
        const QEasingCurve easing(QEasingCurve::InOutQuad);
        for (int i = 0; i <= 100; ++i) {
            QVERIFY(std::abs(smooth.at(i).first - i / 100.0) < 1e-9);
            // Colours follow the easing curve while positions stay even: at 0.25 the blend is 2 *
            // 0.25 * 0.25 = 0.125, at 0.5 it is one half. The tolerance covers the rounding of
            // channels inside QColor.
            QVERIFY2(std::abs(smooth.at(i).second.redF() - easing.valueForProgress(i / 100.0)) < 1e-4,
                     qPrintable(QString::number(i)));
        }
        const QGradientStops close{{0.5, Qt::black}, {0.52, Qt::white}};
        // Stops only 0.02 apart come back unchanged, with nothing put between them.
        QCOMPARE(smoothStops(close), close);
        QCOMPARE(smoothStops({{0.5, Qt::red}}).size(), 1);
    }

    void angularScaleKeepsTheMiddle()
    {
        CoGradientData data = duoBlackWhite();
        data.setStyle(2);
        data.setScale(200);
        const QBrush brush = data.toBrush(QRectF(0, 0, 100, 100));
        QVERIFY(brush.gradient());
        QCOMPARE(brush.gradient()->type(), QGradient::ConicalGradient);
        const QGradientStops stops = brush.gradient()->stops();
        // Stops j / 255 in 0.25..0.75: j = 64..191.
        QCOMPARE(stops.size(), 128);
        // A scale of 200 stretches the positions around 0.5: stop 64 moves from about 0.251 to
        // 0.002, while stop 63 at about 0.247 would land below 0 and is dropped.
        QVERIFY(std::abs(stops.first().first - ((64 / 255.0 - 0.5) * 2 + 0.5)) < 1e-9);
        // The scale went into the positions, not the transform.
        QVERIFY(std::abs(std::hypot(brush.transform().m11(), brush.transform().m12()) - 1.0) < 1e-9);
    }

    void linearFactorSpansTheRotatedRectangle()
    {
        CoGradientData data = duoBlackWhite();
        data.setAngle(90);
        const QTransform t = data.toBrush(QRectF(0, 0, 200, 100)).transform();
        // The length of (m11, m12) is the scale of the transform with the rotation taken out. At
        // 90 degrees the ramp runs along the 200 wide side of a 100 high rectangle, hence 200 /
        // 100 = 2.
        QVERIFY(std::abs(std::hypot(t.m11(), t.m12()) - 2.0) < 1e-9);
        data.setScale(50);
        const QTransform half = data.toBrush(QRectF(0, 0, 200, 100)).transform();
        // The scale setting multiplies the factor: 50 percent of 2 is 1.
        QVERIFY(std::abs(std::hypot(half.m11(), half.m12()) - 1.0) < 1e-9);
    }

    void paintsStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("middle");
        QTest::addColumn<QColor>("bottom");
        QTest::newRow("linear: black on top, white at the bottom")
            << 0 << false << QColor(Qt::black) << QColor(128, 128, 128) << QColor(Qt::white);
        QTest::newRow("linear reversed") << 0 << true << QColor(Qt::white) << QColor(128, 128, 128) << QColor(Qt::black);
        QTest::newRow("reflected: white in the middle row")
            << 3 << false << QColor(Qt::black) << QColor(Qt::white) << QColor(Qt::black);
    }
    void paintsStyles()
    {
        QFETCH(int, style);
        QFETCH(bool, reverse);
        QFETCH(QColor, top);
        QFETCH(QColor, middle);
        QFETCH(QColor, bottom);
        CoGradientData data = duoBlackWhite();
        data.setStyle(style);
        data.setReverse(reverse);
        const QImage image = paint(data, QRectF(0, 0, 200, 100));
        // Three columns per row show that the colour depends on the height alone and that the ramp
        // reaches both side edges.
        for (int x : {0, 100, 199}) {
            QVERIFY2(near(image.pixelColor(x, 0), top, 4), qPrintable(describe(image.pixelColor(x, 0))));
            // Row 50 has its centre half a pixel below the true middle, so its tolerance is wider
            // than at the ends.
            QVERIFY2(near(image.pixelColor(x, 50), middle, 6), qPrintable(describe(image.pixelColor(x, 50))));
            QVERIFY2(near(image.pixelColor(x, 99), bottom, 4), qPrintable(describe(image.pixelColor(x, 99))));
        }
    }

    void paintsRadialFromTheCentre()
    {
        CoGradientData data = duoBlackWhite();
        data.setStyle(1);
        const QImage image = paint(data, QRectF(0, 0, 100, 100), QSize(100, 100));
        QVERIFY(near(image.pixelColor(50, 50), Qt::black, 6));
        // The corner is the farthest point from the centre and must already have the end colour.
        QVERIFY(near(image.pixelColor(0, 0), Qt::white, 6));
        // A point 40 pixels above the centre lies between the two ends, so the ramp is neither
        // finished too early nor hardly begun.
        QVERIFY(image.pixelColor(50, 10).red() > 100 && image.pixelColor(50, 10).red() < 230);
    }

    void recolouredBrushKeepsTheAlphas()
    {
        CoGradientData data;
        data.setEnabled(true);
        data.setType(2);
        data.setPolyGradients(gradientOf({{0, Qt::red}, {1, Qt::green}}),
                              gradientOf({{0, QColor(0, 0, 0, 0)}, {1, Qt::white}}));
        const QBrush brush = data.toBrush(QColor(0, 0, 255, 128), QRectF(0, 0, 10, 10));
        const QGradientStops stops = brush.gradient()->stops();
        // The tint replaces the colours but keeps the opacity ramp: a transparent stop stays at
        // alpha 0, and a fully opaque one takes the tint's own alpha of 128.
        QCOMPARE(stops.first().second.alpha(), 0);
        QCOMPARE(stops.last().second, QColor(0, 0, 255, 128));
    }

    void zeroHeightPaintsNothing_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("linear") << 0;
        QTest::newRow("reflected") << 3;
        // A style number outside the known ones has to meet the same demands.
        QTest::newRow("unknown style") << 9;
    }
    void zeroHeightPaintsNothing()
    {
        QFETCH(int, style);
        CoGradientData data = duoBlackWhite();
        data.setStyle(style);
        // A slanted angle brings width and height into the transform together, so the zero height
        // meets non-zero terms.
        data.setAngle(30);
        const QBrush brush = data.toBrush(QRectF(0, 0, 200, 0));
        const QTransform t = brush.transform();
        // A division by the zero height would leave infinities or NaN in the transform. Each of
        // its parts must stay a finite number.
        for (qreal v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
            QVERIFY(std::isfinite(v));
        QImage blank(200, 100, QImage::Format_ARGB32);
        blank.fill(QColor(10, 200, 30));
        // The brush covers the whole image, so an unchanged image shows that it paints nothing at
        // all, not even a flat end colour.
        QCOMPARE(paint(data, QRectF(0, 0, 200, 0)), blank);
    }

    void reorderedStopsMatchInsertionOneByOne_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("reverse");
        QTest::newRow("duo reversed") << 0 << 0 << true;
        QTest::newRow("duo mirrored") << 0 << 3 << false;
        QTest::newRow("duo mirrored reversed") << 0 << 3 << true;
        QTest::newRow("poly reversed") << 2 << 0 << true;
        QTest::newRow("poly mirrored reversed") << 2 << 3 << true;
        QTest::newRow("duo plain") << 0 << 0 << false;
    }

    void reorderedStopsMatchInsertionOneByOne()
    {
        QFETCH(int, type);
        QFETCH(int, style);
        QFETCH(bool, reverse);
        CoGradientData data = duoBlackWhite();
        data.setType(type);
        // Repeated positions: the last colour given for a position wins, as with setColorAt.
        data.setPolyGradients(gradientOf({{0, Qt::red}, {0.25, Qt::green}, {0.25, Qt::yellow}, {1, Qt::blue}}),
                              gradientOf({{0, Qt::white}, {1, QColor(255, 255, 255, 40)}}));
        data.setStyle(style);
        data.setReverse(reverse);
        // The expected stops are built by hand from the unreversed ones: first turned, then
        // mirrored, and in that order.
        QGradientStops expected = data.stops();
        if (reverse) {
            for (QGradientStop& stop : expected)
                stop.first = 1.0 - stop.first;
        }
        if (style == 3) {
            QGradientStops mirrored;
            for (const QGradientStop& stop : qAsConst(expected)) {
                // Mirroring halves a position and adds its reflection: 0.25 becomes 0.125 and
                // 0.875. A stop at 1 gives 0.5 twice, with the same colour, so one stop remains
                // there.
                mirrored.append(QGradientStop(stop.first / 2, stop.second));
                mirrored.append(QGradientStop(1 - stop.first / 2, stop.second));
            }
            expected = mirrored;
        }
        QLinearGradient reference;
        // Inserting one by one sorts the stops and lets the last colour win at a shared position.
        // The faster way taken by the class must give the very same list.
        for (const QGradientStop& stop : qAsConst(expected))
            reference.setColorAt(stop.first, stop.second);

        const QBrush brush = data.toBrush(QRectF(0, 0, 20, 10));
        QVERIFY(brush.gradient());
        // Compared exactly, without a tolerance, so the class has to compute positions just as the
        // lines above do.
        QCOMPARE(brush.gradient()->stops(), reference.stops());
        QCOMPARE(data.toLinearGradient().stops(), reference.stops());
    }

    void reversedRampsMatchInsertionOneByOne_data()
    {
        QTest::addColumn<QGradientStops>("colors");
        QTest::addColumn<int>("style");
        const QGradientStops even{{0, Qt::red}, {0.3, Qt::green}, {0.7, Qt::yellow}, {1, Qt::blue}};
        // 1 - 1e-17 is 1: turned round, two stops meet at one position.
        const QGradientStops meeting{{0, Qt::red}, {1e-17, Qt::green}, {2e-17, Qt::cyan}, {0.5, Qt::yellow}, {1, Qt::blue}};
        // A single stop away from both ends checks that turning a ramp does not need a pair of
        // stops.
        const QGradientStops single{{0.4, Qt::magenta}};
        const QGradientStops ends{{0, Qt::red}, {1, Qt::blue}};
        for (int style : {0, 1, 2, 3}) {
            QTest::addRow("even %d", style) << even << style;
            QTest::addRow("meeting %d", style) << meeting << style;
            QTest::addRow("single %d", style) << single << style;
            QTest::addRow("ends %d", style) << ends << style;
        }
    }

    void reversedRampsMatchInsertionOneByOne()
    {
        QFETCH(QGradientStops, colors);
        QFETCH(int, style);
        CoGradientData data = duoBlackWhite();
        data.setType(2);
        data.setPolyGradients(gradientOf(colors), gradientOf({{0, Qt::white}, {1, QColor(255, 255, 255, 90)}}));
        data.setStyle(style);
        data.setReverse(true);
        // Setting reverse does not alter what stops() returns, so the helper can turn them itself
        // after the flag is set.
        const QGradientStops reference = turnedOneByOne(data);
        // For these two styles the brush carries the turned stops as they are. The others may
        // rework them for their shape, so they are left out here.
        if (style == 0 || style == 1) {
            const QBrush brush = data.toBrush(QRectF(0, 0, 20, 10));
            QVERIFY(brush.gradient());
            QCOMPARE(brush.gradient()->stops(), reference);
            const QBrush tinted = data.toBrush(QColor(10, 20, 30, 200), QRectF(0, 0, 20, 10));
            QVERIFY(tinted.gradient());
            // The tint changes the colours on purpose, so just the number of stops is compared:
            // none may be lost or doubled.
            QCOMPARE(tinted.gradient()->stops().size(), reference.size());
        }
        // Style 3 mirrors the ramp and so has other stops than the plain turned reference.
        if (style != 3)
            QCOMPARE(data.toLinearGradient().stops(), reference);
        // Duo ramps of 256 stops, turned round.
        CoGradientData duo = duoBlackWhite();
        duo.setStyle(style);
        duo.setReverse(true);
        if (style != 3)
            QCOMPARE(duo.toLinearGradient().stops(), turnedOneByOne(duo));
    }

    void resourceCurveTableIsTheSameOnEveryReading()
    {
        CoGradientData first;
        first.setDuoCurve(QString());
        CoGradientData second;
        // The second value asks for a curve the first has already loaded. Both tables are held
        // against one read directly from the file, so a wrong kept copy would show.
        second.setDuoCurve(QString());
        Curve s;
        QVERIFY(s.loadFile(defaultCurvePath));
        QCOMPARE(tableBytes(first.duoTable()), tableBytes(s.toLut(1.0).red));
        QCOMPARE(tableBytes(second.duoTable()), tableBytes(s.toLut(1.0).red));
    }

    void oneDimensionalGradient()
    {
        CoGradientData data;
        data.setEnabled(true);
        data.setType(2);
        // The second stop repeats red at 0.02, so the ramp begins with a short flat piece.
        data.setPolyGradients(gradientOf({{0, Qt::red}, {0.02, Qt::red}, {1, Qt::blue}}),
                              gradientOf({{0, Qt::white}, {1, Qt::white}}));
        QGradientStops stops = data.toLinearGradient().stops();
        QCOMPARE(stops.first().second, QColor(Qt::red));
        data.setStyle(3);
        stops = data.toLinearGradient().stops();
        // Mirrored, the ramp runs from red to blue and back, so both ends are red and the middle
        // stop lies near 0.5.
        QCOMPARE(stops.first().second, QColor(Qt::red));
        QCOMPARE(stops.last().second, QColor(Qt::red));
        QVERIFY(std::abs(stops.at(stops.size() / 2).first - 0.5) < 0.02);
        data.setStyle(0);
        // Twice the size around 0.5 moves position 0 to -0.5 and 0.25 to 0. What falls outside is
        // cut off, so the first stop left is already a blend holding some blue.
        data.setScale(200);
        stops = data.toLinearGradient().stops();
        for (const QGradientStop& s : stops)
            QVERIFY(s.first >= 0 && s.first <= 1);
        QVERIFY(stops.first().first >= 0.0);
        QVERIFY(stops.first().second.blue() > 0); // the red start fell outside
    }
};

// Supplies main() with the application object. The moc include below is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestGradientData)
#include "tst_gradientdata.moc"
