/*
 * Runs Qt Test cases that check what IMG::Exif reads from, changes in and writes back to picture
 * metadata. Most cases write tags straight into the Exiv2 blocks behind d_func(), call
 * rebuildEntries() and compare the resulting entries; others load JPEG files, bytes held in memory
 * or kept damaged inputs. Where the exiv2 program is installed, it writes tags into generated
 * JPEGs and its printed values serve as the reference. Entries and blocks are separate state, so a
 * direct block write needs a rebuild before the entries show it. Generated files share one
 * temporary directory, so their names have to differ between tests.
 */
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "image/LensText.h"
#include "JpegFixtures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <thread>

using namespace JpegFixtures;

namespace {

// Searches the PATH anew on each call and gives an empty string when the program is not found,
// which the tests take as their signal to skip.
QString exiv2Tool()
{
    return QStandardPaths::findExecutable(QStringLiteral("exiv2"));
}

// Runs the exiv2 program to its end and reports whether it ended normally within 20 seconds. A
// nonzero exit code still counts as true, so a caller learns whether a modification took effect by
// reading the file.
bool runTool(const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(exiv2Tool(), args);
    // This is also false when the program could not be started, since there is then no process to
    // wait for.
    if (!p.waitForFinished(20000))
        return false;
    // Read after the process has ended, so the buffer holds the complete output.
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit;
}

// "exiv2 -pa": key -> printed values, in file order.
QMultiMap<QString, QString> toolPrinted(const QString& file)
{
    QByteArray out;
    runTool({QStringLiteral("-q"), QStringLiteral("-pa"), file}, &out);
    QMultiMap<QString, QString> map;
    // The four captures are key, type, count and printed value. A line such as "Exif.Image.Make
    // Ascii 6 Canon" gives the key "Exif.Image.Make" and the value "Canon". The value part may be
    // empty, so a tag without text still lands in the map.
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(\\S+)\\s+(\\d+)\\s?(.*)$"));
    for (const QByteArray& raw : out.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(raw));
        // Pieces that do not have this form, such as the empty one after the last newline, are
        // dropped.
        if (m.hasMatch())
            map.insert(m.captured(1), m.captured(4).trimmed());
    }
    return map;
}

// A key printed as A and then as B comes back from values() as B, A, so last() gives A, the first
// in the file. An absent key gives a null string.
QString firstPrinted(const QMultiMap<QString, QString>& map, const QString& key)
{
    const QStringList values = map.values(key);
    return values.isEmpty() ? QString() : values.last(); // QMultiMap lists the newest first
}

// Builds a value from tags set straight into its blocks.
IMG::Exif withTags(const QList<QPair<const char*, const char*>>& exifTags,
                   const QList<QPair<const char*, const char*>>& xmpTags = {},
                   const QList<QPair<const char*, const char*>>& iptcTags = {})
{
    IMG::Exif e;
    IMG::ExifPrivate* d = e.d_func();
    // operator[] finds or creates the tag, so a key listed twice ends up with its later value. The
    // text is parsed by the key's own type: "50/1" becomes a rational for a focal length.
    for (const auto& t : exifTags)
        d->exif[t.first] = std::string(t.second);
    for (const auto& t : xmpTags)
        d->xmp[t.first] = std::string(t.second);
    // IPTC records may repeat. They are added one by one because operator[] would overwrite the
    // first record, and three Keywords pairs have to stay three records.
    for (const auto& t : iptcTags) {
        Exiv2::Iptcdatum rec{Exiv2::IptcKey(t.first)};
        rec.setValue(std::string(t.second));
        d->iptc.add(rec);
    }
    // Has to follow the last block write: the entries show what the blocks held at the latest
    // rebuild.
    e.rebuildEntries();
    return e;
}

// Looks in the Exif block itself, not in the entries, so a test can tell an erased tag from a tag
// that is stored but has no entry.
bool hasExifKey(IMG::Exif& e, const char* key)
{
    IMG::ExifPrivate* d = e.d_func();
    return d->exif.findKey(Exiv2::ExifKey(key)) != d->exif.end();
}

// Gives the stored form of a tag, such as "300/1" or "S", where an entry would give a display
// text.
QString exifKeyText(IMG::Exif& e, const char* key)
{
    return e.keyText(QByteArray(key));
}

// One of the kept damaged inputs of the readers (written by scripts/gen_reader_inputs.py).
QByteArray keptInput(const char* target, const char* name)
{
    QFile f(TestSupport::sourceDir() + QStringLiteral("/tests/fuzz-inputs/") + QLatin1String(target)
            + QLatin1Char('/') + QLatin1String(name));
    // An unreadable file gives an empty array. Callers check the size first, so that an absent
    // input fails the test instead of passing as a picture without metadata.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using TestSupport::encodeWithQt;

// Counts records instead of looking for one, since a single IPTC key such as Keywords can occur
// several times.
int iptcCount(IMG::Exif& e, const char* key)
{
    int n = 0;
    for (const Exiv2::Iptcdatum& r : e.d_func()->iptc)
        n += r.key() == key ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for its namesake. The plain numbers passed to entry functions are tag table ids: 0 is the make,
// 3 the artist, 9 the comment, 10 the rating, 11 the keywords, 15 the focal length, 25 the
// exposure bias, 44 the combined resolution and 49 the combined position.
class TestExif : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and removes its files on destruction. A test that reuses
    // another's file name would overwrite that file.
    QTemporaryDir m_dir;

    // Writes a 64 x 48 JPEG and applies the modifications in a single run of the exiv2 program.
    // Gives the path, or a null string if the file could not be written or the program did not run
    // to its end. With no modifications the program is not needed.
    QString makeJpeg(const QString& name, const QStringList& modifications)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(encode(gradient(64, 48)));
        // Closing flushes the buffered bytes, so the exiv2 program finds a complete file.
        f.close();
        if (!modifications.isEmpty()) {
            QStringList args;
            // Each command needs its own "-M" in front, and the file name comes last: -M "set
            // Exif.Image.Make Canon" -M "set Exif.Photo.Flash 16" path.
            for (const QString& m : modifications)
                args << QStringLiteral("-M") << m;
            args << path;
            if (!runTool(args))
                return QString();
        }
        return path;
    }

    // The tool writes "41deg 12' 30\"" where the program shows the degree sign.
    static QString withDegreeSign(QString text)
    {
        // Keeps the digit and replaces "deg" and the spaces before it, so 41deg 12' becomes 41°
        // 12'. The word boundary leaves longer words that merely begin with "deg" alone.
        return text.replace(QRegularExpression(QStringLiteral("(\\d)\\s*deg\\b")), QStringLiteral("\\1\u00b0"));
    }

    // Every entry that comes straight from one Exif tag reads as exiv2 prints that tag.
    void compareWithTool(const QString& path)
    {
        const QMultiMap<QString, QString> printed = toolPrinted(path);
        // A failing check returns from this helper alone, not from the test that called it. Both
        // callers therefore make this call their last statement.
        QVERIFY(!printed.isEmpty());
        const IMG::Exif exif(path);
        int compared = 0;
        for (const IMG::ExifTagInfo& info : IMG::Exif::tagTable()) {
            // Entries without a key are not tied to one tag, so the tool has no line for them. Id
            // 25 has a text format of its own, pinned by exposureBias, and id 39 is looked at in
            // makerNoteEntries.
            if (info.key.isEmpty() || info.id == 25 || info.id == 39)
                continue;
            const QString key = QString::fromLatin1(info.key);
            if (!printed.contains(key))
                continue;
            QString expected = firstPrinted(printed, key);
            // The tool prints a whole focal length as "50.0 mm" where the entry reads "50 mm". A
            // value such as "85.5 mm" does not contain ".0 mm" and stays as it is.
            if (info.id == 15 || info.id == 34)
                expected.replace(QLatin1String(".0 mm"), QLatin1String(" mm"));
            if (info.kind == IMG::ExifTagInfo::Degrees)
                expected = withDegreeSign(expected);
            // A text tag that prints as nothing must have no entry at all, the same rule that
            // textRowsNeedText checks with spaces.
            if (info.kind == IMG::ExifTagInfo::Text && expected.isEmpty()) {
                QVERIFY2(!exif.hasEntry(info.id), qPrintable(key));
                continue;
            }
            QVERIFY2(exif.hasEntry(info.id), qPrintable(key));
            QCOMPARE(exif.displayText(info.id), expected);
            ++compared;
        }
        // Guards against passing without a single comparison, for instance when none of the
        // printed keys is in the tag table.
        QVERIFY(compared > 0);

        // Rating, keywords and the position against the tool's own values.
        const QString rating = printed.contains("Xmp.xmp.Rating") ? firstPrinted(printed, "Xmp.xmp.Rating")
                                                                  : firstPrinted(printed, "Exif.Image.Rating");
        // The XMP rating is taken before the Exif one, as ratingEntries expects of the class. A
        // printed 0 is left out because a rating of 0 stands for no rating and has no entry.
        if (!rating.isEmpty() && rating.toInt() != 0)
            QCOMPARE(exif.value(10).toInt(), rating.toInt());
        QStringList keywords = printed.values("Iptc.Application2.Keywords");
        // values() lists the newest insertion first, so reversing it restores the file order in
        // which the entry holds its keywords.
        std::reverse(keywords.begin(), keywords.end());
        if (!keywords.isEmpty())
            QCOMPARE(exif.value(11).toStringList(), keywords);
        // A printed latitude is taken to mean a complete position, so an input with this tag also
        // needs the longitude, both references and values within range.
        if (printed.contains("Exif.GPSInfo.GPSLatitude")) {
            QVERIFY(exif.gpsTag().valid);
            QCOMPARE(exif.displayText(46), withDegreeSign(firstPrinted(printed, "Exif.GPSInfo.GPSLatitude")));
        }
    }

private slots:
    // Qt Test calls this before the other tests and runs none of them if it fails, so later code
    // can rely on the directory being there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void tagTable()
    {
        const QList<IMG::ExifTagInfo>& table = IMG::Exif::tagTable();
        QCOMPARE(table.size(), 50);
        QSet<int> ids;
        for (const IMG::ExifTagInfo& t : table)
            ids.insert(t.id);
        // The set drops duplicates, so 50 ids from 50 rows proves that no id is used twice.
        QCOMPARE(ids.size(), 50);
        QCOMPARE(IMG::Exif::tagId("make"), 0);
        // The lookup by name is case-sensitive: "make" is id 0, while "Make" is unknown and gives
        // -1.
        QCOMPARE(IMG::Exif::tagId("Make"), -1);
        QCOMPARE(IMG::Exif::tagName(49), QString("gps"));
        // 49 is the last id, so 50 lies just past the end and has to give an empty name.
        QCOMPARE(IMG::Exif::tagName(50), QString());
        QCOMPARE(IMG::Exif::tagTitle(QString()), QString());
    }

    void missingEntries()
    {
        IMG::Exif e;
        QVERIFY(e.isEmpty());
        // 0, 22 and 49 are ids from the table without a value here, while 50 and -1 lie outside
        // it. Both kinds have to give the same invalid entry, with id and row at -1.
        for (int id : {0, 22, 49, 50, -1}) {
            const IMG::ExifEntry entry = e.entry(id);
            QVERIFY(!entry.valid);
            QCOMPARE(entry.id, -1);
            QCOMPARE(entry.row, -1);
            QVERIFY(!e.value(id).isValid());
            QVERIFY(e.displayText(id).isEmpty());
            QVERIFY(!e.hasEntry(id));
        }
        // A value that was never loaded refuses every change.
        for (int id = 0; id < 50; ++id)
            QVERIFY(!e.setValue(id, QStringLiteral("1")));
        // Removing is refused like setting. A value that tried to load a file or bytes does accept
        // changes, even if the load failed, as missingFileGivesEmptyValueWithEntries and
        // corruptBlocksNeverCrash show.
        QVERIFY(!e.removeEntry(0));
    }

    // Each row is a list of commands for the exiv2 program. The row name also becomes the file
    // name, so it has to be unique and usable in a path.
    void entriesMatchTool_data()
    {
        QTest::addColumn<QStringList>("mods");
        // Covers a northern and eastern position with fractional seconds (595294/10000 is
        // 59.5294), a rating held in XMP, and two keyword records whose order counts.
        QTest::newRow("canon") << QStringList{
            "set Exif.Image.Make Canon", "set Exif.Image.Model Canon EOS 5D",
            "set Exif.Photo.DateTimeOriginal 2021:05:06 07:08:09", "set Exif.Photo.ExposureTime 1/250",
            "set Exif.Photo.FNumber 28/10", "set Exif.Photo.ISOSpeedRatings 400",
            "set Exif.Photo.FocalLength 50/1", "set Exif.Photo.LensModel EF50mm f/1.8 STM",
            "set Exif.Image.Orientation 6", "set Exif.Photo.Flash 16", "set Exif.Photo.MeteringMode 5",
            "set Exif.GPSInfo.GPSLatitudeRef N", "set Exif.GPSInfo.GPSLatitude 37/1 33/1 595294/10000",
            "set Exif.GPSInfo.GPSLongitudeRef E", "set Exif.GPSInfo.GPSLongitude 126/1 58/1 407/10",
            "set Xmp.xmp.Rating 4", "add Iptc.Application2.Keywords sky",
            "add Iptc.Application2.Keywords sea"};
        // Covers a focal length with a fraction (855/10 is 85.5 mm), the southern and western
        // hemispheres, and a rating held in Exif alone, which takes the fallback branch in
        // compareWithTool.
        QTest::newRow("nikon") << QStringList{
            "set Exif.Image.Make NIKON CORPORATION", "set Exif.Image.Model NIKON D750",
            "set Exif.Photo.ExposureTime 1/8000", "set Exif.Photo.FNumber 14/10",
            "set Exif.Photo.FocalLength 855/10", "set Exif.Photo.FocalLengthIn35mmFilm 85",
            "set Exif.Photo.ExposureProgram 3", "set Exif.Photo.WhiteBalance 1",
            "set Exif.Image.Artist Someone", "set Exif.Image.Copyright (c) Someone",
            "set Exif.Image.XResolution 300/1", "set Exif.Image.YResolution 300/1",
            "set Exif.Image.ResolutionUnit 2", "set Exif.Image.Rating 2",
            "set Exif.GPSInfo.GPSLatitudeRef S", "set Exif.GPSInfo.GPSLatitude 33/1 30/1 0/1",
            "set Exif.GPSInfo.GPSLongitudeRef W", "set Exif.GPSInfo.GPSLongitude 151/1 15/1 0/1"};
        // Uses APEX values in place of exposure time and F number: a shutter speed of 6/1 stands
        // for 1/2^6 = 1/64 s, and an aperture of 3/1 for 2^(3/2), about F2.8. There is no
        // position, rating or keyword here, so those comparisons are passed over.
        QTest::newRow("sony") << QStringList{
            "set Exif.Image.Make SONY", "set Exif.Image.Model ILCE-7M3",
            "set Exif.Photo.LensMake Sony", "set Exif.Photo.LensModel FE 24-70mm F2.8 GM",
            "set Exif.Photo.ShutterSpeedValue 6/1", "set Exif.Photo.ApertureValue 3/1",
            "set Exif.Photo.MaxApertureValue 3/1", "set Exif.Photo.DigitalZoomRatio 1/1",
            "set Exif.Photo.LightSource 10", "set Exif.Photo.ExposureMode 1",
            "set Exif.Photo.SubjectDistance 35/10", "set Exif.Image.Software Tool 1.0",
            "set Exif.Photo.DateTimeDigitized 2019:12:31 23:59:58", "set Exif.Photo.ColorSpace 1"};
    }

    void entriesMatchTool()
    {
        if (exiv2Tool().isEmpty())
            QSKIP("the exiv2 program is not installed");
        QFETCH(QStringList, mods);
        const QString path = makeJpeg(QStringLiteral("%1.jpg").arg(QTest::currentDataTag()), mods);
        QVERIFY(!path.isEmpty());
        compareWithTool(path);
    }

    // Runs the same comparison on files that were not made by makeJpeg, with JPEG and PNG
    // containers among them. Paths are relative to the test data directory.
    void realCameraFilesMatchTool_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("canon jpeg") << "svg/w3c-svg1.1/images/townsville.jpg";
        QTest::newRow("phone jpeg") << "jpeg/progressive/tower_progressive.jpg";
        QTest::newRow("nikon png") << "png/photos-cc0/Nikon-D3-14bit_srgb8.png";
        QTest::newRow("nikon d300 png") << "png/icc-wide-gamut-16bit/Nikon-D300-12bit_srgb8_dt.png";
        QTest::newRow("orientation") << "jpeg/orientation/goexif/f6-exif.jpg";
    }

    void realCameraFilesMatchTool()
    {
        DMX_REQUIRE_TESTDATA();
        if (exiv2Tool().isEmpty())
            QSKIP("the exiv2 program is not installed");
        QFETCH(QString, file);
        const QString path = TestSupport::testDataFile(file);
        // A test data set without this file skips the row instead of failing it.
        if (!QFile::exists(path))
            QSKIP("file not present");
        compareWithTool(path);
    }

    // Compares with literal texts, so it also works without the exiv2 program and catches a change
    // that would alter the program's output and the entries alike.
    void knownCameraValues()
    {
        DMX_REQUIRE_TESTDATA();
        const QString path = TestSupport::testDataFile("svg/w3c-svg1.1/images/townsville.jpg");
        if (!QFile::exists(path))
            QSKIP("file not present");
        const IMG::Exif e(path);
        QCOMPARE(e.displayText(0), QString("Canon"));
        QCOMPARE(e.cameraName(), QString("Canon EOS 350D DIGITAL"));
        QCOMPARE(e.displayText(19), QString("1/2500 s"));
        QCOMPARE(e.displayText(12), QString("F5.6"));
        QCOMPARE(e.displayText(32), QString("400"));
        QCOMPARE(e.displayText(15), QString("55 mm"));
        QCOMPARE(e.displayText(25), QString("+0.33 EV"));
        QCOMPARE(e.dateTaken(), QDateTime(QDate(2006, 1, 2), QTime(15, 12, 14)));
        QCOMPARE(e.dpi(), QPoint(72, 72));
        QVERIFY(e.hasEntry(38)); // Canon maker-note lens facts
        // The entry is a map whose keys are the maker group and the tag name, without the leading
        // "Exif.".
        QVERIFY(e.value(38).toMap().contains("Canon.LensID"));
    }

    // The text has a sign, at most two decimals and no trailing zeros: 2/3 gives "+0.67", 1/2
    // gives "+0.5" and 3/3 gives "+1". Zero is shown without a sign.
    void exposureBias_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("+2/3") << "2/3" << "+0.67 EV";
        QTest::newRow("-2/3") << "-2/3" << "-0.67 EV";
        QTest::newRow("+4/3") << "4/3" << "+1.33 EV";
        QTest::newRow("+1/2") << "1/2" << "+0.5 EV";
        QTest::newRow("+3/3") << "3/3" << "+1 EV";
        QTest::newRow("+0/3") << "0/3" << "0 EV";
    }

    void exposureBias()
    {
        QFETCH(QString, raw);
        QFETCH(QString, text);
        // withTags takes plain character pointers, so the array has to outlive the call. A
        // temporary made in an earlier statement would leave a dangling pointer.
        const QByteArray v = raw.toLatin1();
        IMG::Exif e = withTags({{"Exif.Photo.ExposureBiasValue", v.constData()}});
        QCOMPARE(e.displayText(25), text);
    }

    void focalLengthText()
    {
        QCOMPARE(withTags({{"Exif.Photo.FocalLength", "50/1"}}).displayText(15), QString("50 mm"));
        // 101/2 is 50.5 and keeps its decimal, while the whole value above is shown without one.
        QCOMPARE(withTags({{"Exif.Photo.FocalLength", "101/2"}}).displayText(15), QString("50.5 mm"));
    }

    void resolutionEntries()
    {
        IMG::Exif inch = withTags({{"Exif.Image.XResolution", "300/1"}, {"Exif.Image.YResolution", "300/1"},
                                   {"Exif.Image.ResolutionUnit", "2"}});
        // Unit 2 is the inch, so the stored values are already dots per inch and pass through
        // unchanged.
        QCOMPARE(inch.dpi(), QPoint(300, 300));
        QCOMPARE(inch.displayText(44), QString("300 x 300"));
        IMG::Exif cm = withTags({{"Exif.Image.XResolution", "118/1"}, {"Exif.Image.YResolution", "118/1"},
                                 {"Exif.Image.ResolutionUnit", "3"}});
        // Unit 3 is the centimetre: 118 x 2.54 = 299.72, which has to be rounded to 300 and not
        // cut to 299.
        QCOMPARE(cm.dpi(), QPoint(300, 300));
        IMG::Exif none = withTags({{"Exif.Image.XResolution", "300/1"}, {"Exif.Image.YResolution", "300/1"},
                                   {"Exif.Image.ResolutionUnit", "1"}});
        // Unit 1 means no absolute unit, so 300/1 is just an aspect ratio. It must not be shown as
        // a resolution, and dpi() gives 0 for both axes.
        QVERIFY(!none.hasEntry(44));
        QCOMPARE(none.dpi(), QPoint(0, 0));
    }

    void positionEntries()
    {
        // The lower-case "s" has to be accepted as south. 33 + 30/60 is 33.5, made negative by the
        // reference, and 151 + 15/60 is 151.25.
        IMG::Exif south = withTags({{"Exif.GPSInfo.GPSLatitudeRef", "s"}, {"Exif.GPSInfo.GPSLatitude", "33/1 30/1 0/1"},
                                    {"Exif.GPSInfo.GPSLongitudeRef", "E"}, {"Exif.GPSInfo.GPSLongitude", "151/1 15/1 0/1"}});
        const IMG::ExifGpsTag tag = south.gpsTag();
        QVERIFY(tag.valid);
        QCOMPARE(tag.latitude, -33.5f);
        QCOMPARE(tag.longitude, 151.25f);
        QCOMPARE(south.displayText(49), QString::fromUtf8("33°30′0.0″S, 151°15′0.0″E"));
        IMG::Exif odd = withTags({{"Exif.GPSInfo.GPSLatitudeRef", "X"}, {"Exif.GPSInfo.GPSLatitude", "33/1 30/1 0/1"},
                                  {"Exif.GPSInfo.GPSLongitudeRef", "E"}, {"Exif.GPSInfo.GPSLongitude", "151/1 15/1 0/1"}});
        // With an unknown hemisphere letter the four stored tags keep their own entries, but the
        // combined position is withheld because its sign cannot be told.
        QVERIFY(odd.hasEntry(45) && odd.hasEntry(46) && odd.hasEntry(47) && odd.hasEntry(48));
        QVERIFY(!odd.hasEntry(49));
        IMG::ExifGpsTag seoul;
        seoul.valid = true;
        seoul.latitude = 37.566536f;
        seoul.longitude = 126.978f;
        // 0.566536 x 60 is about 33.992, giving 33 minutes, and 0.992 x 60 gives about 59.5
        // seconds. The longitude works out the same way: 0.978 x 60 = 58.68, and 0.68 x 60 = 40.8.
        QCOMPARE(seoul.toString(), QString::fromUtf8("37°33′59.5″N, 126°58′40.8″E"));
    }

    void ratingEntries()
    {
        // A rating of 7 is out of range and gives no entry. -1 below is a valid XMP rating and has
        // to survive as such.
        QVERIFY(!withTags({}, {{"Xmp.xmp.Rating", "7"}}).hasEntry(10));
        IMG::Exif rejected = withTags({}, {{"Xmp.xmp.Rating", "-1"}});
        QVERIFY(rejected.hasEntry(10));
        QCOMPARE(rejected.displayText(10), QString("-1"));
        IMG::Exif both = withTags({{"Exif.Image.Rating", "1"}}, {{"Xmp.xmp.Rating", "5"}});
        // With both present, the XMP rating of 5 wins over the Exif rating of 1.
        QCOMPARE(both.value(10).toInt(), 5);
    }

    void keywordEntries()
    {
        IMG::Exif e = withTags({}, {{"Xmp.dc.subject", "ignored"}},
                               {{"Iptc.Application2.Keywords", "  sky  "},
                                {"Iptc.Application2.Keywords", ""},
                                {"Iptc.Application2.Keywords", "a,b"}});
        // IPTC keywords keep the XMP ones out. Each keyword is trimmed, blank ones are dropped,
        // and a comma inside one becomes an underscore, because commas separate keywords in text
        // form.
        QCOMPARE(e.value(11).toStringList(), QStringList({"sky", "a_b"}));
        QCOMPARE(e.displayText(11), QString("sky, a_b"));
        IMG::Exif xmpOnly;
        IMG::ExifPrivate* d = xmpOnly.d_func();
        // The array is built by hand because it needs two separate items. Each read() appends one,
        // so "leaf,green" arrives as a single item and not as two keywords.
        Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
        bag.read("tree");
        bag.read("leaf,green");
        // add() stores its own copy of the value, so the local array may go out of scope
        // afterwards.
        d->xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), &bag);
        xmpOnly.rebuildEntries();
        QCOMPARE(xmpOnly.value(11).toStringList(), QStringList({"tree", "leaf_green"}));
    }

    void textRowsNeedText()
    {
        // Text made of spaces alone counts as no text, so the row stays empty.
        QVERIFY(!withTags({{"Exif.Image.Artist", "   "}}).hasEntry(3));
        IMG::Exif e;
        // The length of 11 keeps the null byte in the middle: 5 + 1 + 5. Built from the literal
        // alone, the string would end after "hello".
        e.d_func()->comment = std::string("hello\0world", 11);
        e.rebuildEntries();
        QCOMPARE(e.displayText(9), QString("hello world"));
    }

    void makerNoteEntries()
    {
        IMG::Exif lens = withTags({{"Exif.NikonLd1.LensIDNumber", "10"}, {"Exif.NikonLd3.LensIDNumber", "12"}});
        QVERIFY(lens.hasEntry(38));
        // Both Nikon groups shorten to the same key, "Nikon.LensIDNumber". Looking it up gives 12,
        // the later one, while the text below still lists both lines in order.
        QCOMPARE(lens.value(38).toMap().value("Nikon.LensIDNumber").toString(), QString("12"));
        QCOMPARE(lens.displayText(38), QString("Nikon.LensIDNumber=10\nNikon.LensIDNumber=12"));
        IMG::Exif focal = withTags({{"Exif.Pentax.FocalLength", "300"}, {"Exif.Canon.FocalLength", "0 50 0 0"}});
        // With both makers' tags present, the Canon value is taken although the Pentax tag was set
        // first.
        QCOMPARE(focal.displayText(16), QString("0 50 0 0"));
        IMG::Exif lensRange = withTags({{"Exif.Image.Make", "Canon"}, {"Exif.Photo.LensSpecification", "24/1 70/1 28/10 28/10"}});
        QCOMPARE(lensRange.displayText(39).isEmpty(), false);
        // No lens model tag: the lens name comes from the lens range.
        QCOMPARE(lensRange.displayText(37), IMG::formatLensInfo(QStringLiteral("24/1 70/1 28/10 28/10")));
        // Equal ends of a range collapse to one number: 28/10 twice gives "F/2.8", and 50/1 twice
        // gives "50mm". Unequal ones stay a range, as in "F/3.5-5.6". Text that is not made of
        // four rationals comes back unchanged.
        QCOMPARE(IMG::formatLensInfo("24/1 70/1 28/10 28/10"), QString("24-70mm F/2.8"));
        QCOMPARE(IMG::formatLensInfo("50/1 50/1 18/10 18/10"), QString("50mm F/1.8"));
        QCOMPARE(IMG::formatLensInfo("18/1 55/1 35/10 56/10"), QString("18-55mm F/3.5-5.6"));
        QCOMPARE(IMG::formatLensInfo("24-70mm"), QString("24-70mm"));
    }

    void entriesCompletedFromXmpAndIptc()
    {
        // A tag only XMP holds fills its entry.
        QCOMPARE(withTags({}, {{"Xmp.tiff.Make", "XmpMaker"}}).displayText(0), QString("XmpMaker"));
        // The Exif list's own tag comes first, then what IPTC holds, then XMP.
        QCOMPARE(withTags({{"Exif.Image.Make", "ExifMaker"}}, {{"Xmp.tiff.Make", "XmpMaker"}}).displayText(0),
                 QString("ExifMaker"));
        IMG::Exif artist = withTags({}, {{"Xmp.dc.creator", "XmpArtist"}}, {{"Iptc.Application2.Byline", "IptcArtist"}});
        QCOMPARE(artist.displayText(3), QString("IptcArtist"));
        // The completion puts the found value into the Exif block itself, not just into the entry,
        // so code that reads the block sees it too.
        QVERIFY(hasExifKey(artist, "Exif.Image.Artist"));
        QCOMPARE(withTags({}, {{"Xmp.dc.creator", "XmpArtist"}}).displayText(3), QString("XmpArtist"));
        // A single row rebuilt on its own reads the same list.
        artist.rebuildEntry(3);
        QCOMPARE(artist.displayText(3), QString("IptcArtist"));
        // The entry's name is the title of its row, so a rebuild of one row has to fill it in as
        // well.
        QCOMPARE(artist.entry(3).name, IMG::Exif::tagTitle(QStringLiteral("artist")));
    }

    // The date is set before the make, yet the make comes first: the list follows the table's
    // rows, not the order of storing. Rows without a value are left out, hence 2 entries.
    void entriesInRowOrder()
    {
        IMG::Exif e = withTags({{"Exif.Photo.DateTimeOriginal", "2010:01:01 12:00:00"}, {"Exif.Image.Make", "Maker"}});
        const QList<IMG::ExifEntry> list = e.entries();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).id, 0);
        QCOMPARE(list.at(1).id, 5);
    }

    // dateTaken() prefers the digitized date over the file's own date, accepts dashes and a "T" as
    // separators, and is invalid for text it cannot read.
    void dates()
    {
        IMG::Exif digitized = withTags({{"Exif.Photo.DateTimeDigitized", "2011:02:03 04:05:06"},
                                        {"Exif.Image.DateTime", "2012:01:01 00:00:00"}});
        QCOMPARE(digitized.dateTaken(), QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
        IMG::Exif file = withTags({{"Exif.Image.DateTime", "2012-01-01T10:11:12"}});
        QCOMPARE(file.dateTaken(), QDateTime(QDate(2012, 1, 1), QTime(10, 11, 12)));
        QVERIFY(!withTags({{"Exif.Image.DateTime", "yesterday"}}).dateTaken().isValid());
        const QDateTime zoned = withTags({{"Exif.Image.DateTime", "2012-01-01T10:11:12+09:00"}}).dateTaken();
        // A written zone is kept: 10:11:12 at +09:00 is 01:11:12 UTC. Without a zone the time is
        // just a clock reading, as dateInSkippedHour checks.
        QCOMPARE(zoned.offsetFromUtc(), 9 * 3600);
        QCOMPARE(zoned.toUTC(), QDateTime(QDate(2012, 1, 1), QTime(1, 11, 12), Qt::UTC));
    }

    // Exif times carry no zone: the camera's clock reading stays whole even where the local
    // zone skips it.
    void dateInSkippedHour_data()
    {
        QTest::addColumn<QByteArray>("stored");
        // The expected clock reading is given in UTC because UTC skips no hour. A local QDateTime
        // could itself be shifted by the gap that is being tested.
        QTest::addColumn<QDateTime>("clock");
        // -1 leaves the instant unchecked. In the skipped hour the offset before the change
        // applies: 02:30 at +01:00 is 01:30 UTC.
        QTest::addColumn<qint64>("utcSeconds");
        // Berlin moved from +01:00 to +02:00 at 2024-03-31 02:00 local time.
        QTest::newRow("inside the skipped hour") << QByteArray("2024:03:31 02:30:00")
                                                << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)
                                                << qint64(QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC).toSecsSinceEpoch());
        QTest::newRow("start of the skipped hour") << QByteArray("2024:03:31 02:00:00")
                                                  << QDateTime(QDate(2024, 3, 31), QTime(2, 0), Qt::UTC)
                                                  << qint64(QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toSecsSinceEpoch());
        QTest::newRow("after the change") << QByteArray("2024:03:31 03:00:00")
                                         << QDateTime(QDate(2024, 3, 31), QTime(3, 0), Qt::UTC)
                                         << qint64(-1);
        // The clock shows 02:30 twice that night, so two instants fit and just the date and the
        // clock reading are compared.
        QTest::newRow("autumn's doubled hour") << QByteArray("2024:10:27 02:30:00")
                                              << QDateTime(QDate(2024, 10, 27), QTime(2, 30), Qt::UTC)
                                              << qint64(-1);
    }

    void dateInSkippedHour()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QDateTime, clock);
        QFETCH(qint64, utcSeconds);
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
            QSKIP("no Europe/Berlin zone data");
        const QByteArray savedTz = qgetenv("TZ");
        // qgetenv gives an empty array both for an unset and for an empty variable, so a separate
        // flag is needed to restore the right one of the two.
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library has to be told to read TZ again. Without this call the old zone could stay
        // in use for the conversions below.
        tzset();
        const QDateTime taken = withTags({{"Exif.Photo.DateTimeOriginal", stored.constData()}}).dateTaken();
        const QDateTime original = withTags({{"Exif.Photo.DateTimeOriginal", stored.constData()}}).dateTime(5);
        // The zone is put back before the first check, because a failing check leaves the function
        // at once and later tests would run in the Berlin zone.
        if (hadTz)
            qputenv("TZ", savedTz);
        else
            qunsetenv("TZ");
        tzset();
        QVERIFY(taken.isValid());
        QCOMPARE(taken.date(), clock.date());
        QCOMPARE(taken.time(), clock.time());
        QCOMPARE(original.date(), clock.date());
        QCOMPARE(original.time(), clock.time());
        if (utcSeconds >= 0)
            QCOMPARE(taken.toSecsSinceEpoch(), utcSeconds);
    }

    // If the first words of make and model agree, ignoring case, the model alone is the name:
    // "NIKON CORPORATION" and "NIKON D750" give "NIKON D750". Otherwise the two are joined with "
    // / ", even when the make is absent.
    void cameraName_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::newRow("canon") << "Canon" << "Canon EOS 5D" << "Canon EOS 5D";
        QTest::newRow("nikon") << "NIKON CORPORATION" << "NIKON D750" << "NIKON D750";
        QTest::newRow("sony") << "SONY" << "ILCE-7M3" << "SONY / ILCE-7M3";
        QTest::newRow("no make") << "" << "EOS R" << " / EOS R";
        QTest::newRow("nothing") << "" << "" << "";
        QTest::newRow("tab") << "Leica\tCamera" << "LEICA\tQ2" << "LEICA\tQ2";
        // A no-break space does not end a word here, so the make's first word is the whole text,
        // differs from "Leica", and both parts are shown. The literal is split after \xA0 because
        // the "C" and "a" that follow would be read as further hex digits.
        QTest::newRow("no-break space") << QString::fromUtf8("Leica\xC2\xA0" "Camera") << "Leica Q2"
                                        << QString::fromUtf8("Leica\xC2\xA0" "Camera / Leica Q2");
    }

    void cameraName()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(QString, name);
        // These arrays hold the bytes that the pointers in the tag list refer to, so they have to
        // live until withTags has returned.
        const QByteArray mk = make.toUtf8(), md = model.toUtf8();
        QList<QPair<const char*, const char*>> tags;
        // An empty column means that the tag is absent, not that it is stored with an empty text.
        if (!make.isEmpty())
            tags << QPair<const char*, const char*>("Exif.Image.Make", mk.constData());
        if (!model.isEmpty())
            tags << QPair<const char*, const char*>("Exif.Image.Model", md.constData());
        QCOMPARE(withTags(tags).cameraName(), name);
    }

    // The camera name compares the first words of make and model; they are what a split at
    // "[\\s]" gives first, for every character below U+3100 alone, leading, inside and trailing.
    void firstWordIsTheFirstPartOfAWhiteSpaceSplit()
    {
        static const QRegularExpression space(QStringLiteral("[\\s]"));
        // Covers a null string, leading spaces (where the first part is empty), a character stored
        // as a surrogate pair, and two separators in a row.
        QStringList texts{QString(), QStringLiteral("Canon EOS"), QStringLiteral("  lead"),
                          QString::fromUtf8("\xF0\x9F\x93\xB7 cam"), QStringLiteral("a\r\nb")};
        // The range takes in the Unicode spaces around U+2000 and the ideographic space at U+3000,
        // so a firstWord that treats one of them differently from the pattern shows up here.
        for (ushort c = 1; c < 0x3100; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString ch(QChar{c});
            texts << ch << ch + QStringLiteral("x") << QStringLiteral("ab") + ch + QStringLiteral("cd")
                  << QStringLiteral("x") + ch;
        }
        for (const QString& text : texts)
            QCOMPARE(IMG::firstWord(text), text.split(space).first());
    }

    void applyOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("quarter");
        // The points are in the coordinates of the turned picture. Orientations 5 to 8 make it 3 x
        // 4, so its last pixel is (2, 3): for 6, a quarter turn clockwise, the stored top left
        // corner lands top right at (2, 0).
        QTest::addColumn<QPoint>("whereOrigin");
        // Where the stored pixel (0, 0) of a 4 x 3 picture lands.
        QTest::newRow("1") << 1 << false << QPoint(0, 0);
        QTest::newRow("2") << 2 << false << QPoint(3, 0);
        QTest::newRow("3") << 3 << false << QPoint(3, 2);
        QTest::newRow("4") << 4 << false << QPoint(0, 2);
        QTest::newRow("5") << 5 << true << QPoint(0, 0);
        QTest::newRow("6") << 6 << true << QPoint(2, 0);
        QTest::newRow("7") << 7 << true << QPoint(2, 3);
        QTest::newRow("8") << 8 << true << QPoint(0, 3);
        // 9 is no orientation value and has to leave the picture as it is.
        QTest::newRow("9") << 9 << false << QPoint(0, 0);
    }

    void applyOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(bool, quarter);
        QFETCH(QPoint, whereOrigin);
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(Qt::black);
        img.setPixel(0, 0, qRgb(255, 0, 0));
        // The result tells whether width and height changed places, not whether pixels moved: 2, 3
        // and 4 rearrange the picture and still give false.
        QCOMPARE(IMG::Exif::applyOrientation(img, orientation), quarter);
        QCOMPARE(img.size(), quarter ? QSize(3, 4) : QSize(4, 3));
        QCOMPARE(img.pixel(whereOrigin), qRgb(255, 0, 0));
        QImage null;
        // A null picture gives false even for a quarter turn, since there is no size to swap.
        QVERIFY(!IMG::Exif::applyOrientation(null, 6));
    }

    void thumbnail()
    {
        if (exiv2Tool().isEmpty())
            QSKIP("the exiv2 program is not installed");
        const QString path = makeJpeg("thumb.jpg", {"set Exif.Image.Make Thumb"});
        QVERIFY(!path.isEmpty());
        const QString thumbFile = m_dir.filePath("thumb-thumb.jpg");
        QFile t(thumbFile);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(encode(gradient(320, 240)));
        // The thumbnail file has to be closed, and so fully written, before the exiv2 program
        // reads it.
        t.close();
        QVERIFY(runTool({"-it", path})); // inserts "<name>-thumb.jpg" as the Exif thumbnail
        IMG::Exif e(path);
        QSize stored;
        const QImage small = e.thumbnail(QSize(160, 120), &stored);
        QCOMPARE(small.size(), QSize(160, 120));
        // The second argument receives the size before scaling: 320 x 240 is stored, while the
        // returned picture is 160 x 120.
        QCOMPARE(stored, QSize(320, 240));
        // An invalid size asks for the thumbnail unscaled.
        QCOMPARE(e.thumbnail(QSize()).size(), QSize(320, 240));
        IMG::Exif none = withTags({{"Exif.Image.Make", "x"}});
        QVERIFY(none.thumbnail(QSize(160, 120), &stored).isNull());
        // The variable still held 320 x 240 from the call above, so this shows that it is reset
        // when there is no thumbnail.
        QCOMPARE(stored, QSize(0, 0));
    }

    // --- changing ---------------------------------------------------------------------------

    void refusedAndResolution()
    {
        IMG::Exif e = withTags({{"Exif.Image.Make", "x"}});
        // A single axis cannot be set by itself. The resolution is changed through entry 44, which
        // writes both axes and the unit together.
        QVERIFY(!e.setValue(42, QStringLiteral("300/1")));
        QVERIFY(!e.hasEntry(42));
        QVERIFY(e.setValue(44, QPoint(300, 300)));
        QCOMPARE(exifKeyText(e, "Exif.Image.ResolutionUnit"), QString("2"));
        QCOMPARE(exifKeyText(e, "Exif.Image.XResolution"), QString("300/1"));
        QCOMPARE(exifKeyText(e, "Exif.Image.YResolution"), QString("300/1"));
        QCOMPARE(e.dpi(), QPoint(300, 300));
        QVERIFY(e.hasEntry(41) && e.hasEntry(42) && e.hasEntry(43));
        // A zero on either axis erases the resolution instead of storing it, and still counts as a
        // successful change.
        QVERIFY(e.setValue(44, QPoint(0, 300)));
        QVERIFY(!hasExifKey(e, "Exif.Image.XResolution"));
        // Writes the tags again, so that the removal below has something to erase.
        QVERIFY(e.setDpi(96, 96));
        QVERIFY(e.removeEntry(44));
        for (int id : {41, 42, 43, 44})
            QVERIFY(!e.hasEntry(id));
    }

    void pixelDimensions()
    {
        IMG::Exif with = withTags({{"Exif.Image.ImageWidth", "640"}, {"Exif.Photo.PixelXDimension", "640"}});
        QVERIFY(with.setValue(23, QStringLiteral("800")));
        QCOMPARE(exifKeyText(with, "Exif.Photo.PixelXDimension"), QString("800"));
        // Exif.Image.ImageWidth is updated because it was there already. In the second value it
        // was not, and it must not be created.
        QCOMPARE(exifKeyText(with, "Exif.Image.ImageWidth"), QString("800"));
        QCOMPARE(with.value(23).toLongLong(), 800);
        IMG::Exif without = withTags({{"Exif.Photo.PixelXDimension", "640"}});
        QVERIFY(without.setValue(23, QStringLiteral("800")));
        QVERIFY(!hasExifKey(without, "Exif.Image.ImageWidth"));
    }

    void emptyTextErases()
    {
        IMG::Exif e = withTags({{"Exif.Image.Artist", "Someone"}});
        QVERIFY(e.hasEntry(3));
        // Setting an empty text erases the tag and reports success, so true does not mean that an
        // entry exists afterwards.
        QVERIFY(e.setValue(3, QString()));
        QVERIFY(!hasExifKey(e, "Exif.Image.Artist"));
        QVERIFY(!e.hasEntry(3));
        QVERIFY(e.setValue(3, QStringLiteral("Another")));
        QCOMPARE(e.displayText(3), QString("Another"));
    }

    void rating()
    {
        IMG::Exif e = withTags({{"Exif.Image.Rating", "1"}});
        QVERIFY(e.setValue(10, 3));
        QCOMPARE(e.keyText("Xmp.xmp.Rating"), QString("3"));
        // The Exif rating follows the XMP one because it was there before. The plain value below
        // has none, and there just the XMP rating is written.
        QCOMPARE(exifKeyText(e, "Exif.Image.Rating"), QString("3"));
        QCOMPARE(e.value(10).toInt(), 3);
        QCOMPARE(e.displayText(10), QString("rating/rating3")); // the key itself: no translator installed
        IMG::Exif plain = withTags({{"Exif.Image.Make", "x"}});
        QVERIFY(plain.setValue(10, 2));
        QCOMPARE(plain.keyText("Xmp.xmp.Rating"), QString("2"));
        QVERIFY(!hasExifKey(plain, "Exif.Image.Rating"));
        // A rating of 0 means none: it erases both tags instead of storing a zero.
        QVERIFY(e.setValue(10, 0));
        QVERIFY(e.keyText("Xmp.xmp.Rating").isEmpty());
        QVERIFY(!hasExifKey(e, "Exif.Image.Rating"));
        QVERIFY(!e.hasEntry(10));
    }

    void keywords()
    {
        IMG::Exif e = withTags({{"Exif.Image.Make", "x"}});
        // Text is split at commas and blank parts are dropped, so "sky,,sea" gives two keywords.
        // They go into both places: two IPTC records and one XMP array with two items.
        QVERIFY(e.setValue(11, QStringLiteral("sky,,sea")));
        QCOMPARE(e.value(11).toStringList(), QStringList({"sky", "sea"}));
        QCOMPARE(iptcCount(e, "Iptc.Application2.Keywords"), 2);
        const auto it = e.d_func()->xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        QVERIFY(it != e.d_func()->xmp.end());
        QCOMPARE(int(it->count()), 2);
        // A list is treated like text: " one " is trimmed and the blank item dropped. The new
        // keywords replace the old ones instead of joining them.
        QVERIFY(e.setValue(11, QStringList({" one ", "", "two"})));
        QCOMPARE(e.value(11).toStringList(), QStringList({"one", "two"}));
        QVERIFY(e.removeEntry(11));
        QCOMPARE(iptcCount(e, "Iptc.Application2.Keywords"), 0);
        QVERIFY(!e.hasEntry(11));
    }

    void position()
    {
        IMG::Exif e = withTags({{"Exif.Image.Make", "x"}});
        IMG::ExifGpsTag tag;
        tag.valid = true;
        tag.latitude = -33.5f;
        tag.longitude = 151.25f;
        QVERIFY(e.setValue(49, QVariant::fromValue(tag)));
        // The sign goes into the reference letter, and the stored numbers stay positive: -33.5
        // becomes S with 33/1 30/1 0/1.
        QCOMPARE(exifKeyText(e, "Exif.GPSInfo.GPSLatitudeRef"), QString("S"));
        QCOMPARE(exifKeyText(e, "Exif.GPSInfo.GPSLatitude"), QString("33/1 30/1 0/1"));
        QCOMPARE(exifKeyText(e, "Exif.GPSInfo.GPSLongitudeRef"), QString("E"));
        QCOMPARE(exifKeyText(e, "Exif.GPSInfo.GPSLongitude"), QString("151/1 15/1 0/1"));
        // A value without XMP does not gain any through a position. The value below has an XMP tag
        // already, so there the position is written to both blocks.
        QVERIFY(e.d_func()->xmp.empty());
        QCOMPARE(e.gpsTag().latitude, -33.5f);
        QCOMPARE(e.gpsTag().longitude, 151.25f);

        IMG::Exif withXmp = withTags({{"Exif.Image.Make", "x"}}, {{"Xmp.xmp.Rating", "1"}});
        tag.latitude = 37.566536f;
        QVERIFY(withXmp.setValue(49, QVariant::fromValue(tag)));
        QVERIFY(!withXmp.keyText("Xmp.exif.GPSLatitude").isEmpty());
        // The seconds, about 59.53, are not whole and are stored as ten-thousandths, while whole
        // seconds keep the denominator 1.
        QVERIFY(exifKeyText(withXmp, "Exif.GPSInfo.GPSLatitude").endsWith("/10000"));
        QVERIFY(withXmp.removeEntry(49));
        QVERIFY(withXmp.keyText("Xmp.exif.GPSLatitude").isEmpty());
        QVERIFY(!hasExifKey(withXmp, "Exif.GPSInfo.GPSLatitude"));
        QVERIFY(!withXmp.gpsTag().valid);
    }

    // Bytes of formats that carry no metadata here never reach the library's media readers,
    // which loop for ever on some of them; the read ends at once with an error text.
    void bytesWithoutMetadataFormatEndAtOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("animated cursor, chunk past the end")
            << keptInput("metadata_bytes", "cursor-list-past-end.ani");
        QTest::newRow("avif, file type box past the end")
            << keptInput("metadata_bytes", "avif-ftyp-past-end.avif");
        QTest::newRow("bmp") << encodeWithQt(gradient(8, 8), "BMP");
        // Starts with the two letters of a little-endian TIFF header, but the number that has to
        // follow them is absent, so the first two bytes must not be enough to pick a reader.
        QTest::newRow("text") << QByteArray("II but not a picture");
    }

    void bytesWithoutMetadataFormatEndAtOnce()
    {
        QFETCH(QByteArray, bytes);
        // An input file that could not be read comes back empty and would otherwise pass as bytes
        // without metadata.
        QVERIFY(bytes.size() > 8);
        struct Outcome {
            // Set last by the reading thread and tested first by the waiting one. This order makes
            // the two plain fields below readable without a lock.
            std::atomic<bool> done{false};
            bool empty = false;
            QString error;
        };
        // Shared ownership keeps the result alive if this function gives up waiting and returns
        // while the thread still runs. For the same reason the thread gets its own copy of the
        // bytes.
        auto outcome = std::make_shared<Outcome>();
        // Detached, so that a read that never ends fails this row instead of the whole run.
        std::thread([outcome, bytes] {
            IMG::Exif e;
            e.load(bytes);
            outcome->empty = e.isEmpty();
            outcome->error = e.errorText();
            // Has to stay the last store, since the waiting thread reads the other fields as soon
            // as it sees true.
            outcome->done = true;
        }).detach();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done.load(), 20000);
        QVERIFY(outcome->empty);
        QVERIFY(!outcome->error.isEmpty());
    }

    void bytesOfPictureFormatsKeepTheirMetadata_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char* f : {"jpeg", "png", "tiff", "webp"})
            QTest::newRow(f) << QByteArray(f);
    }

    void bytesOfPictureFormatsKeepTheirMetadata()
    {
        QFETCH(QByteArray, format);
        QByteArray bytes = encodeWithQt(gradient(16, 16), format.constData());
        QVERIFY(!bytes.isEmpty());
        // This value was built in memory and not loaded from the picture, so the test also shows
        // that save() can put metadata into bytes it did not come from.
        IMG::Exif written = withTags({{"Exif.Image.Make", "Canon"}});
        QVERIFY(written.save(bytes));
        IMG::Exif read;
        read.load(bytes);
        QCOMPARE(read.value(0).toString(), QString("Canon"));
        // Checked together with the make: these formats have to be read in full, not merely kept
        // up to the point of an error.
        QVERIFY(read.errorText().isEmpty());
    }

    // A camera file cut off after its metadata keeps what was read before the library gave up.
    void headerOnlyJpegKeepsItsMetadata()
    {
        const QByteArray bytes = keptInput("metadata_file", "header-only.jpg");
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath("header-only.jpg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A short write would change which part of the header is tested, so the byte count is
        // checked.
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
        f.close();
        IMG::Exif fromFile(path);
        IMG::Exif fromBytes;
        fromBytes.load(bytes);
        // Files and bytes are loaded through different calls, and both have to keep the partly
        // read tags.
        for (const IMG::Exif* e : {&fromFile, &fromBytes}) {
            // An error text therefore does not mean that the value is empty: here it stands beside
            // a make, a model and a position.
            QVERIFY(!e->errorText().isEmpty());
            QCOMPARE(e->value(0).toString(), QString("Canon"));
            QCOMPARE(e->value(1).toString(), QString("Canon EOS R5"));
            QVERIFY(e->gpsTag().valid);
            QCOMPARE(e->displayText(49), QString::fromUtf8("48°51′0.0″N, 2°21′0.0″E"));
        }
    }

    void positionRange_data()
    {
        QTest::addColumn<QByteArray>("latitude");
        QTest::addColumn<QByteArray>("latitudeRef");
        QTest::addColumn<QByteArray>("longitude");
        QTest::addColumn<QString>("text"); // empty: no position
        QTest::newRow("48°51′ carries the rounding into the minutes")
            << QByteArray("48/1 51/1 0/1") << QByteArray("N") << QByteArray("2/1 21/1 0/1")
            << QString::fromUtf8("48°51′0.0″N, 2°21′0.0″E");
        // 2147483648 is one more than the largest signed 32-bit number, so a conversion to int
        // before the range check would overflow.
        QTest::newRow("a degree of 2^31 is no position")
            << QByteArray("2147483648/1 0/1 0/1") << QByteArray("N") << QByteArray("2/1 0/1 0/1") << QString();
        // The limits themselves are valid: exactly 90 and 180 degrees are accepted, while the next
        // rows go one second past each of them and get no position.
        QTest::newRow("the south pole") << QByteArray("90/1 0/1 0/1") << QByteArray("S")
                                        << QByteArray("180/1 0/1 0/1") << QString::fromUtf8("90°0′0.0″S, 180°0′0.0″E");
        QTest::newRow("a second beyond the pole")
            << QByteArray("90/1 0/1 1/1") << QByteArray("N") << QByteArray("0/1 0/1 0/1") << QString();
        QTest::newRow("a second beyond 180°")
            << QByteArray("0/1 0/1 0/1") << QByteArray("N") << QByteArray("180/1 0/1 1/1") << QString();
        // 48/0 has no value, so it must be turned down before dividing.
        QTest::newRow("a zero denominator")
            << QByteArray("48/0 0/1 0/1") << QByteArray("N") << QByteArray("2/1 0/1 0/1") << QString();
        // Degrees and minutes alone are not enough. The position needs all three components of
        // each coordinate.
        QTest::newRow("two components")
            << QByteArray("48/1 51/1") << QByteArray("N") << QByteArray("2/1 0/1 0/1") << QString();
    }

    void positionRange()
    {
        QFETCH(QByteArray, latitude);
        QFETCH(QByteArray, latitudeRef);
        QFETCH(QByteArray, longitude);
        QFETCH(QString, text);
        IMG::Exif e = withTags({{"Exif.GPSInfo.GPSLatitudeRef", latitudeRef.constData()},
                                {"Exif.GPSInfo.GPSLatitude", latitude.constData()},
                                {"Exif.GPSInfo.GPSLongitudeRef", "E"},
                                {"Exif.GPSInfo.GPSLongitude", longitude.constData()}});
        // The position value, the presence of entry 49 and its text have to agree, so a refused
        // position leaves no trace in any of them.
        QCOMPARE(e.gpsTag().valid, !text.isEmpty());
        QCOMPARE(e.hasEntry(49), !text.isEmpty());
        QCOMPARE(e.displayText(49), text);
    }

    // These positions come through the parser for stored bytes, unlike those of positionRange,
    // which are set as text by key. A stored tag can therefore have a type other than the rational
    // its key calls for.
    void positionFromStoredBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("three rationals") << QByteArray("gps-48-51-0.jpg") << QString::fromUtf8("48°51′0.0″N, 2°21′0.0″E");
        QTest::newRow("degree of 2^31") << QByteArray("gps-degree-2-31.jpg") << QString();
        QTest::newRow("stored as text") << QByteArray("gps-as-text.jpg") << QString();
    }

    void positionFromStoredBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        const QByteArray bytes = keptInput("metadata_bytes", name.constData());
        QVERIFY(!bytes.isEmpty());
        IMG::Exif e;
        e.load(bytes);
        QCOMPARE(e.value(0).toString(), QString("Canon"));
        // The raw latitude and longitude entries stay even where they do not add up to a position.
        QVERIFY(e.hasEntry(46) && e.hasEntry(48));
        QCOMPARE(e.gpsTag().valid, !text.isEmpty());
        QCOMPARE(e.displayText(49), text);
    }

    void positionText_data()
    {
        QTest::addColumn<float>("latitude");
        QTest::addColumn<float>("longitude");
        QTest::addColumn<QString>("text");
        // As a float, 48.85 is a little too small: it works out to 50 minutes and about 59.99
        // seconds. Rounded to one decimal that would read 60.0, so it has to carry and give
        // 51′0.0″.
        QTest::newRow("seconds carry into the minutes") << 48.85f << -2.35f << QString::fromUtf8("48°51′0.0″N, 2°21′0.0″W");
        // 0.99999 degrees is 59 minutes and about 59.96 seconds. This rounds to 60.0 and carries
        // twice, up to 49 degrees. The zero longitude counts as east.
        QTest::newRow("minutes carry into the degrees") << -48.99999f << 0.0f << QString::fromUtf8("49°0′0.0″S, 0°0′0.0″E");
        QTest::newRow("2^31 degrees") << 2147483648.0f << 0.0f << QString();
        QTest::newRow("longitude beyond 180") << 0.0f << 180.5f << QString();
        // A comparison with NaN is false, so a check that merely asks whether the value is too
        // small or too large would let it through.
        QTest::newRow("not a number") << std::nanf("") << 0.0f << QString();
        QTest::newRow("infinite") << 0.0f << -HUGE_VALF << QString();
    }

    void positionText()
    {
        QFETCH(float, latitude);
        QFETCH(float, longitude);
        QFETCH(QString, text);
        IMG::ExifGpsTag tag;
        tag.valid = true;
        tag.latitude = latitude;
        tag.longitude = longitude;
        QCOMPARE(tag.toString(), text);
    }

    // Positions held as entry values compare by what they say, whatever bytes pad them.
    void positionsCompareByValue()
    {
        // The two buffers start with opposite bytes, so padding inside the objects may differ
        // although their fields are equal. The alignment is needed because a plain byte array does
        // not promise the one the type asks for.
        alignas(IMG::ExifGpsTag) unsigned char zeros[sizeof(IMG::ExifGpsTag)];
        alignas(IMG::ExifGpsTag) unsigned char ones[sizeof(IMG::ExifGpsTag)];
        std::memset(zeros, 0, sizeof(zeros));
        std::memset(ones, 0xff, sizeof(ones));
        // Default initialization without parentheses, as value initialization could clear the
        // padding first. The objects live in the arrays above and are not deleted.
        auto* a = new (zeros) IMG::ExifGpsTag;
        auto* b = new (ones) IMG::ExifGpsTag;
        for (IMG::ExifGpsTag* tag : {a, b}) {
            tag->valid = true;
            tag->latitude = 48.85f;
            tag->longitude = -2.35f;
        }
        QCOMPARE(QVariant::fromValue(*a), QVariant::fromValue(*b));
        b->longitude = 2.35f;
        QVERIFY(QVariant::fromValue(*a) != QVariant::fromValue(*b));
    }

    // A position off the globe is refused; the stored one stays.
    void positionOffTheGlobeIsRefused()
    {
        IMG::Exif e = withTags({{"Exif.GPSInfo.GPSLatitudeRef", "N"}, {"Exif.GPSInfo.GPSLatitude", "10/1 0/1 0/1"},
                                {"Exif.GPSInfo.GPSLongitudeRef", "E"}, {"Exif.GPSInfo.GPSLongitude", "20/1 0/1 0/1"}});
        IMG::ExifGpsTag tag;
        tag.valid = true;
        tag.latitude = 2147483648.0f;
        tag.longitude = 0.0f;
        QVERIFY(!e.setValue(49, QVariant::fromValue(tag)));
        // The refusal has to come before the first tag is written. Otherwise the old position
        // would be lost or half replaced.
        QCOMPARE(exifKeyText(e, "Exif.GPSInfo.GPSLatitude"), QString("10/1 0/1 0/1"));
        QCOMPARE(e.gpsTag().latitude, 10.0f);
    }

    void sizeConstructor()
    {
        // The width and height become entries 23 and 24 without a file being loaded, and the
        // software text in entry 2 is filled in too.
        IMG::Exif e(640, 480);
        QCOMPARE(e.value(23).toLongLong(), 640);
        QCOMPARE(e.value(24).toLongLong(), 480);
        QCOMPARE(e.displayText(2), QString("Duskmeadow"));
    }

    void copiesAreIndependent()
    {
        IMG::Exif a = withTags({{"Exif.Image.Make", "First"}});
        IMG::Exif b = a;
        QVERIFY(b.setValue(0, QStringLiteral("Second")));
        // Both the entry and the stored tag are checked, because entries and blocks are separate
        // state and either could be shared by mistake.
        QCOMPARE(a.displayText(0), QString("First"));
        QCOMPARE(exifKeyText(a, "Exif.Image.Make"), QString("First"));
        a = b;
        QCOMPARE(a.displayText(0), QString("Second"));
    }

    // --- files ------------------------------------------------------------------------------

    void saveAndRereadKeepsOtherTags()
    {
        if (exiv2Tool().isEmpty())
            QSKIP("the exiv2 program is not installed");
        const QString path = makeJpeg("rewrite.jpg", {
            "set Exif.Image.Make Canon", "set Exif.Image.Model Canon EOS R",
            "set Exif.Photo.ExposureTime 1/60", "set Exif.Photo.FNumber 4/1",
            "set Exif.Photo.UserComment charset=Ascii A comment", "set Exif.Image.Artist Old Artist",
            "set Exif.Photo.ISOSpeedRatings 800", "set Exif.Image.Orientation 1",
            "set Exif.Photo.DateTimeOriginal 2020:02:02 02:02:02",
            "add Iptc.Application2.Keywords old", "set Xmp.dc.title lang=x-default Title"});
        QVERIFY(!path.isEmpty());
        // Taken before the change, as the reference for the tags that must come through the save
        // untouched.
        const QMultiMap<QString, QString> before = toolPrinted(path);

        IMG::Exif e(path);
        QVERIFY(e.setValue(3, QStringLiteral("New Artist")));
        QVERIFY(e.setValue(10, 4));
        QVERIFY(e.setValue(11, QStringLiteral("new,words")));
        IMG::ExifGpsTag tag;
        tag.valid = true;
        tag.latitude = 10.5f;
        tag.longitude = -20.25f;
        QVERIFY(e.setValue(49, QVariant::fromValue(tag)));
        QVERIFY(e.removeEntry(8));
        QVERIFY(e.save(path));

        // A new value read from disk, so the checks see what was written and not what the first
        // value still holds in memory.
        const IMG::Exif again(path);
        QCOMPARE(again.displayText(3), QString("New Artist"));
        QCOMPARE(again.value(10).toInt(), 4);
        QCOMPARE(again.value(11).toStringList(), QStringList({"new", "words"}));
        QCOMPARE(again.gpsTag().latitude, 10.5f);
        QCOMPARE(again.gpsTag().longitude, -20.25f);
        QVERIFY(!again.hasEntry(8));

        // Every Exif tag that was not changed reads as before, in the tool's eyes too.
        const QMultiMap<QString, QString> after = toolPrinted(path);
        const QSet<QString> changed = {"Exif.Image.Artist", "Exif.Photo.UserComment"};
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            // The position tags are left out because the test writes new ones. ExifTag and GPSTag
            // hold offsets inside the Exif block, which may move when it is written again.
            if (!it.key().startsWith("Exif.") || changed.contains(it.key()) || it.key().startsWith("Exif.GPSInfo")
                || it.key() == "Exif.Image.ExifTag" || it.key() == "Exif.Image.GPSTag")
                continue;
            // Looks for the pair of key and value, so a tag that is still there with another value
            // fails as well.
            QVERIFY2(after.contains(it.key(), it.value()), qPrintable(it.key()));
        }
        QCOMPARE(firstPrinted(after, "Xmp.dc.title"), firstPrinted(before, "Xmp.dc.title"));
        QVERIFY(!after.contains("Exif.Photo.UserComment"));
        QCOMPARE(firstPrinted(after, "Exif.GPSInfo.GPSLongitudeRef"), QString("West"));
    }

    void saveIntoBytes()
    {
        QByteArray data = encode(gradient(32, 32));
        IMG::Exif e;
        e.load(data);
        QVERIFY(e.setValue(0, QStringLiteral("BytesMaker")));
        QVERIFY(e.setValue(10, 5));
        // Saving into an array changes that array in place, so the reread below uses the same
        // variable.
        QVERIFY(e.save(data));
        IMG::Exif back;
        back.load(data);
        QCOMPARE(back.displayText(0), QString("BytesMaker"));
        QCOMPARE(back.value(10).toInt(), 5);
        QVERIFY(e.errorText().isEmpty());
        QByteArray notAPicture("nothing");
        // A failed save must leave the bytes as they were and set an error text, so a caller can
        // keep using the array.
        QVERIFY(!e.save(notAPicture));
        QCOMPARE(notAPicture, QByteArray("nothing"));
        QVERIFY(!e.errorText().isEmpty());
    }

    void missingFileGivesEmptyValueWithEntries()
    {
        IMG::Exif e(m_dir.filePath("missing.jpg"));
        QVERIFY(e.isEmpty());
        QVERIFY(!e.hasEntry(0));
        // A value that was given a path accepts changes even though the file is absent, unlike the
        // default-constructed one in missingEntries.
        QVERIFY(e.setValue(0, QStringLiteral("works")));
    }

    void corruptBlocksNeverCrash()
    {
        if (exiv2Tool().isEmpty())
            QSKIP("the exiv2 program is not installed");
        const QString path = makeJpeg("fuzz.jpg", {
            "set Exif.Image.Make Canon", "set Exif.Image.Model Model", "set Exif.Photo.FNumber 4/1",
            "set Exif.GPSInfo.GPSLatitude 1/1 2/1 3/1", "set Xmp.xmp.Rating 3",
            "add Iptc.Application2.Keywords k"});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        // The length is given because the marker ends in two null bytes, which would be lost if it
        // were taken as a C string.
        const int app1 = good.indexOf(QByteArray("Exif\0\0", 6));
        QVERIFY(app1 > 0);
        // A constant start value makes each run damage the same bytes, so a failing round can be
        // repeated.
        quint32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after few steps, so they are shifted out
            // before the remainders below are taken.
            return seed >> 8;
        };
        for (int round = 0; round < 300; ++round) {
            QByteArray bad = good;
            const int flips = 1 + int(next() % 8);
            for (int i = 0; i < flips; ++i) {
                // Stays behind the six marker bytes, so the block is still recognised as Exif and
                // the damage reaches its contents.
                const int pos = app1 + 6 + int(next() % 400);
                if (pos < bad.size())
                    bad[pos] = char(next() & 0xFF);
            }
            // Rounds 0, 50, 100, 150, 200 and 250 are also cut off within the first 100 bytes
            // after the marker.
            if (round % 50 == 0)
                bad.truncate(app1 + 6 + int(next() % 100));
            IMG::Exif e;
            e.load(bad);
            // The results are not looked at; the test is that the calls return. Entries are
            // derived on first read, so loading alone would not reach that code.
            e.entries();
            e.cameraName();
            e.thumbnail(QSize(64, 64));
            e.setValue(0, QStringLiteral("again"));
        }
        // A block that is only the Exif identifier and a broken TIFF header.
        QByteArray broken = good.left(app1 + 6);
        // A big-endian TIFF header whose directory offset is 0xFFFFFFFF, far past the end. The
        // length of 8 keeps the null byte in the literal.
        broken.append("MM\x00\x2A\xFF\xFF\xFF\xFF", 8);
        IMG::Exif e;
        e.load(broken);
        QVERIFY(!e.hasEntry(0));
        IMG::Exif junk;
        junk.load(QByteArray("no picture and no metadata"));
        QVERIFY(!junk.errorText().isEmpty());
        QVERIFY(!junk.hasEntry(0));
        // Bytes that could not be read leave a value that still accepts changes, like a path
        // without a file.
        QVERIFY(junk.setValue(0, QStringLiteral("still usable")));
    }

    void loadsFromManyThreads()
    {
        if (exiv2Tool().isEmpty())
            QSKIP("the exiv2 program is not installed");
        const QString path = makeJpeg("threads.jpg", {"set Exif.Image.Make Threaded", "set Xmp.xmp.Rating 2",
                                                     "add Iptc.Application2.Keywords t"});
        QVERIFY(!path.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QList<QFuture<bool>> futures;
        for (int t = 0; t < 8; ++t) {
            // Each task has its own values and its own handle on the bytes, so what is shared is
            // the library's global state and the file on disk. Results come back as bool because
            // QVERIFY returns without a value and is meant for the test function itself.
            futures << QtConcurrent::run([path, bytes] {
                for (int i = 0; i < 25; ++i) {
                    IMG::Exif a(path);
                    IMG::Exif b;
                    b.load(bytes);
                    if (a.displayText(0) != QLatin1String("Threaded") || b.value(10).toInt() != 2)
                        return false;
                    // Saving into the copy detaches it from the original, so the next round loads
                    // the unchanged bytes again.
                    QByteArray copy = bytes;
                    b.setValue(10, 4);
                    if (!b.save(copy))
                        return false;
                }
                return true;
            });
        }
        // result() waits for the task to finish.
        for (QFuture<bool>& fu : futures)
            QVERIFY(fu.result());
    }

    // XMP is converted only where it can add a table tag the Exif list lacks; the completed
    // list is what converting all of it gives.
    void completionMatchesFullConversion_data()
    {
        QTest::addColumn<QStringList>("exifTags");
        QTest::addColumn<QStringList>("xmpTags");
        // If set, the Exif tags are first copied into XMP. The tag named in the next column is
        // then taken out of the Exif list alone, which leaves XMP as its sole source.
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QString>("dropAfterMirror");
        const QStringList written = {"Exif.Image.Make=Maker", "Exif.Image.Model=Model 1", "Exif.Image.Artist=Ann",
                                     "Exif.Photo.DateTimeOriginal=2024:05:01 10:00:00",
                                     "Exif.Image.XResolution=300/1", "Exif.Image.YResolution=300/1",
                                     "Exif.Image.ResolutionUnit=2", "Exif.GPSInfo.GPSVersionID=2 0 0 0",
                                     "Exif.GPSInfo.GPSLatitudeRef=N", "Exif.GPSInfo.GPSLatitude=37/1 30/1 0/1",
                                     "Exif.GPSInfo.GPSLongitudeRef=E", "Exif.GPSInfo.GPSLongitude=127/1 0/1 0/1"};
        QTest::newRow("xmp mirrors the exif list") << written << QStringList{"Xmp.xmp.Rating=3"} << true << QString();
        QTest::newRow("mirrored date missing from exif")
            << written << QStringList{"Xmp.xmp.Rating=3"} << true << QStringLiteral("Exif.Photo.DateTimeOriginal");
        QTest::newRow("mirrored position missing from exif")
            << written << QStringList() << true << QStringLiteral("Exif.GPSInfo.GPSLatitude");
        QTest::newRow("artist only in xmp") << QStringList{"Exif.Image.Make=X"}
                                            << QStringList{"Xmp.dc.creator=Ann", "Xmp.xmp.Rating=3"} << false
                                            << QString();
        QTest::newRow("rights and description") << QStringList()
                                                << QStringList{"Xmp.dc.rights=Someone", "Xmp.dc.description=A view",
                                                               "Xmp.exif.UserComment=Said"}
                                                << false << QString();
        QTest::newRow("photoshop date") << QStringList() << QStringList{"Xmp.photoshop.DateCreated=2020-01-02T03:04:05"}
                                        << false << QString();
        // Five XMP fields stand for one Exif number. In the Exif layout fired is bit 0 and the
        // mode starts at bit 3, so these fields describe 1 + 8 = 9.
        QTest::newRow("flash fields") << QStringList()
                                      << QStringList{"Xmp.exif.Flash/exif:Fired=True", "Xmp.exif.Flash/exif:Return=0",
                                                     "Xmp.exif.Flash/exif:Mode=1", "Xmp.exif.Flash/exif:Function=False",
                                                     "Xmp.exif.Flash/exif:RedEyeMode=False"}
                                      << false << QString();
        QTest::newRow("position only in xmp") << QStringList()
                                              << QStringList{"Xmp.exif.GPSLatitude=37,30.0N",
                                                             "Xmp.exif.GPSLongitude=127,0.0E",
                                                             "Xmp.exif.GPSVersionID=2.0.0.0"}
                                              << false << QString();
        // The make is in both blocks and has to stay "ExifMaker", while the model, F number, speed
        // and date can come from XMP alone.
        QTest::newRow("camera tags in xmp") << QStringList{"Exif.Image.Make=ExifMaker"}
                                            << QStringList{"Xmp.tiff.Make=XmpMaker", "Xmp.tiff.Model=XmpModel",
                                                           "Xmp.exif.FNumber=28/10", "Xmp.exif.ISOSpeedRatings=100",
                                                           "Xmp.xmp.ModifyDate=2021-02-03T04:05:06"}
                                            << false << QString();
    }

    void completionMatchesFullConversion()
    {
        QFETCH(QStringList, exifTags);
        QFETCH(QStringList, xmpTags);
        QFETCH(bool, mirror);
        QFETCH(QString, dropAfterMirror);
        Exiv2::ExifData exif;
        // Cuts at the first "=": the key is the part before it, and the value is everything after
        // it, so a value may contain further equals signs.
        for (const QString& t : exifTags)
            exif[t.section(QLatin1Char('='), 0, 0).toStdString()] = t.section(QLatin1Char('='), 1).toStdString();
        Exiv2::XmpData xmp;
        if (mirror)
            Exiv2::copyExifToXmp(exif, xmp);
        // Runs after the mirroring, so that a row's own XMP tags take the place of mirrored ones
        // with the same key.
        for (const QString& t : xmpTags)
            xmp[t.section(QLatin1Char('='), 0, 0).toStdString()] = t.section(QLatin1Char('='), 1).toStdString();
        // Erasing after the copy keeps the tag in XMP. The named tag has to be in the row's Exif
        // list, because erase() must not be given the end position.
        if (!dropAfterMirror.isEmpty())
            exif.erase(exif.findKey(Exiv2::ExifKey(dropAfterMirror.toStdString())));

        IMG::Exif e;
        // The value gets copies. The local lists stay as they are and serve as the reference,
        // since the rebuild may add tags to the value's own Exif block.
        e.d_func()->exif = exif;
        e.d_func()->xmp = xmp;
        e.rebuildEntries();

        // The reference: the whole XMP converted into an empty list, so that nothing already
        // present can influence it.
        Exiv2::ExifData converted;
        Exiv2::copyXmpToExif(xmp, converted);
        auto text = [](const Exiv2::ExifData& data, const std::string& key) {
            const auto it = data.findKey(Exiv2::ExifKey(key));
            // The marker keeps an absent tag apart from one that is stored with an empty text.
            return it == data.end() ? QStringLiteral("<none>") : QString::fromStdString(it->toString());
        };
        int added = 0;
        for (const IMG::ExifTagInfo& info : IMG::Exif::tagTable()) {
            if (info.key.isEmpty())
                continue;
            const std::string key = info.key.toStdString();
            QString expected = text(exif, key);
            // A tag of the Exif list keeps its value. The converted one is expected just where the
            // list has none, and those cases are counted, so the rows with a dropped tag can prove
            // that something was taken in.
            if (expected == QLatin1String("<none>")) {
                expected = text(converted, key);
                added += expected != QLatin1String("<none>");
            }
            QCOMPARE(text(e.d_func()->exif, key), expected);
        }
        // A tag the XMP holds and the Exif list lacks is taken in.
        if (!dropAfterMirror.isEmpty())
            QVERIFY(added > 0);
    }

    // Entries are derived on first read; one loaded value read from several threads at once
    // gives every thread what a serial read of a copy gives.
    void sharedValueReadFromManyThreads()
    {
        if (exiv2Tool().isEmpty())
            QSKIP("the exiv2 program is not installed");
        const QString path = makeJpeg("shared.jpg", {"set Exif.Image.Make Shared", "set Exif.Image.Model Shared One",
                                                    "set Exif.Image.XResolution 300/1", "set Exif.Image.YResolution 300/1",
                                                    "set Exif.Image.ResolutionUnit 2", "set Xmp.xmp.Rating 4",
                                                    "set Xmp.dc.rights Someone"});
        QVERIFY(!path.isEmpty());
        // Nothing reads this value before the tasks start, so the first derivation of its entries
        // happens while several threads may be asking for it.
        const IMG::Exif shared(path);
        QList<QFuture<QStringList>> futures;
        for (int t = 0; t < 8; ++t) {
            futures << QtConcurrent::run([&shared, t] {
                QStringList texts;
                for (int i = 0; i < IMG::Exif::EntryCount; ++i) {
                    // The tasks visit the ids in different orders: task 0 starts 0, 7, 14 and task
                    // 1 starts 3, 10, 17. A step of 7 reaches each id once as long as the count is
                    // not a multiple of 7.
                    const int id = (i * 7 + t * 3) % IMG::Exif::EntryCount;
                    texts << QStringLiteral("%1=%2").arg(id).arg(shared.displayText(id));
                }
                // Sorting removes the order of the visits, so all lists can be compared with a
                // single expected one.
                texts.sort();
                return texts;
            });
        }
        // A separate value loaded from the same file, so its entries are derived by one thread
        // alone.
        IMG::Exif serial(path);
        QStringList expected;
        for (int id = 0; id < IMG::Exif::EntryCount; ++id)
            expected << QStringLiteral("%1=%2").arg(id).arg(serial.displayText(id));
        expected.sort();
        for (QFuture<QStringList>& fu : futures)
            QCOMPARE(fu.result(), expected);
        // The rights text is stored just in XMP, so this also covers the completion from XMP under
        // concurrent reads.
        QCOMPARE(shared.displayText(40), QStringLiteral("Someone"));
        QCOMPARE(shared.dpi(), QPoint(300, 300));
        QCOMPARE(shared.value(10).toInt(), 4);
    }

    // Entries stay what the last rebuild made of the blocks, read before or after a direct
    // block change: a change through a block writer shows after the next rebuild.
    void entriesKeepTheirRebuild()
    {
        IMG::Exif before = withTags({{"Exif.Image.Artist", "First"}}, {{"Xmp.xmp.Rating", "2"}});
        IMG::Exif after = withTags({{"Exif.Image.Artist", "First"}}, {{"Xmp.xmp.Rating", "2"}});
        // This read makes the first value derive its entries before the block change. The second
        // has not been read yet and must still show the state of its last rebuild.
        QCOMPARE(before.value(10).toInt(), 2);
        for (IMG::Exif* e : {&before, &after}) {
            // setRating() and setComment() write to the blocks and leave the entries alone, unlike
            // setValue(), whose change shows at once.
            e->setRating(5);
            e->setComment(QStringLiteral("later"));
        }
        QCOMPARE(before.displayText(3), QStringLiteral("First"));
        QCOMPARE(after.value(10).toInt(), 2);
        QVERIFY(!after.hasEntry(9));
        // rating() reads the block and already gives 5, while the entry above still says 2.
        QCOMPARE(after.rating(), 5);
        after.rebuildEntries();
        QCOMPARE(after.value(10).toInt(), 5);
        QCOMPARE(after.displayText(9), QStringLiteral("later"));
        // A copy made after the rebuild takes the current entries along, not those from before the
        // change.
        const IMG::Exif copied(after);
        QCOMPARE(copied.value(10).toInt(), 5);
        QCOMPARE(copied.entries().size(), after.entries().size());
    }
};

// Starts the tests with a core application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExif)
#include "tst_exif.moc"
