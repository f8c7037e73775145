/*
 * Builds small CR3 files in memory and checks that the reader finds their metadata blocks, turns
 * them into Exiv2 data and refuses damaged input. TiffBuilder makes the directories, box wraps
 * bytes in a length and a type, and cr3File nests the results into ftyp, moov and mdat. A test
 * either writes such a file to the shared temporary folder and opens it by path, or hands one
 * directory straight to a block parser. The expected values are the ones set in mainDirectory,
 * exifDirectory and makerNotes, so a change there must be followed in the tests.
 */
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "image/cr3/Cr3Blocks.h"
#include "image/cr3/Cr3Reader.h"
#include "image/metafile/MetadataFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// A small TIFF structure written in one byte order.
class TiffBuilder {
public:
    // Nothing is laid out until build is called; entries then come out in the order they were
    // added, with no sorting by tag.
    explicit TiffBuilder(bool little) : m_little(little) {}

    // The data is already in the chosen byte order. The count is in units of the type, not in
    // bytes: one rational has a count of 1 and 8 bytes of data.
    struct Field {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray data;
    };

    void add(quint16 tag, quint16 type, quint32 count, const QByteArray& data)
    {
        m_fields.append({tag, type, count, data});
    }
    void addShort(quint16 tag, quint16 v) { add(tag, 3, 1, u16(v)); }
    void addRational(quint16 tag, quint32 n, quint32 d) { add(tag, 5, 1, u32(n) + u32(d)); }
    // The casts keep the two's complement bits, so -1 is stored as 0xFFFFFFFF.
    void addSRational(quint16 tag, qint32 n, qint32 d) { add(tag, 10, 1, u32(quint32(n)) + u32(quint32(d))); }
    // TIFF counts the closing NUL of a text, so "Canon" gets a count of 6.
    void addText(quint16 tag, const QByteArray& text) { add(tag, 2, quint32(text.size() + 1), text + '\0'); }
    void addShorts(quint16 tag, const QVector<quint16>& values)
    {
        QByteArray data;
        for (quint16 v : values)
            data += u16(v);
        add(tag, 3, quint32(values.size()), data);
    }

    QByteArray u16(quint16 v) const
    {
        char b[2];
        m_little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        return QByteArray(b, 2);
    }
    QByteArray u32(quint32 v) const
    {
        char b[4];
        m_little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        return QByteArray(b, 4);
    }

    // Lays out an 8-byte header, the entry count, 12 bytes an entry, a zero link to the next
    // directory and then the data area. With the seven entries of exifDirectory the data area
    // starts at 10 + 84 + 4 = 98, so the first rational lies at 98 and the second at 106.
    QByteArray build() const
    {
        QByteArray out = m_little ? QByteArray("II") : QByteArray("MM");
        out += u16(42) + u32(8) + u16(quint16(m_fields.size()));
        quint32 dataPos = quint32(10 + 12 * m_fields.size() + 4);
        QByteArray data;
        for (const Field& f : m_fields) {
            out += u16(f.tag) + u16(f.type) + u32(f.count);
            // A value of up to 4 bytes sits in the entry itself, at its left end in either byte
            // order. A longer one goes to the data area and the entry holds its offset from the
            // start of the block.
            if (f.data.size() > 4) {
                out += u32(dataPos + quint32(data.size()));
                data += f.data;
                // Padding keeps the next offset even: "Canon EOS R6" takes 13 bytes with its NUL
                // and is stored in 14, while its count stays 13.
                if (data.size() % 2)
                    data += '\0';
            } else {
                out += f.data + QByteArray(4 - f.data.size(), '\0');
            }
        }
        out += u32(0);
        return out + data;
    }

private:
    bool m_little;
    QList<Field> m_fields;
};

// The length is big-endian whatever the order of the TIFF inside, and it includes the 8-byte
// header: an empty payload gives 8.
QByteArray box(const QByteArray& type, const QByteArray& payload)
{
    char b[4];
    qToBigEndian(quint32(8 + payload.size()), b);
    return QByteArray(b, 4) + type + payload;
}

// The array ends in a NUL as its seventeenth byte, so the length 16 has to be passed wherever it
// is used.
const char CanonUuid[] = "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48";

QByteArray cr3File(const QByteArray& cmt1, const QByteArray& cmt2, const QByteArray& cmt3,
                   const QByteArray& cmt4, const QByteArray& brand = "crx ")
{
    // makerNotes puts the mark CMT3 before its directory. mid(4) takes it off because box writes
    // the same four letters as the type; left in, the mark would stand twice in the file.
    const QByteArray canon = box("uuid", QByteArray(CanonUuid, 16) + box("CNCV", "CanonCR3_001/00.09.00/00.00.00")
                                             + box("CMT1", cmt1) + box("CMT2", cmt2) + box("CMT3", cmt3.mid(4))
                                             + box("CMT4", cmt4));
    return box("ftyp", brand + QByteArray(4, '\0') + "crx isom") + box("moov", canon)
        + box("mdat", QByteArray(64, '\0'));
}

QByteArray mainDirectory()
{
    TiffBuilder t(true);
    t.addText(0x010F, "Canon");
    t.addText(0x0110, "Canon EOS R6");
    return t.build();
}

// One set of values serves both byte orders, so bigEndianDirectory can expect the same texts as
// the little-endian tests.
QByteArray exifDirectory(bool little)
{
    TiffBuilder t(little);
    t.addRational(0x829A, 1, 250);
    t.addRational(0x829D, 28, 10);
    t.addShort(0x8827, 400);
    t.addText(0x9003, "2024:01:31 10:20:30");
    t.addSRational(0x9204, -1, 3);
    t.addRational(0x920A, 50, 1);
    t.addRational(0xA20E, 300, 1);
    return t.build();
}

// Puts settingsCount words under tag 1 and 41 words under tag 4. Values are set only where the
// array is long enough, since an index past its end is an error. Arrays of 48 and of 49 words both
// hold the three lens values, so the tests with these counts differ in length alone.
QByteArray makerNotes(int settingsCount)
{
    TiffBuilder t(true);
    QVector<quint16> settings(settingsCount, 0);
    if (settingsCount > 22)
        settings[22] = 61;
    if (settingsCount > 24) {
        settings[23] = 105;
        settings[24] = 24;
    }
    t.addShorts(1, settings);
    QVector<quint16> shot(41, 0);
    shot[19] = 321;
    t.addShorts(4, shot);
    return "CMT3" + t.build();
}

// An absent tag gives a null string, which fails a comparison and lets isEmpty prove absence. When
// a key occurs more than once, findKey stops at the first match.
QString exifText(const Exiv2::ExifData& exif, const char* key)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? QString() : QString::fromStdString(it->toString());
}

} // namespace

class TestCr3 : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // WriteOnly truncates, so a name can be used again, as the fuzz test does. The local QFile
    // closes, and so flushes, before the caller opens the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }

private slots:
    // Offsets count from the start of the file. The first two point at a TIFF header, but the
    // third points four bytes before one, at the box type, because the maker note parser wants the
    // CMT3 mark in front.
    void blocksOfCr3()
    {
        const QByteArray file = cr3File(mainDirectory(), exifDirectory(true), makerNotes(49), TiffBuilder(true).build());
        const QString p = write("a.cr3", file);
        Cr3Blocks blocks;
        QVERIFY(cr3MetadataBlocks(p, blocks));
        QCOMPARE(file.mid(blocks.offsets[0], 2), QByteArray("II"));
        QCOMPARE(file.mid(blocks.offsets[1], 2), QByteArray("II"));
        QCOMPARE(file.mid(blocks.offsets[2], 6), QByteArray("CMT3II"));
        QVERIFY(blocks.end > blocks.offsets[3]);
    }

    void notCr3_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other brand") << cr3File(mainDirectory(), exifDirectory(true), makerNotes(49), {}, "heic");
        QTest::newRow("no boxes") << QByteArray("just some text");
        QTest::newRow("empty") << QByteArray();
        QByteArray cut = cr3File(mainDirectory(), exifDirectory(true), makerNotes(49), {});
        // These 60 bytes hold the whole 24-byte ftyp box and the first 36 bytes of moov, so moov's
        // stated length runs past the end of the file.
        QTest::newRow("cut in moov") << cut.left(60);
        QByteArray oversized = cut;
        oversized[28] = '\x7f'; // moov claims far more than the file holds
        QTest::newRow("oversized moov") << oversized;
    }

    // On refusal offsets[0] and end must hold -1, so that a caller cannot take a leftover position
    // for a real one.
    void notCr3()
    {
        QFETCH(QByteArray, bytes);
        const QString p = write("not.cr3", bytes);
        Cr3Blocks blocks;
        QVERIFY(!cr3MetadataBlocks(p, blocks));
        QCOMPARE(blocks.offsets[0], -1);
        QCOMPARE(blocks.end, -1);
        IMG::Exif exif;
        QVERIFY(!IMG::readCr3(exif, p));
    }

    void readsAllBlocks()
    {
        // The fourth block is a box without payload here, and reading must still succeed.
        const QString p = write("b.cr3", cr3File(mainDirectory(), exifDirectory(true), makerNotes(49), {}));
        IMG::Exif exif;
        QVERIFY(IMG::readCr3(exif, p));
        const Exiv2::ExifData& data = exif.d_func()->exif;
        QCOMPARE(exifText(data, "Exif.Image.Make"), QStringLiteral("Canon"));
        QCOMPARE(exifText(data, "Exif.Photo.ExposureTime"), QStringLiteral("1/250"));
        QCOMPARE(exifText(data, "Exif.Photo.FNumber"), QStringLiteral("28/10"));
        QCOMPARE(exifText(data, "Exif.Photo.ISOSpeedRatings"), QStringLiteral("400"));
        QCOMPARE(exifText(data, "Exif.Photo.DateTimeOriginal"), QStringLiteral("2024:01:31 10:20:30"));
        QCOMPARE(exifText(data, "Exif.Photo.ExposureBiasValue"), QStringLiteral("-1/3"));
        // The focal-plane resolution is added after the tiny TIFF's own resolution.
        int resolutions = 0;
        // exifText would see only the first datum of this key, so the whole container is walked.
        // The value 300/1 set under tag 0xA20E must turn up exactly once.
        for (const Exiv2::Exifdatum& d : data)
            resolutions += d.key() == "Exif.Image.XResolution" && d.toString() == "300/1";
        QCOMPARE(resolutions, 1);
        QCOMPARE(exifText(data, "Exif.CanonSi.SubjectDistance"), QStringLiteral("321"));
        QCOMPARE(exifText(data, "Exif.CanonCs.LensType"), QStringLiteral("61"));
        // Words 23 and 24 of the settings are 105 and 24. No word of the fixture is 1, so the last
        // number comes from the reader.
        QCOMPARE(exifText(data, "Exif.CanonCs.Lens"), QStringLiteral("105 24 1"));

        // The checks above look at the Exiv2 data; those below ask for entries by tag id, so the
        // entries are rebuilt first. After MetadataFiles::load, in metadataLoadOfCr3, no such call
        // is needed.
        exif.rebuildEntries();
        QVERIFY(exif.hasEntry(IMG::Exif::tagId(QStringLiteral("exposuretime"))));
        QVERIFY(exif.hasEntry(IMG::Exif::tagId(QStringLiteral("fstop"))));
        QCOMPARE(exif.value(0).toString(), QStringLiteral("Canon"));
        const QVariantMap lens = exif.value(IMG::Exif::tagId(QStringLiteral("lensmodelraw"))).toMap();
        QCOMPARE(lens.value(QStringLiteral("Canon.Lens")).toString(), QStringLiteral("105 24 1"));
    }

    void metadataLoadOfCr3()
    {
        const QString p = write("e.cr3", cr3File(mainDirectory(), exifDirectory(true), makerNotes(49), {}));
        IMG::Exif exif;
        IMG::MetadataFiles::load(exif, p);
        QCOMPARE(exif.value(0).toString(), QStringLiteral("Canon"));
        QVERIFY(exif.hasEntry(IMG::Exif::tagId(QStringLiteral("exposuretime"))));
    }

    // One word fewer than in readsAllBlocks: the lens values are still in the array, yet at 48
    // words only LensType may be read and Lens must stay absent.
    void shortCameraSettings()
    {
        const QString p = write("c.cr3", cr3File(mainDirectory(), exifDirectory(true), makerNotes(48), {}));
        IMG::Exif exif;
        QVERIFY(IMG::readCr3(exif, p));
        QCOMPARE(exifText(exif.d_func()->exif, "Exif.CanonCs.LensType"), QStringLiteral("61"));
        QVERIFY(exifText(exif.d_func()->exif, "Exif.CanonCs.Lens").isEmpty());
    }

    // Needs no file, as the directory goes straight to its parser. The short 400 is stored as 01
    // 90 at the left of its 4-byte field, so reading it in the wrong order or width gives another
    // number.
    void bigEndianDirectory()
    {
        Exiv2::ExifData data;
        IMG::addCr3ExifBlock(data, exifDirectory(false));
        QCOMPARE(exifText(data, "Exif.Photo.ExposureTime"), QStringLiteral("1/250"));
        QCOMPARE(exifText(data, "Exif.Photo.ISOSpeedRatings"), QStringLiteral("400"));
    }

    void malformedBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("makerNote");
        const QByteArray good = exifDirectory(true);
        QTest::newRow("empty") << QByteArray() << false;
        // Nine bytes end inside the entry count, which lies at 8 and 9. The 40 bytes of the next
        // row hold two entries and half of the third: 10 + 24 + 6.
        QTest::newRow("shorter than header") << good.left(9) << false;
        QTest::newRow("entries cut") << good.left(40) << false;
        QByteArray outside = good;
        // First entry's data offset far beyond the block.
        outside.replace(18, 4, QByteArray("\xff\xff\xff\x7f", 4));
        QTest::newRow("offset outside") << outside << false;
        QByteArray hugeCount = good;
        // The first entry starts at 10, with its tag at 10, type at 12, count at 14 and offset at
        // 18. 0xFFFFFFFF rationals of 8 bytes each overflow a 32-bit size.
        hugeCount.replace(14, 4, QByteArray("\xff\xff\xff\xff", 4));
        QTest::newRow("count overflow") << hugeCount << false;
        QByteArray tooMany = good;
        tooMany.replace(8, 2, QByteArray("\xd1\x07", 2)); // 2001 entries
        QTest::newRow("more than 2000") << tooMany << false;
        QTest::newRow("maker note without mark") << makerNotes(49).mid(4) << true;
        // Four bytes of mark, eight of header and one more: the block ends halfway through the
        // entry count.
        QTest::newRow("maker note too short") << QByteArray("CMT3II*\0\x08\0\0\0\x01", 13) << true;
        QByteArray cutNotes = makerNotes(49);
        // The 41 words under tag 4 come last and take 82 bytes, so the cut removes 15 of them
        // while the entry still claims 41.
        QTest::newRow("maker note cut") << cutNotes.left(cutNotes.size() - 30) << true;
    }

    void malformedBlocks()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, makerNote);
        Exiv2::ExifData data;
        // Copies without spare capacity, so ASan sees every read past the end.
        const QByteArray exact(block.constData(), block.size());
        if (makerNote)
            IMG::addCr3MakerNoteBlock(data, exact);
        else
            IMG::addCr3ExifBlock(data, exact);
        // These three rows must add nothing at all. For the others it is enough that the parser
        // returns without a bad read, since entries before the damage may be kept.
        if (QByteArray(QTest::currentDataTag()) == "more than 2000" || QByteArray(QTest::currentDataTag()).startsWith("maker note w")
            || QByteArray(QTest::currentDataTag()) == "maker note too short")
            QVERIFY(data.empty());
    }

    // There is no check on the result: a round passes when readCr3 returns, whether it accepts the
    // file or not.
    void fuzzedFileNeverCrashes()
    {
        const QByteArray good = cr3File(mainDirectory(), exifDirectory(true), makerNotes(49), {});
        quint32 seed = 12345;
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes = good;
            for (int k = 0; k < 6; ++k) {
                // Unsigned arithmetic wraps by definition and the start value is fixed, so each
                // run damages the same bytes and a crash can be repeated.
                seed = seed * 1103515245u + 12345u;
                // The remainder is taken unsigned, so the index cannot turn negative for a seed of
                // 2^31 or more.
                bytes[int(seed % quint32(bytes.size()))] = char(seed >> 16);
            }
            const QString p = write("fuzz.cr3", bytes);
            IMG::Exif exif;
            IMG::readCr3(exif, p);
        }
    }
};

QTEST_GUILESS_MAIN(TestCr3)
#include "tst_cr3.moc"
