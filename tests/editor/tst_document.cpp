/*
 * Checks that a document keeps its picture, history and objects intact when it is saved as a
 * project, read back, undone, replayed or compared. A fixture joins an editor area, a document and
 * an inverting action, and most edits go through that action, which changes the picture and then
 * records the step in the area's history. Inverting twice gives the start again, so the expected
 * picture of a step can be computed from the source. Saves through EditorSaver finish later and
 * are awaited with a signal spy, while damaged projects are built in memory with ProjectWriter and
 * must leave the document as it was.
 */
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "editor/document/EditorSaverWorker.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/project/ProjectLimits.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "common/graphics/GraphicsView.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"

#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The channels change at different rates along x and y, so a shifted, mirrored or swapped picture
// does not compare equal. Pixel (1, 2), for example, is red 7, green 10, blue 3. All pixels are
// opaque, so premultiplied storage loses nothing.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, (x + y) & 255, 255));
    return image;
}

// The middle column belongs to the right half: with a width of 60, columns 0 to 29 are left and 30
// to 59 are right.
QImage halves(int w, int h, QRgb left, QRgb right)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(left);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixel(x, y, right);
    return image;
}

// Only the colours are inverted, not alpha, so for opaque pictures a second call undoes the first.
// 0xff2040a0 becomes 0xffdfbf5f.
QImage inverted(const QImage& source)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.invertPixels();
    return out;
}

// QImage's == also compares the pixel format, so both sides are brought to one format before they
// are compared.
QImage premul(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A filter that inverts; replays answer later, or never.
class InvertAction : public HistoryAction {
public:
    EditorDocument* document = nullptr;
    // When false, replay() never reports back, and whoever waits for the step has to give up by
    // itself.
    bool answers = true;
    int replays = 0;
    QImage currentImage() override { return document->document().image(); }
    void showHistoryState(const QImage& image, const ActionProperty&, const QVariantMap&, int direction) override
    {
        document->replaceImage(image, direction);
    }
    void replay(const QImage& source, const ActionProperty&) override
    {
        // Counted before the early return, so a test can tell that a replay was asked for even
        // when it gets no answer.
        ++replays;
        if (!answers)
            return;
        HistoryManager* history = document->area()->historyManager();
        const QImage result = inverted(source);
        // The answer comes from the event loop, not from inside the call. The lambda holds its own
        // copy of the result, since source is only a reference, and with history as context the
        // timer does nothing if the manager is gone by then.
        QTimer::singleShot(0, history, [history, result] { history->replayStepFinished(result); });
    }
    void finishReplay(const QImage& result) override { document->area()->historyManager()->replayStepFinished(result); }

    void apply(qint64 cost = 10)
    {
        const QImage result = inverted(document->document().image());
        // The picture is replaced before the step is recorded, so that the currentState() passed
        // to the history is taken after the edit.
        document->replaceImage(result, 1);
        ActionProperty property(QStringLiteral("invert"), {});
        property.setText(QStringLiteral("Invert"));
        document->area()->historyManager()->add(this, property, result, cost, true, document->currentState(), 0);
    }
};

struct Fixture {
    // Declared first because the document is built from its address. Members are destroyed in
    // reverse order, so the action goes before the area whose history it was added to.
    EditorArea area{nullptr};
    EditorDocument* document = new EditorDocument(&area);
    InvertAction action;
    Fixture() { action.document = document; }
};

// A photo of w x h whose rows and columns differ, filled fast (a few dozen megapixels here).
QImage largePhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        // Writes whole rows through the scan line, much faster than setPixel() at this size. A
        // QRgb has the layout of this format, and opaque pixels need no premultiplying.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255, 255);
    }
    return image;
}

// Reads path as the editor's open does: on the reader's thread, each picture decoded there.
bool readAsOpened(ProjectReader& reader, const QString& path, QString* error)
{
    // The spy is connected before the read starts, so the signal cannot be missed. The reader
    // sends success first and the error text second, one place earlier than EditorSaver does.
    // After five minutes without an answer the result is false and error is left untouched.
    QSignalSpy done(&reader, &ProjectReader::finished);
    reader.readAsync(path);
    if (!done.wait(300000))
        return false;
    *error = done.at(0).at(1).toString();
    return done.at(0).at(0).toBool();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList zipNames(const QString& path)
{
    QProcess unzip;
    // -Z1 makes unzip print just the entry names, one to a line, which gives a view of the archive
    // that does not rest on ProjectReader.
    unzip.start("unzip", {"-Z1", path});
    unzip.waitForFinished(10000);
    QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

} // namespace

class TestDocument : public QObject {
    Q_OBJECT
private slots:
    void projectRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("edit.dmxprj");
        Fixture f;
        IMG::Image source(pattern(40, 30));
        source.setDpi(72, 72);
        f.document->openImage(dir.path(), "photo.png", source);
        QVERIFY(!f.document->isModified());
        f.action.apply();
        f.action.apply();
        f.action.apply();
        // The opened picture counts as an entry too: one plus three edits.
        QCOMPARE(f.area.historyManager()->count(), 4);
        QVERIFY(f.document->isModified());
        const QImage current = f.document->document().image();

        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveProject(f.document, path);
        QVERIFY(finished.wait(10000));
        // The saver's signal carries success as its second value and the error text as its third,
        // which is shown if the check fails.
        QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));

        ProjectReader reader;
        QString error;
        QVERIFY(reader.readFile(path, &error));
        for (const QString& name : {"0.png", "1.png", "2.png", "3.png", "thumbnail.png", "meta.jpg",
                                    "dmxproject.json", "dmxinfo.json"})
            QVERIFY2(reader.contains(name), qPrintable(name));
        // The current picture is the last history entry, so it is not stored a second time;
        // dmxinfo.json names 3.png for it.
        QVERIFY(!reader.contains("image.png"));
        // The reverse check: no entry may carry a name outside the known kinds.
        for (const QString& name : reader.entries().keys())
            QVERIFY2(QRegularExpression("^(\\d+\\.png|thumbnail\\.png|meta\\.jpg|dmxproject\\.json|dmxinfo\\.json|"
                                        "embed\\d+\\.(png|bin))$").match(name).hasMatch(), qPrintable(name));
        const QJsonObject info = QJsonDocument::fromJson(reader.entries().value("dmxinfo.json")).object();
        QCOMPARE(info.value("format").toString(), QStringLiteral("dmxproject"));
        QCOMPARE(info.value("image").toString(), QStringLiteral("3.png"));
        QCOMPARE(info.value("width").toInt(), 40);
        QImage first;
        QVERIFY(reader.readImage("0.png", first));
        // 72 dpi is 72 / 0.0254 = 2834.6 dots per metre, of which the whole part is kept.
        QCOMPARE(first.dotsPerMeterX(), 2834);
        // Runs only where unzip is installed. Sets are compared because the order of entries does
        // not matter.
        if (!QStandardPaths::findExecutable("unzip").isEmpty())
            QCOMPARE(zipNames(path).toSet(), reader.entries().keys().toSet());

        // Loads into a second fixture, so nothing still held by the first document can make the
        // checks pass.
        Fixture g;
        QVERIFY(g.document->loadProject(&reader));
        QCOMPARE(premul(g.document->document().image()), premul(current));
        QCOMPARE(g.area.historyManager()->count(), 4);
        QVERIFY(!g.document->isModified());
        QCOMPARE(g.document->fileName(), QStringLiteral("edit.dmxprj"));
        // Three inversions leave current as the inverse of the source. Undo drops one and shows
        // the source's colours, redo brings current back, and revert goes all the way to the
        // opened picture.
        g.document->undo();
        QCOMPARE(premul(g.document->document().image()), inverted(current));
        g.document->redo();
        QCOMPARE(premul(g.document->document().image()), premul(current));
        g.document->revert();
        QCOMPARE(premul(g.document->document().image()), pattern(40, 30));
    }

    // What the editor's project save writes opens again whole through the editor's open: the
    // photo with its history and objects of each kind. The 50 MP photo's five pictures (three
    // edits, the original, the composed one) take the project past the 250 M pixels the reader
    // once took.
    void savedProjectsReopenWhole_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("edits");
        QTest::addColumn<QSize>("imageObject");
        QTest::addColumn<bool>("shape");
        // 8688 x 5792 is 50,320,896 pixels, and five such pictures make 251,604,480. The empty
        // QSize is invalid, which the test reads as no image object.
        QTest::newRow("50 MP photo, three edits, text object") << QSize(8688, 5792) << 3 << QSize() << false;
        QTest::newRow("12 MP photo, one edit, text, shape and a 24 MP image object with transparency")
            << QSize(4000, 3000) << 1 << QSize(6000, 4000) << true;
    }
    void savedProjectsReopenWhole()
    {
        QFETCH(QSize, photo);
        QFETCH(int, edits);
        QFETCH(QSize, imageObject);
        QFETCH(bool, shape);
        QTemporaryDir dir;
        const QString path = dir.filePath("large.dmxprj");
        QImage current;
        {
            // The inner block frees the first document, its history and the saver before the
            // project is read, so the large pictures of both documents need not be in memory
            // together. Only current outlives it.
            Fixture f;
            f.document->openImage(dir.path(), "photo.png", IMG::Image(largePhoto(photo.width(), photo.height())));
            for (int i = 0; i < edits; ++i)
                f.action.apply();
            current = f.document->document().image();
            EditorObjectControlItem* layer = f.area.objectItem();
            auto* text = new EditorObjectTextItem;
            text->setRefSize(QSizeF(photo));
            text->setText(QStringLiteral("Hello"));
            layer->addObject(text);
            if (shape) {
                auto* square = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
                square->setRefSize(QSizeF(photo));
                square->setRect(QRectF(-50, -50, 100, 100));
                square->setBrush(CoBrush(QColor(0, 0, 255), QString(), 255));
                layer->addObject(square);
            }
            if (imageObject.isValid()) {
                QImage clear(imageObject, QImage::Format_ARGB32_Premultiplied);
                clear.fill(qRgba(0, 0, 0, 0));
                // One opaque pixel in a clear picture: after reopening, (1, 1) must still be red
                // and its neighbour (2, 2) still have alpha 0, which shows that transparency
                // survived.
                clear.setPixel(1, 1, qRgba(200, 0, 0, 255));
                auto* image = new EditorObjectImageItem;
                image->setRefSize(QSizeF(photo));
                // setImage() returns the size it took; it must equal the given size, so the 24 MP
                // picture is not scaled down.
                QCOMPARE(image->setImage(clear), imageObject);
                image->setRect(QRectF(-100, -100, 200, 200));
                layer->addObject(image);
            }
            EditorSaver saver;
            QSignalSpy finished(&saver, &EditorSaver::finished);
            saver.saveProject(f.document, path);
            QVERIFY(finished.wait(300000));
            QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
        }
        ProjectReader reader;
        QString error;
        QVERIFY2(readAsOpened(reader, path, &error), qPrintable(error));
        Fixture g;
        QVERIFY(g.document->loadProject(&reader));
        QCOMPARE(premul(g.document->document().image()), premul(current));
        QCOMPARE(g.area.historyManager()->count(), 1 + edits);
        const QList<EditorObjectItem*> items = g.area.objectItem()->objectItems(false);
        // The text object is present in both rows. The second row adds the shape and the image
        // object, three in all, and they come back in the order they were added: text first, image
        // last.
        QCOMPARE(items.size(), 1 + (shape ? 1 : 0) + (imageObject.isValid() ? 1 : 0));
        QCOMPARE(items.at(0)->type(), int(EditorObjectTextItem::Type));
        QCOMPARE(static_cast<EditorObjectTextItem*>(items.at(0))->text(), QStringLiteral("Hello"));
        if (imageObject.isValid()) {
            const auto* image = static_cast<EditorObjectImageItem*>(items.last());
            QCOMPARE(image->type(), int(EditorObjectImageItem::Type));
            QCOMPARE(image->image().size(), imageObject);
            QCOMPARE(image->image().pixel(1, 1), qRgba(200, 0, 0, 255));
            QCOMPARE(qAlpha(image->image().pixel(2, 2)), 0);
        }
        g.document->undo();
        QCOMPARE(premul(g.document->document().image()), inverted(current));
        g.document->revert();
        // The photo is computed again for this comparison, so the test need not hold another
        // full-size copy all along.
        QCOMPARE(premul(g.document->document().image()), largePhoto(photo.width(), photo.height()));
    }

    // A project the open would refuse (here an object's embedded data past what a member of
    // its kind holds) is not written: the save says why and the file that was there is kept.
    void saveThatWouldNotReopenKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.dmxprj");
        Fixture f;
        f.document->openImage(dir.path(), "photo.png", IMG::Image(pattern(40, 30)));
        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        // A good save comes first, so there is a file whose bytes can be compared after the
        // refused one.
        saver.saveProject(f.document, path);
        QVERIFY(finished.wait(10000));
        QVERIFY(finished.at(0).at(1).toBool());
        const QByteArray before = fileBytes(path);

        // One byte more than the limit, the smallest size that has to be refused.
        QByteArray data(int(IMG::MaxPlainEntryBytes) + 1, '\0');
        quint32 seed = 1;
        for (char& c : data)
            c = char((seed = seed * 1103515245u + 12345u) >> 24);
        EditorSaveContent content = f.document->saveContent();
        // The oversized object goes into the content taken from the document, not into the
        // document itself.
        content.objects.append(QVariantMap{{"type", "image"}, {"emfData", data}});
        EditorSaverWorker worker;
        QSignalSpy done(&worker, &EditorSaverWorker::finished);
        // The worker is called directly on this thread, so its signal has already been recorded
        // when the call returns and no wait is needed.
        worker.saveProject(content, f.document->recentImages(), path);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(1).toBool(), false);
        const QString error = done.at(0).at(2).toString();
        QVERIFY2(error.contains(QCoreApplication::translate("ProjectReader", "project/wouldnotreopen"))
                     && error.contains("(Code: #16."),
                 qPrintable(error));
        QCOMPARE(fileBytes(path), before);
        // Lists the whole folder, so a partly written or temporary file left beside the old one
        // would fail here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.dmxprj"});
    }

    void repeatedNamesGiveOneEntry()
    {
        ProjectWriter writer;
        writer.addImage("0.png", pattern(4, 4));
        writer.addImage("1.png", inverted(pattern(4, 4)));
        // Three names but only two different ones: the second "1.png" must not become a third
        // history entry.
        writer.addJson("dmxproject.json", {{"version", 1}, {"imageList", QStringList{"0.png", "1.png", "1.png"}}});
        ProjectReader reader;
        reader.readFromData(writer.toData());
        Fixture f;
        QVERIFY(f.document->loadProject(&reader));
        QCOMPARE(f.area.historyManager()->count(), 2);
    }

    void badProjectsOpenNothing_data()
    {
        QTest::addColumn<QVariantMap>("project");
        QTest::addColumn<bool>("withImages");
        const QStringList list{"0.png", "1.png"};
        QTest::newRow("version 2") << QVariantMap{{"version", 2}, {"imageList", list}} << true;
        QTest::newRow("no version") << QVariantMap{{"imageList", list}} << true;
        QTest::newRow("list of wrong type") << QVariantMap{{"version", 1}, {"imageList", 5}} << true;
        QTest::newRow("empty list") << QVariantMap{{"version", 1}, {"imageList", QStringList()}} << true;
        // 9.png is listed but not in the archive, while bad.png in the next row is there and holds
        // no picture. The two rows fail at different steps, finding the entry and decoding it.
        QTest::newRow("listed image missing") << QVariantMap{{"version", 1}, {"imageList", QStringList{"0.png", "9.png"}}} << true;
        QTest::newRow("image not decodable") << QVariantMap{{"version", 1}, {"imageList", QStringList{"bad.png"}}} << true;
        // An empty map makes the test leave dmxproject.json out altogether.
        QTest::newRow("no project entry") << QVariantMap() << true;
    }
    void badProjectsOpenNothing()
    {
        QFETCH(QVariantMap, project);
        QFETCH(bool, withImages);
        ProjectWriter writer;
        if (withImages) {
            writer.addImage("0.png", pattern(4, 4));
            writer.addImage("1.png", pattern(5, 5));
            writer.addData("bad.png", "not a picture");
        }
        if (!project.isEmpty())
            writer.addJson("dmxproject.json", project);
        ProjectReader reader;
        reader.readFromData(writer.toData());

        Fixture f;
        // The document gets a picture and one edit first, so that a failed load has something to
        // damage. The 9 x 9 size differs from the archive's 4 x 4 and 5 x 5, so a picture taken
        // over by mistake would show.
        f.document->openImage(QString(), QString(), IMG::Image(pattern(9, 9)));
        f.action.apply();
        QVERIFY(!f.document->loadProject(&reader));
        QCOMPARE(premul(f.document->document().image()), inverted(pattern(9, 9)));
        // The opened picture and the one edit: the history must be as untouched as the picture.
        QCOMPARE(f.area.historyManager()->count(), 2);
    }

    void wrongJsonText()
    {
        ProjectWriter writer;
        // The text breaks off after a colon, so it is not valid JSON even though the version ahead
        // of it is complete.
        writer.addData("dmxproject.json", "{\"version\": {\"_t\": \"int\", \"_v\": \"1\"}, \"imageList\": ");
        ProjectReader reader;
        reader.readFromData(writer.toData());
        Fixture f;
        QVERIFY(!f.document->loadProject(&reader));
        // Nothing was opened before, so the document must still be empty after the failed load.
        QVERIFY(f.document->document().isNull());
    }

    void stuckReplayDoesNotHangSave()
    {
        QTemporaryDir dir;
        Fixture f;
        f.document->openImage(QString(), QString(), IMG::Image(pattern(8, 8)));
        for (int i = 0; i < 5; ++i)
            f.action.apply();
        // Switched off only after the edits. From here replay() counts the call and stays silent,
        // so the 50 ms timeout set next is what ends the wait.
        f.action.answers = false;
        f.document->setReplayTimeout(50);
        EditorSaver saver;
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveProject(f.document, dir.filePath("stuck.dmxprj"));
        QVERIFY(finished.wait(5000));
        // Shows that the save really did wait for a replay. Without this, a failure for some other
        // reason would pass as the timeout.
        QVERIFY(f.action.replays > 0);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QVERIFY(!finished.at(0).at(2).toString().isEmpty());
        // A failed save must not leave a file under the project's name.
        QVERIFY(!QFile::exists(dir.filePath("stuck.dmxprj")));
    }

    void replayProgressIsWeighted()
    {
        Fixture f;
        // Two steps cost 300 and 100 of 400 in all. Half of the first is 150 / 400 = 37.5 percent,
        // given as 37; with the first done, half of the second is (300 + 50) / 400 = 87.5, given
        // as 87.
        f.document->onHistoryReplayStarted(400, {300, 100});
        QCOMPARE(f.document->weightedProgress(50), 37);
        f.document->onHistoryReplayed();
        QCOMPARE(f.document->weightedProgress(50), 87);
        f.document->onHistoryReplayFinished();
        // With no replay running, the percentage passes through unweighted.
        QCOMPARE(f.document->weightedProgress(50), 50);
        // A total cost of 0 has to give 0 and not divide by it.
        f.document->onHistoryReplayStarted(0, {});
        QCOMPARE(f.document->weightedProgress(50), 0);
    }

    void compareShowsOriginalAndBack()
    {
        // Three different pictures: as opened, after the first step and after the second, so
        // each compare state shows something the others do not. Flat halves keep the pixel
        // read from the view free of smoothing.
        Fixture f;
        f.area.resize(400, 300);
        f.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.area));
        const QImage opened = halves(60, 40, 0xff2040a0, 0xffc08020);
        f.document->openImage(QString(), QString(), IMG::Image(opened));
        f.action.apply();
        const QImage before = inverted(opened);
        // The left halves are now 0xff2040a0 as opened, 0xffdfbf5f after the inversion and
        // 0xffc08020 after this mirroring, so one pixel tells the three states apart.
        const QImage current = opened.mirrored(true, false);
        // Replaced and recorded by hand, in the same order as apply(), which can only invert.
        f.document->replaceImage(current, 1);
        f.area.historyManager()->add(&f.action, ActionProperty("mirror", {}), current, 10, false,
                                     f.document->currentState(), 0);

        // The left half of the photo as the view draws it.
        const auto shownLeft = [&f] {
            const QImage shot = f.area.view()->viewport()->grab().toImage();
            const QPoint centre = f.area.view()->viewport()->rect().center();
            // The grabbed picture is in device pixels, so the widget point is multiplied by the
            // pixel ratio before it is read.
            return shot.pixel((centre - QPoint(10, 0)) * shot.devicePixelRatio());
        };

        // The first flag switches comparing on or off. The second chooses what to compare with:
        // true for the picture as opened, false for the one before the last step.
        f.document->compareImage(true, true);
        QCOMPARE(premul(f.area.image()), opened);
        QCOMPARE(shownLeft(), 0xff2040a0u);
        QVERIFY(f.area.compareLabel()->isVisible());
        f.document->compareImage(false, true);
        // Switching off must bring back the current picture, not leave the compared one in the
        // area.
        QCOMPARE(premul(f.area.image()), current);
        QCOMPARE(shownLeft(), 0xffc08020u);
        QVERIFY(!f.area.compareLabel()->isVisible());
        f.document->compareImage(true, false);
        QCOMPARE(premul(f.area.image()), before);
        QCOMPARE(shownLeft(), 0xffdfbf5fu);
        f.document->compareImage(false, false);
        QCOMPARE(premul(f.area.image()), current);
        QCOMPARE(shownLeft(), 0xffc08020u);
    }

    void compareItemTakesPhotoSize()
    {
        Fixture f;
        f.document->openImage(QString(), QString(), IMG::Image(pattern(600, 400)));
        GraphicsImageCompareItem* compare = f.area.compareItem();
        QCOMPARE(compare->nominalSize(), QSize(600, 400));
        // A half-size preview still covers the photo's place in the scene.
        compare->setImage(pattern(300, 200));
        // 300 pixels stand for 600, hence a scale of 0.5. The rectangle keeps the photo's 600 x
        // 400 and is centred on the origin, so it starts at (-300, -200).
        QCOMPARE(compare->scaleX(), 0.5);
        QCOMPARE(compare->boundingRect(), QRectF(-300, -200, 600, 400));
        // A step that changes the size (a crop) moves the compare item along.
        f.document->replaceImage(pattern(200, 100), 0);
        QCOMPARE(compare->nominalSize(), QSize(200, 100));
        compare->setImage(pattern(100, 50));
        // Again a half-size preview, now measured against the new 200 x 100. A nominal size left
        // at 600 x 400 would give a rectangle three times too wide.
        QCOMPARE(compare->boundingRect(), QRectF(-100, -50, 200, 100));
    }

    void savedImageMarksSaved()
    {
        Fixture f;
        f.document->openImage("/a", "b.png", IMG::Image(pattern(3, 3)));
        f.action.apply();
        QVERIFY(f.document->isModified());
        // The slot is called directly and no file is written. On success it clears the modified
        // state and splits the path into folder and file name, replacing "/a" and "b.png".
        f.document->onImageSaved(true, "/tmp/x/c.jpg");
        QVERIFY(!f.document->isModified());
        QCOMPARE(f.document->folder(), QStringLiteral("/tmp/x"));
        QCOMPARE(f.document->fileName(), QStringLiteral("c.jpg"));
    }
};

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
