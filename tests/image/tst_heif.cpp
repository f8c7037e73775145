#include "image/DecodeBudget.h"
#include "image/DecodeControl.h"
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "image/Image.h"
#include "image/ImageRoutes.h"
#include "image/heif/HeifReader.h"
#include "image/heif/HeifRoutes.h"
#include "image/metafile/MetadataFiles.h"
#include "ImageTexts.h"
#include "TestSupport.h"

#include <QColorSpace>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <libheif/heif.h>

#include <atomic>
#include <thread>

namespace {

QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The size libheif itself answers for the file's primary picture (its spatial extent box),
// invalid when it cannot read the file.
QSize libheifSize(const QString& path)
{
    heif_context* context = heif_context_alloc();
    QSize size;
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return size;
}

QImage pattern(int w, int h, QColor a, QColor b)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), a);
    painter.fillRect(QRect(0, 0, w / 2, h), b);
    return image;
}

// A JPEG with a camera make and model in its Exif block.
bool writeJpegWithExif(const QString& path, const QImage& image)
{
    if (!image.save(path, "jpeg", 95))
        return false;
    IMG::initExiv2();
    try {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Canon";
        exif["Exif.Image.Model"] = "Canon EOS R5";
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        file->setExifData(exif);
        file->writeMetadata();
    } catch (...) {
        return false;
    }
    return true;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}


QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray box(const char* type, const QByteArray& payload)
{
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

QByteArray fullBox(const char* type, int version, int flags, const QByteArray& payload)
{
    return box(type, QByteArray(1, char(version)) + QByteArray(2, '\0') + QByteArray(1, char(flags)) + payload);
}

// A HEIF (an AVIF where source is one) whose primary item is a grid of columns x columns tiles
// made of the one coded tile of source (a single-picture file of the encoder), followed by
// padding bytes of a free box; empty when source has no single coded picture. The tiles all name
// one item, or with copies each is an item of its own with its own copy of the coded tile, its
// extent named namings times. The grid states its tiles' size, or stated a side when given.
QByteArray gridOfOneTile(const QByteArray& source, int tileSide, int columns, int padding, bool copies = false,
                         int namings = 1, int stated = 0)
{
    const bool av1 = source.indexOf("av1C") >= 4;
    const int config = source.indexOf(av1 ? "av1C" : "hvcC");
    const int data = source.indexOf("mdat");
    if (config < 4 || data < 4)
        return QByteArray();
    const QByteArray hvcC = source.mid(config - 4, int(qFromBigEndian<quint32>(source.constData() + config - 4)));
    const QByteArray coded = source.mid(data + 4, int(qFromBigEndian<quint32>(source.constData() + data - 4)) - 8);
    const int tiles = columns * columns;
    const int items = copies ? tiles : 1;
    const quint32 side = stated > 0 ? quint32(stated) : quint32(tileSide * columns);
    // Version 0, 32-bit sides.
    const QByteArray descriptor = QByteArray(1, '\0') + QByteArray(1, '\1') + QByteArray(1, char(columns - 1))
        + QByteArray(1, char(columns - 1)) + be32(side) + be32(side);
    QByteArray references;
    for (int k = 0; k < tiles; ++k)
        references += be16(quint16(copies ? 2 + k : 2));
    const auto head = [&](quint32 mdatStart) {
        const QByteArray ftyp = box("ftyp", av1 ? QByteArray("avif") + be32(0) + "mif1avif"
                                                : QByteArray("heic") + be32(0) + "mif1heic");
        const QByteArray hdlr = fullBox("hdlr", 0, 0, be32(0) + "pict" + QByteArray(13, '\0'));
        const QByteArray pitm = fullBox("pitm", 0, 0, be16(1));
        const quint32 gridAt = mdatStart + 8, tileAt = gridAt + quint32(descriptor.size());
        QByteArray entries = fullBox("infe", 2, 0, be16(1) + be16(0) + "grid" + QByteArray(1, '\0'));
        QByteArray locations = be16(1) + be16(0) + be16(1) + be32(gridAt) + be32(quint32(descriptor.size()));
        QByteArray associations = be16(1) + QByteArray(1, '\1') + QByteArray(1, '\3');
        for (int k = 0; k < items; ++k) {
            const quint16 id = quint16(2 + k);
            entries += fullBox("infe", 2, 1, be16(id) + be16(0) + (av1 ? "av01" : "hvc1") + QByteArray(1, '\0'));
            locations += be16(id) + be16(0) + be16(quint16(namings));
            for (int n = 0; n < namings; ++n)
                locations += be32(tileAt + quint32(k * coded.size())) + be32(quint32(coded.size()));
            associations += be16(id) + QByteArray(1, '\2') + QByteArray(1, '\x81') + QByteArray(1, '\2');
        }
        const QByteArray iinf = fullBox("iinf", 0, 0, be16(quint16(1 + items)) + entries);
        const QByteArray iref = fullBox("iref", 0, 0, box("dimg", be16(1) + be16(quint16(tiles)) + references));
        const QByteArray iloc = fullBox("iloc", 0, 0,
                                        QByteArray(1, '\x44') + QByteArray(1, '\0') + be16(quint16(1 + items)) + locations);
        const QByteArray ipco = box("ipco", hvcC + fullBox("ispe", 0, 0, be32(quint32(tileSide)) + be32(quint32(tileSide)))
                                                + fullBox("ispe", 0, 0, be32(side) + be32(side)));
        const QByteArray ipma = fullBox("ipma", 0, 0, be32(quint32(1 + items)) + associations);
        return ftyp + fullBox("meta", 0, 0, hdlr + pitm + iloc + iinf + iref + box("iprp", ipco + ipma));
    };
    const QByteArray start = head(head(0).size());
    QByteArray file = start + box("mdat", descriptor + coded.repeated(items));
    if (padding > 0)
        file += box("free", QByteArray(padding, '\0'));
    return file;
}

// Noise that codes into a tile of real cost.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 16) & 255, (x + y) & 255));
        }
    }
    return image;
}

struct Decoded {
    QImage picture;
    QString reason; // why the decode gave no picture
    qint64 ms = 0;
};

// Decodes file by road on a thread of its own, for a request whose cancel is set cancelAfterMs
// after the thread starts (never when negative).
Decoded decodeOnWorker(const QString& road, const QString& file, int cancelAfterMs)
{
    std::atomic<bool> cancel{false};
    Decoded out;
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] {
        const IMG::DecodeControl::Scope scope(&cancel);
        if (road == "image value") {
            IMG::Image image;
            image.load(file, QSize(), 0u, 0);
            out.picture = image.image();
            out.reason = image.errorText();
            return;
        }
        if (road == "bytes") {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                out.picture = HEIF::readImageData(f.readAll());
        } else {
            HEIF::ContextSlot slot;
            if (HEIF::openFile(slot, file))
                out.picture = HEIF::readImageAt(slot, 0);
        }
        out.reason = QString::fromLatin1(IMG::DecodeControl::stopReason());
    });
    if (cancelAfterMs >= 0) {
        QThread::msleep(ulong(cancelAfterMs));
        cancel = true;
    }
    worker.join();
    out.ms = clock.elapsed();
    return out;
}

void addRoads()
{
    QTest::addColumn<QString>("road");
    for (const char* road : {"image value", "bytes", "frames"})
        QTest::newRow(road) << QString::fromLatin1(road);
}

} // namespace

class TestHeif : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_encoder;
    QString m_plain;     // 64 x 48 with Exif, no thumbnail
    QString m_thumbed;   // 64 x 48 with a 16-pixel thumbnail
    QString m_profiled;  // 40 x 30 with an ICC profile
    QString m_two;       // two top-level images
    QString m_avif;      // 64 x 48 AVIF with Exif; empty when no AV1 encoder is here

    QString path(const QString& name) const { return m_dir.filePath(name); }
    void requireEncoder()
    {
        if (m_encoder.isEmpty())
            QSKIP("heif-enc is not installed");
    }
    // A 64 x 64 HEIF, or AVIF, (whole coding blocks, so no clean-aperture crop) whose spatial
    // extent boxes alone state the size; empty when it could not be made.
    QByteArray squareStating(const QString& stem, const QSize& stated, bool avif = false)
    {
        const QString png = path(stem + QStringLiteral(".png"));
        const QString square = path(stem + (avif ? QStringLiteral("-source.avif") : QStringLiteral("-source.heic")));
        QStringList args{"-q", "50", png, "-o", square};
        if (avif)
            args.prepend(QStringLiteral("-A"));
        if (!pattern(64, 64, Qt::red, Qt::blue).save(png, "png") || !run(m_encoder, args))
            return QByteArray();
        QFile f(square);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray bytes = f.readAll();
        QByteArray extent(8, '\0');
        qToBigEndian(quint32(stated.width()), extent.data());
        qToBigEndian(quint32(stated.height()), extent.data() + 4);
        for (int ispe = bytes.indexOf("ispe"); ispe > 0; ispe = bytes.indexOf("ispe", ispe + 4))
            bytes.replace(ispe + 8, 8, extent);
        return bytes;
    }

    // A grid of columns x columns noisy tiles of 256 x 256, each its own copy of one coded tile
    // whose extent is named namings times; empty when it could not be made.
    QString noisyGrid(const QString& name, int columns, int namings)
    {
        const QString file = path(name);
        if (QFile::exists(file))
            return file;
        const QString png = path(QStringLiteral("noise.png"));
        const QString tile = path(QStringLiteral("noise.heic"));
        if (!QFile::exists(tile) && (!noise(256).save(png, "png") || !run(m_encoder, {"-q", "50", png, "-o", tile})))
            return QString();
        QFile source(tile);
        if (!source.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray grid = gridOfOneTile(source.readAll(), 256, columns, 0, true, namings);
        QFile out(file);
        if (grid.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(grid) != grid.size())
            return QString();
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_encoder = tool("heif-enc");
        if (m_encoder.isEmpty())
            return;
        const QString jpeg = path("source.jpg");
        QVERIFY(writeJpegWithExif(jpeg, pattern(64, 48, Qt::red, Qt::blue)));
        m_plain = path("plain.heic");
        QVERIFY(run(m_encoder, {"-q", "80", jpeg, "-o", m_plain}));
        m_thumbed = path("thumbed.heic");
        QVERIFY(run(m_encoder, {"-q", "80", "-t", "16", jpeg, "-o", m_thumbed}));

        QImage wide = pattern(40, 30, Qt::green, Qt::yellow);
        wide.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        const QString png = path("wide.png");
        QVERIFY(wide.save(png, "png"));
        m_profiled = path("profiled.heic");
        QVERIFY(run(m_encoder, {"-q", "80", png, "-o", m_profiled}));

        m_two = path("two.heic");
        QVERIFY(run(m_encoder, {"-q", "80", jpeg, png, "-o", m_two}));

        if (run(m_encoder, {"-A", "-q", "80", jpeg, "-o", path("plain.avif")}))
            m_avif = path("plain.avif");
        HEIF::installRoutes();
    }

    // The size query answers for every picture the reader opens, AVIF too, from a file of any
    // name or from bytes; the corpus file checks against what the reader decodes.
    void avifStatesItsSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("avif made by heif-enc") << m_avif << QSize(64, 48);
        if (!m_avif.isEmpty()) {
            const QString renamed = path("avif-named.img");
            QFile::remove(renamed);
            QVERIFY(QFile::copy(m_avif, renamed));
            QTest::newRow("avif under another name") << renamed << QSize(64, 48);
        }
        // Full sequence headers (not the reduced one of a still picture heif-enc writes), their
        // first frame's header read for its size: ffmpeg's AV1 encoders, where it has them.
        const QString ffmpeg = tool("ffmpeg");
        for (const char* encoder : {"libaom-av1", "librav1e", "libsvtav1"}) {
            const QString file = path(QStringLiteral("ffmpeg-%1.avif").arg(QLatin1String(encoder)));
            if (!ffmpeg.isEmpty()
                && run(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=1", "-frames:v",
                                "1", "-c:v", encoder, "-pix_fmt", "yuv420p", file}))
                QTest::addRow("avif made by ffmpeg's %s", encoder) << file << QSize(96, 64);
        }
        QString corpus;
        const QString data = TestSupport::testDataDir();
        if (!data.isEmpty()) {
            QDirIterator it(data, {QStringLiteral("avif.avif")}, QDir::Files, QDirIterator::Subdirectories);
            if (it.hasNext())
                corpus = it.next();
        }
        QTest::newRow("avif of the conformance files") << corpus << QSize();
    }
    void avifStatesItsSize()
    {
        QFETCH(QString, file);
        QFETCH(QSize, expected);
        if (file.isEmpty()) {
            if (QString(QTest::currentDataTag()).contains("conformance"))
                QSKIP("the conformance files hold no avif.avif here");
            if (TestSupport::inCi())
                QFAIL("heif-enc could not write an AVIF (CI installs libheif-examples: scripts/install-deps)");
            QSKIP("heif-enc is not installed or has no AV1 encoder");
        }
        IMG::Image opened;
        QVERIFY(opened.load(file, QSize(), 0u, 0));
        if (!expected.isValid())
            expected = opened.size();
        QCOMPARE(opened.size(), expected);
        QCOMPARE(IMG::imageSize(file), expected);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(IMG::imageSizeOfData(f.readAll()), expected);
    }

    void fileType_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        const QByteArray box = QByteArray("\0\0\0\x18", 4) + "ftyp";
        QTest::newRow("11 bytes") << (box + "hei") << 0;
        QTest::newRow("not ftyp") << (QByteArray("\0\0\0\x18", 4) + "moovheic" + QByteArray(8, 0)) << 0;
        QTest::newRow("other brand") << (box + "avif" + QByteArray(8, 0)) << 0;
        QTest::newRow("upper case") << (box + "HEIC" + QByteArray(8, 0)) << 0;
        QTest::newRow("mif1") << (box + "mif1") << 1;
        QTest::newRow("msf1") << (box + "msf1") << 2;
        QTest::newRow("heic") << (box + "heic") << 3;
        QTest::newRow("heix") << (box + "heix") << 3;
        QTest::newRow("hevc") << (box + "hevc") << 4;
        QTest::newRow("hevx") << (box + "hevx") << 4;
    }

    void fileType()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        const QString file = path("type.bin");
        writeBytes(file, bytes);
        QCOMPARE(HEIF::fileType(file), code);
    }

    void missingFileIsNoHeif()
    {
        QCOMPARE(HEIF::fileType(path("nothing.heic")), 0);
    }

    void readsImageAndSize()
    {
        requireEncoder();
        QCOMPARE(HEIF::fileType(m_plain), 3);
        const QImage image = HEIF::readImage(m_plain);
        QCOMPARE(image.size(), QSize(64, 48));
        QCOMPARE(HEIF::readImageSize(m_plain), QSize(64, 48));
        // Left half blue, right half red.
        const QRgb left = image.pixel(8, 24);
        const QRgb right = image.pixel(56, 24);
        QVERIFY(qBlue(left) > 180 && qRed(left) < 80);
        QVERIFY(qRed(right) > 180 && qBlue(right) < 80);
    }

    void embeddedThumbnail()
    {
        requireEncoder();
        QSize full;
        const QImage thumb = HEIF::readThumbnail(m_thumbed, 100, &full);
        QCOMPARE(full, QSize(64, 48));
        QVERIFY(!thumb.isNull());
        QVERIFY(thumb.width() <= 16 && thumb.height() <= 16);
    }

    void noThumbnailGivesPicture()
    {
        requireEncoder();
        QSize full;
        const QImage image = HEIF::readThumbnail(m_plain, 0, &full);
        QCOMPARE(full, QSize(64, 48));
        QCOMPARE(image.size(), QSize(64, 48));
    }

    // The picture given in place of a thumbnail keeps to the pixels asked for, its shape kept.
    void thumbnailKeepsToMaxPixels()
    {
        requireEncoder();
        QSize full;
        const QImage image = HEIF::readThumbnail(m_plain, 300, &full);
        QCOMPARE(full, QSize(64, 48));
        QVERIFY(!image.isNull());
        QVERIFY2(qint64(image.width()) * image.height() <= 300, qPrintable(QString::number(image.width())));
        QVERIFY(qAbs(double(image.width()) / image.height() - 64.0 / 48.0) < 0.1);
    }

    // The thumbnail road draws what the decode takes from the budget the listing's other
    // decoders share. A picture costing more than the whole budget waits until nothing else is
    // held and decodes alone, as on the listing's other roads (the viewer opens it, so the list
    // shows it too); a request cancelled while it waits gets nothing.
    void thumbnailChargedToTheBudget()
    {
        requireEncoder();
        IMG::DecodeBudget& budget = IMG::DecodeBudget::shared();
        const quint64 capacity = budget.capacity();
        budget.setCapacity(capacity);
        QVERIFY(!HEIF::readThumbnail(m_plain, 0).isNull());
        // At least the RGBA picture and the planes it is converted from.
        QVERIFY2(budget.highWater() >= quint64(64 * 48 * 4) * 2, qPrintable(QString::number(budget.highWater())));
        QCOMPARE(budget.inUse(), quint64(0));
        // Past the budget, through the listing's road: the whole budget is held while it decodes.
        budget.setCapacity(64 * 48 * 4);
        QSize full;
        QString format;
        const QImage alone = IMG::routes().rawThumbnail(m_plain, 300, &format, &full, nullptr, nullptr);
        const quint64 highWater = budget.highWater();
        const quint64 inUse = budget.inUse();
        // Something else holds part of the budget: a cancelled request waits no longer.
        std::atomic<bool> cancel{true};
        QImage cancelled;
        {
            const IMG::DecodeBudget::Hold other(budget, 64);
            const IMG::DecodeControl::Scope scope(&cancel);
            cancelled = HEIF::readThumbnail(m_plain, 0);
        }
        budget.setCapacity(capacity);
        QVERIFY(!alone.isNull());
        QCOMPARE(full, QSize(64, 48));
        QVERIFY(qint64(alone.width()) * alone.height() <= 300);
        QCOMPARE(highWater, quint64(64 * 48 * 4));
        QCOMPARE(inUse, quint64(0));
        QVERIFY(cancelled.isNull());
    }

    void thumbnailRoadScalesDown()
    {
        requireEncoder();
        QVERIFY(IMG::routes().rawThumbnail);
        QSize full;
        QString format;
        const QImage thumb = IMG::routes().rawThumbnail(m_plain, 300, &format, &full, nullptr, nullptr);
        QCOMPARE(format, QStringLiteral("raw.heif"));
        QCOMPARE(full, QSize(64, 48));
        QVERIFY(!thumb.isNull());
        QVERIFY(qint64(thumb.width()) * thumb.height() <= 300);
    }

    void imageValueLoadsHeic()
    {
        requireEncoder();
        IMG::Image image;
        QVERIFY(image.load(m_plain, QSize(), 0u, 0));
        QCOMPARE(image.format, QStringLiteral("raw.heif"));
        QCOMPARE(image.size(), QSize(64, 48));
        QCOMPARE(IMG::imageSize(m_plain), QSize(64, 48));
        QCOMPARE(image.exif().value(0).toString(), QStringLiteral("Canon"));

        IMG::Image profiled;
        QVERIFY(profiled.load(m_profiled, QSize(), 0u, 0));
        QVERIFY(!profiled.exif().iccProfile().isEmpty());
    }

    void metadataBlocks()
    {
        requireEncoder();
        QByteArray exif, icc;
        QVERIFY(HEIF::readMetadata(m_plain, exif, icc));
        QVERIFY(exif.size() > 10);
        QVERIFY(exif.contains("Canon"));
        QVERIFY(icc.isEmpty());

        QByteArray exif2, icc2;
        QVERIFY(HEIF::readMetadata(m_profiled, exif2, icc2));
        QVERIFY(!icc2.isEmpty());
        QCOMPARE(icc2.mid(36, 4), QByteArray("acsp"));
    }

    void metadataWithoutExifLeavesOutValues()
    {
        requireEncoder();
        QByteArray exif("keep"), icc("keep");
        QImage plain = pattern(20, 20, Qt::gray, Qt::white);
        const QString png = path("plain.png");
        QVERIFY(plain.save(png, "png"));
        const QString file = path("nclx.heic");
        QVERIFY(run(m_encoder, {"-q", "80", png, "-o", file}));
        QVERIFY(HEIF::readMetadata(file, exif, icc));
        QCOMPARE(exif, QByteArray("keep"));
        QCOMPARE(icc, QByteArray("keep"));
    }

    void metadataValueFromHeifBranch()
    {
        requireEncoder();
        IMG::Exif exif;
        QVERIFY(IMG::MetadataFiles::loadHeif(exif, m_plain));
        QCOMPARE(exif.value(0).toString(), QStringLiteral("Canon"));
        QVERIFY(exif.hasEntry(12));

        IMG::Exif viaLoad;
        IMG::MetadataFiles::load(viaLoad, m_plain);
        QCOMPARE(viaLoad.value(0).toString(), QStringLiteral("Canon"));

        IMG::Exif profiled;
        QVERIFY(IMG::MetadataFiles::loadHeif(profiled, m_profiled));
        QVERIFY(!profiled.iccProfile().isEmpty());
    }

    // HEIF and AVIF reach the HEIF reader by their content: from bytes, and from files whose
    // name does not tell.
    void contentRoutesToReader_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("fromBytes");
        QTest::addColumn<QString>("copyName"); // the file is copied under this name first
        QTest::newRow("heic bytes") << "heic" << true << QString();
        QTest::newRow("heic named .jpg") << "heic" << false << "photo.jpg";
        QTest::newRow("heic without extension") << "heic" << false << "photo";
        QTest::newRow("avif bytes") << "avif" << true << QString();
        QTest::newRow("avif file") << "avif" << false << "photo.avif";
    }

    void contentRoutesToReader()
    {
        QFETCH(QString, source);
        QFETCH(bool, fromBytes);
        QFETCH(QString, copyName);
        requireEncoder();
        QString file = m_plain;
        if (source == QLatin1String("avif")) {
            if (m_avif.isEmpty())
                QSKIP("heif-enc has no AV1 encoder here");
            if (HEIF::readImage(m_avif).isNull())
                QSKIP("libheif here has no AV1 decoder");
            file = m_avif;
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(HEIF::isHeifData(bytes));

        IMG::Image image;
        if (fromBytes) {
            QVERIFY2(image.loadFromData(bytes, QSize(32, 32), 0u, 0), qPrintable(image.errorText()));
        } else {
            const QString copy = path(copyName);
            QFile::remove(copy);
            QVERIFY(QFile::copy(file, copy));
            QVERIFY2(image.load(copy, QSize(32, 32), 0u, 0), qPrintable(image.errorText()));
        }
        QCOMPARE(image.format, QStringLiteral("raw.heif"));
        QCOMPARE(image.fullSize(), QSize(64, 48));
        QCOMPARE(image.size(), QSize(32, 24));
        QCOMPARE(image.loadStatus(), IMG::Image::LoadOk);
        // Left half blue, right half red.
        const QImage picture = image.image();
        QVERIFY(qBlue(picture.pixel(4, 12)) > 180 && qRed(picture.pixel(4, 12)) < 80);
        QVERIFY(qRed(picture.pixel(28, 12)) > 180 && qBlue(picture.pixel(28, 12)) < 80);
        QCOMPARE(image.exif().value(0).toString(), QStringLiteral("Canon"));
    }

    void metadataFromHeifBytes()
    {
        requireEncoder();
        QFile f(m_profiled);
        QVERIFY(f.open(QIODevice::ReadOnly));
        IMG::Exif profiled;
        profiled.load(f.readAll());
        QVERIFY(!profiled.iccProfile().isEmpty());

        QFile plain(m_plain);
        QVERIFY(plain.open(QIODevice::ReadOnly));
        IMG::Exif exif;
        exif.load(plain.readAll());
        QCOMPARE(exif.value(0).toString(), QStringLiteral("Canon"));
        QCOMPARE(exif.value(1).toString(), QStringLiteral("Canon EOS R5"));
        QVERIFY(exif.errorText().isEmpty());
    }

    void heifData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("heif");
        const QByteArray size = QByteArray("\0\0\0\x1c", 4);
        QTest::newRow("avif major brand") << (size + "ftypavif" + QByteArray(4, 0) + "avifmif1miaf") << true;
        QTest::newRow("heic major brand") << (size + "ftypheic" + QByteArray(4, 0) + "mif1heicmiaf") << true;
        QTest::newRow("mif1 among the compatible") << (size + "ftypMiHE" + QByteArray(4, 0) + "MiHBMiHEmif1") << true;
        QTest::newRow("video brands only") << (size + "ftypisom" + QByteArray(4, 0) + "isomiso2mp41") << false;
        QTest::newRow("brand past the box") << (QByteArray("\0\0\0\x10", 4) + "ftypisom" + QByteArray(4, 0) + "avif") << false;
        QTest::newRow("not ftyp") << (size + "moovavif" + QByteArray(16, 0)) << false;
        QTest::newRow("short") << QByteArray("\0\0\0\x1c" "ftypav", 10) << false;
    }

    void heifData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, heif);
        QCOMPARE(HEIF::isHeifData(bytes), heif);
    }

    void twoTopLevelImages()
    {
        requireEncoder();
        QCOMPARE(HEIF::readImage(m_two).size(), QSize(64, 48));
        HEIF::ContextSlot slot;
        QVERIFY(HEIF::openFile(slot, m_two));
        QCOMPARE(HEIF::imageCount(slot), 2);
        QCOMPARE(HEIF::readImageAt(slot, 1).size(), QSize(40, 30));
        QVERIFY(HEIF::readImageAt(slot, 2).isNull());
    }

    void decodedImageOutlivesContext()
    {
        requireEncoder();
        QImage image;
        {
            HEIF::ContextSlot slot;
            QVERIFY(HEIF::openFile(slot, m_plain));
            image = HEIF::readImageAt(slot, 0);
        }
        QCOMPARE(image.size(), QSize(64, 48));
        const QRgb before = image.pixel(8, 8);
        QImage copy = image;
        copy.setPixel(8, 8, qRgb(1, 2, 3));
        QCOMPARE(image.pixel(8, 8), before);
        QCOMPARE(copy.pixel(8, 8), qRgb(1, 2, 3));
    }

    void emptySlot()
    {
        HEIF::ContextSlot slot;
        QCOMPARE(HEIF::imageCount(slot), 0);
        QVERIFY(HEIF::readImageAt(slot, 0).isNull());
        QVERIFY(HEIF::readFile(nullptr, 0, HEIF::ContextFree()).isNull());
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray head = QByteArray("\0\0\0\x18", 4) + "ftypheic" + QByteArray(4, 0) + "mif1heic";
        QTest::newRow("header only") << head;
        QTest::newRow("garbage after header") << (head + QByteArray(300, '\x7f'));
        QTest::newRow("huge box") << (head + QByteArray("\xff\xff\xff\xf0meta", 8) + QByteArray(64, 0));
        QTest::newRow("empty") << QByteArray();
        if (!m_encoder.isEmpty()) {
            QFile f(m_plain);
            f.open(QIODevice::ReadOnly);
            const QByteArray real = f.readAll();
            QTest::newRow("truncated") << real.left(real.size() / 2);
            QByteArray flipped = real;
            for (int i = 40; i < flipped.size(); i += 7)
                flipped[i] = char(flipped[i] ^ 0x5a);
            QTest::newRow("corrupted") << flipped;
        }
    }

    void malformed()
    {
        QFETCH(QByteArray, bytes);
        const QString file = path("bad.heic");
        writeBytes(file, bytes);
        QVERIFY(HEIF::readImage(file).isNull() || HEIF::readImage(file).width() <= 64);
        QByteArray exif, icc;
        HEIF::readMetadata(file, exif, icc);
        HEIF::ContextSlot slot;
        if (!HEIF::openFile(slot, file))
            QVERIFY(!slot);
        IMG::Image image;
        image.load(file, QSize(), 0u, 0);
        if (image.isNull())
            QVERIFY(!image.errorText().isEmpty());
    }

    void oversizedHeaderRefusedBeforeDecoding()
    {
        requireEncoder();
        const QByteArray bytes = squareStating(QStringLiteral("square"), QSize(20000, 20000));
        QVERIFY(!bytes.isEmpty());
        const QString file = path("oversized.heic");
        writeBytes(file, bytes);
        QCOMPARE(libheifSize(file), QSize(20000, 20000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) invalid image size"));
        QVERIFY(HEIF::readImage(file).isNull());
        IMG::Image image;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) invalid image size"));
        QVERIFY(!image.load(file, QSize(), 0u, 0));
        QVERIFY(!image.errorText().isEmpty());
    }

    void sizeOtherThanItsStreamRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("avif");
        QTest::addColumn<QSize>("stated");
        for (const char* road : {"size", "size of bytes", "path", "bytes", "thumbnail", "frames", "image value",
                                 "image value of bytes"}) {
            QTest::addRow("hevc 8000 x 8000: %s", road) << QString::fromLatin1(road) << false << QSize(8000, 8000);
            QTest::addRow("av1 16384 x 16384: %s", road) << QString::fromLatin1(road) << true << QSize(16384, 16384);
        }
    }

    // A 64 x 64 picture whose spatial extent boxes state 8000 x 8000 (HEVC) or 16384 x 16384
    // (AV1): libheif answers the stated size and decodes the stream's. The size a reader states
    // is the size it gives, so such a file is refused as damaged on every road, the size query
    // and the listing's too: an HEVC stream's size is its sequence parameter set's, an AV1
    // stream's its first frame's (its sequence header and frame header).
    void sizeOtherThanItsStreamRefused()
    {
        QFETCH(QString, road);
        QFETCH(bool, avif);
        QFETCH(QSize, stated);
        requireEncoder();
        if (avif && m_avif.isEmpty())
            QSKIP("heif-enc has no AV1 encoder here");
        const QString file = path(avif ? "overstated.avif" : "overstated.heic");
        if (!QFile::exists(file)) {
            const QByteArray bytes = squareStating(QStringLiteral("overstated"), stated, avif);
            QVERIFY(!bytes.isEmpty());
            writeBytes(file, bytes);
        }
        QCOMPARE(libheifSize(file), stated);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QRegularExpression warning("HEIF::readFile\\(\\) .*stated over a stream of another size");
        if (road == "size") {
            QVERIFY(!HEIF::readImageSize(file).isValid());
            QVERIFY(!IMG::imageSize(file).isValid());
        } else if (road == "size of bytes") {
            QVERIFY(!HEIF::readImageSizeData(bytes).isValid());
        } else if (road == "path") {
            QTest::ignoreMessage(QtWarningMsg, warning);
            QVERIFY(HEIF::readImage(file).isNull());
        } else if (road == "bytes") {
            QTest::ignoreMessage(QtWarningMsg, warning);
            QVERIFY(HEIF::readImageData(bytes).isNull());
        } else if (road == "thumbnail") {
            QSize full(1, 1);
            QString format;
            QTest::ignoreMessage(QtWarningMsg, warning);
            QVERIFY(IMG::routes().rawThumbnail(file, 300, &format, &full, nullptr, nullptr).isNull());
            QVERIFY(!full.isValid());
        } else if (road == "frames") {
            HEIF::ContextSlot slot;
            QVERIFY(HEIF::openFile(slot, file));
            QTest::ignoreMessage(QtWarningMsg, warning);
            QVERIFY(HEIF::readImageAt(slot, 0).isNull());
        } else if (road == "image value") {
            IMG::Image image;
            QTest::ignoreMessage(QtWarningMsg, warning);
            QVERIFY(!image.load(file, QSize(), 0u, 0));
            QCOMPARE(image.errorText(), QString("image/damaged"));
        } else {
            QTest::ignoreMessage(QtWarningMsg, warning);
            const IMG::Image image(bytes);
            QVERIFY(image.isNull());
        }
    }

    // The same file stating its own size opens on every road, at that size.
    void sizeOfItsStreamOpens_data()
    {
        QTest::addColumn<bool>("avif");
        QTest::newRow("hevc") << false;
        QTest::newRow("av1") << true;
    }
    void sizeOfItsStreamOpens()
    {
        QFETCH(bool, avif);
        requireEncoder();
        if (avif && m_avif.isEmpty())
            QSKIP("heif-enc has no AV1 encoder here");
        const QByteArray bytes = squareStating(QStringLiteral("own"), QSize(64, 64), avif);
        QVERIFY(!bytes.isEmpty());
        const QString file = path(avif ? "own.avif" : "own.heic");
        writeBytes(file, bytes);
        QCOMPARE(HEIF::readImageSize(file), QSize(64, 64));
        QCOMPARE(HEIF::readImageSizeData(bytes), QSize(64, 64));
        QCOMPARE(HEIF::readImage(file).size(), QSize(64, 64));
        QSize full;
        QVERIFY(!HEIF::readThumbnail(file, 300, &full).isNull());
        QCOMPARE(full, QSize(64, 64));
    }

    // A refusal names the format as users know the file: "an AVIF file", "a HEIF file" (the HEIF
    // reader names both "raw.heif"), on the road of its name and on that of its bytes. A grid of
    // one tile stating 20000 x 20000, past the decode limit.
    void refusalNamesTheFormat_data()
    {
        QTest::addColumn<bool>("avif");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words");
        const QString avif = "The picture is too large to open. It is an AVIF file stating 20000 x 20000 pixels.";
        const QString heif = "The picture is too large to open. It is a HEIF file stating 20000 x 20000 pixels.";
        QTest::newRow("avif by its name") << true << "large.avif" << avif;
        QTest::newRow("avif by its bytes") << true << "large-avif.img" << avif;
        QTest::newRow("heic by its name") << false << "large.heic" << heif;
        QTest::newRow("heic by its bytes") << false << "large-heic.img" << heif;
    }
    void refusalNamesTheFormat()
    {
        QFETCH(bool, avif);
        QFETCH(QString, name);
        QFETCH(QString, words);
        requireEncoder();
        if (avif && m_avif.isEmpty())
            QSKIP("heif-enc has no AV1 encoder here");
        // A 64 x 64 picture as one tile of a grid stating 20000 x 20000.
        const QByteArray square = squareStating(QStringLiteral("named"), QSize(64, 64), avif);
        QVERIFY(!square.isEmpty());
        const QByteArray grid = gridOfOneTile(square, 64, 1, 0, false, 1, 20000);
        QVERIFY(!grid.isEmpty());
        const QString file = path(name);
        writeBytes(file, grid);
        QCOMPARE(libheifSize(file), QSize(20000, 20000));
        QCOMPARE(HEIF::formatName(grid.left(64)), avif ? QString("AVIF") : QString("HEIF"));
        TestSupport::ImageTexts translator;
        QVERIFY(translator.load());
        QCoreApplication::installTranslator(&translator);
        IMG::Image image;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) invalid image size"));
        const bool loaded = image.load(file, QSize(), 0u, 0);
        const QString said = image.refusalText();
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(!loaded);
        QCOMPARE(image.format, QString("raw.heif"));
        QCOMPARE(said, words);
    }

    void flatPictureOpens_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("1024 x 1024") << 1024;
        QTest::newRow("4096 x 4096") << 4096;
    }

    // A flat picture codes into almost nothing in a real HEVC encoder; one that costs no more
    // than a real photo opens whatever its data.
    void flatPictureOpens()
    {
        QFETCH(int, side);
        requireEncoder();
        const QString png = path(QStringLiteral("flat.png"));
        const QString file = path(QStringLiteral("flat.heic"));
        QImage flat(side, side, QImage::Format_RGB32);
        flat.fill(qRgb(40, 90, 160));
        QVERIFY(flat.save(png, "png"));
        QVERIFY(run(m_encoder, {"-q", "50", png, "-o", file}));
        QVERIFY(QFileInfo(file).size() < qint64(side) * side * 4 / 1032);
        IMG::Image image;
        QVERIFY2(image.load(file, QSize(), 0u, 0), qPrintable(image.errorText()));
        QCOMPARE(image.image().size(), QSize(side, side));
        const QColor centre = image.image().pixelColor(side / 2, side / 2);
        QVERIFY2(qAbs(centre.red() - 40) < 6 && qAbs(centre.green() - 90) < 6 && qAbs(centre.blue() - 160) < 6,
                 qPrintable(centre.name()));
    }

    void gridOfOneRepeatedTileRefused_data()
    {
        QTest::addColumn<int>("tileSide");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("reason");
        // 8704 x 8704 from one flat tile, past a real photo; the file padded past what its
        // size once had to hold.
        QTest::newRow("1024 tiles of 272 x 272, padded") << 272 << 32 << 320 * 1024 << "image/datashort";
        // 65,025 decoder set-ups. (The encoder codes a picture of 64 x 64 at the least, so a tile
        // of 64 x 64 is one whose spatial extent states what its stream codes.)
        QTest::newRow("65025 tiles of 64 x 64") << 64 << 255 << 0 << "image/toocostly";
    }

    // A grid whose tiles all name one coded tile holds that tile's bytes only: it is refused
    // before libheif allocates its picture, on every road.
    void gridOfOneRepeatedTileRefused()
    {
        QFETCH(int, tileSide);
        QFETCH(int, columns);
        QFETCH(int, padding);
        QFETCH(QString, reason);
        requireEncoder();
        const QString png = path(QStringLiteral("tile.png"));
        const QString tile = path(QStringLiteral("tile.heic"));
        QVERIFY(pattern(tileSide, tileSide, Qt::gray, Qt::gray).save(png, "png"));
        QVERIFY(run(m_encoder, {"-q", "50", png, "-o", tile}));
        QFile source(tile);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray grid = gridOfOneTile(source.readAll(), tileSide, columns, padding);
        QVERIFY(!grid.isEmpty());
        const QString file = path(QStringLiteral("grid.heic"));
        writeBytes(file, grid);
        QCOMPARE(HEIF::readImageSize(file), QSize(tileSide * columns, tileSide * columns));
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        QElapsedTimer clock;
        clock.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) "));
        QVERIFY(HEIF::readImageData(grid).isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) "));
        IMG::Image image;
        QVERIFY(!image.load(file, QSize(), 0u, 0));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // Refused for what it is, with the size it states, as the file's bytes are too.
        QCOMPARE(image.errorText(), reason);
        QCOMPARE(image.fullSize(), QSize(tileSide * columns, tileSide * columns));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HEIF::readFile\\(\\) "));
        IMG::Image fromBytes;
        QVERIFY(!fromBytes.loadFromData(grid, 0u, 0));
        QCOMPARE(fromBytes.errorText(), reason);
        QCOMPARE(fromBytes.fullSize(), QSize(tileSide * columns, tileSide * columns));
        if (measured)
            QVERIFY2(TestSupport::peakMemory() - before < (qint64(64) << 20),
                     qPrintable(QString::number(TestSupport::peakMemory() - before)));
    }

    void cancelStopsGridDecode_data() { addRoads(); }

    // libheif decodes a grid's tiles on threads of its own and tells nothing of their progress:
    // a request cancelled while they decode stops at the next tile, long before the whole
    // picture would be done, and gets no picture.
    void cancelStopsGridDecode()
    {
        QFETCH(QString, road);
        requireEncoder();
        const QString file = noisyGrid(QStringLiteral("noisy-grid.heic"), 16, 1);
        QVERIFY(!file.isEmpty());
        const Decoded whole = decodeOnWorker(road, file, -1);
        QCOMPARE(whole.picture.size(), QSize(4096, 4096));
        const Decoded cancelled = decodeOnWorker(road, file, int(whole.ms / 8));
        QVERIFY(cancelled.picture.isNull());
        QCOMPARE(cancelled.reason, QString("image/cancelled"));
        QVERIFY2(cancelled.ms < whole.ms / 2,
                 qPrintable(QStringLiteral("%1 ms of %2").arg(cancelled.ms).arg(whole.ms)));
    }

    void readsPastItsExtentsRefused_data() { addRoads(); }

    // Tiles whose locations name their coded bytes eight times over are read, and decoded,
    // eight times each: past what its item boxes gave the decode to read, it stops as too
    // costly, whatever the distinct bytes its header count saw.
    void readsPastItsExtentsRefused()
    {
        QFETCH(QString, road);
        requireEncoder();
        const QString file = noisyGrid(QStringLiteral("named-over.heic"), 2, 8);
        QVERIFY(!file.isEmpty());
        QCOMPARE(HEIF::readImageSize(file), QSize(512, 512));
        const Decoded decoded = decodeOnWorker(road, file, -1);
        QVERIFY(decoded.picture.isNull());
        QCOMPARE(decoded.reason, QString("image/toocostly"));
    }

    void unparsableFile()
    {
        const QString file = path("unparsable.heic");
        writeBytes(file, QByteArray("\0\0\0\x18", 4) + "ftypheic" + QByteArray(100, '\x01'));
        QVERIFY(HEIF::readImage(file).isNull());
        QVERIFY(!HEIF::readImageSize(file).isValid());
        QVERIFY(HEIF::readThumbnail(file, 0).isNull());
        QByteArray exif, icc;
        QVERIFY(!HEIF::readMetadata(file, exif, icc));
        HEIF::ContextSlot slot;
        QVERIFY(!HEIF::openFile(slot, file));
        QVERIFY(!slot);
    }
};

QTEST_GUILESS_MAIN(TestHeif)
#include "tst_heif.moc"
