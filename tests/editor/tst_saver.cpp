/*
 * Tests the background saver for images, projects and macros, and the archive entries behind the
 * last two. A request returns at once and ends in a finished signal carrying the path, the success
 * flag and an error text, so the tests spy on it and wait. What was written is then read back with
 * QImage or ProjectReader and compared with the input. Failures are provoked with a file size
 * limit and a missing folder, and must be reported while an existing file keeps its bytes.
 */
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "editor/macro/MacroFile.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/project/ProjectEntries.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"

#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The seed is fixed, so two calls with the same size give equal images and a test can rebuild the
// expected picture instead of keeping it. The pixels are opaque, so premultiplying does not alter
// them and a PNG round trip is exact.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | ((seed = seed * 1103515245u + 12345u) >> 8));
    return image;
}

// A file that cannot be opened yields an empty array, so a comparison with earlier contents fails
// if the file has vanished.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Name, id, macro id and text all differ, for example blur, Blur, Blur-macro and BLUR, so a mix-up
// of two fields in the written macro shows. The point among the parameters checks a type that JSON
// does not have.
ActionProperty action(const QString& name, const QString& id, qint64 time)
{
    ActionProperty p(name, {{"amount", 3}, {"where", QPointF(1.5, 2)}});
    p.setId(id);
    p.setMacroId(id + "-macro");
    p.setText(name.toUpper());
    p.setProcessingTime(time);
    return p;
}

} // namespace

class TestSaver : public QObject {
    Q_OBJECT
private slots:
    void savesImage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.png");
        EditorSaver saver;
        QSignalSpy started(&saver, &EditorSaver::started);
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveImage(IMG::Image(noise(20, 10)), path, "png", 90);
        QCOMPARE(started.count(), 1);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toString(), path);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        QVERIFY(finished.at(0).at(2).toString().isEmpty());
        // The PNG loader may choose another pixel format, and images of different formats do not
        // compare equal, so the result is converted first.
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied), noise(20, 10));
    }

    void destroyingWaitsForTheRunningSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.png");
        // Allocated with new so that the test decides when the destructor runs. The picture is
        // large enough for the save to be still at work then, and no event loop runs in between.
        auto* saver = new EditorSaver;
        saver->saveImage(IMG::Image(noise(1500, 1000)), path, "png", -1);
        delete saver; // blocks until the worker has written the file
        QImageReader reader(path);
        QCOMPARE(reader.size(), QSize(1500, 1000));
        QVERIFY(!reader.read().isNull());
    }

    void failedImageSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("keep.png");
        // A small valid picture is the old file; its exact bytes are the reference for the end of
        // the test.
        QImage(4, 4, QImage::Format_RGB32).save(path);
        const QByteArray before = fileBytes(path);

        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        struct sigaction ignore {}, previous {};
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the saver can report.
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        // Only the soft limit is lowered, because a lowered hard limit could not be raised again
        // without privileges. 16 KiB is far below the 270000 bytes of colour in the 300 x 300
        // noise.
        limit.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        saver.saveImage(IMG::Image(noise(300, 300)), path, "png", -1);
        // The result is only stored at first. A failing QVERIFY returns from the function, which
        // would leave the size limit and the ignored signal in place for the tests that follow.
        const bool arrived = finished.wait(10000);
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &previous, nullptr);
        QVERIFY(arrived);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(fileBytes(path), before);
    }

    void projectThatCannotBeCreated()
    {
        QTemporaryDir dir;
        EditorArea area(nullptr);
        auto* document = new EditorDocument(&area);
        document->openImage(QString(), QString(), IMG::Image(noise(4, 4)));
        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveProject(document, dir.filePath("no/folder/x.dmxprj"));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        // libzip creates the archive only when it closes it, so the missing folder shows there.
        const QString error = finished.at(0).at(2).toString();
        QVERIFY2(error.startsWith("(Code: #11.0.") || error.startsWith("(Code: #14."), qPrintable(error));
        // A second request on the same saver replaces the idle thread.
        saver.saveProject(document, dir.filePath("ok.dmxprj"));
        QVERIFY(finished.wait(5000));
        // The spy keeps the failed request at index 0, so the second result is at index 1.
        QCOMPARE(finished.at(1).at(1).toBool(), true);
    }

    void macroRoundTrip_data()
    {
        QTest::addColumn<bool>("decoration");
        QTest::newRow("with decoration") << true;
        QTest::newRow("without decoration") << false;
    }
    void macroRoundTrip()
    {
        QFETCH(bool, decoration);
        QTemporaryDir dir;
        const QString path = dir.filePath("m.dmxmcr");
        EditorArea area(nullptr);
        auto* document = new EditorDocument(&area);
        document->openImage(QString(), QString(), IMG::Image(noise(30, 20)));
        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        // Two actions go in so that the order and count of the filter list can be checked. The
        // flags decide what else is stored: a part switched off must be missing from the map, not
        // present but empty.
        saver.saveMacro(document, path, {action("blur", "Blur", 120), action("sharpen", "Sharpen", 7)},
                        {{"decoration", decoration}, {"object", false}});
        QVERIFY(finished.wait(5000));
        QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));

        ProjectReader reader;
        QString error;
        QVERIFY(reader.readFile(path, &error));
        QVERIFY(reader.contains("dmxmacro.json") && reader.contains("dmxinfo.json"));
        const QJsonObject info = QJsonDocument::fromJson(reader.entries().value("dmxinfo.json")).object();
        // QJsonObject returns its keys sorted, so the expected list has to be alphabetical.
        QCOMPARE(info.keys(), (QStringList{"format", "height", "version", "width"}));
        QCOMPARE(info.value("format").toString(), QStringLiteral("dmxmacro"));
        const QVariantMap macro = readMacroMap(&reader);
        QCOMPARE(macro.value("version"), QVariant(1));
        QCOMPARE(macro.value("size"), QVariant(QSize(30, 20)));
        QCOMPARE(macro.contains("decoration"), decoration);
        QVERIFY(!macro.contains("object"));
        const QVariantList filters = macro.value("filter").toList();
        QCOMPARE(filters.size(), 2);
        const QVariantMap first = filters.at(0).toMap();
        QCOMPARE(first.value("action"), QVariant("blur"));
        QCOMPARE(first.value("actionName"), QVariant("BLUR"));
        QCOMPARE(first.value("id"), QVariant("Blur"));
        QCOMPARE(first.value("macroId"), QVariant("Blur-macro"));
        QCOMPARE(first.value("time"), QVariant(qlonglong(120)));
        QCOMPARE(first.value("parameters").toMap().value("where"), QVariant(QPointF(1.5, 2)));
    }

    // A macro keeps its image objects at their loaded sizes and opens again through the
    // macro open's road: here a 144 MP object, whose 576 MB picture member is past the 512 MiB
    // the reader once took of a member.
    void macroWithALargeImageObjectReopens()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.dmxmcr");
        // 12000 x 12000 pixels of 4 bytes are 576000000 bytes, against 536870912 in 512 MiB.
        const QSize size(12000, 12000);
        {
            EditorArea area(nullptr);
            auto* document = new EditorDocument(&area);
            document->openImage(QString(), QString(), IMG::Image(noise(30, 20)));
            QImage picture(size, QImage::Format_ARGB32_Premultiplied);
            picture.fill(qRgba(0, 0, 0, 0));
            // The one opaque pixel is the very last, so data cut short anywhere would lose it. The
            // transparent rest compresses well and keeps the file small.
            picture.setPixel(size.width() - 1, size.height() - 1, qRgba(0, 90, 0, 255));
            auto* object = new EditorObjectImageItem;
            object->setRefSize(QSizeF(30, 20));
            // setImage() returns the size it kept; equality shows that the object did not scale
            // the picture down.
            QCOMPARE(object->setImage(picture), size);
            object->setRect(QRectF(-5, -5, 10, 10));
            area.objectItem()->addObject(object);
            // Drops this function's own reference to the picture, so it does not keep the large
            // buffer alive by itself.
            picture = QImage();
            EditorSaver saver;
            QSignalSpy finished(&saver, &EditorSaver::finished);
            saver.saveMacro(document, path, {action("blur", "Blur", 120)}, {{"decoration", false}, {"object", true}});
            QVERIFY(finished.wait(300000));
            QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
        }
        // The document, the object and the saver are gone by now, so the picture can only come
        // from the file.
        ProjectReader reader;
        QSignalSpy done(&reader, &ProjectReader::finished);
        reader.readAsync(path);
        QVERIFY(done.wait(300000));
        QVERIFY2(done.at(0).at(0).toBool(), qPrintable(done.at(0).at(1).toString()));
        const QVariantMap macro = readMacroMap(&reader);
        const QVariantList objects = macro.value("object").toList();
        QCOMPARE(objects.size(), 1);
        const QImage image = objects.first().toMap().value("image").value<QImage>();
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixel(size.width() - 1, size.height() - 1), qRgba(0, 90, 0, 255));
    }

    void macroVersionChecked()
    {
        ProjectWriter writer;
        // The filter list is filled in, which leaves the version as the reason for refusing the
        // macro. A reader that has read nothing must give an empty map as well.
        writer.addJson("dmxmacro.json", {{"version", 2}, {"filter", QVariantList{QVariantMap{{"action", "x"}}}}});
        ProjectReader reader;
        reader.readFromData(writer.toData());
        QVERIFY(readMacroMap(&reader).isEmpty());
        ProjectReader empty;
        QVERIFY(readMacroMap(&empty).isEmpty());
    }

    // The limit is on the area, 512 x 512 = 262144 pixels, so 2048 x 128 just fits. 600 x 437 has
    // 262200; both sides are scaled by sqrt(262144 / 262200), about 0.99989, and 599.94 x 436.95
    // is cut down to 599 x 436.
    void thumbnailSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1000x1000") << QSize(1000, 1000) << QSize(512, 512);
        QTest::newRow("exact limit") << QSize(2048, 128) << QSize(2048, 128);
        QTest::newRow("just over") << QSize(600, 437) << QSize(599, 436);
    }
    void thumbnailSizes()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QCOMPARE(ProjectEntries::thumbnailSize(size), expected);
        // 72 / 0.0254 is 2834.6, and the fraction is dropped, not rounded.
        QCOMPARE(ProjectEntries::dotsPerMeter(72), 2834);
    }

    void metaCarriesNoPixelSize()
    {
        IMG::Image edited(noise(50, 40));
        edited.setDpi(300, 300);
        ProjectWriter writer;
        // The content holds a pointer to the edited image, so that image has to outlive the call
        // to writeProject().
        ProjectContent content{&edited, QVariant(), {}, QImage()};
        ProjectEntries::writeProject(&writer, content, {edited.image(), noise(50, 40)});
        const QByteArray meta = writer.entries().value("meta.jpg");
        IMG::Image carrier;
        QVERIFY(carrier.loadFromData(meta, 0, 0));
        QCOMPARE(carrier.image().size(), QSize(1, 1));
        QVERIFY(!carrier.exif().hasEntry(23));
        QVERIFY(!carrier.exif().hasEntry(24));
        QImage thumb;
        thumb.loadFromData(writer.entries().value("thumbnail.png"));
        // 50 x 40 is far below the thumbnail limit, so the picture keeps its size. Its resolution
        // comes from the 300 dpi set above, 11811 dots per metre.
        QCOMPARE(thumb.size(), QSize(50, 40));
        QCOMPARE(thumb.dotsPerMeterX(), ProjectEntries::dotsPerMeter(300));
    }
};

QTEST_MAIN(TestSaver)
#include "tst_saver.moc"
