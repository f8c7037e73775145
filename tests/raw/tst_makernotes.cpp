/*
 * Checks Olympus makernote decoding at two levels: the interpreters that turn a tag's bytes into
 * text, and MakernoteReader, which parses whole notes. Interpreter tests wrap a few bytes in a
 * Tag, with or without an attribute row, and compare the text exactly. Reader tests assemble a
 * note in memory from a header and directories, patch the sub-directory offset once its position
 * is known, then read it back or damage one detail and expect refusal. Cases come in both byte
 * orders, and for the older header also with offsets counted from a point before the note.
 */
#include "raw/exif/Interpreter.h"
#include "raw/exif/MakernoteReader.h"
#include "raw/exif/OlympusInterpreters.h"
#include "raw/exif/OlympusTags.h"
#include "raw/exif/Tag.h"
#include "raw/exif/TagAttributeRow.h"

#include <QtTest>

#include <functional>
#include <vector>

// Lets QTest carry interpreter pointers in a data column; addColumn and QFETCH need the type
// registered. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(const Interpreter*)

namespace {

using Bytes = std::vector<uint8_t>;

// A tag of the given type whose value is bytes, read by the interpreter of a row of its own.
struct Interpreted {
    // Declared before tag because members are initialised in declaration order, so the row is
    // complete when tag receives its address. That address belongs to this very object, so build
    // an Interpreted in place and keep it alive while its tag is used.
    TagAttributeRow row;
    Tag tag;
    // The row's type is 98, as in the real tables for interpreted tags. The number is then read by
    // the type given to the tag itself, which is why the data rows can choose between Short and
    // SShort.
    Interpreted(const Interpreter* interpreter, int type, const Bytes& bytes, bool bigEndian)
        : row{0, 0, 0, nullptr, 1, 98, "test", interpreter}
        , tag(1, type, bytes, bigEndian, true, &row)
    {
    }
};

// The makernote builder: a directory of entries (values of four bytes or less in place, longer
// ones after the directories), offsets counted from the note's start.
struct Entry {
    uint16_t id;
    uint16_t type;
    // Counts values, not bytes: one Short has count 1 and two bytes in value. The builder copies
    // both as given and does not check one against the other.
    uint32_t count;
    Bytes value;
};

// Overwrites two bytes already present in b and does not grow it. The cast to uint8_t drops the
// upper half, so 0x0102 becomes 01 02 when big and 02 01 otherwise.
void put16(Bytes& b, size_t at, uint16_t v, bool big)
{
    b[at] = uint8_t(big ? v >> 8 : v);
    b[at + 1] = uint8_t(big ? v : v >> 8);
}

void put32(Bytes& b, size_t at, uint32_t v, bool big)
{
    // Byte i takes the bits from 8 * i upwards in little-endian order, or from 8 * (3 - i) in
    // big-endian, so 0x01020304 starts with 04 or 01 respectively.
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * (big ? 3 - i : i)));
}

// Writes a directory at the end of note, its long values after it; returns its offset. Stored
// offsets count from `base` bytes before the note (the older form's TIFF header).
size_t writeDirectory(Bytes& note, const std::vector<Entry>& entries, bool big, std::vector<size_t>* offsetFields = nullptr,
                      uint32_t base = 0)
{
    const size_t at = note.size();
    // Room for the two-byte entry count, twelve bytes per entry and the four-byte link to a next
    // directory, which stays zero. Reserving it all first keeps the entries contiguous, since long
    // values are appended behind them. Three entries take 2 + 36 + 4 = 42 bytes.
    note.resize(at + 2 + entries.size() * 12 + 4, 0);
    put16(note, at, uint16_t(entries.size()), big);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const size_t field = at + 2 + i * 12;
        put16(note, field, e.id, big);
        put16(note, field + 2, e.type, big);
        put32(note, field + 4, e.count, big);
        // Records where each entry's value field lies, in entry order and for short values too, so
        // a caller can patch it later. The entry's count sits four bytes before that position.
        if (offsetFields)
            offsetFields->push_back(field + 8);
        if (e.value.size() <= 4) {
            // Short values start at the first byte of the field in either byte order, and the
            // unused bytes keep the zeros from the resize.
            std::copy(e.value.begin(), e.value.end(), note.begin() + long(field + 8));
        } else {
            // Taken before the insert, so it is the position of the value's first byte. The insert
            // may reallocate the note, which is why positions are kept as indexes and not as
            // iterators.
            const size_t data = note.size();
            note.insert(note.end(), e.value.begin(), e.value.end());
            put32(note, field + 8, uint32_t(data) + base, big);
        }
    }
    return at;
}

// Twelve bytes: the name with its terminating zero, the byte order mark at 8 and 9, and the
// version at 10, itself written in the chosen order. The first directory therefore starts at 12.
Bytes header(bool big)
{
    Bytes note{'O', 'L', 'Y', 'M', 'P', 'U', 'S', 0, uint8_t(big ? 'M' : 'I'), uint8_t(big ? 'M' : 'I'), 0, 0};
    put16(note, 10, 3, big);
    return note;
}

// The older form's header: no byte order of its own, the directory right after the version.
Bytes olderHeader()
{
    return Bytes{'O', 'L', 'Y', 'M', 'P', 0, 1, 0};
}

// Encodes v in the directory's byte order, as an entry's value is copied into the note unchanged.
// The test must pass the same flag here as to writeDirectory.
Bytes short16(int v, bool big)
{
    Bytes b(2);
    put16(b, 0, uint16_t(v), big);
    return b;
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data first fills the table for its
// namesake, which then runs once per row. A new test has to be declared here to be run.
class TestMakernotes : public QObject {
    Q_OBJECT
private slots:
    void interpreters_data();
    void interpreters();
    void lensTypeKeys_data();
    void lensTypeKeys();
    void flashModeLines();
    void rawValueText_data();
    void rawValueText();
    void toIntStaysInTheValue();
    void fromStringWritesTheDirectoryOrder();
    void tablesNameTheInterpreters();
    void readsADirectoryBack_data();
    void readsADirectoryBack();
    void refusesBrokenNotes_data();
    void refusesBrokenNotes();
};

void TestMakernotes::interpreters_data()
{
    QTest::addColumn<const Interpreter*>("interpreter");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QString>("text");
    // Takes a QByteArray so that each row can state its length: the values contain zero bytes, at
    // which a plain C string would end. Some bytes are written in hex because an octal escape has
    // no digits 8 or 9.
    auto row = [](const char* tag, const Interpreter* i, int type, const QByteArray& bytes, bool big, const char* text) {
        QTest::newRow(tag) << i << type << bytes << big << QString::fromUtf8(text);
    };
    using namespace Olympus;
    row("on/off 0", &onOff, Tag::Short, QByteArray("\0\0", 2), false, "Off");
    row("on/off 3", &onOff, Tag::Short, QByteArray("\3\0", 2), false, "On");
    row("on/off -1", &onOff, Tag::SShort, QByteArray("\xff\xff", 2), false, "On");
    row("yes/no 0", &yesNo, Tag::Long, QByteArray("\0\0\0\0", 4), false, "No");
    row("yes/no 2 big-endian", &yesNo, Tag::Short, QByteArray("\0\2", 2), true, "Yes");
    // The expected texts fit 2^(value / 512) at two significant digits: 256 gives 1.41, 1229 gives
    // about 5.28, and 3584 gives 2^7 = 128, which two digits can only write as 1.3e+02.
    row("aperture 0", &aperture, Tag::Short, QByteArray("\0\0", 2), false, "1");
    row("aperture 256", &aperture, Tag::Short, QByteArray("\0\1", 2), false, "1.4");
    row("aperture 512", &aperture, Tag::Short, QByteArray("\0\2", 2), false, "2");
    row("aperture 768", &aperture, Tag::Short, QByteArray("\0\3", 2), false, "2.8");
    row("aperture 1024", &aperture, Tag::Short, QByteArray("\0\4", 2), false, "4");
    row("aperture 1229", &aperture, Tag::Short, QByteArray("\xcd\4", 2), false, "5.3");
    row("aperture 1434", &aperture, Tag::Short, QByteArray("\x9a\5", 2), false, "7");
    // The bytes are 0xfe00, which is -512 only when read as signed: the exponent is then -1 and
    // the result 0.5. An unsigned read would give 65024.
    row("aperture -512", &aperture, Tag::SShort, QByteArray("\0\xfe", 2), false, "0.5");
    row("aperture 3584", &aperture, Tag::Short, QByteArray("\0\x0e", 2), false, "1.3e+02");
    // One byte cannot hold a Short, so the number reads as 0 and the text is that of 2^0.
    row("aperture short value", &aperture, Tag::Short, QByteArray("\4", 1), false, "1");
    // The three values count together. The first runs from -2 for Off to 1 for High while the
    // others stay at -2 and 1; a different second or third value, or a missing one, gives Unknown
    // instead of the raw numbers.
    row("noise filter off", &noiseFilter, Tag::SShort, QByteArray("\xfe\xff\xfe\xff\1\0", 6), false, "Off");
    row("noise filter low", &noiseFilter, Tag::SShort, QByteArray("\xff\xff\xfe\xff\1\0", 6), false, "Low");
    row("noise filter standard", &noiseFilter, Tag::SShort, QByteArray("\0\0\xfe\xff\1\0", 6), false, "Standard");
    row("noise filter high", &noiseFilter, Tag::SShort, QByteArray("\0\1\xff\xfe\0\1", 6), true, "High");
    row("noise filter 0 -2 0", &noiseFilter, Tag::SShort, QByteArray("\0\0\xfe\xff\0\0", 6), false, "Unknown");
    row("noise filter 1 -1 1", &noiseFilter, Tag::SShort, QByteArray("\1\0\xff\xff\1\0", 6), false, "Unknown");
    row("noise filter two values", &noiseFilter, Tag::SShort, QByteArray("\xff\xff\xfe\xff", 4), false, "Unknown");
    row("noise reduction 0", &noiseReduction, Tag::Short, QByteArray("\0\0", 2), false,
        "Noise Reduction = Off\nNoise Filter = Off\nNoise Filter (ISO Boost) = Off\nAuto = Off");
    // 0x15 has bits 0, 2 and 4 set. The first and third lines are On, matching bits 0 and 2, while
    // bit 4 leaves no trace in the text.
    row("noise reduction 0x15", &noiseReduction, Tag::Short, QByteArray("\x15\0", 2), false,
        "Noise Reduction = On\nNoise Filter = Off\nNoise Filter (ISO Boost) = On\nAuto = Off");
    row("metering 261", &meteringMode, Tag::Short, QByteArray("\5\1", 2), false, "Pattern+AF");
    // A number without a name falls back to the raw value text here, unlike the noise filter's
    // Unknown.
    row("metering 4 raw", &meteringMode, Tag::Short, QByteArray("\4\0", 2), false, "4");
    row("scene 9", &sceneMode, Tag::Short, QByteArray("\x09\0", 2), false, "Landscape+Portrait");
    row("scene 16", &sceneMode, Tag::Short, QByteArray("\x10\0", 2), false, "Landscape+Portrait");
    row("scene 29", &sceneMode, Tag::Short, QByteArray("\x1d\0", 2), false, "Self Protrait+Timer");
    row("scene 154", &sceneMode, Tag::Short, QByteArray("\x9a\0", 2), false, "HDR");
    row("white balance 21", &whitebalance2, Tag::Short, QByteArray("\x15\0", 2), false, "3600K (Tungsten light-like)");
    row("white balance 48", &whitebalance2, Tag::Short, QByteArray("\x30\0", 2), false, "3600K (Tungsten light-like)");
    row("white balance 515", &whitebalance2, Tag::Short, QByteArray("\3\2", 2), false, "Custom WB 4");
    row("colour space 2", &colorSpace, Tag::Short, QByteArray("\2\0", 2), false, "Raz Photo RGB");
    row("dev engine 3", &devEngine, Tag::Long, QByteArray("\3\0\0\0", 4), false, "Advanced High Function");
    row("exposure 4", &exposureMode, Tag::Short, QByteArray("\4\0", 2), false, "Shutter speed priority AE");
    row("flash model 11", &flashModel, Tag::Short, QByteArray("\x0b\0", 2), false, "FL-600R");
    row("flash model 8 raw", &flashModel, Tag::Short, QByteArray("\x08\0", 2), false, "8");
    row("flash type 3", &flashType, Tag::Short, QByteArray("\3\0", 2), false, "E-System");
    row("focus 10", &focusMode, Tag::Short, QByteArray("\x0a\0", 2), false, "MF");
    row("quality 5", &imageQuality2, Tag::Short, QByteArray("\5\0", 2), false, "SQ (5)");
    row("bw filter 4", &pictureModeBWFilter, Tag::SShort, QByteArray("\4\0", 2), false, "Red");
    row("tone 2", &pictureModeTone, Tag::SShort, QByteArray("\2\0", 2), false, "Sepia");
    row("picture 512", &pictureMode, Tag::Short, QByteArray("\0\2", 2), false, "Sepia");
    // With two values, 7 followed by 0 still finds its name, whereas 6 followed by 1 has none and
    // shows both numbers.
    row("picture 7 of two", &pictureMode, Tag::Short, QByteArray("\7\0\0\0", 4), false, "Color Creator");
    row("picture 6 of two raw", &pictureMode, Tag::Short, QByteArray("\6\0\1\0", 4), false, "6, 1");
}

void TestMakernotes::interpreters()
{
    QFETCH(const Interpreter*, interpreter);
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bigEndian);
    QFETCH(QString, text);
    const Interpreted t(interpreter, type, Bytes(bytes.begin(), bytes.end()), bigEndian);
    QCOMPARE(QString::fromStdString(t.tag.valueToString()), text);
}

// The lens key is made of bytes 0, 2 and 3. The first two rows differ in byte 1 and in length yet
// expect the same lens, and three bytes give Unknown because the last part of the key is absent.
void TestMakernotes::lensTypeKeys_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("00 ?? 01 10") << QByteArray("\0\xff\1\x10", 4)
                                 << "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6";
    QTest::newRow("byte 1 does not matter") << QByteArray("\0\0\1\x10\0\0", 6)
                                            << "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6";
    QTest::newRow("01 03 00") << QByteArray("\1\0\3\0", 4) << "Sigma 18-125mm f/3.5-5.6 DC";
    QTest::newRow("01 04 00") << QByteArray("\1\0\4\0", 4) << "Sigma 18-125mm f/3.5-5.6 DC";
    QTest::newRow("first") << QByteArray("\0\0\1\0", 4) << "Olympus Zuiko Digital ED 50mm f/2.0 Macro";
    QTest::newRow("last") << QByteArray("\5\0\1\x10", 4) << "Tamron 14-150mm f/3.5-5.8 Di III";
    QTest::newRow("0A written as 0A") << QByteArray("\0\0\x0a\0", 4) << "Unknown";
    QTest::newRow("unknown key") << QByteArray("\x07\0\1\x10", 4) << "Unknown";
    QTest::newRow("short value") << QByteArray("\0\0\1", 3) << "Unknown";
}

void TestMakernotes::lensTypeKeys()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    const Interpreted t(&Olympus::lensType, Tag::Byte, Bytes(bytes.begin(), bytes.end()), false);
    QCOMPARE(QString::fromStdString(t.tag.valueToString()), name);
}

void TestMakernotes::flashModeLines()
{
    // 0x21 sets bits 0 and 5, which turn on the first and the last line; the four between them
    // stay Off.
    const Interpreted t(&Olympus::flashMode, Tag::Short, {0x21, 0}, false);
    const QString text = QString::fromStdString(t.tag.valueToString());
    QCOMPARE(text.split('\n'), (QStringList{"Flash Used = Yes", "Fill-in = Off", "Red-eye = Off", "Slow-sync = Off",
                                            "Forced On = Off", "2nd Curtain = On"}));
    QVERIFY(!text.endsWith('\n'));
    // Even with no bit set all six lines appear, separated by five line breaks and with none at
    // the end.
    const Interpreted none(&Olympus::flashMode, Tag::Short, {0, 0}, false);
    QCOMPARE(QString::fromStdString(none.tag.valueToString()).count('\n'), 5);
}

void TestMakernotes::rawValueText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << int(Tag::Ascii) << QByteArray("E-M5\0junk", 9) << false << "E-M5";
    // Text is cut at 64 characters, without a mark to show it. Number lists, by contrast, stop
    // after ten values and do end in dots.
    QTest::newRow("long ascii") << int(Tag::Ascii) << QByteArray(80, 'a') << false << QString(64, 'a');
    // Undefined bytes that are printable are shown as text, with a backslash before each angle
    // bracket; unprintable ones, as in the next row, become a list of numbers.
    QTest::newRow("printable undefined") << int(Tag::Undefined) << QByteArray("a<b>c\0", 6) << false << "a\\<b\\>c";
    QTest::newRow("binary undefined") << int(Tag::Undefined) << QByteArray("\1\2", 2) << false << "1, 2";
    QTest::newRow("bytes") << int(Tag::Byte) << QByteArray("\xff\1", 2) << false << "255, 1";
    QTest::newRow("signed bytes") << int(Tag::SByte) << QByteArray("\xff\1", 2) << false << "-1, 1";
    QTest::newRow("unsigned shorts") << int(Tag::Short) << QByteArray("\xff\xff\0\2", 4) << true << "65535, 2";
    QTest::newRow("signed shorts") << int(Tag::SShort) << QByteArray("\xfe\xff", 2) << false << "-2";
    QTest::newRow("longs") << int(Tag::Long) << QByteArray("\xff\xff\xff\xff", 4) << false << "4294967295";
    QTest::newRow("rational") << int(Tag::Rational) << QByteArray("\1\0\0\0\3\0\0\0", 8) << false << "1/3";
    QTest::newRow("signed rational") << int(Tag::SRational) << QByteArray("\xff\xff\xff\xff\3\0\0\0", 8) << false
                                     << "-1/3";
    QTest::newRow("float") << int(Tag::Float) << QByteArray("\0\0\xc0\x3f", 4) << false << "1.5";
    QTest::newRow("more than ten") << int(Tag::Byte) << QByteArray("\1\2\3\4\5\6\7\x08\x09\x0a\x0b", 11) << false
                                   << "1, 2, 3, 4, 5, 6, 7, 8, 9, 10...";
    // Half a Short is no value at all, so the list is empty, although toInt on the same kind of
    // tag would answer 0.
    QTest::newRow("short value of a short") << int(Tag::Short) << QByteArray("\1", 1) << false << "";
}

void TestMakernotes::rawValueText()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bigEndian);
    QFETCH(QString, text);
    const Tag tag(1, type, Bytes(bytes.begin(), bytes.end()), bigEndian, true);
    QCOMPARE(QString::fromStdString(tag.toString()), text);
    // Without an attribute row the display text is the raw text; the base interpreter trims it.
    QCOMPARE(QString::fromStdString(tag.valueToString()), text);
    const Interpreter base;
    QCOMPARE(QString::fromStdString(base.toString(tag)), text.trimmed());
}

void TestMakernotes::toIntStaysInTheValue()
{
    // Little-endian bytes holding the Shorts 1 and 2. The first argument of toInt is a byte
    // offset, not a value index, so the second Short is at 2, and a type of 0 means the tag's own.
    const Tag tag(1, Tag::Short, {1, 0, 2, 0}, false, true);
    QCOMPARE(tag.toInt(0, 0), 1);
    QCOMPARE(tag.toInt(2, 0), 2);
    // Past the value, or half inside it: 0, never the bytes beyond.
    QCOMPARE(tag.toInt(3, 0), 0);
    QCOMPARE(tag.toInt(4, 0), 0);
    QCOMPARE(tag.toInt(-2, 0), 0);
    // An explicit type overrides the tag's: all four bytes form 0x00020001. From offset 2 only two
    // bytes remain, so the next Long reads as 0.
    QCOMPARE(tag.toInt(0, Tag::Long), 0x20001);
    QCOMPARE(tag.toInt(2, Tag::Long), 0);
    // A tag outside a directory reads little-endian.
    const Tag loose(1, Tag::Short, {0, 1}, true, false);
    QCOMPARE(loose.toInt(0, 0), 256);
    // A rational of 5/0 must yield 0 rather than divide by zero.
    const Tag zero(1, Tag::Rational, {5, 0, 0, 0, 0, 0, 0, 0}, false, true);
    QCOMPARE(zero.toInt(0, 0), 0);
    // A row's own type is used for 0 and 98.
    const TagAttributeRow row{0, 0, 0, nullptr, 1, Tag::Byte, "x", nullptr};
    // The row says Byte, so offset 1 reads the single byte 1. By the tag's own Short type the read
    // would run past the value and give 0.
    const Tag typed(1, Tag::Short, {3, 1}, false, true, &row);
    QCOMPARE(typed.toInt(1, 98), 1);
}

void TestMakernotes::fromStringWritesTheDirectoryOrder()
{
    const Interpreter base;
    Tag big(1, Tag::Short, {0, 0}, true, true);
    // 258 is 0x0102, so its two low bytes differ and a swapped order would show. The big-endian
    // Short becomes 01 02, the little-endian Long below 02 01 00 00.
    QVERIFY(base.fromString(big, "258"));
    QCOMPARE(big.value(), (Bytes{1, 2}));
    Tag little(1, Tag::Long, {0, 0, 0, 0}, false, true);
    QVERIFY(base.fromString(little, "258"));
    QCOMPARE(little.value(), (Bytes{2, 1, 0, 0}));
    // Text that is no number is refused through the return value.
    QVERIFY(!base.fromString(little, "many"));
    Tag text(1, Tag::Ascii, {}, false, true);
    QVERIFY(base.fromString(text, "E-M1"));
    QCOMPARE(QString::fromStdString(text.toString()), QStringLiteral("E-M1"));
}

// Ties tag ids to interpreters by comparing addresses, so it fails if a table row is pointed at
// another interpreter, even one giving similar text. The walk at the end relies on each table
// closing with a row whose ignore is -1.
void TestMakernotes::tablesNameTheInterpreters()
{
    struct Row {
        const TagAttributeRow* table;
        uint16_t id;
        const Interpreter* interpreter;
    };
    using namespace Olympus;
    const Row rows[] = {{mainTags, 0x0202, &onOff},       {mainTags, 0x1035, &yesNo},
                        {mainTags, 0x103A, &onOff},       {equipmentTags, 0x0201, &lensType},
                        {equipmentTags, 0x020A, &aperture}, {equipmentTags, 0x1001, &flashModel},
                        {cameraSettingsTags, 0x0509, &sceneMode}, {cameraSettingsTags, 0x0527, &noiseFilter},
                        {cameraSettingsTags, 0x050A, &noiseReduction}, {rawDevelopmentTags, 0x0109, &devEngine},
                        {rawDev2Tags, 0x010B, &devEngine}, {rawDev2Tags, 0x0119, &onOff},
                        {imageProcessingTags, 0x1200, &onOff}, {focusInfoTags, 0x1209, &onOff}};
    for (const Row& r : rows) {
        const TagAttributeRow* found = findTagAttributeRow(r.table, r.id);
        QVERIFY(found);
        QCOMPARE(found->interpreter, r.interpreter);
        QCOMPARE(found->type, 98);
    }
    // The main table's 0x2010 row leads to the equipment table, which is how the rows for a
    // sub-directory's tags are found.
    QCOMPARE(findTagAttributeRow(mainTags, 0x2010)->subTable, equipmentTags);
    QVERIFY(!findTagAttributeRow(mainTags, 0x7777));
    // No row names the flash mode interpreter.
    for (const TagAttributeRow* table : {mainTags, equipmentTags, cameraSettingsTags, rawDevelopmentTags, rawDev2Tags,
                                         imageProcessingTags, focusInfoTags})
        for (const TagAttributeRow* r = table; r->ignore != -1; ++r)
            QVERIFY(r->interpreter != &flashMode);
}

void TestMakernotes::readsADirectoryBack_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("base");
    QTest::newRow("little-endian") << false << false << 0;
    QTest::newRow("big-endian") << true << false << 0;
    // The older form: offsets from the TIFF header, the note that far into the file.
    QTest::newRow("older form, little-endian") << false << true << 1234;
    QTest::newRow("older form, big-endian") << true << true << 96;
}

void TestMakernotes::readsADirectoryBack()
{
    QFETCH(bool, bigEndian);
    QFETCH(bool, older);
    QFETCH(int, base);
    const bool big = bigEndian;
    Bytes note = older ? olderHeader() : header(big);
    // The main directory: Macro on, one tag no row knows, and the Equipment sub-directory.
    std::vector<size_t> fields;
    // The sub-directory's offset is written as zero because its position is not known yet; fields
    // keeps the place to patch. "hello" with its zero needs six bytes, so it goes behind the
    // directory and exercises a stored offset as well.
    const size_t main = writeDirectory(note, {{0x0202, Tag::Short, 1, short16(1, big)},
                                              {0x0999, Tag::Ascii, 6, {'h', 'e', 'l', 'l', 'o', 0}},
                                              {0x2010, Tag::Ifd, 1, {0, 0, 0, 0}}},
                                       big, &fields, uint32_t(base));
    QCOMPARE(main, size_t(older ? 8 : 12));
    const size_t equipment = writeDirectory(note, {{0x0201, Tag::Byte, 6, {0, 0xff, 1, 0x10, 0, 0}},
                                                   {0x0205, Tag::Short, 1, short16(768, big)}},
                                            big, nullptr, uint32_t(base));
    // The third field belongs to 0x2010. Like the other stored offsets it must include base; with
    // the older header and base 1234 the equipment directory lies at 56, so 1290 is stored.
    put32(note, fields[2], uint32_t(equipment) + uint32_t(base), big);
    MakernoteReader reader;
    if (older) {
        // Without its place in the file, or placed further in than its offsets allow, it is refused.
        QVERIFY(!reader.read(note.data(), note.size()));
        QVERIFY(!reader.errorText().empty());
        // Claiming the note lies 64 bytes further in puts its offsets before its start: "hello" is
        // stored as base + 50, which would be 14 bytes ahead of the note.
        QVERIFY(!reader.read(note.data(), note.size(), base + 64, big));
        QVERIFY(reader.entries().empty());
    }
    // The same reader is used again after the refusals, so a successful read must also not depend
    // on a fresh object.
    QVERIFY2(reader.read(note.data(), note.size(), base, big), reader.errorText().c_str());
    // Macro, the unknown tag and the two equipment tags make four. The 0x2010 entry is not listed
    // itself; its contents stand in its place, hence index 2 is already in Equipment.
    QCOMPARE(int(reader.entries().size()), 4);
    QCOMPARE(reader.entries()[1].tag.valueToString(), std::string("hello"));
    QCOMPARE(reader.entries()[2].directory, std::string("Equipment"));
    QList<QPair<QString, QString>> texts;
    for (const auto& t : reader.interpretedTexts())
        texts << qMakePair(QString::fromStdString(t.first), QString::fromStdString(t.second));
    // The unknown 0x0999 is kept among the entries but left out here, as it has no row to name it.
    // The aperture value 768 gives 2^1.5, shown as 2.8.
    QCOMPARE(texts, (QList<QPair<QString, QString>>{
                        {"Macro", "On"},
                        {"LensType", "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6"},
                        {"MaxApertureAtMinFocal", "2.8"}}));
}

void TestMakernotes::refusesBrokenNotes_data()
{
    QTest::addColumn<QByteArray>("note");
    // Builds an intact 80-byte note, then lets spoil change one thing, so that a refusal can be
    // put down to that change. fields holds the value positions of the three main entries: 22, 34
    // and 46.
    auto make = [](const std::function<void(Bytes&, std::vector<size_t>&)>& spoil) {
        Bytes note = header(false);
        std::vector<size_t> fields;
        writeDirectory(note, {{0x0202, Tag::Short, 1, short16(1, false)},
                              {0x0201, Tag::Ascii, 8, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}},
                              {0x2020, Tag::Ifd, 1, {0, 0, 0, 0}}},
                       false, &fields);
        const size_t sub = writeDirectory(note, {{0x0200, Tag::Short, 1, short16(2, false)}}, false);
        put32(note, fields[2], uint32_t(sub), false);
        spoil(note, fields);
        // QByteArray copies the bytes here, which it must, since note is gone once the lambda
        // returns.
        return QByteArray(reinterpret_cast<const char*>(note.data()), int(note.size()));
    };
    QTest::newRow("no header") << QByteArray("NIKON\0\2\0", 8);
    QTest::newRow("bad byte order") << make([](Bytes& n, std::vector<size_t>&) { n[8] = 'X'; });
    // Twenty bytes leave eight from the directory's start, while its count still promises three
    // entries of twelve bytes.
    QTest::newRow("truncated directory") << make([](Bytes& n, std::vector<size_t>&) { n.resize(20); });
    QTest::newRow("overrunning count") << make([](Bytes& n, std::vector<size_t>&) { put16(n, 12, 900, false); });
    // f[1] - 4 is the count of the eight-byte text; its offset stays valid, so only the length is
    // impossible.
    QTest::newRow("overrunning value count") << make([](Bytes& n, std::vector<size_t>& f) {
        put32(n, f[1] - 4, 0x40000000u, false);
    });
    // The offset itself is still inside the note, but only two of the value's eight bytes fit
    // behind it, so checking the start alone would not be enough.
    QTest::newRow("value offset past the note") << make([](Bytes& n, std::vector<size_t>& f) {
        put32(n, f[1], uint32_t(n.size() - 2), false);
    });
    // Close to the top of 32 bits on purpose: adding the directory's 18 bytes in 32-bit arithmetic
    // would wrap round to 2 and look as if it fitted.
    QTest::newRow("sub-directory past the note") << make([](Bytes& n, std::vector<size_t>& f) {
        put32(n, f[2], 0xfffffff0u, false);
    });
    // Offset 12 is the main directory, in itself a readable one, so bounds checks do not catch
    // this; following it without a limit would never end.
    QTest::newRow("sub-directory loops to the main one") << make([](Bytes& n, std::vector<size_t>& f) {
        put32(n, f[2], 12, false);
    });
}

void TestMakernotes::refusesBrokenNotes()
{
    QFETCH(QByteArray, note);
    MakernoteReader reader;
    QVERIFY(!reader.read(reinterpret_cast<const uint8_t*>(note.constData()), size_t(note.size())));
    // Some notes fail only after good entries have been passed, such as Macro, yet a refused read
    // must leave no entries behind and must give a reason.
    QVERIFY(reader.entries().empty());
    QVERIFY(!reader.errorText().empty());
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMakernotes)
#include "tst_makernotes.moc"
