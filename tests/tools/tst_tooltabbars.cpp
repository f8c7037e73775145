// The tool-tab bottom bars: the shared zoom operations against a real view, the Collage bar's
// commands and menu, and the Batch bar's size read-out, narrow layout and file dialogs.
#include "TestSupport.h"

#include "browser/viewer/ShareAction.h"
#include "browser/viewer/ShareHelper.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/ZoomSlider.h"
#include "tools/batch/BatchBottomFrame.h"
#include "tools/batch/ToolTabZoom.h"
#include "tools/collage/CollageBottomFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Gives a bar what it needs to build its share entries. The image is an empty one and pasted data
// is ignored, because the tests look at the entries and their state, not at shared content.
class TestShare : public ShareAction {
public:
    IMG::Image shareImage(QString* name) override
    {
        // The name is an optional output, so a caller may pass null.
        if (name)
            *name = QStringLiteral("collage.png");
        return IMG::Image();
    }
    void pasteMimeData(const QMimeData*) override {}
};

// A view of the given size over a scene of the given size, shown.
struct ViewFixture {
    explicit ViewFixture(const QSize& viewSize, const QSizeF& sceneSize)
    {
        view.setScene(&scene);
        scene.setSceneRect(QRectF(QPointF(0, 0), sceneSize));
        view.resize(viewSize);
        // A wide range, so that the zooms set by the tests are not cut off before a bar hands the
        // view its own limits.
        view.setZoomRange(0.01, 100);
    }
    // Declared before the view, so it is destroyed after it and the view never points to a scene
    // that is gone.
    QGraphicsScene scene;
    GraphicsView view;
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name. QtTest calls init before
// each test and again before each row, so no row sees settings or clipboard content left by
// another.
class TestToolTabBars : public QObject {
    Q_OBJECT
private slots:
    void init();

    void setZoomWithOwnValueEmitsNothing();
    void viewNearFitCountsAsFit_data();
    void viewNearFitCountsAsFit();
    void ratioBelowOneCountsAsOne();
    void resizeKeepsFittedViewFitted();
    void collageBarHidesSliderBelow662();
    void collageButtonsRequestPageCommands_data();
    void collageButtonsRequestPageCommands();
    void collageMenuPasteFollowsClipboard();
    void collageOpenDialog();
    void batchSizeText_data();
    void batchSizeText();
    void batchNarrowLayout_data();
    void batchNarrowLayout();
    void batchControlsEnabled();
    void batchMenuOrderWithShare();
    void batchSaveSettingsProposesPicturesFolder();
};

void TestToolTabBars::init()
{
    // A fresh store for every test: dropping the table alone leaves the cached values.
    CoConfigStore::reset();
    // The store is looked up among the direct children of the application object. If none has been
    // created yet the lookup gives null, and deleting null does nothing.
    delete QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
    QApplication::clipboard()->clear();
}

void TestToolTabBars::setZoomWithOwnValueEmitsNothing()
{
    CollageBottomFrame collage(nullptr, nullptr, nullptr);
    BatchBottomFrame batch(nullptr, {});
    ViewFixture fixture(QSize(400, 300), QSizeF(1000, 1000));
    // The limits come first, so that the zooms set below are judged against the range for this
    // view and scene and not against the sliders' initial one.
    collage.updateZoomLimits(&fixture.view);
    batch.updateZoomLimits(&fixture.view);

    QSignalSpy collageSpy(&collage, &CollageBottomFrame::zoomChanged);
    QSignalSpy batchSpy(&batch, &BatchBottomFrame::zoomChanged);
    collage.setZoom(collage.zoom());
    batch.setZoom(batch.zoom());
    // A new value from the view moves the slider without a signal back.
    collage.setZoom(0.5);
    batch.setZoom(0.5);
    QCOMPARE(collage.zoom(), 0.5);
    QCOMPARE(batch.zoom(), 0.5);
    QCOMPARE(collageSpy.count(), 0);
    QCOMPARE(batchSpy.count(), 0);
    // The user's own moves do reach the page.
    collage.zoomSlider()->slider()->setValue(6000);
    batch.zoomSlider()->slider()->setValue(6000);
    QCOMPARE(collageSpy.count(), 1);
    QCOMPARE(batchSpy.count(), 1);
    QCOMPARE(collageSpy.first().first().toDouble(), 0.6);
}

void TestToolTabBars::viewNearFitCountsAsFit_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("fit");
    // The rows are distances from a fit of 1.0 with a limit of 0.1: 1.04 is 0.04 away and 0.95 is
    // 0.05 away, so both count, while 0.5 is far outside. 1.10 sits on the limit itself and must
    // not count.
    QTest::newRow("104 % of a 100 % fit counts as fit") << 1.04 << true;
    QTest::newRow("110 % does not (0.1 is not below 0.1)") << 1.10 << false;
    QTest::newRow("95 % counts as fit") << 0.95 << true;
    QTest::newRow("50 % does not") << 0.5 << false;
}

void TestToolTabBars::viewNearFitCountsAsFit()
{
    QFETCH(double, zoom);
    QFETCH(bool, fit);
    // A small scene in a large view: the fit is capped at 100 %.
    ViewFixture fixture(QSize(800, 600), QSizeF(100, 100));
    BatchBottomFrame batch(nullptr, {});
    CollageBottomFrame collage(nullptr, nullptr, nullptr);
    batch.updateZoomLimits(&fixture.view);
    collage.updateZoomLimits(&fixture.view);
    // Without the cap this scene would fit at about 6, from 600 / 100. The rows measure their
    // distance from 1.0, so that value is confirmed before they are used.
    QCOMPARE(batch.fitZoom(), 1.0);
    fixture.view.setZoom(zoom);
    // Confirms that the view took the zoom unchanged; if it had been limited, the row would test
    // another distance than its name says.
    QCOMPARE(fixture.view.zoom(), zoom);
    QCOMPARE(batch.isViewAtFitZoom(&fixture.view), fit);
    QCOMPARE(collage.isViewAtFitZoom(&fixture.view), fit);
}

void TestToolTabBars::ratioBelowOneCountsAsOne()
{
    // With actual-pixel scaling the fit is capped at 1 / ratio: a ratio taken as 0.5 would allow 200 %.
    ZoomSlider half;
    ZoomSlider one;
    ZoomSlider two;
    // The setting is handed to each slider directly, so the test needs no stored value and all
    // three start alike.
    for (ZoomSlider* s : {&half, &one, &two})
        s->configChanged(QStringLiteral("Common/ActualPixelScale"), true);
    // The view is twenty times the scene, so the cap and not the size decides the fit: 1 / 1 gives
    // 1.0 and 1 / 2 gives 0.5. A ratio of 0.5 taken as it is would give 2.0.
    const QSize view(2000, 2000);
    const QSize scene(100, 100);
    ToolTabZoom::updateZoomLimits(&half, view, 0.5, scene);
    ToolTabZoom::updateZoomLimits(&one, view, 1.0, scene);
    ToolTabZoom::updateZoomLimits(&two, view, 2.0, scene);
    QCOMPARE(ToolTabZoom::fitZoom(&half), ToolTabZoom::fitZoom(&one));
    QCOMPARE(ToolTabZoom::fitZoom(&half), 1.0);
    QCOMPARE(ToolTabZoom::maximumZoom(&half), ToolTabZoom::maximumZoom(&one));
    QCOMPARE(ToolTabZoom::fitZoom(&two), 0.5);
}

void TestToolTabBars::resizeKeepsFittedViewFitted()
{
    ViewFixture fixture(QSize(400, 300), QSizeF(1000, 1000));
    CollageBottomFrame bar(nullptr, nullptr, nullptr);
    fixture.view.show();
    // The bar works from the view's actual size, and the window system may apply a size late, so
    // each step waits for it before asking the bar.
    QTRY_COMPARE(fixture.view.size(), QSize(400, 300));
    bar.updateViewZoom(&fixture.view);
    // The first call has no fitted view to keep: the view takes the slider's zoom.
    bar.updateZoomLimits(&fixture.view);
    // Puts the view at fit by hand; this is the state that the next resize has to preserve.
    fixture.view.setZoom(bar.fitZoom());
    const double smallFit = bar.fitZoom();
    QVERIFY(bar.isViewAtFitZoom(&fixture.view));

    fixture.view.resize(800, 600);
    QTRY_COMPARE(fixture.view.size(), QSize(800, 600));
    // The view still has the old fit of about 0.3 here. It can be recognised as fitted only
    // against the old limits, because the new fit of about 0.6 is more than 0.1 away. Updating the
    // limits before that comparison would lose the fitted state.
    bar.updateViewZoom(&fixture.view);
    // The fit should roughly double, from about 300 / 1000 to 600 / 1000. The factor 1.5 leaves
    // room for margins and still rules out an unchanged fit.
    QVERIFY(bar.fitZoom() > smallFit * 1.5);
    QCOMPARE(fixture.view.zoom(), bar.fitZoom());

    // Away from fit, a resize keeps the zoom.
    fixture.view.setZoom(1.0);
    // A view that is not at fit takes the slider's zoom, so the slider must be at 1.0 as well;
    // otherwise the update would move the view to the slider's older value.
    bar.setZoom(1.0);
    fixture.view.resize(500, 400);
    QTRY_COMPARE(fixture.view.size(), QSize(500, 400));
    bar.updateViewZoom(&fixture.view);
    QCOMPARE(fixture.view.zoom(), 1.0);
    // The bar's limits have replaced the fixture's range of 0.01 to 100.
    QCOMPARE(fixture.view.minimumZoom(), bar.minimumZoom());
    QCOMPARE(fixture.view.maximumZoom(), bar.maximumZoom());
}

void TestToolTabBars::collageBarHidesSliderBelow662()
{
    CollageBottomFrame bar(nullptr, nullptr, nullptr);
    bar.resize(661, 40);
    // Qt holds back the resize event of a hidden widget until it is shown, so the bar is shown
    // before its layout is examined. The two widths lie on either side of the limit: 661 hides the
    // slider and 662 brings it back.
    bar.show();
    QTRY_COMPARE(bar.width(), 661);
    QVERIFY(!bar.zoomSlider()->slider()->isVisibleTo(&bar));
    bar.resize(662, 40);
    QTRY_COMPARE(bar.width(), 662);
    QVERIFY(bar.zoomSlider()->slider()->isVisibleTo(&bar));
}

void TestToolTabBars::collageButtonsRequestPageCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariant>("argument");
    QTest::newRow("rotate left turns by -1") << "rotateLeft" << "rotateRequested" << QVariant(-1);
    QTest::newRow("rotate right turns by 1") << "rotateRight" << "rotateRequested" << QVariant(1);
    QTest::newRow("flip horizontal") << "flipH" << "flipRequested" << QVariant(true);
    QTest::newRow("flip vertical") << "flipV" << "flipRequested" << QVariant(false);
    // The invalid variant marks a signal whose arguments are not checked.
    QTest::newRow("save") << "save" << "saveRequested" << QVariant();
}

void TestToolTabBars::collageButtonsRequestPageCommands()
{
    QFETCH(QString, button);
    QFETCH(QString, signal);
    QFETCH(QVariant, argument);
    CollageBottomFrame bar(nullptr, nullptr, nullptr);
    // The table function runs without a bar, so its rows name the buttons and signals, and the
    // names are resolved here for the bar of this row.
    const QHash<QString, CoIconButton*> buttons{{"rotateLeft", bar.rotateLeftButton()},
                                                {"rotateRight", bar.rotateRightButton()},
                                                {"flipH", bar.flipHorizontalButton()},
                                                {"flipV", bar.flipVerticalButton()},
                                                {"save", bar.saveButton()}};
    QSignalSpy rotate(&bar, &CollageBottomFrame::rotateRequested);
    QSignalSpy flip(&bar, &CollageBottomFrame::flipRequested);
    QSignalSpy save(&bar, &CollageBottomFrame::saveRequested);
    const QHash<QString, QSignalSpy*> spies{{"rotateRequested", &rotate}, {"flipRequested", &flip},
                                            {"saveRequested", &save}};
    buttons.value(button)->click();
    // All three spies are checked, so a button that sends the right command and another one as
    // well also fails.
    for (auto it = spies.cbegin(); it != spies.cend(); ++it)
        QCOMPARE(it.value()->count(), it.key() == signal ? 1 : 0);
    if (argument.isValid())
        QCOMPARE(spies.value(signal)->first().first(), argument);
}

void TestToolTabBars::collageMenuPasteFollowsClipboard()
{
    // Declared before the bar, so it outlives the bar that holds a pointer to it.
    TestShare share;
    CollageBottomFrame bar(nullptr, nullptr, &share);
    bar.show();
    QVERIFY(bar.shareHelper() && bar.shareHelper()->pasteAction());
    QAction* paste = bar.shareHelper()->pasteAction();
    QSignalSpy hide(&bar, &CollageBottomFrame::hideControlRequested);
    // Starts with the value the test must not find, so a callback that never ran cannot pass for a
    // disabled entry.
    bool enabledWhileOpen = true;
    bool menuShown = false;
    // triggerMoreMenu returns only after the menu has closed, so the callback is queued before the
    // call and runs while the menu is open. It reads the state there and closes the menu; without
    // that the call would not come back.
    QTimer::singleShot(0, this, [&] {
        menuShown = bar.moreMenu()->isVisible();
        enabledWhileOpen = paste->isEnabled();
        bar.moreMenu()->close();
    });
    bar.triggerMoreMenu(QPoint(10, 10));
    QVERIFY(menuShown);
    QVERIFY(!enabledWhileOpen);
    // The entry is disabled only while the menu is open. The clipboard is still empty here, yet
    // the action is enabled again once the menu has closed.
    QVERIFY(paste->isEnabled());
    QCOMPARE(hide.count(), 1);

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    // enabledWhileOpen is still false from the first round, so the check below needs a fresh
    // reading from this one.
    QTimer::singleShot(0, this, [&] {
        enabledWhileOpen = paste->isEnabled();
        bar.moreMenu()->close();
    });
    bar.triggerMoreMenu(QPoint(10, 10));
    QVERIFY(enabledWhileOpen);
    // The menu's own entries, in order, with the close entry also on the bar for Ctrl+W.
    const QList<QAction*> entries = bar.moreMenu()->actions();
    QCOMPARE(entries.indexOf(bar.openPhotosAction()), 0);
    QCOMPARE(entries.indexOf(paste), 1);
    QVERIFY(entries.indexOf(bar.loadProjectAction()) < entries.indexOf(bar.saveProjectAction()));
    QVERIFY(entries.indexOf(bar.closeAction()) < entries.indexOf(bar.printAction()));
    QVERIFY(bar.actions().contains(bar.closeAction()));
}

void TestToolTabBars::collageOpenDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString photo = dir.filePath("a.jpg");
    QVERIFY(TestSupport::writeJpeg(photo));
    // Gives the key a known value, against which the cancelled dialog can be seen to store
    // nothing.
    CoConfigStore::setValue(QStringLiteral("Common/OpenPath"), QString());
    CollageBottomFrame bar(nullptr, nullptr, nullptr);
    bar.show();
    QSignalSpy load(&bar, &CollageBottomFrame::loadFilesRequested);

    // Cancelled: nothing stored, nothing loaded.
    {
        // The callback gets each modal window: true keeps the answering going, false ends it. The
        // returned object lives until the end of the block, so this answer cannot reach the dialog
        // opened by the second part.
        auto answering = TestSupport::answerModals([](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->reject();
                return false;
            }
            return true;
        });
        bar.openButton()->click();
    }
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Common/OpenPath")), QString());
    // Chosen files reach the page with a delay, so a count taken at once would be 0 even if the
    // cancelled dialog had queued something.
    QTest::qWait(150);
    QCOMPARE(load.count(), 0);

    // Chosen: the folder is stored and the files reach the page a little later.
    {
        auto answering = TestSupport::answerModals([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                TestSupport::acceptFileDialog(dialog, photo);
                return false;
            }
            return true;
        });
        // Uses the menu entry where the first part used the button, so both ways to the dialog are
        // covered.
        bar.openPhotosAction()->trigger();
    }
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Common/OpenPath")), QFileInfo(photo).absolutePath());
    // Must be read before events run again: the files wait here until the delayed signal takes
    // them, and the list is empty after it.
    QCOMPARE(bar.pendingFiles(), QList<QString>{photo});
    QTRY_COMPARE(load.count(), 1);
    QCOMPARE(load.first().first().value<QList<QString>>(), QList<QString>{photo});
    QVERIFY(bar.pendingFiles().isEmpty());
}

void TestToolTabBars::batchSizeText_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<QString>("text");
    QTest::newRow("resized shows both") << QSize(4000, 3000) << QSize(1600, 1200)
                                        << QString::fromUtf8("4000 x 3000 \u2192 1600 x 1200");
    QTest::newRow("unchanged shows the source only") << QSize(4000, 3000) << QSize(4000, 3000) << "4000 x 3000";
    // One side of zero is enough to make a QSize empty. The default QSize in the next row is -1 x
    // -1, which counts as empty as well.
    QTest::newRow("an empty source hides the label") << QSize(0, 3000) << QSize(10, 10) << QString();
    QTest::newRow("an invalid source hides the label") << QSize() << QSize(10, 10) << QString();
}

void TestToolTabBars::batchSizeText()
{
    QFETCH(QSize, source);
    QFETCH(QSize, output);
    QFETCH(QString, text);
    BatchBottomFrame bar(nullptr, {});
    // The label is made visible first, so a hidden label afterwards is the work of the call under
    // test and not the initial state.
    bar.setSizeText(QSize(10, 10), QSize(10, 10));
    QVERIFY(bar.sizeLabel()->isVisibleTo(&bar));
    bar.setSizeText(source, output);
    // An empty text in the table stands for a hidden label; the text of a hidden label is left
    // open.
    QCOMPARE(bar.sizeLabel()->isVisibleTo(&bar), !text.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(bar.sizeLabel()->text(), text);
    bar.hideSizeLabel();
    QVERIFY(!bar.sizeLabel()->isVisibleTo(&bar));
}

void TestToolTabBars::batchNarrowLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("label");
    QTest::addColumn<bool>("slider");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("stepButtons");
    // The parts give way in a fixed order as the bar narrows: at 745 all fit, at 700 the slider is
    // gone, at 620 the background button too, and at 600 the step buttons as well.
    QTest::newRow("700 with the label: slider part hidden") << 700 << true << false << true << true;
    QTest::newRow("600 with the label: all three hidden") << 600 << true << false << false << false;
    QTest::newRow("620 with the label: zoom buttons shown") << 620 << true << false << false << true;
    QTest::newRow("745 with the label: all shown") << 745 << true << true << true << true;
    // Same width as the row that hides all three parts, so the room taken by the size label
    // decides and not the width alone.
    QTest::newRow("600 without the label: all shown") << 600 << false << true << true << true;
}

void TestToolTabBars::batchNarrowLayout()
{
    QFETCH(int, width);
    QFETCH(bool, label);
    QFETCH(bool, slider);
    QFETCH(bool, background);
    QFETCH(bool, stepButtons);
    BatchBottomFrame bar(nullptr, {});
    bar.resize(width, 40);
    bar.show();
    QTRY_COMPARE(bar.width(), width);
    // The label changes after the width has settled, so the layout has to be worked out again on a
    // label change and not only on a resize.
    if (label)
        bar.setSizeText(QSize(4000, 3000), QSize(4000, 3000));
    else
        bar.hideSizeLabel();
    QCOMPARE(bar.zoomSlider()->slider()->isVisibleTo(&bar), slider);
    QCOMPARE(bar.backgroundButton()->isVisibleTo(&bar), background);
    QCOMPARE(bar.zoomSlider()->zoomInButton()->isVisibleTo(&bar), stepButtons);
    QCOMPARE(bar.zoomSlider()->zoomOutButton()->isVisibleTo(&bar), stepButtons);
}

void TestToolTabBars::batchControlsEnabled()
{
    BatchBottomFrame bar(nullptr, {});
    bar.setControlsEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(bar.backgroundButton()), static_cast<QWidget*>(bar.zoomSlider()),
                       static_cast<QWidget*>(bar.rotateLeftButton()), static_cast<QWidget*>(bar.rotateRightButton()),
                       static_cast<QWidget*>(bar.compareButton()), static_cast<QWidget*>(bar.saveButton())})
        QVERIFY(!w->isEnabled());
    QVERIFY(!bar.loadSettingsAction()->isEnabled());
    QVERIFY(!bar.saveSettingsAction()->isEnabled());
    QVERIFY(!bar.showInfoAction()->isEnabled());
    // Opening pictures and the menu stay available while the other controls are off, so the user
    // can still bring pictures in.
    QVERIFY(bar.openButton()->isEnabled());
    QVERIFY(bar.moreButton()->isEnabled());
    QVERIFY(bar.openPhotosAction()->isEnabled());
    // Needed for the clicks below as well: click does nothing on a disabled button.
    bar.setControlsEnabled(true);
    QVERIFY(bar.saveButton()->isEnabled());
    QVERIFY(bar.showInfoAction()->isEnabled());

    QSignalSpy rotate(&bar, &BatchBottomFrame::rotateRequested);
    bar.rotateLeftButton()->click();
    bar.rotateRightButton()->click();
    QCOMPARE(rotate.count(), 2);
    // This bar reports the turn as a clockwise angle, so left is 270, where the Collage bar sends
    // -1.
    QCOMPARE(rotate.at(0).first().toInt(), 270);
    QCOMPARE(rotate.at(1).first().toInt(), 90);
}

void TestToolTabBars::batchMenuOrderWithShare()
{
    TestShare share;
    BatchBottomFrame bar(nullptr, {});
    // The share entries join a menu that the constructor has already built, so paste has to be
    // inserted at position 1 and not appended. The list of entries is therefore read after this
    // call.
    bar.setShareAction(&share);
    QVERIFY(bar.shareHelper());
    const QList<QAction*> entries = bar.moreMenu()->actions();
    QCOMPARE(entries.indexOf(bar.openPhotosAction()), 0);
    QCOMPARE(entries.indexOf(bar.shareHelper()->pasteAction()), 1);
    QCOMPARE(entries.indexOf(bar.loadSettingsAction()), 2);
    QCOMPARE(entries.indexOf(bar.saveSettingsAction()), 3);
    QVERIFY(entries.at(4)->isSeparator());
    QCOMPARE(entries.indexOf(bar.showInfoAction()), 5);
    QVERIFY(entries.indexOf(bar.shareHelper()->copyAction()) > 5);
    bar.setControlsEnabled(false);
    // Copy is switched off with the controls, while paste stays on because it brings something in.
    QVERIFY(!bar.shareHelper()->copyAction()->isEnabled());
    QVERIFY(bar.shareHelper()->pasteAction()->isEnabled());
}

void TestToolTabBars::batchSaveSettingsProposesPicturesFolder()
{
    // The folder has to exist, since a file dialog cannot start in a directory that is not there.
    QVERIFY(QDir().mkpath(picturesPath()));
    BatchBottomFrame bar(nullptr, {});
    bar.show();
    QSignalSpy saved(&bar, &BatchBottomFrame::saveSettingsRequested);
    QString proposedFolder;
    QString proposedName;
    {
        auto answering = TestSupport::answerModals([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // Read inside the callback, because the dialog exists only while the trigger call
                // below is running.
                proposedFolder = dialog->directory().absolutePath();
                const QStringList selected = dialog->selectedFiles();
                proposedName = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
                dialog->reject();
                return false;
            }
            return true;
        });
        bar.saveSettingsAction()->trigger();
    }
    QCOMPARE(proposedFolder, QDir(picturesPath()).absolutePath());
    QCOMPARE(proposedName, QStringLiteral("batch-settings.dmxbat"));
    // A rejected dialog must neither request a save nor store a settings path.
    QCOMPARE(saved.count(), 0);
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Batch/SettingsPath")), QString());
}

QTEST_MAIN(TestToolTabBars)
#include "tst_tooltabbars.moc"
