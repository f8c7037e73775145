/*
 * Compares two ways of feeding files to LibRaw: RAW::HeldFileStream and RAW::openFile() on one
 * side, LibRaw_file_datastream and LibRaw::open_file() on the other. The stream test draws random
 * calls from two equally seeded generators, lets step() turn each call and its answer into text,
 * and compares the texts call by call. The file tests open a path both ways and compare the
 * digests made by opened(), which also unpacks the image. Generated inputs go through write() into
 * one temporary directory shared by the tests, while the other inputs come from paths set by
 * DMX_RAW_ macros at build time.
 */
#include "DngWriter.h"
#include "raw/RawFileStream.h"

#include <libraw/libraw.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

// The held file stream against LibRaw's own file stream: the same calls on the same file must
// give the same answers and bytes, whatever the positions (inside, at and past the end, before
// the start) and whatever the reads (blocks, single characters, text lines and numbers).
class TestRawFileStream : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and is removed with it, so paths from write() stay usable
    // in all tests of the run. A name used twice refers to the same file.
    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if opening failed or fewer bytes were written than
    // given. WriteOnly truncates an existing file, which lets the rows of one test reuse a name.
    // The QFile closes on return, so the bytes are flushed before a caller opens or resizes the
    // file.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    static QStringList brokenFiles()
    {
        // Sorted by name, so that the processor reused across files meets them in the same order
        // on each run. A directory that does not exist yields an empty list, not an error.
        QStringList out;
        const QDir dir(QStringLiteral(DMX_RAW_BROKEN_DIR));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            out << dir.filePath(name);
        return out;
    }

    // One random call on a stream, written out with its answer.
    static QByteArray step(LibRaw_abstract_datastream& s, std::mt19937& pick, qint64 size)
    {
        // What is drawn from `pick` depends on earlier draws and on `size`, not on what the stream
        // answers. Two generators with equal state therefore give two streams the same call, and
        // stay in step even after the streams have disagreed. A new case must keep to this, or the
        // sequences drift apart.
        QByteArray out;
        // Three draws in eight land inside the file or exactly at its end (0 to size). The others
        // give -64 to -1, size to size + 63, a multiple of 1 MiB that may reach about 2^52, or a
        // value within 3 of either limit of INT64. An empty file gives 0 without the second draw,
        // which avoids a remainder by a meaningless range.
        const auto position = [&]() -> INT64 {
            switch (pick() % 8) {
            case 0: return -INT64(pick() % 64) - 1;
            case 1: return size + INT64(pick() % 64);
            case 2: return INT64(pick()) << 20;
            case 3: return std::numeric_limits<INT64>::max() - INT64(pick() % 4);
            case 4: return std::numeric_limits<INT64>::min() + INT64(pick() % 4);
            default: return size > 0 ? INT64(pick() % quint64(size + 1)) : 0;
            }
        };
        switch (pick() % 9) {
        case 0: {
            // One third for each origin: the first draw decides on SEEK_SET, and a second one
            // splits the rest between SEEK_CUR and SEEK_END.
            const int whence = int(pick() % 3) == 0 ? SEEK_SET : int(pick() % 2) ? SEEK_CUR : SEEK_END;
            INT64 to = position();
            // Half of the relative seeks become short hops of -100 to 99 bytes. Without them most
            // relative seeks would leave the file, and the reads that follow would find nothing to
            // compare.
            if (whence != SEEK_SET && pick() % 2)
                to = INT64(pick() % 200) - 100;
            out = "seek " + QByteArray::number(qint64(to)) + " " + QByteArray::number(whence) + " = "
                  + QByteArray::number(s.seek(to, whence));
            break;
        }
        case 1:
        case 2: {
            const size_t sizes[] = {1, 2, 4, 3, 8};
            const size_t item = sizes[pick() % 5];
            // A quarter of the reads ask for up to 99999 items, at 8 bytes each close to 800 kB
            // and so more than the generated files hold. The others ask for 0 to 39 items, zero
            // included.
            const size_t count = pick() % 4 == 0 ? size_t(pick() % 100000) : size_t(pick() % 40);
            // One guard byte more than requested, all preset to 0x5a. The digest covers the whole
            // buffer: a read of 5 items of 3 bytes hashes 16 bytes, so a byte written past the
            // request shows, and so does a difference in the part that a short read leaves alone.
            std::vector<char> into(item * count + 1, '\x5a');
            const int got = s.read(into.data(), item, count);
            out = "read " + QByteArray::number(qulonglong(item)) + "x" + QByteArray::number(qulonglong(count)) + " = "
                  + QByteArray::number(got) + " "
                  + QCryptographicHash::hash(QByteArray(into.data(), int(into.size())), QCryptographicHash::Md5).toHex();
            break;
        }
        case 3: out = "char " + QByteArray::number(s.get_char()); break;
        case 4: out = "tell " + QByteArray::number(qint64(s.tell())); break;
        case 5: out = "eof " + QByteArray::number(s.eof()); break;
        case 6: {
            char line[64];
            std::memset(line, 'q', sizeof line);
            // Room runs from 0 to 64 inclusive, and 64 is exactly the array. On success all 64
            // bytes go into the answer, so what lies behind the terminator must match as well; on
            // null the buffer is not compared.
            const int room = int(pick() % 65);
            const char* got = s.gets(line, room);
            out = "gets " + QByteArray::number(room) + " " + (got ? QByteArray(line, int(sizeof line)).toHex() : "null");
            break;
        }
        case 7: {
            const bool whole = pick() % 2;
            if (whole) {
                // The preset -7 shows up in the answer when nothing was converted, so a stream
                // that stores a value and still reports failure is told apart from one that leaves
                // the variable alone.
                int v = -7;
                const int rc = s.scanf_one("%d", &v);
                out = "int " + QByteArray::number(rc) + " " + QByteArray::number(v);
            } else {
                float v = -7.f;
                const int rc = s.scanf_one("%f", &v);
                // Nine significant digits are enough to tell any two different floats apart.
                out = "float " + QByteArray::number(rc) + " " + QByteArray::number(double(v), 'g', 9);
            }
            break;
        }
        default: out = "size " + QByteArray::number(qint64(s.size())); break;
        }
        return out;
    }

    // Everything identification and unpacking leave behind that the program reads.
    // `filters` is left out where LibRaw builds it from a table entry it never set.
    static QByteArray opened(LibRaw& raw, int rc, bool withFilters = true)
    {
        // The return code goes in first, and after a failed open it is all that goes in: the
        // fields of a processor that refused a file are not compared. After a successful open this
        // calls unpack(), so it changes the processor and belongs once after each open.
        QCryptographicHash h(QCryptographicHash::Md5);
        h.addData(QByteArray::number(rc));
        if (rc != LIBRAW_SUCCESS)
            return h.result().toHex();
        // Hashes memory as it lies, so floats are compared by their bits and not by value. The
        // length is narrowed to int, which limits one block to less than 2 GiB.
        const auto add = [&h](const void* p, size_t n) { h.addData(static_cast<const char*>(p), int(n)); };
        add(&raw.imgdata.sizes, sizeof raw.imgdata.sizes);
        add(raw.imgdata.idata.make, sizeof raw.imgdata.idata.make);
        add(raw.imgdata.idata.model, sizeof raw.imgdata.idata.model);
        if (withFilters)
            add(&raw.imgdata.idata.filters, sizeof raw.imgdata.idata.filters);
        add(&raw.imgdata.idata.colors, sizeof raw.imgdata.idata.colors);
        add(raw.imgdata.color.cam_mul, sizeof raw.imgdata.color.cam_mul);
        add(raw.imgdata.color.rgb_cam, sizeof raw.imgdata.color.rgb_cam);
        add(&raw.imgdata.color.maximum, sizeof raw.imgdata.color.maximum);
        add(raw.imgdata.other.gpsdata, sizeof raw.imgdata.other.gpsdata);
        add(&raw.imgdata.thumbnail.tlength, sizeof raw.imgdata.thumbnail.tlength);
        // Taken before unpack(), so it is the offset that identification found.
        const INT64 offset = raw.get_internal_data_pointer()->unpacker_data.data_offset;
        add(&offset, sizeof offset);
        const int unpacked = raw.unpack();
        h.addData(QByteArray::number(unpacked));
        // raw_image is null when LibRaw unpacked into one of its other layouts, such as float or
        // three-colour data, and then the pixels stay out of the digest. raw_pitch counts bytes,
        // so pitch times height is already the size in bytes.
        if (unpacked == LIBRAW_SUCCESS && raw.imgdata.rawdata.raw_image)
            add(raw.imgdata.rawdata.raw_image,
                size_t(raw.imgdata.sizes.raw_pitch) * raw.imgdata.sizes.raw_height);
        h.addData(QByteArray::number(raw.get_internal_data_pointer()->unpacker_data.data_error));
        return h.result().toHex();
    }

private slots:
    void callsAnswerAsLibRawsFileStream_data()
    {
        QTest::addColumn<QString>("path");
        QByteArray text;
        // Numbers for scanf_one() and lines of varying length for gets(), with four kinds of
        // separator. For i = 0 the text is "-500", newline, "0.00", CR LF; for i = 1 it is "-463",
        // space, "0.25", tab.
        for (int i = 0; i < 3000; ++i)
            text += QByteArray::number(i * 37 - 500) + (i % 3 ? " " : "\n") + QByteArray::number(i * 0.25, 'f', 2)
                    + (i % 7 ? "\t" : "\r\n");
        QByteArray binary(200000, '\0');
        std::mt19937 fill(7);
        // The fixed seed gives the same file on each run. About a quarter of the bytes are
        // newlines, so that gets() often stops at a line end before its room is used up.
        for (char& c : binary)
            c = char(fill() % 4 == 0 ? '\n' : fill() & 0xff);
        QTest::newRow("numbers and lines") << write(QStringLiteral("text.txt"), text);
        QTest::newRow("binary, several blocks") << write(QStringLiteral("binary.bin"), binary);
        // The single byte is a digit, so reading a number runs into the end of the file while it
        // is still converting.
        QTest::newRow("one byte") << write(QStringLiteral("one.bin"), QByteArray("7"));
        // Writing an empty array reports 0 bytes, which equals its size, so write() returns the
        // path here and not its failure value.
        QTest::newRow("empty") << write(QStringLiteral("empty.bin"), QByteArray());
        QTest::newRow("raw file") << QStringLiteral(DMX_RAW_COLOURFILE);
    }

    void callsAnswerAsLibRawsFileStream()
    {
        QFETCH(QString, path);
        QVERIFY(!path.isEmpty());
        const QByteArray name = QFile::encodeName(path);
        // Taken from the file system and passed to both sides, so the drawn positions do not
        // depend on what either stream says about its size.
        const qint64 size = QFileInfo(path).size();
        LibRaw_file_datastream theirs(name.constData());
        RAW::HeldFileStream ours(name.constData());
        QCOMPARE(ours.valid(), theirs.valid());
        QCOMPARE(qint64(ours.size()), qint64(theirs.size()));
        QCOMPARE(QByteArray(ours.fname()), QByteArray(theirs.fname()));
        // Equal seeds, one generator for each stream. The seed is fixed, so the call number in a
        // failure message points to the same call on the next run.
        std::mt19937 a(20261228), b(20261228);
        // The streams are not rewound between calls. Each answer depends on the position and end
        // state left by the calls before it, and the first difference ends the test, since later
        // ones could merely follow from it.
        for (int i = 0; i < 10000; ++i) {
            const QByteArray want = step(theirs, a, size);
            const QByteArray got = step(ours, b, size);
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("call %1: %2, LibRaw's stream %3")
                                     .arg(i).arg(QString::fromLatin1(got), QString::fromLatin1(want))));
        }
    }

    void missingFileIsInvalid()
    {
        // No test writes a file of this name into the directory.
        RAW::HeldFileStream stream(QFile::encodeName(m_dir.filePath(QStringLiteral("absent.dng"))).constData());
        QCOMPARE(stream.valid(), 0);
        const auto raw = std::make_unique<LibRaw>();
        // The code is compared with that of open_file(), not with a constant, so the test holds
        // whatever LibRaw answers for a file that is not there.
        QCOMPARE(RAW::openFile(*raw, QFile::encodeName(m_dir.filePath(QStringLiteral("absent.dng"))).constData()),
                 raw->open_file(QFile::encodeName(m_dir.filePath(QStringLiteral("absent.dng"))).constData()));
    }

    // Identification and unpacking through the held stream leave what open_file leaves, for
    // whole, damaged and foreign files; a processor reopened either way gives the same again.
    void openFileGivesWhatLibRawsOpenFileGives()
    {
        QStringList files = {QStringLiteral(DMX_RAW_TESTFILE), QStringLiteral(DMX_RAW_MONOFILE),
                             QStringLiteral(DMX_RAW_COLOURFILE)};
        files << brokenFiles();
        files << write(QStringLiteral("text.dng"), QByteArray("II*\0not a raw file at all\n12 34\n"));
        // Three fixed files and the written one make four, so this demands at least two files from
        // the broken directory. An empty or wrongly configured directory fails here and does not
        // quietly shrink the test.
        QVERIFY(files.size() > 5);
        // Processors are 750 KB each: on the heap.
        const auto reused = std::make_unique<LibRaw>();
        for (const QString& path : files) {
            const QByteArray name = QFile::encodeName(path);
            // A pattern naming colour 7 looks its filter word up in a table that only knows
            // colours 0 to 2: the word is whatever the stack held, different from open to open.
            const bool withFilters = !path.endsWith(QLatin1String("/pattern-colour-7.dng"));
            const auto theirs = std::make_unique<LibRaw>();
            // The open call is an argument and so is finished before the body of opened() starts
            // to read the processor.
            const QByteArray want = opened(*theirs, theirs->open_file(name.constData()), withFilters);
            const auto ours = std::make_unique<LibRaw>();
            QCOMPARE(opened(*ours, RAW::openFile(*ours, name.constData()), withFilters), want);
            // Drops what the previous file left behind. The digest must still equal that of a
            // fresh processor, so state carried over from a damaged file would show at the file
            // after it.
            reused->recycle();
            QCOMPARE(opened(*reused, RAW::openFile(*reused, name.constData()), withFilters), want);
        }
    }
    // A pattern of 36 values that no 6 x 6 repeat announced sends LibRaw's directory parser into
    // a loop that writes through the processor without end. Such files are refused as damaged by
    // whatever road the directory is reached, and the processor still opens a sound file after.
    // An X-Trans pattern after its 6 x 6 repeat opens as open_file opens it.
    void patternsOfThirtySix_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize"); // 0: as written
        QTest::addColumn<bool>("damaged");
        using Entries = QVector<DngWriter::Entry>;
        // Each call starts from a new DngWriter, so the edits of one row do not leak into the
        // next.
        const auto dng = [](const std::function<void(Entries&)>& edit) {
            DngWriter w;
            w.editEntries = edit;
            return w.bytes();
        };
        // Finds the entry with this tag or appends a blank one, so callers can assign without
        // knowing whether the writer already lists it. The reference points into the list and goes
        // stale as soon as another entry is added.
        const auto entry = [](Entries& all, quint16 tag) -> DngWriter::Entry& {
            for (DngWriter::Entry& e : all)
                if (e.tag == tag)
                    return e;
            all.push_back({tag, 0, 0, QByteArray()});
            return all.back();
        };
        // Rows of G B G G R G / R G R B G B ... as X-Trans sensors have them.
        const QByteArray xtrans = QByteArray::fromHex("010201010001"
                                                      "000100020102"
                                                      "020100000201"
                                                      "010201010001"
                                                      "020100000201"
                                                      "000100020102");
        const auto thirtySix = [&](Entries& all) {
            entry(all, 33422) = {33422, 1, 36, xtrans};
        };
        // Stores two little-endian 16-bit numbers, rows then columns. Their high bytes stay 0 and
        // only the low bytes at index 0 and 2 are set, which suits small repeats such as 2 or 6.
        const auto repeat = [&](Entries& all, quint16 rows, quint16 columns) {
            entry(all, 33421) = {33421, 3, 2, QByteArray::fromHex("0000 0000")};
            QByteArray& d = entry(all, 33421).data;
            d[0] = char(rows);
            d[2] = char(columns);
        };
        const QByteArray afterTwoByTwo = dng([&](Entries& all) {
            repeat(all, 2, 2);
            thirtySix(all);
        });
        QByteArray inExif = QByteArray::fromHex("ffd8ffe1");
        // The length field of a JPEG segment counts its own 2 bytes, the 6 bytes of the Exif
        // header and the TIFF data, but not the marker. It is stored high byte first: 1000 bytes
        // of TIFF would give 1008, written as 03 f0. It has to fit in 16 bits.
        const int segment = 2 + 6 + afterTwoByTwo.size();
        inExif += char(segment >> 8);
        inExif += char(segment & 0xff);
        // The explicit length of 6 keeps the two zero bytes, at which a plain C string would end.
        inExif += QByteArray("Exif\0\0", 6) + afterTwoByTwo;

        QTest::newRow("x-trans after its 6 x 6 repeat") << dng([&](Entries& all) {
            repeat(all, 6, 6);
            thirtySix(all);
        }) << qint64(0) << false;
        QTest::newRow("after a 2 x 2 repeat") << afterTwoByTwo << qint64(0) << true;
        // The pattern is set first and the repeat's entry is then removed from the list, so the
        // parser meets 36 values that no repeat announced.
        QTest::newRow("without a repeat") << dng([&](Entries& all) {
            thirtySix(all);
            all.erase(std::remove_if(all.begin(), all.end(), [](const DngWriter::Entry& e) { return e.tag == 33421; }),
                      all.end());
        }) << qint64(0) << true;
        QTest::newRow("after a repeat of no known type") << dng([&](Entries& all) {
            thirtySix(all);
            entry(all, 33421) = {33421, 26704, 544175215, QByteArray("Con", 4)};
        }) << qint64(0) << true;
        QTest::newRow("kodak pattern") << dng([&](Entries& all) { all.push_back({64777, 1, 36, xtrans}); })
                                       << qint64(0) << true;
        // A bare big-endian TIFF: one directory of a 2 x 2 repeat and the pattern.
        const QByteArray bigEndian = QByteArray::fromHex("4d4d002a00000008" "0002"
                                                         "828d000300000002" "00020002"
                                                         "828e000100000024" "00000026"
                                                         "00000000") + xtrans;
        // The pattern sits at offset 38 (hex 26): 8 bytes of header, 2 for the entry count, 2
        // entries of 12 and 4 for the next directory.
        QTest::newRow("big-endian") << bigEndian << qint64(0) << true;
        QTest::newRow("in a jpeg's exif") << inExif << qint64(0) << true;
        // LibRaw's own open_file() changes to another stream class above this size. Growing the
        // file past it checks that the refusal does not hang on the size.
        QTest::newRow("past the buffered size")
                << afterTwoByTwo << qint64(LIBRAW_USE_STREAMS_DATASTREAM_MAXSIZE + 4096) << true;
    }
    void patternsOfThirtySix()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(bool, damaged);
        const QString path = write(QStringLiteral("pattern.dng"), bytes);
        QVERIFY(!path.isEmpty());
        // A size of 0 means the file stays as written; passing that 0 on to resize() would cut the
        // file to nothing.
        if (sparseSize)
            QVERIFY(QFile::resize(path, sparseSize));
        const QByteArray name = QFile::encodeName(path);
        const auto raw = std::make_unique<LibRaw>();
        const int rc = RAW::openFile(*raw, name.constData());
        if (damaged) {
            QCOMPARE(rc, int(LIBRAW_IO_ERROR));
        } else {
            const auto theirs = std::make_unique<LibRaw>();
            QCOMPARE(opened(*raw, rc), opened(*theirs, theirs->open_file(name.constData())));
            // LibRaw marks an X-Trans pattern with the filter word 9. Equal digests alone would
            // also result if both opens had failed with the same code, so this shows that the file
            // was really recognised.
            QCOMPARE(raw->imgdata.idata.filters, 9u);
        }
        // Runs for refused and accepted files alike, on the same processor, to show that a refusal
        // leaves it usable.
        raw->recycle();
        QCOMPARE(RAW::openFile(*raw, DMX_RAW_TESTFILE), int(LIBRAW_SUCCESS));
    }
};

// Needs no window system, as this main creates a QCoreApplication. The moc include after it is
// required because a class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestRawFileStream)
#include "tst_rawfilestream.moc"
