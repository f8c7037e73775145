// Saving keeps IPTC and XMP in step with the synced Exif tags. What the absent ones stand for is
// learned once per set of absent tags; the saved bytes must be those of converting every time.
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

// Synced entry ids: software, dates, artist, copyright, description, comment, colour space,
// orientation, pixel sizes and resolution.
const int kSyncedIds[] = {2, 5, 6, 7, 3, 40, 4, 8, 35, 22, 23, 24, 42, 43, 41};

using TestSupport::encodeWithQt;

QImage picture()
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, 128));
    return image;
}

// XMP and IPTC blocks beside the Exif one, some mirroring synced tags, some not.
void addBlocks(IMG::Exif& exif, int variant)
{
    IMG::ExifPrivate* d = exif.d_func();
    if (variant & 1) {
        d->xmp["Xmp.tiff.Software"] = std::string("Old software");
        d->xmp["Xmp.dc.creator"] = std::string("Old artist");
        d->xmp["Xmp.dc.description"] = std::string("lang=x-default Old description");
        d->xmp["Xmp.xmp.ModifyDate"] = std::string("2001-02-03T04:05:06");
        d->xmp["Xmp.tiff.Orientation"] = std::string("6");
        d->xmp["Xmp.exif.PixelXDimension"] = std::string("999");
        d->xmp["Xmp.xmp.Rating"] = std::string("3");
        d->xmp["Xmp.dc.subject"] = std::string("one, two");
    }
    if (variant & 4) {
        // A key held twice: the block cannot be brought in step by replacing single data.
        Exiv2::XmpTextValue again("Older software");
        d->xmp.add(Exiv2::XmpKey("Xmp.tiff.Software"), &again);
    }
    if (variant & 2) {
        for (const auto& pair : {std::make_pair("Iptc.Application2.Byline", "Old artist"),
                                 std::make_pair("Iptc.Application2.Copyright", "Old rights"),
                                 std::make_pair("Iptc.Application2.Caption", "Old caption"),
                                 std::make_pair("Iptc.Application2.Keywords", "kept"),
                                 std::make_pair("Iptc.Application2.Byline", "Second artist")}) {
            Exiv2::Iptcdatum rec{Exiv2::IptcKey(pair.first)};
            rec.setValue(std::string(pair.second));
            d->iptc.add(rec);
        }
    }
}

// Changes that leave different sets of synced tags present.
void change(IMG::Exif& exif, int variant)
{
    switch (variant % 4) {
    case 0:
        break;
    case 1:
        for (int id : {2, 3, 7, 8, 22})
            exif.setValue(id, QStringLiteral("Changed %1").arg(id));
        exif.setValue(22, 3);
        break;
    case 2:
        for (int id : kSyncedIds)
            exif.removeEntry(id);
        break;
    default:
        for (int i = 0; i < int(sizeof(kSyncedIds) / sizeof(kSyncedIds[0])); i += 2)
            exif.removeEntry(kSyncedIds[i]);
        exif.setValue(4, QStringLiteral("Ünïcødé 写真"));
        exif.setValue(6, QStringLiteral("2024:02:29 23:59:59"));
        break;
    }
}

QByteArray saved(const QByteArray& bytes, int blocks, int changes, bool shortcut, bool* mirrored = nullptr)
{
    IMG::setAbsentTagsShortcut(shortcut);
    IMG::Exif exif;
    exif.load(bytes);
    addBlocks(exif, blocks);
    change(exif, changes);
    if (mirrored)
        *mirrored = !exif.d_func()->xmp.empty() || !exif.d_func()->iptc.empty();
    QByteArray out = bytes;
    const bool ok = exif.save(out);
    IMG::setAbsentTagsShortcut(true);
    return ok ? out : QByteArray("not saved: ") + exif.errorText().toUtf8();
}

} // namespace

class TestExifSync : public QObject {
    Q_OBJECT

private slots:
    void savedBytesMatchConvertingEveryTime_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("everyBlockSet"); // else none and both only
        const QImage image = picture();
        for (const char* format : {"jpeg", "png", "tiff", "webp"}) {
            const QByteArray bytes = encodeWithQt(image, format);
            if (!bytes.isEmpty())
                QTest::newRow(qPrintable(QStringLiteral("generated.%1").arg(QLatin1String(format)))) << bytes << true;
        }
        // A generated JPEG whose Exif block holds every synced tag.
        {
            IMG::Exif full;
            full.load(encodeWithQt(image, "jpeg"));
            IMG::ExifPrivate* d = full.d_func();
            d->exif["Exif.Image.Software"] = std::string("Maker 1.0");
            d->exif["Exif.Image.Artist"] = std::string("Someone");
            d->exif["Exif.Image.Copyright"] = std::string("Rights");
            d->exif["Exif.Image.ImageDescription"] = std::string("Description");
            d->exif["Exif.Image.DateTime"] = std::string("2020:01:02 03:04:05");
            d->exif["Exif.Photo.DateTimeOriginal"] = std::string("2020:01:02 03:04:05");
            d->exif["Exif.Photo.DateTimeDigitized"] = std::string("not a date");
            d->exif["Exif.Photo.UserComment"] = std::string("charset=Unicode Comment");
            d->exif["Exif.Photo.ColorSpace"] = uint16_t(1);
            d->exif["Exif.Image.Orientation"] = uint16_t(8);
            d->exif["Exif.Photo.PixelXDimension"] = uint32_t(24);
            d->exif["Exif.Photo.PixelYDimension"] = uint32_t(16);
            d->exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
            d->exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
            d->exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
            full.rebuildEntries();
            QByteArray bytes = encodeWithQt(image, "jpeg");
            QVERIFY(full.save(bytes));
            QTest::newRow("generated-all-synced.jpeg") << bytes << true;
        }
        // The shared pictures add rows where they are present; the generated ones always run.
        if (TestSupport::testDataDir().isEmpty())
            return;
        int files = 0;
        QDirIterator it(TestSupport::testDataDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (suffix != "jpg" && suffix != "jpeg" && suffix != "png" && suffix != "tif" && suffix != "tiff"
                && suffix != "webp")
                continue;
            QFile f(path);
            if (f.size() > 256 * 1024 || !f.open(QIODevice::ReadOnly))
                continue;
            QTest::newRow(qPrintable(QDir(TestSupport::testDataDir()).relativeFilePath(path))) << f.readAll() << false;
            ++files;
        }
        QVERIFY2(files >= 20, "the shared test pictures are missing");
    }

    // Every block combination and change set, saved with the learned keys (twice: learning,
    // then reusing) and by converting the samples on each save.
    void savedBytesMatchConvertingEveryTime()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, everyBlockSet);
        const QVector<int> blockSets = everyBlockSet ? QVector<int>{0, 1, 2, 3, 7} : QVector<int>{0, 3};
        for (int blocks : blockSets) {
            for (int changes = 0; changes < 4; ++changes) {
                // The library may lay out the first save of a kind in a process differently
                // (a TIFF keeps the old text in place once); the comparison starts after it.
                (void)saved(bytes, blocks, changes, false);
                const QByteArray direct = saved(bytes, blocks, changes, false);
                const QByteArray learned = saved(bytes, blocks, changes, true);
                const QByteArray reused = saved(bytes, blocks, changes, true);
                const QByteArray where = QByteArray::number(blocks) + "/" + QByteArray::number(changes);
                QVERIFY2(learned == direct, where.constData());
                QVERIFY2(reused == direct, where.constData());
            }
        }
    }

    // The comparison above means something only where blocks were kept in step and the saves
    // differ between block combinations.
    void comparisonReachesTheMirror()
    {
        const QByteArray bytes = encodeWithQt(picture(), "jpeg");
        bool mirrored = false;
        const QByteArray plain = saved(bytes, 0, 3, true);
        const QByteArray both = saved(bytes, 3, 3, true, &mirrored);
        QVERIFY(mirrored);
        QVERIFY(!both.startsWith("not saved"));
        QVERIFY(plain != both);
        // The absent synced tags' mirrors went from the XMP block, the present ones stayed.
        IMG::Exif again;
        again.load(both);
        const Exiv2::XmpData& xmp = again.d_func()->xmp;
        QVERIFY(xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Software")) == xmp.end());
        QVERIFY(xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating")) != xmp.end());
        const auto description = xmp.findKey(Exiv2::XmpKey("Xmp.dc.description"));
        QVERIFY(description != xmp.end());
        QVERIFY(QString::fromStdString(description->toString()).contains(QStringLiteral("Ünïcødé")));
    }
};

QTEST_GUILESS_MAIN(TestExifSync)
#include "tst_exifsync.moc"
