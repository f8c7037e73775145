/*
 * Drives the lens flare page of the film panel through its widgets and signals, on a temporary
 * resource folder holding two generated presets. The external resource path is shared by the whole
 * process, so it is set before a page is built and cleared at the end. Rendering is asynchronous:
 * a test waits until the page is idle before it counts runs or compares results. The program also
 * has a second role as a child process, in which runChild renders one flare and saves a screenshot
 * for the parent test to check.
 */
#include "EditorPageFixture.h"
#include "FilmTestSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/film/EditorFilmLensflareWidget.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/page/EditorWidget.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/pagebase/EditorPointSelectItem.h"
#include "image/Image.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used both in the command line that starts the child and in main, so the two sides agree on the
// switch.
const char* const ChildSwitch = "--under-xvfb";
// A dark, flat photo colour. Its channels add up to 240, the base above which runChild looks for a
// flare.
const QColor Fill(30, 60, 150);

QImage solid(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size holds uninitialised pixels, so the fill is what gives the image
    // defined content.
    image.fill(colour);
    return image;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // Comparing the written count with the size turns a short write into a failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A lens flare folder of two bitmap presets, "flare-a" and "flare-b", with thumbnails.
bool writeLensflareFolder(const QString& root)
{
    const QString folder = root + QStringLiteral("/res/filter/lensflare");
    // mkpath creates the parents too, so the category file can be written one level above "free"
    // right after it.
    if (!QDir().mkpath(folder + QStringLiteral("/free")))
        return false;
    if (!writeFile(folder + QStringLiteral("/category.ini"), "[flare]\ntitle = Flare\nprefix = flare\n"))
        return false;
    for (const char* name : {"flare-a", "flare-b"}) {
        const QString stem = folder + QStringLiteral("/free/") + QLatin1String(name);
        // For "flare-a" the stem leads to flare-a-t.png and flare-a.len. Both presets draw the
        // same dot.png, which each pass writes again with the same content.
        if (!solid(40, 40, QColor(250, 240, 200)).save(folder + QStringLiteral("/free/dot.png"))
            || !solid(30, 20, Qt::gray).save(stem + QStringLiteral("-t.png"))
            || !writeFile(stem + QStringLiteral(".len"),
                          "{\"objects\": [{\"file\": \"dot.png\"}, {\"file\": \"dot.png\", \"pos\": \"-1\"}]}"))
            return false;
    }
    return true;
}

EditorFilmLensflareWidget* lensflarePage(EditorFilmPanel* panel)
{
    // The cast gives null when the widget at that index has another type, so callers test the
    // result before using it.
    return qobject_cast<EditorFilmLensflareWidget*>(panel->controls()->widget(EditorFilmControls::Lensflare));
}

// The light panel opens on its first tab: the user clicks the lens flare tab.
EditorFilmLensflareWidget* showLensflareTab(EditorFilmPanel* panel)
{
    // Pages and tab buttons are both looked up with the same enum value, so the two orders must
    // stay in step.
    auto* tab = qobject_cast<QAbstractButton*>(panel->controls()->tabWidget()->widget(EditorFilmControls::Lensflare));
    if (!tab)
        return nullptr;
    // click() goes through the button's own signals, so the page is entered the way a user would
    // enter it.
    tab->click();
    return lensflarePage(panel);
}

// The inherited constructors let a test pass just a photo, or a photo and a size.
struct Page : EditorPageFixture {
    using EditorPageFixture::EditorPageFixture;
    // Set by openLensflare() and null before that. Tests read it only after the returned page has
    // been verified.
    EditorFilmPanel* panel = nullptr;
    // Opens the light panel and returns its lens flare page once ready, or null.
    EditorFilmLensflareWidget* openLensflare()
    {
        panel = openPanel(mode()->lightButton());
        // qWaitFor keeps the event loop running while it polls, for at most 20 seconds. The tab is
        // clicked only once the panel is ready.
        if (!panel || !QTest::qWaitFor([this]() { return panel->isReady(); }, 20000))
            return nullptr;
        return showLensflareTab(panel);
    }
};

QString thumbnail(const QString& root, const char* name)
{
    // List entries are identified by this resource URL, not by the file's place in the temporary
    // folder. The preset itself is the .len file beside the thumbnail.
    return toResourceUrl(QStringLiteral(":/res/filter/lensflare/free/")) + QLatin1String(name)
        + QStringLiteral("-t.png");
    Q_UNUSED(root)
}

void choose(EditorFilmLensflareWidget* page, const QString& path)
{
    // Setting the path alone does not stand for a user's choice, so the signal is emitted by hand
    // as well. The false marks a single click; an empty path chooses "none".
    page->listWidget()->setCurrentFilePath(path);
    emit page->listWidget()->fileSelected(path, false);
}

// The exit code names the step that failed: 6 folder, 2 window not exposed, 3 no panel, 4 panel
// not ready or page not found, 5 flare not rendered, 7 no bright pixel, 1 screenshot not saved. 0
// means the file was written.
int runChild(const QString& output)
{
    // Declared before the page, so it is destroyed after it and the folder outlives everything
    // that reads from it.
    QTemporaryDir dir;
    if (!writeLensflareFolder(dir.path()))
        return 6;
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    setExternalResourcePath(dir.path());
    Page f(solid(900, 600, Fill), QSize(780, 560));
    if (!QTest::qWaitForWindowExposed(&f.page))
        return 2;
    f.mode()->lightButton()->click();
    // The panel is taken from the visible one here, not through openLensflare(), so f.panel stays
    // null in the child.
    auto* panel = qobject_cast<EditorFilmPanel*>(EditorPanel::visiblePanel());
    if (!panel)
        return 3;
    if (!QTest::qWaitFor([panel]() { return panel->isReady(); }, 30000))
        return 4;
    EditorFilmLensflareWidget* page = showLensflareTab(panel);
    if (!page)
        return 4;
    choose(page, thumbnail(dir.path(), "flare-a"));
    // Idle alone is not enough, since it can also hold before the chosen preset's task has
    // started. The filter name "a" shows that flare-a has taken effect.
    if (!QTest::qWaitFor([panel, page]() { return !page->isBusy() && panel->filterName() == "a"; }, 30000))
        return 5;
    // The brightest pixel of the preview is the flare's; the screen must show it there.
    const QImage result = panel->resultPreview();
    QPoint peak;
    // Starting at -1 lets even a black pixel, with sum 0, set the peak. The strict comparison
    // keeps the first of several equally bright pixels.
    int best = -1;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            const int v = qRed(p) + qGreen(p) + qBlue(p);
            if (v > best) {
                best = v;
                peak = QPoint(x, y);
            }
        }
    const QColor flare = QColor::fromRgb(result.pixel(peak));
    // The fill sums to 30 + 60 + 150 = 240, so the brightest pixel must exceed 300. Otherwise the
    // preview shows no flare worth looking for on screen.
    if (best <= Fill.red() + Fill.green() + Fill.blue() + 60)
        return 7;
    GraphicsImageItem* item = panel->previewItem();
    const QRectF bounds = item->boundingRect();
    // Maps the peak from preview pixels to item coordinates; the 0.5 aims at the pixel's centre.
    // With a 450 pixel wide preview, bounds starting at 0 and 900 wide, x = 100 gives 100.5 * 900
    // / 450 = 201.
    const QPointF itemPoint(bounds.left() + (peak.x() + 0.5) * bounds.width() / result.width(),
                            bounds.top() + (peak.y() + 0.5) * bounds.height() / result.height());
    QWidget* viewport = panel->view()->viewport();
    // Goes from item to scene to viewport to screen, so the view's zoom and scroll position are
    // taken into account.
    const QPoint global = viewport->mapToGlobal(panel->view()->mapFromScene(item->mapToScene(itemPoint)));
    // A 5 by 5 square centred on the point: for (100, 100) it covers 98 to 102 on both axes.
    const QRect cell(global - QPoint(2, 2), QSize(5, 5));
    // Converts the cell from screen coordinates to pixels of the grabbed image, which may be
    // larger. A 2560 pixel wide image of a 1280 wide screen gives s = 2, so x = 98 becomes 196 and
    // width 5 becomes 10. The lower bound of 1 keeps the cell from vanishing.
    auto scaled = [&f, &cell](const QImage& image) {
        const double s = double(image.width()) / f.page.screen()->geometry().width();
        return QRect(int(cell.x() * s), int(cell.y() * s), qMax(1, int(cell.width() * s)), qMax(1, int(cell.height() * s)));
    };
    // Painting may lag behind the render, so grabbing repeats until more than half the cell is
    // close to the flare colour. An unscaled cell has 25 pixels, and 25 / 2 is 12, so 13 must
    // match.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        const QRect area = scaled(image);
        return TestSupport::pixelsNear(image, area, flare, 12) > area.width() * area.height() / 2;
    });
    // The parent process knows only the output path, so the cell and its expected colour are
    // recorded for that path, in image pixels.
    TestSupport::writeCellNote(output, scaled(shot), flare);
    const bool saved = shot.save(output, "PNG");
    panel->reject();
    // Cleared while the temporary folder still exists, so the path does not outlive the folder.
    setExternalResourcePath(QString());
    return saved ? 0 : 1;
}

} // namespace

// The preset folder is written once and shared by the tests, while each test builds its own page
// and so starts with fresh page state.
class TestLensflarePage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so none of them runs without the
        // presets.
        QVERIFY(m_dir.isValid());
        QVERIFY(writeLensflareFolder(m_dir.path()));
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        setExternalResourcePath(m_dir.path());
    }
    void cleanupTestCase() { setExternalResourcePath(QString()); }
    // Runs after each test function and data row, including one that returned early on a failed
    // check, so no open panel carries over to the next.
    void cleanup() { EditorPanel::rejectVisiblePanels(); }

    void lightPanelShowsTheLensflarePage()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        EditorFilmPanel* panel = f.panel;
        QVERIFY(page);
        QCOMPARE(panel->controls()->currentWidget(), page);
        // isHidden() reports an explicit hide and not whether the window is on screen, which makes
        // it the right question for a child widget.
        QVERIFY(!panel->resetButton()->isHidden());
        // "none" first, then the two presets of the folder.
        QCOMPARE(page->listWidget()->indexOf(QString()), 0);
        QCOMPARE(page->listWidget()->indexOf(thumbnail(m_dir.path(), "flare-a")), 1);
        QCOMPARE(page->listWidget()->indexOf(thumbnail(m_dir.path(), "flare-b")), 2);
        // The page is the view's event handler while entered. The cast is needed because QCOMPARE
        // wants both sides to have the same type.
        QCOMPARE(panel->view()->graphicsEvent(), static_cast<GraphicsEvent*>(page));
        QCOMPARE(page->pointItem()->scene(), panel->view()->scene());
        // With "none" selected the point item is already in the scene but not shown.
        QVERIFY(!page->pointItem()->isVisible());
    }

    void reselectingKeepsTheSeedAnotherDrawsOne()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        const int a = page->seed();
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        QCOMPARE(page->seed(), a);
        choose(page, thumbnail(m_dir.path(), "flare-b"));
        QVERIFY(page->seed() != a);
        // The composed property must carry the page's current seed, since that is what a stored
        // layer is replayed with.
        QCOMPARE(page->composeActionProperty().value("seed").toInt(), page->seed());
    }

    void presetsKeepTheirBrightnessAndScale()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        // A gets 40 and 220, B must then start from the defaults 0 and 100, and each preset must
        // get its own values back when chosen again.
        page->brightnessBox()->setValue(40);
        page->scaleBox()->setValue(220);
        choose(page, thumbnail(m_dir.path(), "flare-b"));
        QCOMPARE(page->brightnessBox()->intValue(), 0);
        QCOMPARE(page->scaleBox()->intValue(), 100);
        page->brightnessBox()->setValue(-30);
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        QCOMPARE(page->brightnessBox()->intValue(), 40);
        QCOMPARE(page->scaleBox()->intValue(), 220);
        const ActionProperty property = page->composeActionProperty();
        QCOMPARE(property.value("brightness").toDouble(), 40.0);
        QCOMPARE(property.value("scale").toDouble(), 220.0);
        QCOMPARE(property.value("aspectratio").toInt(), 100);
        // The choice was made by thumbnail, but the property names the preset: flare-a-t.png
        // becomes flare-a.len.
        QCOMPARE(property.value("path").toString(),
                 toResourceUrl(QStringLiteral(":/res/filter/lensflare/free/flare-a.len")));
        choose(page, thumbnail(m_dir.path(), "flare-b"));
        QCOMPARE(page->brightnessBox()->intValue(), -30);
    }

    void noneShowsDefaultsAndItsPointStartsNoRun()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        QVERIFY(page->pointItem()->isVisible());
        page->brightnessBox()->setValue(55);
        page->scaleBox()->setValue(30);
        // Lets the runs of flare-a end first, so that the idle checks below can only be disturbed
        // by what "none" does.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
        choose(page, QString());
        QCOMPARE(page->brightnessBox()->intValue(), 0);
        QCOMPARE(page->scaleBox()->intValue(), 100);
        QVERIFY(!page->pointItem()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
        // The point item is hidden now, so its signal is emitted directly. The three checks after
        // it cover a run that is going on, in flight or merely scheduled.
        emit page->pointItem()->changed();
        QVERIFY(!page->isBusy());
        QCOMPARE(page->runsInFlight(), 0);
        QVERIFY(!page->isTaskScheduled());
        // "none" keeps nothing: A still has its own values.
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        QCOMPARE(page->brightnessBox()->intValue(), 55);
        QCOMPARE(page->scaleBox()->intValue(), 30);
    }

    void colourButtonTurnsTintOn()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        EditorFilmPanel* panel = f.panel;
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        // The spies are created after the first render has ended, so they count only what the
        // colour button causes.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
        QVERIFY(!page->tintBox()->isChecked());
        QSignalSpy runs(panel->controls(), &EditorFilmControls::previewImage);
        QSignalSpy tintClicks(page->tintBox(), &QCheckBox::clicked);
        emit page->colorButton()->clicked(false);
        QVERIFY(page->tintBox()->isChecked());
        // The box was checked by code, and a QCheckBox emits clicked() only for a click, not for
        // setChecked().
        QCOMPARE(tintClicks.count(), 0);
        QVERIFY(page->composeActionProperty().value("tint").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(runs.count(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
        // With tint on, a click alone renders nothing; a colour change does.
        emit page->colorButton()->clicked(false);
        QVERIFY(!page->isBusy());
        QCOMPARE(page->runsInFlight(), 0);
        page->colorButton()->setColor(QColor(255, 0, 0));
        emit page->colorButton()->colorChanged(QColor(255, 0, 0));
        // The colour is stored as 0xAARRGGBB, so opaque red reads 0xffff0000.
        QCOMPARE(page->composeActionProperty().value("tintcolor").toUInt(), 0xffff0000u);
        QTRY_COMPARE_WITH_TIMEOUT(runs.count(), 2, 20000);
    }

    void applyRecordsALensflareLayerThatReplays()
    {
        Page f(solid(400, 300, Fill));
        const QImage before = f.photo();
        // Taken before the panel opens, so the later check proves that applying adds exactly one
        // history entry.
        const int entries = f.history()->count();
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        EditorFilmPanel* panel = f.panel;
        choose(page, thumbnail(m_dir.path(), "flare-a"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->filterName(), QStringLiteral("a"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 20000);
        panel->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 20000);
        // The history entry and the new photo are awaited separately, so neither has to arrive
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(f.photo() != before, 20000);
        const ActionProperty last = f.history()->actionList(false).last();
        QCOMPARE(last.name(), QStringLiteral("Film"));
        QCOMPARE(last.value("mode").toString(), QStringLiteral("Lensflare"));
        QCOMPARE(last.value("seed").toInt(), page->seed());
        // Running the stored parameters on the untouched photo must give the applied result pixel
        // for pixel, which also depends on the stored seed. Both sides are converted because
        // QImages of different formats compare unequal.
        QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 runFilm(before, last.parameters()).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void doubleClickAcceptsWithoutARun()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        // The page's opening work must be over, or it would be mistaken for a run started by the
        // double click.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
        QSignalSpy accepted(page, &EditorFilmWidget::accepted);
        const QString a = thumbnail(m_dir.path(), "flare-a");
        page->listWidget()->setCurrentFilePath(a);
        // The true marks a double click. The checks follow without running the event loop, so the
        // acceptance has to happen within this call.
        emit page->listWidget()->fileSelected(a, true);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!page->isBusy());
        QCOMPARE(page->runsInFlight(), 0);
    }

    void enteringAStoredLayerRestoresIt()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
        const QVariantMap points{{"centerpos", QPointF(0.25, 0.75)}, {"headerpos", QPointF(0.5, 0.5)}};
        // The values differ from the defaults, so a field that is not restored shows up. The
        // brightness has a fraction and the tint colour a zero alpha, to test how both are
        // converted.
        const QVariantMap layer{{"mode", "Lensflare"},
                                {"path", toResourceUrl(QStringLiteral(":/res/filter/lensflare/free/flare-b.len"))},
                                {"brightness", 12.6},
                                {"scale", 150.0},
                                {"seed", 4242},
                                {"pointparameters", points},
                                {"tint", true},
                                {"tintcolor", 0x00336699u}};
        // Opening the panel has already entered the page, so it is left and allowed to go idle
        // before it is entered again with the layer.
        page->leave();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 20000);
        page->enter(ActionProperty(QStringLiteral("Film"), layer), false);
        QCOMPARE(page->listWidget()->currentFilePath(), thumbnail(m_dir.path(), "flare-b"));
        // The box shows whole numbers: 12.6 is rounded to 13, not cut to 12.
        QCOMPARE(page->brightnessBox()->intValue(), 13);
        QCOMPARE(page->scaleBox()->intValue(), 150);
        QCOMPARE(page->seed(), 4242);
        QVERIFY(page->tintBox()->isChecked());
        QCOMPARE(page->colorButton()->color(), QColor(0x33, 0x66, 0x99));
        QVERIFY(page->pointItem()->isVisible());
        const QVariantMap back = page->composeActionProperty().value("pointparameters").toMap();
        QCOMPARE(back.value("centerpos").toPointF(), QPointF(0.25, 0.75));
        QCOMPARE(back.value("headerpos").toPointF(), QPointF(0.5, 0.5));
        // The layer came with 0x00336699. The composed value has the same red, green and blue but
        // full alpha.
        QCOMPARE(page->composeActionProperty().value("tintcolor").toUInt(), 0xff336699u);
        // The edited preset chosen again keeps the layer's seed.
        emit page->listWidget()->fileSelected(thumbnail(m_dir.path(), "flare-b"), false);
        QCOMPARE(page->seed(), 4242);
        // Reset brings the defaults back and renders.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
        page->reset();
        QCOMPARE(page->brightnessBox()->intValue(), 0);
        QCOMPARE(page->scaleBox()->intValue(), 100);
        // Checked at once, before any events are processed, so reset() itself must start the
        // render.
        QVERIFY(page->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
    }

    void leavingGivesTheViewBack()
    {
        Page f(solid(64, 48, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        EditorFilmPanel* panel = f.panel;
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 20000);
        QCOMPARE(panel->view()->graphicsEvent(), static_cast<GraphicsEvent*>(page));
        page->leave();
        QVERIFY(panel->view()->graphicsEvent() != static_cast<GraphicsEvent*>(page));
        // Leaving also takes the point item out of the scene, not just out of sight.
        QVERIFY(!page->pointItem()->scene());
    }

    void pointDragsRenderOnlyWithAPreset_data()
    {
        // The flag both selects what is chosen and serves as the expected answer to whether the
        // drag causes a render.
        QTest::addColumn<bool>("preset");
        QTest::newRow("preset") << true;
        QTest::newRow("none") << false;
    }

    void pointDragsRenderOnlyWithAPreset()
    {
        QFETCH(bool, preset);
        Page f(solid(400, 300, Fill));
        EditorFilmLensflareWidget* page = f.openLensflare();
        QVERIFY(page);
        choose(page, preset ? thumbnail(m_dir.path(), "flare-a") : QString());
        // The choice's own task must have run: a loaded machine fires the task timer late.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0 && !page->isTaskScheduled(), 20000);
        // The map is kept to show later that the drag moved something. The press has to land on
        // the point, so its centre is converted to scene coordinates.
        const QVariantMap before = page->pointItem()->pointMap();
        const QPointF start = page->pointItem()->mapToScene(page->pointItem()->centre());
        // Hands the event straight to the page's handler, bypassing the view. A QEvent starts out
        // accepted, so the flag is cleared first and a true result means the page accepted it.
        auto send = [page](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
            QGraphicsSceneMouseEvent event(type);
            event.setScenePos(at);
            event.setButton(Qt::LeftButton);
            event.setButtons(buttons);
            event.setAccepted(false);
            page->sceneMouseEvent(&event);
            return event.isAccepted();
        };
        // Presses never reach the editor while the page is entered.
        QVERIFY(send(QEvent::GraphicsSceneMousePress, start, Qt::LeftButton));
        send(QEvent::GraphicsSceneMouseMove, start + QPointF(20, 10), Qt::LeftButton);
        // On a release the left button is the one that changed, but it is no longer held, hence
        // NoButton for the held buttons.
        send(QEvent::GraphicsSceneMouseRelease, start + QPointF(20, 10), Qt::NoButton);
        // Any sign of work counts, because the render may still be waiting for its timer. In the
        // "none" row all three must be false.
        QCOMPARE(page->isBusy() || page->runsInFlight() > 0 || page->isTaskScheduled(), preset);
        if (preset)
            QVERIFY(page->pointItem()->pointMap() != before);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && page->runsInFlight() == 0, 20000);
    }

    void screenshotOfTheLightPanel()
    {
        DMX_REQUIRE_XVFB();
        QTemporaryDir dir;
        const QString output = TestSupport::screenshotPath(QStringLiteral("lensflare-panel.png"), dir.path());
        // The screenshot is taken in a separate process on a virtual display of fixed size, so it
        // does not depend on the desktop the tests run on.
        const bool ran =
            TestSupport::runUnderXvfb(QStringLiteral("1280x1024x24"), {QString::fromLatin1(ChildSwitch), output});
        QVERIFY(ran);
        // An empty string means the cell shows the expected picture; any other text becomes the
        // failure message.
        const QString wrong = TestSupport::checkCellShowsPicture(output);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

int main(int argc, char** argv)
{
    // Both roles are handed over here: the test class for a normal start, and runChild for a start
    // with the switch.
    return TestSupport::mainWithScreenshotChild<TestLensflarePage>(argc, argv, ChildSwitch, runChild,
                                                                   ActionProperty::registerMetaType);
}

#include "tst_lensflarepage.moc"
