/*
 * Builds project containers, which are zip files with a JSON description, a thumbnail, a picture
 * and metadata, and runs them through the readers and the metadata writer. The helpers write them
 * with libzip directly, so tests can also make containers with wrong descriptions, oversized
 * members or cut ends. Other tests check the byte forms of a picture, raw stream or PNG, without a
 * container. initTestCase calls installProjectRoutes before the tests that open projects through
 * IMG::Image. Refusals are checked on several entry points, since each can be called on its own.
 */
#include "image/Exif.h"
#include "image/Image.h"
#include "image/project/ProjectImage.h"
#include "image/project/ZipArchive.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zip.h>

namespace {

// Encodes with Qt's own writer, so the result doesn't depend on imageToBytes, which other tests
// check.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "png");
    return bytes;
}

// fill takes the number as a raw pixel value in the image's format: for Format_Alpha8 its lowest
// byte is the alpha, not the top byte as in a QRgb.
QImage solid(int w, int h, QRgb c, QImage::Format f = QImage::Format_RGB32)
{
    QImage image(w, h, f);
    image.fill(c);
    return image;
}

// An unreadable file gives the same empty array as an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A container with the given entries; the data outlive the archive until zip_close.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& e : entries) {
        // The final 0 tells libzip not to free the buffer. It keeps a bare pointer into the
        // caller's list, which must therefore stay unchanged until the archive is closed.
        zip_source_t* s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        if (!s || zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // A source belongs to the archive only once zip_file_add has succeeded, so on failure
            // it is freed here. zip_discard then drops the archive without writing it.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // libzip does its compressing and writing here, so a full disk, for instance, shows up in this
    // result and not in the loop above.
    return zip_close(z) == 0;
}

// Describes a valid 30 x 20 project unless told otherwise. Overrides are applied first and
// removals after them, so a key named in both is absent. The image and meta values must match the
// entry names makeProject uses.
QByteArray info(const QVariantMap& overrides = {}, const QStringList& remove = {})
{
    QVariantMap m{{"version", 1}, {"format", "dmxproject"}, {"width", 30}, {"height", 20},
                  {"thumbnail", "thumbnail.png"}, {"image", "0.png"}, {"meta", "meta.jpg"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        m.insert(it.key(), it.value());
    for (const QString& k : remove)
        m.remove(k);
    return IMG::variantMapToJson(m);
}

// A one-pixel JPEG that carries "Canon" under key 0; imageValueOpensProject looks for that value
// to prove that the metadata made it through the container.
QByteArray metaJpeg()
{
    IMG::Exif exif(1, 1);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    solid(1, 1, 0xff000000).save(&b, "jpeg");
    // The buffer is closed before exif.save works on the array the buffer was writing to.
    b.close();
    exif.setValue(0, QStringLiteral("Canon"));
    exif.save(jpeg);
    return jpeg;
}

// Every message Qt is handed while a reader runs, whatever its level: the default handler
// prints each of them on stderr.
QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// Builds the 48-byte head of a raw stream: 16 bytes of signature, then big-endian format (4
// bytes), width (8) and height (8), and 12 zero bytes. Width and height are signed, so a test can
// state negative ones.
QByteArray rawHeader(quint32 format, qint64 w, qint64 h)
{
    QByteArray out("DUSKMEADOW-IMAGE");
    char b[8];
    qToBigEndian(format, b);
    out.append(b, 4);
    qToBigEndian(w, b);
    out.append(b, 8);
    qToBigEndian(h, b);
    out.append(b, 8);
    out.append(12, '\0');
    return out;
}

} // namespace

// The tests share one temporary folder and choose their own file names in it; writeZip removes an
// older file of the same name first.
class TestProjectImage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& n) const { return m_dir.filePath(n); }

    // Returns the path of the new container, or an empty string when it couldn't be written. The
    // picture is stored as 0.png whatever its bytes are. Without withMeta the description still
    // names meta.jpg, but the entry is absent.
    QString makeProject(const QString& name, const QByteArray& infoJson, const QByteArray& image,
                        bool withMeta = true)
    {
        QList<QPair<QString, QByteArray>> entries{
            {"dmxinfo.json", infoJson},
            {"thumbnail.png", png(solid(300, 200, qRgb(0, 200, 0)))},
            {"0.png", image}};
        if (withMeta)
            entries.append({"meta.jpg", metaJpeg()});
        const QString p = path(name);
        if (!writeZip(p, entries))
            return QString();
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        IMG::installProjectRoutes();
    }

    void rawStreamOfRgb32()
    {
        const QByteArray bytes = IMG::imageToBytes(solid(3, 2, qRgb(10, 20, 30)), true);
        // 48 bytes of header and 3 x 2 pixels of 4 bytes each.
        QCOMPARE(bytes.size(), 48 + 24);
        QVERIFY(bytes.startsWith("DUSKMEADOW-IMAGE"));
        const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
        // 6 is QImage::Format_ARGB32_Premultiplied: an RGB32 picture is converted before it is
        // stored, with an alpha of 255 throughout.
        QCOMPARE(qFromBigEndian<quint32>(p + 16), 6u);
        QCOMPARE(qFromBigEndian<qint64>(p + 20), qint64(3));
        QCOMPARE(qFromBigEndian<qint64>(p + 28), qint64(2));
        QCOMPARE(bytes.mid(36, 12), QByteArray(12, '\0'));
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(int(p[48 + 4 * i]), 30);      // blue
            QCOMPARE(int(p[48 + 4 * i + 2]), 10);  // red
            QCOMPARE(int(p[48 + 4 * i + 3]), 255); // alpha
        }
        QCOMPARE(IMG::imageFromBytes(bytes).pixel(2, 1), qRgb(10, 20, 30));
    }

    void rawStreamOfAlphaMask()
    {
        QImage mask(5, 3, QImage::Format_Alpha8);
        mask.fill(0);
        mask.setPixel(4, 2, 0x7f000000u);
        const QByteArray bytes = IMG::imageToBytes(mask, true);
        // The rows are packed without padding. QImage aligns its rows to 4 bytes, so 5 one-byte
        // pixels take 8 bytes in memory, and copying the image as one block would give 24 bytes
        // instead of 15.
        QCOMPARE(bytes.size(), 48 + 15);
        QCOMPARE(qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + 16), 23u);
        const QImage back = IMG::imageFromBytes(bytes);
        QCOMPARE(back.format(), QImage::Format_Alpha8);
        // The last pixel of the last row would land elsewhere if the reader or the writer took the
        // row length in memory for the width.
        QCOMPARE(back.constScanLine(2)[4], uchar(0x7f));
    }

    void premultipliedRoundTrip()
    {
        QImage image(7, 5, QImage::Format_ARGB32);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                image.setPixel(x, y, qRgba(x * 30, y * 50, 90, x * 36 + 10));
        const QImage back = IMG::imageFromBytes(IMG::imageToBytes(image, true));
        QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(back, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void pngForm()
    {
        const QByteArray bytes = IMG::imageToBytes(solid(4, 4, qRgb(1, 2, 3)), false);
        QVERIFY(bytes.startsWith("\x89PNG"));
        QCOMPARE(IMG::imageFromBytes(bytes).size(), QSize(4, 4));
    }

    // A BMP stored from the top down states a negative height. Its size is positive all the
    // same, so the callers' pixel caps hold for it: a stated 16384 x 16384, read from the header
    // alone, is over the project and mask caps.
    void topDownBmp()
    {
        const QByteArray small = TestSupport::topDownBmp(16, 12);
        QCOMPARE(IMG::imageSizeFromBytes(small), QSize(16, 12));
        QCOMPARE(IMG::imageFromBytes(small).size(), QSize(16, 12));

        // Just the header is passed. The pixels would take 1 GiB at 4 bytes each, so the size has
        // to come from the stated numbers without decoding.
        const QByteArray header = TestSupport::topDownBmp(16384, 16384, false);
        QCOMPARE(IMG::imageSizeFromBytes(header), QSize(16384, 16384));
    }

    void badStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A 1 x 1 picture needs 4 bytes after the header, and none follow.
        QTest::newRow("header only") << rawHeader(6, 1, 1);
        // Format 4 is Format_RGB32. The data are long enough for one pixel, so the refusal is down
        // to the format alone.
        QTest::newRow("format 4") << (rawHeader(4, 1, 1) + QByteArray(4, 'x'));
        // 2 x 2 pixels of 4 bytes need 16 bytes.
        QTest::newRow("one byte short") << (rawHeader(6, 2, 2) + QByteArray(15, 'x'));
        QTest::newRow("zero width") << (rawHeader(6, 0, 2) + QByteArray(16, 'x'));
        QTest::newRow("negative height") << (rawHeader(23, 2, -2) + QByteArray(16, 'x'));
        // The byte count, 0x7fffffff squared times 4, lies just under 2 to the 64th. In signed
        // 64-bit arithmetic it would wrap to a negative number, which any check for too few bytes
        // would let through.
        QTest::newRow("overflowing size") << (rawHeader(6, 0x7fffffff, 0x7fffffff) + QByteArray(16, 'x'));
        // 65536 x 65536 is 2 to the 32nd, which becomes 0 when multiplied in 32 bits.
        QTest::newRow("beyond pixel cap") << (rawHeader(23, 65536, 65536) + QByteArray(16, 'x'));
        QTest::newRow("not an image") << QByteArray("hello world, this is not a picture at all");
        QTest::newRow("empty") << QByteArray();
    }

    void badStreams()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(IMG::imageFromBytes(bytes).isNull());
    }

    void readsProject()
    {
        // The picture is a raw stream although its entry is called 0.png: the first bytes decide
        // how it is read, not the name. pngEntryNamedLikeStream covers a real PNG under the same
        // name.
        const QString p = makeProject("a.dmxprj", info(), IMG::imageToBytes(solid(30, 20, qRgb(200, 0, 0)), true));
        QVERIFY(!p.isEmpty());
        QByteArray meta;
        const QImage image = IMG::readProjectImage(p, meta);
        QCOMPARE(image.size(), QSize(30, 20));
        QCOMPARE(image.pixel(0, 0), qRgb(200, 0, 0));
        QVERIFY(meta.startsWith("\xff\xd8"));
        QCOMPARE(IMG::readProjectMetadata(p), meta);
        QCOMPARE(IMG::readProjectSize(p), QSize(30, 20));

        QSize full;
        QByteArray thumbMeta;
        // The stored thumbnail has 300 x 200 = 60000 pixels, ten times the cap of 6000, so it
        // can't be handed out as it is. The size returned beside it is that of the project, not of
        // the thumbnail.
        const QImage thumb = IMG::readProjectThumbnail(p, 6000, full, thumbMeta);
        QCOMPARE(full, QSize(30, 20));
        QVERIFY(!thumb.isNull());
        QVERIFY(thumb.width() * thumb.height() <= 6000);
        QCOMPARE(thumbMeta, meta);
    }

    void pngEntryNamedLikeStream()
    {
        const QString p = makeProject("png.dmxprj", info(), png(solid(30, 20, qRgb(0, 0, 250))));
        QByteArray meta;
        QCOMPARE(IMG::readProjectImage(p, meta).pixel(5, 5), qRgb(0, 0, 250));
    }

    void imageValueOpensProject()
    {
        const QString p = makeProject("value.dmxprj", info(), IMG::imageToBytes(solid(30, 20, qRgb(9, 9, 9)), true));
        IMG::Image image;
        QVERIFY(image.load(p, QSize(), 0u, 0));
        QCOMPARE(image.format, QStringLiteral("dmxprj"));
        QCOMPARE(image.size(), QSize(30, 20));
        QCOMPARE(image.sourceType(), int(IMG::Image::SourceProject));
        QCOMPARE(image.exif().value(0).toString(), QStringLiteral("Canon"));
        QCOMPARE(IMG::imageSize(p), QSize(30, 20));
    }

    void refusedInfo_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("version 2") << info({{"version", 2}});
        QTest::newRow("width 0") << info({{"width", 0}});
        QTest::newRow("no height") << info({}, {"height"});
        // A key without quotes isn't valid JSON.
        QTest::newRow("not json") << QByteArray("{version: 1");
        QTest::newRow("empty object") << QByteArray("{}");
    }

    void refusedInfo()
    {
        QFETCH(QByteArray, json);
        // The picture and the other entries are valid, so a refusal can come from the description
        // alone.
        const QString p = makeProject("refused.dmxprj", json, png(solid(30, 20, qRgb(1, 1, 1))));
        const QByteArray before = fileBytes(p);
        QByteArray meta;
        QVERIFY(IMG::readProjectImage(p, meta).isNull());
        QVERIFY(!IMG::readProjectSize(p).isValid());
        QSize full;
        QVERIFY(IMG::readProjectThumbnail(p, 1000, full, meta).isNull());
        QVERIFY(IMG::readProjectMetadata(p).isEmpty());
        QVERIFY(!IMG::writeProjectMetadata(p, metaJpeg()));
        // A refused write has to leave the container as it was, byte for byte.
        QCOMPARE(fileBytes(p), before);
        IMG::Image image;
        QVERIFY(!image.load(p, QSize(), 0u, 0));
        QVERIFY(!image.errorText().isEmpty());
    }

    // A member that inflates a thousand-fold is a bomb: the browser's thumbnail, the viewer's
    // picture and the metadata reader refuse it before inflating it, as the editor's reader does.
    void inflatingMembersAreRefused()
    {
        // 2400 x 2000 pixels of 4 bytes make about 19 MB of one repeated value, which deflate
        // shrinks to a tiny part of that. The same picture as PNG is already compressed, so its
        // zip member hardly grows when read.
        const QByteArray flat = IMG::imageToBytes(solid(2400, 2000, qRgb(7, 7, 7)), true);
        const QString p = makeProject("bomb.dmxprj", info({{"width", 2400}, {"height", 2000}}), flat);
        QVERIFY(!p.isEmpty());
        QByteArray meta;
        QVERIFY(IMG::readProjectImage(p, meta).isNull());
        // The same container with a picture that stores as it should still opens.
        const QString fine = makeProject("fine.dmxprj", info({{"width", 2400}, {"height", 2000}}),
                                         png(solid(2400, 2000, qRgb(7, 7, 7))));
        QCOMPARE(IMG::readProjectImage(fine, meta).size(), QSize(2400, 2000));
        // 8 MiB of one letter, to show that the metadata entry is held to such a limit as well as
        // the picture.
        const QByteArray flatMeta(qint64(8) << 20, 'm');
        const QString metaBomb = path("metabomb.dmxprj");
        QVERIFY(writeZip(metaBomb, {{"dmxinfo.json", info()}, {"thumbnail.png", png(solid(300, 200, qRgb(0, 200, 0)))},
                                    {"0.png", png(solid(30, 20, qRgb(1, 1, 1)))}, {"meta.jpg", flatMeta}}));
        QVERIFY(IMG::readProjectMetadata(metaBomb).isEmpty());
    }

    void emptyMetaKey()
    {
        // The container still holds a meta.jpg. The description decides which entry is the
        // metadata, so the reader must not fall back to the usual name, and the picture opens all
        // the same.
        const QString p = makeProject("nometa.dmxprj", info({{"meta", ""}}), png(solid(30, 20, qRgb(1, 1, 1))));
        QByteArray meta;
        QVERIFY(!IMG::readProjectImage(p, meta).isNull());
        QVERIFY(meta.isEmpty());
        QVERIFY(IMG::readProjectMetadata(p).isEmpty());
    }

    void writeMetadataReplacesOnlyThatEntry()
    {
        const QString p = makeProject("w.dmxprj", info(), png(solid(30, 20, qRgb(4, 5, 6))));
        // These bytes are no JPEG: the writer stores what it is given without parsing it.
        const QByteArray replacement = QByteArray("new metadata bytes");
        QVERIFY(IMG::writeProjectMetadata(p, replacement));
        QCOMPARE(IMG::readProjectMetadata(p), replacement);
        QByteArray meta;
        QCOMPARE(IMG::readProjectImage(p, meta).pixel(1, 1), qRgb(4, 5, 6));
        QCOMPARE(IMG::readProjectSize(p), QSize(30, 20));
    }

    void writeMetadataWithoutEntry()
    {
        // The description names meta.jpg but the container has none. The writer replaces an
        // existing entry and doesn't add one, so it fails and the file keeps its bytes.
        const QString p = makeProject("noentry.dmxprj", info(), png(solid(30, 20, qRgb(4, 5, 6))), false);
        const QByteArray before = fileBytes(p);
        QVERIFY(!IMG::writeProjectMetadata(p, metaJpeg()));
        QCOMPARE(fileBytes(p), before);
    }

    // A project the writer has not finished (its directory is written last) is refused by every
    // road the listing takes, with nothing printed.
    void partialProjectIsRefusedQuietly_data()
    {
        QTest::addColumn<int>("kept");
        QTest::newRow("empty") << 0;
        // A zip local file header has 30 bytes before the entry's name.
        QTest::newRow("the first member's header") << 30;
        // -2 stands for half the file; other negative values are the number of bytes cut from the
        // end.
        QTest::newRow("half") << -2;
        // 22 bytes is the length of the zip end record without a comment, so here the directory
        // itself is complete but can't be found.
        QTest::newRow("all but the directory's end") << -22;
    }

    void partialProjectIsRefusedQuietly()
    {
        QFETCH(int, kept);
        const QString whole = makeProject("whole.dmxprj", info(), png(solid(30, 20, qRgb(1, 2, 3))));
        QVERIFY(!whole.isEmpty());
        const QByteArray bytes = fileBytes(whole);
        QVERIFY(bytes.size() > 100);
        const int length = kept == -2 ? bytes.size() / 2 : kept < 0 ? bytes.size() + kept : kept;
        const QString p = path(QStringLiteral("partial.dmxprj"));
        {
            // The block closes the file, and so flushes it, before the readers open it by path.
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes.left(length)), qint64(length));
        }
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        QByteArray meta;
        // Results are gathered first and checked after the old handler is back: a failing QVERIFY
        // returns from the function at once and would leave keepMessage installed for the
        // following tests.
        const bool image = !IMG::readProjectImage(p, meta).isNull();
        const bool size = IMG::readProjectSize(p).isValid();
        QSize full;
        const bool thumbnail = !IMG::readProjectThumbnail(p, 256, full, meta).isNull();
        const bool metadata = !IMG::readProjectMetadata(p).isEmpty();
        IMG::Image picture;
        const bool loaded = picture.load(p, QSize(256, 256), 0u, 0);
        qInstallMessageHandler(previous);
        QVERIFY(!image);
        QVERIFY(!size);
        QVERIFY(!thumbnail);
        QVERIFY(!metadata);
        QVERIFY(!loaded);
        QVERIFY(!picture.errorText().isEmpty());
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }

    void notAContainer()
    {
        const QString p = path("junk.dmxprj");
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins with the signature of a zip entry, so a look at the first bytes alone would take
        // it for a container.
        f.write("PK\x03\x04 this is not really a zip file");
        f.close();
        QByteArray meta;
        QVERIFY(IMG::readProjectImage(p, meta).isNull());
        QVERIFY(!IMG::readProjectSize(p).isValid());
        QVERIFY(!IMG::writeProjectMetadata(p, "x"));
        QVERIFY(IMG::readProjectImage(path("missing.dmxprj"), meta).isNull());
    }

    // What a member's first bytes allow it to hold, against what the writer stores.
    void entryBounds_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<qint64>("bound"); // -1: at least the entry's own size
        // Varied colours and alpha compress badly, which makes the entry large for its pixel count
        // and tests the bound from the side where it could be too tight.
        QImage noise(300, 200, QImage::Format_ARGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgba(x * 7 ^ y * 13, x * y, y * 31, (x + y) & 0xff));
        QTest::newRow("stored PNG of noise") << IMG::imageToBytes(noise, false) << qint64(-1);
        QTest::newRow("stored PNG of one colour") << IMG::imageToBytes(solid(300, 200, 0xff102030), false) << qint64(-1);
        QTest::newRow("compressed PNG") << png(noise) << qint64(-1);
        // For a raw stream the header fixes the length, so the bound is exact: 48 + 300 x 200 x 4
        // = 240048.
        QTest::newRow("raw stream, exactly") << IMG::imageToBytes(noise, true) << qint64(48 + 300 * 200 * 4);
        QTest::newRow("raw alpha stream, exactly")
                << IMG::imageToBytes(solid(30, 20, 0, QImage::Format_Alpha8), true) << qint64(48 + 30 * 20);
        QTest::newRow("JSON") << info() << IMG::MaxPlainEntryBytes;
        QTest::newRow("zeros") << QByteArray(4096, '\0') << IMG::MaxPlainEntryBytes;
        // Bytes 16 to 23 of a PNG hold its width and height. With both zero no bound can be worked
        // out from the pixels, so the limit for plain entries applies.
        QTest::newRow("PNG header stating 0 x 0") << png(noise).replace(16, 8, QByteArray(8, '\0'))
                                                  << IMG::MaxPlainEntryBytes;
    }
    void entryBounds()
    {
        QFETCH(QByteArray, entry);
        QFETCH(qint64, bound);
        // Only the head is passed, because the bound has to be known before the rest of an entry
        // is inflated.
        const qint64 allowed = IMG::entryByteBound(entry.left(IMG::EntryHeadBytes));
        if (bound < 0)
            QVERIFY2(allowed >= entry.size(), qPrintable(QString("%1 < %2").arg(allowed).arg(entry.size())));
        else
            QCOMPARE(allowed, bound);
    }

    void entryLargerThanItsKindIsNotRead()
    {
        // 65 MiB of zeros named as the picture: a few KB in the container.
        const QString p = makeProject("zeros.dmxprj", info(), QByteArray(65 << 20, '\0'));
        // Confirms that the container is under 1 MiB, so its size on disk gives no hint of the 65
        // MiB inside.
        QVERIFY(QFileInfo(p).size() < 1 << 20);
        QByteArray meta;
        QVERIFY(IMG::readProjectImage(p, meta).isNull());
        zip_t* z = openZipArchive(p, ZIP_RDONLY);
        QVERIFY(z);
        // Old content shows whether a failed read clears the output; a caller that ignores the
        // result then can't go on with bytes of an earlier entry.
        QByteArray out("stale");
        QVERIFY(!readZipEntryByName(z, "0.png", out));
        QVERIFY(out.isEmpty());
        // A refused entry leaves the open archive usable for the next one.
        QVERIFY(readZipEntryByName(z, "dmxinfo.json", out));
        zip_close(z);
    }

    void zipEntryReading()
    {
        const QString p = path("entries.zip");
        QVERIFY(writeZip(p, {{"a.txt", "alpha"}, {"empty", QByteArray()}}));
        zip_t* z = openZipArchive(p, ZIP_RDONLY);
        QVERIFY(z);
        QByteArray out("stale");
        QVERIFY(readZipEntryByName(z, "a.txt", out));
        QCOMPARE(out, QByteArray("alpha"));
        // An empty entry is a success with no bytes, and a missing one below is a failure with no
        // bytes, so the return value alone tells them apart.
        QVERIFY(readZipEntryByName(z, "empty", out));
        QVERIFY(out.isEmpty());
        out = "stale";
        QVERIFY(!readZipEntryByName(z, "missing", out));
        QVERIFY(out.isEmpty());
        zip_close(z);
        int error = -1;
        QVERIFY(!openZipArchive(path("nothing.zip"), ZIP_RDONLY, &error));
        QVERIFY(error != 0);
    }
};

// Runs with a QCoreApplication and needs no display: QImage reads and writes without a GUI
// application.
QTEST_GUILESS_MAIN(TestProjectImage)
#include "tst_projectimage.moc"
