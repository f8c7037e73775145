/*
 * Runs raw photo loading end to end on small DNG files written on the spot, checking sizes,
 * colours, format names, GPS positions and which engine answered. The setting
 * "System/RawEngineSystem" decides whether the system codec or the built-in engine goes first; it
 * is state shared by the tests, so cleanup() puts it back after each one. Many tests repeat the
 * same calls under both orders and expect the same answer. The routes are installed once, before
 * the first test. Around the DNG cases stand the neighbours that must not be taken for raw or must
 * go to another reader: plain TIFF, text, HEIC and AVIF.
 */
#include "DngWriter.h"
#include "TestSupport.h"

#include "browser/files/ImageFileModel.h"
#include "common/shell/CoConfigStore.h"
#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "raw/RawDevelopment.h"
#include "raw/RawEngineChoice.h"
#include "raw/RawImage.h"
#include "raw/RawRoutes.h"

#include <libraw/libraw.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestRawEngine : public QObject {
    Q_OBJECT
private:
    // One folder for the whole run, so a file from one test or data row is still there for the
    // next. Names must differ unless reuse or overwriting is meant.
    QTemporaryDir m_dir;

    // Writes DNG bytes whatever suffix the name has, which is how the tests get an ".arw" file. An
    // empty path means the write failed.
    QString dng(const QString& name, const DngWriter& writer = DngWriter()) const
    {
        const QString path = m_dir.filePath(name);
        return writer.write(path) ? path : QString();
    }
    // Raw values in the ratio of AsShotNeutral: neutral grey once white-balanced.
    static DngWriter greyPatch()
    {
        DngWriter w;
        // Picks the value by colour index: 0 red, 1 green, otherwise blue. The ratio is 0.5 : 1 :
        // 0.8, and 1000 / 0.5, 2000 / 1 and 1600 / 0.8 all give 2000, hence grey.
        w.value = [](int, int, int c) { return quint16(c == 0 ? 1000 : c == 1 ? 2000 : 1600); };
        return w;
    }
    static void setSystemFirst(bool on)
    {
        CoConfigStore::setValue(QStringLiteral("System/RawEngineSystem"), on);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        RAW::installRoutes();
    }
    // Qt Test calls this after every test function and data row, also after a failed one, so a row
    // that put the built-in engine first cannot affect the next.
    void cleanup() { setSystemFirst(true); }

    void libRawUnpacksTheScriptedDng()
    {
        const QString path = dng("unpack.dng");
        // Uses RawImage directly, so the engine setting plays no part and the checks below look at
        // LibRaw's own state.
        RawImage raw(path.toUtf8());
        QCOMPARE(raw.decodeRawFile(true, 0, 1, nullptr, 1.0), int(RawImage::Ok));
        LibRaw& p = raw.processor();
        QCOMPARE(int(p.imgdata.sizes.raw_width), 64);
        QCOMPARE(int(p.imgdata.sizes.raw_height), 48);
        QVERIFY(p.imgdata.idata.dng_version != 0);
        QVERIFY(p.imgdata.rawdata.raw_image);
        // RGGB: red at (0,0), green at (1,0) and (0,1), blue at (1,1).
        QCOMPARE(p.COLOR(0, 0), 0);
        QCOMPARE(p.COLOR(1, 1), 2);
        // The first sensor value must come through unscaled, as the writer stored it.
        QCOMPARE(int(p.imgdata.rawdata.raw_image[0]), 1000);
        QVERIFY(raw.dataOffset > 0);
    }

    void engineBySetting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("systemFirst");
        QTest::addColumn<int>("sourceType");
        QTest::newRow("dng, system first: the system route") << "a.dng" << true << int(IMG::Image::SourceSystemRaw);
        QTest::newRow("dng, built-in first: the built-in engine") << "b.dng" << false << int(IMG::Image::SourceRawEngine);
        // The content is a DNG like the other two; the ".arw" name alone keeps it from the system
        // codec, although that goes first.
        QTest::newRow("arw, system first: never the system codec") << "c.arw" << true << int(IMG::Image::SourceRawEngine);
    }
    void engineBySetting()
    {
        QFETCH(QString, name);
        QFETCH(bool, systemFirst);
        QFETCH(int, sourceType);
        const QString path = dng(name, greyPatch());
        setSystemFirst(systemFirst);
        IMG::Image image;
        QVERIFY(image.load(path, QSize(), 0u, 0));
        QCOMPARE(image.sourceType(), sourceType);
        QCOMPARE(image.format, QStringLiteral("raw.general"));
        QCOMPARE(image.image().size(), QSize(64, 48));
        // White-balanced by the camera's neutral: the patch comes out grey.
        const QRgb mid = image.image().pixel(32, 24);
        // Scaling during development may leave the channels a few levels apart, so up to 6 of 255
        // still counts as grey.
        QVERIFY2(qAbs(qRed(mid) - qGreen(mid)) <= 6 && qAbs(qBlue(mid) - qGreen(mid)) <= 6,
                 qPrintable(QColor(mid).name()));
        // A black picture would pass the grey check too, so the patch must also have some
        // brightness.
        QVERIFY(qGreen(mid) > 20);
    }

    // Switches the setting between two decodes of one file in one process; a choice remembered
    // from the first call would fail the second. The third argument reports which engine produced
    // the picture.
    void settingIsReadAtEveryCall()
    {
        const QString path = dng("switch.dng");
        bool builtIn = false;
        setSystemFirst(true);
        QVERIFY(!IMG::decodeRaw(path, nullptr, &builtIn).isNull());
        QVERIFY(!builtIn);
        setSystemFirst(false);
        QVERIFY(!IMG::decodeRaw(path, nullptr, &builtIn).isNull());
        QVERIFY(builtIn);
    }

    void probeAndSize()
    {
        const QString path = dng("probe.dng");
        QVERIFY(IMG::probeRaw(path));
        QVERIFY(IMG::isRawFile(path));
        QCOMPARE(IMG::rawImageSize(path), QSize(64, 48));
        QCOMPARE(IMG::imageSize(path), QSize(64, 48));
        // A plain TIFF is not raw, and reads as a TIFF picture.
        const QString tiff = m_dir.filePath("scan.tif");
        QImage scan(20, 10, QImage::Format_RGB32);
        scan.fill(Qt::red);
        QVERIFY(scan.save(tiff, "TIFF"));
        QCOMPARE(IMG::sniffContainer(tiff), int(IMG::ContainerTiff));
        QVERIFY(!IMG::probeRaw(tiff));
        IMG::Image image;
        // ProbeRaw asks load() to look for raw content; the TIFF must still end up with the
        // ordinary decoder.
        QVERIFY(image.load(tiff, QSize(), 0u, IMG::Image::ProbeRaw));
        QCOMPARE(image.sourceType(), int(IMG::Image::SourceDecoder));
    }

    // The probe and the size answer alike whichever engine goes first: an answer of the system
    // codec stands for the engine's only where the codec saw the file.
    void probeAndSizeInEitherOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("raw");
        QTest::newRow("dng") << "either.dng" << true;
        QTest::newRow("arw, kept from the system codec") << "either.arw" << true;
        QTest::newRow("plain tiff") << "either.tif" << false;
        QTest::newRow("text") << "either.txt" << false;
    }
    void probeAndSizeInEitherOrder()
    {
        QFETCH(QString, name);
        QFETCH(bool, raw);
        QString path = m_dir.filePath(name);
        if (name.endsWith(QLatin1String(".tif"))) {
            QImage scan(8, 4, QImage::Format_RGB32);
            scan.fill(Qt::blue);
            QVERIFY(scan.save(path, "TIFF"));
        } else if (name.endsWith(QLatin1String(".txt"))) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture at all\n");
        } else {
            // Both remaining names, ".dng" and ".arw", get DNG content.
            path = dng(name);
            QVERIFY(!path.isEmpty());
        }
        QList<QSize> sizes;
        for (bool systemFirst : {true, false}) {
            setSystemFirst(systemFirst);
            QCOMPARE(IMG::probeRaw(path), raw);
            sizes << IMG::rawImageSize(path);
        }
        // For the TIFF this is the only check on the size: whatever the answer is, it must not
        // depend on the order. The raw files and the text have their values pinned below.
        QCOMPARE(sizes.at(0), sizes.at(1));
        if (raw)
            QCOMPARE(sizes.at(0), QSize(64, 48));
        else if (name.endsWith(QLatin1String(".txt")))
            QVERIFY(!sizes.at(0).isValid());
    }

    void sniffContainer_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("type");
        // The literal is split because a hex escape takes in every hex digit that follows, and
        // "0123456" would become part of it.
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0" "0123456") << int(IMG::ContainerJpeg);
        QTest::newRow("gif") << QByteArray("GIF89a0123") << int(IMG::ContainerGif);
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n" "01", 10) << int(IMG::ContainerPng);
        // The length is given because the signature holds a zero byte, at which the array would
        // otherwise end. It also cuts the head to exactly 10 bytes.
        QTest::newRow("tiff") << QByteArray("MM\0*01234567", 10) << int(IMG::ContainerTiff);
        QTest::newRow("bmp") << QByteArray("BM01234567") << int(IMG::ContainerBmp);
        QTest::newRow("other") << QByteArray("0123456789") << int(IMG::ContainerNone);
        // Starts like a JPEG but is one byte shorter than the 10-byte heads above, which is too
        // short for an answer.
        QTest::newRow("9 bytes of jpeg") << QByteArray("\xFF\xD8" "0123456") << int(IMG::ContainerNone);
    }
    void sniffContainer()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, type);
        // The row's name goes into the file name, so each head gets a file of its own.
        const QString path = m_dir.filePath(QStringLiteral("head-%1.bin").arg(QTest::currentDataTag()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.close();
        QCOMPARE(IMG::sniffContainer(path), type);
        // A known container signature, TIFF's included, is not enough to make a file raw.
        QVERIFY(!IMG::probeRaw(path));
    }

    void gpsWords_data()
    {
        QTest::addColumn<quint32>("latRef");
        QTest::addColumn<quint32>("lonRef");
        QTest::addColumn<quint32>("secondsDenominator");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("N E: Paris") << quint32('N') << quint32('E') << 100u << true << 48.8582 << 2.2945;
        QTest::newRow("S W: both negative") << quint32('S') << quint32('W') << 100u << true << -48.8582 << -2.2945;
        // A missing reference letter or a zero denominator must leave the position as it was
        // constructed: not valid, 0.0 and 0.0.
        QTest::newRow("reference 0: unchanged") << 0u << quint32('E') << 100u << false << 0.0 << 0.0;
        QTest::newRow("denominator 0: unchanged") << quint32('N') << quint32('E') << 0u << false << 0.0 << 0.0;
    }
    void gpsWords()
    {
        QFETCH(quint32, latRef);
        QFETCH(quint32, lonRef);
        QFETCH(quint32, secondsDenominator);
        QFETCH(bool, valid);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        // Numerator and denominator pairs for degrees, minutes and seconds, latitude first. 48 +
        // 51/60 + 29.64/3600 gives 48.8582, and 2 + 17/60 + 40.32/3600 gives 2.2945. The reference
        // letters sit at words 29 and 30; S and W make the value negative.
        quint32 words[32] = {48, 1, 51, 1, 2964, secondsDenominator, 2, 1, 17, 1, 4032, 100};
        words[29] = latRef;
        words[30] = lonRef;
        IMG::ExifGpsTag position;
        IMG::gpsFromRawData(words, &position);
        QCOMPARE(position.valid, valid);
        QVERIFY(qAbs(position.latitude - latitude) < 1e-4);
        QVERIFY(qAbs(position.longitude - longitude) < 1e-4);
    }

    void gpsFromTheFile()
    {
        DngWriter w;
        w.gps = {48, 1, 51, 1, 2964, 100, 2, 1, 17, 1, 4032, 100};
        const QString path = dng("paris.dng", w);
        for (bool systemFirst : {true, false}) {
            setSystemFirst(systemFirst);
            // Declared inside the loop, so a position found under the first order cannot pass for
            // one found under the second.
            IMG::ExifGpsTag position;
            QSize full;
            QString format;
            // The 400 is a limit on the pixel count, not on a side. The picture has 64 * 48 = 3072
            // pixels, so it has to be shrunk, while full still reports the undiminished size.
            const QImage thumb = IMG::rawThumbnail(path, 400, &format, &full, nullptr, &position);
            QVERIFY(!thumb.isNull());
            QVERIFY(qint64(thumb.width()) * thumb.height() <= 400);
            QCOMPARE(full, QSize(64, 48));
            QCOMPARE(format, QStringLiteral("raw.general"));
            QVERIFY(position.valid);
            QVERIFY(qAbs(position.latitude - 48.8582) < 1e-3);
            QVERIFY(qAbs(position.longitude - 2.2945) < 1e-3);
        }
    }

    void damagedFilesGiveNothing_data()
    {
        QTest::addColumn<int>("keep"); // bytes kept of the file; -1: a huge claimed size
        QTest::newRow("header only") << 8;
        QTest::newRow("cut in the directory") << 60;
        QTest::newRow("cut in the values") << 300;
        QTest::newRow("cut in the strip") << 2000;
        // -2 is a marker too: the last byte is dropped, whatever the file's length.
        QTest::newRow("one byte short") << -2;
        QTest::newRow("claims more pixels than any decoder takes") << -1;
    }
    void damagedFilesGiveNothing()
    {
        QFETCH(int, keep);
        DngWriter w;
        if (keep == -1) {
            w.claimedWidth = 1u << 15;
            w.claimedHeight = 1u << 15;
            // Checks the test's own premise: 32768 * 32768 is 1073741824 pixels, and the row
            // proves nothing unless that is over the limit.
            QVERIFY(quint64(w.claimedWidth) * w.claimedHeight > IMG::MaxDecodePixels);
        }
        QByteArray bytes = w.bytes();
        // With -1 neither branch applies: the file stays whole and only its claimed size is wrong.
        if (keep >= 0)
            bytes.truncate(keep);
        else if (keep == -2)
            bytes.chop(1);
        // Adding 10 keeps the markers from giving a negative number: -2 becomes 8 and -1 becomes
        // 9, and no other row yields those.
        const QString path = m_dir.filePath(QStringLiteral("cut-%1.dng").arg(keep + 10));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        for (bool systemFirst : {true, false}) {
            setSystemFirst(systemFirst);
            QVERIFY(IMG::decodeRaw(path).isNull());
            QVERIFY(IMG::rawThumbnail(path, 1000).isNull());
            IMG::Image image;
            QVERIFY(!image.load(path, QSize(), 0u, IMG::Image::ProbeRaw));
            QVERIFY(image.image().isNull());
        }
        // Called outside the loop because it is the development function itself, reached without
        // going through IMG.
        QVERIFY(developRawImage(path).isNull());
        // Only the oversized claim must be refused as early as the size query; for the cut files
        // the size is left unchecked.
        if (keep == -1)
            QVERIFY(readRawImageSize(path).isEmpty());
    }

    void missingFile()
    {
        RawImage raw(m_dir.filePath("none.dng").toUtf8());
        // Constructing a RawImage on a missing path reports nothing by itself; the failure shows
        // in the return code of decodeRawFile().
        QCOMPARE(raw.decodeRawFile(false, 0, 1, nullptr, 1.0), int(RawImage::CannotOpen));
        QVERIFY(!IMG::probeRaw(m_dir.filePath("none.dng")));
    }

    // HEIC files are raw by the format table; the choice reaches the HEIF reader either way.
    void heicGoesToTheHeifReader_data()
    {
        QTest::addColumn<bool>("systemFirst");
        QTest::newRow("system first") << true;
        QTest::newRow("built-in first") << false;
    }
    void heicGoesToTheHeifReader()
    {
        QFETCH(bool, systemFirst);
        const QString encoder = QStandardPaths::findExecutable("heif-enc");
        if (encoder.isEmpty())
            QSKIP("heif-enc is not installed");
        const QString png = m_dir.filePath("heic-source.png");
        QImage source(64, 48, QImage::Format_RGB32);
        source.fill(QColor(0, 0, 255));
        QVERIFY(source.save(png, "png"));
        const QString heic = m_dir.filePath("photo.heic");
        // The second row finds the file the first one encoded and does not run the encoder again.
        if (!QFileInfo::exists(heic)) {
            QProcess process;
            process.start(encoder, {"-q", "80", png, "-o", heic});
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
        }
        setSystemFirst(systemFirst);
        QString format;
        // Starts as true, so the check below passes only if decodeRaw() really sets it to false.
        bool builtIn = true;
        const QImage picture = IMG::decodeRaw(heic, &format, &builtIn);
        QCOMPARE(picture.size(), QSize(64, 48));
        QCOMPARE(format, QStringLiteral("raw.heif"));
        QVERIFY(!builtIn);
        QCOMPARE(IMG::rawImageSize(heic), QSize(64, 48));
        QSize full;
        const QImage thumb = IMG::rawThumbnail(heic, 300, &format, &full);
        QVERIFY(!thumb.isNull());
        QVERIFY(qint64(thumb.width()) * thumb.height() <= 300);
        QCOMPARE(format, QStringLiteral("raw.heif"));
        QCOMPARE(full, QSize(64, 48));
    }

    // An AVIF the HEIF reader refuses (its spatial extent states 20000 x 20000, past the decode
    // limit) is no raw engine's: it keeps the HEIF reader's name, so its refusal names it as an
    // AVIF file, not as the raw engine's "GENERAL" one, on the full road and the listing's.
    void refusedAvifKeepsTheHeifReadersName_data()
    {
        QTest::addColumn<bool>("systemFirst");
        QTest::newRow("system first") << true;
        QTest::newRow("built-in first") << false;
    }
    void refusedAvifKeepsTheHeifReadersName()
    {
        QFETCH(bool, systemFirst);
        const QString encoder = QStandardPaths::findExecutable("heif-enc");
        if (encoder.isEmpty())
            QSKIP("heif-enc is not installed");
        const QString png = m_dir.filePath("avif-source.png");
        QImage source(64, 64, QImage::Format_RGB32);
        source.fill(QColor(0, 0, 255));
        QVERIFY(source.save(png, "png"));
        const QString small = m_dir.filePath("small.avif");
        QProcess process;
        process.start(encoder, {"-A", "-q", "50", png, "-o", small});
        QVERIFY(process.waitForFinished(60000));
        // The program can be installed without AV1 support, so a failed encode skips the test
        // rather than failing it.
        if (process.exitCode() != 0)
            QSKIP("heif-enc has no AV1 encoder here");
        QFile in(small);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const QByteArray extent = QByteArray::fromHex("00004e2000004e20"); // 20000 x 20000
        // Every "ispe" box is changed. After the four letters come four bytes of version and
        // flags, so width and height start at +8. Eight bytes replace eight, which leaves box
        // sizes and file offsets intact. The search ends when indexOf() returns -1.
        for (int ispe = bytes.indexOf("ispe"); ispe > 0; ispe = bytes.indexOf("ispe", ispe + 4))
            bytes.replace(ispe + 8, 8, extent);
        const QString avif = m_dir.filePath("large.avif");
        QFile out(avif);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        setSystemFirst(systemFirst);
        const IMG::DecodeControl::Scope scope(nullptr);
        QString format;
        bool builtIn = true;
        // Must stand before the call that warns. Qt Test also fails the test if the message never
        // comes, so this checks that the HEIF reader itself made the refusal.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) invalid image size"));
        QVERIFY(IMG::decodeRaw(avif, &format, &builtIn).isNull());
        QCOMPARE(format, QStringLiteral("raw.heif"));
        QVERIFY(!builtIn);
        // Cleared between the three calls, so that each starts without a stop left over from the
        // refusal before it.
        IMG::DecodeControl::clearStop();
        QSize full;
        // The thumbnail road refuses the same file with a different message from the full decode,
        // so it needs its own pattern.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) .*stated over a stream of another size"));
        QVERIFY(IMG::rawThumbnail(avif, 300, &format, &full).isNull());
        QCOMPARE(format, QStringLiteral("raw.heif"));
        IMG::DecodeControl::clearStop();
        IMG::Image image;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) invalid image size"));
        QVERIFY(!image.load(avif, QSize(), 0u, 0));
        QCOMPARE(image.format, QStringLiteral("raw.heif"));
        // The caller must learn the reason, too large, and not just that loading failed.
        QCOMPARE(image.errorText(), QStringLiteral("image/toolarge"));
    }

    // The browser's grid lists the DNG with its size and shows its thumbnail.
    void gridShowsTheThumbnail()
    {
        // A folder of its own, because m_dir holds files from other tests and the model must list
        // exactly one row.
        QTemporaryDir folder;
        QVERIFY(greyPatch().write(folder.filePath("shot.dng")));
        ImageFileModel model;
        // Set up before setPath(), so a quick listing cannot finish unobserved.
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.setPath(FS::PathInfo::fromPath(folder.path()));
        QVERIFY(finished.wait(20000));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("64 x 48"));
        model.setCellSize(QSize(32, 32), false);
        // The returned value is dropped: asking for ThumbnailRole is what requests the thumbnail.
        // The loop below then polls CachedThumbnailRole until the picture has arrived, for up to
        // 10 seconds.
        model.index(0, 0).data(ImageFileModel::ThumbnailRole);
        QTRY_VERIFY_WITH_TIMEOUT(
            !model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull(), 10000);
        const QImage cell = model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>();
        // 64 x 48 fitted into a 32 x 32 cell keeps its proportions: half of each side, 32 x 24.
        QCOMPARE(cell.size(), QSize(32, 24));
        const QRgb mid = cell.pixel(16, 12);
        // The tolerance is 8 here against 6 for the full picture, as the thumbnail is also scaled
        // down.
        QVERIFY2(qAbs(qRed(mid) - qGreen(mid)) <= 8 && qAbs(qBlue(mid) - qGreen(mid)) <= 8,
                 qPrintable(QColor(mid).name()));
    }
};

QTEST_MAIN(TestRawEngine)
#include "tst_rawengine.moc"
