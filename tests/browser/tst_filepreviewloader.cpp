/*
 * Writes pictures, good and damaged, into a temporary folder, has a FilePreviewLoader read each
 * one by its path, and checks the metadata, size, preview and state it reports. The loading
 * happens while the loader is constructed, so time, memory and decode budget are measured around
 * that one statement, with the counters reset just before it. State 0 goes with a usable preview,
 * 2 with a file that has none, and 3 with the placeholder for audio. Most inputs are built in
 * code, so each expected value can be worked out from the test itself.
 */
#include "DamagedJpeg.h"
#include "HostilePictures.h"
#include "PngFixtures.h"
#include "MetadataFixtures.h"
#include "TestSupport.h"
#include "browser/files/FilePreviewLoader.h"
#include "image/DecodeBudget.h"
#include "image/heif/HeifRoutes.h"
#include "image/TargetSize.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Fixtures;

// The cases share nothing but the folder. Data rows of one case reuse a file name, so each row's
// file replaces the one before, and no case may count on a file that another has written.
class TestFilePreviewLoader : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // One flat colour, for cases where the picture only carries metadata and its content does not
    // matter.
    static QImage picture(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        return image;
    }

private slots:
    void jpegExifFacts_data()
    {
        QTest::addColumn<bool>("little");
        QTest::newRow("little-endian") << true;
        QTest::newRow("big-endian") << false;
    }
    // The same facts are written in both byte orders, so a reader that ignores the order mark of
    // the TIFF header fails in one of the rows.
    void jpegExifFacts()
    {
        QFETCH(bool, little);
        Tiff t(little);
        // Tag 271 is the make, 272 the model, 274 the orientation and 18246 the rating. 36867
        // holds the date the picture was taken and 37521 the fraction of its second.
        t.ifd0 << Tiff::ascii(271, "Canon") << Tiff::ascii(272, "LG") << t.shortValue(274, 1)
               << t.shortValue(18246, 3);
        t.exif << Tiff::ascii(36867, "2019:05:01 10:20:30") << Tiff::ascii(37521, "5");
        // Degrees, minutes and seconds are fractions: 3600/100 is 36 seconds. Latitude is 33 +
        // 51/60 + 36/3600 = 33.86, negative because the reference is S; longitude is 151 + 12/60 =
        // 151.2, positive for E.
        t.gps << Tiff::ascii(1, "S") << t.rationals(2, {{33, 1}, {51, 1}, {3600, 100}}) << Tiff::ascii(3, "E")
              << t.rationals(4, {{151, 1}, {12, 1}, {0, 1}});
        const QString path = write("a.jpg", jpegWith(picture(64, 48), {exifSegment(t.build())}));
        FilePreviewLoader loader(path);
        QCOMPARE(loader.make(), QStringLiteral("Canon"));
        QCOMPARE(loader.model(), QStringLiteral("LG"));
        // The date in the file names no zone, so its wall-clock time is kept as if it were UTC.
        // The fraction "5" adds 500 ms.
        QCOMPARE(loader.takenTime(), QDateTime(QDate(2019, 5, 1), QTime(10, 20, 30, 500), Qt::UTC).toMSecsSinceEpoch());
        QCOMPARE(loader.rating(), 3);
        QVERIFY(loader.hasMetadata());
        QVERIFY(loader.hasGps());
        QCOMPARE(loader.latitude(), -(33.0f + 51.0f / 60.0f + 36.0f / 3600.0f));
        QVERIFY(qAbs(loader.longitude() - 151.2f) < 1e-4f);
        QCOMPARE(loader.size(), QSize(64, 48));
        QCOMPARE(loader.fileType(), 0);
        QCOMPARE(loader.previewState(), qint64(0));
    }

    void dateChoice_data()
    {
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("digitized");
        QTest::addColumn<int>("fileDateCount");
        QTest::addColumn<int>("expectedDay");
        // Each source carries its own day, original 1, digitized 2 and file date 3, so the day of
        // the result tells which one was used. Day 0 stands for no date.
        QTest::newRow("original wins") << true << true << 20 << 1;
        QTest::newRow("digitized next") << false << true << 20 << 2;
        QTest::newRow("file date last") << false << false << 20 << 3;
        // The text has 19 characters and needs a count of 20 with its closing zero. A count of 19
        // leaves the zero out, and such a date is not taken.
        QTest::newRow("short file date ignored") << false << false << 19 << 0;
    }
    void dateChoice()
    {
        QFETCH(bool, original);
        QFETCH(bool, digitized);
        QFETCH(int, fileDateCount);
        QFETCH(int, expectedDay);
        Tiff t;
        t.ifd0 << Tiff::ascii(306, "2020:01:03 00:00:00", fileDateCount);
        if (original)
            t.exif << Tiff::ascii(36867, "2020:01:01 00:00:00");
        if (digitized)
            t.exif << Tiff::ascii(36868, "2020:01:02 00:00:00");
        // This fraction belongs to the file date alone. It is present in all rows, so the rows
        // that use another date also check that its 120 ms are not added to them.
        t.exif << Tiff::ascii(37520, "12");
        const QString path = write("d.jpg", jpegWith(picture(8, 8), {exifSegment(t.build())}));
        FilePreviewLoader loader(path);
        if (expectedDay == 0) {
            QCOMPARE(loader.takenTime(), qint64(0));
        } else {
            const QDateTime dt = QDateTime::fromMSecsSinceEpoch(loader.takenTime(), Qt::UTC);
            QCOMPARE(dt.date(), QDate(2020, 1, expectedDay));
            QCOMPARE(dt.time().msec(), expectedDay == 3 ? 120 : 0);
        }
    }

    void subSeconds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ms");
        // The digits are what follows a decimal point, not a count of milliseconds: "5" is 0.5 s
        // or 500 ms, "12" is 120 ms. Digits past the third are cut off, not rounded, so "4567"
        // gives 456. Text without digits adds nothing.
        QTest::newRow("5") << QByteArray("5") << 500;
        QTest::newRow("12") << QByteArray("12") << 120;
        QTest::newRow("123") << QByteArray("123") << 123;
        QTest::newRow("long") << QByteArray("4567") << 456;
        QTest::newRow("text") << QByteArray("ab") << 0;
    }
    void subSeconds()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, ms);
        Tiff t;
        t.exif << Tiff::ascii(36867, "2019:05:01 10:20:30") << Tiff::ascii(37521, text);
        FilePreviewLoader loader(write("s.jpg", jpegWith(picture(8, 8), {exifSegment(t.build())})));
        // The remainder of a division by 1000 is the millisecond part, because the date lies after
        // 1970 and the value is positive.
        QCOMPARE(int(loader.takenTime() % 1000), ms);
    }

    void ratingSources_data()
    {
        QTest::addColumn<int>("tiffRating");
        QTest::addColumn<QString>("xmpAttribute");
        QTest::addColumn<int>("expected");
        // XMP wins over the TIFF tag when its value is allowed. 7 is not, so the tag's 3 stands;
        // -1 is allowed and comes through as it is. Without either source the rating is 0.
        QTest::newRow("xmp over tiff") << 3 << "5" << 5;
        QTest::newRow("xmp out of range") << 3 << "7" << 3;
        QTest::newRow("xmp minus one") << -100 << "-1" << -1;
        QTest::newRow("none") << -100 << "" << 0;
    }
    void ratingSources()
    {
        QFETCH(int, tiffRating);
        QFETCH(QString, xmpAttribute);
        QFETCH(int, expected);
        QList<QByteArray> segments;
        // -100 means that the row has no TIFF rating, and then no Exif segment is written at all.
        // An empty attribute leaves out the XMP segment in the same way.
        if (tiffRating != -100) {
            Tiff t;
            t.ifd0 << t.shortValue(18246, quint16(tiffRating));
            segments << exifSegment(t.build());
        }
        if (!xmpAttribute.isEmpty())
            segments << xmpSegment(xmpPacket(QString(), QStringLiteral("xmp:Rating=\"%1\"").arg(xmpAttribute)));
        FilePreviewLoader loader(write("r.jpg", jpegWith(picture(8, 8), segments)));
        QCOMPARE(loader.rating(), expected);
    }

    void keywordsIptcBeforeXmp()
    {
        // Dataset 1:90 with the bytes ESC % G declares the texts to be UTF-8. The 2:25 datasets
        // are the keywords, one each.
        QByteArray iptc = iptcDataset(1, 90, QByteArray("\x1B\x25\x47", 3)) + iptcDataset(2, 25, "red")
            + iptcDataset(2, 25, " blue ") + iptcDataset(2, 25, "a,b") + iptcDataset(2, 25, "   ");
        const QByteArray xmp = xmpPacket(QStringLiteral("<dc:subject><rdf:Bag><rdf:li>x, y</rdf:li></rdf:Bag></dc:subject>"));
        // The XMP segment stands first in the file, so the IPTC keywords win by rank and not by
        // position.
        FilePreviewLoader both(write("k.jpg", jpegWith(picture(8, 8), {xmpSegment(xmp), photoshopIptcSegment(iptc)})));
        // Spaces around a keyword are trimmed, a comma inside becomes an underscore, and a keyword
        // of spaces only is dropped.
        QCOMPARE(both.keywords(), QStringList({"red", "blue", "a_b"}));
        FilePreviewLoader xmpOnly(write("k2.jpg", jpegWith(picture(8, 8), {xmpSegment(xmp)})));
        QCOMPARE(xmpOnly.keywords(), QStringList({"x_ y"}));
        QVERIFY(xmpOnly.hasMetadata());
    }

    void secondExifSegmentIgnored()
    {
        Tiff a, b;
        a.ifd0 << Tiff::ascii(271, "First");
        // The second segment has a model and the first has none. An empty model therefore shows
        // that the segments are not merged, not even for tags missing from the first.
        b.ifd0 << Tiff::ascii(271, "Second") << Tiff::ascii(272, "Model2");
        FilePreviewLoader loader(write("two.jpg", jpegWith(picture(8, 8), {exifSegment(a.build()), exifSegment(b.build())})));
        QCOMPARE(loader.make(), QStringLiteral("First"));
        QVERIFY(loader.model().isEmpty());
    }

    void gpsNeedsBothReferences()
    {
        Tiff t;
        // Both coordinates are there, but the longitude has no E or W. Without it the sign is
        // unknown, so the whole position is dropped, latitude included.
        t.gps << Tiff::ascii(1, "N") << t.rationals(2, {{10, 1}, {0, 1}, {0, 1}}) << t.rationals(4, {{20, 1}, {0, 1}, {0, 1}});
        FilePreviewLoader loader(write("g.jpg", jpegWith(picture(8, 8), {exifSegment(t.build())})));
        QVERIFY(!loader.hasGps());
    }

    void commentMarksMetadata()
    {
        FilePreviewLoader with(write("c.jpg", jpegWith(picture(8, 8), {segment(0xFE, "hello")})));
        QVERIFY(with.hasMetadata());
        // A comment of spaces only does not count as metadata.
        FilePreviewLoader blank(write("c2.jpg", jpegWith(picture(8, 8), {segment(0xFE, "   ")})));
        QVERIFY(!blank.hasMetadata());
    }

    void budgetAndOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("preview");
        // The preview may have 262144 pixels. 6000 x 4000 is 24 million, so both sides shrink by
        // the square root of 262144 / 24000000, about 0.1045, which gives 627 x 418, or 262086
        // pixels.
        QTest::newRow("upright") << 1 << QSize(6000, 4000) << QSize(627, 418);
        QTest::newRow("rotated") << 6 << QSize(4000, 6000) << QSize(418, 627);
    }
    void budgetAndOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QSize, preview);
        Tiff t;
        t.ifd0 << t.shortValue(274, quint16(orientation));
        // A PNG goes through the generic reader: the budget scale is exact.
        const QByteArray exif = QByteArray("Exif\0\0", 6) + t.build();
        // The orientation travels as an Exif block written as hex text in a tEXt chunk, which the
        // loader has to decode before it can turn the picture.
        const QByteArray profile = rawProfile("exif", exif);
        QImage big(6000, 4000, QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        const QString path = write(QStringLiteral("big%1.png").arg(orientation),
                                   pngWith(big, {pngChunk("tEXt", "Raw profile type exif" + QByteArray(1, '\0') + profile)}));
        FilePreviewLoader loader(path);
        // Size and preview are those of the upright picture: with orientation 6 the stored 6000 x
        // 4000 is reported as 4000 x 6000. The profile is used for this and still does not count
        // as metadata.
        QCOMPARE(loader.size(), size);
        QCOMPARE(loader.image().size(), preview);
        QVERIFY(!loader.hasMetadata());
    }

    void jpegScaledDecode()
    {
        QImage big(4000, 3000, QImage::Format_RGB32);
        big.fill(QColor(200, 30, 30));
        FilePreviewLoader plain(write("p.jpg", jpegBytes(big)));
        QCOMPARE(plain.size(), QSize(4000, 3000));
        QVERIFY(qint64(plain.image().width()) * plain.image().height() <= 262144);
        // The budget alone would allow a tiny preview. Full use of it gives about 591 x 443; a
        // plain 1/8 decode would be 500 x 375 and fail here.
        QVERIFY(plain.image().width() >= 580);
    }

    // The preview is the picture itself, decoded within the budget, never the camera's embedded
    // thumbnail (which may show another crop or an older edit).
    void jpegPreviewIsThePictureNotItsEmbeddedThumbnail_data()
    {
        QTest::addColumn<QSize>("thumbSize");
        QTest::newRow("thumbnail of 320 x 240") << QSize(320, 240);
        QTest::newRow("thumbnail of 160 x 120") << QSize(160, 120);
    }
    void jpegPreviewIsThePictureNotItsEmbeddedThumbnail()
    {
        QFETCH(QSize, thumbSize);
        // Green picture, red thumbnail: the colour of the preview gives its source away.
        QImage green(1200, 800, QImage::Format_RGB32);
        green.fill(QColor(0, 200, 0));
        QImage red(thumbSize, QImage::Format_RGB32);
        red.fill(QColor(250, 0, 0));
        Tiff t;
        t.ifd0 << Tiff::ascii(271, "Cam");
        t.thumbnail = jpegBytes(red, 80);
        FilePreviewLoader loader(write("t.jpg", jpegWith(green, {exifSegment(t.build())})));
        QCOMPARE(loader.size(), QSize(1200, 800));
        QCOMPARE(loader.make(), QString("Cam"));
        const QImage preview = loader.image();
        QVERIFY(qint64(preview.width()) * preview.height() <= 262144);
        // The picture is 3:2 and both thumbnails are 4:3, so the shape is a second sign. 1200 x
        // 800 shrinks to 627 x 418, and 627 * 2 = 418 * 3 = 1254, while 320 x 240 would give 640
        // against 720.
        QCOMPARE(preview.width() * 2, preview.height() * 3);
        const QRgb centre = preview.pixel(preview.width() / 2, preview.height() / 2);
        // Limits instead of exact values, because JPEG coding and scaling shift colours slightly.
        QVERIFY2(qGreen(centre) > 150 && qRed(centre) < 60, qPrintable(QString::number(centre, 16)));
    }

    // Directory offsets near 4 GB must not wrap past the bounds checks of the thumbnail walk.
    void exifThumbnailOffsetsNearFourGigabytes_data()
    {
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("second");
        // In 32 bits, adding the two bytes of the entry count to 0xFFFFFFFF gives 1, and adding
        // them to 0xFFFFFFFE gives 0. Both would look like offsets inside the block.
        QTest::newRow("second directory") << quint32(8) << quint32(0xFFFFFFFF);
        QTest::newRow("second directory - 1") << quint32(8) << quint32(0xFFFFFFFE);
        QTest::newRow("first directory") << quint32(0xFFFFFFFF) << quint32(0);
    }
    void exifThumbnailOffsetsNearFourGigabytes()
    {
        QFETCH(quint32, first);
        QFETCH(quint32, second);
        // Low byte first, to match the "II" mark of the header. With a first offset of 8, the
        // directory follows the header directly: a zero entry count at 8 and the pointer to the
        // second directory at 10.
        auto le32 = [](quint32 v) {
            QByteArray b(4, '\0');
            for (int i = 0; i < 4; ++i)
                b[i] = char((v >> (8 * i)) & 0xFF);
            return b;
        };
        // No entries in the first directory, then the pointer to the second.
        const QByteArray tiff = QByteArray("II*\0", 4) + le32(first) + QByteArray(2, '\0') + le32(second)
                              + QByteArray(16, '\0');
        FilePreviewLoader loader(write("wrap.jpg", jpegWith(picture(8, 8), {exifSegment(tiff)})));
        // A thumbnail directory that leads nowhere must not cost the file its own preview.
        QCOMPARE(loader.image().size(), QSize(8, 8));
    }

    void pngTextChunks()
    {
        // A tEXt chunk holds a keyword, a zero byte and the text.
        const QByteArray desc = "Description" + QByteArray(1, '\0') + "a view";
        FilePreviewLoader d(write("d.png", pngWith(picture(4, 4), {pngChunk("tEXt", desc)})));
        QVERIFY(d.hasMetadata());
        // An empty tEXt stops the walk: the description after it is not read.
        const QByteArray empty = "Comment" + QByteArray(1, '\0');
        FilePreviewLoader e(write("e.png", pngWith(picture(4, 4), {pngChunk("tEXt", empty), pngChunk("tEXt", desc)})));
        QVERIFY(!e.hasMetadata());
        // iTXt with XMP, compressed.
        const QByteArray xmp = xmpPacket(QStringLiteral("<xmp:Rating>4</xmp:Rating>"));
        // qCompress puts four bytes of length in front of the zlib stream. PNG wants the bare
        // stream, so they are cut off.
        const QByteArray z = qCompress(xmp).mid(4);
        // After the keyword and its zero come the compression flag 1 and method 0, then an empty
        // language tag and an empty translated keyword, each ended by a zero, and last the
        // compressed text.
        const QByteArray itxt = "XML:com.adobe.xmp" + QByteArray(1, '\0') + QByteArray("\x01\x00", 2) + QByteArray(1, '\0')
            + QByteArray(1, '\0') + z;
        FilePreviewLoader x(write("x.png", pngWith(picture(4, 4), {pngChunk("iTXt", itxt)})));
        QCOMPARE(x.rating(), 4);
        QVERIFY(x.hasMetadata());
    }

    void webpChunks()
    {
        Tiff t;
        t.ifd0 << Tiff::ascii(272, "Pixel");
        const QByteArray exif = t.build();
        // The chunk states a length of 10, low byte first, and has ten zero bytes of content.
        QByteArray chunks = "VP8X" + QByteArray("\x0a\x00\x00\x00", 4) + QByteArray(10, '\0');
        chunks += "EXIF";
        const int n = exif.size();
        // Chunk lengths take four bytes, low byte first. The Exif block is far below 65536 bytes,
        // so the upper two are zero.
        chunks.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char(0)).append(char(0));
        chunks += exif;
        // RIFF chunks start at even offsets. An odd one gets a padding byte that its stated length
        // does not include, and a reader that misses it loses its place.
        if (n & 1)
            chunks.append('\0');
        QByteArray file = "RIFF";
        // The RIFF length counts all that follows it: the four letters WEBP and the chunks.
        const int riff = chunks.size() + 4;
        file.append(char(riff & 0xFF)).append(char((riff >> 8) & 0xFF)).append(char(0)).append(char(0));
        file += "WEBP" + chunks;
        // The file contains no picture data at all, so the model must be read without a successful
        // decode. As with the PNG profile, it does not set the metadata mark.
        FilePreviewLoader loader(write("w.webp", file));
        QCOMPARE(loader.model(), QStringLiteral("Pixel"));
        QVERIFY(!loader.hasMetadata());
    }

    void tiffFile()
    {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_dir.filePath("t.tif");
        QVERIFY(image.save(path, "tiff"));
        FilePreviewLoader loader(path);
        // Nothing was added to this file beyond what Qt's TIFF writer puts there, and it still
        // counts as having metadata.
        QVERIFY(loader.hasMetadata());
        QCOMPARE(loader.size(), QSize(30, 20));
        QVERIFY(!loader.image().isNull());
    }

    // An AVIF, by whatever name, gets the listing's preview and its size, as the viewer opens it.
    void avifPreview_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("photo.avif") << "photo.avif";
        // AVIF content under a JPEG name: the loader has to go by the content, or this row gets no
        // preview.
        QTest::newRow("photo.jpg") << "photo.jpg";
    }
    void avifPreview()
    {
        QFETCH(QString, name);
        const QString encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
        // A missing tool skips the case on a developer's machine but fails it in CI, where a skip
        // could go unnoticed for good. The missing AV1 encoder below is handled the same way.
        if (encoder.isEmpty()) {
            if (TestSupport::inCi())
                QFAIL("heif-enc is not installed (CI needs it: scripts/install-deps)");
            QSKIP("heif-enc is not installed");
        }
        QImage source(64, 48, QImage::Format_RGB32);
        source.fill(QColor(200, 40, 40));
        const QString png = m_dir.filePath(QStringLiteral("avif-source.png"));
        QVERIFY(source.save(png, "png"));
        const QString path = m_dir.filePath(name);
        // An output left from before would satisfy the exists check below even if the encoder
        // wrote nothing.
        QFile::remove(path);
        QProcess enc;
        enc.start(encoder, {QStringLiteral("-A"), QStringLiteral("-q"), QStringLiteral("90"), png, QStringLiteral("-o"), path});
        QVERIFY(enc.waitForFinished(60000));
        if (enc.exitCode() != 0 || !QFile::exists(path)) {
            if (TestSupport::inCi())
                QFAIL("heif-enc wrote no AVIF");
            QSKIP("heif-enc has no AV1 encoder here");
        }
        // The road of HEIF files that the program installs while no raw engine has.
        HEIF::installRoutes();
        // The routes have to be installed before the loader is constructed, since that is when the
        // file is decoded.
        FilePreviewLoader loader(path);
        QCOMPARE(loader.size(), QSize(64, 48));
        QCOMPARE(loader.image().size(), QSize(64, 48));
        const QColor centre = loader.image().pixelColor(32, 24);
        // The encoder runs at quality 90 and is lossy, so each channel may be off by up to 23.
        QVERIFY2(qAbs(centre.red() - 200) < 24 && qAbs(centre.green() - 40) < 24 && qAbs(centre.blue() - 40) < 24,
                 qPrintable(centre.name()));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // An APP1 segment of length 2 consists of its length field alone and has no content.
        QTest::newRow("jpeg header only") << QByteArray("\xFF\xD8\xFF\xE1\x00\x02", 6);
        // The segment states 32 bytes but the file ends 16 bytes after the length field. The
        // directory at offset 8 claims 65535 entries, and not one is there.
        QTest::newRow("exif cut short") << QByteArray("\xFF\xD8\xFF\xE1\x00\x20" "Exif\0\0II*\0\x08\0\0\0\xFF\xFF", 22);
        // Signature, length and the name IHDR, then the end: the chunk announces 13 bytes that do
        // not follow.
        QTest::newRow("png cut") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
        // The file claims a length close to 2 GiB and stops after a chunk name, before that
        // chunk's own length.
        QTest::newRow("riff huge") << QByteArray("RIFF\xFF\xFF\xFF\x7FWEBPEXIF", 16);
        QTest::newRow("garbage") << QByteArray(100, 'x');
        // Reserved 0, a cursor, one entry 16 x 16 whose 4 GB picture lies past the end.
        QTest::newRow("cursor entry past the end")
            << QByteArray("\0\0\2\0\1\0\x10\x10\0\0\0\0\0\0\xFF\0\0\xFF\x16\0\0\0", 22) + QByteArray(64, '\0');
        // Groups that each use the next twice: drawing it never ended, and the listing with it.
        QFile chain(TestSupport::sourceDir() + "/tests/fuzz-inputs/image_file/svg-use-chain-40-levels");
        QTest::newRow("svg use chain of 40 levels") << (chain.open(QIODevice::ReadOnly) ? chain.readAll() : QByteArray());
        // Headers asking more time or memory than their data is worth.
        QTest::newRow("jpeg 16384 x 16384 over a 16 x 16 scan")
            << HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16)), 16384, 16384);
        HostilePictures::JpegCoding progressive;
        progressive.progressive = true;
        QTest::newRow("progressive jpeg 11000 x 11000 over a 16 x 16 scan")
            << HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16), progressive), 11000, 11000);
        QTest::newRow("progressive jpeg 2048 x 2048 of 20000 scans") << HostilePictures::manyScans(2048, 20000);
        QTest::newRow("jpeg 8 x 8 after 70000 comments") << HostilePictures::afterSegments(70000, 0xFE);
        // Refinement decisions cost no data; a picture scaled down for the list still reads
        // every block.
        QTest::newRow("arithmetic jpeg 4096 x 4096 of 100 refinement scans") << HostilePictures::manyRefinements(4096, 100);
        QTest::newRow("flat baseline jpeg 65500 x 65500") << HostilePictures::flatBaseline(65500);
    }
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        // Catches an input that could not be read, such as the SVG taken from disk. An empty array
        // is a bad picture too and would pass the test without trying the intended case.
        QVERIFY(!bytes.isEmpty() || QByteArray(QTest::currentDataTag()) == "empty");
        // An SVG is recognised here by its first character and gets its own suffix. The others get
        // a suffix that says nothing, so their type has to be found from the bytes.
        const QString path = write(bytes.startsWith('<') ? "bad.svg" : "bad.bin", bytes);
        // The peak is reset before the current use is read as the base line. Where the peak cannot
        // be reset, an older one could exceed the limit, so the memory check is left out.
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        QElapsedTimer clock;
        clock.start();
        FilePreviewLoader loader(path);
        // The limit covers the construction alone. It is the check that matters for inputs whose
        // headers ask for far more work than their data is worth.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (measured)
            QVERIFY2(TestSupport::peakMemory() - before < (qint64(64) << 20),
                     qPrintable(QString::number(TestSupport::peakMemory() - before)));
        QVERIFY(loader.image().isNull());
        // All of these files end the same way: no image and state 2, with no crash and no endless
        // wait.
        QCOMPARE(loader.previewState(), qint64(2));
    }

    // A PNG's reading stops after its last row: the 4 GiB its stream inflates to after flat rows
    // are neither inflated nor waited for.
    void pngPreviewStopsAfterTheLastRow()
    {
        const QString path = write("past-rows.png", PngFixtures::pngInflatingPastItsRows(4000, 2048, true));
        QElapsedTimer clock;
        clock.start();
        FilePreviewLoader loader(path);
        // The state must still be 0: data left unread behind the last row is no damage to the
        // picture.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!loader.image().isNull());
        QCOMPARE(loader.previewState(), qint64(0));
    }

    void webpPreviewDecodesAtTheListScale()
    {
        // libwebp scales as it decodes: the list never holds the whole picture.
        QByteArray bytes;
        {
            // The block frees the 8000 x 8000 source before the base line is taken. It needs about
            // 244 MiB, and memory still in use then would distort the measurement.
            QImage flat(8000, 8000, QImage::Format_RGB32);
            flat.fill(qRgb(30, 160, 90));
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(flat.save(&buffer, "WEBP", 50));
        }
        const QString path = write("large.webp", bytes);
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        FilePreviewLoader loader(path);
        QCOMPARE(loader.previewState(), qint64(0));
        QCOMPARE(loader.size(), QSize(8000, 8000));
        const QImage shown = loader.image();
        QVERIFY(!shown.isNull() && shown.width() < 8000);
        const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
        // Quality 50 and the scaling may shift the flat colour a little, hence the margin of 8.
        QVERIFY2(qAbs(qGreen(centre) - 160) < 8 && qAbs(qRed(centre) - 30) < 8, qPrintable(QString::number(centre, 16)));
        // A whole decode at four bytes a pixel would take about 244 MiB, well past the limit of
        // 96.
        if (measured)
            QVERIFY2(TestSupport::peakMemory() - before < (qint64(96) << 20),
                     qPrintable(QString::number(TestSupport::peakMemory() - before)));
    }

    // A PNG whose rows are not interlaced and a TIFF page read through libtiff are reduced to the
    // list's size as their rows come: the preview holds a row or a strip and the preview, and the
    // listing's budget is charged that, never the picture (1 GiB for this PNG, 512 MiB for the
    // TIFF, twice that while Qt scaled it).
    void rowsReducedAsTheyCome_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("16384 x 16384 rgba png") << "png";
        QTest::newRow("8000 x 8000 16-bit grey and alpha tiff") << "tiff";
    }
    void rowsReducedAsTheyCome()
    {
        QFETCH(QString, kind);
        const bool png = kind == "png";
        const int side = png ? 16384 : 8000;
        const QString path = m_dir.filePath(png ? "large.png" : "large.tif");
        // PNG: red across, green down (steps of 64), alpha falling across, and a little noise in
        // blue so that its data is a real picture's; TIFF: grey across, alpha falling down.
        const auto pixel = [](int x, int y) {
            // Every 64th column can carry a dot, chosen by one high bit of a multiplied hash of x
            // and y. The products wrap in unsigned arithmetic, which is well defined, so test and
            // file agree on each pixel.
            const bool dot = (x & 63) == 0 && ((quint32(x) * 7u + quint32(y) * 13u) * 2654435761u >> 29 & 1u);
            // For x up to 16383, x >> 6 reaches 255 and x >> 7 reaches 127, so red uses the full
            // range and alpha falls from 255 to 128.
            return qRgba(x >> 6, y >> 6, 100 + (dot ? 40 : 0), 255 - (x >> 7));
        };
        if (png) {
            // The rows are computed and written one by one, so the test itself does not hold the 1
            // GiB picture either.
            QVERIFY(PngFixtures::pngStreamed(path, side, side, PNG_COLOR_TYPE_RGB_ALPHA, [&](int y, png_bytep row) {
                for (int x = 0; x < side; ++x) {
                    const QRgb c = pixel(x, y);
                    row[4 * x] = png_byte(qRed(c));
                    row[4 * x + 1] = png_byte(qGreen(c));
                    row[4 * x + 2] = png_byte(qBlue(c));
                    row[4 * x + 3] = png_byte(qAlpha(c));
                }
            }));
        } else {
            TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
            QVERIFY(t);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(side));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(side));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(2));
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
            // The file stores alpha that is not yet multiplied into the grey. The loader has to do
            // that, which is why the check below expects grey times alpha.
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
            std::vector<quint16> row(size_t(side) * 2);
            bool ok = true;
            for (int y = 0; ok && y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    // With x and y up to 7999, grey reaches 63992 and alpha falls to 33539. Both
                    // stay within 16 bits, so the ramps have no jump.
                    row[size_t(2 * x)] = quint16(x * 8);
                    row[size_t(2 * x + 1)] = quint16(65535 - y * 4);
                }
                ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
            }
            // The file is closed before the check, because a failing QVERIFY returns at once and
            // would leave it open.
            TIFFClose(t);
            QVERIFY(ok);
        }
        // The checks return from the function when they fail. A destructor removes the large file
        // on those ways out too, before the next row needs the space.
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove{path};

        IMG::DecodeBudget& budget = IMG::DecodeBudget::shared();
        budget.resetHighWater();
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        FilePreviewLoader loader(path);
        // Peak and charge are read right after the construction, before the images made for the
        // comparison can add to them.
        const qint64 peak = TestSupport::peakMemory() - before;
        const quint64 charged = budget.highWater();
        QCOMPARE(loader.size(), QSize(side, side));
        const QImage shown = loader.image();
        const QSize preview = IMG::fitInPixels(QSize(side, side), FilePreviewLoader::defaultMaxPixels());
        QCOMPARE(shown.size(), preview);
        // The lower bound shows that the preview itself was charged; the upper one, 16 MiB, is far
        // below the whole picture.
        QVERIFY2(charged >= IMG::DecodeBudget::pictureBytes(preview) && charged < (quint64(16) << 20),
                 qPrintable(QString::number(charged)));
        if (measured)
            QVERIFY2(peak < (qint64(64) << 20), qPrintable(QString::number(peak)));

        // Each pixel the mean of the area it covers, as Qt's smooth scaling gives it.
        if (png) {
            QCOMPARE(shown.format(), QImage::Format_ARGB32_Premultiplied);
            // The steps of 37 and 29 take samples spread over the preview. Averaging the source
            // for every preview pixel would visit the whole picture again.
            for (int j = 0; j < preview.height(); j += 37) {
                for (int i = 0; i < preview.width(); i += 29) {
                    // The mean is taken over whole blocks, which needs a whole ratio: 16384 / 512
                    // = 32, so each preview pixel stands for 32 x 32 source pixels.
                    const int n = side / preview.width();
                    int sums[4] = {0, 0, 0, 0};
                    for (int y = j * n; y < (j + 1) * n; ++y) {
                        for (int x = i * n; x < (i + 1) * n; ++x) {
                            // Colours are multiplied by alpha before they are averaged, so a more
                            // transparent pixel weighs less. Averaging first would give other
                            // colours wherever alpha changes within the block.
                            const QRgb c = qPremultiply(pixel(x, y));
                            sums[0] += qRed(c), sums[1] += qGreen(c), sums[2] += qBlue(c), sums[3] += qAlpha(c);
                        }
                    }
                    const QRgb got = shown.pixel(i, j);
                    const int want[4] = {sums[0] / (n * n), sums[1] / (n * n), sums[2] / (n * n), sums[3] / (n * n)};
                    const int have[4] = {qRed(got), qGreen(got), qBlue(got), qAlpha(got)};
                    for (int c = 0; c < 4; ++c)
                        QVERIFY2(qAbs(have[c] - want[c]) <= 1,
                                 qPrintable(QString("%1,%2 channel %3: %4, not %5").arg(i).arg(j).arg(c).arg(have[c]).arg(want[c])));
                }
            }
        } else {
            QCOMPARE(shown.format(), QImage::Format_RGBA64_Premultiplied);
            // 8000 / 512 is 15.625, so blocks have no whole borders here. Both ramps are linear,
            // and the mean of a linear ramp is its value at the centre of the area: for i = 0 the
            // centre is 0.5 * 15.625 - 0.5 = 7.3125, and grey is 58.5.
            const double scale = double(side) / preview.width();
            for (int j = 0; j < preview.height(); j += 23) {
                for (int i = 0; i < preview.width(); i += 31) {
                    const double grey = 8 * ((i + 0.5) * scale - 0.5);
                    const double alpha = 65535 - 4 * ((j + 0.5) * scale - 0.5);
                    const QRgba64 got = reinterpret_cast<const QRgba64*>(shown.constScanLine(j))[i];
                    // Grey depends on x alone and alpha on y alone, so the mean of their product
                    // is the product of their means. The three colour channels must be equal, as
                    // the source has only one.
                    QVERIFY2(qAbs(got.alpha() - alpha) <= 16 && qAbs(got.red() - grey * alpha / 65535) <= 64
                                 && got.red() == got.green() && got.red() == got.blue(),
                             qPrintable(QString("%1,%2: %3 %4").arg(i).arg(j).arg(got.red()).arg(got.alpha())));
                }
            }
        }
    }

    void damagedJpegHasNoPreview_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("state");
        const QByteArray good = DamagedJpeg::goodJpeg(120, 90);
        QTest::newRow("whole") << good << qint64(0);
        QTest::newRow("cut at 25 %") << DamagedJpeg::cut(good, 0.25) << qint64(2);
        QTest::newRow("marker inside the scan") << DamagedJpeg::markerInScan(good) << qint64(2);
    }
    void damagedJpegHasNoPreview()
    {
        // The list shows a damaged file as broken, not as a photo with grey filler rows.
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, state);
        FilePreviewLoader loader(write("damaged.jpg", bytes));
        QCOMPARE(loader.previewState(), state);
        QCOMPARE(loader.image().isNull(), state == 2);
        // The header is whole in each row, so the size is still reported for a file shown as
        // broken.
        QCOMPARE(loader.size(), QSize(120, 90));
    }

    // A PNG whose rows are all there is listed whatever is cut after them, the image stream's
    // check value and the text chunks ImageMagick writes after the image data included, small or
    // large; one cut inside its rows is listed as broken, as a cut JPEG is.
    void cutPngPreview_data()
    {
        QTest::addColumn<QSize>("size");
        // A positive number is how many bytes are missing at the end, 0 keeps the file whole, and
        // -1 keeps only its first third.
        QTest::addColumn<int>("cut");
        QTest::addColumn<qint64>("state");
        QTest::addColumn<bool>("text");
        const QSize large(700, 500), small(40, 30);
        QTest::newRow("whole") << large << 0 << qint64(0) << false;
        // The closing IEND chunk takes 12 bytes. A cut of 14 goes two bytes into the checksum of
        // the last image chunk; 18 passes the four bytes of that checksum and goes two into the
        // check value that ends the zlib stream.
        QTest::newRow("cut inside the last image data's check value") << large << 14 << qint64(0) << false;
        QTest::newRow("cut inside the image stream's check value") << large << 18 << qint64(0) << false;
        QTest::newRow("small, cut inside the image stream's check value") << small << 18 << qint64(0) << false;
        QTest::newRow("cut inside its rows") << large << -1 << qint64(2) << false;
        QTest::newRow("text after the data, whole") << large << 0 << qint64(0) << true;
        QTest::newRow("text after the data, missing its last 20 bytes") << large << 20 << qint64(0) << true;
        QTest::newRow("text after the data, missing its last 100 bytes") << large << 100 << qint64(0) << true;
        QTest::newRow("small, text after the data, missing its last 100 bytes") << small << 100 << qint64(0) << true;
    }
    void cutPngPreview()
    {
        QFETCH(QSize, size);
        QFETCH(int, cut);
        QFETCH(qint64, state);
        QFETCH(bool, text);
        // A photo's noise: its stream is as long as its rows.
        QImage photo(size, QImage::Format_RGB32);
        quint32 seed = 11;
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                // The same seed gives the same picture on each run. Noise hardly compresses, so a
                // file cut to a third really ends inside the rows and not behind them.
                seed = seed * 1664525u + 1013904223u;
                line[x] = 0xff000000u | (seed >> 8);
            }
        }
        const QByteArray plain = TestSupport::encodeWithQt(photo, "PNG");
        const QByteArray whole = text ? PngFixtures::withTextAfterData(plain) : plain;
        // The cuts are counted from the end, so the file has to end with IEND and nothing after
        // it.
        QVERIFY(whole.endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8)));
        const QByteArray data = cut > 0 ? whole.left(whole.size() - cut) : cut < 0 ? whole.left(whole.size() / 3) : whole;
        FilePreviewLoader loader(write("cut.png", data));
        QCOMPARE(loader.previewState(), state);
        QCOMPARE(loader.size(), size);
        // A broken file has no preview to compare; its state and size are checked by then.
        if (state != 0)
            return;
        const QImage shown = loader.image();
        QCOMPARE(shown.size(), IMG::fitInPixels(size, FilePreviewLoader::defaultMaxPixels()));
        // Every row is there: the preview is the whole file's, pixel for pixel.
        const FilePreviewLoader complete(write("whole.png", whole));
        // Both are brought to one format first, because the two files may be decoded into
        // different ones and the comparison is about the pixels.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), complete.image().convertToFormat(QImage::Format_ARGB32));
    }

    // An interlaced PNG's preview comes from its first passes, 8 and 16 bits a sample alike: the
    // listing is charged the passes' grid and the preview, not the picture.
    void interlacedPngPreview_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("8 bits") << 8;
        QTest::newRow("16 bits") << 16;
    }
    void interlacedPngPreview()
    {
        QFETCH(int, depth);
        const QSize size(1500, 1100);
        QImage photo(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            // Colour and alpha change smoothly across the picture, so a preview taken from the
            // wrong pass or shifted by a few pixels shows up as a difference.
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgba(x * 255 / size.width(), y * 255 / size.height(), 128, 255 - x * 100 / size.width());
        }
        const QByteArray data = PngFixtures::pngInterlacedOf(photo, depth);
        // An empty array would be reported below as a preview that failed, although the fixture is
        // what is missing.
        QVERIFY(!data.isEmpty());
        const QString path = write("interlaced.png", data);
        IMG::DecodeBudget& budget = IMG::DecodeBudget::shared();
        budget.resetHighWater();
        FilePreviewLoader loader(path);
        const quint64 charged = budget.highWater();
        QCOMPARE(loader.previewState(), qint64(0));
        QCOMPARE(loader.size(), size);
        const QSize preview = IMG::fitInPixels(size, FilePreviewLoader::defaultMaxPixels());
        const QImage shown = loader.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.size(), preview);
        // Qt's scaling of the whole picture is the reference. The preview is built from fewer
        // samples, so each premultiplied channel may differ by 2.
        const QImage expected = photo.scaled(preview, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        for (int y = 0; y < preview.height(); ++y) {
            for (int x = 0; x < preview.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                  qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        // A charge of zero would mean that the decode went past the budget, and one as large as
        // the picture that all its pixels were held.
        QVERIFY2(charged > 0 && charged < IMG::DecodeBudget::pictureBytes(size), qPrintable(QString::number(charged)));
    }

    void missingFile()
    {
        // A file that does not exist ends in the same state as a damaged one.
        FilePreviewLoader loader(m_dir.filePath("nothing.jpg"));
        QCOMPARE(loader.previewState(), qint64(2));
    }

    void rawProfileDecoding_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // The text holds a newline, the profile's name, the number of bytes and then the bytes as
        // hex digits, where spaces are skipped: "01ab ff10" gives four bytes.
        QTest::newRow("ok") << QByteArray("\nexif\n   4\n01ab ff10\n") << QByteArray("\x01\xab\xff\x10", 4);
        QTest::newRow("no newline") << QByteArray("xexif") << QByteArray();
        // Nine bytes are promised and two follow. The result is empty, not the part that could be
        // read.
        QTest::newRow("count too large") << QByteArray("\nexif\n9\n0102\n") << QByteArray();
        // The length is given because the text has a zero byte inside, at which a plain literal
        // would end. Enough digits follow, yet the zero makes the whole profile unreadable.
        QTest::newRow("zero byte") << QByteArray("\nexif\n2\n01\0 02 03 04", 20) << QByteArray();
    }
    void rawProfileDecoding()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(FilePreviewLoader::decodeRawProfile(text), expected);
    }

    void inflateLimit()
    {
        QByteArray out;
        const QByteArray small(1000, 'a');
        // 1000 bytes pass and 200000 do not, although both compress to very little. The limit
        // applies to the inflated size, and going over it is reported as a failure.
        QVERIFY(FilePreviewLoader::inflateBytes(qCompress(small).mid(4), &out));
        QCOMPARE(out, small);
        const QByteArray huge(200000, 'a');
        QVERIFY(!FilePreviewLoader::inflateBytes(qCompress(huge).mid(4), &out));
    }

    void audioPlaceholder()
    {
        // The content is not audio, so the name alone decides: type 3, state 3 and a placeholder
        // of one pixel.
        FilePreviewLoader loader(write("song.mp3", "not audio at all"));
        QCOMPARE(loader.fileType(), 3);
        QCOMPARE(loader.previewState(), qint64(3));
        QCOMPARE(loader.image().size(), QSize(1, 1));
    }

    void orientationFiles()
    {
        DMX_REQUIRE_TESTDATA();
        const QString base = TestSupport::testDataFile("jpeg/orientation/imaging/orientation_%1.jpg");
        if (!QFileInfo::exists(base.arg(1)))
            QSKIP("files not present");
        const FilePreviewLoader upright(base.arg(1));
        // Each file stores its pixels so that, turned upright, it shows the same picture.
        for (int o = 2; o <= 8; ++o) {
            // Orientations 5 to 8 store the picture with its sides swapped. If the loader did not
            // turn them, width and height would differ from those of the first file.
            const FilePreviewLoader loader(base.arg(o));
            QCOMPARE(loader.size(), upright.size());
            QCOMPARE(loader.image().size(), upright.image().size());
        }
    }

    void conformanceFiles_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("png") << "png/photos-cc0/Nikon-D3-14bit_srgb8.png";
        QTest::newRow("tiff") << "tiff/blue-purple-pink.lzwcompressed.tiff";
        QTest::newRow("webp") << "webp/blue-purple-pink.lossy.webp";
    }
    void conformanceFiles()
    {
        DMX_REQUIRE_TESTDATA();
        QFETCH(QString, relative);
        const QString path = TestSupport::testDataFile(relative);
        // Skips this data row only; the other formats are still tested when their files are there.
        if (!QFileInfo::exists(path))
            QSKIP("file not present");
        FilePreviewLoader loader(path);
        QVERIFY(!loader.image().isNull());
        QVERIFY(loader.size().width() > 0);
    }
};

QTEST_MAIN(TestFilePreviewLoader)
#include "tst_filepreviewloader.moc"
