// The basic mode through the real editor page: its bar, the dispatch of side-menu and
// quick-menu choices, the animated quarter turns and flips with their undo, dropped curve and
// lookup-table files, and the test images.
#include "TinyModels.h"
#include "common/shell/Resources.h"
#include "editor/filter/TensorInterpreter.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/page/EditorWidget.h"
#include "editor/scene/EditorImageItem.h"
#include "common/widgets/ZoomSlider.h"
#include "editor/shell/bars/EditorBottomFrame.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/pagebase/EditorPropertyWidget.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/shell/panels/EditorRotatePanel.h"
#include "editor/shell/sidemenu/EditorQuickMenuFrame.h"
#include "editor/shell/sidemenu/EditorQuickMenuPopup.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "editor/threed/Editor3DCurlPanel.h"
#include "editor/threed/Editor3DPanel.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "image/Image.h"
#include "TestSupport.h"
#include "browser/explorer/ExplorerWidget.h"
#include "browser/files/ImageFileModel.h"
#include "browser/views/ImageListView.h"
#include "common/graphics/GraphicsView.h"

#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QMessageBox>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

#include <cmath>

using namespace TestSupport;

namespace {

// Red grows with x and green with y, so a turn or flip changes the pixels and not just the size.
// The top-left pixel is (0, 0, 90), the bottom-right (255, 255, 90). The qMax() keeps a picture
// one pixel wide or high from dividing by zero.
QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 255) / qMax(1, w - 1), (y * 255) / qMax(1, h - 1), 90));
    return image;
}

// A shown editor page with a photo already opened in it, plus short cuts to the parts the tests
// reach for. The tests build their own, so history, document and animation start fresh each time.
// A null image leaves the page without a photo, for tests that load a file themselves or look at
// the empty state.
struct Page {
    EditorWidget page;
    Page(const QImage& image = gradient(60, 40), const QString& name = QStringLiteral("photo.png"))
    {
        // The page's busy overlay, as the main window lends it.
        page.setWaitingWidget(new CoWaitingWidget(&page));
        // The size is fixed before the page is shown and the photo opened, so layout and fitted
        // zoom start from the same window in each test.
        page.resize(1100, 800);
        page.show();
        if (!image.isNull())
            page.document()->openImage(QStringLiteral("/nowhere"), name, IMG::Image(image));
    }
    EditorArea* area() { return page.area(); }
    EditorBasicMode* mode() { return area()->topFrame()->basicMode(); }
    HistoryManager* history() { return area()->historyManager(); }
    QImage photo() { return page.document()->document().image(); }
    // Needs at least one entry in the list, because QList::last() may not be called on an empty
    // one. The tests call it after waiting for a new entry.
    ActionProperty last() { return history()->actionList(false).last(); }
    // Waits for the run, the entry and the end of any animation.
    bool waitForEntries(int count)
    {
        // Gives up after ten seconds and returns false, so the caller's QVERIFY reports the
        // failing line instead of the test hanging.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            // The count alone is not enough: a turn is recorded while its animation still plays,
            // and the item shows the old picture until the end. The count must match exactly, so
            // one entry too many fails as well. An undo leaves the count unchanged; after one,
            // this call serves to wait for the animation.
            if (history()->count() == count && mode()->animation()->state() != QAbstractAnimation::Running &&
                !area()->isWaiting())
                return true;
            // Runs the event loop, without which neither a worker's result nor the animation would
            // move on.
            QTest::qWait(5);
        }
        return false;
    }
};

// A floating panel that only stands there.
class StillPanel : public EditorPanel {
public:
    using EditorPanel::EditorPanel;
    void onProcessFinished(QImage, ActionProperty, int) override {}

protected:
    void preparePanel() override {}
};

// Transform entries come out of sines and cosines, so an exact comparison with 0 or 1 could miss
// by a rounding error.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// The browser on the folder, laid out as beside the editor; its rows come later.
void showBrowserOn(ExplorerWidget& explorer, const QString& folder)
{
    // The caller still has to wait for isRestored() and for the expected row count before looking
    // up or clicking a file.
    explorer.resize(800, 600);
    explorer.show();
    explorer.navigateTo(FS::PathInfo::fromPath(folder), 7);
    explorer.setPendingLayout(1);
    explorer.applyPendingLayout();
}

// What the browser marks: the current photo's name, then the names of the selected ones.
QString markedIn(const ExplorerWidget& explorer)
{
    // The result puts the current name first, so "c.png c.png" says that c.png is current and is
    // the one selected row. A second selected row would add a third name, and a current row that
    // differs from the selection shows as two different names.
    QStringList rows;
    // selectedIndexes() lists a selected row once per column; taking column 0 alone counts the row
    // once.
    for (const QModelIndex& index : explorer.listView()->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            rows << QFileInfo(index.data(ImageFileModel::FilePathRole).toString()).fileName();
    // Without a current row the index is invalid, its data is empty, and the text begins with an
    // empty name.
    const QModelIndex current = explorer.listView()->currentIndex();
    rows.prepend(QFileInfo(current.data(ImageFileModel::FilePathRole).toString()).fileName());
    return rows.join(QLatin1Char(' '));
}

} // namespace

// QtTest runs the private slots in order and feeds a test from the slot of the same name ending in
// _data, once per row. The tests share no page; what they have in common is m_dir and the
// application's own singletons.
class TestBasicMode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void barButtonsAndName();
    void longNameIsElidedInTheMiddle();
    void dispatchRunsAtOnce_data();
    void dispatchRunsAtOnce();
    void ctrlBracketTurnsAnticlockwiseThenUndoTurnsBack();
    void flipFoldsThroughZeroWidth();
    void newResultSnapsARunningAnimation();
    void historyJumpShowsNoAnimation();
    void quickMenuPresetRunsAtOnce_data();
    void quickMenuPresetRunsAtOnce();
    void quickStepsAreBuiltFromThePictureAsItIsNow_data();
    void quickStepsAreBuiltFromThePictureAsItIsNow();
    void unknownIdOpensItsPage();
    void sideMenuButtonOpensColourPages_data();
    void sideMenuButtonOpensColourPages();
    void colorTogglesItsPageBesideTheSideMenu();
    void colorPageControlsFillThePage();
    void superResolutionSizeLimit_data();
    void superResolutionSizeLimit();
    void threeDActionsOpenTheirPanelsOnTheSharedSurface_data();
    void threeDActionsOpenTheirPanelsOnTheSharedSurface();
    void alphaTestImage();
    void grayTestImage();
    void droppedCurveAndLutFiles_data();
    void droppedCurveAndLutFiles();
    void maskedActionChangesOnlyTheMaskedArea();
    void replayRecordsNothingNew();
    void navigationShortcutsStepThroughTheFolder();
    void browserMarksThePhotoOpen();
    void browserMarksTheProjectOpen();
    void rotateShortcutBlockedWhileAPageIsOpen();
    void screenshotShowsBarAndSideMenu();
    void trimRunsInOneClick();
    void sideMenuReturnsWhenARotatePanelCloses_data();
    void sideMenuReturnsWhenARotatePanelCloses();
    void sideMenuStaysAfterUndoingAStraighten();
    void zoomLabelSaysTheZoomDrawnAfterAStraighten();
    void resizePresets_data();
    void resizePresets();

private:
    // Made with the test object and removed with it. The dropped files and, if needed, the
    // screenshot are written here.
    QTemporaryDir m_dir;
};

void TestBasicMode::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestBasicMode::barButtonsAndName()
{
    // The braces matter: with round brackets this line would declare a function instead of a page
    // without a photo.
    Page f{QImage()};
    EditorBasicMode* mode = f.mode();
    QVERIFY(mode);
    QCOMPARE(mode->modeName(), QStringLiteral("Basic"));
    // The document must point at this very mode object. The cast gives both sides of QCOMPARE the
    // same type.
    QCOMPARE(f.page.document()->modeAction(), static_cast<HistoryAction*>(mode));
    const QList<CoIconButton*> menus = {mode->editButton(), mode->colorButton(), mode->filmButton(),
                                        mode->lightButton(), mode->frameButton()};
    // In step with the menus list above: entry i names the icon of button i, so both lists must
    // change together.
    const QStringList icons = {"editor_edit", "editor_color", "editor_film", "editor_light", "editor_frame"};
    for (int i = 0; i < menus.size(); ++i) {
        QCOMPARE(menus[i]->iconName(), icons[i]);
        QCOMPARE(menus[i]->text(), menus[i]->text().toUpper());
        QVERIFY(!menus[i]->text().isEmpty());
        QVERIFY2(!menus[i]->isEnabled(), "menu buttons are disabled without an image");
    }
    QCOMPARE(mode->closeButton()->iconName(), QStringLiteral("common_close"));
    QCOMPARE(mode->previousButton()->iconName(), QStringLiteral("nav_backward"));
    QCOMPARE(mode->nextButton()->iconName(), QStringLiteral("nav_forward"));
    // The key is written in the platform's own notation, so the expected text is built with
    // NativeText rather than spelled out.
    QVERIFY(mode->previousButton()->toolTip().endsWith(
        QStringLiteral(" (") + QKeySequence(Qt::CTRL | Qt::Key_Left).toString(QKeySequence::NativeText) + ")"));
    // Without a photo the side menu stays hidden even when asked for.
    mode->showSideMenu(true);
    QVERIFY(!f.area()->sideFrame()->isVisible());

    // The same page now gets a photo, which must enable the buttons and bring up the side menu
    // without any further call.
    f.page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("a.png"), IMG::Image(gradient(20, 10)));
    for (CoIconButton* b : menus)
        QVERIFY(b->isEnabled());
    QCOMPARE(mode->imageName(), QStringLiteral("a.png"));
    // The name is stored at once, but the label's text may depend on the space it has been given,
    // so this comparison waits.
    QTRY_COMPARE(mode->nameLabel()->text(), QStringLiteral("a.png"));
    QVERIFY(f.area()->sideFrame()->isVisible());
    QVERIFY(mode->editButton()->isChecked());
    // EDIT hides the side menu, a second click brings it back.
    QTest::mouseClick(mode->editButton(), Qt::LeftButton);
    QVERIFY(!f.area()->sideFrame()->isVisible());
    QTest::mouseClick(mode->editButton(), Qt::LeftButton);
    QVERIFY(f.area()->sideFrame()->isVisible());
}

void TestBasicMode::longNameIsElidedInTheMiddle()
{
    // 312 characters, far more than the bar has room for. The marker in the middle is what has to
    // disappear, while the start and the extension have to stay.
    const QString name = QString(150, QLatin1Char('a')) + QStringLiteral("_middle_") + QString(150, QLatin1Char('z')) + ".png";
    Page f(gradient(10, 10), name);
    EditorBasicMode* mode = f.mode();
    QWidget* nameWidget = mode->findChild<QWidget*>(QStringLiteral("nameWidget"));
    QVERIFY(nameWidget);
    // Until the layout has given the name its width, the shown text says nothing about how it is
    // shortened.
    QTRY_VERIFY(nameWidget->width() > 60);
    QTRY_VERIFY(mode->nameLabel()->text() != name);
    const QString shown = mode->nameLabel()->text();
    QVERIFY2(shown.startsWith(QLatin1Char('a')), qPrintable(shown));
    QVERIFY(shown.endsWith(QStringLiteral(".png")));
    // U+2026 is the single ellipsis character that Qt's text elision inserts, not three full
    // stops.
    QVERIFY(shown.contains(QChar(0x2026)));
    QVERIFY(!shown.contains(QStringLiteral("_middle_")));
    // Widening the page must bring the full name back, so the label has to be worked out again
    // from the stored name and not from its shortened text.
    f.page.resize(6000, 600);
    QTRY_COMPARE(mode->nameLabel()->text(), name);
}

void TestBasicMode::dispatchRunsAtOnce_data()
{
    // Besides the action that gets recorded, a row gives its base, the action that undoes it. An
    // empty base name stands for an action that no other action can reverse.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QVariantMap>("baseParameters");
    QTest::addColumn<QSize>("resultSize");
    // Angles count clockwise, so a left turn is 270, and 270 + 90 makes the full circle. The 60 x
    // 40 photo becomes 40 x 60.
    QTest::newRow("RotateLeft turns 270 with 90 as its inverse") << "RotateLeft" << "Rotate" << QVariantMap{{"angle", 270}}
                                                                << "Rotate" << QVariantMap{{"angle", 90}} << QSize(40, 60);
    QTest::newRow("RotateRight turns 90 with 270 as its inverse") << "RotateRight" << "Rotate" << QVariantMap{{"angle", 90}}
                                                                 << "Rotate" << QVariantMap{{"angle", 270}} << QSize(40, 60);
    QTest::newRow("FlipH is its own inverse") << "FlipH" << "Flip" << QVariantMap{{"direction", "x"}} << "Flip"
                                              << QVariantMap{{"direction", "x"}} << QSize(60, 40);
    QTest::newRow("FlipV is its own inverse") << "FlipV" << "Flip" << QVariantMap{{"direction", "y"}} << "Flip"
                                              << QVariantMap{{"direction", "y"}} << QSize(60, 40);
    QTest::newRow("GrayScale has no inverse") << "GrayScale" << "Color" << QVariantMap{{"mode", "GrayScale"}} << ""
                                              << QVariantMap() << QSize(60, 40);
    QTest::newRow("Sepia") << "Sepia" << "Color" << QVariantMap{{"mode", "Sepia"}} << "" << QVariantMap() << QSize(60, 40);
    QTest::newRow("Bandicoot") << "Bandicoot" << "Color" << QVariantMap{{"mode", "Bandicoot"}} << "" << QVariantMap()
                               << QSize(60, 40);
    QTest::newRow("BlackAndWhite carries contrast 80")
        << "BlackAndWhite" << "Color" << QVariantMap{{"mode", "BlackAndWhite"}, {"contrast", 80}} << "" << QVariantMap()
        << QSize(60, 40);
    QTest::newRow("Negative is its own inverse") << "Negative" << "Color" << QVariantMap{{"mode", "Negative"}} << "Color"
                                                 << QVariantMap{{"mode", "Negative"}} << QSize(60, 40);
}

void TestBasicMode::dispatchRunsAtOnce()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, baseName);
    QFETCH(QVariantMap, baseParameters);
    QFETCH(QSize, resultSize);
    Page f;
    const QImage before = f.photo();
    // Opening the photo has already made an entry, so the tests count from here instead of from
    // zero.
    const int entries = f.history()->count();
    // Sends the signal a side menu click would send, which covers the connection to the mode as
    // well as the dispatch.
    emit f.area()->sideFrame()->menuSelected(id, QStringLiteral("Shown text"));
    QVERIFY(f.waitForEntries(entries + 1));
    const ActionProperty entry = f.last();
    QCOMPARE(entry.name(), name);
    QCOMPARE(entry.parameters(), parameters);
    // The macro id is built from the menu id, not from the action's name: both turns are recorded
    // as "Rotate", yet BASIC_RotateLeft and BASIC_RotateRight stay apart.
    QCOMPARE(entry.macroId(), QStringLiteral("BASIC_") + id);
    QCOMPARE(entry.text(), QStringLiteral("Shown text"));
    QCOMPARE(entry.base().name(), baseName);
    // Where there is no inverse, the row's base parameters are just a filler and are not compared.
    if (!baseName.isEmpty())
        QCOMPARE(entry.base().parameters(), baseParameters);
    QCOMPARE(f.photo().size(), resultSize);
    // A flip keeps the size, so the pixels have to differ too; the gradient has no symmetry that
    // could hide a flip.
    QVERIFY(f.photo() != before);
    // The picture shown is the one recorded; the item stands upright again.
    QCOMPARE(f.area()->imageItem()->image().size(), resultSize);
    QVERIFY(f.area()->imageItem()->transform().isIdentity());
    // The history must hold the same pixels as the document, or a later undo or redo would bring
    // back another picture than the one shown.
    QCOMPARE(f.history()->snapshot(f.history()->currentIndex()), f.photo());
}

void TestBasicMode::ctrlBracketTurnsAnticlockwiseThenUndoTurnsBack()
{
    Page f;
    // Shortcuts reach the active window only, so the page has to be exposed and active before the
    // key is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    f.page.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &f.page);
    const QImage landscape = f.photo();
    const int entries = f.history()->count();
    QTest::keyClick(&f.page, Qt::Key_BracketLeft, Qt::ControlModifier);
    // The result comes from a worker, so the start has to be waited for. The turn lasts 300 ms,
    // which leaves time to catch it running.
    QTRY_VERIFY_WITH_TIMEOUT(f.mode()->animation()->state() == QAbstractAnimation::Running, 5000);
    QCOMPARE(f.mode()->animation()->duration(), 300);
    // The entry exists as soon as the animation starts; it does not wait for the picture to arrive
    // upright.
    QCOMPARE(f.history()->count(), entries + 1);
    QCOMPARE(f.last().name(), QStringLiteral("Rotate"));
    QCOMPARE(f.last().value("angle").toInt(), 270);
    QCOMPARE(f.last().macroId(), QStringLiteral("BASIC_RotateLeft"));
    // Half way the photo has turned 45 degrees anticlockwise (the screen's y points down).
    f.mode()->setFactor(0.5);
    // No events run between setFactor() and these checks, so the running animation cannot
    // overwrite the factor set by hand.
    QTransform t = f.area()->imageItem()->transform();
    QVERIFY(near(t.m11(), std::cos(M_PI / 4)));
    // For a turn QTransform holds cos in m11 and sin in m12. At minus 45 degrees that is 0.707 and
    // -0.707; a clockwise turn would give a positive m12.
    QVERIFY(near(t.m12(), -std::sin(M_PI / 4)));
    // Until the end the item still shows the landscape photo.
    QCOMPARE(f.area()->imageItem()->image().size(), landscape.size());
    // After the animation the item receives the turned picture and loses its transform in one go.
    // Keeping both would show the photo turned twice.
    QVERIFY(f.waitForEntries(entries + 1));
    QCOMPARE(f.area()->imageItem()->image().size(), QSize(40, 60));
    QVERIFY(f.area()->imageItem()->transform().isIdentity());

    // Undo steps back in the list without removing the entry, which is why the wait below still
    // expects entries + 1.
    f.page.document()->undo();
    QTRY_VERIFY_WITH_TIMEOUT(f.mode()->animation()->state() == QAbstractAnimation::Running, 5000);
    f.mode()->setFactor(0.5);
    t = f.area()->imageItem()->transform();
    // The sign is now positive: the undo plays the inverse action, 90 degrees clockwise.
    QVERIFY(near(t.m12(), std::sin(M_PI / 4)));
    QVERIFY(f.waitForEntries(entries + 1));
    QCOMPARE(f.photo(), landscape);
    QVERIFY(f.area()->imageItem()->transform().isIdentity());
}

void TestBasicMode::flipFoldsThroughZeroWidth()
{
    Page f;
    // The id alone settles what runs here; the empty ActionProperty adds no parameters.
    f.mode()->dispatchAction(QStringLiteral("FlipH"), QStringLiteral("flip"), ActionProperty());
    QTRY_VERIFY_WITH_TIMEOUT(f.mode()->animation()->state() == QAbstractAnimation::Running, 5000);
    // The scale across the flip axis is 1 - 2 * factor: 0.5 gives 0, the photo seen edge on, and
    // 1.0 gives -1, the mirrored photo. The other axis stays at 1.
    f.mode()->setFactor(0.5);
    QTransform t = f.area()->imageItem()->transform();
    QVERIFY(near(t.m11(), 0.0));
    QVERIFY(near(t.m22(), 1.0));
    f.mode()->setFactor(1.0);
    t = f.area()->imageItem()->transform();
    QVERIFY(near(t.m11(), -1.0));
    // Ends the first flip here, so that the wait for Running below can only be met by the second
    // one.
    f.mode()->animation()->stop();
    f.mode()->dispatchAction(QStringLiteral("FlipV"), QStringLiteral("flip"), ActionProperty());
    QTRY_VERIFY_WITH_TIMEOUT(f.mode()->animation()->state() == QAbstractAnimation::Running, 5000);
    // A quarter of the way gives 1 - 2 * 0.25 = 0.5, this time on the vertical scale, as "y" flips
    // top and bottom.
    f.mode()->setFactor(0.25);
    t = f.area()->imageItem()->transform();
    QVERIFY(near(t.m11(), 1.0));
    QVERIFY(near(t.m22(), 0.5));
}

void TestBasicMode::newResultSnapsARunningAnimation()
{
    Page f;
    const QImage source = f.photo();
    const int entries = f.history()->count();
    f.mode()->dispatchAction(QStringLiteral("RotateRight"), QStringLiteral("r"), ActionProperty());
    QTRY_VERIFY_WITH_TIMEOUT(f.mode()->animation()->state() == QAbstractAnimation::Running, 5000);
    // Holds the turn in the middle, so the undo surely arrives before it has ended, however slow
    // the machine is. The item still shows the picture from before the turn.
    f.mode()->animation()->pause();
    QCOMPARE(f.area()->imageItem()->image().size(), source.size());
    // An undo arrives while the turn still runs: the turned picture lands first, then the undo
    // plays its own turn back.
    f.page.document()->undo();
    // Straight after the call the document holds the turned picture, 40 x 60 from 60 x 40, and the
    // paused animation is running again. The original returns by the time the wait below is over.
    QCOMPARE(f.photo().size(), QSize(source.height(), source.width()));
    QCOMPARE(f.mode()->animation()->state(), QAbstractAnimation::Running);
    QVERIFY(f.waitForEntries(entries + 1));
    QCOMPARE(f.photo(), source);
    QVERIFY(f.area()->imageItem()->transform().isIdentity());
}

void TestBasicMode::historyJumpShowsNoAnimation()
{
    Page f;
    const QImage source = f.photo();
    const int entries = f.history()->count();
    f.mode()->dispatchAction(QStringLiteral("RotateRight"), QStringLiteral("r"), ActionProperty());
    QVERIFY(f.waitForEntries(entries + 1));
    // A second turn, so that the revert below has to pass over two entries in one jump.
    f.mode()->dispatchAction(QStringLiteral("RotateRight"), QStringLiteral("r"), ActionProperty());
    QVERIFY(f.waitForEntries(entries + 2));
    // Created only after both turns have come to rest; otherwise their own state changes would be
    // counted.
    QSignalSpy started(f.mode()->animation(), &QAbstractAnimation::stateChanged);
    f.history()->revert();
    QTRY_COMPARE(f.photo(), source);
    // A jump over several steps has no single inverse to play, so the animation must not change
    // state even once.
    QCOMPARE(started.count(), 0);
    QVERIFY(f.area()->imageItem()->transform().isIdentity());
}

void TestBasicMode::quickMenuPresetRunsAtOnce_data()
{
    // The level is an index into the section's presets without its separators; -1 asks for the
    // middle one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level");
    QTest::newRow("AutoLevel middle preset") << "AutoLevel" << -1;
    QTest::newRow("Highlight 50") << "Highlight" << 4;
    QTest::newRow("FilmGrain 100 (0.5x)") << "FilmGrain" << 7;
}

void TestBasicMode::quickMenuPresetRunsAtOnce()
{
    QFETCH(QString, name);
    QFETCH(int, level);
    Page f(gradient(40, 30));
    const QuickMenuSectionList sections = f.mode()->quickMenuSections();
    QVERIFY(!sections.isEmpty());
    QList<QAction*> actions;
    for (const QuickMenuSection& s : sections) {
        // A section is recognised by the action its first entry carries. The empty check has to
        // come first, as first() needs an element.
        if (!s.actions.isEmpty() && actionPropertyFromAction(s.actions.first()).name() == name)
            actions = s.actions;
    }
    // Separators are QActions too but carry no preset; left in, they would shift the indexes the
    // rows use.
    QList<QAction*> usable;
    for (QAction* a : actions)
        if (!a->isSeparator())
            usable << a;
    QVERIFY2(!usable.isEmpty(), qPrintable(name));
    // With five presets, -1 picks index 2. A level past the end falls back to the last preset
    // instead of reading outside the list.
    QAction* chosen = level < 0 ? usable.at(usable.size() / 2) : usable.at(qMin(level, usable.size() - 1));
    const int entries = f.history()->count();
    emit f.area()->sideFrame()->quickMenuSelected(chosen);
    QVERIFY(f.waitForEntries(entries + 1));
    QCOMPARE(f.last().name(), name);
    // The expected id is asked from the macro container, and the next check rules out that both
    // sides agree merely because they are empty.
    QCOMPARE(f.last().macroId(), MACRO::MacroFilterContainer::instance()->basicMacroId(name));
    QVERIFY(!f.last().macroId().isEmpty());
    QCOMPARE(f.history()->snapshot(f.history()->currentIndex()), f.photo());
    // A null action does nothing.
    emit f.area()->sideFrame()->quickMenuSelected(nullptr);
    // Gives a run that should not have started the time to add its entry before the count is
    // checked.
    QTest::qWait(20);
    QCOMPARE(f.history()->count(), entries + 1);
}

void TestBasicMode::quickStepsAreBuiltFromThePictureAsItIsNow_data()
{
    QTest::addColumn<QString>("crop");
    // 300 * 9 / 16 is 168.75, cut to 168. The same crop taken from the photo as opened would be
    // 600 wide, so the size tells which picture the step was built from.
    QTest::addColumn<QSize>("result");
    // 600 x 400 halved is 300 x 200; each crop is cut from that.
    QTest::newRow("16 x 9") << "16 x 9" << QSize(300, 168);
    QTest::newRow("1 x 1") << "1 x 1" << QSize(200, 200);
}

void TestBasicMode::quickStepsAreBuiltFromThePictureAsItIsNow()
{
    QFETCH(QString, crop);
    QFETCH(QSize, result);
    // The crop ratios come from the resource tree.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    // Runs on every way out, including the early return of a failing QVERIFY, so the tests that
    // follow do not inherit the path.
    const auto restore = qScopeGuard([] { setExternalResourcePath(QString()); });
    Page f(gradient(600, 400));
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    // An opened photo brings the side menu with it.
    EditorSideFrame* side = f.area()->sideFrame();
    // The click below needs the quick menu button to be on screen.
    QTRY_VERIFY(side->isVisible());
    // The quick menu opened from its button, one of its buttons clicked, as a user does.
    auto choose = [&f, side](const QString& name, const QString& level) {
        QTest::mouseClick(side->quickMenuButton(), Qt::LeftButton);
        const QList<EditorQuickMenuPopup*> popups = f.page.findChildren<EditorQuickMenuPopup*>();
        // Exactly one popup may be there. One left over from an earlier choice would make the
        // search below click in the wrong menu.
        if (popups.size() != 1 || !popups.at(0)->menuFrame())
            return false;
        // Turns null when the popup is destroyed, which is how the lambda learns that the choice
        // has closed it.
        QPointer<EditorQuickMenuPopup> popup(popups.at(0));
        for (CoIconButton* button : popup->menuFrame()->findChildren<CoIconButton*>()) {
            // A button refers to its QAction through this property. Buttons without one, or with
            // another name or level, are passed over.
            auto* action = button->property("_action").value<QAction*>();
            if (!action || actionPropertyFromAction(action).name() != name || button->text() != level)
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            // Returns instead of going on with the loop, because the click destroys the popup and
            // the remaining buttons in the list with it. Waiting for that also leaves the page
            // without a popup for the next call.
            return QTest::qWaitFor([&popup] { return popup.isNull(); });
        }
        return false;
    };
    const int entries = f.history()->count();
    // The halving comes first, because the crop after it must start from 300 x 200 and not from
    // the 600 x 400 photo.
    QVERIFY(choose("ResizeRatio", "1/2"));
    QVERIFY(f.waitForEntries(entries + 1));
    QCOMPARE(f.photo().size(), QSize(300, 200));
    QVERIFY(choose("Crop", crop));
    QVERIFY(f.waitForEntries(entries + 2));
    QCOMPARE(f.last().name(), QStringLiteral("Crop"));
    QCOMPARE(f.photo().size(), result);
}

void TestBasicMode::unknownIdOpensItsPage()
{
    Page f;
    // An action with its own parameters takes the other overload of menuSelected(). The id has no
    // instant action, so it must lead to a page and not to a run.
    ActionProperty defined(QStringLiteral("Blur"), {{"radius", 7}});
    emit f.area()->sideFrame()->menuSelected(QStringLiteral("Blur"), defined, false);
    QTRY_VERIFY(f.area()->propertyBox()->currentPage());
    QCOMPARE(f.area()->propertyBox()->pageName(f.area()->propertyBox()->currentPage()), QStringLiteral("Blur"));
    // The one entry is the opened photo: a page records nothing until it is applied.
    QCOMPARE(f.history()->count(), 1);
}

void TestBasicMode::sideMenuButtonOpensColourPages_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("className");
    QTest::newRow("auto level") << "AutoLevel" << "EditorPropertyAutoLevel";
    QTest::newRow("auto contrast") << "AutoContrast" << "EditorPropertyAutoContrast";
    QTest::newRow("colour balance") << "ColorBalance" << "EditorPropertyColorBalance";
    // The id is compared letter for letter with the button's "_id" property, so it has to be
    // written exactly as the side menu has it.
    QTest::newRow("hue and saturation") << "HueSaturatioin" << "EditorPropertyHueSaturation";
}

void TestBasicMode::sideMenuButtonOpensColourPages()
{
    QFETCH(QString, id);
    QFETCH(QString, className);
    Page f;
    CoIconButton* entry = nullptr;
    // The entry is found by its id and not by its text, which changes with the language.
    for (CoIconButton* button : f.area()->sideFrame()->findChildren<CoIconButton*>())
        if (button->property("_id").toString() == id)
            entry = button;
    QVERIFY(entry);
    entry->click();
    QTRY_VERIFY(f.area()->propertyBox()->currentPage());
    EditorPropertyWidget* page = f.area()->propertyBox()->currentPage();
    // The class name from the meta object is the exact class, so a page of a base or sibling class
    // would not pass.
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    // The page previews the photo once its source has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!page->previewResultImage().isNull(), 10000);
}

void TestBasicMode::colorTogglesItsPageBesideTheSideMenu()
{
    Page f;
    // The menu is hidden first, to show that opening the colour page brings it back by itself.
    f.mode()->showSideMenu(false);
    QTest::mouseClick(f.mode()->colorButton(), Qt::LeftButton);
    QTRY_VERIFY(f.area()->propertyBox()->currentPage());
    QCOMPARE(f.area()->propertyBox()->pageName(f.area()->propertyBox()->currentPage()), QStringLiteral("Color"));
    QVERIFY(f.area()->sideFrame()->isVisible());
    QTRY_VERIFY(f.mode()->isColorPageOpen());
    QVERIFY(f.mode()->colorButton()->isChecked());
    // The two buttons act as a pair: the one whose content is in front is checked.
    QVERIFY(!f.mode()->editButton()->isChecked());
    // EDIT while the colour page is open closes the page only.
    QTest::mouseClick(f.mode()->editButton(), Qt::LeftButton);
    // With the page open, this click must not do what it does otherwise, which is to hide the side
    // menu.
    QTRY_VERIFY(!f.mode()->isColorPageOpen());
    QVERIFY(f.area()->sideFrame()->isVisible());
    QVERIFY(f.mode()->editButton()->isChecked());
}

// The colour page stands over the side menu and is as wide as it: its sliders reach the page's
// right side rather than leave a strip of it empty.
void TestBasicMode::colorPageControlsFillThePage()
{
    Page f;
    f.mode()->showSideMenu(false);
    // A side menu wider than the colour controls (as its texts make it in some languages and
    // fonts), so the page is wider than they are on their own.
    f.area()->sideFrame()->setMinimumWidth(520);
    QTest::mouseClick(f.mode()->colorButton(), Qt::LeftButton);
    QTRY_VERIFY(f.mode()->isColorPageOpen());
    QVERIFY(f.area()->sideFrame()->isVisible());
    // The new minimum takes effect with the next layout pass, so the width is waited for before
    // the page is measured.
    QTRY_VERIFY(f.area()->sideFrame()->width() >= 520);
    EditorPropertyWidget* page = f.area()->propertyBox()->currentPage();
    QVERIFY(page);
    auto* content = page->findChild<QFrame*>(QStringLiteral("editorPropertyContent"));
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(content && scroll);
    // The content has to follow the width of the viewport; if it kept its own preferred width, an
    // empty strip would remain to its right.
    QTRY_COMPARE(content->width(), scroll->viewport()->width());
    QVERIFY(page->width() >= f.area()->sideFrame()->width());
    for (CoSliderBox* slider : page->findChildren<CoSliderBox*>()) {
        // A hidden slider has no up-to-date geometry to measure.
        if (!slider->isVisible())
            continue;
        // The slider's right edge in the viewport's coordinates, whatever containers lie in
        // between. Two pixels of slack are allowed for margins.
        const int right = slider->mapTo(scroll->viewport(), QPoint(slider->width(), 0)).x();
        QVERIFY2(right >= scroll->viewport()->width() - 2, qPrintable(QString::number(right)));
    }
}

void TestBasicMode::superResolutionSizeLimit_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("model");
    QTest::addColumn<bool>("runs");
    // The size limit itself is the resize page's test; the enlargement runs the model, so small here.
    QTest::newRow("with its model it runs") << QSize(200, 150) << true << true;
    // One pixel above the limit of 1024 on one side, with the other side tiny: each side has to be
    // tested on its own, not the area.
    QTest::newRow("1025 x 10 is refused") << QSize(1025, 10) << true << false;
    QTest::newRow("10 x 1025 is refused") << QSize(10, 1025) << true << false;
    QTest::newRow("without its model it says so") << QSize(200, 150) << false << false;
}

void TestBasicMode::superResolutionSizeLimit()
{
    QFETCH(QSize, size);
    QFETCH(bool, model);
    QFETCH(bool, runs);
    // Lives to the end of the test, so the model is still there when the run needs it. Without a
    // model no folder is made, and the action has to notice that.
    std::unique_ptr<TinyModels::ResourceFolder> folder;
    if (model) {
        folder = std::make_unique<TinyModels::ResourceFolder>();
        // Stops here if the model could not be written, since the run would otherwise fail later
        // with a message that points elsewhere.
        QVERIFY2(folder->model(TinyModels::SuperResolutionModel, {"x4"}).isEmpty(), "model not written");
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff336699);
    Page f(image);
    const int entries = f.history()->count();
    QString message;
    // Has to be set up before the dispatch: the message box is modal, and the dispatch does not
    // return until it has been answered.
    if (!runs)
        answerMessageBox(&message);
    f.mode()->dispatchAction(QStringLiteral("SuperResolution"), QStringLiteral("sr"), ActionProperty());
    if (runs) {
        QVERIFY(f.waitForEntries(entries + 1));
        QCOMPARE(f.last().name(), QStringLiteral("SuperResolution"));
    } else if (!model) {
        // The text is read right after the dispatch, without waiting, because the box has been
        // closed by then.
        QCOMPARE(message, TensorInterpreter::missingModelText(QString::fromLatin1(TensorInterpreter::SuperResolutionModel)));
        QTest::qWait(20);
        QCOMPARE(f.history()->count(), entries);
    } else {
        // The size is checked even though the model is present, and the message names the limit
        // for both sides. tr() on both sides keeps the comparison valid in any language.
        QCOMPARE(message, QObject::tr("msg/imagetoolarge") + "\n" + QObject::tr("msg/dimensionlimit").arg(1024).arg(1024));
        QTest::qWait(20);
        QCOMPARE(f.history()->count(), entries);
    }
}

void TestBasicMode::threeDActionsOpenTheirPanelsOnTheSharedSurface_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("panelClass");
    QTest::newRow("3DObject") << "3DObject" << "Editor3DPanel";
    QTest::newRow("3DPlane") << "3DPlane" << "Editor3DCurlPanel";
}

void TestBasicMode::threeDActionsOpenTheirPanelsOnTheSharedSurface()
{
    QFETCH(QString, id);
    QFETCH(QString, panelClass);
    Page f;
    // Even without a usable OpenGL (the offscreen platform) the surface exists and the panel
    // opens; its renders report the missing OpenGL themselves.
    // A refusal would come as a message box: it is answered and remembered.
    QString message;
    // A modal box would block the test inside the dispatch, where nothing but a timer can still
    // answer it. With no box open, a tick does nothing.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&message]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();
    f.mode()->dispatchAction(id, QStringLiteral("3d"), ActionProperty());
    QVERIFY(Filter3dEngine::OpenglSurfaceContainer::instance()->surface());
    EditorPanel* shown = nullptr;
    // The panel is looked up among all existing ones by visibility and class name, as the dispatch
    // does not return it.
    for (EditorPanel* panel : EditorPanel::panels()) {
        if (panel->isVisible() && QLatin1String(panel->metaObject()->className()) == panelClass)
            shown = panel;
    }
    QVERIFY(shown);
    QCOMPARE(shown->property("_id").toString(), id);
    // Checked after the panel is found: a box that came up and was clicked away would have left
    // its text here.
    QVERIFY(message.isEmpty());
    // Closes the panel, so the next row does not find it in the shared list.
    shown->reject();
}

void TestBasicMode::alphaTestImage()
{
    Page f;
    emit f.area()->sideFrame()->menuSelected(QStringLiteral("AlphaTest"), QString());
    // The picture is given a name but no folder, so the document does not claim to come from a
    // file on disk.
    QCOMPARE(f.page.document()->fileName(), QStringLiteral("test.png"));
    QVERIFY(f.page.document()->folder().isEmpty());
    const QImage image = f.photo();
    QCOMPARE(image.size(), QSize(1000, 1000));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The picture is a grid of 100-pixel cells, so (150, 950) lies in column 1 of the bottom row.
    // Colours are checked in that opaque row, where premultiplying by alpha leaves them unchanged.
    QCOMPARE(QColor::fromRgba(image.pixel(150, 950)), QColor(255, 153, 0, 255));
    // Row 0 is transparent, row 3 has alpha 85; column 0 is red.
    QCOMPARE(qAlpha(image.pixel(50, 50)), 0);
    // Column 5, row 3. The alphas checked here fit row * 255 / 9: row 0 gives 0, row 3 gives 85
    // and row 9 gives 255.
    QCOMPARE(qAlpha(image.pixel(550, 350)), 85);
    QCOMPARE(QColor::fromRgba(image.pixel(50, 950)), QColor(255, 0, 0, 255));
}

void TestBasicMode::grayTestImage()
{
    Page f;
    emit f.area()->sideFrame()->menuSelected(QStringLiteral("GrayTest"), QString());
    const QImage image = f.photo();
    QCOMPARE(image.size(), QSize(256, 256));
    QCOMPARE(f.page.document()->fileName(), QStringLiteral("test.png"));
    // The grey value equals the column, from 0 at the left edge to 255 at the right. The ends are
    // included because an error in scaling shows there first.
    for (int x : {0, 1, 128, 255})
        QCOMPARE(image.pixel(x, 100), qRgb(x, x, x));
}

void TestBasicMode::droppedCurveAndLutFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("action");
    // The master curve from (0, 255) to (255, 0), an inversion; the colour curves straight.
    QByteArray acv;
    // QDataStream writes big-endian by default, which is the byte order this curve format uses.
    QDataStream s(&acv, QIODevice::WriteOnly);
    // The 5 is the number of curves, the master here and the four from the loop; the 2 after it is
    // the number of points. The inversion comes out the same whether a pair is read as input and
    // output or the other way round.
    s << quint16(4) << quint16(5) << quint16(2) << quint16(255) << quint16(0) << quint16(0) << quint16(255);
    for (int k = 0; k < 4; ++k)
        s << quint16(2) << quint16(0) << quint16(0) << quint16(255) << quint16(255);
    QTest::newRow("curve file") << "invert.acv" << acv << "Curve";
    // Two steps per channel make eight entries. Red has to change fastest, as the format demands,
    // so r is the innermost loop. The first entry, for black, reads 1 1 1, which is white.
    QByteArray cube = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                cube += QByteArray::number(1 - r) + " " + QByteArray::number(1 - g) + " " + QByteArray::number(1 - b) + "\n";
    QTest::newRow("cube file") << "invert.cube" << cube << "3Dlut";
    // An empty action stands for a file that must leave photo, history and file name untouched.
    QTest::newRow("unreadable curve file") << "broken.acv" << QByteArray("not a curve") << "";
    // The declared size would ask for an enormous table while a single short line follows, so the
    // reader has to turn it down.
    QTest::newRow("unreadable cube file") << "broken.cube" << QByteArray("LUT_3D_SIZE 999999\n1 2\n") << "";
}

void TestBasicMode::droppedCurveAndLutFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, action);
    // Written in its own block, so the file is closed and its bytes are on disk before the page
    // reads it.
    const QString path = m_dir.filePath(file);
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    Page f;
    const QImage before = f.photo();
    const int entries = f.history()->count();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Takes the same way as a drop on the page. A curve or table file has to change the open photo
    // instead of being opened as a document.
    f.page.processMimeData(mime);
    if (action.isEmpty()) {
        // There is no signal for nothing happening, so the test waits a moment and then looks for
        // traces.
        QTest::qWait(50);
        QCOMPARE(f.history()->count(), entries);
        QCOMPARE(f.photo(), before);
        QCOMPARE(f.page.document()->fileName(), QStringLiteral("photo.png"));
        return;
    }
    QVERIFY(f.waitForEntries(entries + 1));
    QCOMPARE(f.last().name(), action);
    QCOMPARE(f.area()->topFrame()->currentMode(), static_cast<EditorModeFrame*>(f.mode()));
    // Both files invert: the top-left pixel (0, 0, 90) turns to about (255, 255, 165).
    const QRgb p = f.photo().pixel(0, 0);
    // A little room is left on each channel, as a curve and a table interpolate and round
    // differently.
    QVERIFY2(qRed(p) > 240 && qGreen(p) > 240 && qAbs(qBlue(p) - 165) < 6,
             qPrintable(QColor(p).name()));
}

void TestBasicMode::maskedActionChangesOnlyTheMaskedArea()
{
    QImage source(40, 20, QImage::Format_ARGB32_Premultiplied);
    // One flat colour, so any difference between the two halves can only come from the mask.
    source.fill(qRgb(200, 40, 40));
    Page f(source);
    // A bitmap mask: the left half opaque, the right half transparent.
    QImage bitmap(40, 20, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            bitmap.setPixel(x, y, 0xffffffff);
    // The mask travels inside the action's own parameters, the bitmap included, so the recorded
    // entry holds all that is needed to run it again.
    ActionProperty action(QStringLiteral("Color"), {{"mode", "Negative"},
                                                    {"_mask", QVariantMap{{"mode", "brush"}, {"bitmapImage", bitmap}}}});
    const int entries = f.history()->count();
    // Handed straight to the mode with the photo, as no menu entry would carry a mask.
    f.mode()->runAction(f.photo(), action);
    QVERIFY(f.waitForEntries(entries + 1));
    const QImage result = f.photo();
    // x = 30 lies in the transparent right half and must keep its exact value; x = 5 lies in the
    // opaque half and must change.
    QCOMPARE(result.pixel(30, 10), qRgb(200, 40, 40));
    QVERIFY(result.pixel(5, 10) != qRgb(200, 40, 40));
    QCOMPARE(f.history()->snapshot(f.history()->currentIndex()), result);
}

void TestBasicMode::replayRecordsNothingNew()
{
    Page f;
    f.mode()->dispatchAction(QStringLiteral("GrayScale"), QStringLiteral("g"), ActionProperty());
    // Two entries: the opened photo and the grey step.
    QVERIFY(f.waitForEntries(2));
    ActionProperty replayed = f.last();
    replayed.setFinal(true);
    QImage answer;
    QSignalSpy finished(f.history(), &HistoryManager::stateChanged);
    // A replay step hands its result back instead of recording it.
    f.mode()->replay(gradient(60, 40), replayed);
    // A fixed wait, long enough for the run to end; a replay that recorded itself would make the
    // count 3.
    QTest::qWait(300);
    QCOMPARE(f.history()->count(), 2);
}

void TestBasicMode::navigationShortcutsStepThroughTheFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList names = {"a.png", "b.png", "c.png"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(gradient(30 + 10 * i, 20).save(folder.filePath(names[i])));
    // Declared before the page, so it is destroyed after it and the page does not outlive the
    // browser it refers to.
    ExplorerWidget explorer;
    showBrowserOn(explorer, folder.path());
    QTRY_VERIFY(explorer.isRestored());
    // The order of the rows is what next and previous follow, so no key may be sent before the
    // list is complete.
    QTRY_COMPARE(explorer.fileModel()->rowCount(), 3);

    Page f{QImage()};
    f.page.setExplorer(&explorer);
    f.page.loadImage(folder.filePath("b.png"));
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("b.png"));
    f.page.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &f.page);
    // Sent to the page itself, as the shortcuts belong to it and not to the widget that has the
    // focus.
    auto press = [&f](Qt::Key key) { QTest::keyClick(&f.page, key, Qt::ControlModifier); };
    press(Qt::Key_Right);
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("c.png"));
    // A floating panel or the busy overlay keeps the keys from the browser.
    {
        StillPanel panel(f.area(), QMargins(0, 0, 0, 0), EditorPanel::Float);
        panel.showPanel();
        QVERIFY(panel.isVisible());
        // The page is made active again, so the key has to be stopped by the visible panel and not
        // by a missing focus.
        f.page.activateWindow();
        press(Qt::Key_Left);
        // The file name must stay the same, and only time can show that; QTRY would succeed at
        // once and prove nothing.
        QTest::qWait(100);
        QCOMPARE(f.page.document()->fileName(), QStringLiteral("c.png"));
        panel.reject();
    }
    f.area()->showWaiting(false, 0);
    QVERIFY(f.area()->isWaiting());
    press(Qt::Key_Left);
    QTest::qWait(100);
    QCOMPARE(f.page.document()->fileName(), QStringLiteral("c.png"));
    f.area()->hideWaiting();
    // The overlay and the active window are both restored first, or the next key could be ignored
    // for the wrong reason.
    QTRY_VERIFY(!f.area()->isWaiting());
    f.page.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &f.page);
    // No wrap-around past the last photo.
    press(Qt::Key_Right);
    QTest::qWait(100);
    QCOMPARE(f.page.document()->fileName(), QStringLiteral("c.png"));
    press(Qt::Key_Left);
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("b.png"));
    press(Qt::Key_Left);
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("a.png"));
    press(Qt::Key_Left);
    QTest::qWait(100);
    QCOMPARE(f.page.document()->fileName(), QStringLiteral("a.png"));
    // A photo the list does not hold: both directions open the first file.
    f.page.document()->openImage(m_dir.path(), QStringLiteral("elsewhere.png"), IMG::Image(gradient(10, 10)));
    press(Qt::Key_Right);
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("a.png"));
    // Unsaved changes ask first; cancelling opens nothing.
    f.mode()->dispatchAction(QStringLiteral("Negative"), QStringLiteral("n"), ActionProperty());
    // Opening the photo began a new history, so its entry and the Negative step make two.
    QVERIFY(f.waitForEntries(2));
    QString question;
    // The question is modal and runs its own event loop inside the key press, so the answer has to
    // come from a timer started beforehand.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, &question] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stops before it clicks, so that it answers one box only. It is deleted later because it
        // is still inside its own signal here.
        timer->stop();
        timer->deleteLater();
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    timer->start();
    press(Qt::Key_Right);
    QTRY_VERIFY(!question.isEmpty());
    QTest::qWait(100);
    // The next photo would be b.png, so the name shows that cancelling really stopped the step.
    QCOMPARE(f.page.document()->fileName(), QStringLiteral("a.png"));
    // The extension mode hides the navigation and ignores the keys.
    f.mode()->setExtensionMode(true);
    QVERIFY(!f.mode()->navWidget()->isVisible());
    // With the changes marked as saved no question can hold the step back, so the extension mode
    // alone has to be what ignores the key.
    f.page.area()->historyManager()->markSaved();
    press(Qt::Key_Right);
    QTest::qWait(100);
    QCOMPARE(f.page.document()->fileName(), QStringLiteral("a.png"));
    f.mode()->setExtensionMode(false);
    // Takes the browser away from the page before either of them is destroyed.
    f.page.setExplorer(nullptr);
}

// The browser beside the editor marks the photo that is open, however it was opened: a click on
// another photo there, the next and previous buttons of the top bar, a load by the page.
void TestBasicMode::browserMarksThePhotoOpen()
{
    // A folder of its own, because the row counts and neighbours below depend on exactly these
    // files.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList names = {"a.png", "b.png", "c.png", "d.png"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(gradient(30 + 10 * i, 20).save(folder.filePath(names[i])));
    ExplorerWidget explorer;
    showBrowserOn(explorer, folder.path());
    QTRY_VERIFY(explorer.isRestored());
    QTRY_COMPARE(explorer.fileModel()->rowCount(), 4);
    const auto marked = [&explorer] { return markedIn(explorer); };

    Page f{QImage()};
    f.page.setExplorer(&explorer);
    f.page.loadImage(folder.filePath("c.png"));
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("c.png"));
    // Checked without waiting: by the time the document has its new name, the mark must have moved
    // too.
    QCOMPARE(marked(), QStringLiteral("c.png c.png"));
    // A click in the browser opens and marks the photo; the top bar's arrows move the mark along.
    const QModelIndex first = explorer.fileModel()->indexOfFile(folder.filePath("a.png"));
    QVERIFY(first.isValid());
    // visualRect() gives viewport coordinates, so the click has to go to the viewport and not to
    // the view.
    const QRect cell = explorer.listView()->visualRect(first);
    QTest::mouseClick(explorer.listView()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("a.png"));
    QCOMPARE(marked(), QStringLiteral("a.png a.png"));
    // The step is taken from the photo the click has opened: after a.png comes b.png, not the one
    // after c.png.
    f.mode()->nextButton()->click();
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("b.png"));
    QCOMPARE(marked(), QStringLiteral("b.png b.png"));
    f.mode()->nextButton()->click();
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("c.png"));
    QCOMPARE(marked(), QStringLiteral("c.png c.png"));
    // Another page marks its own photo in the shared browser; back on the editor, its photo is marked.
    f.page.hide();
    explorer.selectImage(folder.filePath("a.png"));
    QCOMPARE(marked(), QStringLiteral("a.png a.png"));
    f.page.show();
    // Showing the page is enough to bring its mark back; nothing is loaded again.
    QTRY_COMPARE(marked(), QStringLiteral("c.png c.png"));
    f.page.setExplorer(nullptr);
}

// A project reopened in the editor is what the browser marks, not the photo it was made from.
void TestBasicMode::browserMarksTheProjectOpen()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(gradient(40, 30).save(folder.filePath("photo.png")));
    QVERIFY(gradient(50, 30).save(folder.filePath("other.png")));
    {
        // The page that makes the project lives in this block only, so the second page below has
        // to read everything from the file.
        Page made{QImage()};
        made.page.loadImage(folder.filePath("photo.png"));
        QTRY_COMPARE(made.page.document()->fileName(), QStringLiteral("photo.png"));
        EditorSaver saver;
        // Set up before the save is started, so the signal cannot be missed.
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveProject(made.page.document(), folder.filePath("photo.dmxprj"));
        QVERIFY(finished.wait(10000));
        // The second argument says whether the save worked and the third carries the message that
        // is shown if it did not.
        QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
    }
    ExplorerWidget explorer;
    showBrowserOn(explorer, folder.path());
    QTRY_VERIFY(explorer.isRestored());
    // Two photos and the project file: the browser lists projects as well, without which it could
    // not mark one.
    QTRY_COMPARE(explorer.fileModel()->rowCount(), 3);
    const auto marked = [&explorer] { return markedIn(explorer); };
    Page f{QImage()};
    f.page.setExplorer(&explorer);
    f.page.loadImage(folder.filePath("photo.png"));
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("photo.png"));
    QCOMPARE(marked(), QStringLiteral("photo.png photo.png"));
    f.page.loadImage(folder.filePath("photo.dmxprj"));
    // Photo and project differ only in their extension, so a mark placed by base name would be
    // wrong here.
    QTRY_COMPARE(f.page.document()->fileName(), QStringLiteral("photo.dmxprj"));
    QTRY_COMPARE(marked(), QStringLiteral("photo.dmxprj photo.dmxprj"));
    // Coming back to the page marks it again.
    explorer.selectImage(folder.filePath("other.png"));
    f.page.hide();
    f.page.show();
    QTRY_COMPARE(marked(), QStringLiteral("photo.dmxprj photo.dmxprj"));
    f.page.setExplorer(nullptr);
}

void TestBasicMode::rotateShortcutBlockedWhileAPageIsOpen()
{
    Page f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    f.page.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &f.page);
    f.mode()->dispatchAction(QStringLiteral("Level"), QString(), ActionProperty());
    // The key may be sent only once the page is really up, or the turn would be allowed.
    QTRY_VERIFY(f.area()->propertyBox()->currentPage() && f.area()->propertyBox()->isVisible());
    QTest::keyClick(&f.page, Qt::Key_BracketLeft, Qt::ControlModifier);
    QTest::qWait(50);
    // Both are checked: no new entry, and no animation that has been started without one.
    QCOMPARE(f.history()->count(), 1);
    QVERIFY(f.mode()->animation()->state() != QAbstractAnimation::Running);
}

void TestBasicMode::screenshotShowsBarAndSideMenu()
{
    // The offscreen platform is left for a real X display: this same test is run again in a child
    // process under Xvfb. There the platform has another name, so the child goes on to the code
    // below and does not start a further one.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        DMX_REQUIRE_XVFB();
        QVERIFY(runUnderXvfb(QStringLiteral("1200x800x24"), {QStringLiteral("screenshotShowsBarAndSideMenu")}));
        return;
    }
    Page f(gradient(400, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QTRY_VERIFY(f.area()->sideFrame()->isVisible());
    QTRY_VERIFY(f.mode()->isVisible());
    // Lets the outstanding layout and paint events run before the picture is taken.
    QTest::qWait(100);
    const QImage shot = f.page.grab().toImage();
    QVERIFY(shot.save(screenshotPath(QStringLiteral("basicmode.png"), m_dir.path())));
    // The bar's buttons and the side menu are drawn where their widgets stand.
    const QRect bar(f.mode()->mapTo(&f.page, QPoint(0, 0)), f.mode()->size());
    const QRect side(f.area()->sideFrame()->mapTo(&f.page, QPoint(0, 0)), f.area()->sideFrame()->size());
    QVERIFY(bar.height() > 0 && side.width() > 0);
    // An area that was left unpainted would show little more than its background, so more than two
    // colours mean that something is drawn there.
    QVERIFY(distinctColours(shot.copy(bar), 2) > 2);
    QVERIFY(distinctColours(shot.copy(side), 2) > 2);
    // The photo's top-left corner shows its own colour (0, 0, 90) inside the view.
    EditorImageItem* item = f.area()->imageItem();
    // The point goes from item to scene to viewport and then to the page. It starts two units
    // inside the corner, away from the edge where the photo blends with what lies around it.
    const QPoint corner = f.area()->view()->mapFromScene(item->mapToScene(item->imageRect().topLeft() + QPointF(2, 2)));
    const QPoint onPage = f.area()->view()->viewport()->mapTo(&f.page, corner);
    QVERIFY(pixelsNear(shot, QRect(onPage, QSize(2, 2)), QColor(0, 0, 90), 12) > 0);
}

void TestBasicMode::trimRunsInOneClick()
{
    // Transparent margins of 10 columns at both sides and 5 rows at top and bottom surround an
    // opaque block of 30 x 30.
    QImage image(50, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    for (int y = 5; y < 35; ++y)
        for (int x = 10; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 6, 77));
    Page f(image);
    const int entries = f.history()->count();
    emit f.area()->sideFrame()->menuSelected(QStringLiteral("Trim"), QStringLiteral("Trim"));
    QVERIFY(f.waitForEntries(entries + 1));
    QCOMPARE(f.last().name(), QStringLiteral("Trim"));
    QCOMPARE(f.last().macroId(), QStringLiteral("BASIC_Trim"));
    QCOMPARE(f.photo().size(), QSize(30, 30));
    // The new corner is the old pixel (10, 5), which is (10 * 5, 5 * 6, 77) = (50, 30, 77). The
    // size alone would not show that the right part was kept.
    QCOMPARE(f.photo().pixel(0, 0), qRgb(50, 30, 77));
}

// The side menu's entry button for an id.
CoIconButton* sideMenuEntry(EditorSideFrame* side, const QString& id)
{
    // Returns the first match, or null if the menu has no such entry.
    for (CoIconButton* button : side->findChildren<CoIconButton*>())
        if (button->property("_id").toString() == id)
            return button;
    return nullptr;
}

void TestBasicMode::sideMenuReturnsWhenARotatePanelCloses_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("escape");
    QTest::newRow("rotate, Escape") << "Rotate" << true;
    QTest::newRow("rotate, Cancel") << "Rotate" << false;
    QTest::newRow("straighten, Escape") << "Straighten" << true;
    QTest::newRow("straighten, Cancel") << "Straighten" << false;
}

void TestBasicMode::sideMenuReturnsWhenARotatePanelCloses()
{
    QFETCH(QString, id);
    QFETCH(bool, escape);
    Page f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    f.page.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &f.page);
    EditorSideFrame* side = f.area()->sideFrame();
    QTRY_VERIFY(side->isVisible());
    CoIconButton* entry = sideMenuEntry(side, id);
    QVERIFY(entry);
    entry->click();
    EditorPanel* panel = EditorPanel::visiblePanel();
    QVERIFY(panel);
    QCOMPARE(panel->property("_id").toString(), id);
    // The panel takes the place of the side menu while it is up; the test is about the menu coming
    // back afterwards.
    QVERIFY(!side->isVisible());
    // Becomes null when the panel is deleted. The plain pointer must not be used after that.
    QPointer<EditorPanel> alive(panel);
    if (escape) {
        // Escape is handled from the widget that has the focus, so the test waits until the focus
        // has moved into the panel.
        QTRY_VERIFY(QApplication::focusWidget() && panel->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        panel->cancelButton()->click();
    }
    QTRY_VERIFY(!alive);
    QVERIFY(side->isVisible());
    QVERIFY(f.mode()->editButton()->isChecked());
    // Closing the panel either way must record nothing.
    QCOMPARE(f.history()->count(), 1);
}

void TestBasicMode::sideMenuStaysAfterUndoingAStraighten()
{
    Page f(gradient(120, 80));
    EditorSideFrame* side = f.area()->sideFrame();
    QTRY_VERIFY(side->isVisible());
    sideMenuEntry(side, QStringLiteral("Straighten"))->click();
    auto* panel = qobject_cast<EditorStraightenPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    panel->angleBox()->setValue(5);
    panel->applyButton()->click();
    // The opened photo and the straightening make two entries.
    QVERIFY(f.waitForEntries(2));
    QCOMPARE(f.last().name(), QStringLiteral("Straighten"));
    QTRY_VERIFY(side->isVisible());
    f.area()->bottomBar()->undoButton()->click();
    // The undo leaves the count at two, so the test waits for the position in the history instead,
    // index 0 being the opened photo.
    QTRY_VERIFY_WITH_TIMEOUT(f.history()->currentIndex() == 0 && !f.area()->isWaiting(), 10000);
    // Anything the undo sets off a little later gets the chance to hide the menu before it is
    // checked.
    QTest::qWait(50);
    QVERIFY(side->isVisible());
    QVERIFY(f.mode()->editButton()->isChecked());
}

// The side menu goes while the Straighten page is up and comes back as it closes, so the view
// refits twice; the bar's label names the zoom the photo is drawn at.
void TestBasicMode::zoomLabelSaysTheZoomDrawnAfterAStraighten()
{
    // Wider than the page, so the fitted zoom is below 100 percent and depends on the space the
    // view has been given.
    Page f(gradient(1200, 800));
    EditorSideFrame* side = f.area()->sideFrame();
    QTRY_VERIFY(side->isVisible());
    GraphicsView* view = f.area()->view();
    CoIconButton* label = f.area()->bottomBar()->zoomSlider()->zoomButton();
    // m11 is the view's horizontal scale; 0.456 would read 46%. It is worked out on each call, so
    // the second comparison uses the zoom after both refits.
    auto shown = [view] { return QStringLiteral("%1%").arg(qRound(view->transform().m11() * 100)); };
    QCOMPARE(label->text(), shown());
    sideMenuEntry(side, QStringLiteral("Straighten"))->click();
    auto* panel = qobject_cast<EditorStraightenPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    panel->angleBox()->setValue(5);
    panel->applyButton()->click();
    QVERIFY(f.waitForEntries(2));
    QCOMPARE(f.last().name(), QStringLiteral("Straighten"));
    // The panel's closing brings the side menu back and with it the second refit, so the label is
    // compared only after that.
    QTRY_VERIFY(!EditorPanel::visiblePanel());
    QCOMPARE(label->text(), shown());
}

void TestBasicMode::resizePresets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QSize>("result");
    // The longer side becomes 1024 and the other follows: 1200 * 1024 / 1600 = 768.
    QTest::newRow("1024 px of a 1200 x 1600 portrait") << "Resize" << QSize(1200, 1600) << "1024" << QSize(768, 1024);
    // 1000 / 3 is 333.3 and becomes 333; 600 / 3 is exactly 200.
    QTest::newRow("1/3 of 1000 x 600") << "ResizeRatio" << QSize(1000, 600) << "1/3" << QSize(333, 200);
    // 2 / 5 is 0.4, which leaves no whole pixel. The default QSize is invalid and tells the test
    // to expect a refusal.
    QTest::newRow("1/5 of 2 x 2 is refused") << "ResizeRatio" << QSize(2, 2) << "1/5" << QSize();
}

void TestBasicMode::resizePresets()
{
    QFETCH(QString, name);
    QFETCH(QSize, image);
    QFETCH(QString, level);
    QFETCH(QSize, result);
    Page f(gradient(image.width(), image.height()));
    const QImage before = f.photo();
    // Found by action name and shown text together, since the same text could stand in more than
    // one section.
    QAction* chosen = nullptr;
    const QuickMenuSectionList sections = f.mode()->quickMenuSections();
    for (const QuickMenuSection& s : sections)
        for (QAction* a : s.actions)
            if (!a->isSeparator() && actionPropertyFromAction(a).name() == name && a->text() == level)
                chosen = a;
    QVERIFY(chosen);
    const int entries = f.history()->count();
    QString message;
    // Set up before the signal is sent, as the refusal comes in a modal box that someone has to
    // close.
    if (!result.isValid())
        answerMessageBox(&message);
    emit f.area()->sideFrame()->quickMenuSelected(chosen);
    if (result.isValid()) {
        QVERIFY(f.waitForEntries(entries + 1));
        QCOMPARE(f.last().name(), name);
        QCOMPARE(f.photo().size(), result);
    } else {
        QTRY_VERIFY(!message.isEmpty());
        QCOMPARE(message, QObject::tr("resize/sizetoosmall"));
        QTest::qWait(20);
        QCOMPARE(f.history()->count(), entries);
        // A refused preset must leave the photo as it was, besides recording nothing.
        QCOMPARE(f.photo(), before);
    }
}

// The tests use widgets, so this needs the main function that creates a full QApplication.
QTEST_MAIN(TestBasicMode)
#include "tst_basicmode.moc"
