/*
 * Tests replacing the photo by another picture, first through the worker alone and then through
 * the property page in an editor. On the page a picked file is loaded in the background, the
 * choices become available, a preview runs and apply records a history step. Since loading and
 * previews finish through the event loop, the tests wait until the page has caught up with its
 * controls before they look at a result. Pictures of three coloured bands make cropping and
 * stretching readable from a few pixels.
 */
#include "CancelPolling.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "editor/distort/EditorPropertyReplaceImage.h"
#include "editor/distort/FilterReplaceImageWorker.h"
#include "editor/pageparts/PagePictureLoader.h"
#include "image/DecodeControl.h"
#include "image/ImageRoutes.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QThread>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// qRgb sets alpha to 255, so these compare directly with what QImage::pixel() returns for an
// opaque pixel.
const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);

// Three bands from top to bottom: red, green, blue, each a third of the height.
QImage bands(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The outer bands get h / 3 rows each and green takes the remainder: a height of 100 splits
    // into 33, 34 and 33.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 3 ? Red : y < h - h / 3 ? Green : Blue);
    return image;
}

// Runs the worker without a page. The result is converted to the format of bands(), because images
// of different formats do not compare as equal.
QImage runReplace(const QImage& photo, const QVariantMap& parameters)
{
    FilterReplaceImageWorker worker;
    return worker.process(photo, parameters, 0, 100).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A raw decode that takes long, polling its request's cancel as decoders do at each step, for at
// most 5 s; it says whether the cancel reached it.
std::atomic<bool> g_decodeStarted{false};
// Set on the decoding thread and read by the waiting test, hence atomic.
std::atomic<bool> g_cancelSeen{false};

QImage pollingRaw(const QString&, QString*, bool*)
{
    // Raised before the polling starts, so the test closes its page while the decode is really
    // under way.
    g_decodeStarted = true;
    if (TestSupport::decodeUntilCancelled()) {
        g_cancelSeen = true;
        return QImage();
    }
    // Reached when no cancel came in time. g_cancelSeen then stays false, which is what makes the
    // test fail.
    return bands(30, 90);
}

// The page is caught up when its last run is of what the controls show now.
bool caughtUp(EditorPropertyReplaceImage* page)
{
    // A missing result, a busy page and a run still in flight each mean that the preview is not
    // final yet.
    if (page->resultImage().isNull() || page->isProcessing() || page->runsInFlight() != 0)
        return false;
    // Being idle is not enough: right after a click the page can still hold the previous result
    // with no new run started. So each parameter the controls give now is compared with that of
    // the last run.
    const QVariantMap shown = page->buildActionProperty(false).parameters();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (page->lastProperty().value(it.key()) != it.value())
            return false;
    }
    return true;
}

// Opens the page fresh, or on a recorded action when parameters are given. The editor must outlive
// the returned page, so the tests declare it first.
std::unique_ptr<EditorPropertyReplaceImage> openPage(PageEditor& editor, const QVariantMap& stored = QVariantMap())
{
    return openShownPage<EditorPropertyReplaceImage>(
            editor, "ReplaceImage",
            stored.isEmpty() ? ActionProperty() : ActionProperty(QStringLiteral("ReplaceImage"), stored));
}

// True when every type button and the apply button are enabled. A false result tells that at least
// one of them is off, not that all are.
bool choicesEnabled(EditorPropertyReplaceImage* page)
{
    for (QAbstractButton* button : page->typeGroup()->buttons())
        if (!button->isEnabled())
            return false;
    return page->applyButton()->isEnabled();
}

} // namespace

class TestReplaceImage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The resource path and the language folder are set before the language is loaded from
        // them.
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        QVERIFY(dir.isValid());
    }

    void replaceKeepsThePictureSize()
    {
        const QImage picture = bands(80, 60);
        // Type 0 takes the picture as it is: the result is 80 x 60, although the photo is 400 x
        // 300.
        const QImage out = runReplace(filledPhoto(QSize(400, 300), Red), {{"backgroundImage", picture}, {"type", 0}});
        QCOMPARE(out, picture);
    }

    // A square on 3:2 scales by the larger ratio: the picture's top and bottom are cut evenly.
    void fillCoversAndCropsEvenly()
    {
        const QImage out = runReplace(filledPhoto(QSize(300, 200), Green), {{"backgroundImage", bands(90, 90)}, {"type", 1}});
        QCOMPARE(out.size(), QSize(300, 200));
        // Scaled by 10/3 to 300 x 300: 50 rows are cut at each end, leaving 50 of each outer band.
        for (int x : {0, 150, 299}) {
            // After the crop, red covers rows 0 to 49, green 50 to 149 and blue 150 to 199. The
            // rows tested keep about five away from each border, where scaling mixes the colours.
            QCOMPARE(out.pixel(x, 0), Red);
            QCOMPARE(out.pixel(x, 45), Red);
            QCOMPARE(out.pixel(x, 55), Green);
            QCOMPARE(out.pixel(x, 144), Green);
            QCOMPARE(out.pixel(x, 154), Blue);
            QCOMPARE(out.pixel(x, 199), Blue);
        }
        // The picture reaches every edge: no transparent row or column is left.
        for (int y = 0; y < 200; ++y)
            QCOMPARE(qAlpha(out.pixel(299, y)), 255);
    }

    void stretchFitsThePhotoExactly()
    {
        // Width and height scale separately, by 10 and by about 2.2. The borders between the bands
        // then fall near rows 67 and 133, and the rows tested lie well inside the bands.
        const QImage out = runReplace(filledPhoto(QSize(300, 200), Green), {{"backgroundImage", bands(30, 90)}, {"type", 2}});
        QCOMPARE(out.size(), QSize(300, 200));
        // The thirds of the picture become thirds of the photo.
        QCOMPARE(out.pixel(0, 0), Red);
        QCOMPARE(out.pixel(299, 60), Red);
        QCOMPARE(out.pixel(150, 100), Green);
        QCOMPARE(out.pixel(10, 140), Blue);
        QCOMPARE(out.pixel(299, 199), Blue);
        // The last row and column are where a scale that falls short would leave transparent
        // pixels.
        for (int x = 0; x < 300; ++x)
            QCOMPARE(qAlpha(out.pixel(x, 199)), 255);
        for (int y = 0; y < 200; ++y)
            QCOMPARE(qAlpha(out.pixel(299, y)), 255);
    }

    void withoutPictureThePhotoStays_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("nothing stored") << QVariantMap();
        QTest::newRow("empty picture") << QVariantMap{{"backgroundImage", QImage()}, {"type", 0}};
        // A value of the wrong type is treated like a missing picture, even with a type that would
        // otherwise stretch.
        QTest::newRow("not a picture") << QVariantMap{{"backgroundImage", QStringLiteral("x")}, {"type", 2}};
    }

    void withoutPictureThePhotoStays()
    {
        QFETCH(QVariantMap, parameters);
        const QImage photo = bands(40, 30);
        // Checked on the worker and again by replaying the action by name, since a macro can hold
        // such parameters too.
        QCOMPARE(runReplace(photo, parameters), photo);
        QCOMPARE(replayThroughMacroTable(QStringLiteral("ReplaceImage"), photo, parameters)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 photo);
    }

    void opensOnThePhotoWithChoicesOff()
    {
        const QImage photo = filledPhoto(QSize(200, 100), Green);
        PageEditor editor(photo);
        auto page = openPage(editor);
        QVERIFY(page);
        QVERIFY(!choicesEnabled(page.get()));
        // Selecting a file has to stay possible, because it is what turns the other choices on.
        QVERIFY(page->selectButton()->isEnabled());
        QCOMPARE(page->typeGroup()->checkedId(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        QCOMPARE(page->resultImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
    }

    void pickingPreviewsEveryChoice()
    {
        const QString file = dir.filePath(QStringLiteral("pick.png"));
        QVERIFY(bands(30, 90).save(file));
        PageEditor editor(filledPhoto(QSize(300, 200), Green));
        auto page = openPage(editor);
        QVERIFY(page);
        // Lets the opening preview finish first, so that the results below belong to the picked
        // file.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        page->pickFile(file);
        // A bitmap is decoded off the GUI thread too, behind the page's busy overlay.
        QVERIFY(page->pictureLoader()->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(choicesEnabled(page.get()), 20000);
        QVERIFY(!page->pictureLoader()->isLoading());
        // Picking also stores the folder of the file under this setting.
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Common/Object.ImagePath")), dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        QCOMPARE(page->resultImage().size(), QSize(30, 90));
        page->typeGroup()->button(2)->click();
        // The click alone proves nothing yet: the 30 x 90 result stays until the run with type 2
        // has replaced it.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        QCOMPARE(page->resultImage().size(), QSize(300, 200));
        QCOMPARE(page->resultImage().pixel(10, 140), Blue);

        // A file that cannot be read leaves no picture: the photo shows.
        const QString broken = dir.filePath(QStringLiteral("broken.png"));
        QFile bad(broken);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        page->pickFile(broken);
        QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 20000);
        // The picture picked before is dropped as well, so a failed load does not leave the old
        // one in place.
        QVERIFY(page->replacementImage().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        QCOMPARE(page->resultImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 filledPhoto(QSize(300, 200), Green));
    }

    // The dialog offers metafiles: they are converted and drawn on a pool thread, and the
    // picture reaches the page once it is drawn.
    void metafilesArriveOnceDrawn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QPoint>("clear");
        // Bounds 10..110 x 10..60, the red rectangle over 20..100 x 20..50.
        QTest::newRow("enhanced metafile") << "rect.emf" << QPoint(50, 25) << QPoint(3, 3);
        // All of the box 100 x 50 is red.
        QTest::newRow("placeable Windows metafile") << "rect.wmf" << QPoint(50, 25) << QPoint(-1, -1);
    }
    void metafilesArriveOnceDrawn()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, red);
        QFETCH(QPoint, clear);
        // The macro is a string literal, joined with the slash at compile time.
        const QString file = QStringLiteral(DMX_EMF_FIXTURES "/") + name;
        QVERIFY(QFile::exists(file));
        PageEditor editor(filledPhoto(QSize(300, 200), Green));
        auto page = openPage(editor);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        page->pickFile(file);
        // Not yet: the picture comes from the event loop.
        QVERIFY(page->replacementImage().isNull());
        QVERIFY(page->pictureLoader()->isLoading());
        // Waits on the picture itself, not on the loading flag. Once it is there, the loader must
        // be done and the choices enabled without further waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!page->replacementImage().isNull(), 20000);
        QVERIFY(!page->pictureLoader()->isLoading());
        QCOMPARE(page->replacementImage().size(), QSize(100, 50));
        QVERIFY(choicesEnabled(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        const QImage result = page->resultImage();
        QCOMPARE(result.size(), QSize(100, 50));
        // Compared by name, which holds red, green and blue but leaves out alpha.
        QCOMPARE(QColor(result.pixel(red)).name(), QColor(Red).name());
        if (clear.x() >= 0)
            QVERIFY(result.pixel(clear) != Red);
    }

    // A conversion still running when another file is picked, or the page closes, delivers
    // nothing.
    void laterPickWinsOverAMetafileStillDrawn()
    {
        const QString file = dir.filePath(QStringLiteral("later.png"));
        QVERIFY(bands(30, 90).save(file));
        PageEditor editor(filledPhoto(QSize(300, 200), Green));
        auto page = openPage(editor);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        // The second pick follows without returning to the event loop, so the metafile has no
        // chance to be delivered in between.
        page->pickFile(QStringLiteral(DMX_EMF_FIXTURES "/rect.emf"));
        page->pickFile(file);
        QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 20000);
        // 30 x 90 is the size of the later file; the metafile would have given 100 x 50.
        QCOMPARE(page->replacementImage().size(), QSize(30, 90));
    }

    // Closing the page stops the decode of the picture it was still reading.
    void closingThePageStopsItsDecode()
    {
        const QString file = dir.filePath(QStringLiteral("slow.dng"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The content does not matter, because the raw decoder is replaced below. The inner
            // block closes the file before anything reads it.
            f.write("raw");
        }
        // The route table is shared by the whole process, so the real decoder is kept and put back
        // at the end.
        const auto saved = IMG::routes().decodeRaw;
        IMG::routes().decodeRaw = pollingRaw;
        // The flags are globals and are cleared before the decode can start.
        g_decodeStarted = false;
        g_cancelSeen = false;
        {
            PageEditor editor(filledPhoto(QSize(300, 200), Green));
            auto page = openPage(editor);
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
            page->pickFile(file);
            // Leaving this block destroys the page and then the editor. Waiting for the start
            // first makes sure that there is a running decode to stop.
            QTRY_VERIFY_WITH_TIMEOUT(g_decodeStarted, 5000);
        }
        // Checked after the page is gone. The limit of 3 s is shorter than the 5 s the decoder
        // polls at most, so a late end of the polling cannot pass for a cancel.
        QTRY_VERIFY_WITH_TIMEOUT(g_cancelSeen, 3000);
        IMG::routes().decodeRaw = saved;
    }

    // 80 x 60 as it is on 400 x 300: the objects shrink by 0.2 and the step replays.
    void applyScalesObjectsAndReplays()
    {
        const QString file = dir.filePath(QStringLiteral("small.png"));
        QVERIFY(bands(80, 60).save(file));
        const QImage photo = filledPhoto(QSize(400, 300), Green);
        PageEditor editor(photo);
        auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        shape->setRefSize(QSizeF(400, 300));
        shape->setRect(QRectF(-20, -20, 40, 40));
        shape->setPos(100, 50);
        editor.area->objectItem()->addObject(shape);
        // Measured in scene coordinates before the page opens, to compare with the same rectangle
        // after apply.
        const QRectF before = shape->mapRectToScene(shape->rect());
        auto page = openPage(editor);
        QVERIFY(page);
        page->pickFile(file);
        QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 20000);
        // Apply is clicked once the preview shows the loaded picture; clicking earlier would test
        // the opening state instead.
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        HistoryManager* history = editor.area->historyManager();
        // Counted right before the click, so that exactly one step must be added.
        const int entries = history->count();
        page->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), entries + 1, 20000);
        QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), bands(80, 60));
        const QRectF after = shape->mapRectToScene(shape->rect());
        // 80 / 400 and 60 / 300 are both 0.2. The tolerance of one unit leaves room for rounding.
        QVERIFY2(qAbs(after.width() - before.width() * 0.2) < 1.0, qPrintable(QString::number(after.width())));
        const ActionProperty recorded = history->actionList(false).last();
        QCOMPARE(recorded.name(), QStringLiteral("ReplaceImage"));
        QCOMPARE(recorded.value("type").toInt(), 0);
        QCOMPARE(recorded.value("opacity").toInt(), 0);
        // The recorded step is replayed on the original photo and must give the same picture, so
        // it has to carry the picture along with the type.
        QCOMPARE(replayThroughMacroTable(recorded, photo).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 bands(80, 60));
    }

    void reopensOnARecordedAction_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("stretch with picture") << QVariantMap{{"backgroundImage", bands(30, 90)}, {"type", 2}} << 2 << true;
        // No button has the number 9, so the page falls back to the first choice and still shows
        // the stored picture.
        QTest::newRow("type without button") << QVariantMap{{"backgroundImage", bands(30, 90)}, {"type", 9}} << 0 << true;
        // The stored type stays checked although nothing can be done with it until a picture is
        // selected.
        QTest::newRow("no picture") << QVariantMap{{"backgroundImage", QString()}, {"type", 1}} << 1 << false;
    }

    void reopensOnARecordedAction()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, checked);
        QFETCH(bool, enabled);
        PageEditor editor(filledPhoto(QSize(300, 200), Green));
        auto page = openPage(editor, stored);
        QVERIFY(page);
        QCOMPARE(page->typeGroup()->checkedId(), checked);
        QCOMPARE(choicesEnabled(page.get()), enabled);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page.get()), 20000);
        // Type 0 shows the picture's own size. The other two rows both give the photo's size: one
        // stretches the picture to it, the other has no picture and shows the photo.
        QCOMPARE(page->resultImage().size(), checked == 0 ? QSize(30, 90) : QSize(300, 200));
    }

private:
    // Shared by the tests, which use different file names in it, and removed with its content when
    // the test object is destroyed.
    QTemporaryDir dir;
};

QTEST_MAIN(TestReplaceImage)
#include "tst_replaceimage.moc"
