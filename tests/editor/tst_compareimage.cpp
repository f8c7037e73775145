/*
 * Tests the image comparison twice: first in the bare worker, then through the editor page that
 * feeds it a dropped picture. The worker tests run a type number and a compare image against a
 * small synthetic photo and check the pixels that come back. The page tests send drag and drop
 * events straight to the widget, wait for loading and previewing to finish, then read the result
 * image, the emitted requests and the history. Expected pictures are built from the same photo
 * with known channel offsets, so they can be worked out by hand.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "editor/color/EditorPropertyCompareImage.h"
#include "editor/pageparts/PagePictureLoader.h"
#include "editor/color/FilterCompareImageWorker.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Red runs from 100 to 111, green from 50 to 57 and blue stays at 200. Every pixel is opaque, and
// the mid-range values leave room to shift a channel without leaving 0 to 255.
QImage photo()
{
    QImage image(12, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            image.setPixel(x, y, qRgb(100 + x, 50 + y, 200));
    return image;
}

// The photo with every channel moved by (dr, dg, db).
QImage shifted(const QImage& image, int dr, int dg, int db)
{
    // Nothing clamps here, and qRgb keeps only the low 8 bits of each value, so a sum outside 0 to
    // 255 would wrap. Callers must choose offsets that fit: -30 takes green 50..57 to 20..27, for
    // example. The result is opaque whatever alpha the input had.
    QImage out = image.copy();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            out.setPixel(x, y, qRgb(qRed(p) + dr, qGreen(p) + dg, qBlue(p) + db));
        }
    return out;
}

// Strings containing "://" are taken as complete URLs and all others as local paths, so one list
// can mix both. The returned object has no parent, so the caller must own it; an empty list yields
// data without URLs.
QMimeData* urls(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& path : paths)
        list << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(list);
    return data;
}

// Straight to the page's handlers: without a drag in progress the application's own routing
// of drag events has no drag manager to report to.
void deliver(QWidget* page, QEvent* event)
{
    // event() is protected in QWidget but public in QObject, so the cast makes the call compile.
    // It is virtual, so the page's own override still runs.
    static_cast<QObject*>(page)->event(event);
}

} // namespace

class TestCompareImage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, whereas init and cleanup surround every test function and every
    // data row. Screen size is therefore pinned to 1920 x 1080 for each row and reset to a default
    // QSize afterwards, even when the row fails.
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void workerTypes_data();
    void workerTypes();
    void workerWithoutCompareImageShowsTheSource_data();
    void workerWithoutCompareImageShowsTheSource();

    void pageStartsOnTheOriginal();
    void dragNeedsAnImageFile_data();
    void dragNeedsAnImageFile();
    void dropTakesTheFirstUsableFileAndCompares();
    void differenceOfTwoSizesIsNotApplied();
};

// Types 0 to 4 are the same numbers the page uses as button ids. Only 2 and 3 compute a
// difference; every other number but 1 is expected to give the source back.
void TestCompareImage::workerTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QImage>("compare");
    QTest::addColumn<QImage>("expected");
    const QImage source = photo();
    // Only red and green move, so the differences are the constants 3, 30 and 0 at every pixel and
    // one fill colour describes the whole expected image.
    const QImage other = shifted(source, 3, -30, 0);
    const QImage bigger = generatedPicture(20, 10, 3);
    QImage black(source.size(), QImage::Format_ARGB32_Premultiplied);
    black.fill(qRgba(0, 0, 0, 255));
    QImage plain(source.size(), QImage::Format_ARGB32_Premultiplied);
    // Differences are absolute: green drops from 50 to 20, yet 30 is expected. Alpha stays 255
    // rather than being subtracted, which would give 0.
    plain.fill(qRgba(3, 30, 0, 255));
    QImage tenfold(source.size(), QImage::Format_ARGB32_Premultiplied);
    // Ten times 3 is 30, while ten times 30 is 300 and must saturate at 255 instead of wrapping to
    // 44.
    tenfold.fill(qRgba(30, 255, 0, 255));
    QTest::newRow("orginal shows the source") << 0 << other << source;
    QTest::newRow("compare shows the dropped image") << 1 << other << other;
    QTest::newRow("compare keeps another size") << 1 << bigger << bigger;
    QTest::newRow("diffrence of an image with itself is opaque black") << 2 << source << black;
    QTest::newRow("diffrence per channel") << 2 << other << plain;
    QTest::newRow("diffrencex10: 3 is 30, 30 is 255") << 3 << other << tenfold;
    QTest::newRow("lut shows the source") << 4 << other << source;
    // QButtonGroup reports -1 as its checked id when no button is checked.
    QTest::newRow("no type checked shows the source") << -1 << other << source;
    QTest::newRow("an unknown type shows the source") << 9 << other << source;
    // A null image is the expected answer when sizes differ, here 12 x 8 against 20 x 10. The page
    // test for two sizes relies on it.
    QTest::newRow("diffrence of two sizes is no picture") << 2 << bigger << QImage();
    QTest::newRow("diffrencex10 of two sizes is no picture") << 3 << bigger << QImage();
    QTest::newRow("a grey compare image is brought to 32 bits")
            << 2 << source.convertToFormat(QImage::Format_Grayscale8)
            << [&] {
                   // The expectation goes through the same grey conversion as the input, so it
                   // holds whatever weights Qt uses to turn colour into grey.
                   const QImage grey = source.convertToFormat(QImage::Format_Grayscale8)
                                               .convertToFormat(QImage::Format_ARGB32);
                   QImage d(source.size(), QImage::Format_ARGB32_Premultiplied);
                   for (int y = 0; y < d.height(); ++y)
                       for (int x = 0; x < d.width(); ++x) {
                           const QRgb a = source.pixel(x, y), b = grey.pixel(x, y);
                           d.setPixel(x, y, qRgb(std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b))));
                       }
                   return d;
               }();
}

void TestCompareImage::workerTypes()
{
    QFETCH(int, type);
    QFETCH(QImage, compare);
    QFETCH(QImage, expected);
    FilterCompareImageWorker worker;
    const QImage result = runWorker(worker, 1, photo(), {{"type", type}, {"image", compare}});
    QCOMPARE(result, expected);
    // A null result has no valid format, so the rows with two sizes are left out. Types that pass
    // an image through are not held to a format here.
    if (!expected.isNull() && type >= 2 && type <= 3)
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
}

void TestCompareImage::workerWithoutCompareImageShowsTheSource_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // Covers every button id plus -1, so a missing compare image must win over the type, even for
    // the differences.
    for (int type = -1; type <= 4; ++type)
        QTest::newRow(qPrintable(QString("type %1, null image").arg(type)))
                << QVariantMap{{"type", type}, {"image", QImage()}};
    QTest::newRow("no image entry") << QVariantMap{{"type", 2}};
    // A value of the wrong kind must be treated like a missing image.
    QTest::newRow("an image entry that is text") << QVariantMap{{"type", 3}, {"image", "picture.png"}};
}

void TestCompareImage::workerWithoutCompareImageShowsTheSource()
{
    QFETCH(QVariantMap, parameters);
    FilterCompareImageWorker worker;
    QCOMPARE(runWorker(worker, 1, photo(), parameters), photo());
}

void TestCompareImage::pageStartsOnTheOriginal()
{
    PageEditor editor(photo());
    auto page = openShownPage<EditorPropertyCompareImage>(editor, "CompareImage");
    QVERIFY(page);
    QCOMPARE(page->typeGroup()->buttons().size(), 5);
    const QStringList labels{"orginal", "compare", "diffrence", "diffrencex10", "lut"};
    for (int id = 0; id < 5; ++id)
        QCOMPARE(page->typeGroup()->button(id)->text(), labels.at(id));
    // Polls, because the check mark may only appear once the event loop has run.
    QTRY_VERIFY(page->typeGroup()->button(0)->isChecked());
    QCOMPARE(page->dropButton()->text(), QStringLiteral("Drop here."));
    QVERIFY(page->acceptDrops());
    QVERIFY(!page->splitToggle());
    QVERIFY(!page->presetsButton());
    QVERIFY(page->isHistogramEnabled());
    QVERIFY(pageSettled(page.get()));
    QTRY_COMPARE(page->resultImage(), photo());
    // Before any drop every type shows the source.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // The spy was attached after the page settled, so the count of 1 belongs to this click alone.
    // The request carries a null image, which makes the worker answer with the photo.
    page->typeGroup()->button(2)->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("type").toInt(), 2);
    QVERIFY(sentAt(requests, 0).value("image").value<QImage>().isNull());
    QCOMPARE(sentAt(requests, 0).text(), EditorPropertyCompareImage::tr("filter/compareimage"));
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->resultImage(), photo());
    page->deactivate();
}

void TestCompareImage::dragNeedsAnImageFile_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("accepted");
    // "%1" is replaced by a temporary directory in the test. None of these files is created, so
    // the decision can rest only on the URL and its extension.
    QTest::newRow("a png file") << QStringList{"%1/other.png"} << true;
    QTest::newRow("a text file") << QStringList{"%1/notes.txt"} << false;
    QTest::newRow("a file without extension") << QStringList{"%1/other"} << false;
    QTest::newRow("a web address") << QStringList{"https://example.org/a.png"} << false;
    // Dragging judges the first URL only. Dropping differs: it skips unusable entries and takes
    // the first that fits.
    QTest::newRow("the first must be usable") << QStringList{"%1/notes.txt", "%1/other.png"} << false;
    QTest::newRow("no urls") << QStringList() << false;
}

void TestCompareImage::dragNeedsAnImageFile()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    for (QString& path : paths)
        path.replace("%1", dir.path());
    PageEditor editor(photo());
    auto page = openShownPage<EditorPropertyCompareImage>(editor, "CompareImage");
    std::unique_ptr<QMimeData> data(urls(paths));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so an accepted state afterwards can only come from the page's handler. The
    // event merely points at the mime data, which must outlive it.
    enter.setAccepted(false);
    deliver(page.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    deliver(page.get(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestCompareImage::dropTakesTheFirstUsableFileAndCompares()
{
    QTemporaryDir dir;
    const QImage source = photo();
    const QImage first = shifted(source, 3, -30, 0);
    // Differs from the first picture in red and green, so loading the wrong file would show up in
    // the pixel comparison.
    const QImage second = shifted(source, -50, 0, 0);
    // PNG is lossless, so the decoded file can be compared with the original pixel by pixel.
    QVERIFY(first.convertToFormat(QImage::Format_RGB32).save(dir.filePath("first.png")));
    QVERIFY(second.convertToFormat(QImage::Format_RGB32).save(dir.filePath("second.png")));
    QFile notes(dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();

    PageEditor editor(source);
    auto page = openShownPage<EditorPropertyCompareImage>(editor, "CompareImage");
    QVERIFY(pageSettled(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);

    // A drop without any usable file changes nothing.
    {
        std::unique_ptr<QMimeData> data(urls({dir.filePath("notes.txt"), "https://example.org/x.png"}));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        deliver(page.get(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(page->dropButton()->text(), QStringLiteral("Drop here."));
        QVERIFY(page->filePath().isEmpty());
        QCOMPARE(requests.count(), 0);
    }
    std::unique_ptr<QMimeData> data(
            urls({dir.filePath("notes.txt"), dir.filePath("first.png"), dir.filePath("second.png")}));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    deliver(page.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(page->filePath(), dir.filePath("first.png"));
    QCOMPARE(page->dropButton()->text(), QStringLiteral("first.png"));
    // Decoded off the GUI thread, behind the page's busy overlay; the comparison follows.
    QVERIFY(page->pictureLoader()->isLoading());
    // No request may go out while the file is still being decoded, since there is nothing to
    // compare with yet.
    QCOMPARE(requests.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 10000);
    QCOMPARE(page->compareImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), first);
    QVERIFY(requests.count() >= 1);
    QVERIFY(pageSettled(page.get()));
    // The original type is still checked, so a loaded compare image alone leaves the preview
    // unchanged.
    QCOMPARE(page->resultImage(), source);

    page->typeGroup()->button(3)->click();
    QVERIFY(pageSettled(page.get()));
    QImage tenfold(source.size(), QImage::Format_ARGB32_Premultiplied);
    tenfold.fill(qRgba(30, 255, 0, 255));
    QCOMPARE(page->resultImage(), tenfold);
    // The drop button reruns the preview.
    const int before = requests.count();
    page->dropButton()->click();
    QCOMPARE(requests.count(), before + 1);
    QCOMPARE(sentAt(requests, before).value("type").toInt(), 3);
    QVERIFY(pageSettled(page.get()));

    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The count starts at 1 for the opened photo, so 2 means exactly one commit, found at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    QCOMPARE(history->actionList(false).at(1).name(), QStringLiteral("CompareImage"));
    QCOMPARE(editor.area->currentImage(), tenfold);
    // Committing also releases the compare image and the preview result.
    QVERIFY(page->compareImage().isNull());
    QVERIFY(page->resultImage().isNull());
}

// The difference of two sizes has no picture: apply keeps the photo instead of committing none.
void TestCompareImage::differenceOfTwoSizesIsNotApplied()
{
    QTemporaryDir dir;
    QVERIFY(generatedPicture(20, 10, 3).convertToFormat(QImage::Format_RGB32).save(dir.filePath("big.png")));
    const QImage source = photo();
    PageEditor editor(source);
    auto page = openShownPage<EditorPropertyCompareImage>(editor, "CompareImage");
    QVERIFY(pageSettled(page.get()));
    std::unique_ptr<QMimeData> data(urls({dir.filePath("big.png")}));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(page.get(), &drop);
    QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->typeGroup()->button(2)->click();
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->resultImage().isNull());
    QVERIFY(!page->applyButton()->isEnabled());
    // click() does nothing on a disabled button, so the history must stay at its single entry and
    // the photo unchanged.
    page->applyButton()->click();
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(editor.area->historyManager()->count(), 1);
    QCOMPARE(editor.area->currentImage(), source);
    // "compare" still shows the dropped picture, whatever its size.
    page->typeGroup()->button(1)->click();
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->resultImage().size(), QSize(20, 10));
    QVERIFY(page->applyButton()->isEnabled());
    // Opening the page again starts without a compare image, on the original.
    page->deactivate();
    QVERIFY(page->compareImage().isNull());
    // The same page object is reused, so this checks that deactivating cleared its state.
    page->activate();
    QTRY_VERIFY(page->typeGroup()->button(0)->isChecked());
    QCOMPARE(page->dropButton()->text(), QStringLiteral("Drop here."));
    QVERIFY(pageSettled(page.get()));
    page->typeGroup()->button(2)->click();
    QVERIFY(pageSettled(page.get()));
    // If the 20 x 10 picture had survived, this difference would be null; getting the photo back
    // shows it was forgotten.
    QCOMPARE(page->resultImage(), source);
    page->deactivate();
}

// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file rather than in a header.
QTEST_MAIN(TestCompareImage)
#include "tst_compareimage.moc"
