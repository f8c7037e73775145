/*
 * Checks JsonConverter in both directions: a value becomes an object with a type tag in "_t" and
 * its content in "_v", and reading picks the type by that tag. Qt Test pairs a slot with the _data
 * slot of the same name and runs it once for each row added there. Where a test needs input that
 * the writer would not produce, typedValue builds the tagged object by hand. The last converter
 * argument is a resource handler, and only handlerStoresResources passes a real one.
 */
#include "editor/json/JsonConverter.h"

#include "common/pickers/Curve.h"

#include <QFont>
#include <QJsonArray>
#include <QLine>
#include <QTransform>
#include <QtTest>

#include <limits>

namespace {

// Lets a test feed the decoder texts that a writer would not give, such as typedValue("rect",
// "1,2,3"), which has one number too few.
QJsonObject typedValue(const QString& tag, const QJsonValue& value)
{
    QJsonObject o;
    o.insert(QStringLiteral("_t"), tag);
    o.insert(QStringLiteral("_v"), value);
    return o;
}

// Leaves a pattern in the stack below the caller, so that a field a decoder forgets to set
// reads as garbage instead of a lucky zero.
__attribute__((noinline)) void dirtyStack()
{
    volatile char junk[8192];
    for (char& c : const_cast<char(&)[8192]>(junk))
        c = char(0x5A);
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("tag");
        QTest::newRow("bool") << QVariant(true) << "bool";
        QTest::newRow("int") << QVariant(-42) << "int";
        // Above the greatest int, 2147483647, so a path through a signed 32-bit number would not
        // give the value back.
        QTest::newRow("uint") << QVariant(4000000000u) << "uint";
        QTest::newRow("longlong") << QVariant(qlonglong(-9000000000000LL)) << "longlong";
        QTest::newRow("ulonglong") << QVariant(qulonglong(18000000000000000000ULL)) << "ulonglong";
        QTest::newRow("double") << QVariant(0.1 + 0.2) << "double";
        QTest::newRow("float") << QVariant::fromValue(1.25f) << "float";
        QTest::newRow("char") << QVariant::fromValue(QChar(0x263A)) << "char";
        // The comma must not be taken for a list separator, and the umlaut has to survive the trip
        // through text.
        QTest::newRow("string") << QVariant(QStringLiteral("ä,b")) << "string";
        // The empty middle entry has to keep its place; a split that drops empty parts would give
        // two strings.
        QTest::newRow("stringlist") << QVariant(QStringList{"a", "", "c"}) << "stringlist";
        QTest::newRow("rect") << QVariant(QRect(1, -2, 30, 40)) << "rect";
        QTest::newRow("rectf") << QVariant(QRectF(0.5, 1.5, 2.25, 3)) << "rectf";
        QTest::newRow("size") << QVariant(QSize(7, 8)) << "size";
        QTest::newRow("sizef") << QVariant(QSizeF(7.5, 8.25)) << "sizef";
        QTest::newRow("line") << QVariant(QLine(1, 2, 3, 4)) << "line";
        QTest::newRow("linef") << QVariant(QLineF(1.5, 2, 3, 4.5)) << "linef";
        QTest::newRow("point") << QVariant(QPoint(-3, 9)) << "point";
        QTest::newRow("pointf") << QVariant(QPointF(-3.5, 9)) << "pointf";
        QTest::newRow("transform") << QVariant(QTransform(2, 0, 0, 0, 3, 0, 10, 20, 1)) << "transform";
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}, {"b", QSize(1, 2)}}) << "map";
        QTest::newRow("list") << QVariant(QVariantList{1, "x", QPoint(1, 1)}) << "list";
    }
    void roundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, tag);
        const QJsonObject json = JsonConverter::toJson(value, "k", nullptr);
        QCOMPARE(json.value("_t").toString(), tag);
        // Through text, as stored files go.
        const QString text = JsonConverter::toJsonString({{"k", value}}, QJsonDocument::Compact, nullptr);
        const QVariant back = JsonConverter::fromJsonString(text, nullptr).value("k");
        // The type is checked on its own because QVariant equality compares numbers by value: an
        // int -42 read back as a longlong would pass the next line.
        QCOMPARE(back.userType(), value.userType());
        QCOMPARE(back, value);
    }

    // Only the exact text "true" reads as true. QVariant's own conversion of a string takes "True"
    // and "1" for true as well, so these rows also fail if the decoder just hands the text on.
    void boolOnlyExactTrue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("True") << "True" << false;
        QTest::newRow("1") << "1" << false;
    }
    void boolOnlyExactTrue()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(JsonConverter::fromJson(typedValue("bool", text), nullptr).toBool(), expected);
    }

    // Too few numbers give the type's fallback as a whole, not a partly filled value: a null rect,
    // a size of -1 by -1, the identity transform. Surplus numbers are ignored, as "rect 5" shows
    // by dropping the 5.
    void shortAndLongLists_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("rect 3") << "rect" << "1,2,3" << QVariant(QRect(0, 0, 0, 0));
        QTest::newRow("rect 5") << "rect" << "1,2,3,4,5" << QVariant(QRect(1, 2, 3, 4));
        QTest::newRow("rectf 3") << "rectf" << "1,2,3" << QVariant(QRectF());
        QTest::newRow("size 1") << "size" << "5" << QVariant(QSize(-1, -1));
        QTest::newRow("sizef 1") << "sizef" << "5" << QVariant(QSizeF(-1, -1));
        QTest::newRow("line 2") << "line" << "1,2" << QVariant(QLine(0, 0, 0, 0));
        QTest::newRow("point 1") << "point" << "4" << QVariant(QPoint(0, 0));
        // The count is right here, so only the unreadable entry turns into 0 and the 3 is kept.
        QTest::newRow("bad numbers") << "point" << "x,3" << QVariant(QPoint(0, 3));
        QTest::newRow("int text") << "int" << "abc" << QVariant(0);
        QTest::newRow("transform 8") << "transform" << "2,0,0,0,2,0,5,5" << QVariant(QTransform());
    }
    void shortAndLongLists()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QCOMPARE(JsonConverter::fromJson(typedValue(tag, text), nullptr), expected);
    }

    void realsHaveSixDigits()
    {
        // The nine elements are written row by row, so the x offset is the seventh. Six
        // significant digits turn 1234.5678 into 1234.57, which means that a real in a stored
        // transform does not come back exactly.
        const QJsonObject json = JsonConverter::toJson(QTransform::fromTranslate(1234.5678, 0), "t", nullptr);
        QCOMPARE(json.value("_v").toString(), QStringLiteral("1,0,0,0,1,0,1234.57,0,1"));
    }

    void gradient()
    {
        QLinearGradient g(0, 0, 1, 1);
        g.setStops({{0.0, QColor(0, 0, 0)}, {1.0, QColor(255, 255, 255)}});
        const QJsonObject json = JsonConverter::toJson(QVariant::fromValue(QGradient(g)), "g", nullptr);
        QCOMPARE(json.value("_t").toString(), QStringLiteral("gradient"));
        const QJsonObject nested = json.value("_v").toObject();
        QCOMPARE(nested.value("_t").toString(), QStringLiteral("string"));
        // Stops are position and colour in turn, the colour as a decimal ARGB number: 4278190080
        // is 0xff000000, opaque black, and 4294967295 is 0xffffffff, opaque white.
        QCOMPARE(nested.value("_v").toString(), QStringLiteral("0,4278190080,1,4294967295"));
        const QGradient back = JsonConverter::fromJson(json, nullptr).value<QGradient>();
        QCOMPARE(back.stops(), g.stops());
        // The old tag reads too.
        QJsonObject old = json;
        old.insert("_t", "QGradient");
        QCOMPARE(JsonConverter::fromJson(old, nullptr).value<QGradient>().stops(), g.stops());

        QCOMPARE(gradientFromVariant(QStringLiteral("0,1,1")).stops().size(), 2); // Qt's default pair
        // A position must lie between 0 and 1, so the stop at 1.5 is left out and the one at 0
        // stays.
        const QGradient skipped = gradientFromVariant(QStringLiteral("0,4278190080,1.5,4294967295"));
        QCOMPARE(skipped.stops().size(), 1);
    }

    void numbersOutsideTheirTypeReadAsZero_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        const int most = std::numeric_limits<int>::max();
        // QRect keeps its right edge as x + width - 1, which must fit an int just as x and width
        // must. Here 2147483647 + 2147483647 - 1 does not, and the whole rect becomes null.
        QTest::newRow("rect whose right edge passes the int range")
            << "rect" << "2147483647,0,2147483647,1" << QVariant(QRect(0, 0, 0, 0));
        QTest::newRow("rect whose bottom edge passes the int range")
            << "rect" << "0,2147483000,1,1000" << QVariant(QRect(0, 0, 0, 0));
        // A width of 0 puts the right edge at x - 1, one below the least int.
        QTest::newRow("empty rect at the least int")
            << "rect" << "-2147483648,0,0,1" << QVariant(QRect(0, 0, 0, 0));
        QTest::newRow("widest rect that fits") << "rect" << "0,-5,2147483647,6" << QVariant(QRect(0, -5, most, 6));
        // The edge itself fits, 2147483647 + 1 - 1, though x + width alone passes the range. The
        // expected value is therefore built from two corner points, since QRect's constructor from
        // x and width would form that sum in int.
        QTest::newRow("one-wide rect at the greatest int")
            << "rect" << "2147483647,0,1,721" << QVariant(QRect(QPoint(most, 0), QPoint(most, 720)));
        QTest::newRow("one-high rect at the greatest int")
            << "rect" << "3,2147483647,2,1" << QVariant(QRect(QPoint(3, most), QPoint(4, most)));
        QTest::newRow("int beyond 32 bits") << "int" << "2147483648" << QVariant(0);
        QTest::newRow("char beyond 16 bits") << "char" << "70000" << QVariant::fromValue(QChar(0));
        QTest::newRow("float beyond its range") << "float" << "1e300" << QVariant::fromValue(0.0f);
        QTest::newRow("float in range") << "float" << "-2.5e30" << QVariant::fromValue(-2.5e30f);
        QTest::newRow("double beyond its range") << "double" << "1e999" << QVariant(0.0);
        // Unlike the edges of a rect, the numbers of a point stand alone: the first becomes 0 and
        // the 1 is kept. The transform below follows the same rule.
        QTest::newRow("pointf beyond double") << "pointf" << "1e999,1" << QVariant(QPointF(0, 1));
        QTest::newRow("transform beyond float")
            << "transform" << "1e300,0,0,0,1,0,7,0,1" << QVariant(QTransform(0, 0, 0, 0, 1, 0, 7, 0, 1));
    }

    void numbersOutsideTheirTypeReadAsZero()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const QVariant value = JsonConverter::fromJson(typedValue(tag, text), nullptr);
        QCOMPARE(value.userType(), expected.userType());
        QCOMPARE(value, expected);
    }

    // Only stops travel: the rest of a read gradient is the plain default, never left unset.
    void gradientReadsWithPlainSettings_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("two stops") << QJsonValue(typedValue("string", "0,4278190080,0.5,4294967295"));
        QTest::newRow("odd count") << QJsonValue(typedValue("string", "0,1,1"));
        QTest::newRow("not an object") << QJsonValue("0,1");
    }

    void gradientReadsWithPlainSettings()
    {
        QFETCH(QJsonValue, value);
        // Has to come directly before the decoding call, as any call in between could overwrite
        // the pattern in the stack.
        dirtyStack();
        const QGradient g = JsonConverter::fromJson(typedValue("gradient", value), nullptr).value<QGradient>();
        QCOMPARE(g.spread(), QGradient::PadSpread);
        QCOMPARE(g.coordinateMode(), QGradient::LogicalMode);
        QCOMPARE(g.interpolationMode(), QGradient::ColorInterpolation);
        QCOMPARE(g.type(), QGradient::NoGradient);
    }

    void curveTravelsAsItsTextForm()
    {
        Curve curve;
        curve.setChannelCount(2);
        // Channel 0 stays as setChannelCount left it, so the final comparison covers an untouched
        // channel next to an edited one.
        curve.channel(1)->points = {{0, 20}, {128, 100}, {255, 240}};
        const QString text =
            JsonConverter::toJsonString({{"c", QVariant::fromValue(curve)}}, QJsonDocument::Compact, nullptr);
        QVERIFY2(text.contains("\"curve\"") && text.contains("0,20,128,100,255,240"), qPrintable(text));
        const QVariant back = JsonConverter::fromJsonString(text, nullptr).value("c");
        QCOMPARE(back.userType(), qMetaTypeId<Curve>());
        const Curve read = back.value<Curve>();
        QCOMPARE(read.channelCount(), 2);
        QVERIFY(read.channels == curve.channels);
    }

    void invalidAndUnknownValues()
    {
        // QColor has no tag of its own here, so without a handler it is dropped from the map just
        // as the invalid value is.
        const QVariantMap map{{"bad", QVariant()}, {"colour", QColor(Qt::red)}, {"ok", 1}};
        const QJsonObject json = JsonConverter::toJsonObject(map, nullptr);
        QCOMPARE(json.keys(), QStringList{"ok"});

        const QJsonObject list = JsonConverter::toJson(QVariantList{QVariant(), 2}, "l", nullptr);
        const QJsonArray array = list.value("_v").toArray();
        QCOMPARE(array.size(), 2);
        // In a list an invalid entry is written as an empty object instead of being dropped, so
        // the entries after it keep their index.
        QVERIFY(array.at(0).toObject().isEmpty());
        const QVariantList back = JsonConverter::fromJson(list, nullptr).toList();
        QCOMPARE(back.size(), 2);
        QVERIFY(!back.at(0).isValid());
        QCOMPARE(back.at(1), QVariant(2));

        QVERIFY(!JsonConverter::fromJson(typedValue("nonsense", "x"), nullptr).isValid());
    }

    void nonObjectMembersIgnored()
    {
        // "n" is a bare number without a tag and is skipped. "m" has a valid tag but no object as
        // content, so its key stays with an empty map.
        const QVariantMap map = JsonConverter::fromJsonString(
            R"({"n": 5, "s": {"_t": "string", "_v": "x"}, "m": {"_t": "map", "_v": 3}})", nullptr);
        QCOMPARE(map.keys(), (QStringList{"m", "s"}));
        QCOMPARE(map.value("m"), QVariant(QVariantMap()));
        QVERIFY(JsonConverter::fromJsonString("[1,2]", nullptr).isEmpty());
        QVERIFY(JsonConverter::fromJsonString("{not json", nullptr).isEmpty());
    }

    // Size, weight and slant are set to values unlike the defaults, so that a reader which kept
    // them would be noticed.
    void fontKeepsFamilyOnly()
    {
        QFont font(QStringLiteral("DejaVu Sans"), 31, QFont::Bold, true);
        const QFont back = JsonConverter::fromJson(JsonConverter::toJson(font, "f", nullptr), nullptr).value<QFont>();
        QCOMPARE(back.family(), font.family());
        QVERIFY(!back.italic());
        QCOMPARE(back.pointSize(), QFont().pointSize());
    }

    void handlerStoresResources()
    {
        struct Store : JsonConverter::ResourceHandler {
            QHash<QString, QByteArray> entries;
            bool writeResource(const QVariant& v, QString& tag, QVariant& ref) override
            {
                // Returning false declines the value and leaves it to the converter; true means
                // that tag and ref have been filled in.
                if (v.userType() != QMetaType::QByteArray)
                    return false;
                // The name comes from the count before the insert, so entries are called blob0,
                // blob1 and so on without repeats.
                ref = QStringLiteral("blob%1").arg(entries.size());
                entries.insert(ref.toString(), v.toByteArray());
                tag = QStringLiteral("bytearray");
                return true;
            }
            bool readResource(const QVariant& ref, const QString& tag, QVariant& v) override
            {
                if (tag != QLatin1String("bytearray") || !entries.contains(ref.toString()))
                    return false;
                v = entries.value(ref.toString());
                return true;
            }
        } store;
        // The length is given because the data begins with a zero byte, at which a constructor
        // taking only a C string would stop.
        const QVariantMap map{{"data", QByteArray("\x00\x01\xff", 3)}};
        const QJsonObject json = JsonConverter::toJsonObject(map, &store);
        QCOMPARE(json.value("data").toObject().value("_t").toString(), QStringLiteral("bytearray"));
        QCOMPARE(JsonConverter::fromJsonObject(json, &store), map);
        // Without a handler the stored object holds just a reference, so nothing can be read from
        // it.
        QVERIFY(JsonConverter::fromJsonObject(json, nullptr).value("data").isNull());
    }
};

// The font test needs a GUI application object, which the guiless form of this macro would not
// create.
QTEST_MAIN(TestJson)
#include "tst_json.moc"
