// The batch tab: the pipeline run through the real filter controller on generated photos, the
// settings panel's controls and timing, the settings file, and the page with its screenshot.
#include "BatchPageSupport.h"
#include "CaptionCheck.h"
#include "MessageRecorder.h"
#include "common/shell/CoLanguage.h"
#include "TestSupport.h"
#include "ThemeSheets.h"

#include "common/graphics/DropHintLabel.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/Resources.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "editor/project/ProjectLimits.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/scene/EditorImageItem.h"
#include "tools/batch/BatchBottomFrame.h"
#include "tools/batch/BatchCurvePanel.h"
#include "tools/batch/BatchControlFilmListFrame.h"
#include "tools/batch/BatchControlGroupFrame.h"
#include "tools/batch/BatchControlObjectListFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objectpanels/EditorObjectAnchorPropFrame.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"

#include <QAction>
#include <QButtonGroup>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace BatchPage;

namespace {

// screenshot() puts this text first among the child's arguments and main() pairs it with runChild,
// so both must take it from here; were the two to differ, the child would not be known for what it
// is.
const char* const ChildSwitch = "--under-xvfb";

// Runs in the child process, outside any test function, so it reports by exit code: 1 when a file
// cannot be written, 2 when the page does not come to rest, 3 when the strip does not hold three
// photos, 0 otherwise. screenshot() then reads the picture and the notes left beside it.
int runChild(const QString& output, const QString& folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    const QColor colours[3] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 210)};
    // Both halves get the same colour, so each photo is one flat area and the colour found in the
    // shot tells which photo is on show.
    for (int i = 0; i < 3; ++i)
        paths << writePhoto(folder + QStringLiteral("/p%1.png").arg(i), QSize(400, 300), colours[i], colours[i]);
    BatchWidget page;
    page.resize(1100, 760);
    page.show();
    page.loadFiles(paths);
    if (!waitIdle(&page))
        return 2;
    // waitIdle speaks for the pipeline only. The shot is taken from the screen, so the event loop
    // needs some more time to paint the widgets first.
    QTest::qWait(400);
    if (page.model()->rowCount() != 3)
        return 3;
    // The window is read off the screen, with the page's top left corner as origin. The rectangles
    // below are therefore mapped to the page, not to the screen.
    const QPixmap shot = page.screen()->grabWindow(page.winId());
    if (!shot.save(output, "PNG"))
        return 1;
    // The result, at fit zoom, sits in the middle of the view.
    const QRect view(page.view()->mapTo(&page, QPoint(0, 0)), page.view()->size());
    // A 300 x 200 piece around the view's centre, half of each length taken off the centre point.
    // It is checked against the first photo's red, because loading must leave the first photo
    // current.
    const QRect photo(view.center() - QPoint(150, 100), QSize(300, 200));
    const QRect strip(page.strip()->mapTo(&page, QPoint(0, 0)), page.strip()->size());
    QFile note(output + QStringLiteral(".strip"));
    if (!note.open(QIODevice::WriteOnly))
        return 1;
    // Four numbers parted by single blanks: x, y, width, height. screenshot() splits the text at
    // the blanks and insists on exactly four parts, so any change of form has to be made there
    // too.
    note.write(QStringLiteral("%1 %2 %3 %4").arg(strip.x()).arg(strip.y()).arg(strip.width()).arg(strip.height()).toLatin1());
    return TestSupport::writeCellNote(output, photo, QColor(220, 30, 30)) ? 0 : 1;
}

// The first bytes of the project writer's raw picture stream, stating a size and holding no
// pixels.
QByteArray rawPictureStating(int width, int height)
{
    QByteArray bytes("DUSKMEADOW-IMAGE");
    // Append puts the stream's position behind the 16 letters already there. Opened with WriteOnly
    // it would start at byte 0 and write over them.
    QDataStream stream(&bytes, QIODevice::Append);
    stream.setByteOrder(QDataStream::BigEndian);
    // The casts fix the widths of the fields: 4 bytes for the format, then 8 each for width and
    // height, high byte first. Without them the stream would write plain ints of 4 bytes.
    stream << quint32(QImage::Format_ARGB32_Premultiplied) << quint64(width) << quint64(height);
    // With 16 letters, 20 bytes of fields and these 12 zeros the result is 48 bytes, whatever size
    // it states. A test can thus state a huge picture without ever allocating one.
    bytes.append(12, '\0');
    return bytes;
}

// Accepts every message box as it comes, keeping its text in texts.
std::unique_ptr<QTimer> acceptingMessages(QStringList* texts)
{
    // The caller has to keep the returned timer for as long as boxes may come up, since destroying
    // it ends the answering. The list is held by pointer and must outlive the timer, so callers
    // declare the list first.
    return TestSupport::answerModals([texts](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            *texts << box->text();
            box->accept();
        }
        return true;
    });
}

} // namespace

// Test functions share only the temporary folder and the process-wide state (theme, language,
// clipboard, automatic settings file); the page is dropped around each of them. Most work by
// setting the panel's widgets or emitting its signals, waiting for the pipeline to rest, and then
// reading the stage images and the names of the steps of the last run. Those that change
// process-wide state have to mind the functions after them.
class TestBatchTab : public QObject {
    Q_OBJECT
private:
    // One folder for the whole run, so equal names overwrite each other: second.png is written by
    // two tests in different sizes. Each test writes its photos itself before it loads them.
    QTemporaryDir m_dir;
    // Declared after the folder and so destroyed before it: no page outlives the files it has
    // loaded.
    std::unique_ptr<BatchWidget> m_page;
    QString m_photo;

    // This and pipeline() go straight through m_page, which is null until freshPage() or the test
    // itself has made a page. Tests with a local BatchWidget must ask that page instead.
    BatchControlFrame* panel() const { return m_page->controlFrame(); }
    BatchWidgetPrivate* pipeline() const { return m_page->pipeline(); }

    // A fresh page with one photo loaded and at rest.
    void freshPage(const QSize& size = QSize(80, 60))
    {
        m_page.reset(new BatchWidget);
        // The left half is red and the right half blue, so a single pixel tells whether a crop or
        // a turn has moved the halves. The size is part of the name, which keeps photos of
        // different sizes apart in the shared folder.
        m_photo = writePhoto(m_dir.filePath(QStringLiteral("photo%1x%2.png").arg(size.width()).arg(size.height())),
                             size, QColor(200, 40, 40), QColor(40, 40, 200));
        QVERIFY(!m_photo.isEmpty());
        m_page->loadFiles({m_photo});
        // A check that fails in here leaves only this helper. The failure is recorded, but the
        // calling test runs on with the page as it stands.
        QVERIFY(waitIdle(m_page.get()));
    }

    // The entry of the open add menu that runs the command.
    static CoIconButton* openPopupEntry(const QString& command)
    {
        // The menu is a window of its own and not a child of the page, so the search goes over the
        // top-level widgets. Entries are matched by their command property, as captions change
        // with the language. The result is null when no open menu has the command, which callers
        // check before use.
        CoIconButton* entry = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A menu that was closed may still exist as a widget; only one on screen counts as
            // open.
            if (!qobject_cast<CoPopup*>(w) || !w->isVisible())
                continue;
            for (CoIconButton* b : w->findChildren<CoIconButton*>())
                if (b->property("_cmd").toString() == command)
                    entry = b;
        }
        return entry;
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and once per row for
    // those with data. The page therefore goes away even when a failed check has left the test
    // early.
    void init() { m_page.reset(); }
    void cleanup() { m_page.reset(); }

    // ---- pipeline ----

    void everythingOffRunsNoStep()
    {
        freshPage();
        QVERIFY2(pipeline()->lastRunSteps().isEmpty(), qPrintable(pipeline()->lastRunSteps().join(",")));
        QCOMPARE(pipeline()->geometrySteps().size(), 0);
        const QImage result = m_page->resultImage();
        QCOMPARE(result.size(), QSize(80, 60));
        // The photo is 80 wide and changes colour at x = 40, so (5, 5) lies in its red half.
        QCOMPARE(QColor(result.pixel(5, 5)), QColor(200, 40, 40));
        // With no step in between, each stage has to hand its input on. QImage compares by
        // content, so these four checks hold even if a stage keeps a copy of its own.
        QCOMPARE(pipeline()->geometryImage(), result);
        QCOMPARE(pipeline()->filterImage(), result);
        QCOMPARE(pipeline()->curveImage(), result);
        QCOMPARE(pipeline()->filmImage(), result);
    }

    void marginsThatCrossLeaveOnePixel()
    {
        freshPage(QSize(800, 60));
        QSignalSpy geometry(panel(), &BatchControlFrame::geometryChanged);
        // Box 0 is the left margin and box 2 the right one. Together they take 1200 of 800 pixels,
        // which would leave a width of -400; the crop keeps the left edge at 600 and holds the
        // width at 1.
        panel()->marginBox(0)->setValue(600);
        panel()->marginBox(2)->setValue(600);
        // The rectangle is worked out from the boxes at once, while the signal that starts the run
        // still waits for the panel's delay. That is why it can be asked before geometry.wait().
        QCOMPARE(panel()->cropRect(QRect(0, 0, 800, 60)), QRect(600, 0, 1, 60));
        QVERIFY(geometry.wait(10000));
        QVERIFY(waitIdle(m_page.get()));
        // Asked repeatedly, because the result may be replaced a little after the signal. Only
        // once it has the new size do the checks on steps and pixels mean anything.
        QTRY_COMPARE(m_page->resultImage().size(), QSize(1, 60));
        // The resize rule keeps the cropped size, which differs from the photo's own.
        QCOMPARE(pipeline()->lastRunSteps(), (QStringList{QStringLiteral("Crop"), QStringLiteral("Resize")}));
        // x = 600 lies in the right half of the photo.
        QCOMPARE(QColor(m_page->resultImage().pixel(0, 10)), QColor(40, 40, 200));
        QVERIFY(panel()->cropGroup()->isModified());
    }

    void restartsReuseTheStageCaches()
    {
        freshPage();
        // A resize, so a full run would show a "Resize" step.
        panel()->sizeRadio(1)->click();
        // Length 1 is the width, and the other side follows the photo's shape: 80 x 60 at width 40
        // gives 40 x 30.
        panel()->lengthCombo(1)->setEditText(QStringLiteral("40"));
        // The spy may be made after the changes: the signal comes from a timer, and no event loop
        // has run since the click.
        QSignalSpy geometry(panel(), &BatchControlFrame::geometryChanged);
        QVERIFY(geometry.wait(10000));
        QVERIFY(waitIdle(m_page.get()));
        QTRY_COMPARE(m_page->resultImage().size(), QSize(40, 30));
        QCOMPARE(pipeline()->lastRunSteps(), QStringList{QStringLiteral("Resize")});

        ActionProperty layer(QStringLiteral("Light"), {{QStringLiteral("mode"), QStringLiteral("LightLeak")}});
        layer.setText(QStringLiteral("leak"));
        QVERIFY(panel()->lightList()->setActionProperty(0, layer));
        // The run is asked for by emitting the list's signal here, without going through the film
        // panel that a user would open.
        emit panel()->lightList()->changed();
        QVERIFY(waitIdle(m_page.get()));
        QCOMPARE(pipeline()->lastStartStage(), int(BatchWidgetPrivate::LightStage));
        // That Resize is missing is the point: the run began at the light stage and took the
        // resized picture from the cache before it. Had it begun at the top, both names would be
        // listed.
        QCOMPARE(pipeline()->lastRunSteps(), QStringList{QStringLiteral("Light")});

        // A group-1 filter reruns curve, film, light and group 1 from the filter cache.
        setFilterControl(panel(), QStringLiteral("Vignette"), QStringLiteral("amount"), 1);
        QVERIFY(waitIdle(m_page.get()));
        QCOMPARE(pipeline()->lastStartStage(), int(BatchWidgetPrivate::CurveStage));
        // The run starts at the curve stage, yet no curve and no film is set, so those two stages
        // add no name. Light comes before Vignette because group 1 runs after the light stage.
        QCOMPARE(pipeline()->lastRunSteps(), (QStringList{QStringLiteral("Light"), QStringLiteral("Vignette")}));

        // The light change now reruns light and group 1 from the film cache.
        emit panel()->lightList()->changed();
        QVERIFY(waitIdle(m_page.get()));
        QCOMPARE(pipeline()->lastStartStage(), int(BatchWidgetPrivate::LightStage));
        QCOMPARE(pipeline()->lastRunSteps(), (QStringList{QStringLiteral("Light"), QStringLiteral("Vignette")}));
        // The size still shows the resize, although no run since the first has done it again; it
        // can only have come down through the caches.
        QCOMPARE(m_page->resultImage().size(), QSize(40, 30));
    }

    void progressOverAllSteps_data()
    {
        QTest::addColumn<int>("started");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("expected");
        // The rows fit finished steps counted as 100 each plus the running one, divided by all
        // steps and cut to a whole number. Here two are finished and the third is at 50: (200 +
        // 50) / 4 = 62.5, shown as 62.
        QTest::newRow("step 3 of 4 at 50 shows 62") << 3 << 4 << 50 << 62;
        // With nothing started no step counts as finished, so the value is 30 / 4 = 7.5, cut to 7.
        QTest::newRow("nothing started passes the step's value on") << 0 << 4 << 30 << 7;
        // A total of zero must not be divided by; the percentage comes back as it went in.
        QTest::newRow("no steps pass the value unchanged") << 0 << 0 << 40 << 40;
        QTest::newRow("last step done is 100") << 2 << 2 << 100 << 100;
    }

    void progressOverAllSteps()
    {
        QFETCH(int, started);
        QFETCH(int, total);
        QFETCH(int, percent);
        QFETCH(int, expected);
        QCOMPARE(BatchWidgetPrivate::overallProgress(started, total, percent), expected);
    }

    void groupZeroRunsInThePanelsOrder_data()
    {
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("expected");
        // The first list is the order in which the controls are set, the second the order in which
        // they must run. The rows do not share one fixed order: with all six on, Blur runs before
        // DenoiseColor, while in the second row it runs after it. Whoever changes the ordering has
        // to keep both.
        QTest::newRow("all six") << QStringList{"Color", "Sharpen", "Bloom", "Blur", "DenoiseLuminance", "DenoiseColor"}
                                 << QStringList{"Color", "Sharpen", "DenoiseLuminance", "Blur", "DenoiseColor", "Bloom"};
        QTest::newRow("colour, blur, colour noise, bloom")
            << QStringList{"Color", "Blur", "DenoiseColor", "Bloom"}
            << QStringList{"Color", "DenoiseColor", "Blur", "Bloom"};
    }

    void groupZeroRunsInThePanelsOrder()
    {
        QFETCH(QStringList, active);
        QFETCH(QStringList, expected);
        freshPage();
        for (const QString& name : active) {
            if (name == QLatin1String("Color"))
                setFilterControl(panel(), name, QStringLiteral("contrast"), 20);
            else if (name == QLatin1String("Sharpen") || name == QLatin1String("Bloom"))
                setFilterControl(panel(), name, QStringLiteral("amount"), 1);
            else
                setFilterControl(panel(), name, QStringLiteral("amount"), 3);
            // Each change is run to its end before the next one, so this test sees only the
            // ordering. Changes that overlap a run have a test of their own below.
            QVERIFY(waitIdle(m_page.get()));
        }
        // The panel's list is checked before the pipeline's steps, so a failure tells whether the
        // order was already wrong in the panel or only in the run.
        QCOMPARE(stepNames(panel()->filterList(0)), expected);
        // A full run goes through them in that order.
        emit panel()->geometryChanged();
        // The emitted signal restarts the pipeline from the geometry stage. With no crop, turn or
        // resize set, that stage adds no name, and the steps are those of group 0 alone.
        QVERIFY(waitIdle(m_page.get()));
        QCOMPARE(pipeline()->lastRunSteps(), expected);
    }

    void changesDuringARunAreRunWhenItEnds()
    {
        freshPage();
        // The first change starts a step; the second arrives while it is in flight.
        setFilterControl(panel(), QStringLiteral("Color"), QStringLiteral("contrast"), 30);
        // This guards the test's own premise: the first change has started a step, and as no event
        // loop has run since, that step cannot have ended before the second change comes.
        QVERIFY(pipeline()->stage() != BatchWidgetPrivate::Idle);
        setFilterControl(panel(), QStringLiteral("Blur"), QStringLiteral("amount"), 2);
        QVERIFY(waitIdle(m_page.get()));
        // The page can be seen at rest after the first run, before the noted change has started
        // the second. So the check waits for Blur to show up and then for rest once more.
        QTRY_VERIFY(pipeline()->lastRunSteps().contains(QStringLiteral("Blur")));
        QVERIFY(waitIdle(m_page.get()));
        // The second run goes through the whole filter stage again, hence Color is listed beside
        // Blur and not Blur alone.
        QCOMPARE(pipeline()->lastRunSteps(), (QStringList{QStringLiteral("Color"), QStringLiteral("Blur")}));
    }

    void anotherPhotoChosenDuringALoadIsLoadedAfter()
    {
        freshPage();
        const QString second = writePhoto(m_dir.filePath(QStringLiteral("second.png")), QSize(50, 20), Qt::yellow,
                                          Qt::yellow);
        const QString third = writePhoto(m_dir.filePath(QStringLiteral("third.png")), QSize(30, 70), Qt::green,
                                         Qt::green);
        m_page->loadFiles({second, third});
        // The strip made "second" current, which is loading now; the user moves on to "third".
        QCOMPARE(pipeline()->stage(), int(BatchWidgetPrivate::Loading));
        // Row 0 is the photo from freshPage() and row 1 is "second", so row 2 is "third".
        m_page->strip()->selectionModel()->setCurrentIndex(m_page->model()->index(2, 0),
                                                           QItemSelectionModel::ClearAndSelect);
        QTRY_COMPARE(pipeline()->loadedPath(), third);
        QVERIFY(waitIdle(m_page.get()));
        // The three photos differ in size (80 x 60, 50 x 20, 30 x 70), so the size alone proves
        // whose pixels are shown.
        QCOMPARE(m_page->resultImage().size(), QSize(30, 70));
    }

    void twoLeftTurnsStore540()
    {
        freshPage();
        // A left turn is passed as 270 degrees. The turns are added up and not brought back below
        // 360: 270 + 270 = 540.
        m_page->rotateImage(270);
        m_page->rotateImage(270);
        const QModelIndex current = m_page->strip()->currentIndex();
        // Role 263 of the strip's row must give the sum at once; the pipeline takes it over later,
        // which is why its rotation is asked for repeatedly below.
        QCOMPARE(current.data(263).toInt(), 540);
        QVERIFY(waitIdle(m_page.get()));
        QTRY_COMPARE(pipeline()->rotation(), 540);
        QVERIFY(waitIdle(m_page.get()));
        const QList<ActionProperty> steps = pipeline()->geometrySteps();
        // However many turns were asked for, the pipeline gets one Rotate step with the sum, not
        // one step for each turn.
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps.first().name(), QStringLiteral("Rotate"));
        QCOMPARE(steps.first().value(QStringLiteral("angle")).toInt(), 540);
        // 540 degrees is a half turn: the photo keeps its size, its halves swap.
        QCOMPARE(m_page->resultImage().size(), QSize(80, 60));
        // (5, 30) lies in the left half, which was red; after the half turn it must show the blue
        // of the right half.
        QCOMPARE(QColor(m_page->resultImage().pixel(5, 30)), QColor(40, 40, 200));
    }

    // ---- panel ----

    void widthTextCommitsAfterTheDelay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emits");
        QTest::newRow("0 changes nothing") << QStringLiteral("0") << false;
        QTest::newRow("empty changes nothing") << QString() << false;
        QTest::newRow("1500 commits") << QStringLiteral("1500") << true;
    }

    void widthTextCommitsAfterTheDelay()
    {
        QFETCH(QString, text);
        QFETCH(bool, emits);
        freshPage();
        // Size rule 1 goes by width, the length whose text is edited below.
        panel()->sizeRadio(1)->click();
        // The radio itself commits once; let that pass first.
        QSignalSpy first(panel(), &BatchControlFrame::geometryChanged);
        QVERIFY(first.wait(10000));
        QVERIFY(waitIdle(m_page.get()));
        QSignalSpy geometry(panel(), &BatchControlFrame::geometryChanged);
        QLineEdit* edit = panel()->lengthCombo(1)->lineEdit();
        edit->selectAll();
        // With everything selected one Backspace clears the field. The row with empty text types
        // nothing more, so it tests the cleared field itself.
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(edit, text);
        QElapsedTimer clock;
        // Started after the last key, so the time measured is a little shorter than the delay
        // itself. The limit of 450 ms below leaves room for that.
        clock.start();
        if (emits) {
            QVERIFY(geometry.wait(10000));
            QVERIFY(clock.elapsed() >= 450);
            // Four keys pass through 1, 15, 150 and 1500, yet one signal comes: each key starts
            // the delay anew, and only the text that stands at its end is committed.
            QCOMPARE(geometry.count(), 1);
            QVERIFY(panel()->resizeGroup()->isModified());
        } else {
            // With the timer at rest no signal can be on its way, so the count of zero is final
            // and the test need not wait to prove that nothing comes.
            QVERIFY(!panel()->delayTimer()->isActive());
            QCOMPARE(geometry.count(), 0);
        }
    }

    void aBurstOfMarginsGivesOneSignal()
    {
        freshPage();
        QSignalSpy geometry(panel(), &BatchControlFrame::geometryChanged);
        // i % 4 walks over the boxes 1, 2, 3, 0 and 1 again, so box 1 is changed twice, to 1 and
        // then to 5. The burst covers several boxes as well as one box changed repeatedly.
        for (int i = 1; i <= 5; ++i)
            panel()->marginBox(i % 4)->setValue(i);
        // Nothing may be sent from within setValue(); the signal belongs to the delay.
        QCOMPARE(geometry.count(), 0);
        QVERIFY(geometry.wait(10000));
        // Waits on after the first signal, long enough for a second one from the same burst to
        // arrive and be counted.
        QTest::qWait(600);
        QCOMPARE(geometry.count(), 1);
    }

    void filterSectionOffDropsItsFilters()
    {
        freshPage();
        setFilterControl(panel(), QStringLiteral("Color"), QStringLiteral("contrast"), 10);
        setFilterControl(panel(), QStringLiteral("Sharpen"), QStringLiteral("amount"), 1);
        setFilterControl(panel(), QStringLiteral("Vignette"), QStringLiteral("amount"), 1);
        QVERIFY(waitIdle(m_page.get()));
        QCOMPARE(stepNames(panel()->filterList(0)), (QStringList{"Color", "Sharpen"}));
        QCOMPARE(stepNames(panel()->filterList(1)), QStringList{"Vignette"});
        QSignalSpy refreshed(panel(), &BatchControlFrame::filterRefreshed);
        QSignalSpy changed(panel(), &BatchControlFrame::filterChanged);
        // The panel's sections are not the pipeline's groups. Switch 1 covers Sharpen, which runs
        // in group 0, as well as Vignette in group 1, so both lists lose an entry while Color,
        // under the other switch, stays.
        panel()->filterSwitch(1)->click();
        // A section switched as a whole is told by filterRefreshed, once. It must not send
        // filterChanged too, which would tell the same click twice.
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(stepNames(panel()->filterList(0)), QStringList{"Color"});
        QVERIFY(panel()->filterList(1).isEmpty());
        // Switched off, the section counts as unmodified and its reset button is off, though its
        // controls keep their values. The second click below brings Vignette back without anything
        // being set again.
        QVERIFY(!panel()->filterGroup()->isModified());
        QVERIFY(!panel()->filterResetButton(1)->isEnabled());
        panel()->filterSwitch(1)->click();
        QCOMPARE(stepNames(panel()->filterList(1)), QStringList{"Vignette"});
    }

    void darkMagicColourDragsTheBrightOne()
    {
        freshPage();
        setFilterControl(panel(), QStringLiteral("Color"), QStringLiteral("magiccolor"), 1);
        auto* dark = qobject_cast<CoSliderBox*>(panel()->filterWidget("Color", "magiccolor/amountDrk"));
        auto* bright = qobject_cast<CoSliderBox*>(panel()->filterWidget("Color", "magiccolor/amountBrt"));
        // The cast gives null for a missing control as well as for one of another type, so this
        // one check covers both.
        QVERIFY(dark && bright);
        // The page is never shown here, so isVisible() would be false for every control.
        // isHidden() asks only whether the control itself has been hidden.
        QVERIFY(!dark->isHidden());
        QVERIFY(!panel()->skinTonesCheckBox()->isHidden());
        bright->setValue(40);
        dark->setValue(80);
        // The bright slider moves by the same amount as the dark one. It rises by 30 here, so the
        // dark one stood at 50 before it went to 80.
        QCOMPARE(int(bright->value()), 70);
        dark->setValue(5);
        // From 80 to 5 is a move of -75, and 70 - 75 = -5 is held at the lower end, 0.
        QCOMPARE(int(bright->value()), 0);
        bright->setValue(30);
        dark->setValue(20);
        // A value set on the bright slider becomes the new starting point: the dark one goes from
        // 5 to 20, so 30 + 15 = 45.
        QCOMPARE(int(bright->value()), 45);
        QVERIFY(waitIdle(m_page.get()));
    }

    void loadsRaiseNoSignal()
    {
        freshPage();
        QVariantMap map = panel()->writeBatchSettings();
        // toMap() gives a copy. Each changed group has to be put back into the map that holds it,
        // or the change is lost; the Color stage, two levels down, is put back twice.
        QVariantMap crop = map.value("crop").toMap();
        crop["left"] = 7;
        map["crop"] = crop;
        QVariantMap resize = map.value("resize").toMap();
        resize["axis"] = "height";
        resize["height"] = 33;
        map["resize"] = resize;
        QVariantMap color = map.value("color").toMap();
        QVariantMap stage = color.value("Color").toMap();
        stage["contrast"] = 15;
        color["Color"] = stage;
        map["color"] = color;
        QSignalSpy geometry(panel(), &BatchControlFrame::geometryChanged);
        QSignalSpy filter(panel(), &BatchControlFrame::filterChanged);
        QSignalSpy refreshed(panel(), &BatchControlFrame::filterRefreshed);
        QSignalSpy curve(panel(), &BatchControlFrame::curveChanged);
        QSignalSpy film(panel(), &BatchControlFrame::filmChanged);
        QSignalSpy light(panel(), &BatchControlFrame::lightChanged);
        panel()->readBatchSettings(map);
        // The panel sends geometry changes after a delay, so counting right after the load would
        // prove nothing. The wait has to stay longer than that delay.
        QTest::qWait(700);
        for (QSignalSpy* spy : {&geometry, &filter, &refreshed, &curve, &film, &light})
            QCOMPARE(spy->count(), 0);
        // Values that come from a settings map count as the saved state, not as the user's
        // changes. The automatic file depends on this, as it is written only for a modified panel.
        QVERIFY(!panel()->isModified());
        QCOMPARE(panel()->marginBox(0)->value(), 7);
        QVERIFY(panel()->sizeRadio(2)->isChecked());
        QCOMPARE(panel()->lengthCombo(2)->currentText(), QStringLiteral("33"));
        QCOMPARE(stepNames(panel()->filterList(0)), QStringList{"Color"});
        QCOMPARE(int(qobject_cast<CoSliderBox*>(panel()->filterWidget("Color", "contrast"))->value()), 15);
    }

    // ---- settings map ----

    void settingsMapReadsBackWhole()
    {
        freshPage();
        panel()->marginBox(1)->setValue(4);
        panel()->sizeRadio(4)->click();
        // A text that is no number must not reach the settings as it stands. It is written as 1,
        // and the second page then shows 1 in the field.
        panel()->lengthCombo(4)->setEditText(QStringLiteral("abc"));
        setFilterControl(panel(), QStringLiteral("Sharpen"), QStringLiteral("amount"), 2);
        ActionProperty layer(QStringLiteral("Film"), {{QStringLiteral("mode"), QStringLiteral("Kodak")}});
        layer.setText(QStringLiteral("Kodak"));
        // Slot 2 is filled while 0 and 1 stay empty, so a reader that closed the gaps would put
        // the layer into slot 0 and fail below.
        panel()->filmList()->setActionProperty(2, layer);
        const QVariantMap written = panel()->writeBatchSettings();
        QCOMPARE(written.value("version").toInt(), 2);
        QCOMPARE(written.value("resize").toMap().value("axis").toString(), QStringLiteral("longer"));
        QCOMPARE(written.value("resize").toMap().value("longer").toInt(), 1);
        // All six slots are written, empty ones included; this is how a layer keeps its slot.
        // filmActions() by contrast gives only the filled ones, hence the size of 1 further down.
        QCOMPARE(written.value("film").toList().size(), 6);

        BatchWidget other;
        other.controlFrame()->readBatchSettings(written);
        BatchControlFrame* p = other.controlFrame();
        QCOMPARE(p->marginBox(1)->value(), 4);
        QVERIFY(p->sizeRadio(4)->isChecked());
        QCOMPARE(p->lengthCombo(4)->currentText(), QStringLiteral("1"));
        QCOMPARE(stepNames(p->filterList(0)), QStringList{"Sharpen"});
        QCOMPARE(p->filmActions().size(), 1);
        QCOMPARE(p->filmList()->actionProperty(2).text(), QStringLiteral("Kodak"));
        // Writing again must give the same map, which also covers the groups that are not looked
        // at one by one above.
        QCOMPARE(p->writeBatchSettings(), written);
    }

    void versionOneFilesAreUpgraded()
    {
        QVariantMap old;
        // The old form has no version, keeps colour effects as a list of names and filters as
        // plain numbers. All of these are folded into the fields of one Color stage; of the two
        // toning names given here, BlackAndWhite is the one kept.
        old["color"] = QStringList{"Sepia", "BlackAndWhite", "Negative"};
        old["filter"] = QVariantMap{{"Decolor", 1}, {"Brighten", 5}, {"Sharpen", 2}};
        old["film"] = QVariantList{QVariantMap{{"parameters", QVariantMap{{"mode", "LightLeak"}}}},
                                   QVariantMap{{"parameters", QVariantMap{{"mode", "Film"}}}}};
        const QVariantMap up = upgradeBatchSettings(old).toMap();
        const QVariantMap color = up.value("color").toMap().value("Color").toMap();
        QCOMPARE(color.value("colorFilter").toString(), QStringLiteral("BlackAndWhite"));
        QCOMPARE(color.value("negative").toBool(), true);
        QCOMPARE(color.value("saturation").toInt(), -7);
        QCOMPARE(color.value("screen").toInt(), 100);
        QCOMPARE(up.value("filter").toMap().value("Sharpen").toMap().value("amount").toInt(), 2);
        // The old film list held light leaks and films together. They are parted by their mode, so
        // one entry goes to each list.
        QCOMPARE(up.value("light").toList().size(), 1);
        QCOMPARE(up.value("film").toList().size(), 1);
        // No "enabled" in the old filter map: the filter group comes back switched off.
        BatchWidget page;
        // The old map is handed over as it is: the panel upgrades it while reading, and callers
        // need not look at the version.
        page.controlFrame()->readBatchSettings(old);
        QVERIFY(!page.controlFrame()->filterSwitch(1)->isChecked());
        QVERIFY(page.controlFrame()->filterSwitch(0)->isChecked());
    }

    void objectSlotsFollowTheLayer()
    {
        freshPage();
        EditorObjectControlItem* layer = m_page->objectController();
        BatchControlObjectListFrame* list = panel()->objectList();
        auto* a = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        auto* b = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        layer->addObject(a);
        layer->addObject(b);
        // An object goes onto the layer first and is then entered in a slot. Slots 1 and 3 leave
        // gaps, so a mix-up between a slot's number and a place in a list of objects would show.
        list->addItem(1, a);
        list->addItem(3, b);
        QCOMPARE(list->indexOf(b), 3);
        layer->selectItem(a, true);
        // With false the second object joins the selection instead of replacing it, which gives
        // the title button below two selected objects to start from.
        layer->selectItem(b, false);
        QCOMPARE(layer->selectedItems().size(), 2);
        // The title button makes its object the only one selected. Clicked again, with its object
        // selected alone, it clears the selection.
        list->titleButton(1)->click();
        QCOMPARE(layer->selectedItems(), QList<EditorObjectItem*>{a});
        list->titleButton(1)->click();
        QVERIFY(layer->selectedItems().isEmpty());

        QSignalSpy changed(list, &BatchControlObjectListFrame::changed);
        // Entering the objects may have marked the panel as modified, so the mark is cleared to
        // prove that the check box sets it by itself.
        panel()->clearModified();
        list->checkBox(3)->click();
        QVERIFY(!b->isVisible());
        QCOMPARE(changed.count(), 1);
        QVERIFY(panel()->isModified());

        // The settings keep the objects with their slots; reading them back refills the slots.
        const QVariantList entries = list->objectList();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].toMap().value("index").toInt(), 1);
        QCOMPARE(entries[1].toMap().value("index").toInt(), 3);
        BatchWidget other;
        other.controlFrame()->readBatchSettings(panel()->writeBatchSettings());
        QVERIFY(other.controlFrame()->objectList()->item(1));
        QVERIFY(other.controlFrame()->objectList()->item(3));
        QVERIFY(!other.controlFrame()->objectList()->item(0));
        // Reading the settings has to fill both places: the slots of the panel and the layer that
        // draws the objects.
        QCOMPARE(other.objectController()->objectItems(false).size(), 2);

        // Deleting an object from the layer empties its slot.
        layer->removeObject(a);
        // The object was removed on the layer, not in the list; the slot has to learn of it and
        // drop its pointer, or it would point to an object that has gone.
        QVERIFY(!list->item(1));
        QVERIFY(!list->titleButton(1)->isEnabled());
    }

    // ---- object slots: the add menu's clipboard entry ----

    void clipboardEntry_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("added");
        QTest::newRow("two copied objects: the last one") << "objects" << true << "last";
        QTest::newRow("the last entry does not load: the one before it") << "objects+broken" << true << "last";
        QTest::newRow("no entry loads: the message and nothing added") << "broken" << true << "";
        QTest::newRow("a picture: an image object") << "image" << true << "image";
        QTest::newRow("text only: the entry is off") << "text" << false << "";
    }

    void clipboardEntry()
    {
        QFETCH(QString, content);
        QFETCH(bool, enabled);
        QFETCH(QString, added);
        freshPage();
        EditorObjectControlItem* layer = m_page->objectController();
        BatchControlObjectListFrame* list = panel()->objectList();
        // Copied in another canvas: two shapes told apart by their size, the last one anchored nowhere.
        EditorObjectControlItem source;
        source.setImageRect(QRectF(0, 0, 400, 300));
        auto* first = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        first->setRect(QRectF(-10, -10, 20, 20));
        first->setPos(100, 100);
        auto* last = new EditorObjectShapeItem(QStringLiteral("ellipse-fill"));
        last->setRect(QRectF(-30, -15, 60, 30));
        last->setPos(200, 150);
        source.addObject(first);
        source.addObject(last);
        // An image object whose picture did not come along: it loads with nothing to show.
        QVariantMap broken = EditorObjectControlItem::objectToVariant(last).toMap();
        broken.insert(QStringLiteral("objectType"), QStringLiteral("image"));
        if (content == QLatin1String("objects")) {
            source.copyObjects({first, last});
        } else if (content.contains(QLatin1String("broken"))) {
            // Two broken entries are the start value, for the row in which nothing loads. The row
            // "objects+broken" replaces them by two good ones and a broken last, which forces the
            // search to go back by one.
            QVariantList entries{broken, broken};
            if (content.startsWith(QLatin1String("objects")))
                entries = {EditorObjectControlItem::objectToVariant(first), EditorObjectControlItem::objectToVariant(last),
                           broken};
            ProjectWriter writer;
            writer.setOption(3, true);
            writer.addJson(QStringLiteral("dmxobject.json"),
                           {{QStringLiteral("version"), 421}, {QStringLiteral("objectList"), entries}});
            auto* mime = new QMimeData;
            mime->setData(QStringLiteral("application/x-duskmeadow-object-list"), writer.toData());
            // The clipboard takes the data over and deletes it, so it must be made with new and
            // not deleted here.
            QApplication::clipboard()->setMimeData(mime);
        } else if (content == QLatin1String("image")) {
            QImage picture(24, 16, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(10, 200, 30));
            QApplication::clipboard()->setImage(picture);
        } else {
            QApplication::clipboard()->setText(QStringLiteral("only words"));
        }
        // The page may hold objects already. Taking these from the later list leaves just what the
        // entry has added.
        const QList<EditorObjectItem*> before = layer->objectItems(false);
        list->addButton(0)->click();
        CoIconButton* entry = openPopupEntry(QStringLiteral("clipboard"));
        QVERIFY(entry);
        QCOMPARE(entry->isEnabled(), enabled);
        if (!enabled) {
            // The menu would otherwise stay open as a visible top-level window, where
            // openPopupEntry() could find it in a later test.
            qobject_cast<CoPopup*>(entry->window())->close();
            QVERIFY(!list->item(0));
            return;
        }
        // A message is posted before the spy is made, so the holder is in place to be watched and
        // this first message is not counted.
        CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
        QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
        entry->click();
        QList<EditorObjectItem*> now = layer->objectItems(false);
        for (EditorObjectItem* item : before)
            now.removeOne(item);
        if (added.isEmpty()) {
            // One message for the whole clipboard, although two entries have failed, and neither
            // the layer nor the slot may have changed.
            QCOMPARE(toasts.count(), 1);
            QCOMPARE(toasts.first().at(1).toString(),
                     QCoreApplication::translate("BatchControlFrame", "error/unsupportedformat"));
            QVERIFY(now.isEmpty());
            QVERIFY(!list->item(0));
            return;
        }
        QCOMPARE(toasts.count(), 0);
        QCOMPARE(now.size(), 1);
        EditorObjectItem* object = list->item(0);
        QCOMPARE(object, now.first());
        // The shape stood at (200, 150) on its own canvas. In a batch it must suit photos of any
        // size, so it gives up that place for anchor 5 with no offset.
        QCOMPARE(object->pos(), QPointF(0, 0));
        QCOMPARE(object->anchor(), 5);
        QVERIFY(object->isVisible());
        if (added == QLatin1String("last")) {
            QCOMPARE(object->type(), int(EditorObjectShapeItem::Type));
            // The first shape is 20 x 20 and the last 60 x 30, so the rectangle tells which of the
            // two was taken.
            QCOMPARE(object->rect(), last->rect());
        } else {
            QCOMPARE(object->type(), int(EditorObjectImageItem::Type));
        }
    }

    // ---- object slots: a metafile picked from the add menu's image entry ----

    // The slot fills once the file is converted off the GUI thread.
    void imageEntryTakesAMetafileOnceConverted()
    {
        const QString file = QStringLiteral(DMX_EMF_FIXTURES "/rect.emf");
        QVERIFY(QFileInfo::exists(file));
        freshPage();
        BatchControlObjectListFrame* list = panel()->objectList();
        list->addButton(0)->click();
        CoIconButton* entry = openPopupEntry(QStringLiteral("image"));
        QVERIFY(entry);
        // Has to be arranged before the click, since the click opens the file dialog and returns
        // only when that has been answered.
        TestSupport::answerNextFileDialog(file);
        entry->click();
        // The click must come back with the slot still empty. If the item were here already, the
        // file would have been converted while the window stood still.
        QVERIFY(!list->item(0));
        QTRY_VERIFY_WITH_TIMEOUT(list->item(0), 20000);
        auto* image = qobject_cast<EditorObjectImageItem*>(list->item(0));
        QVERIFY(image);
        QCOMPARE(image->naturalSize(), QSizeF(100, 50));
        // Beside the picture drawn from it the object keeps the metafile's own bytes.
        QVERIFY(!image->emfData().isEmpty());
        QCOMPARE(image->anchor(), 5);
        QVERIFY(image->isVisible());
        QVERIFY(m_page->objectController()->objectItems(false).contains(image));
    }

    // ---- object slots: the anchor of a batch object ----

    void anchorFrameShowsThePastedImagesAnchor()
    {
        freshPage();
        EditorObjectControlItem* layer = m_page->objectController();
        BatchControlObjectListFrame* list = panel()->objectList();
        QImage picture(20, 10, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(10, 200, 30));
        QApplication::clipboard()->setImage(picture);
        list->addButton(0)->click();
        CoIconButton* entry = openPopupEntry(QStringLiteral("clipboard"));
        QVERIFY(entry);
        entry->click();
        EditorObjectItem* object = list->item(0);
        QVERIFY(object);
        QCOMPARE(object->type(), int(EditorObjectImageItem::Type));
        QCOMPARE(object->anchor(), 5);
        // The title button clears the selection when its object is the only one selected. A pasted
        // object may be selected already, so the click below needs an empty selection to start
        // from.
        layer->clearSelection();
        list->titleButton(0)->click();
        QCOMPARE(layer->selectedItems(), QList<EditorObjectItem*>{object});
        auto* dialog = m_page->window()->findChild<EditorObjectPropertyDialog*>();
        QVERIFY(dialog);
        EditorObjectAnchorPropFrame* anchors = dialog->anchorFrame();
        // Asks whether the frame would show if the dialog did. Plain isVisible() would depend on
        // windows which this test never shows.
        QVERIFY(anchors->isVisibleTo(dialog));
        // The buttons' ids in the group are the anchor numbers, so 5 here matches object->anchor()
        // above.
        QVERIFY(anchors->buttonGroup()->button(5)->isChecked());
        // The bottom-right point puts the picture into the photo's bottom-right corner.
        anchors->buttonGroup()->button(9)->click();
        QCOMPARE(object->anchor(), 9);
        // The object's rectangle is in its own coordinates; it has to be mapped to the scene
        // before it can be held against the photo's.
        const QRectF r = object->mapRectToScene(object->rect());
        QCOMPARE(r.bottomRight(), layer->imageRect().bottomRight());
        // The boxes give the distance from the anchor point. They read 0 because the new anchor
        // places the picture afresh, instead of keeping its old place and stating that as an
        // offset.
        QCOMPARE(anchors->xBox()->value(), 0);
        QCOMPARE(anchors->yBox()->value(), 0);
    }

    // ---- settings file ----

    void automaticFileIsWrittenOnlyWhenModified()
    {
        const QString path = appDataPath() + QStringLiteral("/batch.dmxbat");
        // The path is the same for every page in the process. It is cleared before and after, so
        // neither an earlier test nor this one decides what a later page reads at its start.
        QFile::remove(path);
        {
            BatchWidget page;
            // The first start finds no file: that is no fault, so nothing is printed.
            MessageRecorder recorder;
            page.created();
            QTRY_VERIFY(!page.isWaiting());
            QTest::qWait(100);
            // (The offscreen platform's own notes, such as on raise(), are no concern here.)
            const QStringList archive = recorder.matching(QStringLiteral("zip")) + recorder.matching(QStringLiteral("No such file"));
            QVERIFY2(archive.isEmpty(), qPrintable(archive.join(QLatin1Char('\n'))));
            // The panel is unmodified at this point, so closing must not create the file. The
            // second call, after the margin has changed, must.
            page.aboutToClose();
            QVERIFY(!QFile::exists(path));
            page.controlFrame()->marginBox(3)->setValue(9);
            // The mark comes with the delayed commit and not with setValue(). Closing before it is
            // set would take the panel for unchanged and save nothing.
            QTRY_VERIFY(page.controlFrame()->isModified());
            page.aboutToClose();
            QVERIFY(QFile::exists(path));
        }
        BatchWidget restored;
        QSignalSpy modalSpy(qApp, &QApplication::focusChanged);
        restored.created();
        QTRY_COMPARE(restored.controlFrame()->marginBox(3)->value(), 9);
        // What has been restored is no change of the user's, or each start would lead to another
        // save at the end.
        QVERIFY(!restored.controlFrame()->isModified());
        QFile::remove(path);
    }

    // The settings the page saves as it closes, when they cannot be written (here a folder holds
    // their name), are said with where and why: they do not vanish without a word.
    void failedAutomaticSaveIsShown()
    {
        const QString path = appDataPath() + QStringLiteral("/batch.dmxbat");
        QFile::remove(path);
        // A folder with another one inside takes the file's name, so a file can neither be opened
        // under it nor be renamed onto it.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/in the way")));
        QStringList texts;
        // The start says it cannot read that name too; both are answered as they come.
        auto answering = acceptingMessages(&texts);
        // Only the start of the expected text, up to the path. The reason that follows comes from
        // the system or the writer and is not compared word for word.
        const QString unsaved = QCoreApplication::translate("BatchWidget", "batch/autosettingsunsaved")
                                    .arg(QDir::toNativeSeparators(path));
        {
            BatchWidget page;
            page.created();
            QTRY_VERIFY(!page.isWaiting());
            QTest::qWait(100);
            page.controlFrame()->marginBox(3)->setValue(9);
            QTRY_VERIFY(page.controlFrame()->isModified());
            // Counted here because the start has already given a message about the same name; only
            // the one that closing adds is of interest.
            const int before = texts.size();
            QVERIFY(!texts.join(QLatin1Char('\n')).contains(unsaved));
            page.aboutToClose();
            QTRY_COMPARE(texts.size(), before + 1);
        }
        // The folder must go before the next test, which expects to write a file under this very
        // name.
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY2(texts.last().startsWith(unsaved + QLatin1Char(' ')), qPrintable(texts.last()));
        // With the reason after the place.
        QVERIFY2(texts.last().size() > unsaved.size() + 1, qPrintable(texts.last()));
    }

    // The settings the page saves as it closes keep their image objects at their loaded sizes
    // and are read again at the next start: here a 144 MP object, whose 576 MB picture member
    // is past the 512 MiB the reader once took of a member.
    void autoSavedSettingsWithALargeImageObjectReopen()
    {
        const QString path = appDataPath() + QStringLiteral("/batch.dmxbat");
        QFile::remove(path);
        // 12000 x 12000 pixels at 4 bytes make 576,000,000 bytes, while 512 MiB are 536,870,912. A
        // smaller picture would no longer reach past the old limit.
        const QSize size(12000, 12000);
        {
            BatchWidget page;
            page.created();
            QTRY_VERIFY(!page.isWaiting());
            QImage picture(size, QImage::Format_ARGB32_Premultiplied);
            picture.fill(qRgba(0, 0, 0, 0));
            // One blue pixel at the far end of the first row. Found again after the reopening, it
            // shows that the full width and the order of the colour channels have come through.
            picture.setPixel(size.width() - 1, 0, qRgba(0, 0, 120, 255));
            auto* object = new EditorObjectImageItem;
            // setImage() returns the size it has kept. Equal to the one given, it shows that the
            // object did not shrink the picture, without which the test would prove nothing.
            QCOMPARE(object->setImage(picture), size);
            // Lets go of the test's own hold on the pixels, so that it does not keep 576 MB alive
            // through the save.
            picture = QImage();
            page.objectController()->addObject(object);
            page.controlFrame()->objectList()->addItem(0, object);
            page.controlFrame()->marginBox(3)->setValue(9);
            QTRY_VERIFY(page.controlFrame()->isModified());
            page.aboutToClose();
            QVERIFY(QFile::exists(path));
        }
        BatchWidget restored;
        restored.created();
        const QList<ProjectReader*> readers = restored.findChildren<ProjectReader*>();
        QVERIFY(!readers.isEmpty());
        // created() has only begun the reading. No event loop has run since, so a spy made now
        // still catches the end; the last reader among the page's children is taken as the one at
        // work.
        QSignalSpy read(readers.last(), &ProjectReader::finished);
        QVERIFY(read.wait(120000));
        QTRY_VERIFY(restored.controlFrame()->objectList()->item(0));
        QCOMPARE(restored.controlFrame()->marginBox(3)->value(), 9);
        const QList<EditorObjectItem*> items = restored.objectController()->objectItems(false);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->type(), int(EditorObjectImageItem::Type));
        const QImage image = static_cast<EditorObjectImageItem*>(items.first())->image();
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixel(size.width() - 1, 0), qRgba(0, 0, 120, 255));
        QFile::remove(path);
    }

    void unreadableChosenFilesChangeNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("not a container") << 0;
        QTest::newRow("no dmxbat.json") << 1;
        QTest::newRow("entry of the wrong type") << 2;
        QTest::newRow("group of the wrong type") << 3;
        QTest::newRow("a picture past the reader's caps") << 4;
    }

    void unreadableChosenFilesChangeNothing()
    {
        QFETCH(int, kind);
        const QString path = m_dir.filePath(QStringLiteral("bad%1.dmxbat").arg(kind));
        if (kind == 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Begins with the two letters of a zip archive and goes on with plain text, so a
            // glance at the first bytes is not enough to turn it down.
            f.write("PK no archive at all");
        } else {
            ProjectWriter writer;
            if (kind == 1)
                writer.addJson(QStringLiteral("other.json"), {{"version", 2}});
            else if (kind == 2)
                writer.addData(QStringLiteral("dmxbat.json"), QByteArray("[1, 2, 3]"));
            else if (kind == 3)
                writer.addJson(QStringLiteral("dmxbat.json"), {{"version", 2}, {"crop", QStringLiteral("wide")}});
            else {
                writer.addJson(QStringLiteral("dmxbat.json"), {{"version", 2}});
                // Dividing the limit by 32768 and adding one row always gives a little too much:
                // the stated picture exceeds MaxProjectPixels by at least 1 and at most 32768
                // pixels. It is thus the limit itself that is tested, not merely some huge number.
                writer.addData(QStringLiteral("embed0.bin"),
                               rawPictureStating(32768, int(ProjectLimits::MaxProjectPixels / 32768 + 1)));
            }
            QString error;
            QVERIFY2(writer.writeFile(path, &error), qPrintable(error));
        }
        BatchWidget page;
        // A value that differs from a fresh page's, so a failed load that resets the panel would
        // be noticed as well as one that half applies the file.
        page.controlFrame()->marginBox(0)->setValue(3);
        QStringList texts;
        auto answering = acceptingMessages(&texts);
        page.loadSettings(path);
        QTRY_COMPARE(texts.size(), 1);
        // No language is loaded at this point, so captions come out as their keys. This is why
        // captionsTranslated() has to stay the last test.
        QVERIFY2(texts.first().startsWith(QStringLiteral("msg/failedtoload")), qPrintable(texts.first()));
        QCOMPARE(page.controlFrame()->marginBox(0)->value(), 3);

        // The same file as the automatic one, read as the page starts, is said too: where it is
        // and why it could not be read.
        QFile::remove(page.settingsFilePath());
        // QFile::copy() does not overwrite, so the remove before it is needed for the copy to
        // succeed when a file of that name is there.
        QVERIFY(QFile::copy(path, page.settingsFilePath()));
        page.created();
        QTRY_COMPARE(texts.size(), 2);
        const QString automatic = QCoreApplication::translate("BatchWidget", "batch/autosettingsunreadable")
                                      .arg(QDir::toNativeSeparators(page.settingsFilePath()));
        QVERIFY2(texts.at(1).startsWith(automatic + QLatin1Char(' ')), qPrintable(texts.at(1)));
        // The reason the chosen file's message gave, or that it holds no settings.
        QCOMPARE(texts.at(1).mid(automatic.size()), texts.at(0).mid(QCoreApplication::translate("BatchWidget", "msg/failedtoload").size()));
        // In these three kinds the container opens but holds no usable settings. Kinds 0 and 4
        // fail earlier, in the reading itself, and give another reason.
        if (kind == 1 || kind == 2 || kind == 3)
            QVERIFY2(texts.at(1).endsWith(QCoreApplication::translate("BatchWidget", "batch/nosettings")),
                     qPrintable(texts.at(1)));
        QCOMPARE(page.controlFrame()->marginBox(0)->value(), 3);
        QVERIFY(!page.controlFrame()->isModified());
        QFile::remove(page.settingsFilePath());
    }

    // ---- page ----

    void addingSelectsTheNewRowsAndLoadsTheFirst()
    {
        freshPage();
        const QString a = writePhoto(m_dir.filePath("a.png"), QSize(20, 10), Qt::red, Qt::red);
        const QString b = writePhoto(m_dir.filePath("b.png"), QSize(20, 10), Qt::blue, Qt::blue);
        m_page->loadFiles({a, b});
        const QModelIndexList rows = m_page->strip()->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 2);
        // Row 0 is the photo from freshPage(), so the first of the new ones is row 1. Both new
        // rows are selected, but only one can be current, and that one is loaded.
        QCOMPARE(m_page->strip()->currentIndex().row(), 1);
        QTRY_COMPARE(pipeline()->loadedPath(), a);
        QVERIFY(waitIdle(m_page.get()));
        // A photo already in the strip adds no row and leaves the selection alone.
        m_page->loadFiles({a});
        QCOMPARE(m_page->model()->rowCount(), 3);
        QCOMPARE(m_page->strip()->selectionModel()->selectedRows().size(), 2);
    }

    // A JPEG cut short, beside a whole one: its tile in the strip shows the broken-picture mark
    // the browser shows for it, not an empty or written cell.
    void cutPhotoTileShowsTheBrokenMark()
    {
        const QString whole = writePhoto(m_dir.filePath("whole.jpg"), QSize(400, 300), Qt::blue, Qt::blue, "JPG");
        QVERIFY(!whole.isEmpty());
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString cut = m_dir.filePath("cut.jpg");
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(bytes.left(bytes.size() / 2)) == bytes.size() / 2);
        // Closed before the page opens the file, as bytes still in the buffer would make the cut
        // fall somewhere else.
        out.close();
        // The mark comes out of the resource bundle. Without it the tile would have nothing to
        // draw, and the count of red pixels would fail for the wrong reason.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        const QImage mark = ResourcePicture::image(themeImagePath(QStringLiteral("viewer_file_img_broken.png")));
        QVERIFY(!mark.isNull());

        m_page.reset(new BatchWidget);
        m_page->resize(1100, 760);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_page->loadFiles({cut, whole});
        QCOMPARE(m_page->model()->rowCount(), 2);
        // The mark's red cross, drawn in a tile.
        const auto redIn = [this](int row) {
            QAbstractItemView* strip = m_page->strip();
            const QImage shot = strip->viewport()->grab().toImage();
            // visualRect() counts in the strip's own units and the grabbed picture in device
            // pixels. At a ratio of 2 a tile from 10 to 109 covers the pixels 20 to 219.
            const double d = shot.devicePixelRatio();
            const QRect tile = strip->visualRect(m_page->model()->index(row, 0));
            int count = 0;
            for (int y = int(tile.top() * d); y < int((tile.bottom() + 1) * d) && y < shot.height(); ++y)
                for (int x = int(tile.left() * d); x < int((tile.right() + 1) * d) && x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Near (205, 60, 60), within 30 in each channel, which allows for smoothed
                    // edges. The whole photo beside it is plain blue and cannot come near it, so
                    // its count must be 0.
                    if (qAbs(c.red() - 205) < 30 && qAbs(c.green() - 60) < 30 && qAbs(c.blue() - 60) < 30)
                        ++count;
                }
            return count;
        };
        // The tiles' pictures arrive some time after the rows, so the strip is grabbed anew until
        // the mark has been drawn.
        QTRY_VERIFY_WITH_TIMEOUT(redIn(0) > 8, 20000);
        QCOMPARE(redIn(1), 0);
    }

    void emptyStripShowsTheDropHintAndADroppedFolderAddsItsImages()
    {
        BatchWidget page;
        QVERIFY(!page.controlFrame()->isEnabled());
        page.resize(900, 600);
        page.show();
        QVERIFY(page.view()->dropHintLabel() && page.view()->dropHintLabel()->isVisible());
        const QString folder = m_dir.filePath("dropped");
        QDir().mkpath(folder);
        writePhoto(folder + "/one.png", QSize(30, 20), Qt::red, Qt::red);
        writePhoto(folder + "/two.jpg", QSize(30, 20), Qt::green, Qt::green, "JPEG");
        QFile text(folder + "/notes.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no picture");
        text.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder)});
        // Called directly in place of a real drop. The folder holds three files, and the text file
        // must be passed over without a row.
        page.processMimeData(data);
        QCOMPARE(page.model()->rowCount(), 2);
        QVERIFY(page.controlFrame()->isEnabled());
        QVERIFY(!page.view()->dropHintLabel()->isVisible());
        QVERIFY(waitIdle(&page));
    }

    void compareShowsTheGeometryOutput()
    {
        freshPage();
        panel()->sizeRadio(3)->click();
        // Length 3 is a percentage: 50 % of 80 x 60 gives 40 x 30.
        panel()->lengthCombo(3)->setEditText(QStringLiteral("50"));
        setFilterControl(panel(), QStringLiteral("Color"), QStringLiteral("negative"), 1);
        QSignalSpy geometry(panel(), &BatchControlFrame::geometryChanged);
        QVERIFY(geometry.wait(10000));
        QVERIFY(waitIdle(m_page.get()));
        QTRY_COMPARE(m_page->resultImage().size(), QSize(40, 30));
        QVERIFY(waitIdle(m_page.get()));
        const QImage before = pipeline()->geometryImage();
        // The negative makes sure that the two pictures differ; if they were equal, the checks on
        // compare mode below would pass whichever one was shown.
        QVERIFY(before != m_page->resultImage());
        m_page->resize(800, 600);
        // From here on isVisible() is asked, which is true only for widgets of a window that is
        // shown.
        m_page->show();
        m_page->setCompareMode(true);
        QCOMPARE(m_page->imageItem()->image(), before);
        QVERIFY(m_page->beforeLabel()->isVisible());
        QVERIFY(!m_page->objectController()->isVisible());
        m_page->setCompareMode(false);
        QCOMPARE(m_page->imageItem()->image(), m_page->resultImage());
        QVERIFY(!m_page->beforeLabel()->isVisible());
        QVERIFY(m_page->objectController()->isVisible());
        // The size read-out names the photo and what it becomes.
        QCOMPARE(m_page->bottomFrame()->sizeLabel()->text(), QStringLiteral("80 x 60 \u2192 40 x 30"));
    }

    void backgroundButtonPatternsTheCanvas_data() { TestSupport::addThemeRows(); }

    // The bar's background button under the main window's own sheets: the page's canvas shows the
    // pattern beside the photo while it is checked and its plain ground once it is not.
    void backgroundButtonPatternsTheCanvas()
    {
        QFETCH(QString, theme);
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        QVERIFY(selectTheme(theme));
        freshPage();
        QVERIFY(TestSupport::applyThemeSheets(m_page.get()));
        m_page->resize(1000, 700);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        BackgroundPatternButton* button = m_page->bottomFrame()->backgroundButton();
        QVERIFY(button->isVisible());
        // Gives the set of distinct colours in the view's corners: one colour for a plain ground,
        // two or more for a pattern, whichever colours the theme uses.
        auto corner = [this] { return TestSupport::cornerColours(m_page->view()); };
        const QSet<QRgb> plain = corner();
        QTest::mouseClick(button, Qt::LeftButton);
        const QSet<QRgb> patterned = corner();
        QTest::mouseClick(button, Qt::LeftButton);
        const QSet<QRgb> plainAgain = corner();
        // The theme holds for the whole process. It is set back before the checks, since a failed
        // one leaves the function at once and the tests after it would run under the wrong theme.
        selectTheme(QStringLiteral("basic"));
        QCOMPARE(plain.size(), 1);
        QVERIFY2(patterned.size() >= 2, "the checked button leaves the canvas plain");
        QCOMPARE(plainAgain, plain);
    }

    void removingTheLastPhotoEmptiesThePage()
    {
        freshPage();
        m_page->resize(800, 600);
        m_page->show();
        QVERIFY(panel()->isEnabled());
        QVERIFY(m_page->bottomFrame()->sizeLabel()->isVisible());
        m_page->model()->removeRows(0, 1);
        QVERIFY(!panel()->isEnabled());
        QVERIFY(!m_page->bottomFrame()->sizeLabel()->isVisible());
        QVERIFY(m_page->view()->dropHintLabel()->isVisible());
        QVERIFY(!m_page->bottomFrame()->saveButton()->isEnabled());
        QVERIFY(m_page->bottomFrame()->openButton()->isEnabled());
    }

    // "Remove All" of the strip's menu, with the photos shown: the page shows its drop hint whole,
    // centred in the view, and no photo any more.
    void removeAllShowsTheWholeDropHint()
    {
        freshPage();
        const QString second = writePhoto(m_dir.filePath(QStringLiteral("second.png")), QSize(60, 40), Qt::green, Qt::blue);
        m_page->loadFiles({second});
        QVERIFY(waitIdle(m_page.get()));
        m_page->resize(900, 600);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QVERIFY(waitIdle(m_page.get()));
        QVERIFY(!m_page->imageItem()->image().isNull());
        // Emptied while another photo loads, as a click on it and then on the menu does.
        const QModelIndex other = m_page->model()->index(0, 0);
        // Picks whichever of the two rows is not current. Setting the current row again would
        // start no load, and the state to be tested would never come about.
        m_page->strip()->setCurrentIndex(other == m_page->strip()->currentIndex() ? m_page->model()->index(1, 0) : other);
        QVERIFY(m_page->pipeline()->stage() != BatchWidgetPrivate::Idle);
        m_page->strip()->removeAllFiles();
        // The load in flight has to end by itself, and its result must not bring a photo back onto
        // the emptied page.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pipeline()->stage(), BatchWidgetPrivate::Idle, 20000);
        DropHintLabel* hint = m_page->view()->dropHintLabel();
        QVERIFY(hint && hint->isVisible());
        // A label narrower than its size hint would have its text cut off; merely being visible
        // does not rule that out.
        QVERIFY2(hint->width() >= hint->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(hint->width()).arg(hint->sizeHint().width())));
        const QRect inside = m_page->view()->viewport()->rect();
        QVERIFY(inside.contains(hint->geometry()));
        // Widths of odd and even pixel counts cannot share an exact centre, so one pixel of
        // difference is allowed.
        QVERIFY(qAbs(hint->geometry().center().x() - inside.center().x()) <= 1);
        QTRY_VERIFY(m_page->imageItem()->image().isNull());
        QVERIFY(!m_page->bottomFrame()->sizeLabel()->isVisible());
    }

    void rejectedFilmPanelLeavesTheSlotEmpty_data()
    {
        QTest::addColumn<bool>("light");
        QTest::newRow("film") << false;
        QTest::newRow("light") << true;
    }

    void rejectedFilmPanelLeavesTheSlotEmpty()
    {
        QFETCH(bool, light);
        freshPage();
        QSignalSpy changed(panel(), light ? &BatchControlFrame::lightChanged : &BatchControlFrame::filmChanged);
        BatchControlFilmListFrame* list = light ? panel()->lightList() : panel()->filmList();
        list->addButton(0)->click();
        auto* filmPanel = m_page->window()->findChild<EditorFilmPanel*>();
        QVERIFY(filmPanel);
        QCOMPARE(filmPanel->kind(), int(light ? EditorFilmPanel::Light : EditorFilmPanel::Film));
        // The panel carries the number of the slot it was opened for. The film and the light list
        // share one kind of panel, told apart by kind().
        QCOMPARE(filmPanel->property("_filmIndex").toInt(), 0);
        filmPanel->reject();
        // Lets anything the closing has put off run now, so a late signal would still be counted
        // and a late change of the slot still be seen.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QVERIFY((light ? panel()->lightActions() : panel()->filmActions()).isEmpty());
        QCOMPARE(list->leftBox(0)->currentIndex(), 0);
    }

    void curveSwitchOpensTheEditorAndACancelUnchecksIt()
    {
        freshPage();
        QSignalSpy curve(panel(), &BatchControlFrame::curveChanged);
        panel()->curveCheckBox()->click();
        QVERIFY(panel()->curvePanel());
        // The panel remembers that the check box opened it. This is what allows a cancel to take
        // the tick back, as no curve has been set.
        QVERIFY(panel()->curvePanel()->property("_fromCheckBox").toBool());
        panel()->curvePanel()->reject();
        QCoreApplication::processEvents();
        QVERIFY(!panel()->curveCheckBox()->isChecked());
        QCOMPARE(curve.count(), 0);
        QVERIFY(panel()->curveList().isEmpty());
        // A stored curve comes back with its switch and runs as the curve stage.
        QVariantMap map = panel()->writeBatchSettings();
        map["curve"] = QVariantMap{{"enabled", true}, {"parameters", QVariantMap{{"amount", 100}}}};
        panel()->readBatchSettings(map);
        QVERIFY(panel()->curveCheckBox()->isChecked());
        QCOMPARE(panel()->curveList().size(), 1);
        // Reading settings sends no signals, so the run has to be asked for by hand.
        emit panel()->curveChanged();
        QVERIFY(waitIdle(m_page.get()));
        QCOMPARE(pipeline()->lastStartStage(), int(BatchWidgetPrivate::CurveStage));
        QCOMPARE(pipeline()->lastRunSteps(), QStringList{QStringLiteral("Curve")});
    }

    void moreMenuCarriesTheShareEntries()
    {
        BatchWidget page;
        const QList<QAction*> actions = page.bottomFrame()->moreMenu()->actions();
        const int open = actions.indexOf(page.bottomFrame()->openPhotosAction());
        const int load = actions.indexOf(page.bottomFrame()->loadSettingsAction());
        const int info = actions.indexOf(page.bottomFrame()->showInfoAction());
        QVERIFY(open >= 0 && load >= 0 && info >= 0);
        // Paste sits between "open photos" and "load settings"; preview and copy follow "show info".
        QCOMPARE(load - open, 2);
        // The two entries after "show info" have to exist before the list is indexed behind it.
        QVERIFY(actions.size() >= info + 3);
        // With an empty strip the share entries are off, paste stays on.
        QVERIFY(!actions[info + 1]->isEnabled());
        QVERIFY(actions[open + 1]->isEnabled());
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        const QString output = TestSupport::screenshotPath(QStringLiteral("batchtab.png"), m_dir.path());
        // The order of the arguments is fixed by runChild(): after the switch come the output file
        // and then the folder for the photos.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1200x800x24"),
                                          {QString::fromLatin1(ChildSwitch), output, m_dir.filePath("shot")}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        // The current photo fills the middle of the view at fit zoom.
        const QString problem = TestSupport::checkCellShowsPicture(output);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The strip holds three cells: three runs of drawn pixels along its middle line.
        QFile note(output + QStringLiteral(".strip"));
        QVERIFY(note.open(QIODevice::ReadOnly));
        const QStringList r = QString::fromLatin1(note.readAll()).split(QLatin1Char(' '));
        QCOMPARE(r.size(), 4);
        const QRect strip(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
        // Taken close to the right end, where the three cells of a wide strip do not reach, so the
        // ground is measured and not written down for one theme.
        const QColor background = shot.pixelColor(strip.right() - 2, strip.center().y());
        int runs = 0;
        bool inRun = false;
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QColor c = shot.pixelColor(x, strip.center().y());
            // The differences of the three channels are added up; more than 60 counts as drawn, so
            // slight shading of the ground does not.
            const bool drawn = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                                   + qAbs(c.blue() - background.blue()) > 60;
            // A run is counted at its first pixel only. The pattern ground, drawn, drawn, ground,
            // drawn makes two runs, not three.
            if (drawn && !inRun)
                ++runs;
            inRun = drawn;
        }
        QCOMPARE(runs, 3);
    }

    // Last: it loads the English texts, which the tests above read as keys.
    void captionsTranslated()
    {
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        // The language holds for the whole process and is not set back, which rules out any test
        // after this one that expects keys.
        CoLanguage::loadLanguage(QStringLiteral("en"));
        BatchWidget page;
        page.resize(1100, 760);
        page.show();
        page.created();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.isWaiting());
        CaptionCheck check;
        check.walk(QStringLiteral("batch page"), &page);
        QVERIFY2(check.found().isEmpty(), qPrintable(check.found().join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv)
{
    // Called with the switch, the program runs runChild() and not the tests; without it the test
    // class runs as usual, and its screenshot() starts this same program as the child.
    return TestSupport::mainWithScreenshotChild<TestBatchTab>(argc, argv, ChildSwitch, runChild);
}

#include "tst_batchtab.moc"
