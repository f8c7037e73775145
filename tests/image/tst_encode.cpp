/*
 * Checks the way a picture takes from an in-memory value to a file and back. Small pictures made
 * by the helpers are encoded, then read by Qt, by the program's own reader and by outside tools
 * where these are installed, to compare pixels, transparency, colour profile and metadata. Further
 * tests damage encodings, make writes fail and back up files that are about to be replaced. The
 * slots share one temporary folder, and the backup tests also share the day's backup folder, so
 * their order matters.
 */
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "image/Image.h"
#include "common/fs/FileOperations.h"
#include "image/encode/FileBackup.h"
#include "image/encode/ImageEncoder.h"
#include "image/encode/WrittenPicture.h"

#include "TestSupport.h"
#include "image/ImageFormat.h"
#include "image/metafile/MetadataFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// The two resolutions differ, about 150 and 100 dots an inch, so that losing one or swapping them
// shows.
QImage halfTransparent()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 128));
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(3937);
    return image;
}

// The format has an alpha channel in each variant, even when all pixels are opaque. The first row
// can be fully clear, and withHalf adds one pixel of alpha 100, which is neither clear nor opaque.
QImage onOff(bool withHalf = false, bool withTransparent = true)
{
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(qRgb(200, 30, 30));
    if (withTransparent)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, 0, qRgba(0, 0, 0, 0));
    if (withHalf)
        image.setPixel(3, 3, qRgba(200, 30, 30, 100));
    return image;
}

// Only pixels are set; tests that need metadata or a profile add them to the returned value.
IMG::Image valueOf(const QImage& picture)
{
    IMG::Image value;
    value.setImage(picture);
    return value;
}

// Reads with Qt alone, not with the program's reader, so a mistake shared by its encoder and
// reader cannot hide. A failed decode gives a null image.
QImage decode(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// Some Qt writers are plugins that may not be installed, so tests ask here and skip the format.
bool hasWriter(const char* format)
{
    return QImageWriter::supportedImageFormats().contains(format);
}

// An unreadable file and an empty one both give empty bytes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

IMG::Exif cameraExif()
{
    IMG::Exif exif(1, 1);
    exif.setValue(0, QStringLiteral("Canon"));
    exif.setValue(1, QStringLiteral("EOS R"));
    return exif;
}

// The flag tells only whether the program was found. One that is found but fails or takes over 30
// seconds still counts as available, and its missing output then fails the caller's check.
QString run(const char* program, const QStringList& args, bool* available)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    *available = !path.isEmpty();
    if (path.isEmpty())
        return QString();
    QProcess p;
    p.start(path, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pictures the save dialog is asked to write most: a flat one, a text diagram (black text
// and lines on white) and a noisy photo (a gradient under noise), 8 bits a sample or 16.
QImage savedPicture(const QString& kind, const QSize& size, bool sixteen)
{
    QImage image(size, QImage::Format_RGB32);
    if (kind == QLatin1String("flat")) {
        image.fill(qRgb(70, 130, 180));
    } else if (kind == QLatin1String("text")) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // At 4096 pixels of height the last of the 40 lines has its baseline at 90 + 39 * 100 =
        // 3990 and its rule at 4010, both inside the frame.
        for (int line = 0; line < 40; ++line) {
            const int y = 90 + line * 100;
            painter.drawText(80, y, QStringLiteral("Step %1: the reader checks the header, then decodes").arg(line));
            painter.drawLine(80, y + 20, size.width() - 80, y + 20);
        }
        painter.drawRect(40, 40, size.width() - 80, size.height() - 80);
    } else {
        // The start value is fixed, so the noise is the same on each call and a failure can be
        // repeated.
        quint32 seed = 12345;
        for (int y = 0; y < size.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The top five bits give 0 to 31, so n runs from -16 to 15. Halfway across a 4096
                // wide picture red is 127 + n; the bounds stop values near the edges from wrapping
                // round.
                const int n = int(seed >> 27) - 16;
                row[x] = qRgb(qBound(0, x * 255 / size.width() + n, 255), qBound(0, y * 255 / size.height() + n, 255),
                              qBound(0, 128 + n, 255));
            }
        }
    }
    if (!sixteen)
        return image;
    // Conversion repeats the high byte, so 200 becomes 0xC8C8. The loop turns that into 0xC855 in
    // flat and text pictures; a file cut down to 8 bits would come back as 0xC8C8 and fail the
    // exact comparison.
    QImage deep = image.convertToFormat(QImage::Format_RGBA64);
    // Low bytes of their own, so the file must keep all sixteen bits.
    for (int y = 0; y < deep.height(); ++y) {
        QRgba64* row = reinterpret_cast<QRgba64*>(deep.scanLine(y));
        for (int x = 0; x < deep.width(); ++x) {
            // Noise gets a low byte that changes from pixel to pixel, so a writer that repeats one
            // low byte is found out as well.
            const quint16 low = kind == QLatin1String("noise") ? quint16((x * 7 + y * 13) & 0xFF) : 0x55;
            row[x] = qRgba64(quint16((row[x].red() & 0xFF00) | low), quint16((row[x].green() & 0xFF00) | low),
                             quint16((row[x].blue() & 0xFF00) | low), 0xFFFF);
        }
    }
    return deep;
}

// The mean difference of one sample in 256 between two pictures of one size, in 8-bit steps
// (16-bit ones exact: 0 only when every sampled value matches).
double sampledDifference(const QImage& a, const QImage& b, bool sixteen)
{
    double total = 0;
    int count = 0;
    // Starts at (3, 7) and moves 16 each way, which is 65536 points of a 4096 x 4096 picture. Only
    // the first picture's size is used, so callers must compare the sizes beforehand.
    for (int y = 7; y < a.height(); y += 16) {
        for (int x = 3; x < a.width(); x += 16) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (sixteen) {
                const QRgba64 u = p.rgba64(), v = q.rgba64();
                total += qAbs(int(u.red()) - int(v.red())) + qAbs(int(u.green()) - int(v.green()))
                    + qAbs(int(u.blue()) - int(v.blue()));
            } else {
                total += qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue());
            }
            count += 3;
        }
    }
    // A picture too small to hold a sampling point gives 0, the same as two equal pictures.
    return count ? total / count : 0;
}

QByteArray adobeRgb()
{
    return QColorSpace(QColorSpace::AdobeRgb).iccProfile();
}

} // namespace

class TestEncode : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // QtTest runs this slot first and leaves out the others when it fails, so they can rely on the
    // folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void refusedFormats_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* f : {"svg", "psd", "dmxprj", "raw.canon", "nosuchformat", ""})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void refusedFormats()
    {
        QFETCH(QString, format);
        // A refusal must leave the caller's buffer as it was, which a filled buffer can show and
        // an empty one could not.
        QByteArray out("untouched");
        QVERIFY(!IMG::encodeImage(valueOf(onOff()), out, format, 90));
        QCOMPARE(out, QByteArray("untouched"));
    }

    // An upper-case name is accepted, but the quality given with it has no effect: "JPEG" at 10
    // must equal "jpeg" at -1 byte for byte and differ from "jpeg" at 10. The comparison relies on
    // equal input giving equal bytes.
    void upperCaseNames()
    {
        QByteArray gif;
        QVERIFY(IMG::encodeImage(valueOf(onOff()), gif, QStringLiteral("GIF"), -1));
        QVERIFY(gif.startsWith("GIF89a"));

        QByteArray upper, atDefault, atTen;
        const IMG::Image value = valueOf(halfTransparent());
        QVERIFY(IMG::encodeImage(value, upper, QStringLiteral("JPEG"), 10));
        QVERIFY(IMG::encodeImage(value, atDefault, QStringLiteral("jpeg"), -1));
        QVERIFY(IMG::encodeImage(value, atTen, QStringLiteral("jpeg"), 10));
        QVERIFY(upper.startsWith("\xff\xd8"));
        QCOMPARE(upper, atDefault);
        QVERIFY(upper != atTen);
    }

    void qualityMatters()
    {
        // A flat picture would come out at nearly the same size whatever the quality, so the
        // pixels follow a pattern with much detail.
        QImage noise(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y) % 256, (x + y * 7) % 256));
        QByteArray low, high;
        QVERIFY(IMG::encodeImage(valueOf(noise), low, QStringLiteral("jpeg"), 10));
        QVERIFY(IMG::encodeImage(valueOf(noise), high, QStringLiteral("jpeg"), 95));
        QVERIFY(low.size() < high.size());
    }

    void transparency_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("keepsAlpha");
        QTest::newRow("jpeg") << "jpeg" << false;
        QTest::newRow("bmp") << "bmp" << false;
        QTest::newRow("png") << "png" << true;
        QTest::newRow("tiff") << "tiff" << true;
        QTest::newRow("webp") << "webp" << true;
    }

    void transparency()
    {
        QFETCH(QString, format);
        QFETCH(bool, keepsAlpha);
        if (!hasWriter(format.toLatin1()))
            QSKIP("no Qt writer for this format");
        QByteArray out;
        QVERIFY(IMG::encodeImage(valueOf(halfTransparent()), out, format, 90));
        const QImage back = decode(out);
        QVERIFY(!back.isNull());
        const QRgb p = back.pixel(4, 4);
        if (keepsAlpha) {
            // Two steps are allowed because a lossy format or premultiplied colours can shift the
            // value slightly.
            QVERIFY(qAbs(qAlpha(p) - 128) <= 2);
        } else {
            // A format without alpha must come back opaque. Alpha 128 over white leaves red at 255
            // * 127 / 255 = 127 and blue at 255; the ranges leave room for JPEG's losses.
            QCOMPARE(qAlpha(p), 255);
            // Blue at half opacity over white.
            QVERIFY(qRed(p) > 110 && qRed(p) < 145);
            QVERIFY(qBlue(p) > 240);
        }
    }

    void gifTransparency_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("on/off") << onOff() << true;
        // GIF can only mark a pixel as clear or not. This picture has a clear row and one
        // half-clear pixel, and that single pixel is enough for the whole file to be written
        // without transparency.
        QTest::newRow("one half pixel") << onOff(true) << false;
        QTest::newRow("alpha channel, all opaque") << onOff(false, false) << false;
        QImage clear(5, 5, QImage::Format_ARGB32);
        clear.fill(0);
        QTest::newRow("fully transparent") << clear << true;
    }

    void gifTransparency()
    {
        QFETCH(QImage, image);
        QFETCH(bool, transparent);
        QByteArray out;
        QVERIFY(IMG::encodeImage(valueOf(image), out, QStringLiteral("gif"), -1));
        const QImage back = decode(out).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!back.isNull());
        bool anyClear = false;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                anyClear |= qAlpha(back.pixel(x, y)) == 0;
        // Searching the whole picture for one clear pixel is enough here, as the rows differ in
        // whether any pixel is clear.
        QCOMPARE(anyClear, transparent);
        // Without transparency the graphics control block names no transparent colour.
        const int gce = out.indexOf("\x21\xf9\x04");
        // The three bytes are the extension introducer, the graphics control label and the block
        // size. The packed byte follows at gce + 3, and its lowest bit is the transparency flag.
        // The block must be present even for opaque pictures.
        QVERIFY(gce > 0);
        QCOMPARE(bool(out.at(gce + 3) & 0x01), transparent);
    }

    // Flattening paints onto another image, which does not take over the resolution by itself, so
    // both values have to be carried along.
    void flatteningKeepsResolution()
    {
        IMG::Image value = valueOf(halfTransparent());
        IMG::Exif exif;
        const QImage flat = IMG::imageForEncoding(value, QStringLiteral("jpeg"), &exif);
        QCOMPARE(flat.format(), QImage::Format_RGB32);
        QCOMPARE(flat.dotsPerMeterX(), 5906);
        QCOMPARE(flat.dotsPerMeterY(), 3937);
    }

    void backgroundColour()
    {
        // The background colour is shared by the whole program, hence the need to remember it.
        const QColor before = IMG::backgroundColor();
        IMG::setBackgroundColor(QColor(0, 0, 0));
        const QImage flat = IMG::imageForEncoding(valueOf(halfTransparent()), QStringLiteral("bmp"), nullptr);
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // black behind for tests that expect white.
        IMG::setBackgroundColor(before);
        QVERIFY(qRed(flat.pixel(1, 1)) < 5);
        // Blue at alpha 128 over black is 255 * 128 / 255 = 128, with no red.
        QVERIFY(qAbs(qBlue(flat.pixel(1, 1)) - 128) <= 2);
    }

    void colourProfile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("carries");
        QTest::newRow("jpeg") << "jpeg" << true;
        QTest::newRow("png") << "png" << true;
        QTest::newRow("tiff") << "tiff" << true;
        QTest::newRow("webp") << "webp" << false;
        QTest::newRow("bmp") << "bmp" << false;
    }

    // Pixels and profile have to agree. Where the format carries the profile, the sRGB pixels are
    // converted to it and it is embedded; where it does not, neither may happen, or the colours
    // would be shown wrongly.
    void colourProfile()
    {
        QFETCH(QString, format);
        QFETCH(bool, carries);
        if (!hasWriter(format.toLatin1()))
            QSKIP("no Qt writer for this format");
        // Pure green shows the conversion best here, since its red sample is 0 before and clearly
        // above 0 after.
        QImage green(4, 4, QImage::Format_RGB32);
        green.fill(qRgb(0, 255, 0));
        IMG::Image value = valueOf(green);
        value.iccProfile = adobeRgb();
        QByteArray out;
        QVERIFY(IMG::encodeImage(value, out, format, 95));
        IMG::Exif back;
        IMG::MetadataFiles::load(back, out);
        const QImage decoded = decode(out);
        if (carries) {
            QCOMPARE(back.iccProfile(), value.iccProfile);
            // sRGB green is less saturated in Adobe RGB.
            QVERIFY(qRed(decoded.pixel(1, 1)) > 60);
        } else {
            QVERIFY(back.iccProfile().isEmpty());
            QVERIFY(qRed(decoded.pixel(1, 1)) < 20);
        }
    }

    // A value with no profile set must not gain one on the way through the encoder.
    void noProfileForDecodedPictures()
    {
        QByteArray out;
        QVERIFY(IMG::encodeImage(valueOf(onOff(false, false)), out, QStringLiteral("png"), -1));
        IMG::Exif back;
        IMG::MetadataFiles::load(back, out);
        QVERIFY(back.iccProfile().isEmpty());
    }

    void metadataEmbedded()
    {
        IMG::Image value = valueOf(onOff(false, false));
        value.setExif(cameraExif());
        QByteArray out;
        QVERIFY(IMG::encodeImage(value, out, QStringLiteral("jpeg"), 90));
        IMG::Exif back;
        IMG::MetadataFiles::load(back, out);
        QCOMPARE(back.value(0).toString(), QStringLiteral("Canon"));
        // cameraExif does not set tag 23. The 6 expected is the side of the written picture, so
        // the encoder has to bring this tag up to date.
        QCOMPARE(back.value(23).toInt(), 6);

        // The counterpart: a value without metadata must give a file with neither Exif nor XMP,
        // not even an empty frame of tags.
        IMG::Image plain = valueOf(onOff(false, false));
        QByteArray bare;
        QVERIFY(IMG::encodeImage(plain, bare, QStringLiteral("jpeg"), 90));
        IMG::Exif none;
        IMG::MetadataFiles::load(none, bare);
        QVERIFY(none.d_func()->exif.empty());
        QVERIFY(none.d_func()->xmp.empty());
    }

    void tiffDropsSubImageTags()
    {
        if (!hasWriter("tiff"))
            QSKIP("no TIFF writer");
        IMG::Exif exif = cameraExif();
        exif.d_func()->exif["Exif.Image2.ImageWidth"] = uint32_t(10);
        exif.d_func()->exif["Exif.Image3.ImageLength"] = uint32_t(10);
        IMG::Image value = valueOf(onOff(false, false));
        value.setExif(exif);
        IMG::Exif adjusted = value.exif();
        // The call is made for what it does to the metadata behind the pointer; the picture it
        // returns is not needed.
        IMG::imageForEncoding(value, QStringLiteral("tiff"), &adjusted);
        for (const Exiv2::Exifdatum& d : adjusted.d_func()->exif) {
            QVERIFY(d.groupName() != "Image2");
            QVERIFY(d.groupName() != "Image3");
        }
        QByteArray out;
        // The value still has the sub-image tags, so encodeImage has to drop them by itself and
        // must keep the camera's name while doing so.
        QVERIFY(IMG::encodeImage(value, out, QStringLiteral("tiff"), -1));
        IMG::Exif back;
        IMG::MetadataFiles::load(back, out);
        QCOMPARE(back.value(0).toString(), QStringLiteral("Canon"));
    }

    void savedPicturesReopen_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sixteen");
        // Lossless rows must come back exactly; lossy ones near what was written.
        QTest::addColumn<bool>("exact");
        const QSize side(4096, 4096);
        // Every format the save dialog offers, at the qualities it offers.
        const QStringList formats = IMG::supportedFormats(true);
        // The order counts too. A format added to the save dialog fails here until the rules below
        // for lossy and exact rows have been thought through for it.
        QCOMPARE(formats, QStringList({"jpeg", "png", "gif", "bmp", "tiff", "webp"}));
        for (const QString& kind : {QStringLiteral("flat"), QStringLiteral("text"), QStringLiteral("noise")}) {
            for (const QString& format : formats) {
                const bool lossy = format == QLatin1String("jpeg") || format == QLatin1String("webp");
                // Lossless formats get -1, the default, as they have no quality to vary.
                for (int quality : lossy ? QList<int>{90, 100} : QList<int>{-1}) {
                    // Quality 100 is lossless in WebP, not in JPEG; a noisy GIF keeps 256 colours.
                    const bool exact = (!lossy || (format == QLatin1String("webp") && quality == 100))
                        && !(format == QLatin1String("gif") && kind == QLatin1String("noise"));
                    QTest::addRow("%s %s %d", qPrintable(kind), qPrintable(format), quality)
                        << format << quality << kind << side << false << exact;
                }
            }
            // 16-bit pictures are written 16-bit where the format holds them.
            for (const char* deep : {"png", "tiff"})
                QTest::addRow("%s %s 16-bit", qPrintable(kind), deep)
                    << QString::fromLatin1(deep) << -1 << kind << side << true << true;
        }
        // WebP gets a further size that is not square, at the lossy and the lossless setting.
        for (int quality : {90, 100})
            QTest::addRow("flat 3000x2000 webp %d", quality)
                << QStringLiteral("webp") << quality << QStringLiteral("flat") << QSize(3000, 2000) << false << (quality == 100);
    }

    // What the program saves it opens again, through the one picture reader.
    void savedPicturesReopen()
    {
        // The rows of one format write the same path, so each replaces the file of the row before.
        QFETCH(QString, format);
        QFETCH(int, quality);
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(bool, sixteen);
        QFETCH(bool, exact);
        const QImage picture = savedPicture(kind, size, sixteen);
        const QString path = m_dir.filePath(QStringLiteral("saved.") + IMG::formatExtension(format));
        QVERIFY(IMG::writeImageFile(valueOf(picture), path, format, quality));
        const IMG::Image reopened(path);
        // The reader's own reason is printed on failure, which tells a refused file from one with
        // wrong pixels.
        QVERIFY2(reopened.loadStatus() == IMG::Image::LoadOk, qPrintable(reopened.errorText()));
        // This has to come before the sampling, which walks the first picture's size on both.
        QCOMPARE(reopened.image().size(), size);
        // Eight bytes a pixel show that the reader kept 16 bits a sample; otherwise the difference
        // would only tell of wrong values.
        if (sixteen)
            QVERIFY(reopened.image().depth() == 64);
        // For 16-bit pictures the difference is in 16-bit steps, but those rows are all exact, so
        // the limit of 12 is applied to 8-bit steps only.
        const double difference = sampledDifference(picture, reopened.image(), sixteen);
        if (exact)
            QCOMPARE(difference, 0.0);
        else
            QVERIFY2(difference < 12, qPrintable(QString::number(difference)));
    }

    void toolsReadWhatWasWritten_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("magick");
        QTest::newRow("jpeg") << "jpeg" << "JPEG";
        QTest::newRow("png") << "png" << "PNG";
        QTest::newRow("tiff") << "tiff" << "TIFF";
        QTest::newRow("webp") << "webp" << "WEBP";
        QTest::newRow("bmp") << "bmp" << "BMP";
        QTest::newRow("gif") << "gif" << "GIF";
    }

    void toolsReadWhatWasWritten()
    {
        QFETCH(QString, format);
        QFETCH(QString, magick);
        // Qt has no GIF writer, so asking for one would skip a format that the encoder does write.
        if (format != QLatin1String("gif") && !hasWriter(format.toLatin1()))
            QSKIP("no Qt writer for this format");
        IMG::Image value = valueOf(onOff(false, false));
        value.setExif(cameraExif());
        const QString path = m_dir.filePath(QStringLiteral("out.") + format);
        QVERIFY(IMG::writeImageFile(value, path, format, 85));
        // Each call of run sets this anew. Where a tool is missing, its check is left out and the
        // test can still pass.
        bool available = false;
        // The output has the form "PNG 6 6". Only its start and end are compared, so a longer
        // format name such as a numbered BMP variant is accepted.
        const QString identified = run("identify", {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path}, &available);
        if (available)
            QVERIFY2(identified.trimmed().startsWith(magick) && identified.trimmed().endsWith(QLatin1String(" 6 6")),
                     qPrintable(identified));
        // Formats in which exiv2 must find the camera's name; for GIF and BMP only the size and
        // type are checked.
        if (format == QLatin1String("jpeg") || format == QLatin1String("png") || format == QLatin1String("tiff")
            || format == QLatin1String("webp")) {
            const QString keys = run("exiv2", {QStringLiteral("-q"), QStringLiteral("-Pkv"), path}, &available);
            if (available)
                QVERIFY2(keys.contains(QLatin1String("Exif.Image.Make")) && keys.contains(QLatin1String("Canon")),
                         qPrintable(keys));
        }
    }

    void malformedWrittenFormats_data()
    {
        // Damage 0 cuts the file to a third, 1 flips bits throughout and 2 claims a huge size.
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("damage");
        for (const char* f : {"gif", "tiff", "webp", "png", "bmp"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 truncated").arg(f))) << QString::fromLatin1(f) << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1 flipped").arg(f))) << QString::fromLatin1(f) << 1;
            QTest::newRow(qPrintable(QStringLiteral("%1 huge size").arg(f))) << QString::fromLatin1(f) << 2;
        }
    }

    void malformedWrittenFormats()
    {
        QFETCH(QString, format);
        QFETCH(int, damage);
        if (format != QLatin1String("gif") && !hasWriter(format.toLatin1()))
            QSKIP("no Qt writer for this format");
        // The products stay below 256 (39 * 6 = 234, 29 * 8 = 232), so the samples need no
        // clamping.
        QImage picture(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
        QByteArray bytes;
        QVERIFY(IMG::encodeImage(valueOf(picture), bytes, format, 80));
        if (damage == 0) {
            bytes.truncate(bytes.size() / 3);
        } else if (damage == 1) {
            // Starting at 8 keeps the signatures of GIF (6 bytes) and PNG (8 bytes) whole, so the
            // damage gets past the format check and reaches the decoder. XOR with a value other
            // than 0 changes each byte it touches.
            for (int i = 8; i < bytes.size(); i += 3)
                bytes[i] = char(bytes[i] ^ 0xA5);
        } else {
            // Width and height fields at their places in each header, set to the largest values.
            if (format == QLatin1String("gif"))
                bytes.replace(6, 4, QByteArray("\xff\xff\xff\xff", 4));
            else if (format == QLatin1String("png"))
                bytes.replace(16, 8, QByteArray("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8));
            else if (format == QLatin1String("bmp"))
                bytes.replace(18, 8, QByteArray("\xff\xff\xff\x7f\xff\xff\xff\x7f", 8));
            else if (format == QLatin1String("webp") && bytes.size() > 30)
                bytes.replace(26, 4, QByteArray("\xff\x3f\xff\x3f", 4));
            else if (format == QLatin1String("tiff")) {
                // In little-endian order this is tag 0x0100, the image width, with type 4, a
                // 32-bit number. Two bytes of tag, two of type and four of count put the value at
                // + 8. Where the pattern is not found the bytes stay as they are.
                const int at = bytes.indexOf(QByteArray("\x00\x01\x04\x00", 4));
                if (at > 0)
                    bytes.replace(at + 8, 4, QByteArray("\xff\xff\xff\x7f", 4));
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("bad.") + format);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        IMG::Image image;
        // Either outcome is allowed. A refusal must leave a null image and a reason; an accepted
        // file must stay within the pixel limit.
        const bool ok = image.load(path, QSize(), 0u, 0);
        if (!ok) {
            QVERIFY(image.isNull());
            QVERIFY(!image.errorText().isEmpty());
        } else {
            // The limit is 2^28 = 268435456 pixels. The product is taken in 64 bits because 65535
            // * 65535 already overflows an int.
            QVERIFY(quint64(image.size().width()) * quint64(image.size().height()) <= (quint64(1) << 28));
        }
        // The same bytes from memory take another entry point, which has to give a reason for
        // refusing them too.
        IMG::Image fromData;
        if (!fromData.loadFromData(bytes, 0u, 0))
            QVERIFY(!fromData.errorText().isEmpty());
    }

    // With no older file there is nothing to keep, so this counts as success and must not create
    // the day's folder. It has to run before the other backup tests, which do create it; QtTest
    // keeps the order of declaration.
    void backupOfMissingFile()
    {
        QVERIFY(IMG::backupFile(m_dir.filePath(QStringLiteral("nothing-here.jpg"))));
        QVERIFY(!QFileInfo::exists(IMG::backupFolder()));
    }

    void backupsNeverCollide()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("a"));
        QDir(m_dir.path()).mkpath(QStringLiteral("b"));
        // Two files of one name in different folders would meet in the single backup folder.
        const QString first = m_dir.filePath(QStringLiteral("a/photo.jpg"));
        const QString second = m_dir.filePath(QStringLiteral("b/photo.jpg"));
        QFile f1(first), f2(second);
        QVERIFY(f1.open(QIODevice::WriteOnly) && f1.write("first") == 5);
        QVERIFY(f2.open(QIODevice::WriteOnly) && f2.write("second") == 6);
        // Closed before the time is set, as a later flush of buffered bytes would change the
        // modification time again.
        f1.close();
        f2.close();
        QVERIFY(FS::setFileTime(first, 0, 1400000000));

        QVERIFY(IMG::backupFile(first));
        QVERIFY(IMG::backupFile(second));
        const QString folder = IMG::backupFolder();
        // The quotes keep the letters of the word from being read as date fields.
        QVERIFY(folder.endsWith(QDate::currentDate().toString(QStringLiteral("'backup-'yyyy-MM-dd"))));
        QCOMPARE(fileBytes(folder + QStringLiteral("/photo.jpg")), QByteArray("first"));
        // The first file keeps its name and the second gets a number, so neither replaces the
        // other.
        QCOMPARE(fileBytes(folder + QStringLiteral("/photo (2).jpg")), QByteArray("second"));
        qint64 creation = 0, modification = 0;
        QVERIFY(FS::fileTime(folder + QStringLiteral("/photo.jpg"), &creation, &modification));
        // The copy must carry the modification time of its source, not the time at which the
        // backup was made.
        QCOMPARE(modification, qint64(1400000000));

        // Later saves of the same day keep the first backup of each file.
        QVERIFY(f1.open(QIODevice::WriteOnly) && f1.write("changed") == 7);
        f1.close();
        QVERIFY(IMG::backupFile(first));
        QVERIFY(IMG::backupFile(second));
        QCOMPARE(fileBytes(folder + QStringLiteral("/photo.jpg")), QByteArray("first"));
        // Backing up both sources again adds no third file: a source is recognised although its
        // content has changed and although "photo (2).jpg" is not its own name.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void backupFailureReported()
    {
        // The day's folder cannot be made where a file is in the way.
        const QString folder = IMG::backupFolder();
        // The parent must exist for the blocking file to be made, and a folder left by an earlier
        // test must go, since a file cannot take its place. This discards the backups made above.
        QDir().mkpath(QFileInfo(folder).path());
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString source = m_dir.filePath(QStringLiteral("blocked.jpg"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
        f.close();
        // The source exists this time, unlike in backupOfMissingFile, so being unable to store its
        // copy is a failure.
        QVERIFY(!IMG::backupFile(source));
        // Frees the name, so that later backups can make their folder again.
        QFile::remove(folder);
    }

    void missingFolder()
    {
        QVERIFY(!IMG::writeImageFile(valueOf(onOff()), m_dir.filePath("no/such/folder/a.png"), "png", -1));
    }

    // A write that cannot be made leaves the file that was there byte for byte and no temporary
    // beside it, and says why in words: a disk that takes no more, a folder that is not there, a
    // folder in the file's place, a picture past its format's side limit.
    void failedWriteSaysWhy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fileLimit");
        QTest::addColumn<QString>("reason");
        // The expected texts are looked up by key at run time, so the rows hold whatever language
        // is loaded.
        const auto fs = [](const char* key) { return QCoreApplication::translate("FS", key); };
        const auto side = [](const char* name, int limit, int w, int h) {
            return QCoreApplication::translate("IMG::FormatLimits", "image/sidelimit")
                .arg(QLatin1String(name))
                .arg(limit)
                .arg(w)
                .arg(h);
        };
        // Each pixel of the noise carries about five random bits, so 600 x 600 pixels need some
        // 225000 bytes and cannot fit into 4096. A write past the limit fails with EFBIG, whose
        // text belongs to the reason.
        QTest::newRow("the disk takes no more") << "keep.png" << "png" << QSize(600, 600) << 4096
                                                << fs("error/writereason").arg(QString::fromLocal8Bit(strerror(EFBIG)));
        // The reason names the missing folder, not the file that was asked for.
        QTest::newRow("the folder is not there")
            << "no/such/a.png" << "png" << QSize(6, 6) << 0
            << fs("error/nofolder").arg(QDir::toNativeSeparators(m_dir.filePath("no/such")));
        QTest::newRow("a folder in the file's place") << "afolder" << "png" << QSize(6, 6) << 0
                                                      << fs("error/invaliddestinationpath");
        // The limit rows are one pixel too long on one side and tiny on the other, which tests the
        // side and not the area and keeps the pictures small in memory. GIF is too tall, the other
        // two too wide.
        QTest::newRow("WebP past 16383 a side") << "keep.webp" << "webp" << QSize(16384, 2) << 0
                                                << side("WebP", 16383, 16384, 2);
        QTest::newRow("GIF past 65535 a side") << "keep.gif" << "gif" << QSize(3, 65536) << 0
                                               << side("GIF", 65535, 3, 65536);
        QTest::newRow("JPEG past 65500 a side") << "keep.jpg" << "jpeg" << QSize(65501, 1) << 0
                                                << side("JPEG", 65500, 65501, 1);
    }

    void failedWriteSaysWhy()
    {
        QFETCH(QString, target);
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(int, fileLimit);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(target);
        const QByteArray older("the file that was there");
        // Three starting points: a folder under the target's name, an older file to be kept, or
        // nothing at all when the path has a folder part that does not exist.
        if (target == QLatin1String("afolder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (!target.contains(QLatin1Char('/'))) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(older);
        }
        const QImage picture = savedPicture(QStringLiteral("noise"), size, false);

        QString error;
        bool written = false;
        {
            // The limit affects the whole process, so it is set after the older file is written
            // and lifted at the end of this scope, before the checks.
            std::unique_ptr<TestSupport::FileSizeLimit> full;
            if (fileLimit > 0) {
                full.reset(new TestSupport::FileSizeLimit(quint64(fileLimit)));
                // If the limit did not take hold the write would succeed, and the failure below
                // would point at the wrong cause.
                QVERIFY(full->isActive());
            }
            written = IMG::writeImageFile(valueOf(picture), path, format, -1, &error);
        }

        QVERIFY(!written);
        QCOMPARE(error, reason);
        // An older file must be unchanged. Otherwise the path must still be missing or still be a
        // folder, so no part of a file may have appeared.
        if (QFileInfo(path).isFile())
            QCOMPARE(fileBytes(path), older);
        else
            QVERIFY(!QFileInfo(path).exists() || QFileInfo(path).isDir());
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("Duskmeadow-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // An encoding counts only when it holds the whole picture: cut anywhere, or naming another
    // size, it is refused with its reason; whole, it passes.
    void cutEncodingsAreRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("reason");
        // The reason "any" stands for some text that is not empty, as the wording of a decoder's
        // complaint varies. The other rows must match word for word, and for a whole file the
        // reason must be empty.
        for (const char* format : {"jpeg", "png", "gif", "bmp", "tiff", "webp"}) {
            QTest::addRow("%s whole", format) << format << "whole" << QString();
            QTest::addRow("%s cut in half", format) << format << "half" << QString("any");
            // One byte is the smallest loss and often goes unnoticed by a decoder: in PNG it
            // belongs to the checksum of the closing chunk, in GIF it is the trailer, and the
            // pixels are all there.
            QTest::addRow("%s without its last byte", format) << format << "last" << QString("any");
            QTest::addRow("%s empty", format)
                << format << "empty" << QCoreApplication::translate("IMG::WrittenPicture", "image/writtenempty");
            QTest::addRow("%s of another size", format)
                << format << "size"
                << QCoreApplication::translate("IMG::WrittenPicture", "image/writtensize")
                       .arg(120).arg(80).arg(121).arg(80);
        }
    }

    void cutEncodingsAreRefused()
    {
        QFETCH(QString, format);
        QFETCH(QString, cut);
        QFETCH(QString, reason);
        const QImage picture = savedPicture(QStringLiteral("noise"), QSize(120, 80), false);
        QByteArray bytes;
        QString error;
        QVERIFY2(IMG::encodeImage(valueOf(picture), bytes, format, 90, &error), qPrintable(error));
        // Success must leave the error text empty, as callers may show whatever is in it.
        QVERIFY(error.isEmpty());
        // The size row leaves the bytes whole and changes only the size asked for, to 121 x 80.
        // The reason names the size found first and the expected one second.
        QSize size = picture.size();
        if (cut == QLatin1String("half"))
            bytes.truncate(bytes.size() / 2);
        else if (cut == QLatin1String("last"))
            bytes.chop(1);
        else if (cut == QLatin1String("empty"))
            bytes.clear();
        else if (cut == QLatin1String("size"))
            size.setWidth(size.width() + 1);
        // The buffer works on the array itself, so it is set up only after the bytes have been
        // cut.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const QString why = IMG::WrittenPicture::refusal(&buffer, format, size);
        if (reason == QLatin1String("any"))
            QVERIFY2(!why.isEmpty(), "a cut encoding passed");
        else
            QCOMPARE(why, reason);
    }
};

// Drawing text in savedPicture needs a GUI application object, so the variant without one would
// not do here.
QTEST_MAIN(TestEncode)
#include "tst_encode.moc"
