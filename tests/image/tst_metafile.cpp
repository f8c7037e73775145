/*
 * Tests how metadata is read from, written to and stripped from image files, in-memory bytes,
 * project archives and videos. Most tests build a JPEG with richJpeg(), pass it through
 * MetadataFiles and load the result into a fresh IMG::Exif to see what survived. Where the exiv2
 * program is installed, exiv2Keys() gives a second opinion that does not depend on the code under
 * test. Several tests compare whole files byte for byte, since a refused or failed write must
 * leave the old content. Files go into one temporary directory shared by the tests, so each test
 * writes its own input before it reads.
 */
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "common/fs/FileOperations.h"
#include "image/metafile/MetadataFiles.h"
#include "image/project/ProjectImage.h"
#include "JpegFixtures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <csignal>
#include <sys/resource.h>

using IMG::MetadataFiles;

namespace {

// The buffer writes straight into the returned array. A failed save is not reported here; it shows
// only in the bytes, which stay empty if the format has no writer.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return bytes;
}

QImage solid(int w, int h, QRgb c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// A file that cannot be opened also reads as empty, so comparisons against this are meaningful
// only with content that is not empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces an existing file. A short write counts as failure, so a test never goes on with half a
// fixture.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A JPEG with Exif (make, orientation, GPS, thumbnail, white point), IPTC keywords and XMP.
QByteArray richJpeg(const QByteArray& profile = QByteArray())
{
    QImage image = solid(32, 24, qRgb(120, 80, 40));
    // Qt's JPEG writer embeds the profile of the image's colour space; this is how the fixture
    // gets its ICC_PROFILE segment.
    if (!profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(profile));
    QByteArray bytes = encoded(image, "jpeg");
    IMG::initExiv2();
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    file->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "EOS";
    exif["Exif.Image.Artist"] = "Someone";
    // Exiv2 picks the stored type from the C++ type, so the cast makes this an unsigned short, as
    // Exif defines orientation.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.WhitePoint"] = Exiv2::URational(313, 1000);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Degrees, minutes and seconds as fractions: 48 degrees 51 minutes, the same latitude as the
    // XMP entry below. Having it in both places lets the GPS tests notice a copy left in either.
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 0/1";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "2/1 21/1 0/1";
    // Works on exif by reference, so the thumbnail has to be set before setExifData() copies exif
    // into the file.
    Exiv2::ExifThumb thumb(exif);
    const QByteArray t = encoded(solid(8, 6, qRgb(0, 0, 0)), "jpeg");
    thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(t.constData()), long(t.size()));
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Keywords"] = "sunset";
    iptc["Iptc.Application2.Byline"] = "Someone";
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.Rating"] = "3";
    xmp["Xmp.dc.creator"] = "Someone";
    xmp["Xmp.exif.GPSLatitude"] = "48,51.0N";
    file->setExifData(exif);
    file->setIptcData(iptc);
    file->setXmpData(xmp);
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    // Writing leaves the position undefined for our purpose; the read must start at the first byte
    // to return the whole file.
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buf = io.read(long(io.size()));
    // A deep copy, as the Exiv2 buffer is freed when the function returns.
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), int(buf.size_));
}

// Keys the exiv2 program prints for a file; empty when the program is missing.
QStringList exiv2Keys(const QString& path, bool* available)
{
    // Sets the flag before any return, so callers can tell a missing program from a file without
    // metadata; both give an empty list.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    *available = !program.isEmpty();
    if (program.isEmpty())
        return {};
    QProcess p;
    p.start(program, {QStringLiteral("-q"), QStringLiteral("-Pkv"), path});
    p.waitForFinished(30000);
    QStringList keys;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // The program pads its columns with spaces; collapsing them gives lines such as
        // "Xmp.xmp.Rating 4" that tests can match exactly.
        const QByteArray t = line.simplified();
        if (!t.isEmpty())
            keys << QString::fromUtf8(t);
    }
    return keys;
}

// Qt generates this profile itself, so the tests need no profile file on disk.
QByteArray srgbLikeProfile()
{
    return QColorSpace(QColorSpace::SRgb).iccProfile();
}

} // namespace

// The slots run in order of declaration but do not build on each other's files. The directory and
// all that is in it go away with the object.
class TestMetaFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& n) const { return m_dir.filePath(n); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A JPEG file is read from its head alone where its segments can be followed, else as a
    // whole file: either way it reads as its whole bytes do.
    void fileAndBytesAgree_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("make");
        const QByteArray rich = richJpeg();
        const QByteArray withProfile = richJpeg(srgbLikeProfile());
        // Used only as a cutting point for the damaged variants below.
        const int scan = rich.indexOf("\xFF\xDA");
        QTest::newRow("rich") << rich << QStringLiteral("Canon");
        QTest::newRow("with a colour profile") << withProfile << QStringLiteral("Canon");
        QTest::newRow("plain") << encoded(solid(40, 30, qRgb(10, 200, 30)), "jpeg") << QString();
        // The length is given because the added bytes are raw data: 13 letters and spaces plus two
        // marker bytes make 15.
        QTest::newRow("bytes after the end") << rich + QByteArray("trailing data\xFF\xD9", 15) << QStringLiteral("Canon");
        // Puts two 0xFF bytes where one stood, so the data grows by one byte and FF DA becomes FF
        // FF DA.
        QTest::newRow("fill bytes") << rich.left(scan) + QByteArray("\xFF\xFF", 2) + rich.mid(scan + 1)
                                    << QStringLiteral("Canon");
        // Expects no make, which limits this row to the comparison of the two ways of reading.
        QTest::newRow("cut in its head") << rich.left(scan / 2) << QString();
    }

    void fileAndBytesAgree()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, make);
        const QString p = path("agree.jpg");
        QVERIFY(writeFile(p, bytes));
        IMG::Exif fromFile, fromBytes;
        MetadataFiles::load(fromFile, p);
        MetadataFiles::load(fromBytes, bytes);
        // Rows without a make skip this part. For the others it proves that something was read, as
        // two empty results would agree as well.
        if (!make.isEmpty()) {
            QCOMPARE(fromFile.value(0).toString(), make);
            QVERIFY(fromFile.keywords().contains(QStringLiteral("sunset")));
            QCOMPARE(fromFile.rating(), 3);
        }
        for (int id = 0; id < IMG::Exif::EntryCount; ++id)
            QCOMPARE(fromFile.value(id), fromBytes.value(id));
        QCOMPARE(fromFile.keywords(), fromBytes.keywords());
        QCOMPARE(fromFile.iccProfile(), fromBytes.iccProfile());
        // Ties the result to the raw bytes: a profile is reported exactly when the data holds an
        // ICC_PROFILE marker.
        QCOMPARE(fromFile.iccProfile().isEmpty(), !bytes.contains("ICC_PROFILE"));
        QCOMPARE(fromFile.d_func()->xmp.count(), fromBytes.d_func()->xmp.count());
        QCOMPARE(fromFile.d_func()->iptc.count(), fromBytes.d_func()->iptc.count());
        // Only whether there is an error has to agree, not its wording.
        QCOMPARE(fromFile.errorText().isEmpty(), fromBytes.errorText().isEmpty());
    }

    void missingFile()
    {
        IMG::Exif exif;
        MetadataFiles::load(exif, path("does-not-exist.jpg"));
        QVERIFY(!exif.hasEntry(0));
        // A file that is not there still leaves a value that can be edited, unlike the project in
        // the next test.
        QVERIFY(exif.setValue(3, QStringLiteral("Artist name")));
    }

    void projectWithoutMetadata()
    {
        const QString p = path("nometa.dmxprj");
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(p).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        QVERIFY(z);
        const QByteArray info = IMG::variantMapToJson({{"version", 1}, {"width", 4}, {"height", 4},
                                                       {"image", "0.png"}, {"meta", "meta.jpg"}});
        const QByteArray image = encoded(solid(4, 4, 0xff000000), "png");
        // With a last argument of 0, libzip neither copies nor frees the buffer and reads it in
        // zip_close(), so info and image must stay alive until then.
        zip_file_add(z, "dmxinfo.json", zip_source_buffer(z, info.constData(), zip_uint64_t(info.size()), 0), 0);
        zip_file_add(z, "0.png", zip_source_buffer(z, image.constData(), zip_uint64_t(image.size()), 0), 0);
        // The entry exists but has no content: the project names a metadata file that holds
        // nothing.
        zip_file_add(z, "meta.jpg", zip_source_buffer(z, "", 0, 0), 0);
        QCOMPARE(zip_close(z), 0);

        IMG::Exif exif;
        MetadataFiles::load(exif, p);
        // Loading such a project gives a value that refuses edits.
        QVERIFY(!exif.setValue(3, QStringLiteral("x")));

        // Saving into the project stores a fresh metadata JPEG.
        IMG::Exif filled;
        MetadataFiles::load(filled, richJpeg());
        QVERIFY(MetadataFiles::save(filled, p));
        IMG::Exif back;
        MetadataFiles::load(back, p);
        QCOMPARE(back.value(0).toString(), QStringLiteral("Canon"));

        QVERIFY(MetadataFiles::removeGps(p, false));
        // The same object is loaded again and again; each load has to replace what the last one
        // left, or the empty make expected at the end could not come out.
        MetadataFiles::load(back, p);
        QCOMPARE(back.value(0).toString(), QStringLiteral("Canon"));
        QVERIFY(!back.gpsTag().valid);

        QVERIFY(MetadataFiles::removeMetadata(p, false));
        MetadataFiles::load(back, p);
        QVERIFY(back.value(0).toString().isEmpty());
    }

    void pngRatingInXmp()
    {
        const QString p = path("rated.png");
        QVERIFY(solid(10, 10, qRgb(1, 2, 3)).save(p, "png"));
        IMG::Exif exif;
        MetadataFiles::load(exif, p);
        // Entry 10 is the rating: what is set here by number comes back through rating().
        QVERIFY(exif.setValue(10, 4));
        QVERIFY(MetadataFiles::save(exif, p));
        IMG::Exif back;
        MetadataFiles::load(back, p);
        QCOMPARE(back.rating(), 4);
        bool available = false;
        const QStringList keys = exiv2Keys(p, &available);
        if (available)
            QVERIFY2(keys.contains(QStringLiteral("Xmp.xmp.Rating 4")), qPrintable(keys.join('|')));
    }

    void erasedArtistMirrored()
    {
        const QString p = path("artist.jpg");
        QVERIFY(writeFile(p, richJpeg()));
        IMG::Exif exif;
        MetadataFiles::load(exif, p);
        Exiv2::ExifData& data = exif.d_func()->exif;
        // Taken out of the Exif data directly, not through setValue(), so it is save() that has to
        // notice the missing artist and drop its XMP and IPTC counterparts. The key must exist, as
        // richJpeg() ensures, because erasing the end iterator is undefined.
        data.erase(data.findKey(Exiv2::ExifKey("Exif.Image.Artist")));
        QVERIFY(MetadataFiles::save(exif, p));
        bool available = false;
        const QStringList keys = exiv2Keys(p, &available);
        if (!available)
            QSKIP("exiv2 is not installed");
        for (const QString& k : keys) {
            QVERIFY2(!k.startsWith(QLatin1String("Xmp.dc.creator")), qPrintable(k));
            // The space after the name keeps the check from catching longer keys that start the
            // same way, such as BylineTitle.
            QVERIFY2(!k.startsWith(QLatin1String("Iptc.Application2.Byline ")), qPrintable(k));
        }
        // Only the artist's counterparts go; an unrelated IPTC entry has to stay.
        QVERIFY(keys.contains(QStringLiteral("Iptc.Application2.Keywords sunset")));
    }

    void saveForImage()
    {
        IMG::Exif exif;
        MetadataFiles::load(exif, richJpeg());
        QCOMPARE(exif.value(22).toInt(), 6);
        // 24 x 32 is the 32 x 24 source turned upright, which is what orientation 6 asks a viewer
        // to do.
        QByteArray target = encoded(solid(24, 32, qRgb(9, 9, 9)), "jpeg");
        QVERIFY(MetadataFiles::saveForImage(exif, target, 24, 32, true));
        const QString p = path("prepared.jpg");
        QVERIFY(writeFile(p, target));
        bool available = false;
        const QStringList keys = exiv2Keys(p, &available);
        IMG::Exif back;
        MetadataFiles::load(back, target);
        // If orientation 6 were kept, viewers would turn the upright picture once more.
        QVERIFY(!back.hasEntry(22));
        // Sizes come from the arguments, not from the source picture.
        QCOMPARE(back.value(23).toInt(), 24);
        QCOMPARE(back.value(24).toInt(), 32);
        QCOMPARE(back.value(35).toInt(), 1);
        QCOMPARE(back.value(2).toString(), QStringLiteral("Duskmeadow"));
        // The source's thumbnail shows the old picture, so it must not be carried over.
        QVERIFY(back.thumbnail(QSize(100, 100)).isNull());
        if (available) {
            QVERIFY(keys.contains(QStringLiteral("Exif.Photo.PixelXDimension 24")));
            for (const QString& k : keys) {
                QVERIFY2(!k.startsWith(QLatin1String("Exif.Image.Orientation")), qPrintable(k));
                QVERIFY2(!k.startsWith(QLatin1String("Exif.Image.WhitePoint")), qPrintable(k));
                QVERIFY2(!k.startsWith(QLatin1String("Exif.Thumbnail.")), qPrintable(k));
            }
        }
    }

    void colorSpaceOfProfile_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("space");
        QTest::newRow("none") << QByteArray() << 1;
        // One byte too short: the four bytes at offset 52 end at 56.
        QTest::newRow("55 bytes") << QByteArray(55, 'x') << 65535;
        QByteArray model(128, '\0');
        // Only the four bytes at offset 52 are set in an otherwise zero header, so they alone
        // decide the result.
        model.replace(52, 4, "sRGB");
        QTest::newRow("sRGB model") << model << 1;
        QTest::newRow("Adobe RGB") << QColorSpace(QColorSpace::AdobeRgb).iccProfile() << 65535;
    }

    void colorSpaceOfProfile()
    {
        QFETCH(QByteArray, profile);
        QFETCH(int, space);
        QCOMPARE(MetadataFiles::colorSpaceOfProfile(profile), space);
    }

    void removeMetadataLeavesGif()
    {
        const QString p = path("a.gif");
        // Qt's own GIF plugin reads but does not write, so the save usually fails and the embedded
        // bytes are used instead.
        QVERIFY(solid(5, 5, qRgb(1, 1, 1)).save(p, "gif") || writeFile(p, QByteArray::fromBase64(
            "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7")));
        const QByteArray before = fileBytes(p);
        // Both calls report success although there is nothing they change in a GIF; the byte
        // comparison below proves the file was not rewritten.
        QVERIFY(MetadataFiles::removeMetadata(p, false));
        QVERIFY(MetadataFiles::removeGps(p, false));
        QCOMPARE(fileBytes(p), before);
    }

    void removeMetadataKeepsProfileAndTime()
    {
        const QString p = path("strip.jpg");
        QVERIFY(writeFile(p, richJpeg(srgbLikeProfile())));
        IMG::Exif before;
        MetadataFiles::load(before, p);
        QVERIFY(!before.iccProfile().isEmpty());
        // Set after the fixture is written and right before the removal, since any later write
        // would move the time on.
        QVERIFY(FS::setFileTime(p, 0, 1500000000));
        // With true as second argument the modification time survives, although the file is
        // rewritten.
        QVERIFY(MetadataFiles::removeMetadata(p, true));
        IMG::Exif after;
        MetadataFiles::load(after, p);
        QVERIFY(after.value(0).toString().isEmpty());
        QVERIFY(after.keywords().isEmpty());
        // The profile is not treated as metadata to strip, as without it the colours would be
        // shown differently.
        QCOMPARE(after.iccProfile(), before.iccProfile());
        qint64 creation = 0, modification = 0;
        QVERIFY(FS::fileTime(p, &creation, &modification));
        QCOMPARE(modification, qint64(1500000000));
    }

    void removeGpsOnly()
    {
        const QString p = path("gps.jpg");
        QVERIFY(writeFile(p, richJpeg()));
        IMG::Exif before;
        MetadataFiles::load(before, p);
        // Makes sure there was a position to remove; otherwise the check after the removal would
        // prove nothing.
        QVERIFY(before.gpsTag().valid);
        QVERIFY(MetadataFiles::removeGps(p, false));
        IMG::Exif after;
        MetadataFiles::load(after, p);
        QVERIFY(!after.gpsTag().valid);
        QCOMPARE(after.value(0).toString(), QStringLiteral("Canon"));
        bool available = false;
        const QStringList keys = exiv2Keys(p, &available);
        // Without the exiv2 program the list is empty and the loop checks nothing, so the test
        // still passes on the checks above.
        for (const QString& k : keys) {
            QVERIFY2(!k.startsWith(QLatin1String("Exif.GPSInfo.")), qPrintable(k));
            QVERIFY2(!k.startsWith(QLatin1String("Xmp.exif.GPS")), qPrintable(k));
        }
    }

    void clipboardJpeg()
    {
        // Even a value without entries gives a valid JPEG: a single, nearly white pixel that
        // serves as carrier.
        const QByteArray plain = MetadataFiles::toJpegData(IMG::Exif());
        QImage image;
        QVERIFY(image.loadFromData(plain, "jpeg"));
        QCOMPARE(image.size(), QSize(1, 1));
        // JPEG is lossy, so white is accepted with a small margin.
        QVERIFY(qRed(image.pixel(0, 0)) > 250);
        IMG::Exif empty;
        MetadataFiles::load(empty, plain);
        // The carrier must not add entries of its own.
        QVERIFY(empty.isEmpty());

        IMG::Exif exif;
        MetadataFiles::load(exif, richJpeg());
        const QByteArray carried = MetadataFiles::toJpegData(exif);
        IMG::Exif back;
        MetadataFiles::load(back, carried);
        QCOMPARE(back.value(0).toString(), QStringLiteral("Canon"));
        // Thumbnail and white point describe the original picture, not the carrier, and are left
        // out.
        QVERIFY(back.thumbnail(QSize(100, 100)).isNull());
        QVERIFY(back.d_func()->exif.findKey(Exiv2::ExifKey("Exif.Image.WhitePoint")) == back.d_func()->exif.end());
    }

    // A JPEG file's save rewrites the segments before its scan and keeps the rest: the file
    // ends up exactly as the same save into its whole bytes.
    void fileSaveMatchesBytesSave_data()
    {
        QTest::addColumn<QByteArray>("original");
        const QByteArray rich = richJpeg(srgbLikeProfile());
        const int scan = rich.indexOf("\xFF\xDA");
        QTest::newRow("rich") << rich;
        QTest::newRow("plain") << encoded(solid(40, 30, qRgb(10, 200, 30)), "jpeg");
        QTest::newRow("bytes after the end") << rich + QByteArray("trailing data\xFF\xD9", 15);
        // Fill bytes before the scan marker and a cut file take the whole-file route.
        QTest::newRow("fill bytes") << rich.left(scan) + QByteArray("\xFF\xFF", 2) + rich.mid(scan + 1);
        QTest::newRow("cut in its head") << rich.left(scan / 2);
        // Just the start and end markers, four bytes in all, so a walk over the segments meets the
        // end without a scan.
        QTest::newRow("end before any scan") << QByteArray("\xFF\xD8\xFF\xD9", 4);
    }

    void fileSaveMatchesBytesSave()
    {
        QFETCH(QByteArray, original);
        const QString p = path("streamed.jpg");
        QVERIFY(writeFile(p, original));
        IMG::Exif exif;
        MetadataFiles::load(exif, p);
        // The rich fixture has rating 3 and artist "Someone", so both edits really change it.
        exif.setRating(4);
        exif.setValue(3, QStringLiteral("Another"));
        // Copied after the edits, so that both saves start from the same state and neither sees
        // what the other did to its value.
        IMG::Exif copy(exif);
        QByteArray expected = original;
        // The array is input and output at once: it is rewritten in place, hence the separate copy
        // of the original.
        const bool expectedOk = MetadataFiles::save(copy, expected);
        const bool ok = MetadataFiles::save(exif, p);
        QCOMPARE(ok, expectedOk);
        // When the save into bytes fails, the file has to be untouched; when it succeeds, the file
        // has to equal those bytes.
        QCOMPARE(fileBytes(p), expectedOk ? expected : original);
        if (!ok)
            return;
        IMG::Exif back;
        MetadataFiles::load(back, p);
        QCOMPARE(back.rating(), 4);
        QCOMPARE(back.displayText(3), QStringLiteral("Another"));
    }

    // The colour profile a save leaves in a JPEG file is the value's: kept, cleared or added.
    void saveSetsProfile_data()
    {
        QTest::addColumn<bool>("fileHasProfile");
        // The two flags cover all four combinations of a profile in the file and in the value.
        QTest::addColumn<bool>("valueHasProfile");
        QTest::newRow("none stays none") << false << false;
        QTest::newRow("kept") << true << true;
        QTest::newRow("cleared") << true << false;
        QTest::newRow("added") << false << true;
    }

    void saveSetsProfile()
    {
        QFETCH(bool, fileHasProfile);
        QFETCH(bool, valueHasProfile);
        const QByteArray profile = srgbLikeProfile();
        const QString p = path("profile.jpg");
        QVERIFY(writeFile(p, richJpeg(fileHasProfile ? profile : QByteArray())));
        IMG::Exif exif;
        MetadataFiles::load(exif, p);
        QCOMPARE(exif.iccProfile().isEmpty(), !fileHasProfile);
        // An empty array clears the profile, so "cleared" removes one the file had and "added"
        // gives it one it lacked.
        exif.setIccProfile(valueHasProfile ? profile : QByteArray());
        exif.setRating(2);
        QVERIFY(MetadataFiles::save(exif, p));
        IMG::Exif back;
        MetadataFiles::load(back, p);
        QCOMPARE(back.rating(), 2);
        QCOMPARE(back.iccProfile(), valueHasProfile ? profile : QByteArray());
        // Looks at the raw file too, so a leftover segment that the loader ignores would still be
        // found.
        QCOMPARE(fileBytes(p).contains("ICC_PROFILE"), valueHasProfile);
    }

    // A write that stops part way (here at a file size limit) leaves the old file whole and
    // no temporary file behind.
    void failedStreamedSaveLeavesFile()
    {
        // A directory of its own, because the final listing must show exactly one file and the
        // shared directory holds those of other tests.
        QTemporaryDir dir;
        const QString p = dir.filePath("limited.jpg");
        const QByteArray original = encoded(JpegFixtures::gradient(400, 300), "jpeg");
        QVERIFY(writeFile(p, original));
        IMG::Exif exif;
        MetadataFiles::load(exif, p);
        exif.setRating(1);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error that save() can report.
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered, so an unprivileged process can raise it again. At half
        // the original size, a rewritten copy cannot be completed.
        limited.rlim_cur = rlim_t(original.size() / 2);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool ok = MetadataFiles::save(exif, p);
        // Limit and signal are restored before the first check, because a failed QVERIFY returns
        // at once and would leave later tests unable to write larger files.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        QVERIFY(!ok);
        QCOMPARE(fileBytes(p), original);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("limited.jpg")});
    }

    void failedSaveLeavesFile()
    {
        // Bytes the library cannot take: the file stays as it was.
        const QString p = path("text.jpg");
        QVERIFY(writeFile(p, "not a picture at all"));
        IMG::Exif exif;
        // The value itself is good, so the refusal can only come from the target file.
        MetadataFiles::load(exif, richJpeg());
        QVERIFY(!MetadataFiles::save(exif, p));
        QCOMPARE(fileBytes(p), QByteArray("not a picture at all"));
        QVERIFY(!MetadataFiles::removeMetadata(p, false));
        QCOMPARE(fileBytes(p), QByteArray("not a picture at all"));
    }

    void pngChunkClaims_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fits");
        const QByteArray png = encoded(solid(6, 4, qRgb(9, 8, 7)), "png");
        QTest::newRow("whole PNG") << png << true;
        // Data after the end chunk is tolerated; only chunks that claim more than there is are
        // refused.
        QTest::newRow("bytes after the end chunk") << (png + QByteArray(5, 'x')) << true;
        QTest::newRow("not a PNG") << QByteArray("\xff\xd8\xff\xd9", 4) << true;
        // A text chunk before the data that claims 1.8 GB.
        QByteArray forged = png;
        // Offset 33 is right behind the 8-byte signature and the 25-byte header chunk. The 21
        // bytes are length, type, 9 bytes of text and checksum, but the length field says
        // 0x6e740000.
        forged.insert(33, QByteArray("\x6e\x74\x00\x00tEXtkey\0value\0\0\0\0", 21));
        QTest::newRow("chunk longer than the data") << forged << false;
        // Takes off the 12-byte end chunk and the last 8 bytes of the chunk before it.
        QTest::newRow("cut inside a chunk") << png.left(png.size() - 20) << false;
    }

    void pngChunkClaims()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fits);
        QCOMPARE(IMG::fitsForRewrite(bytes), fits);
        // Writing into bytes that do not fit is refused with a reason and changes nothing.
        IMG::Exif exif;
        MetadataFiles::load(exif, richJpeg());
        // A copy, so the result can be compared with what went in.
        QByteArray written = bytes;
        if (!fits) {
            QVERIFY(!MetadataFiles::save(exif, written));
            QCOMPARE(written, bytes);
            QVERIFY(!exif.errorText().isEmpty());
            // Removing metadata from a file has to refuse the same data, not just save() into
            // bytes.
            const QString p = path("forged.png");
            QVERIFY(writeFile(p, bytes));
            QVERIFY(!MetadataFiles::removeMetadata(p, false));
            QCOMPARE(fileBytes(p), bytes);
        }
    }

    // The library's QuickTime reader lists an "ftyp" box's brands for as many bytes as the box
    // claims (a 218-byte file took gigabytes and minutes): a claim past the end of the data is
    // refused before the library reads the video.
    void quickTimeBrandClaims_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        // A short camera video the library reads as QuickTime, with two "ftyp" boxes of 16 bytes.
        const QByteArray video = QByteArray::fromHex(
                "0000007c7575696485c0b687820f000000106674797063727820000000016372782069736f2c000000000000006d000400000000068c6d6f6f760000067c333a303234333a32203a3139350105000100000000087472616b0000001800000a0000000000001643000001000014000000007c7575696485c0b687820f00000010667479706372782000000001637278206900bb736f6d000400000000068c6d6f6f00760000067c333a30323a32392031333a34350105000100000000087472616b0000001800000a00000000000016430000010000140000bb00");
        // The size field is the four bytes ahead of the type, hence at - 4. Box 0 is the first
        // "ftyp", any other number the last; the length stays the same, so offsets in the copy
        // still hold.
        const auto withSize = [&video](int box, const QByteArray& size) {
            QByteArray b = video;
            const int at = box == 0 ? b.indexOf("ftyp") : b.lastIndexOf("ftyp");
            b.replace(at - 4, 4, size);
            return b;
        };
        // The unchanged video must not be reported as damaged, which guards against a check that
        // is too strict.
        QTest::newRow("boxes that fit") << video << false;
        // As the fuzzer found it: both boxes claim 300 MB.
        QTest::newRow("both claiming 300 MB")
                << withSize(1, QByteArray::fromHex("11e08118")).replace(14, 4, QByteArray::fromHex("11e08118")) << true;
        QTest::newRow("the second claiming 300 MB") << withSize(1, QByteArray::fromHex("11e08118")) << true;
        // A size of 1 means that a 64-bit size follows the type, so the bytes there are read as
        // the length.
        QTest::newRow("a 64-bit size past the end") << withSize(0, QByteArray::fromHex("00000001")) << true;
        // Size and type alone take 8 bytes, so no box can be 4 bytes long.
        QTest::newRow("a size below its header") << withSize(0, QByteArray::fromHex("00000004")) << true;
    }

    void quickTimeBrandClaims()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        const QString damage = QStringLiteral("metadata cannot be read: damaged video data");
        // Videos are read from their files (bytes in memory are pictures only).
        const QString p = path("clip.mov");
        QVERIFY(writeFile(p, bytes));
        IMG::Exif exif;
        MetadataFiles::load(exif, p);
        // Compares with this one message, so a row that is not damaged may still report some other
        // error.
        QCOMPARE(exif.errorText() == damage, damaged);
    }

    void corruptBlocks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = richJpeg();
        QTest::newRow("truncated") << good.left(good.size() / 3);
        QByteArray flipped = good;
        // Changes every fifth byte from 20 up to at most 599; the first 20 bytes stay intact, so
        // the data still starts as a JPEG.
        for (int i = 20; i < qMin(600, flipped.size()); i += 5)
            flipped[i] = char(flipped[i] ^ 0x33);
        QTest::newRow("flipped") << flipped;
        // The literal is split because E is a hex digit and would otherwise join the escape before
        // it. The segment claims 65535 bytes, but only 62 follow its marker.
        QTest::newRow("app1 only") << (QByteArray("\xff\xd8\xff\xe1\xff\xff" "Exif\0\0II*\0", 16) + QByteArray(50, '\xff'));
    }

    // Makes no claim about the results, which are ignored on purpose of the calls below: the test
    // passes when loading, saving and stripping damaged data all return without a crash.
    void corruptBlocks()
    {
        QFETCH(QByteArray, bytes);
        IMG::Exif exif;
        MetadataFiles::load(exif, bytes);
        const QString p = path("corrupt.jpg");
        QVERIFY(writeFile(p, bytes));
        MetadataFiles::load(exif, p);
        MetadataFiles::save(exif, p);
        MetadataFiles::removeGps(p, false);
        MetadataFiles::toJpegData(exif);
    }
};

// Runs on a QCoreApplication, so no display is needed. QImage works with that, but a test that
// used QPixmap or widgets would not.
QTEST_GUILESS_MAIN(TestMetaFile)
#include "tst_metafile.moc"
