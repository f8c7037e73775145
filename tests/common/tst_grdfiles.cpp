/*
 * Writes gradients with GrdWriter, reads them back with GrdParser, and feeds the parser hand-made
 * files with unusual, cut or false content. Regular files pass through saveParams(), save(),
 * parse() and then gradient() for each index; the others are built with Bytes on top of header(),
 * whose result is checked against the writer's own output. A successful parse() must come before
 * gradient(), which adds to the lists it is handed. Scales differ between file and memory:
 * locations run from 0 to 4096 against 0 to 100, midpoints from 0 to 100 against -50 to 50.
 */
#include "common/pickers/GrdParser.h"
#include "common/pickers/GrdWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace CoGradientPolyEngine;

namespace {

// Big-endian descriptor bytes, for files the writer would never make.
class Bytes {
public:
    // Takes exactly four bytes, so shorter codes must be padded with spaces by the caller, as in
    // "Nm  ". The calls return the object itself so that a descriptor can be written as one chain.
    Bytes& code(const char* c)
    {
        data.append(c, 4);
        return *this;
    }
    Bytes& int32(qint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    Bytes& real(double v)
    {
        quint64 bits;
        // The double is copied bit for bit into an integer of the same size, which is then
        // byte-swapped like any other.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToBigEndian(bits, b);
        data.append(b, 8);
        return *this;
    }
    // A length of 0 stands for a plain four-byte code. Any other length is followed by that many
    // bytes, the form built in longIdsAndKeysEndAtTheirFirstNul().
    Bytes& id(const char* c) { return int32(0).code(c); }
    // UTF-16 with a leading count that includes the closing NUL: "Real" is written as count 5 and
    // ten bytes, and an empty name as count 1 and two zero bytes.
    Bytes& unicode(const QString& s)
    {
        int32(s.size() + 1);
        for (QChar ch : s) {
            char b[2];
            qToBigEndian(quint16(ch.unicode()), b);
            data.append(b, 2);
        }
        data.append(2, '\0');
        return *this;
    }
    // Writes only the start of an object. The caller must append as many key and value pairs as
    // the item count says, or the rest of the file is read out of step.
    Bytes& object(const QString& name, const char* cls, int items)
    {
        return code("Objc").unicode(name).id(cls).int32(items);
    }
    QByteArray data;
};

// Everything up to and including the number of list elements: 44 bytes, with the count in the last
// four, at offset 40. The caller appends the elements themselves.
QByteArray header(int count)
{
    Bytes b;
    b.code("8BGR");
    // The length is given because the text contains a NUL, at which a plain append would stop.
    b.data.append("\0\5", 2);
    b.int32(16).int32(1);
    b.data.append("\0\0", 2);
    b.id("null").int32(1).int32(0).code("GrdL").code("VlLs").int32(count);
    return b.data;
}

SliderHandle stop(float location, int midpoint, const QColor& c)
{
    return SliderHandle{location, midpoint, c};
}

GradientItem item(const QString& name, const vSliderHandle& colors, const vSliderHandle& opacities)
{
    GradientItem g;
    g.name = name;
    g.colorStops = colors;
    g.opacityStops = opacities;
    return g;
}

QVariantMap saveParams(const QList<GradientItem>& items)
{
    return {{QStringLiteral("save"), QVariant::fromValue(items)}};
}

// Two gradients that differ in what they cover: the first has fractional locations, midpoints of
// both signs and partial opacity, the second only two plain stops. Opacity stops are white and
// carry their value in the alpha channel.
QList<GradientItem> sample()
{
    return {item("Copper", {stop(0, 0, QColor(20, 10, 5)), stop(40.5f, 12, QColor(200, 120, 60)), stop(100, -20, QColor(255, 250, 240))},
                 {stop(0, 0, QColor(255, 255, 255, 255)), stop(70, 5, QColor(255, 255, 255, 128)), stop(100, 0, QColor(255, 255, 255, 0))}),
            item("Violet", {stop(0, 0, QColor(90, 0, 160)), stop(100, 0, QColor(250, 200, 255))},
                 {stop(0, 0, QColor(255, 255, 255, 255)), stop(100, 0, QColor(255, 255, 255, 255))})};
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare the
// content or check its size.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Ignores its input and returns a fixed colour that the built-in formula does not give for the
// stop under test, so seeing it proves that the converter was called.
void cmykAllBlack(int, int, int, int, int* r, int* g, int* b)
{
    *r = 1;
    *g = 2;
    *b = 3;
}

} // namespace

class TestGrdFiles : public QObject {
    Q_OBJECT
private slots:
    void emptyListIs44Bytes();
    void roundTrip_data();
    void roundTrip();
    void colourModels();
    void realMidpointsStayInRange_data();
    void realMidpointsStayInRange();
    void nonGradientsAndIndexes();
    void gradientAppends();
    void longIdsAndKeysEndAtTheirFirstNul_data();
    void longIdsAndKeysEndAtTheirFirstNul();
    void corrupted_data();
    void corrupted();
    void missingFile();
    void failedSaveKeepsTheOldFile();
    void unwritablePath();

private:
    // One directory for the whole run, removed with the test object. Data rows of one test may
    // write to the same file name again, so each save has to replace the file of the row before.
    QTemporaryDir m_dir;
};

void TestGrdFiles::emptyListIs44Bytes()
{
    const QString path = m_dir.filePath("empty.grd");
    GrdWriter writer(path);
    QVERIFY(writer.save(saveParams({})));
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.size(), 44);
    // Ties the hand-made files to the real format: if the writer's header changed, this would fail
    // before the other tests could mislead.
    QCOMPARE(bytes, header(0));
    GrdParser parser(path);
    QVERIFY(parser.parse());
    QCOMPARE(parser.count(), 0);
}

void TestGrdFiles::roundTrip_data()
{
    QTest::addColumn<QList<GradientItem>>("items");
    QTest::newRow("two gradients with midpoints and opacities") << sample();
    // Locations such as 33.333 fall between two file steps: 33.333 * 40.96 = 1365.3 is stored as
    // 1365 and comes back as about 33.325. The midpoints of 50 and -50 are the ends of their
    // range.
    QTest::newRow("a name outside Latin-1 and locations off the 1/4096 grid")
        << QList<GradientItem>{item(QStringLiteral("Grün ★ 夕"), {stop(0.01f, 0, Qt::red), stop(33.333f, 50, Qt::green), stop(99.99f, -50, Qt::blue)},
                                    {stop(12.3f, 0, QColor(255, 255, 255, 1)), stop(87.6f, 33, QColor(255, 255, 255, 254))})};
    // No name and no stops is still a gradient; it has to come back as one element with empty
    // lists.
    QTest::newRow("no stops at all") << QList<GradientItem>{item(QString(), {}, {})};
    QList<GradientItem> many;
    for (int i = 0; i < 30; ++i)
        many << item(QStringLiteral("g%1").arg(i), {stop(0, 0, QColor(i, 2 * i, 3 * i)), stop(100, 0, Qt::white)},
                     {stop(i, 0, QColor(255, 255, 255, 8 * i))});
    QTest::newRow("thirty gradients keep their order") << many;
}

void TestGrdFiles::roundTrip()
{
    QFETCH(QList<GradientItem>, items);
    const QString path = m_dir.filePath("round.grd");
    QVERIFY(GrdWriter(path).save(saveParams(items)));
    GrdParser parser(path);
    QVERIFY(parser.parse());
    QCOMPARE(parser.count(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        QString name;
        // Declared inside the loop because gradient() appends; lists kept from the round before
        // would make the sizes wrong.
        vSliderHandle colors, opacities;
        QVERIFY(parser.gradient(i, name, colors, opacities));
        const GradientItem& want = items.at(i);
        QCOMPARE(name, want.name);
        QCOMPARE(colors.size(), want.colorStops.size());
        QCOMPARE(opacities.size(), want.opacityStops.size());
        for (int k = 0; k < colors.size(); ++k) {
            const SliderHandle& a = colors.at(k);
            const SliderHandle& b = want.colorStops.at(k);
            QCOMPARE(a.midpoint, b.midpoint);
            // The expected colour is rebuilt from red, green and blue so that both sides have the
            // same colour spec and full alpha, which QColor takes into account when comparing.
            QCOMPARE(a.color, QColor(b.color.red(), b.color.green(), b.color.blue()));
            // Half a file step, 100 / 4096 / 2 or about 0.0122, is the most that rounding to the
            // nearest step can cost; the small extra allows for float arithmetic.
            QVERIFY(qAbs(a.location - b.location) <= 100.0f / 4096.0f / 2.0f + 1e-4f);
        }
        for (int k = 0; k < opacities.size(); ++k) {
            const SliderHandle& a = opacities.at(k);
            const SliderHandle& b = want.opacityStops.at(k);
            QCOMPARE(a.midpoint, b.midpoint);
            // The mask removes the alpha byte, so this checks only that the colour part of an
            // opacity stop is white.
            QCOMPARE(a.color.rgb() & 0xffffffu, 0xffffffu);
            // To the nearest percent.
            QVERIFY2(qAbs(a.color.alpha() - b.color.alpha()) <= 2, qPrintable(QString::number(a.color.alpha())));
            // Repeats the two roundings, alpha to percent and back: 128 becomes 50 % and then 128
            // again, while 254 becomes 100 % and returns as 255.
            QCOMPARE(a.color.alpha(), qRound(qRound(b.color.alpha() * 100 / 255.0) * 255 / 100.0));
            QVERIFY(qAbs(a.location - b.location) <= 100.0f / 4096.0f / 2.0f + 1e-4f);
        }
    }
}

void TestGrdFiles::colourModels()
{
    Bytes b;
    b.data = header(1);
    // An outer object with one item, whose value is the gradient proper. The 2 at the end
    // announces the name and the list of colour stops; there is no opacity list.
    b.object("Gradient", "Grdn", 1).id("Grad").object("Gradient", "Grdn", 2);
    b.id("Nm  ").code("TEXT").unicode("Models");
    b.id("Clrs").code("VlLs").int32(3);
    // CMYK 0 % / 50 % / 100 % / 20 %, at 4096 with file midpoint 50.
    b.object("", "Clrt", 3).id("Clr ").object("", "CMYC", 4);
    b.id("Cyn ").code("doub").real(0).id("Mgnt").code("doub").real(50).id("Ylw ").code("doub").real(100);
    b.id("Blck").code("doub").real(20);
    b.id("Lctn").code("long").int32(4096).id("Mdpn").code("long").int32(50);
    // HSB 120 degrees, 100 %, 50 % at 2048, midpoint 75.
    b.object("", "Clrt", 3).id("Clr ").object("", "HSBC", 3);
    b.id("H   ").code("UntF").code("#Ang").real(120).id("Strt").code("doub").real(100).id("Brgh").code("doub").real(50);
    b.id("Lctn").code("long").int32(2048).id("Mdpn").code("long").int32(75);
    // A colour book colour: no model this reader knows.
    b.object("", "Clrt", 1).id("Clr ").object("", "BkCl", 0);
    const QString path = m_dir.filePath("models.grd");
    QVERIFY(writeAll(path, b.data));

    GrdParser parser(path);
    QVERIFY(parser.parse());
    QCOMPARE(parser.count(), 1);
    QString name;
    vSliderHandle colors, opacities;
    QVERIFY(parser.gradient(0, name, colors, opacities));
    QCOMPARE(name, QStringLiteral("Models"));
    QCOMPARE(colors.size(), 3);
    QVERIFY(opacities.isEmpty());
    // The plain formula: (255 - c)(255 - k) / 255 with c = 0, m = 128, y = 255, k = 51.
    QCOMPARE(colors.at(0).color, QColor(204, 101, 0));
    QCOMPARE(colors.at(0).location, 100.0f);
    QCOMPARE(colors.at(0).midpoint, 0);
    // Half brightness is 127.5 of 255, rounded up to 128.
    QCOMPARE(colors.at(1).color, QColor(0, 128, 0));
    QCOMPARE(colors.at(1).location, 50.0f);
    // The file value 75 less the centre of 50.
    QCOMPARE(colors.at(1).midpoint, 25);
    // A colour in an unknown model does not cost the stop: it stays in the list, keeping the
    // others in place, and is marked by an invalid colour that callers have to expect.
    QVERIFY(!colors.at(2).color.isValid());

    // An installed converter takes over the CMYK stops.
    GrdParser::setCmykConverter(cmykAllBlack);
    vSliderHandle converted, none;
    // The file is not parsed again, so the CMYK values are converted when a gradient is asked for,
    // not while parsing. New lists are needed, as the old ones already hold three stops.
    QVERIFY(parser.gradient(0, name, converted, none));
    // The converter is static and would stay in force for later tests, so it is taken out before
    // the comparison, which leaves the function when it fails.
    GrdParser::setCmykConverter(nullptr);
    QCOMPARE(converted.at(0).color, QColor(1, 2, 3));
}

void TestGrdFiles::realMidpointsStayInRange_data()
{
    QTest::addColumn<double>("midpoint");
    QTest::addColumn<int>("expected");
    // 62.6 is rounded to 63, and 63 - 50 = 13.
    QTest::newRow("a fraction") << 62.6 << 13;
    QTest::newRow("far below") << -1e300 << -50;
    QTest::newRow("far above") << 1e300 << 50;
    // NaN lands at the lower end. Converting NaN or a huge double to int is undefined in C++, so
    // the value has to be brought into range before the conversion.
    QTest::newRow("not a number") << std::nan("") << -50;
}

// A midpoint stored as a real number: any value, however far out, lands in -50..50.
void TestGrdFiles::realMidpointsStayInRange()
{
    QFETCH(double, midpoint);
    QFETCH(int, expected);
    Bytes b;
    b.data = header(1);
    b.object("Gradient", "Grdn", 1).id("Grad").object("Gradient", "Grdn", 2);
    b.id("Nm  ").code("TEXT").unicode("Real");
    // The stop has no colour entry, just location and midpoint, and is still expected to count as
    // one.
    b.id("Clrs").code("VlLs").int32(1).object("", "Clrt", 2);
    b.id("Lctn").code("long").int32(2048).id("Mdpn").code("doub").real(midpoint);
    const QString path = m_dir.filePath("real-midpoint.grd");
    QVERIFY(writeAll(path, b.data));
    GrdParser parser(path);
    QVERIFY(parser.parse());
    QString name;
    vSliderHandle colors, opacities;
    QVERIFY(parser.gradient(0, name, colors, opacities));
    QCOMPARE(colors.size(), 1);
    QCOMPARE(colors.at(0).midpoint, expected);
}

void TestGrdFiles::nonGradientsAndIndexes()
{
    Bytes b;
    b.data = header(3);
    // A noise gradient: no colour or opacity stops.
    b.object("Gradient", "Grdn", 1).id("Grad").object("Gradient", "Grdn", 2);
    // An enumerated value consists of two IDs, its type and then the value itself, so both must be
    // consumed before the next element can be read correctly.
    b.id("Nm  ").code("TEXT").unicode("Noise").id("GrdF").code("enum").id("GrdF").id("ClNs");
    // Two list elements that are not gradients: a bare number and an object of another class. They
    // take up index 1 and 2 and are included in count(), yet gradient() refuses them.
    b.code("long").int32(7);
    b.object("Other", "Ptrn", 0);
    const QString path = m_dir.filePath("mixed.grd");
    QVERIFY(writeAll(path, b.data));
    GrdParser parser(path);
    QVERIFY(parser.parse());
    QCOMPARE(parser.count(), 3);
    QString name;
    vSliderHandle colors, opacities;
    QVERIFY(parser.gradient(0, name, colors, opacities));
    QCOMPARE(name, QStringLiteral("Noise"));
    QVERIFY(colors.isEmpty() && opacities.isEmpty());
    // The first two are elements of the wrong kind, the rest lie outside the list of three. In
    // each case the name passed in must stay as it was.
    for (int index : {1, 2, -1, 3, 1 << 30}) {
        name = "kept";
        QVERIFY2(!parser.gradient(index, name, colors, opacities), qPrintable(QString::number(index)));
        QCOMPARE(name, QStringLiteral("kept"));
    }
}

void TestGrdFiles::gradientAppends()
{
    const QString path = m_dir.filePath("append.grd");
    QVERIFY(GrdWriter(path).save(saveParams(sample())));
    GrdParser parser(path);
    QVERIFY(parser.parse());
    QString name;
    // The list already has one stop. The two colours of "Violet" go behind it, which makes three
    // with the caller's own entry still first; a caller that wants only the new stops has to pass
    // an empty list.
    vSliderHandle colors{stop(1, 0, Qt::black)}, opacities;
    QVERIFY(parser.gradient(1, name, colors, opacities));
    QCOMPARE(colors.size(), 3);
    QCOMPARE(colors.at(0).color, QColor(Qt::black));
    QCOMPARE(colors.at(1).color, QColor(90, 0, 160));
}

void TestGrdFiles::longIdsAndKeysEndAtTheirFirstNul_data()
{
    QTest::addColumn<int>("length");
    // Covers the explicit form of a four-byte code, one byte more, the lengths around 64, and one
    // far above.
    for (int length : {4, 5, 63, 64, 65, 300})
        QTest::newRow(qPrintable(QString::number(length))) << length;
}

// Keys and class IDs with their own length keep the bytes before the first NUL, short or long.
void TestGrdFiles::longIdsAndKeysEndAtTheirFirstNul()
{
    QFETCH(int, length);
    // Writes a key with an explicit length, filled up with NULs. The text must not be longer than
    // the chosen length. For 65 and "Grdn" that means four letters, sixty NULs and an "x", of
    // which only the letters may count.
    auto padded = [&](Bytes& b, const char* text) {
        QByteArray bytes(text);
        bytes.append(QByteArray(length - bytes.size(), '\0'));
        if (length > 8)
            bytes[length - 1] = 'x'; // after the NUL: not part of the key
        b.int32(length);
        b.data.append(bytes);
    };
    Bytes b;
    b.data = header(1);
    b.code("Objc").unicode("Gradient");
    padded(b, "Grdn");
    b.int32(1).id("Grad").code("Objc").unicode("Gradient");
    padded(b, "Grdn");
    b.int32(2);
    padded(b, "Nm  ");
    b.code("TEXT").unicode(QStringLiteral("Long keys"));
    padded(b, "Clrs");
    b.code("VlLs").int32(1).code("Objc").unicode(QString()).id("Clrt").int32(2);
    b.id("Lctn").code("long").int32(2048).id("Mdpn").code("long").int32(60);
    const QString path = m_dir.filePath(QStringLiteral("long-keys-%1.grd").arg(length));
    QVERIFY(writeAll(path, b.data));
    GrdParser parser(path);
    QVERIFY(parser.parse());
    QCOMPARE(parser.count(), 1);
    QString name;
    vSliderHandle colors, opacities;
    QVERIFY(parser.gradient(0, name, colors, opacities));
    QCOMPARE(name, QStringLiteral("Long keys"));
    QCOMPARE(colors.size(), 1);
    QCOMPARE(colors.at(0).midpoint, 10);
    QCOMPARE(colors.at(0).location, 50.0f);
}

// Damages one good file in a different way for each row. The size check ensures that the fixed
// offsets and cut positions used below lie inside it.
void TestGrdFiles::corrupted_data()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("good.grd");
    QVERIFY(GrdWriter(path).save(saveParams(sample())));
    const QByteArray good = readAll(path);
    QVERIFY(good.size() > 400);
    // The array comes in by value, so each row changes its own copy and the good file remains as
    // it was for the next.
    auto put32 = [](QByteArray bytes, int at, qint32 v) {
        qToBigEndian(v, bytes.data() + at);
        return bytes;
    };
    // The replacement has four bytes as well, so everything after it keeps its offset and the
    // changed code is the only damage.
    auto replaceFirst = [&](const char* from, const char* to, int after = 0) {
        QByteArray bytes = good;
        const int at = bytes.indexOf(from, after);
        bytes.replace(at, 4, to);
        return bytes;
    };
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("shorter than the header") << good.left(20);
    // The header is complete up to the list type and ends just before the element count; the next
    // row cuts that count in half.
    QTest::newRow("header and key only") << good.left(40);
    QTest::newRow("cut inside the count") << good.left(42);
    for (int cut : {45, 60, 100, good.size() / 2, good.size() - 9, good.size() - 1})
        QTest::addRow("cut at byte %d", cut) << good.left(cut);
    // Far more elements than the file could hold, so the count must not be trusted for reserving
    // memory or for looping.
    QTest::newRow("a count of 10^9 gradients") << put32(good, 40, 1000000000);
    QTest::newRow("a negative count") << put32(good, 40, -5);
    // The first element's name: "Objc" at 44, its Unicode count at 48.
    QTest::newRow("a name longer than the file") << put32(good, 48, 1000000000);
    QTest::newRow("a negative name count") << put32(good, 48, -1);
    // After the count at 48 come 18 bytes of name, "Gradient" and its NUL in UTF-16, so the length
    // of the class ID is at 70. The item count follows eight bytes later, at 78, behind that
    // length and a four-byte code.
    QTest::newRow("a class ID longer than the file") << put32(good, 48 + 4 + 18, 0x7fffffff);
    QTest::newRow("an item count of 10^9") << put32(good, 48 + 4 + 18 + 8, 1000000000);
    QTest::newRow("an unknown type code for the first element") << replaceFirst("Objc", "Obj?");
    QTest::newRow("an unknown type code deep inside") << replaceFirst("long", "lonG");
    QTest::newRow("an unknown type code after the first gradient") << replaceFirst("Objc", "XXXX", good.indexOf("Violet") - 120);
    QByteArray tdtd = header(1);
    // Announces 2^30 bytes of raw data, of which only 16 follow.
    tdtd += Bytes().code("tdtd").int32(1 << 30).data;
    tdtd += QByteArray(16, 'x');
    QTest::newRow("raw data longer than the file") << tdtd;
    Bytes deep;
    deep.data = header(1);
    // Apart from its depth this file is complete and its counts are right, so it is the nesting
    // that has to be refused. A reader that calls itself for each level could otherwise use up the
    // stack.
    for (int i = 0; i < 10000; ++i)
        deep.code("VlLs").int32(1);
    deep.code("long").int32(1);
    QTest::newRow("lists nested 10 000 deep") << deep.data;
    Bytes deepObjects;
    deepObjects.data = header(1);
    // The same depth by another route: each object holds one item, and its value is the next
    // object.
    for (int i = 0; i < 10000; ++i)
        deepObjects.object("", "Grdn", 1).id("Grad");
    deepObjects.code("long").int32(1);
    QTest::newRow("objects nested 10 000 deep") << deepObjects.data;
}

void TestGrdFiles::corrupted()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath("bad.grd");
    QVERIFY(writeAll(path, bytes));
    GrdParser parser(path);
    QVERIFY(!parser.parse());
    // Damage anywhere spoils the whole file: even if only the last byte is missing, the gradients
    // read before it are not offered.
    QCOMPARE(parser.count(), 0);
    QString name;
    vSliderHandle colors, opacities;
    QVERIFY(!parser.gradient(0, name, colors, opacities));
    QVERIFY(colors.isEmpty() && opacities.isEmpty());
}

void TestGrdFiles::missingFile()
{
    GrdParser parser(m_dir.filePath("nothing-here.grd"));
    QVERIFY(!parser.parse());
    QCOMPARE(parser.count(), 0);
    // Braces are needed here; with round brackets the line would declare a function instead of
    // creating a parser.
    GrdParser unnamed{QString()};
    QVERIFY(!unnamed.parse());
}

// A write that fails half way (here: past the file-size limit) is reported, and the file that
// was there before is left whole.
void TestGrdFiles::failedSaveKeepsTheOldFile()
{
    const QString path = m_dir.filePath("kept.grd");
    QVERIFY(GrdWriter(path).save(saveParams({})));
    const QByteArray before = readAll(path);
    QList<GradientItem> big;
    // Appends both gradients of the sample each time, 80 in all, which takes far more than the
    // 4096 bytes allowed below.
    for (int i = 0; i < 40; ++i)
        big << sample();
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    // Going over the limit raises this signal, which by default ends the process. When it is
    // ignored, the write fails with an error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process is allowed to raise the
    // soft one again.
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool saved = GrdWriter(path).save(saveParams(big));
    // The limit applies to all files this process writes, so it and the signal handler are
    // restored before the checks, which may leave the function early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved);
    QCOMPARE(readAll(path), before);
    // Without the limit the same list is written and reads back whole.
    QVERIFY(GrdWriter(path).save(saveParams(big)));
    GrdParser parser(path);
    QVERIFY(parser.parse());
    QCOMPARE(parser.count(), big.size());
}

void TestGrdFiles::unwritablePath()
{
    const QString file = m_dir.filePath("plain-file");
    QVERIFY(writeAll(file, "x"));
    // A regular file cannot act as a directory, and a directory cannot be replaced by a file. Both
    // saves must report failure, and the regular file must keep its content.
    QVERIFY(!GrdWriter(file + "/child.grd").save(saveParams(sample())));
    QVERIFY(!GrdWriter(m_dir.path()).save(saveParams(sample())));
    QCOMPARE(readAll(file), QByteArray("x"));
}

// No window system is needed: QColor works without a GUI application, so the tests can run on a
// machine without a display.
QTEST_GUILESS_MAIN(TestGrdFiles)
#include "tst_grdfiles.moc"
