// The Collage page: drops, pastes and double clicks into regions, region controls, the navigator,
// printing placement, sharing, saving and the object insert menu.
#include "CollageTestSupport.h"
#include "TestSupport.h"

#include "common/shell/AppLog.h"
#include "common/pickers/CoGradientData.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoToastWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/ZoomNavigation.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/film/EditorFilmCurveWidget.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "tools/collage/CollageBottomFrame.h"
#include "tools/collage/CollageControlFrame.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollagePropFrame.h"
#include "tools/batch/ToolTabPage.h"
#include "tools/collage/CollageRegionControlFrame.h"
#include "tools/collage/CollageRubberBand.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateImageFilter.h"
#include "tools/collage/CollageTemplateListFrame.h"
#include "tools/collage/CollageWidget.h"
#include "CaptionCheck.h"
#include "common/shell/CoLanguage.h"
#include "tools/tabs/PrintAction.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QApplication>
#include <QButtonGroup>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace CollageTest;

namespace {

// The same switch is given to runScreenshotChild() in screenshot() and to
// mainWithScreenshotChild() in main(), so the process the test starts is recognised as the child
// and goes to runChild().
const char* const ChildSwitch = "--under-xvfb";

// The test colours lie far apart: any two of them differ by 180 or more in at least one channel,
// against the tolerance of 6 that near() allows by default. A photo in the wrong region therefore
// fails its check. Keep that distance when adding a colour.
const QColor Red(220, 30, 30);
const QColor Green(30, 200, 40);
const QColor Blue(30, 40, 220);
const QColor Yellow(230, 220, 20);

// n square regions in a row, each 100 template units wide.
QByteArray strip(int n)
{
    // For n = 2 the text gives a size of 200,100 and node pairs at x = 0, 100 and 200, top node
    // first, so node 2i is the top and 2i + 1 the bottom at x = 100i. Region 1 is then 2,4,5,3:
    // round its square from the top left corner. There is one node pair more than there are
    // regions, because neighbours share an edge.
    QByteArray text = QStringLiteral("size=%1,100\n").arg(n * 100).toUtf8();
    for (int i = 0; i <= n; ++i)
        text += QStringLiteral("node=%1,0:\nnode=%1,100:\n").arg(i * 100).toUtf8();
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("region=%1,%2,%3,%4\n").arg(2 * i).arg(2 * i + 2).arg(2 * i + 3).arg(2 * i + 1).toUtf8();
    return text;
}

QString writePhoto(const QString& folder, const QString& name, const QColor& colour, const QSize& size = {120, 90})
{
    // PNG keeps the fill colour exactly, which the pixel checks rely on. The result is an empty
    // string when the file cannot be written. A photo of the same name from an earlier test is
    // overwritten.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

QMimeData* urlData(const QStringList& paths)
{
    // The caller owns the returned data; the tests hold it in a unique_ptr, since neither a sent
    // event nor a paste takes it over.
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// The colour a region's photo was filled with, or an invalid colour for an empty region.
QColor regionPhoto(CollageWidget& page, int region)
{
    // The work image is read, not the photo as loaded, so the result of a filter run shows here. A
    // region number past the template gives a null region and so an invalid colour, the same
    // answer as for an empty region. The centre pixel is taken to stay clear of the edges.
    const CollageTemplateRegion* r = page.item()->collageTemplate()->region(region);
    return r && r->holder.hasPhoto() ? r->holder.workImage().pixelColor(r->holder.workImage().rect().center())
                                     : QColor();
}

bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    // Each channel is compared on its own and alpha is left out. The invalid colour of an empty
    // region reads as 0,0,0, so it fails against the test colours above but would match a nearly
    // black photo.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The scene point at the centre of a region.
QPointF regionCentre(CollageWidget& page, int region)
{
    // The outline is in the item's own coordinates, hence the mapping to the scene. The region
    // must exist: its pointer is used without a test, unlike in regionPhoto().
    const CollageTemplateRegion* r = page.item()->collageTemplate()->region(region);
    return page.item()->mapToScene(r->outline().boundingRect().center());
}

QPoint viewportPoint(CollageWidget& page, const QPointF& scenePoint)
{
    // The answer holds for the present zoom and scroll position and is rounded to whole pixels, so
    // work it out anew after a zoom or a resize.
    return page.graphicsView()->mapFromScene(scenePoint);
}

// Plays a drop in the order Qt delivers it, enter first and then drop, on the viewport, which is
// the widget that receives mouse and drag events in a scroll area. sendEvent() returns after the
// handlers have run, so only the decoding is left to wait for. The result of that wait is not
// passed on: if it times out, the caller's colour checks fail.
void sendDrop(CollageWidget& page, QMimeData* mime, const QPoint& pos)
{
    QWidget* viewport = page.graphicsView()->viewport();
    QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // Dropped photos are decoded off the GUI thread.
    QTest::qWaitFor([&] { return !page.item()->isLoadingPhotos(); }, 10000);
}

// A page with a five-region strip at 500 x 100 pixels, shown and created.
struct Page {
    // strip5 keeps its name for any region count: Page(folder, 2) holds a strip of two regions in
    // it.
    CollageWidget page;
    CollageTemplate strip5;

    // With spacing and margin at 0 and a canvas of 100 pixels per region, region i covers x from
    // 100i to 100i + 100 and has its centre at (100i + 50, 50). Many tests have such positions
    // written in as plain numbers, so a change to these settings breaks them.
    explicit Page(const QString& folder, int regions = 5)
    {
        readText(&strip5, folder, strip(regions), QStringLiteral("strip%1.cgt").arg(regions));
        page.resize(1000, 700);
        page.item()->setSpacing(0, QStringLiteral("px"));
        page.item()->setMargin(0, QStringLiteral("px"));
        page.item()->setTemplate(&strip5, false);
        page.item()->setCanvasSize(QSize(regions * 100, 100));
        page.show();
        page.created();
    }
};


// One film layer run the way the region filter runs it: on the filter controller thread.
QImage runFilm(const QImage& image, const QVariantMap& layer)
{
    // This result is the yardstick the region filter is measured against, so it starts from the
    // plain image and the layer alone, without the page. The spy is connected before process() so
    // that the end of the run cannot be missed. After 20 seconds without a result a null image
    // comes back, which the callers' comparisons then reject.
    FilterFilmWorker worker;
    FilterProcessor processor;
    QSignalSpy done(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, image, ActionProperty(QStringLiteral("Film"), layer), 0, 0, 100);
    if (!done.wait(20000))
        return QImage();
    return done.first().at(0).value<QImage>();
}

// Opens the film panel from the region controls of region 0 and picks "@Cinema" in it.
EditorFilmPanel* openFilmWithCinema(CollageWidget& page)
{
    // Region 0 must hold a photo by now; both callers load one first. Each step that does not come
    // about returns null, so the caller has a single QVERIFY(panel) to make.
    CollageRegionControlFrame* controls = page.regionControlFrame();
    controls->showControl(0);
    if (!controls->isVisible())
        return nullptr;
    controls->filmButton()->click();
    EditorFilmPanel* panel = nullptr;
    // The panel is fetched again on each pass because it may not exist until the click has been
    // worked off. Waiting for the first preview as well makes sure that the look is picked in a
    // panel that has finished opening.
    if (!QTest::qWaitFor([&]() {
            panel = controls->filmPanel();
            return panel && panel->isVisible() && panel->isReady() && !panel->resultPreview().isNull();
        }, 20000))
        return nullptr;
    auto* looks = qobject_cast<EditorFilmCurveWidget*>(panel->controls()->currentWidget());
    if (!looks)
        return nullptr;
    // The look is picked without a mouse: the list's signal is emitted from outside, and the same
    // entry is then made the current one in the list.
    emit looks->listWidget()->fileSelected(QStringLiteral("@Cinema"), false);
    looks->listWidget()->setCurrentFilePath(QStringLiteral("@Cinema"));
    // The title of entry 1 is taken as that of "@Cinema". If the order of the looks changes, this
    // wait runs out and the helper returns null. The wait for the list to be idle keeps a preview
    // still being worked out from overlapping with what the caller does next.
    if (!QTest::qWaitFor([&]() { return panel->filterName() == looks->entries()[1]->title && !looks->isBusy(); },
                         20000))
        return nullptr;
    return panel;
}

} // namespace

// Qt Test runs these slots in the order they are declared, and a slot ending in _data supplies the
// rows for the test it is named after. The tests share one temporary folder but build their own
// page, and init() clears the settings and the clipboard before each test and each row, so apart
// from files on disk nothing is handed from one test to the next.
class TestCollagePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void dropOnRegionFillsItAndTheFollowingEmptyOnes();
    void dropOutsideFillsEmptyRegionsFromTheFirst();
    void pasteAndDoubleClickFillEmptyRegionsFromTheFirst();
    void dropsWithNothingUsableChangeNothing();
    void renderAfterTheWaitHasEveryPhoto();
    void loneProjectFileGoesTheProjectWay();
    void projectFileBesidePhotoGoesThePhotoWay();
    void unusableProjectShowsFailedToLoad_data();
    void unusableProjectShowsFailedToLoad();
    void escapeClosesTheRegionControls();
    void clickingARegionTwiceOpensThenClosesItsControls_data();
    void clickingARegionTwiceOpensThenClosesItsControls();
    void colourFilterChangesTheRegionPhoto();
    void toneSettingsChangeTheRegionPhoto_data();
    void toneSettingsChangeTheRegionPhoto();
    void acceptedFilmIsStoredAndShown();
    void cancelledFilmChangesNothing();
    void filmMaskBlendsWithTheStepInput_data();
    void filmMaskBlendsWithTheStepInput();
    void runForAVanishedRegionStillFinishes();
    void progressRunsOnceOverTheWholeChain();
    void pageClosedMidRunWaitsForTheStep();
    void navigatorShowsOnlyWhenSceneIsNotAllVisible();
    void navigatorNeverShowsObjects();
    void fitZoomIsKeptOnResizeElseTheZoom();
    void canvasSizeChangeRefitsAFittedView();

    void printPlacement_data();
    void printPlacement();
    void printPaintsTheCollageIntoThePage();
    void noPrinterIsReported();
    void printRunPaintsOnItsThreadAndFinishes();

    void shareImageIsTheOpenRegionElseTheCollage();

    void proposedNameFollowsTheFormat_data();
    void proposedNameFollowsTheFormat();
    void saveRoundTrip();
    void failedSaveKeepsTheOlderFileAndTheSettings();
    void exportOfACanvasPastTheDecodeLimitSaysWhy();
    void projectRoundTrip_data();
    void projectRoundTrip();
    void projectOfLargePhotosSavesOffTheGuiThreadWithProgress();
    void projectOverTheMemoryBudgetIsRefused();
    void projectOfLargePhotosReopensWhole();
    void projectValuesAreHeldToTheControls_data();
    void projectValuesAreHeldToTheControls();
    void projectWithoutUsableSizeKeepsTheCanvas_data();
    void projectWithoutUsableSizeKeepsTheCanvas();
    void truncatedProjectChangesNothing();
    void failedProjectSaveKeepsTheOlderProject();
    void quitQuestion_data();
    void quitQuestion();
    void openProjectAsksAsClosingDoes_data();
    void openProjectAsksAsClosingDoes();

    void indexButtonsFollowTheTemplateGroups();
    void pressOnATemplateCellLaysItKeepingPhotos();
    void insertMenuOffersTheFiveEntries();
    void clipboardEntryFollowsTheClipboard();
    void clipboardImageBecomesAnImageObject();
    void unmakeableObjectListGivesAToast();
    void objectDialogHidesWithThePage();

    void screenshot();
    // Last: it loads the English texts, which the tests above read as keys.
    void captionsTranslated();

private:
    // Shared by all tests and removed with the test object. Names such as r.png are written again
    // and again, at times in another size, so a test writes its own photos before it loads them
    // and does not count on files left by an earlier one.
    QTemporaryDir m_dir;
};

void TestCollagePage::initTestCase()
{
    // Test mode sends the standard paths to separate test locations, so the settings written below
    // do not land among the user's own. It has to be on before anything looks such a path up. When
    // a check in this function fails, Qt Test runs none of the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY2(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"), qPrintable(logText()));
}

void TestCollagePage::init()
{
    // Runs before each test and each data row. The tests of proposed names need a store without a
    // save format, and the clipboard entry's test needs an empty clipboard to find the entry
    // disabled.
    CoConfigStore::reset();
    QGuiApplication::clipboard()->clear();
}

// ---- photos in ----

void TestCollagePage::dropOnRegionFillsItAndTheFollowingEmptyOnes()
{
    // Three photos dropped on region 2 of five take regions 2, 3 and 4 in the order of the list.
    // Regions 0 and 1 are empty too and must stay so: the filling goes forward from the region
    // under the pointer.
    Page p(m_dir.path());
    const QStringList photos = {writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "g.png", Green),
                                writePhoto(m_dir.path(), "b.png", Blue)};
    std::unique_ptr<QMimeData> mime(urlData(photos));
    sendDrop(p.page, mime.get(), viewportPoint(p.page, regionCentre(p.page, 2)));
    QVERIFY(!regionPhoto(p.page, 0).isValid());
    QVERIFY(!regionPhoto(p.page, 1).isValid());
    QVERIFY(near(regionPhoto(p.page, 2), Red));
    QVERIFY(near(regionPhoto(p.page, 3), Green));
    QVERIFY(near(regionPhoto(p.page, 4), Blue));
}

void TestCollagePage::dropOutsideFillsEmptyRegionsFromTheFirst()
{
    Page p(m_dir.path());
    // Region 0 gets any picture at all, so that the first empty region is 1. The picture is left
    // unfilled because its colour is not looked at.
    p.page.item()->setPhotoAt(0, QImage(QSize(10, 10), QImage::Format_RGB32));
    const QStringList photos = {writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "g.png", Green)};
    std::unique_ptr<QMimeData> mime(urlData(photos));
    // The point lies 10 units beyond the bottom right corner, off the collage but inside the
    // border of 20 units the scene keeps round it, as canvasSizeChangeRefitsAFittedView() shows.
    // The check for -1 makes sure that the drop takes the way for no region.
    const QPointF outside = p.page.item()->mapToScene(p.page.item()->boundingRect().bottomRight() + QPointF(10, 10));
    QCOMPARE(p.page.item()->regionAt(outside), -1);
    sendDrop(p.page, mime.get(), viewportPoint(p.page, outside));
    QVERIFY(near(regionPhoto(p.page, 1), Red));
    QVERIFY(near(regionPhoto(p.page, 2), Green));
    QVERIFY(!regionPhoto(p.page, 3).isValid());
}

void TestCollagePage::pasteAndDoubleClickFillEmptyRegionsFromTheFirst()
{
    // Three ways in, a double click in the explorer, pasted files and a pasted picture, fill
    // regions 0, 1 and 2 in turn. Each load is waited out before the next one starts, so the order
    // cannot depend on how long a photo takes to decode.
    Page p(m_dir.path());
    p.page.explorerImageDoubleClicked(writePhoto(m_dir.path(), "y.png", Yellow));
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    QVERIFY(near(regionPhoto(p.page, 0), Yellow));

    std::unique_ptr<QMimeData> files(urlData({writePhoto(m_dir.path(), "g.png", Green)}));
    p.page.pasteMimeData(files.get());
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    QVERIFY(near(regionPhoto(p.page, 1), Green));

    // A pasted picture without a file.
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(Blue);
    // The data can live on the stack because pasteMimeData() leaves it with the caller, as it does
    // with the file list above.
    QMimeData image;
    image.setImageData(picture);
    p.page.pasteMimeData(&image);
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    QVERIFY(near(regionPhoto(p.page, 2), Blue));
    QVERIFY(!regionPhoto(p.page, 3).isValid());
}

void TestCollagePage::dropsWithNothingUsableChangeNothing()
{
    // Two regions keep the second half short: two photos fill the page, and b.png then finds no
    // empty region. The text drop before it lands on a region but carries neither a file nor a
    // picture.
    Page p(m_dir.path(), 2);
    QMimeData text;
    text.setText(QStringLiteral("no photo here"));
    sendDrop(p.page, &text, viewportPoint(p.page, regionCentre(p.page, 0)));
    QVERIFY(!regionPhoto(p.page, 0).isValid());
    // Every region filled: a further drop outside changes nothing.
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "g.png", Green)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    std::unique_ptr<QMimeData> more(urlData({writePhoto(m_dir.path(), "b.png", Blue)}));
    p.page.processMimeData(*more, QString());
    QVERIFY(near(regionPhoto(p.page, 0), Red));
    QVERIFY(near(regionPhoto(p.page, 1), Green));
}

void TestCollagePage::renderAfterTheWaitHasEveryPhoto()
{
    Page p(m_dir.path());
    // Each cell has its own colour, so the render shows both a photo that is missing and one that
    // is in the wrong cell.
    const QColor colours[] = {Red, Green, Blue, Yellow, QColor(200, 40, 200)};
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << writePhoto(m_dir.path(), QStringLiteral("w%1.png").arg(i), colours[i], QSize(600, 400));
    p.page.loadFiles(files);
    // What the close question and the benchmark wait on, with no event loop of the test's own.
    p.page.item()->waitForPhotos();
    const QImage rendered = p.page.controlFrame()->renderCollage();
    QCOMPARE(rendered.size(), QSize(500, 100));
    for (int i = 0; i < 5; ++i) {
        // Scene points become pixels of the render by taking off the top left corner of the
        // collage. The render has one pixel per scene unit, so the centre of region 3 is at (350,
        // 50) in the 500 x 100 picture.
        const QPoint at = (regionCentre(p.page, i) - p.page.item()->sceneBoundingRect().topLeft()).toPoint();
        QVERIFY2(near(rendered.pixelColor(at), colours[i]), qPrintable(QStringLiteral("cell %1").arg(i)));
    }
}

void TestCollagePage::loneProjectFileGoesTheProjectWay()
{
    Page p(m_dir.path());
    const QString project = m_dir.filePath("broken.dmxcol");
    {
        // The block closes the file, and with that writes it out, before the drop makes the page
        // read it. The other tests that write a file by hand use the same block.
        QFile f(project);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a project container");
    }
    QString text;
    // The start value tells a box with an empty title, which is what the test wants, from no box
    // at all.
    QString title = QStringLiteral("unset");
    // The timer answers boxes only while it is held, so keep the returned pointer in a variable.
    // The strings the lambda fills are declared before it, so they outlive it.
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            text = box->text();
            title = box->windowTitle();
            box->accept();
            return false;
        }
        return true;
    });
    std::unique_ptr<QMimeData> mime(urlData({project}));
    sendDrop(p.page, mime.get(), viewportPoint(p.page, regionCentre(p.page, 0)));
    // The project is read after the drop has returned, so the box comes up later, from the event
    // loop. Its text may go on with a reason after the message, hence startsWith() below.
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 10000);
    QVERIFY2(text.startsWith(QCoreApplication::translate("CollageWidget", "msg/failedtoload")), qPrintable(text));
    QVERIFY(title.isEmpty());
    QVERIFY(!regionPhoto(p.page, 0).isValid());
    QTRY_VERIFY(!p.page.isWaiting());
}

void TestCollagePage::projectFileBesidePhotoGoesThePhotoWay()
{
    Page p(m_dir.path());
    const QString project = m_dir.filePath("beside.dmxcol");
    {
        QFile f(project);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a photo");
    }
    // Any modal at all sets the flag. It is closed at once, so a box that should not have come
    // makes the test fail instead of hanging it.
    bool boxShown = false;
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        boxShown = true;
        w->close();
        return false;
    });
    std::unique_ptr<QMimeData> mime(urlData({writePhoto(m_dir.path(), "r.png", Red), project}));
    sendDrop(p.page, mime.get(), viewportPoint(p.page, regionCentre(p.page, 0)));
    QVERIFY(near(regionPhoto(p.page, 0), Red));
    // Gives a box that was only queued by the drop the chance to come up before the flag is read.
    QCoreApplication::processEvents();
    QVERIFY(!boxShown);
}

void TestCollagePage::unusableProjectShowsFailedToLoad_data()
{
    // The number picks what the container holds: 0 a member with another name, 1 readable JSON
    // whose template has a plain number for its nodes, 2 JSON that breaks off in the middle.
    QTest::addColumn<int>("entry");
    QTest::newRow("a container without dmxcol.json") << 0;
    QTest::newRow("a dmxcol.json whose template the collage cannot take") << 1;
    QTest::newRow("a dmxcol.json that is not JSON") << 2;
}

void TestCollagePage::unusableProjectShowsFailedToLoad()
{
    QFETCH(int, entry);
    // The page starts with two regions and a red photo, so the checks at the end can tell that the
    // refused project has replaced neither the template nor the photo.
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    const QString project = m_dir.filePath(QStringLiteral("unusable%1.dmxcol").arg(entry));
    {
        ProjectWriter writer;
        // All three containers are written by the real ProjectWriter and are sound as containers.
        // The failure thus comes from what is in them, unlike in
        // loneProjectFileGoesTheProjectWay(), where the file is no container.
        if (entry == 1)
            writer.addJson(QStringLiteral("dmxcol.json"), {{QStringLiteral("template"), QVariantMap{{"nodes", 3}}}});
        else if (entry == 2)
            writer.addData(QStringLiteral("dmxcol.json"), QByteArrayLiteral("{\"template\": {\"_t\": \"map\", "));
        else
            writer.addJson(QStringLiteral("other.json"), {{QStringLiteral("x"), 1}});
        QString error;
        QVERIFY2(writer.writeFile(project, &error), qPrintable(error));
    }
    QString text;
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            text = box->text();
        w->close();
        return false;
    });
    std::unique_ptr<QMimeData> mime(urlData({project}));
    p.page.processMimeData(*mime, QString());
    // The read itself went well: the text is exactly the message, with nothing after it.
    QTRY_COMPARE_WITH_TIMEOUT(text, QCoreApplication::translate("CollageWidget", "msg/failedtoload"), 10000);
    QCOMPARE(p.page.item()->collageTemplate()->regions().size(), 2);
    QVERIFY(near(regionPhoto(p.page, 0), Red));
}

void TestCollagePage::escapeClosesTheRegionControls()
{
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    p.page.regionControlFrame()->showControl(0);
    QVERIFY(p.page.regionControlFrame()->isVisible());
    // The key goes to the canvas, not to the control frame, which is where the focus is after a
    // click into the picture.
    p.page.graphicsView()->setFocus();
    QTest::keyClick(p.page.graphicsView()->viewport(), Qt::Key_Escape);
    QTRY_VERIFY(!p.page.regionControlFrame()->isVisible());
}

// ---- region controls and navigator ----

void TestCollagePage::clickingARegionTwiceOpensThenClosesItsControls_data()
{
    QTest::addColumn<bool>("onHandle");
    QTest::newRow("off the centre") << false;
    // On the swap handle a click is a swap dropped back on its own region.
    QTest::newRow("on the swap handle") << true;
}

void TestCollagePage::clickingARegionTwiceOpensThenClosesItsControls()
{
    QFETCH(bool, onHandle);
    Page p(m_dir.path());
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "g.png", Green)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageRegionControlFrame* controls = p.page.regionControlFrame();
    QWidget* viewport = p.page.graphicsView()->viewport();
    CollageRubberBand_SwapHandleItem* handle = p.page.rubberBand()->swapHandle();
    // The pointer comes over the region before it is pressed, as a user's does; the handle then
    // shows at the region's centre.
    auto pointIn = [&](int region) {
        // 30 units left of and above the centre is the point (20, 20) of a 100 x 100 region: well
        // inside it, but away from the handle in the middle.
        QTest::mouseMove(viewport, viewportPoint(p.page, regionCentre(p.page, region) + QPointF(-30, -30)));
        if (!onHandle)
            return viewportPoint(p.page, regionCentre(p.page, region) + QPointF(-30, -30));
        // The handle's place can be asked for only after the move above, since it goes to the
        // region the pointer is over. The second move then brings the pointer onto it.
        const QPoint centre = viewportPoint(p.page, handle->scenePos());
        QTest::mouseMove(viewport, centre);
        return centre;
    };
    const QPoint first = pointIn(0);
    // Makes sure that the row tests what it says: the handle is under the pointer in one row and
    // not in the other. Otherwise both rows could take the same way unnoticed.
    QCOMPARE(handle->isVisible() && handle->isHovered(), onHandle);

    // One click must give one start and one finish, also on the handle, where it counts as a swap.
    // The photo check further down shows that a swap with itself leaves the region as it was.
    QSignalSpy started(p.page.rubberBand(), &CollageRubberBand::controlStarted);
    QSignalSpy finished(p.page.rubberBand(), &CollageRubberBand::controlFinished);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, first);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QTRY_VERIFY(controls->isVisible());
    QCOMPARE(controls->currentIndex(), 0);
    QCOMPARE(p.page.savedControlIndex(), -1);
    QVERIFY(near(regionPhoto(p.page, 0), Red));

    // A click on another region moves the controls there and keeps them open; they close when the
    // region they belong to is clicked again, and the current index is then -1.
    const QPoint second = pointIn(1);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, second);
    QTRY_COMPARE(controls->currentIndex(), 1);
    QVERIFY(controls->isVisible());

    if (onHandle)
        pointIn(1); // after a drop the handle waits for the pointer to move
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, second);
    QTRY_VERIFY(!controls->isVisible());
    QCOMPARE(controls->currentIndex(), -1);
    QVERIFY(near(regionPhoto(p.page, 0), Red));
    QVERIFY(near(regionPhoto(p.page, 1), Green));
}

void TestCollagePage::colourFilterChangesTheRegionPhoto()
{
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageRegionControlFrame* controls = p.page.regionControlFrame();
    controls->showControl(0);
    QComboBox* box = controls->colorFilterBox();
    // The count pins down the list, because the entries are chosen by their position below.
    QCOMPARE(box->count(), 6);
    QSignalSpy finished(p.page.imageFilter(), &CollageTemplateImageFilter::filterFinished);
    // The negative of Red (220, 30, 30) is (35, 225, 225), which is what the check after the run
    // expects.
    box->setCurrentIndex(5); // negative
    // Waits for exactly one finished run. The signal's first argument is the number of the region
    // that was filtered.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(finished.first().at(0).toInt(), 0);
    QVERIFY(near(regionPhoto(p.page, 0), QColor(255 - Red.red(), 255 - Red.green(), 255 - Red.blue())));
    QVERIFY(controls->resetButton()->isEnabled());

    // Reset runs the chain with nothing in it: the photo as loaded comes back at once.
    controls->resetButton()->click();
    QCOMPARE(finished.count(), 2);
    QVERIFY(near(regionPhoto(p.page, 0), Red));
}

void TestCollagePage::toneSettingsChangeTheRegionPhoto_data()
{
    // The button decides the direction, not the sign of the value: darken and brighten both take
    // 60. Temperature has one button for both directions, so cool is -100 and warm is 100.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lighter"); // 1 lighter, -1 darker, 0 only changed
    QTest::newRow("darken") << "darken" << 60 << -1;
    QTest::newRow("brighten") << "brighten" << 60 << 1;
    QTest::newRow("cool") << "temperature" << -100 << 0;
    QTest::newRow("warm") << "temperature" << 100 << 0;
}

void TestCollagePage::toneSettingsChangeTheRegionPhoto()
{
    QFETCH(QString, button);
    QFETCH(int, value);
    QFETCH(int, lighter);
    // A middle grey leaves room to get both lighter and darker, and any shift towards warm or cool
    // shows as a difference between its channels.
    const QColor grey(128, 128, 128);
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "grey.png", grey)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageRegionControlFrame* controls = p.page.regionControlFrame();
    controls->showControl(0);
    CoIconButton* tone = button == "darken"     ? controls->darkenButton()
                         : button == "brighten" ? controls->brightenButton()
                                                : controls->temperatureButton();
    QSignalSpy finished(p.page.imageFilter(), &CollageTemplateImageFilter::filterFinished);
    tone->click();
    QTRY_VERIFY(controls->popup()->isVisible());
    // setValue() moves the slider without a mouse, so the release is emitted by hand. Together the
    // two must give one filter run, not one for each.
    controls->popupSlider()->setValue(value);
    emit controls->popupSlider()->sliderReleased();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    const QColor shown = regionPhoto(p.page, 0);
    QVERIFY2(!near(shown, grey, 2), qPrintable(shown.name()));
    // value() is the largest of the three channels. For brighten both sides of the comparison are
    // true, for darken both are false; together with the check above, which demands a visible
    // change, that settles the direction.
    if (lighter != 0)
        QCOMPARE(shown.value() > grey.value(), lighter > 0);

    // Back to 0 the photo as loaded is shown again.
    if (button == "temperature") {
        // Temperature is taken back in its own popup, which has to be opened again first; the
        // other rows use the reset button of the whole frame. Either way one more run is reported,
        // which makes two.
        tone->click();
        QTRY_VERIFY(controls->popup()->isVisible());
        controls->popupResetButton()->click();
    } else {
        controls->resetButton()->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QVERIFY(near(regionPhoto(p.page, 0), grey, 1));
}

void TestCollagePage::acceptedFilmIsStoredAndShown()
{
    // The second photo is there to show that the film stays on region 0: it must still be green
    // when the film is on.
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "g.png", Green)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageRegionControlFrame* controls = p.page.regionControlFrame();
    const QString noFilm = QCoreApplication::translate("", "filter/film");
    QSignalSpy finished(p.page.imageFilter(), &CollageTemplateImageFilter::filterFinished);
    EditorFilmPanel* panel = openFilmWithCinema(p.page);
    QVERIFY(panel);
    // The panel works on the region's own photo.
    QVERIFY(near(controls->filmImageItem()->image().pixelColor(0, 0), Red));
    // Opening the panel and picking a look may already have caused runs, so the count is taken
    // here and the test waits for one more, not for a fixed number.
    const int runs = finished.count();
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), runs + 1, 20000);
    QTRY_VERIFY(!panel->isVisible());

    // An accepted film is kept twice. "Film" is the setting that is applied to the photo;
    // "FilmAccepted" remembers the choice for the next opening of the panel and outlives a reset,
    // as the end of this test checks.
    const CollageTemplateRegion* r = p.page.item()->collageTemplate()->region(0);
    const ActionProperty film = r->holder.filterSetting("Film").value<ActionProperty>();
    QCOMPARE(film.value("path").toString(), QStringLiteral("@Cinema"));
    QCOMPARE(r->holder.filterSetting("FilmAccepted").value<ActionProperty>().parameters(), film.parameters());
    QVERIFY(controls->filmButton()->text() != noFilm);
    QCOMPARE(controls->filmButton()->text(), film.text());
    // The same layer is run again on the photo as loaded and compared pixel by pixel. Both
    // pictures are converted to one format first, because QImage also compares the format when it
    // compares pictures.
    const QImage expected = runFilm(r->holder.image(), film.parameters());
    QVERIFY(!expected.isNull());
    QCOMPARE(r->holder.workImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QVERIFY(!near(regionPhoto(p.page, 0), Red, 4));
    QVERIFY(near(regionPhoto(p.page, 1), Green));

    // The panel reopens on the accepted film, over the photo without it.
    controls->filmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible() && panel->isReady(), 20000);
    QVERIFY(near(controls->filmImageItem()->image().pixelColor(0, 0), Red));
    QCOMPARE(panel->editedLayer().value("path").toString(), QStringLiteral("@Cinema"));
    // Closing the reopened panel without accepting must leave the film that was accepted before,
    // so the region still differs from plain red.
    panel->reject();
    QTRY_VERIFY(!panel->isVisible());
    QVERIFY(!near(regionPhoto(p.page, 0), Red, 4));

    // Reset takes the film off but keeps it to reopen on.
    controls->resetButton()->click();
    // There is no wait here: with the film gone no step is left to run, so the plain photo is back
    // as soon as the click returns.
    QVERIFY(near(regionPhoto(p.page, 0), Red));
    QCOMPARE(controls->filmButton()->text(), noFilm);
    QCOMPARE(r->holder.filterSetting("FilmAccepted").value<ActionProperty>().value("path").toString(),
             QStringLiteral("@Cinema"));
}

void TestCollagePage::cancelledFilmChangesNothing()
{
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageRegionControlFrame* controls = p.page.regionControlFrame();
    const QString noFilm = QCoreApplication::translate("", "filter/film");
    EditorFilmPanel* panel = openFilmWithCinema(p.page);
    QVERIFY(panel);
    // The spy is made after the panel is open, so it counts only what the cancelling sets off.
    // That must be nothing, even after the queued events have been handled.
    QSignalSpy finished(p.page.imageFilter(), &CollageTemplateImageFilter::filterFinished);
    panel->reject();
    QTRY_VERIFY(!panel->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    const CollageTemplateRegion* r = p.page.item()->collageTemplate()->region(0);
    // A null value means that the setting was never stored, which is more than a film without
    // effect: neither the film to apply nor the one to reopen on may be left behind.
    QVERIFY(r->holder.filterSetting("Film").isNull());
    QVERIFY(r->holder.filterSetting("FilmAccepted").isNull());
    QCOMPARE(controls->filmButton()->text(), noFilm);
    QVERIFY(near(regionPhoto(p.page, 0), Red));
}

void TestCollagePage::filmMaskBlendsWithTheStepInput_data()
{
    // The mask has the same alpha in each pixel, so only its two ends are tested: 255 must give
    // the full film and 0 the photo as it was before the film.
    QTest::addColumn<int>("maskAlpha");
    QTest::newRow("opaque mask keeps the film") << 255;
    QTest::newRow("clear mask gives the photo before the film") << 0;
}

void TestCollagePage::filmMaskBlendsWithTheStepInput()
{
    QFETCH(int, maskAlpha);
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageTemplateRegion* r = p.page.item()->collageTemplate()->region(0);
    const QVariantMap cinema = {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 1.0}};
    // The mask has the size of the photo as loaded and one byte of alpha for each pixel, so fill()
    // sets that alpha directly.
    QImage bitmap(r->holder.image().size(), QImage::Format_Alpha8);
    bitmap.fill(maskAlpha);
    QVariantMap layer = cinema;
    layer.insert("_mask", QVariantMap{{"mode", "brush"}, {"bitmapImage", bitmap}});
    r->holder.setFilterSetting("Film", QVariant::fromValue(ActionProperty("Film", layer)));
    QSignalSpy finished(p.page.imageFilter(), &CollageTemplateImageFilter::filterFinished);
    // The setting was put straight into the holder, past the controls, so nothing has started a
    // run yet and it is started here.
    p.page.imageFilter()->applyRegionFilter(0, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    const QImage filmed = runFilm(r->holder.image(), cinema);
    // The expected colour is the centre of the film without a mask, or plain red for the clear
    // mask. The check below makes sure that those two differ by more than 4; if they did not, the
    // final check with its tolerance of 2 could not tell the rows apart.
    const QColor expected = maskAlpha ? filmed.pixelColor(filmed.rect().center()) : Red;
    QVERIFY(!near(filmed.pixelColor(filmed.rect().center()), Red, 4));
    QVERIFY2(near(regionPhoto(p.page, 0), expected, 2), qPrintable(regionPhoto(p.page, 0).name()));
}

void TestCollagePage::runForAVanishedRegionStillFinishes()
{
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "g.png", Green)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageTemplateImageFilter* filter = p.page.imageFilter();
    CollageTemplateRegion* r = p.page.item()->collageTemplate()->region(1);
    // The filter action is stored as a plain QObject pointer. The cast fixes the type the QVariant
    // carries, which would otherwise be that of the action's own class.
    r->holder.setFilterSetting("Color", QVariant::fromValue(static_cast<QObject*>(filter->colorFilterActions().at(4))));
    QSignalSpy started(filter, &CollageTemplateImageFilter::filterStarted);
    QSignalSpy finished(filter, &CollageTemplateImageFilter::filterFinished);
    // Out of range: nothing runs, nothing is reported.
    filter->applyRegionFilter(7, false);
    // Region 7 is out of range in a strip of two. No start is reported, so nobody is left waiting
    // for a finish.
    QCOMPARE(started.count(), 0);

    filter->applyRegionFilter(1, false);
    QCOMPARE(started.count(), 1);
    // The canvas takes a one-region layout while the step runs.
    CollageTemplate one;
    readText(&one, m_dir.path(), strip(1), QStringLiteral("strip1.cgt"));
    // The layout changes before the event loop has run, so the result of the step cannot have come
    // back yet. Region 1 disappears with its green photo, while region 0 keeps the red one. The
    // pointer r belongs to the earlier layout and is not used from here on.
    p.page.item()->setTemplate(&one, true);
    // The finish is still reported, and under the old number 1, so each start has its finish even
    // though there is no region left to take the result.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(finished.first().at(0).toInt(), 1);
    QVERIFY(!p.page.item()->collageTemplate()->region(1));
    QVERIFY2(near(regionPhoto(p.page, 0), Red), qPrintable(regionPhoto(p.page, 0).name()));
}

void TestCollagePage::pageClosedMidRunWaitsForTheStep()
{
    // The page is held by pointer so that the test can destroy it at a moment of its choosing. The
    // large photo and the two steps set below give the run enough work to be still going at that
    // moment.
    auto p = std::make_unique<Page>(m_dir.path(), 2);
    p->page.loadFiles({writePhoto(m_dir.path(), "r.png", Red, QSize(1600, 1200))});
    QVERIFY(QTest::qWaitFor([&] { return !p->page.item()->isLoadingPhotos(); }, 10000));
    CollageTemplateImageFilter* filter = p->page.imageFilter();
    CollageTemplateRegion* r = p->page.item()->collageTemplate()->region(0);
    r->holder.setFilterSetting("Color", QVariant::fromValue(static_cast<QObject*>(filter->colorFilterActions().at(0))));
    r->holder.setFilterSetting("Deepen", 40);
    QSignalSpy started(filter, &CollageTemplateImageFilter::filterStarted);
    filter->applyRegionFilter(0, false);
    QCOMPARE(started.count(), 1);
    // Without a run in progress the rest would prove nothing. No event is handled between the
    // start and the reset, so the result cannot have been taken in before the page goes.
    QVERIFY(filter->isRunning());
    // The workers go only after the step on the filter threads has come back.
    p.reset();
}

void TestCollagePage::progressRunsOnceOverTheWholeChain()
{
    // Colour, deepen and film are all set, so the chain has three steps, and each of them has a
    // third of the bar.
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red, QSize(1600, 1200))});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    CollageTemplateImageFilter* filter = p.page.imageFilter();
    CollageTemplateRegion* r = p.page.item()->collageTemplate()->region(0);
    r->holder.setFilterSetting("Color", QVariant::fromValue(static_cast<QObject*>(filter->colorFilterActions().at(1))));
    r->holder.setFilterSetting("Deepen", 30);
    r->holder.setFilterSetting("Film", QVariant::fromValue(ActionProperty(
                                           "Film", {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 1.0}})));
    QSignalSpy progress(filter, &CollageTemplateImageFilter::filterProgressChanged);
    QSignalSpy finished(filter, &CollageTemplateImageFilter::filterFinished);
    filter->applyRegionFilter(0, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    // Progress is reported from the filter threads, so values may still be queued when the finish
    // arrives; this brings them in before the list is read.
    QCoreApplication::processEvents();
    QVERIFY(!progress.isEmpty());
    // Each step fills its third: the bar never runs back when the next step starts.
    int last = 0;
    for (const QList<QVariant>& args : progress) {
        const int value = args.at(0).toInt();
        QVERIFY2(value >= last && value <= 100, qPrintable(QString::number(value)));
        last = value;
    }
    // The first two steps can take the bar no further than 66, so a larger last value shows that
    // the third step reported its progress as well.
    QVERIFY2(last > 66, qPrintable(QString::number(last)));
}

void TestCollagePage::navigatorShowsOnlyWhenSceneIsNotAllVisible()
{
    Page p(m_dir.path());
    GraphicsView* view = p.page.graphicsView();
    QVERIFY(view->isSceneFullyVisible());
    QVERIFY(!p.page.navigator()->isVisible());
    // At four times the fitted zoom part of the scene is out of view. The navigator is checked
    // right after each change and without waiting, so it has to follow the zoom at once and not on
    // a later event.
    view->setZoom(view->zoom() * 4);
    QVERIFY(!view->isSceneFullyVisible());
    QVERIFY(p.page.navigator()->isVisible());
    view->setZoom(view->zoom() / 4);
    QVERIFY(!p.page.navigator()->isVisible());
}

void TestCollagePage::navigatorNeverShowsObjects()
{
    Page p(m_dir.path());
    // The navigator's picture is refreshed by hand before each of the two readings, so that both
    // are up to date and an old picture cannot make them equal.
    p.page.refreshNavigator();
    const QImage before = p.page.navigator()->image();
    QVERIFY(!before.isNull());
    // A black picture as large as the whole canvas: if objects were drawn into the navigator, it
    // could not go unseen.
    QImage picture(500, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QVERIFY(p.page.controlFrame()->objectDialog()->addImageObjectFromImage(picture));
    // Confirms that the object really is on the layer; otherwise two equal pictures would say
    // nothing.
    QCOMPARE(p.page.objectLayer()->objectItems(true).size(), 1);
    p.page.refreshNavigator();
    QCOMPARE(p.page.navigator()->image(), before);
}

void TestCollagePage::fitZoomIsKeptOnResizeElseTheZoom()
{
    Page p(m_dir.path());
    GraphicsView* view = p.page.graphicsView();
    const double fitted = view->zoom();
    QCOMPARE(fitted, p.page.bottomFrame()->fitZoom());
    // At fit zoom a smaller window refits.
    p.page.resize(600, 500);
    QTRY_VERIFY(view->zoom() < fitted);
    QCOMPARE(view->zoom(), p.page.bottomFrame()->fitZoom());
    // Zoomed in, a larger window recomputes the limits and keeps the zoom.
    const double fitBefore = p.page.bottomFrame()->fitZoom();
    view->setZoom(fitBefore * 2);
    const double zoomed = view->zoom();
    p.page.resize(900, 650);
    // The growth of the fit zoom is the sign that the resize has been handled. Only then does the
    // unchanged zoom mean anything, since before that it would be equal in any case.
    QTRY_VERIFY(p.page.bottomFrame()->fitZoom() > fitBefore);
    QCOMPARE(view->zoom(), zoomed);
}

void TestCollagePage::canvasSizeChangeRefitsAFittedView()
{
    Page p(m_dir.path());
    GraphicsView* view = p.page.graphicsView();
    const double fitted = view->zoom();
    // The canvas doubles from 500 x 100 to 1000 x 200, so the zoom that shows all of it must get
    // smaller.
    p.page.item()->setCanvasSize(QSize(1000, 200));
    QCOMPARE(view->zoom(), p.page.bottomFrame()->fitZoom());
    QVERIFY(view->zoom() < fitted);
    // The scene keeps a border of 20 units round the collage, and the object layer covers exactly
    // the collage. Both must follow the new size.
    QCOMPARE(view->sceneRect(), p.page.item()->boundingRect().adjusted(-20, -20, 20, 20));
    QCOMPARE(p.page.objectLayer()->imageRect(), p.page.item()->boundingRect());
    // Zoomed in, a new size keeps the zoom.
    view->setZoom(view->zoom() * 3);
    const double zoomed = view->zoom();
    p.page.item()->setCanvasSize(QSize(800, 200));
    QCOMPARE(view->zoom(), zoomed);
}

// ---- printing ----

void TestCollagePage::printPlacement_data()
{
    // The column "image" is the size the collage is rendered at and "placed" the place it takes on
    // the page.
    QTest::addColumn<QRect>("page");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("placed");
    // Rendered size and place differ in this row alone: the collage is rendered at 6666, two
    // thirds of 10000 with the fraction cut off, but still covers 10000 units of the page. Its
    // left edge is (30000 - 10000) / 2 = 10000.
    QTest::newRow("a wide page beyond the limit is reduced, the square collage fills its height")
        << QRect(0, 0, 30000, 10000) << QSize(800, 800) << QSize(6666, 6666) << QRect(10000, 0, 10000, 10000);
    QTest::newRow("a page within the limit takes the collage at its fitted size, centred")
        << QRect(0, 0, 2000, 1000) << QSize(800, 800) << QSize(1000, 1000) << QRect(500, 0, 1000, 1000);
    QTest::newRow("the page's offset moves the collage with it")
        << QRect(100, 50, 2000, 1000) << QSize(800, 400) << QSize(2000, 1000) << QRect(100, 50, 2000, 1000);
    // The top edge is (3001 - 1000) / 2 = 1000 and the left one (1001 - 1000) / 2 = 0, both cut
    // off to whole numbers.
    QTest::newRow("a tall page truncates the print size and centres with integer halving")
        << QRect(0, 0, 1001, 3001) << QSize(500, 500) << QSize(1000, 1000) << QRect(0, 1000, 1000, 1000);
}

void TestCollagePage::printPlacement()
{
    QFETCH(QRect, page);
    QFETCH(QSize, canvas);
    QFETCH(QSize, image);
    QFETCH(QRect, placed);
    Page p(m_dir.path(), 1);
    p.page.item()->setCanvasSize(canvas);
    // Rendering and placing happen here, without a printer: the page rectangle is simply handed
    // in. finishPrint() lets go of the rendered picture, which is why it is null at the end.
    p.page.preparePrint(300, page);
    QCOMPARE(p.page.printImage().size(), image);
    QCOMPARE(p.page.printRect(), placed);
    p.page.finishPrint();
    QVERIFY(p.page.printImage().isNull());
}

void TestCollagePage::printPaintsTheCollageIntoThePage()
{
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "b.png", Blue)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    QCOMPARE(p.page.pageCount(nullptr), 1);
    // A 400 x 400 page: the 200 x 100 collage is laid out at 400 x 200 and centred.
    p.page.preparePrint(300, QRect(0, 0, 400, 400));
    QCOMPARE(p.page.printRect(), QRect(0, 100, 400, 200));
    QImage sheet(400, 400, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The painter ends with this block, so the drawing is complete before pixels are read from
        // the sheet.
        QPainter painter(&sheet);
        p.page.paintPage(&painter, 1);
        // The collage has a single page, so this asks for one past the end, which must leave the
        // sheet as it is.
        p.page.paintPage(&painter, 2);
    }
    p.page.finishPrint();
    // The collage covers y from 100 to 300. The first two points are the centres of its red and
    // blue halves; the last two lie in the bands of 100 pixels above and below it, which must stay
    // white.
    QVERIFY(near(sheet.pixelColor(100, 200), Red));
    QVERIFY(near(sheet.pixelColor(300, 200), Blue));
    QCOMPARE(sheet.pixelColor(200, 50), QColor(Qt::white));
    QCOMPARE(sheet.pixelColor(200, 350), QColor(Qt::white));
}

void TestCollagePage::noPrinterIsReported()
{
    if (!PrintAction::choosePrinter().isNull())
        QSKIP("a printer is installed here");
    Page p(m_dir.path(), 1);
    QString text;
    QString title;
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            text = box->text();
            title = box->windowTitle();
        }
        w->close();
        return false;
    });
    // The call returns after the box has been closed, so its text and title can be compared
    // directly.
    p.page.printCollage();
    QCOMPARE(text, QCoreApplication::translate("PrintAction", "print/noprinter"));
    QCOMPARE(title, QCoreApplication::translate("PrintAction", "error/error"));
    QVERIFY(p.page.printImage().isNull());
}

void TestCollagePage::printRunPaintsOnItsThreadAndFinishes()
{
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "b.png", Blue)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    // A PDF printer stands for the chosen one: the same run, written to a file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(72);
    const QString pdf = m_dir.filePath("collage.pdf");
    // A file left from an earlier run could pass the checks below, so it has to go first.
    QFile::remove(pdf);
    printer.setOutputFileName(pdf);
    // The call returns when the whole run is over: the rendered picture has been released and the
    // file can be read.
    QVERIFY(PrintAction::printPages(&p.page, &printer, &p.page));
    QVERIFY(p.page.printImage().isNull());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // One page holding one picture.
    QVERIFY(bytes.contains("/Count 1"));
    QVERIFY(bytes.contains("/Subtype /Image"));
}

// ---- sharing ----

void TestCollagePage::shareImageIsTheOpenRegionElseTheCollage()
{
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "b.png", Blue)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    // The string starts with other content to show that shareImage() replaces it; before the
    // second call it is empty, and the name must come out the same.
    QString name = QStringLiteral("old");
    IMG::Image whole = p.page.shareImage(&name);
    QCOMPARE(name, QStringLiteral("collage.png"));
    QCOMPARE(whole.image().size(), QSize(200, 100));
    QVERIFY(near(whole.image().pixelColor(50, 50), Red));
    QVERIFY(near(whole.image().pixelColor(150, 50), Blue));

    // Opening the controls of region 1 is what changes the answer: the same call now gives that
    // region alone, 100 x 100 and blue, in place of the 200 x 100 collage.
    p.page.regionControlFrame()->showControl(1);
    QVERIFY(p.page.regionControlFrame()->isVisible());
    name.clear();
    IMG::Image region = p.page.shareImage(&name);
    QCOMPARE(name, QStringLiteral("collage.png"));
    QCOMPARE(region.image().size(), QSize(100, 100));
    QVERIFY(near(region.image().pixelColor(50, 50), Blue));
}

// ---- saving ----

void TestCollagePage::proposedNameFollowsTheFormat_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("nothing stored proposes png") << QString() << "png" << "collage.png";
    QTest::newRow("jpeg proposes its first extension") << "jpeg" << "jpeg" << "collage.jpg";
    QTest::newRow("an unwritable format becomes png") << "nosuchformat" << "png" << "collage.png";
}

void TestCollagePage::proposedNameFollowsTheFormat()
{
    QFETCH(QString, stored);
    QFETCH(QString, format);
    QFETCH(QString, name);
    // An empty column means that the key is not written at all. init() has cleared the store, so
    // that row tests a first start.
    if (!stored.isEmpty())
        CoConfigStore::setValue(QStringLiteral("Collage/SaveFormat"), stored);
    QCOMPARE(CollageControlFrame::savedFormat(), format);
    QCOMPARE(CollageControlFrame::proposedFileName(CollageControlFrame::savedFormat()), name);
}

namespace {

// Answers the save dialog with target, then closes every later modal (the show-in-folder notice or
// the failure box), keeping what they said.
std::unique_ptr<QTimer> answerSave(const QString& target, QStringList* later)
{
    // The target is copied, but later is only pointed to, so the list has to live as long as the
    // returned timer. A window that is not a message box is noted by its class name; that is how
    // saveRoundTrip() recognises the show-in-folder notice.
    return TestSupport::answerModals([target, later](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            TestSupport::acceptFileDialog(dialog, target);
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w))
            later->append(box->text());
        else
            later->append(QString::fromLatin1(w->metaObject()->className()));
        w->close();
        return false;
    });
}

} // namespace

void TestCollagePage::saveRoundTrip()
{
    Page p(m_dir.path(), 3);
    // With a spacing of 20 the background shows between the regions, so the point (100, 50) on the
    // border of the first two must be yellow in the saved file.
    p.page.item()->setSpacing(20, QStringLiteral("px"));
    p.page.item()->setBackground(CoBrush(QColor(Yellow), QString(), 255));
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red), writePhoto(m_dir.path(), "b.png", Blue)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    QVERIFY(!regionPhoto(p.page, 2).isValid());
    // An object over the lower right corner of the empty third region.
    QImage sticker(20, 20, QImage::Format_RGB32);
    sticker.fill(Green);
    EditorObjectItem* object = p.page.controlFrame()->objectDialog()->addImageObjectFromImage(sticker);
    QVERIFY(object);
    const QPointF spot = p.page.item()->sceneBoundingRect().topLeft() + QPointF(270, 80);
    // Moves the object by the distance between its present centre and the wanted spot, both in the
    // scene. That way the test need not know where a new object is put.
    object->setPos(object->pos() + spot - object->mapToScene(object->rect().center()));
    const QString folder = m_dir.filePath("saved");
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath("collage.png");
    QStringList later;
    auto answer = answerSave(target, &later);
    p.page.saveCollage();
    // Exactly one window may follow the file dialog, the notice that the file is there. A failure
    // box would show up in this list with its text.
    QCOMPARE(later, QStringList{QStringLiteral("ShowInFinderDialog")});

    QImageReader reader(target);
    const QImage saved = reader.read();
    QVERIFY2(!saved.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(saved.size(), QSize(300, 100));
    // PNG stores the resolution in dots per metre as a whole number. 300 dots per inch are 11811
    // per metre, and 11811 * 0.0254 = 299.9994, which is why the value is rounded before it is
    // compared.
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), 300);
    QCOMPARE(qRound(saved.dotsPerMeterY() * 0.0254), 300);
    // Region centres, the gap between the first two and the empty third region.
    QVERIFY(near(saved.pixelColor(50, 50), Red));
    QVERIFY(near(saved.pixelColor(150, 50), Blue));
    QVERIFY(near(saved.pixelColor(100, 50), Yellow));
    QVERIFY(near(saved.pixelColor(250, 50), Yellow));
    QVERIFY(near(saved.pixelColor(270, 80), Green));
    QCOMPARE(CoConfigStore::value(QStringLiteral("Collage/SavePath")).toString(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(CoConfigStore::value(QStringLiteral("Collage/SaveFormat")).toString(), QStringLiteral("png"));
}

void TestCollagePage::failedSaveKeepsTheOlderFileAndTheSettings()
{
    Page p(m_dir.path(), 1);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    const QString folder = m_dir.filePath("failing");
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath("collage.png");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    // An immutable older file: the new bytes can be written beside it, but the rename over it
    // fails, as it would on a full or failing disk.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), target}) != 0)
        QSKIP("the file system cannot make a file immutable here");
    // Takes the flag off again however the test ends, also when a failed check returns early. With
    // the flag on, the temporary folder could not be removed.
    struct Unlock {
        QString path;
        ~Unlock() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); }
    } unlock{target};
    QStringList later;
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        // Answered from the event loop: the next question comes up while this one is answered,
        // and the answering timer does not run inside its own call.
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            QTimer::singleShot(0, dialog, [dialog, target] { TestSupport::acceptFileDialog(dialog, target); });
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // A box with a Yes button is the question whether to replace the file. It gets its yes
            // and is not noted; the texts of other boxes go to the list.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                QTimer::singleShot(0, yes, &QAbstractButton::click); // replace the existing file
                return true;
            }
            later.append(box->text());
        }
        w->close();
        return false;
    });
    p.page.controlFrame()->saveCollage();
    answer.reset();
    // The reason follows the words: the write, not the picture, failed.
    QCOMPARE(later, QStringList{ToolTabPage::failureText(
                        QCoreApplication::translate("CollageControlFrame", "msg/failedtosave"),
                        QCoreApplication::translate("FS", "error/cannotreplace")
                            .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(strerror(EPERM))))});
    QFile older(target);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older"));
    // Hidden files are listed too, so a part file left behind by the failed write would be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("collage.png")});
    // The folder and the format are kept although the write failed: they record what was chosen in
    // the dialog, not a success.
    QCOMPARE(CoConfigStore::value(QStringLiteral("Collage/SavePath")).toString(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(CoConfigStore::value(QStringLiteral("Collage/SaveFormat")).toString(), QStringLiteral("png"));
}

// A canvas larger than a picture the program opens (a project from before the size box was
// bounded) is not exported: the page says why before asking for a file, and writes nothing.
void TestCollagePage::exportOfACanvasPastTheDecodeLimitSaysWhy()
{
    Page p(m_dir.path(), 1);
    const QSize canvas(20000, 20000);
    // The item itself takes a canvas of 400 million pixels, as the next check confirms. The
    // refusal comes with the export.
    p.page.item()->setCanvasSize(canvas);
    QCOMPARE(p.page.item()->canvasSize(), canvas);
    const QString folder = m_dir.filePath("limit");
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath("collage.png");
    bool askedForFile = false;
    QStringList said;
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            askedForFile = true;
            // Should the dialog come up after all, it is accepted, so that the test goes on to
            // fail at its check instead of hanging.
            QTimer::singleShot(0, dialog, [dialog, target] { TestSupport::acceptFileDialog(dialog, target); });
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w))
            said.append(box->text());
        w->close();
        return false;
    });
    p.page.controlFrame()->saveCollage();
    answer.reset();
    QVERIFY(!askedForFile);
    QCOMPARE(said, QStringList{ToolTabPage::failureText(QCoreApplication::translate("CollageControlFrame", "msg/failedtosave"),
                                                        CollagePropFrame::canvasLimitText(canvas))});
    // Not even a hidden part file may be there, since the page has to refuse before it writes
    // anything.
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// ---- template list ----

void TestCollagePage::indexButtonsFollowTheTemplateGroups()
{
    // A bare widget and not Page, because Page lays its own strip on the canvas and this test is
    // about the template that the list itself puts there.
    CollageWidget page;
    page.resize(1000, 700);
    page.show();
    page.created();
    CollageControlFrame* frame = page.controlFrame();
    if (frame->listFrame()->items().isEmpty())
        QSKIP("the collage templates are not in the resource bundle");
    const QList<QAbstractButton*> buttons = frame->indexButtons()->buttons();
    // The nine buttons stand for the groups 2 to 10, so the button at position i belongs to group
    // i + 2. The click on position 1 further down therefore leads to group 3.
    QCOMPARE(buttons.size(), 9);
    QCOMPARE(qobject_cast<CoIconButton*>(buttons.first())->iconName(), QStringLiteral("collage_02"));
    QCOMPARE(qobject_cast<CoIconButton*>(buttons.last())->iconName(), QStringLiteral("collage_00"));
    QCOMPARE(buttons.last()->property("_group").toInt(), 10);
    // The list starts with its first template laid on the canvas and the first group checked.
    QCOMPARE(page.item()->collageTemplate()->name(), frame->listFrame()->items().first()->collageTemplate->name());
    QCOMPARE(frame->indexButtons()->checkedButton()->property("_group").toInt(), 2);

    // Scrolling by hand to the five-photo group checks its button without an animation.
    QScrollBar* bar = frame->scrollArea()->verticalScrollBar();
    const int top = frame->listFrame()->groupTop(QStringLiteral("5"));
    // The scroll bar gets its full range only once the list has been laid out. Set earlier, the
    // value would be cut to a smaller maximum and another group would be checked.
    QTRY_VERIFY(bar->maximum() >= top);
    bar->setValue(top);
    QCOMPARE(frame->indexButtons()->checkedButton()->property("_group").toInt(), 5);
    QCOMPARE(frame->scrollAnimation()->state(), QAbstractAnimation::Stopped);

    // A click on button 3 scrolls there.
    frame->indexButtons()->buttons().at(1)->click();
    QCOMPARE(frame->scrollAnimation()->state(), QAbstractAnimation::Running);
    // A group near the end of the list cannot be scrolled up to the top edge, so the bar stops at
    // its maximum; qMin() covers that case.
    QTRY_COMPARE(bar->value(), qMin(bar->maximum(), frame->listFrame()->groupTop(QStringLiteral("3"))));
    QCOMPARE(frame->indexButtons()->checkedButton()->property("_group").toInt(), 3);
}

void TestCollagePage::pressOnATemplateCellLaysItKeepingPhotos()
{
    CollageWidget page;
    page.resize(1000, 700);
    page.show();
    page.created();
    CollageTemplateListFrame* list = page.controlFrame()->listFrame();
    if (list->items().size() < 2)
        QSKIP("the collage templates are not in the resource bundle");
    page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !page.item()->isLoadingPhotos(); }, 10000));
    QVERIFY(near(regionPhoto(page, 0), Red));
    const CollageTemplateListItem* second = list->items().at(1);
    // The cell's rectangle is in the list's own coordinates and the click is sent straight to the
    // list, so the cell does not have to be scrolled into view.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, second->cellRect.center());
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(page.item()->collageTemplate()->name(), second->collageTemplate->name());
    QVERIFY(near(regionPhoto(page, 0), Red));
}

// ---- projects ----

namespace {

// A photo with a different colour in every corner, so a turn, a flip or a pan shows.
QString writeCornerPhoto(const QString& folder, const QString& name, const QColor& base)
{
    // The red channel follows x and the green one y, each wrapping at 256. From Red, pixel (100,
    // 50) becomes (64, 80, 30), since 220 + 100 - 256 = 64. The photo is narrower and lower than
    // 256, so no two pixels are equal.
    QImage image(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((base.red() + x) % 256, (base.green() + y) % 256, base.blue()));
    const QString path = QDir(folder).filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

CoBrush gradientBrush()
{
    CoGradientData gradient;
    gradient.setType(0);
    gradient.setDuoColor0(Red);
    gradient.setDuoColor1(Blue);
    gradient.setAngle(30);
    gradient.setEnabled(true);
    CoBrush brush;
    brush.setType(CoBrush::Gradient);
    brush.setGradient(gradient);
    // As a stored brush reads: an empty curve becomes the default one.
    CoBrush stored;
    // Writing the brush out and reading it back gives the form a reopened project has, so
    // projectRoundTrip() can compare the two as text.
    stored.fromString(brush.toString());
    return stored;
}

// A shown page on the first shipped template with three regions; -1 when there is none.
int layThreeRegionTemplate(CollageWidget& page)
{
    // The page is shown and created here, so a caller does not have to do it first. The returned
    // number is the template's place in the list; callers have to check it, since the bundle may
    // hold no such template.
    page.resize(1000, 700);
    page.show();
    page.created();
    CollageTemplateListFrame* list = page.controlFrame()->listFrame();
    for (int i = 0; i < list->items().size(); ++i) {
        if (list->items()[i]->collageTemplate->regions().size() == 3) {
            list->selectIndex(i);
            return i;
        }
    }
    return -1;
}

// Saves through the more menu's command with the file dialog answered; the texts of the message
// boxes that came up go to boxes.
bool saveProjectThroughTheMenu(CollageWidget& page, const QString& path, QStringList* boxes = nullptr)
{
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            // The dialog is accepted from the event loop and not inside this call, because
            // accepting it can bring up the question about replacing a file, and the answering
            // timer must be free to see that.
            QTimer::singleShot(0, dialog, [dialog, path] { TestSupport::acceptFileDialog(dialog, path); });
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                QTimer::singleShot(0, yes, &QAbstractButton::click);
                return true;
            }
            if (boxes)
                boxes->append(box->text());
        }
        w->close();
        return true;
    });
    page.bottomFrame()->saveProjectAction()->trigger();
    // The file dialog has been answered by the time trigger() returns. If a write was begun, its
    // writer is now a child of the page; the last one is taken because writers of earlier saves
    // may still be there.
    const QList<ProjectWriter*> writers = page.findChildren<ProjectWriter*>();
    if (writers.isEmpty())
        return false;
    // True means that the write has ended, not that it succeeded:
    // failedProjectSaveKeepsTheOlderProject() gets true and one box. The signal must not come
    // before this line, or the wait would run its full 20 seconds.
    QSignalSpy done(writers.last(), &ProjectWriter::finished);
    // The page's own slot runs first: any message box is answered by the time the spy sees it.
    return done.wait(20000);
}

// Opens a project and answers the box a failure shows; its text goes to box.
bool openProjectAndWait(CollageWidget& page, const QString& path, QString* box)
{
    // The string is touched only when a message box comes up, so hand in an empty one and take an
    // empty one afterwards as success.
    auto answer = TestSupport::answerModals([&](QWidget* w) {
        if (auto* b = qobject_cast<QMessageBox*>(w))
            *box = b->text();
        w->close();
        return true;
    });
    page.openProject(path);
    const QList<ProjectReader*> readers = page.findChildren<ProjectReader*>();
    if (readers.isEmpty())
        return false;
    QSignalSpy done(readers.last(), &ProjectReader::finished);
    // As with saving, true says that the reading has ended, whether well or badly. False means
    // that no reader was found or that it took longer than 20 seconds.
    return done.wait(20000);
}

// A fresh page, shown as the window shows it, opening the project; false when the open did not end.
bool showAndOpenProject(CollageWidget& page, const QString& path, QString* box)
{
    page.resize(1000, 700);
    page.show();
    page.created();
    return openProjectAndWait(page, path, box);
}

// The largest channel difference between two pictures of one size; changed counts the pixels
// that differ at all.
int largestDifference(const QImage& a, const QImage& b, int* changed)
{
    // Both pictures are brought to one 32-bit format so that whole pixels can be compared as
    // numbers. The second must be at least as large as the first, whose size drives the loops; the
    // caller compares the sizes beforehand.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    *changed = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (p[col] == q[col])
                continue;
            ++*changed;
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
        }
    }
    return worst;
}

bool writeProjectMap(const QString& path, const QVariantMap& map)
{
    // The container holds this one member and no pictures. The reason for a failure is dropped
    // here, so the caller learns only that it failed.
    ProjectWriter writer;
    writer.addJson(QStringLiteral("dmxcol.json"), map);
    QString error;
    return writer.writeFile(path, &error);
}

} // namespace

void TestCollagePage::projectRoundTrip_data()
{
    // The template has three regions, so fewer photos leave some of them empty, and those must
    // come back empty. The unit goes to the spacing alone; the margin stays in pixels in each row.
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("withText");
    QTest::newRow("three photos, percent, a text object") << 3 << "%" << true;
    QTest::newRow("three photos in pixels") << 3 << "px" << false;
    QTest::newRow("empty regions") << 1 << "%" << false;
    QTest::newRow("no photo, a text object") << 0 << "px" << true;
}

void TestCollagePage::projectRoundTrip()
{
    QFETCH(int, photos);
    QFETCH(QString, unit);
    QFETCH(bool, withText);

    CollageWidget saved;
    const int index = layThreeRegionTemplate(saved);
    QVERIFY2(index >= 0, "no three-region template in the resource bundle");
    CollageGraphicsItem* item = saved.item();
    item->setCanvasSize(QSize(1000, 800));
    item->setInnerRound(30);
    // 25 has to pass in both units. In pixels the limit is 5 percent of the shorter side, here 40
    // for a canvas 800 high.
    item->setSpacing(25, unit);
    item->setMargin(12, QStringLiteral("px"));
    item->setBackground(gradientBrush());
    const QColor bases[] = {Red, Green, Blue};
    QStringList files;
    for (int i = 0; i < photos; ++i)
        files << writeCornerPhoto(m_dir.path(), QStringLiteral("p%1.png").arg(i), bases[i]);
    if (!files.isEmpty())
        saved.loadFiles(files);
        QVERIFY(QTest::qWaitFor([&] { return !saved.item()->isLoadingPhotos(); }, 10000));
    // Zoom, angle, flip and pan are all changed, so a value that is not stored or is read into the
    // wrong place shows up in the comparison.
    for (int i = 0; i < photos; ++i) {
        item->setRegionZoom(i, 150);
        item->setRegionAngle(i, 90);
        item->flipRegionPhoto(i, true);
        item->panRegionPhoto(i, 6, -4);
    }
    // Brings running animations to their end, so that the project and the later comparison see
    // final values and not ones on their way.
    item->finishAnimations();
    if (withText)
        QVERIFY(saved.controlFrame()->objectDialog()->addTextObject());
    // The name is made from the two columns that differ between the rows, so that no row saves
    // over another's file and brings up the question about replacing it.
    const QString path = m_dir.filePath(QStringLiteral("round%1%2.dmxcol").arg(photos).arg(withText));
    QStringList boxes;
    QVERIFY(saveProjectThroughTheMenu(saved, path, &boxes));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
    QVERIFY(QFileInfo::exists(path));

    CollageWidget opened;
    QString box;
    QVERIFY(showAndOpenProject(opened, path, &box));
    QVERIFY2(box.isEmpty(), qPrintable(box));
    CollageGraphicsItem* back = opened.item();
    QCOMPARE(back->canvasSize(), QSize(1000, 800));
    QCOMPARE(back->innerRound(), 30);
    QCOMPARE(back->spacing(), 25);
    QCOMPARE(back->spacingUnit(), unit);
    QCOMPARE(back->margin(), 12);
    QCOMPARE(back->marginUnit(), QStringLiteral("px"));
    QCOMPARE(back->background().type(), int(CoBrush::Gradient));
    QCOMPARE(back->background().toString(), gradientBrush().toString());
    // The list must have found the same template again, not just laid one with equal regions.
    QCOMPARE(opened.controlFrame()->listFrame()->currentIndex(), index);
    QCOMPARE(back->collageTemplate()->name(), item->collageTemplate()->name());
    const QList<CollageTemplateRegion*>& a = item->collageTemplate()->regions();
    const QList<CollageTemplateRegion*>& b = back->collageTemplate()->regions();
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i) {
        const CollageTemplateImageHolder& x = a[i]->holder;
        const CollageTemplateImageHolder& y = b[i]->holder;
        QCOMPARE(y.hasPhoto(), i < photos);
        QCOMPARE(y.hasPhoto(), x.hasPhoto());
        if (!x.hasPhoto())
            continue;
        QCOMPARE(y.zoom(), 150);
        QCOMPARE(y.angle(), x.angle());
        QCOMPARE(y.flipX(), true);
        QCOMPARE(y.flipY(), x.flipY());
        // The project keeps reals to six significant digits.
        const auto close = [](double a, double b) { return std::abs(a - b) <= 1e-5 * std::max(1.0, std::abs(a)); };
        // Six digits turn 123.456789 into 123.457, a difference of 0.0002 where 0.0012 is allowed.
        // Below 1 the limit is a fixed 0.00001, so that values near zero are not held to a limit
        // that shrinks with them.
        const QRectF r = y.sourceRect(), q = x.sourceRect();
        QVERIFY2(close(r.x(), q.x()) && close(r.y(), q.y()) && close(r.width(), q.width())
                     && close(r.height(), q.height()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QVERIFY(close(y.sourceRectOffset().x(), x.sourceRectOffset().x()));
        QVERIFY(close(y.sourceRectOffset().y(), x.sourceRectOffset().y()));
        // The photo itself must come back without any loss, unlike the geometry. Both are brought
        // to RGB32 because the reader may choose another format for the same pixels.
        QCOMPARE(y.image().convertToFormat(QImage::Format_RGB32), x.image().convertToFormat(QImage::Format_RGB32));
    }
    QCOMPARE(opened.objectLayer()->allObjects().size(), withText ? 1 : 0);
    const QImage before = saved.controlFrame()->renderCollage();
    const QImage after = opened.controlFrame()->renderCollage();
    QVERIFY(!before.isNull());
    QCOMPARE(after.size(), before.size());
    // Six-digit reals may move a photo by a ten-thousandth of a pixel: an edge pixel's byte may
    // change by one or two, nothing more.
    int changed = 0;
    const int worst = largestDifference(before, after, &changed);
    // For a render of 1000 x 800 this allows 800 pixels out of 800,000 to differ at all, and those
    // by no more than 2 in a channel.
    QVERIFY2(worst <= 2 && changed <= before.width() * before.height() / 1000,
             qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(changed).arg(worst)));
}

// Camera photos are saved from MORE -> Save Project with the page's overlay counting up: the
// pictures are encoded and compressed on the writer's thread while the GUI thread runs, so the
// progress reaches the bar before the file is done, and the members stay PNG pictures.
void TestCollagePage::projectOfLargePhotosSavesOffTheGuiThreadWithProgress()
{
    CollageWidget saved;
    // Declared after the page, so it is destroyed first and leaves its parent by itself. The other
    // way round, the page would try to delete an object that lives on the stack.
    CoWaitingWidget waiting(&saved);
    saved.setWaitingWidget(&waiting);
    QVERIFY2(layThreeRegionTemplate(saved) >= 0, "no three-region template in the resource bundle");
    QStringList files;
    quint32 seed = 7;
    for (int i = 0; i < 3; ++i) {
        // Noise like a sensor's, which makes the archive's compression work as on a camera file.
        QImage photo(1200, 800, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                // A simple generator that wraps at 32 bits, with a fixed seed, so the photos are
                // the same in each run. The top five bits give n from 0 to 31: the first step from
                // 7 gives 3429651764 and n = 25. The term 80 * i in the red channel keeps the
                // three photos apart.
                seed = seed * 1103515245u + 12345u;
                const int n = int(seed >> 27);
                row[x] = qRgb((x / 5 + n + 80 * i) & 255, (y / 4 + n) & 255, ((x + y) / 9 + n) & 255);
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("camera%1.jpg").arg(i));
        QVERIFY(photo.save(path, "JPEG", 95));
        files << path;
    }
    saved.loadFiles(files);
    QVERIFY(QTest::qWaitFor([&] { return !saved.item()->isLoadingPhotos(); }, 10000));
    saved.item()->finishAnimations();
    auto* bar = waiting.findChild<QProgressBar*>();
    QVERIFY(bar);
    QList<int> shown;
    // Connected before the save starts, so that the list holds each value the bar shows on the
    // way.
    connect(bar, &QProgressBar::valueChanged, this, [&shown](int value) { shown << value; });

    const QString path = m_dir.filePath(QStringLiteral("camera.dmxcol"));
    QStringList boxes;
    QVERIFY(saveProjectThroughTheMenu(saved, path, &boxes));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
    QVERIFY(!saved.isWaiting());
    // Each picture's encoding and the archive's compression are reported on the way.
    const auto between = [&shown](int low, int high) {
        return std::count_if(shown.cbegin(), shown.cend(), [=](int v) { return v > low && v < high; });
    };
    QStringList seen;
    for (int v : qAsConst(shown))
        seen << QString::number(v);
    // Both ends are left out when counting: at least two values from 1 to 49, where the pictures
    // are encoded, and at least one from 50 to 99, where the archive is compressed. A save that
    // blocked the GUI thread would show no such values in between.
    QVERIFY2(between(0, 50) >= 2 && between(49, 100) >= 1, qPrintable("progress seen: " + seen.join(',')));

    ProjectReader reader;
    QString error;
    QVERIFY2(reader.readFile(path, &error), qPrintable(error));
    for (int i = 0; i < 3; ++i) {
        // The sources are JPEG files, so a member that starts with the PNG signature was encoded
        // by the save and not copied from the source.
        const QByteArray member = reader.entries().value(QStringLiteral("embed%1.png").arg(i));
        QVERIFY2(member.startsWith("\x89PNG\r\n\x1a\n"), qPrintable(QString::number(i)));
    }
    CollageWidget opened;
    QString box;
    QVERIFY(showAndOpenProject(opened, path, &box));
    QVERIFY2(box.isEmpty(), qPrintable(box));
    const QList<CollageTemplateRegion*>& a = saved.item()->collageTemplate()->regions();
    const QList<CollageTemplateRegion*>& b = opened.item()->collageTemplate()->regions();
    QCOMPARE(b.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(b[i]->holder.image().convertToFormat(QImage::Format_RGB32),
                 a[i]->holder.image().convertToFormat(QImage::Format_RGB32));
}

// What the collage page's save writes opens again whole: three flat 85 MP photos, 256 M pixels
// together, past what the reader once took of a project.
void TestCollagePage::projectOfLargePhotosReopensWhole()
{
    const QSize size(9800, 8700);
    const QColor colours[] = {Red, Blue, QColor(0, 160, 0)};
    const QString path = m_dir.filePath(QStringLiteral("large.dmxcol"));
    {
        // The first page is destroyed at the end of this block. One such photo takes about 340 MB
        // at four bytes a pixel, so the two pages should not hold their three at the same time.
        CollageWidget saved;
        QVERIFY2(layThreeRegionTemplate(saved) >= 0, "no three-region template in the resource bundle");
        QStringList files;
        for (int i = 0; i < 3; ++i)
            files << writePhoto(m_dir.path(), QStringLiteral("large%1.png").arg(i), colours[i], size);
        saved.loadFiles(files);
        QVERIFY(QTest::qWaitFor([&] { return !saved.item()->isLoadingPhotos(); }, 60000));
        saved.item()->finishAnimations();
        // With the source files gone, the project can be filled only from what the page holds, and
        // the reopened photos can come only from the project.
        for (const QString& file : qAsConst(files))
            QFile::remove(file);
        QStringList boxes;
        QVERIFY(saveProjectThroughTheMenu(saved, path, &boxes));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
    }
    CollageWidget opened;
    QString box;
    QVERIFY(showAndOpenProject(opened, path, &box));
    QVERIFY2(box.isEmpty(), qPrintable(box));
    const QList<CollageTemplateRegion*>& regions = opened.item()->collageTemplate()->regions();
    QCOMPARE(regions.size(), 3);
    QSet<QRgb> seen;
    for (int i = 0; i < 3; ++i) {
        const QImage photo = regions[i]->holder.image();
        QCOMPARE(photo.size(), size);
        // The last pixel is taken because it would be missing or wrong in a picture that was read
        // only in part. The alpha byte is set because QColor::rgb() gives opaque values.
        seen.insert(photo.pixel(size.width() - 1, size.height() - 1) | 0xff000000u);
    }
    // Compared as a set: all three colours must be there, and it does not matter which region has
    // which.
    QCOMPARE(seen, (QSet<QRgb>{Red.rgb(), Blue.rgb(), QColor(0, 160, 0).rgb()}));
}

// Hand-made values go through the controls' ranges.
// A collage whose members take the reader past its budget (sixteen flat 4096 x 4096 photos
// beside the document's own) is refused with the reader's code, not opened with cells left
// empty; the document alone opens.
void TestCollagePage::projectOverTheMemoryBudgetIsRefused()
{
    CollageWidget saved;
    QVERIFY2(layThreeRegionTemplate(saved) >= 0, "no three-region template in the resource bundle");
    saved.loadFiles({writePhoto(m_dir.path(), "budget.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !saved.item()->isLoadingPhotos(); }, 10000));
    saved.item()->finishAnimations();
    const QString path = m_dir.filePath(QStringLiteral("budget-base.dmxcol"));
    QVERIFY(saveProjectThroughTheMenu(saved, path));
    ProjectReader base;
    QString error;
    QVERIFY2(base.readFile(path, &error), qPrintable(error));
    // One palette entry and one index for each pixel make a picture of 16.8 million pixels that
    // compresses to almost nothing. Sixteen of them come to 268 million pixels.
    QImage flat(4096, 4096, QImage::Format_Indexed8);
    flat.setColor(0, qRgb(9, 9, 9));
    flat.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(flat.save(&buffer, "png"));
    ProjectWriter writer;
    // The members of the good project are copied as they are, so the sixteen added pictures are
    // the sole difference between the file that opens and the one that is refused.
    for (auto it = base.entries().constBegin(); it != base.entries().constEnd(); ++it)
        writer.addData(it.key(), it.value());
    for (int i = 0; i < 16; ++i)
        writer.addData(QStringLiteral("photo-%1.png").arg(i), png);
    const QString over = m_dir.filePath(QStringLiteral("budget-over.dmxcol"));
    QVERIFY2(writer.writeFile(over, &error), qPrintable(error));
    // The file is under 1 MB, so it is not its size on disk that leads to the refusal but what its
    // pictures need once they are decoded.
    QVERIFY(QFileInfo(over).size() < 1024 * 1024);

    CollageWidget opened;
    opened.resize(1000, 700);
    opened.show();
    opened.created();
    QVERIFY(layThreeRegionTemplate(opened) >= 0);
    // An unusual size, set before the attempt, shows that the refused project has not changed the
    // canvas. Opening the good one then does change it, to the size of the saved page.
    const QSize canvas(777, 555);
    opened.item()->setCanvasSize(canvas);
    QString box;
    QVERIFY(openProjectAndWait(opened, over, &box));
    QVERIFY2(box.startsWith(QCoreApplication::translate("CollageWidget", "msg/failedtoload")), qPrintable(box));
    QVERIFY2(box.contains(QStringLiteral("(Code: #2.27.21)")), qPrintable(box));
    QCOMPARE(opened.item()->canvasSize(), canvas);
    // openProjectAndWait() leaves the string alone when no box comes up, so the text of the first
    // attempt has to be cleared.
    box.clear();
    QVERIFY(openProjectAndWait(opened, path, &box));
    QVERIFY2(box.isEmpty(), qPrintable(box));
    QCOMPARE(opened.item()->canvasSize(), saved.item()->canvasSize());
}

void TestCollagePage::projectValuesAreHeldToTheControls_data()
{
    // The last two columns are the values expected after opening. The one a row does not deal with
    // stays at what the test sets beforehand: a round of 0 or a spacing of 10.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("round");
    QTest::addColumn<int>("spacing");
    QTest::newRow("round 250 opens as 100") << "round" << QVariant(250) << 100 << 10;
    QTest::newRow("round -300 opens as -100") << "round" << QVariant(-300) << -100 << 10;
    // 5 percent of the shorter side, 800.
    QTest::newRow("spacing 80 px opens as 40") << "spacing" << QVariant(80) << 0 << 40;
}

void TestCollagePage::projectValuesAreHeldToTheControls()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(int, round);
    QFETCH(int, spacing);
    CollageWidget page;
    QVERIFY(layThreeRegionTemplate(page) >= 0);
    page.item()->setCanvasSize(QSize(1000, 800));
    page.item()->setInnerRound(0);
    page.item()->setSpacing(10, QStringLiteral("px"));
    // Starting from the map the page itself would save keeps all the other entries valid, so the
    // replaced value is the only unusual one.
    QVariantMap map = page.controlFrame()->projectMap();
    map.insert(key, value);
    const QString path = m_dir.filePath(QStringLiteral("held-%1.dmxcol").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(writeProjectMap(path, map));
    QString box;
    QVERIFY(openProjectAndWait(page, path, &box));
    QVERIFY2(box.isEmpty(), qPrintable(box));
    QCOMPARE(page.item()->innerRound(), round);
    QCOMPARE(page.item()->spacing(), spacing);
    QCOMPARE(page.item()->spacingUnit(), QStringLiteral("px"));
}

void TestCollagePage::projectWithoutUsableSizeKeepsTheCanvas_data()
{
    QTest::addColumn<QVariant>("size");
    // An invalid QVariant stands for a project that has no size entry at all; the test then
    // removes the key instead of writing it.
    QTest::newRow("missing") << QVariant();
    QTest::newRow("zero") << QVariant(QSize(0, 0));
    QTest::newRow("negative") << QVariant(QSize(-600, 400));
    QTest::newRow("wider than the property frame offers") << QVariant(QSize(20001, 400));
    QTest::newRow("taller than the property frame offers") << QVariant(QSize(600, 50000));
}

void TestCollagePage::projectWithoutUsableSizeKeepsTheCanvas()
{
    QFETCH(QVariant, size);
    CollageWidget page;
    QVERIFY(layThreeRegionTemplate(page) >= 0);
    page.item()->setCanvasSize(QSize(600, 400));
    QVariantMap map = page.controlFrame()->projectMap();
    // Differs from what the page has, so it shows that the rest of the project was taken over
    // although its size was not.
    map.insert(QStringLiteral("round"), 40);
    if (size.isValid())
        map.insert(QStringLiteral("size"), size);
    else
        map.remove(QStringLiteral("size"));
    const QString path = m_dir.filePath(QStringLiteral("size-%1.dmxcol").arg(QString(QTest::currentDataTag()).replace(' ', '_')));
    QVERIFY(writeProjectMap(path, map));
    QString box;
    QVERIFY(openProjectAndWait(page, path, &box));
    // The rest of the project opens; the canvas and the stored default keep their size.
    QCOMPARE(page.item()->innerRound(), 40);
    QCOMPARE(page.item()->canvasSize(), QSize(600, 400));
    QCOMPARE(CoConfigStore::value(QStringLiteral("Collage/Width")).toInt(), 600);
    QCOMPARE(CoConfigStore::value(QStringLiteral("Collage/Height")).toInt(), 400);
    // A later collage starts from the kept default.
    CollageGraphicsItem later;
    QCOMPARE(later.canvasSize(), QSize(600, 400));
}

void TestCollagePage::truncatedProjectChangesNothing()
{
    CollageWidget saved;
    QVERIFY(layThreeRegionTemplate(saved) >= 0);
    saved.loadFiles({writeCornerPhoto(m_dir.path(), "t.png", Green)});
    QVERIFY(QTest::qWaitFor([&] { return !saved.item()->isLoadingPhotos(); }, 10000));
    const QString path = m_dir.filePath("whole.dmxcol");
    QVERIFY(saveProjectThroughTheMenu(saved, path));
    QFile whole(path);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = m_dir.filePath("cut.dmxcol");
    {
        QFile f(cut);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Half of a real project: the start of the file is right, but the rest of the container is
        // cut off.
        f.write(bytes.left(bytes.size() / 2));
    }
    // A different page with two regions and a red photo receives the broken file, so anything
    // taken over from the project, which has three regions and a green photo, would show.
    Page p(m_dir.path(), 2);
    p.page.loadFiles({writePhoto(m_dir.path(), "r.png", Red)});
    QVERIFY(QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000));
    QString box;
    QVERIFY(openProjectAndWait(p.page, cut, &box));
    QVERIFY2(box.startsWith(QCoreApplication::translate("CollageWidget", "msg/failedtoload")), qPrintable(box));
    QCOMPARE(p.page.item()->collageTemplate()->regions().size(), 2);
    QCOMPARE(p.page.item()->canvasSize(), QSize(200, 100));
    QVERIFY(near(regionPhoto(p.page, 0), Red));
}

// The writer's part file goes over the older project only once whole: a write that fails on
// the way leaves the older file as it was and says why.
void TestCollagePage::failedProjectSaveKeepsTheOlderProject()
{
    CollageWidget page;
    QVERIFY(layThreeRegionTemplate(page) >= 0);
    const QString path = m_dir.filePath("older.dmxcol");
    QVERIFY(saveProjectThroughTheMenu(page, path));
    QFile older(path);
    QVERIFY(older.open(QIODevice::ReadOnly));
    const QByteArray olderBytes = older.readAll();
    // Closed here so that it can be opened again at the end and read from its start.
    older.close();
    page.loadFiles({writeCornerPhoto(m_dir.path(), "big.png", Blue)});
    QVERIFY(QTest::qWaitFor([&] { return !page.item()->isLoadingPhotos(); }, 10000));
    QStringList boxes;
    {
        // The limit is 64 bytes above the size of the older project, which holds no photo. The new
        // one with a photo outgrows it, so the write breaks off on the way. The block ends the
        // limit before the older file is checked.
        TestSupport::FileSizeLimit limit(quint64(olderBytes.size()) + 64);
        QVERIFY(limit.isActive());
        QVERIFY(saveProjectThroughTheMenu(page, path, &boxes));
    }
    QCOMPARE(boxes.size(), 1);
    const QString failed = QCoreApplication::translate("CollageWidget", "msg/failedtosave");
    // A box longer than the bare message shows that a reason follows it.
    QVERIFY2(boxes.first().startsWith(failed) && boxes.first().size() > failed.size(), qPrintable(boxes.first()));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), olderBytes);
}

// Asked as the window ends: a collage with photos asks once; Yes saves it as a project first and
// lets the window go only once the file is written; Cancel, or a cancelled file dialog, keeps it.
void TestCollagePage::quitQuestion_data()
{
    // The answer column drives the whole test. An empty one also means that no photo is loaded, so
    // there is nothing to ask about.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("no photos: nothing asked") << QString() << true;
    QTest::newRow("save") << "save" << true;
    QTest::newRow("save, file dialog cancelled") << "save, cancelled" << false;
    QTest::newRow("no") << "no" << true;
    QTest::newRow("cancel") << "cancel" << false;
}

void TestCollagePage::quitQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, ends);
    CollageWidget page;
    QVERIFY(layThreeRegionTemplate(page) >= 0);
    // The load is not waited for, so the question is asked while the photo may still be decoding
    // and must count it nevertheless.
    if (!answer.isEmpty())
        page.loadFiles({writeCornerPhoto(m_dir.path(), "quit.png", Blue)});
    const QString path = m_dir.filePath("quit.dmxcol");
    // Rows share this name, so a file from the row before would be mistaken for one that this row
    // saved.
    QFile::remove(path);
    QStringList boxes;
    auto answering = TestSupport::answerModals([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            if (answer == QLatin1String("save"))
                QTimer::singleShot(0, dialog, [dialog, path] { TestSupport::acceptFileDialog(dialog, path); });
            else
                QTimer::singleShot(0, dialog, &QDialog::reject);
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes << box->text();
            // "save, cancelled" also begins with "save", so it says Yes to the question, but its
            // file dialog is then rejected because the comparison further up asks for the exact
            // word.
            const auto button = answer.startsWith(QLatin1String("save")) ? QMessageBox::Yes
                                : answer == QLatin1String("no")           ? QMessageBox::No
                                                                          : QMessageBox::Cancel;
            QTimer::singleShot(0, box->button(button), &QAbstractButton::click);
        }
        return true;
    });
    QCOMPARE(page.confirmQuit(&page), ends);
    QCOMPARE(boxes, answer.isEmpty() ? QStringList() : QStringList{CollageWidget::tr("save/querycollage")});
    QCOMPARE(QFileInfo::exists(path), answer == QLatin1String("save"));
    // A kept collage keeps its photo; a saved one has nothing more to ask about.
    QCOMPARE(page.hasUnsavedWork(), !ends || answer == QLatin1String("no"));
    if (answer == QLatin1String("save")) {
        QVERIFY(page.confirmQuit(&page));
        QCOMPARE(boxes.size(), 1);
    }
}

// Open Project from the more menu over photos not saved asks the closing question first: No
// lets the project replace them, Cancel keeps them and reads nothing. Over nothing to lose it
// opens without a question.
void TestCollagePage::openProjectAsksAsClosingDoes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("no unsaved photos: nothing asked") << QString() << true;
    QTest::newRow("no: the project replaces them") << "no" << true;
    QTest::newRow("cancel: the photos stay") << "cancel" << false;
}

void TestCollagePage::openProjectAsksAsClosingDoes()
{
    QFETCH(QString, answer);
    QFETCH(bool, opens);
    // The project holds a red photo and the page a blue one, so the colour of region 0 tells at
    // the end which of them is there.
    const QString path = m_dir.filePath("opened.dmxcol");
    {
        CollageWidget saved;
        QVERIFY(layThreeRegionTemplate(saved) >= 0);
        saved.loadFiles({writePhoto(m_dir.path(), "opened-red.png", Red)});
        QVERIFY(QTest::qWaitFor([&] { return !saved.item()->isLoadingPhotos(); }, 10000));
        saved.item()->finishAnimations();
        QVERIFY(saveProjectThroughTheMenu(saved, path));
    }
    CollageWidget page;
    page.resize(1000, 700);
    page.show();
    page.created();
    QVERIFY(layThreeRegionTemplate(page) >= 0);
    if (!answer.isEmpty()) {
        page.loadFiles({writePhoto(m_dir.path(), "unsaved-blue.png", Blue)});
        QVERIFY(QTest::qWaitFor([&] { return !page.item()->isLoadingPhotos(); }, 10000));
        page.item()->finishAnimations();
        QVERIFY(page.hasUnsavedWork());
    }
    QStringList boxes;
    auto answering = TestSupport::answerModals([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            QTimer::singleShot(0, dialog, [dialog, path] { TestSupport::acceptFileDialog(dialog, path); });
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes << box->text();
            const auto button = answer == QLatin1String("no") ? QMessageBox::No : QMessageBox::Cancel;
            // When a box lacks the wanted button, as a plain failure box would, its first button
            // is clicked, so an unexpected box ends up in the comparison below and does not block
            // the test.
            QTimer::singleShot(0, box->button(button) ? box->button(button) : box->buttons().value(0),
                               &QAbstractButton::click);
        }
        return true;
    });
    page.bottomFrame()->loadProjectAction()->trigger();
    const QList<ProjectReader*> readers = page.findChildren<ProjectReader*>();
    // A reader exists only if a project is being read, so a count of 0 after Cancel shows that the
    // file was not even begun.
    QCOMPARE(readers.size(), opens ? 1 : 0);
    if (opens) {
        QSignalSpy done(readers.first(), &ProjectReader::finished);
        // The reading may be over by the time it is looked at, so a signal already counted is as
        // good as one that still has to come.
        QVERIFY(done.count() == 1 || done.wait(20000));
    }
    QCOMPARE(boxes, answer.isEmpty() ? QStringList() : QStringList{CollageWidget::tr("save/querycollage")});
    QVERIFY(near(regionPhoto(page, 0), opens ? Red : Blue));
    QCOMPARE(page.hasUnsavedWork(), !opens);
}

// ---- objects ----

namespace {

QList<CoIconButton*> menuEntries(CollageControlFrame* frame)
{
    // Entries are recognised by their "_cmd" property, which sets them apart from other buttons in
    // the popup. Without an open menu the list is empty.
    QList<CoIconButton*> entries;
    if (!frame->objectMenu())
        return entries;
    const QList<CoIconButton*> all = frame->objectMenu()->findChildren<CoIconButton*>();
    for (CoIconButton* button : all) {
        if (button->property("_cmd").isValid())
            entries.append(button);
    }
    return entries;
}

CoIconButton* menuEntry(CollageControlFrame* frame, const QString& cmd)
{
    // Returns null for an unknown command or a closed menu. The tests use the result directly, so
    // they wait for the menu first.
    const QList<CoIconButton*> entries = menuEntries(frame);
    for (CoIconButton* button : entries) {
        if (button->property("_cmd").toString() == cmd)
            return button;
    }
    return nullptr;
}

// The payload of a copied object list, as the object layer's copy command writes it.
QByteArray objectListPayload(const QVariantList& objects)
{
    // Builds the container in memory: toData() gives the bytes that a file would hold, with the
    // object list in the one member dmxobject.json.
    ProjectWriter writer;
    writer.setOption(3, true);
    QVariantMap document;
    document.insert(QStringLiteral("version"), 421);
    document.insert(QStringLiteral("objectList"), objects);
    writer.addJson(QStringLiteral("dmxobject.json"), document);
    return writer.toData();
}

} // namespace

void TestCollagePage::insertMenuOffersTheFiveEntries()
{
    Page p(m_dir.path(), 1);
    CollageControlFrame* frame = p.page.controlFrame();
    frame->insertButton()->click();
    QTRY_VERIFY(frame->objectMenu() && frame->objectMenu()->isVisible());
    QStringList commands;
    const QList<CoIconButton*> entries = menuEntries(frame);
    for (CoIconButton* button : entries)
        commands.append(button->property("_cmd").toString());
    QCOMPARE(commands, (QStringList{"sticker", "image", "figure", "text", "clipboard"}));
    QCOMPARE(entries.at(0)->iconName(), QStringLiteral("object_sticker"));
    QCOMPARE(entries.at(4)->iconName(), QStringLiteral("object_clipboard"));
    QVERIFY(frame->objectMenu()->findChild<QFrame*>(QStringLiteral("separator")));

    // Text: one text object joins the layer and the menu closes.
    QPointer<CoPopup> menu = frame->objectMenu();
    menuEntry(frame, "text")->click();
    QTRY_VERIFY(!menu);
    QCOMPARE(p.page.objectLayer()->objectItems(true).size(), 1);
}

void TestCollagePage::clipboardEntryFollowsTheClipboard()
{
    Page p(m_dir.path(), 1);
    CollageControlFrame* frame = p.page.controlFrame();
    frame->insertButton()->click();
    QTRY_VERIFY(frame->objectMenu());
    // init() has emptied the clipboard, so this one entry is disabled while the others can be
    // used.
    QVERIFY(!menuEntry(frame, "clipboard")->isEnabled());
    QVERIFY(menuEntry(frame, "text")->isEnabled());
    // The menu has to be gone before the next click, so that the entry is looked at in a menu
    // opened after the clipboard was filled.
    frame->objectMenu()->close();
    QTRY_VERIFY(!frame->objectMenu());

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Green);
    QGuiApplication::clipboard()->setImage(picture);
    frame->insertButton()->click();
    QTRY_VERIFY(frame->objectMenu());
    QVERIFY(menuEntry(frame, "clipboard")->isEnabled());
    frame->objectMenu()->close();
}

void TestCollagePage::clipboardImageBecomesAnImageObject()
{
    Page p(m_dir.path(), 1);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Green);
    QGuiApplication::clipboard()->setImage(picture);
    CollageControlFrame* frame = p.page.controlFrame();
    frame->insertButton()->click();
    QTRY_VERIFY(frame->objectMenu());
    menuEntry(frame, "clipboard")->click();
    const QList<EditorObjectItem*> objects = p.page.objectLayer()->objectItems(true);
    QCOMPARE(objects.size(), 1);
    QCOMPARE(EditorObjectControlItem::objectToVariant(objects.first()).toMap().value("objectType").toString(),
             QStringLiteral("image"));
    // It is drawn into the rendered collage.
    const QImage rendered = frame->renderCollage();
    const QPointF centre = objects.first()->mapToScene(objects.first()->rect().center());
    // Takes the object's centre from the scene to the render by the same step as in
    // renderAfterTheWaitHasEveryPhoto(): the top left corner of the collage is subtracted.
    const QPoint at = (centre - p.page.item()->sceneBoundingRect().topLeft()).toPoint();
    QVERIFY(near(rendered.pixelColor(at), Green));
}

void TestCollagePage::unmakeableObjectListGivesAToast()
{
    Page p(m_dir.path(), 1);
    // Filter objects need a photo under them; the collage's layer has none.
    QVariantMap filter;
    filter.insert(QStringLiteral("objectType"), QStringLiteral("filter"));
    // Created on the heap because the clipboard takes ownership of the data handed to
    // setMimeData().
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-duskmeadow-object-list"), objectListPayload({filter}));
    QGuiApplication::clipboard()->setMimeData(mime);
    CollageControlFrame* frame = p.page.controlFrame();
    frame->insertButton()->click();
    QTRY_VERIFY(frame->objectMenu());
    // The entry goes by the kind of data on the clipboard and not by whether an object can be made
    // from it, so it is enabled here and the failure shows only after the click.
    QVERIFY(menuEntry(frame, "clipboard")->isEnabled());
    menuEntry(frame, "clipboard")->click();
    QVERIFY(p.page.objectLayer()->objectItems(true).isEmpty());
    const QString expected = QCoreApplication::translate("CollageControlFrame", "error/unsupportedformat");
    // The toast and its holder may not exist yet, so both pointers are tested on each pass before
    // the text is read.
    QTRY_VERIFY_WITH_TIMEOUT(CoToastHolder::holder() && CoToastHolder::holder()->toastWidget()
                                 && CoToastHolder::holder()->toastWidget()->currentText() == expected,
                             5000);
}

void TestCollagePage::objectDialogHidesWithThePage()
{
    Page p(m_dir.path(), 1);
    CollageControlFrame* frame = p.page.controlFrame();
    // Has to come first: the calls to objectDialog() below create the dialog when it is not there
    // yet.
    QVERIFY(!frame->hasObjectDialog());
    EditorObjectItem* text = frame->objectDialog()->addTextObject();
    QVERIFY(text);
    frame->placeObjectDialog();
    QTRY_VERIFY(frame->objectDialog()->isVisible());
    // Hiding takes effect at once, while showing again is waited for. The dialog must come back by
    // itself, with no second call to placeObjectDialog().
    p.page.visibilityChanged(false);
    QVERIFY(!frame->objectDialog()->isVisible());
    p.page.visibilityChanged(true);
    QTRY_VERIFY(frame->objectDialog()->isVisible());
}

// ---- on a real X server ----

namespace {

int runChild(const QString& output)
{
    // This function runs in a process of its own, outside the test object, so it sets up its
    // resources itself and reports by exit code: 0 for success, 1 when the picture cannot be
    // saved, and 2 to 6 for the step that failed.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    Page p(dir.path(), 3);
    p.page.setWindowTitle(QStringLiteral("Collage"));
    // From the corner the 1000 x 700 page fits on the 1100 x 800 screen that screenshot() asks
    // for, so the grabbed cells are on it.
    p.page.move(0, 0);
    if (!QTest::qWaitForWindowExposed(&p.page))
        return 3;
    p.page.loadFiles({writePhoto(dir.path(), "r.png", Red, {400, 300}),
                      writePhoto(dir.path(), "g.png", Green, {400, 300}),
                      writePhoto(dir.path(), "b.png", Blue, {400, 300})});
    // The result is not looked at; the colour of the last region, checked next, tells whether the
    // photos arrived.
    QTest::qWaitFor([&] { return !p.page.item()->isLoadingPhotos(); }, 10000);
    if (!near(regionPhoto(p.page, 2), Blue))
        return 4;
    GraphicsView* view = p.page.graphicsView();
    const QPoint centre = view->viewport()->mapToGlobal(viewportPoint(p.page, regionCentre(p.page, 1)));
    const QRect cell(centre - QPoint(10, 10), QSize(20, 20));
    TestSupport::writeCellNote(output, cell, Green);
    const QPoint redCentre = view->viewport()->mapToGlobal(viewportPoint(p.page, regionCentre(p.page, 0)));
    const QPoint blueCentre = view->viewport()->mapToGlobal(viewportPoint(p.page, regionCentre(p.page, 2)));
    // Each cell has 20 x 20 = 400 pixels and more than 300 must have the right colour. All three
    // are waited for, since a window that is exposed may not have been painted completely.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, cell, Green, 8) > 300
            && TestSupport::pixelsNear(image, QRect(redCentre - QPoint(10, 10), QSize(20, 20)), Red, 8) > 300
            && TestSupport::pixelsNear(image, QRect(blueCentre - QPoint(10, 10), QSize(20, 20)), Blue, 8) > 300;
    });
    // The control column and the bottom bar are on the screen beside and below the canvas.
    if (!p.page.controlFrame()->isVisible() || !p.page.controlFrame()->isEnabled()
        || !p.page.bottomFrame()->isVisible())
        return 5;
    // The whole collage fits into the view, so the navigator must not cover a part of it.
    if (p.page.navigator()->isVisible())
        return 6;
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

void TestCollagePage::screenshot()
{
    DMX_REQUIRE_XVFB();
    // The child paints on a screen of the given size and notes which cell to look at. An empty
    // string means that all went well; otherwise it holds the reason, which becomes the failure
    // message.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1100x800x24"), QStringLiteral("collage-page.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestCollagePage::captionsTranslated()
{
    // Loading the texts changes what translate() returns from here on in this process, so a test
    // declared after this one could no longer compare with the bare keys.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    CollageWidget page;
    page.resize(1100, 760);
    page.show();
    page.created();
    // The walk goes over the page once it is really on the screen, and each caption it finds
    // wanting is listed on a line of its own in the failure message.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CaptionCheck check;
    check.walk(QStringLiteral("collage page"), &page);
    QVERIFY2(check.found().isEmpty(), qPrintable(check.found().join(QLatin1Char('\n'))));
}

int main(int argc, char** argv)
{
    // The switch decides between the tests and runChild(). Test mode is turned on here as well,
    // because runChild() does not pass through initTestCase() and would otherwise use the ordinary
    // standard paths.
    return TestSupport::mainWithScreenshotChild<TestCollagePage>(argc, argv, ChildSwitch, runChild,
                                                                 [] { QStandardPaths::setTestModeEnabled(true); });
}
#include "tst_collagepage.moc"
