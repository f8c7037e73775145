// The editor's three modes through the real work area: the top bar's switching, the object
// mode's tools, merges and dropped files, and the brush mode's entry, history and compare.
#include "PngFixtures.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushFactory.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/core/HistoryManager.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/objectpanels/EditorObjectMergeDialog.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/page/EditorWidget.h"
#include "browser/viewer/ImageInfoDialog.h"
#include "browser/viewer/ImageInfoFrame.h"
#include "browser/viewer/FullScreenPreviewWidget.h"
#include <QClipboard>
#include <QTreeView>
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"
#include "editor/shell/modes/EditorObjectMode.h"
#include "editor/objectpanels/EditorObjectLayerFrame.h"
#include "editor/objectpanels/EditorObjectLayer_Model.h"
#include "editor/pagebase/EditorPanel.h"

#include <QApplication>

#include <sys/stat.h>
#include <memory>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QFileInfo>
#include <QScreen>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollBar>
#include <QtTest>

namespace {

// The fill writes the raw 32-bit value into a premultiplied image, so a colour has to be passed
// already premultiplied. Each caller here passes alpha 0xff, where the two forms are the same.
QImage solid(int w, int h, QRgb c)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// A tool with an engine of its own whose unapplied strokes the test switches on and off.
class RecordingTool : public EditorBrush {
    Q_OBJECT
public:
    // The flag marks the tool as one with an engine of its own. The brush compare test needs such
    // a tool, because it sets the answer about unapplied strokes directly instead of painting any.
    RecordingTool() { setFlags(OwnEngineFlag); }
    QString title() const override { return QStringLiteral("Recorder"); }
    QString iconName() const override { return QString(); }
    QString typeName() const override { return QStringLiteral("TestRecorder"); }
    QVariant command(int code, const QVariant& argument) override
    {
        Q_UNUSED(argument);
        // One command is answered, with the current value of the public flag, so a test can change
        // the answer after the tool is registered and selected. Other codes get an invalid
        // QVariant.
        if (code == ModifiedCommand)
            return modified;
        return QVariant();
    }
    bool modified = false;
};

// The number under which brushCompare registers the tool with the factory and then selects it;
// both calls have to use the same one.
constexpr int RecorderType = 30;

// A floating panel that notes when it is rejected and whether the object mode was still current.
class NotingPanel : public EditorPanel {
public:
    // The watched mode is the one expected to be current when the panel is rejected. The panel
    // only compares the pointer with the top bar's current mode and never calls into the mode.
    NotingPanel(QWidget* host, EditorTopFrame* top, EditorModeFrame* watched)
        : EditorPanel(host, QMargins(), Float)
        , m_top(top)
        , m_watched(watched)
    {
    }
    void reject() override
    {
        // Sampled before the base class closes the panel, so it shows the mode at the moment the
        // rejection arrives. A later rejection overwrites it, so the tests read it together with a
        // count of exactly 1.
        rejectedWhileCurrent = m_top->currentMode() == m_watched;
        ++rejects;
        EditorPanel::reject();
    }
    int rejects = 0;
    bool rejectedWhileCurrent = false;

protected:
    // Nothing is processed or prepared: the tests only show this panel and watch it being
    // rejected.
    void onProcessFinished(QImage, ActionProperty, int) override {}
    void preparePanel() override {}

private:
    EditorTopFrame* m_top = nullptr;
    EditorModeFrame* m_watched = nullptr;
};
// The screenshots test passes this switch when it starts the program again, and main hands the
// same constant to the helper that recognises the child run. Both sides must share it, or the
// child would not be told apart from a normal run.
const char* const ChildSwitch = "--under-xvfb";
// The child opens a photo of this colour and the parent searches the saved pictures for it, so one
// constant serves both processes.
const QRgb PhotoColour = 0xff20c040;
// Indexed by the mode number: 0 basic, 1 object, 2 brush. The child saves and the parent loads by
// that index, so the order must follow the top bar's order of modes.
const char* const ModeShots[] = {"mode-basic.png", "mode-object.png", "mode-brush.png"};

// An editor page with a 300 x 200 photo open.
struct Page {
    // The page is held by value and takes its widgets with it when the struct goes. The two
    // pointers below are borrowed from it and are valid no longer than the page is.
    EditorWidget page;
    EditorArea* area = nullptr;
    EditorTopFrame* top = nullptr;

    // Passing false leaves the page empty, for tests that look at the state before a photo is open
    // or that open a picture of their own.
    explicit Page(bool open = true)
    {
        page.resize(1000, 700);
        // The busy overlay is in place before any picture is opened, because the insert and drop
        // tests ask the page whether it is waiting. As a child of the page it is deleted along
        // with it.
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.show();
        area = page.area();
        top = area->topFrame();
        if (open)
            page.document()->openImage(QString(), QStringLiteral("photo.png"), IMG::Image(solid(300, 200, 0xff406080)));
    }
    EditorObjectMode* objects() const { return top->objectMode(); }
    EditorBrushMode* brush() const { return top->brushMode(); }
    EditorObjectControlItem* layer() const { return area->objectItem(); }
    // Places a red object with its centre at pos, in scene coordinates whose origin is the photo's
    // centre. With the 300 x 200 photo, scene (-100, 0) is photo pixel (50, 100), which is how the
    // merge tests pick the pixels they check. Returns null when the dialog adds nothing.
    EditorObjectItem* addObject(const QSize& size, const QPointF& pos)
    {
        EditorObjectItem* item =
            objects()->ensurePropertyDialog()->addImageObjectFromImage(solid(size.width(), size.height(), 0xffff0000));
        if (item) {
            // The position is set before the commit so that the recorded state holds it. Adding,
            // moving and committing together make one history entry, which objectChangesAreHistory
            // counts.
            item->setPos(pos);
            layer()->commitChange();
        }
        return item;
    }
    // INSERT pressed: the object mode's bar and its IMAGE button (null when missing).
    CoIconButton* insertImageButton()
    {
        // A real mouse click, so the button must be visible and enabled. The mode is then waited
        // for, since the object mode has to be current before its buttons are used.
        QTest::mouseClick(objects()->insertButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return top->currentMode() == top->mode(1); }))
            return nullptr;
        // The button is found by its icon name and not by position, because the number of buttons
        // in this list depends on the testing mode.
        for (CoIconButton* button : objects()->expandedButtons())
            if (button->iconName() == QStringLiteral("object_image"))
                return button;
        return nullptr;
    }
    // Delivers only the key press, straight to the page and before returning. Neither the keyboard
    // focus nor an active window is needed, and a test can check the outcome on its next line.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent does not take ownership of the event, so it can live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&page, &press);
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test builds its own Page, so documents, objects and
// history do not carry over. Testing mode, language and clipboard belong to the whole process, and
// a test that relies on one of them sets it first.
class TestEditorModes : public QObject {
    Q_OBJECT
private slots:
    void startsInBasicMode();
    void indexesOutsideChangeNothing_data();
    void indexesOutsideChangeNothing();
    void switchHidesTheOldToolStrip();
    void switchRejectsAVisiblePanelFirst();
    void escapeReturnsToBasic_data();
    void escapeReturnsToBasic();
    void arrowKeysOnTheView_data();
    void arrowKeysOnTheView();
    void basicClickOnObjectSelectsIt();
    void insertButtons_data();
    void insertButtons();
    void shapeToolClickedTwiceIsOff();
    void figureSelectClearsTheShape();
    void objectChangesAreHistory();
    void filterObjectShowsOnTheCanvas();
    void mergeOutsideThePhotoAsks_data();
    void mergeOutsideThePhotoAsks();
    void mergeSelectedKeepsTheRest();
    void undoOfMergeBringsObjectsBack();
    void layerListMergesThroughTheMode();
    void droppedFiles();
    void openRequestOpensInEveryMode();
    void placedTextShowsItsPanel();
    void editShowsTheSideMenuAfterAnInsertedImage_data();
    void editShowsTheSideMenuAfterAnInsertedImage();
    void slowInsertedPictureLeavesTheWindowServing_data();
    void slowInsertedPictureLeavesTheWindowServing();
    void refusedInsertedFileSaysWhy_data();
    void refusedInsertedFileSaysWhy();
    void brushModeDisabledWithoutImage();
    void modeToolsGoWithThePhoto_data();
    void modeToolsGoWithThePhoto();
    void brushModeEntersAndLeaves();
    void brushApplyIsRecorded();
    void brushCompare_data();
    void brushCompare();
    void closingBrushDialogLeaves();
    void minimisingLeavesBrushMode();
    void hiddenPageTakesItsWindowsAlong();
    void informationWindowShowsTheDocument();
    void shareShortcutsActWithTheMenuClosed();
    void zoomShortcuts_data();
    void zoomShortcuts();
    void screenshots();
};

void TestEditorModes::startsInBasicMode()
{
    Page p;
    // This test pins down the numbering the other tests use: index 0 is the basic mode, 1 the
    // object mode and 2 the brush mode.
    QCOMPARE(p.top->currentMode(), p.top->mode(0));
    QVERIFY(qobject_cast<EditorBasicMode*>(p.top->currentMode()));
    QCOMPARE(p.top->mode(1)->modeName(), QStringLiteral("Object"));
    QCOMPARE(p.top->mode(2)->modeName(), QStringLiteral("Brush"));
    // With the basic mode current there is nothing to collapse and no comparison to take over, so
    // these calls return false. From the brush mode collapse returns true, as
    // switchHidesTheOldToolStrip checks.
    QVERIFY(!p.top->collapse());
    QVERIFY(!p.top->compareImage(true, false));
    QVERIFY(!p.top->compareImage(false, false));
}

void TestEditorModes::indexesOutsideChangeNothing_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("index");
    // The valid indexes are 0 to 2, so 3 and -1 are the nearest values on either side. The rows
    // start from different modes, so falling back to the basic mode would be caught too.
    QTest::newRow("3 in the basic mode") << 0 << 3;
    QTest::newRow("-1 in the basic mode") << 0 << -1;
    QTest::newRow("3 in the object mode") << 1 << 3;
    QTest::newRow("-1 in the brush mode") << 2 << -1;
}

void TestEditorModes::indexesOutsideChangeNothing()
{
    QFETCH(int, start);
    QFETCH(int, index);
    Page p;
    p.top->setCurrentIndex(start);
    EditorModeFrame* before = p.top->currentMode();
    // Checks that the start mode was really entered. Without this the last comparison would also
    // hold if neither call had done anything.
    QCOMPARE(before, p.top->mode(start));
    p.top->setCurrentIndex(index);
    QCOMPARE(p.top->currentMode(), before);
}

void TestEditorModes::switchHidesTheOldToolStrip()
{
    Page p;
    QWidget* strip = p.objects()->topWidget();
    QVERIFY(strip->isHidden());
    // click() runs the button's handlers before it returns, so the mode can be compared on the
    // next line without waiting.
    p.objects()->insertButton()->click();
    QCOMPARE(p.top->currentMode(), p.top->mode(1));
    QVERIFY(strip->isVisible());
    QVERIFY(!p.area->view()->isPanMode());
    // Goes straight from the object mode to the brush mode without passing through the basic one,
    // so the old strip has to be hidden by the switch itself.
    p.top->setCurrentIndex(2);
    QVERIFY(strip->isHidden());
    QVERIFY(p.brush()->modeButton()->isChecked());
    // True reports that a mode was left. The brush button must come up as well, or it would claim
    // a mode that is no longer current.
    QVERIFY(p.top->collapse());
    QCOMPARE(p.top->currentMode(), p.top->mode(0));
    QVERIFY(!p.brush()->modeButton()->isChecked());
}

void TestEditorModes::switchRejectsAVisiblePanelFirst()
{
    Page p;
    p.top->setCurrentIndex(1);
    // Declared after the page, so it is destroyed first, while the area it was given as host still
    // exists.
    NotingPanel panel(p.area, p.top, p.top->mode(1));
    panel.showPanel();
    QCOMPARE(EditorPanel::visiblePanel(), &panel);
    p.top->setCurrentIndex(2);
    // Exactly one rejection: zero would mean the panel stayed open across the switch, two that it
    // was closed again after the mode had changed.
    QCOMPARE(panel.rejects, 1);
    // Rejected before the old mode let go.
    QVERIFY(panel.rejectedWhileCurrent);
    QVERIFY(EditorPanel::visiblePanel() == nullptr);
    QCOMPARE(p.top->currentMode(), p.top->mode(2));
}

void TestEditorModes::escapeReturnsToBasic_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("object mode") << 1;
    QTest::newRow("brush mode") << 2;
}

void TestEditorModes::escapeReturnsToBasic()
{
    QFETCH(int, mode);
    Page p;
    p.top->setCurrentIndex(mode);
    // Makes sure the mode was entered, because Escape pressed in the basic mode would satisfy the
    // last check without leaving anything.
    QCOMPARE(p.top->currentMode(), p.top->mode(mode));
    p.key(Qt::Key_Escape);
    QCOMPARE(p.top->currentMode(), p.top->mode(0));
}

// The arrow keys on the editor's view: in the object mode they move the selected objects by one
// screen pixel; in the other modes the view's own handling scrolls a photo larger than the view,
// and nothing is painted or recorded.
void TestEditorModes::arrowKeysOnTheView_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("basic mode: the view scrolls") << 0;
    QTest::newRow("object mode: the selected object moves") << 1;
    QTest::newRow("brush mode: the view scrolls") << 2;
}
void TestEditorModes::arrowKeysOnTheView()
{
    QFETCH(int, mode);
    Page p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.page));
    // The basic row goes through the object mode to place its object and changes over below. The
    // brush row already has the brush mode current when the object is added.
    p.top->setCurrentIndex(mode == 2 ? 2 : 1);
    EditorObjectItem* item = p.addObject(QSize(40, 40), QPointF(10, 10));
    QVERIFY(item);
    // The object row keeps the selection as it stands after the insertion, since the arrow keys
    // act on the selected object. The other rows clear it, so a key press has no selected object
    // to act on.
    if (mode != 1) {
        p.layer()->clearSelection();
        p.top->setCurrentIndex(mode);
    }
    GraphicsView* view = p.area->view();
    // Eight times the starting zoom makes the photo larger than the view, which gives the scroll
    // bars room to move. At the starting zoom the scrolling rows could have nothing to scroll.
    view->setZoom(view->zoom() * 8);
    // Lets the view settle at the new zoom before the scroll position is noted, so that a late
    // layout is not mistaken for the effect of a key.
    QCoreApplication::processEvents();
    HistoryManager* history = p.area->historyManager();
    const int entries = history->count();
    const QPointF before = item->pos();
    const int scrollBefore = view->horizontalScrollBar()->value();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    QCoreApplication::processEvents();
    if (mode == 1) {
        // One screen pixel is 1 / zoom in scene units. At zoom 8 that is 0.125, so two presses to
        // the right move the object by 0.25 and one press down moves it by 0.125.
        const double step = 1.0 / view->zoom();
        QVERIFY(qAbs(item->pos().x() - before.x() - 2 * step) < 1e-6);
        QVERIFY(qAbs(item->pos().y() - before.y() - step) < 1e-6);
        // The keys have to be used up by the object: if the view scrolled as well, the object
        // would move on the screen by more than the step.
        QCOMPARE(view->horizontalScrollBar()->value(), scrollBefore);
    } else {
        QCOMPARE(item->pos(), before);
        QVERIFY2(view->horizontalScrollBar()->value() > scrollBefore,
                 qPrintable(QString::number(view->horizontalScrollBar()->value())));
        // Scrolling is not an edit, so it must leave no entry for undo.
        QCOMPARE(history->count(), entries);
    }
}

void TestEditorModes::basicClickOnObjectSelectsIt()
{
    Page p;
    p.top->setCurrentIndex(1);
    EditorObjectItem* item = p.addObject(QSize(40, 40), QPointF(50, 30));
    QVERIFY(item);
    // Leaving the object mode drops the selection. The check after it matters, because otherwise
    // the final comparison could pass on a selection left over from the insertion.
    p.top->setCurrentIndex(0);
    QVERIFY(p.layer()->selectedItems().isEmpty());
    auto* basic = p.top->basicMode();
    // Empty canvas: nothing changes.
    emit basic->mouseClicked(QPointF(-120, -80));
    QCOMPARE(p.top->currentMode(), p.top->mode(0));
    // The signal carries scene coordinates, so the item's own centre is mapped first. The earlier
    // point (-120, -80) is on the photo but off this object, which covers about 30 to 70 across
    // and 10 to 50 down.
    emit basic->mouseClicked(item->mapToScene(item->boundingRect().center()));
    QCOMPARE(p.top->currentMode(), p.top->mode(1));
    QCOMPARE(p.layer()->selectedItems(), QList<EditorObjectItem*>{item});
}

void TestEditorModes::insertButtons_data()
{
    QTest::addColumn<bool>("testing");
    QTest::addColumn<int>("count");
    QTest::newRow("testing mode off: six") << false << 6;
    QTest::newRow("testing mode on: seven") << true << 7;
}

void TestEditorModes::insertButtons()
{
    QFETCH(bool, testing);
    QFETCH(int, count);
    setTestingMode(testing);
    // The testing mode has to be on while the page builds its buttons. It is switched off again
    // before the first check, because a failing check returns from the function and would leave it
    // on for the tests that follow.
    Page p(false);
    setTestingMode(false);
    QCOMPARE(p.objects()->expandedButtons().size(), count);
    for (CoIconButton* button : p.objects()->expandedButtons()) {
        QCOMPARE(button->property("_style").toString(), QStringLiteral("menu"));
        // These buttons start an action and hold no state, unlike the shape buttons, which stay
        // checked while their tool is chosen.
        QVERIFY(!button->isCheckable());
    }
    // No photo: the insert button waits for one.
    QVERIFY(!p.objects()->insertButton()->isEnabled());
    p.page.document()->openImage(QString(), QStringLiteral("a.png"), IMG::Image(solid(50, 50, 0xff000000)));
    QVERIFY(p.objects()->insertButton()->isEnabled());
}

void TestEditorModes::shapeToolClickedTwiceIsOff()
{
    Page p;
    p.top->setCurrentIndex(1);
    QList<CoIconButton*> shapes = p.objects()->shapeButtons();
    QCOMPARE(shapes.size(), 8);
    CoIconButton* rect = shapes.at(2);
    // Confirms that position 2 is the rectangle, so a changed button order fails here and not in a
    // later check that would be harder to read.
    QCOMPARE(rect->property("_type").toString(), QStringLiteral("shape:rect"));
    rect->click();
    QVERIFY(rect->isChecked());
    // Touch mode 0 goes with a chosen shape tool and 1 with selecting objects. The mode, the name
    // of the creation tool and the checked buttons have to change together.
    QCOMPARE(p.layer()->touchMode(), 0);
    QCOMPARE(p.objects()->propertyDialog()->creationTool(), QStringLiteral("shape:rect"));
    QVERIFY(!p.objects()->figureSelectButton()->isChecked());
    // Another tool takes over; the first is unchecked.
    shapes.at(0)->click();
    QVERIFY(shapes.at(0)->isChecked());
    QVERIFY(!rect->isChecked());
    // The second click on the same button drops the tool: touch mode goes back to 1, the tool name
    // becomes empty and the select button is checked again.
    shapes.at(0)->click();
    QVERIFY(!shapes.at(0)->isChecked());
    QCOMPARE(p.layer()->touchMode(), 1);
    QVERIFY(p.objects()->propertyDialog()->creationTool().isEmpty());
    QVERIFY(p.objects()->figureSelectButton()->isChecked());
}

void TestEditorModes::figureSelectClearsTheShape()
{
    Page p;
    p.top->setCurrentIndex(1);
    // Another shape than in the previous test, cleared by the select button this time. The end
    // state must be the same as after a second click on the shape.
    p.objects()->shapeButtons().at(6)->click();
    QCOMPARE(p.layer()->touchMode(), 0);
    p.objects()->figureSelectButton()->click();
    QCOMPARE(p.layer()->touchMode(), 1);
    QVERIFY(p.objects()->propertyDialog()->creationTool().isEmpty());
    for (CoIconButton* button : p.objects()->shapeButtons())
        QVERIFY(!button->isChecked());
    QVERIFY(p.objects()->figureSelectButton()->isChecked());
}

void TestEditorModes::objectChangesAreHistory()
{
    Page p;
    p.top->setCurrentIndex(1);
    HistoryManager* history = p.area->historyManager();
    // Opening the photo may have left entries of its own, so the test counts from here and not
    // from zero.
    const int before = history->count();
    QVERIFY(p.addObject(QSize(20, 20), QPointF(0, 0)));
    QCOMPARE(history->count(), before + 1);
    const ActionProperty last = history->actionList(false).last();
    QCOMPARE(last.value("cmd").toString(), QStringLiteral("stateChanged"));
    // The entry refers to the object layer's state by its index, so the two must agree for undo
    // and redo to find the right objects.
    QCOMPARE(last.value("stateIndex").toInt(), p.layer()->stateIndex());
}

void TestEditorModes::filterObjectShowsOnTheCanvas()
{
    Page p(false);
    QImage photo(300, 200, QImage::Format_ARGB32);
    // Neighbouring pixels must differ, since blurring a flat colour changes nothing. Along the top
    // row, (0, 0) is black, (1, 0) has red 37 and green 1, and (2, 0) has red 74 and green 4.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * x + y * 7) & 255, (x * y) & 255));
    p.page.document()->openImage(QString(), QStringLiteral("photo.png"), IMG::Image(photo));
    p.top->setCurrentIndex(1);
    CoIconButton* filter = nullptr;
    for (CoIconButton* button : p.objects()->expandedButtons())
        if (button->iconName() == QLatin1String("object_mosaic"))
            filter = button;
    QVERIFY(filter);
    QWidget* canvas = p.area->view()->viewport();
    const QImage before = canvas->grab().toImage();
    // The user picks the blur in the list the button opens.
    QTimer::singleShot(0, [] {
        // This zero timer is queued before the button is clicked and fires once an event loop
        // runs, which is while the list is open. Only a visible popup's entry is clicked, so a
        // hidden popup with the same command is left alone.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<CoPopup*>(widget))
                for (CoIconButton* entry : popup->findChildren<CoIconButton*>())
                    if (popup->isVisible() && entry->property("_cmd").toString() == QLatin1String("blur"))
                        entry->click();
    });
    // The object is expected on the very next line, so this click has to return only after the
    // list has been answered by the timer above.
    filter->click();
    const QList<EditorObjectItem*> objects = p.layer()->objectItems(false);
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects.first()->type(), int(EditorObjectFilterItem::Type));
    // The filter's result is waited for first, and then the canvas is grabbed until it differs
    // from the earlier picture, because repainting follows in the event loop.
    objects.first()->waitUntilRendered();
    QTRY_VERIFY(canvas->grab().toImage() != before);
    const QImage after = canvas->grab().toImage();
    // The grabs are in viewport pixels, so the object's centre is mapped from item to scene and
    // from scene to view.
    const QPoint centre = p.area->view()->mapFromScene(objects.first()->mapToScene(objects.first()->rect().center()));
    // Counts the changed pixels in an 11 x 11 square around the centre, 121 in all. More than 60
    // means that over half of them changed, which a thin frame or a few handles could not bring
    // about.
    int changed = 0;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
            changed += before.pixel(centre + QPoint(dx, dy)) != after.pixel(centre + QPoint(dx, dy));
    QVERIFY2(changed > 60, qPrintable(QString::number(changed)));
}

void TestEditorModes::mergeOutsideThePhotoAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<bool>("grows");
    QTest::newRow("cancel changes nothing") << "cancel" << false << false;
    QTest::newRow("clip keeps the photo's size") << "clip" << true << false;
    QTest::newRow("enlarge takes in the whole object") << "enlarge" << true << true;
}

void TestEditorModes::mergeOutsideThePhotoAsks()
{
    QFETCH(QString, answer);
    QFETCH(bool, merged);
    QFETCH(bool, grows);
    Page p;
    p.top->setCurrentIndex(1);
    // Half of it past the photo's right edge (the photo spans -150..150).
    QVERIFY(p.addObject(QSize(60, 40), QPointF(150, 0)));
    HistoryManager* history = p.area->historyManager();
    const int entries = history->count();
    // Set only when the merge dialog itself appears. It separates a merge that asked from one that
    // went ahead without a question.
    bool asked = false;
    // Has to be in place before the merge is requested, because the dialog is modal and holds up
    // the code that opened it. The function returns true for a window that is not the merge dialog
    // and false once that dialog is answered.
    auto answering = TestSupport::answerModals([&](QWidget* modal) {
        auto* dialog = qobject_cast<EditorObjectMergeDialog*>(modal);
        if (!dialog)
            return true;
        asked = true;
        if (answer == QLatin1String("cancel"))
            dialog->reject();
        else if (answer == QLatin1String("clip"))
            dialog->clipButton()->click();
        else
            dialog->expandButton()->click();
        return false;
    });
    emit p.objects()->ensurePropertyDialog()->mergeRequested();
    QVERIFY(asked);
    const QImage image = p.area->currentImage();
    if (!merged) {
        // Cancelling has to leave everything as it was: the objects, the history and the size of
        // the photo.
        QVERIFY(p.layer()->hasObjects());
        QCOMPARE(history->count(), entries);
        QCOMPARE(image.size(), QSize(300, 200));
        return;
    }
    QVERIFY(!p.layer()->hasObjects());
    QCOMPARE(history->count(), entries + 1);
    const ActionProperty last = history->actionList(false).last();
    QCOMPARE(last.value("cmd").toString(), QStringLiteral("merge"));
    QCOMPARE(last.value("expand").toBool(), grows);
    QCOMPARE(last.text(), QCoreApplication::translate("", "object/merge"));
    if (grows) {
        // The 60 wide object centred at 150 covers 120 to 180, which is 30 past the photo's edge
        // at 150. The enlarged picture is therefore at least 330 wide; more is allowed.
        QVERIFY(image.width() >= 300 + 30);
        // The object's far edge is red.
        QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() / 2)), QColor(255, 0, 0));
    } else {
        QCOMPARE(image.size(), QSize(300, 200));
        // Pixel 298 is scene x 148, inside the object's 120 to 180, so it is red. Pixel 10 is
        // scene x -140, far from the object, and keeps the photo's colour.
        QCOMPARE(QColor(image.pixel(298, 100)), QColor(255, 0, 0));
        QCOMPARE(QColor(image.pixel(10, 100)), QColor(0x40, 0x60, 0x80));
    }
}

void TestEditorModes::mergeSelectedKeepsTheRest()
{
    Page p;
    p.top->setCurrentIndex(1);
    EditorObjectItem* a = p.addObject(QSize(20, 20), QPointF(-100, 0));
    EditorObjectItem* b = p.addObject(QSize(20, 20), QPointF(0, 0));
    EditorObjectItem* c = p.addObject(QSize(20, 20), QPointF(100, 0));
    QVERIFY(a && b && c);
    // The first call passes true and the second false. What counts is the result, exactly two
    // selected objects, which is checked before the merge relies on it.
    p.layer()->selectItem(a, true);
    p.layer()->selectItem(c, false);
    QCOMPARE(p.layer()->selectedItems().size(), 2);
    emit p.objects()->ensurePropertyDialog()->mergeSelectedRequested();
    QCOMPARE(p.layer()->objectItems(false), QList<EditorObjectItem*>{b});
    const ActionProperty last = p.area->historyManager()->actionList(false).last();
    QCOMPARE(last.value("cmd").toString(), QStringLiteral("merge"));
    // The indexes are positions in the object list before the merge. The objects were added as a,
    // b and c, so merging a and c is recorded as 0 and 2, while b at 1 stays.
    QCOMPARE(last.value("selectedList").value<QList<int>>(), (QList<int>{0, 2}));
    // The scene's origin is the photo's centre, so the objects at -100, 0 and 100 have their
    // centres at pixels 50, 150 and 250 of row 100.
    const QImage image = p.area->currentImage();
    QCOMPARE(QColor(image.pixel(50, 100)), QColor(255, 0, 0));    // a is in the photo
    QCOMPARE(QColor(image.pixel(150, 100)), QColor(0x40, 0x60, 0x80));   // b is not
    QCOMPARE(QColor(image.pixel(250, 100)), QColor(255, 0, 0));   // c is
}

void TestEditorModes::undoOfMergeBringsObjectsBack()
{
    Page p;
    // The decoration goes in before the objects, so their history states keep it.
    p.area->imageItem()->setDecorationMode(1);
    // The mode is read back after setting, so the check after undo compares with what the item
    // really holds.
    const int decoration = p.area->imageItem()->decorationMode();
    p.top->setCurrentIndex(1);
    QVERIFY(p.addObject(QSize(20, 20), QPointF(0, 0)));
    QVERIFY(p.addObject(QSize(20, 20), QPointF(60, 0)));
    // Both objects lie inside the photo, so the merge goes through without the question about
    // clipping or enlarging and no answer has to be prepared.
    emit p.objects()->ensurePropertyDialog()->mergeRequested();
    QCOMPARE(p.layer()->objectItems(false).size(), 0);
    // The merge resets the decoration together with the objects, so undo has to restore three
    // things in one step: the objects, the decoration and the old pixels.
    QCOMPARE(p.area->imageItem()->decorationMode(), 0);
    QCOMPARE(QColor(p.area->currentImage().pixel(150, 100)), QColor(255, 0, 0));
    p.area->undo();
    QCOMPARE(p.layer()->objectItems(false).size(), 2);
    QCOMPARE(p.area->imageItem()->decorationMode(), decoration);
    QCOMPARE(QColor(p.area->currentImage().pixel(150, 100)), QColor(0x40, 0x60, 0x80));
    // Redo has to reach the merged picture again without another request from the dialog.
    p.area->redo();
    QCOMPARE(p.layer()->objectItems(false).size(), 0);
    QCOMPARE(QColor(p.area->currentImage().pixel(150, 100)), QColor(255, 0, 0));
}

void TestEditorModes::layerListMergesThroughTheMode()
{
    Page p;
    p.top->setCurrentIndex(1);
    EditorObjectItem* a = p.addObject(QSize(20, 20), QPointF(-100, 0));
    EditorObjectItem* b = p.addObject(QSize(20, 20), QPointF(100, 0));
    QVERIFY(a && b);
    EditorObjectLayerFrame* frame = p.objects()->layerFrame();
    QVERIFY(frame);
    QCOMPARE(frame->window(), p.objects()->window());
    p.objects()->layersButton()->setChecked(true);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->model()->rowCount(), 2);
    // The list runs from the top object down, so row 0 is b, which was added last.
    QCOMPARE(frame->model()->itemAt(frame->model()->index(0, 0)), b);
    // Nothing is selected by the test here, and the button merges both objects. It then goes
    // disabled, as the list is empty.
    frame->mergeButton()->click();
    QVERIFY(!p.layer()->hasObjects());
    QCOMPARE(frame->model()->rowCount(), 0);
    QVERIFY(!frame->mergeButton()->isEnabled());
    QCOMPARE(p.area->historyManager()->actionList(false).last().value("cmd").toString(), QStringLiteral("merge"));
    QCOMPARE(QColor(p.area->currentImage().pixel(50, 100)), QColor(255, 0, 0));
    QCOMPARE(QColor(p.area->currentImage().pixel(250, 100)), QColor(255, 0, 0));
}

void TestEditorModes::droppedFiles()
{
    // Declared before the page, so the folder is removed only after the page has been destroyed.
    QTemporaryDir dir;
    const QString svg = dir.filePath("shape.svg");
    const QString jpeg = dir.filePath("photo.jpg");
    const QString damaged = dir.filePath("damaged.jpg");
    {
        QFile f(svg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                "<rect width=\"40\" height=\"20\" fill=\"#00ff00\"/></svg>");
    }
    QVERIFY(TestSupport::writeJpeg(jpeg));
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first four bytes are how a JPEG file starts, so the file looks like a photo until it
        // is decoded. The space after the last escape also ends it; a hex digit there would be
        // read as part of the number.
        f.write("\xff\xd8\xff\xe0 not a picture at all");
    }
    const QString wmf = QStringLiteral(DMX_EMF_FIXTURES "/rect.wmf");
    // A missing fixture fails here with a clear message and not later as a wrong number of
    // objects.
    QVERIFY(QFileInfo::exists(wmf));
    // A FIFO among the drops is passed over: opening it would block until a writer came.
    const QString fifo = dir.filePath("pipe.svg");
    // The name ends in .svg, so the extension alone would let it through. mkfifo returns 0 on
    // success and takes the path in the file system's own encoding.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Page p;
    p.top->setCurrentIndex(1);
    // True means the object mode has taken the files over. In the basic mode the same call returns
    // false and adds nothing, as checked at the end.
    QVERIFY(p.top->addObjectFiles({fifo, svg, wmf, jpeg, damaged}));
    // Each is read off the GUI thread, and they go in in the order dropped.
    QCOMPARE(p.layer()->objectItems(false).size(), 0);
    QVERIFY(p.page.isWaiting());
    // Five paths go in and three objects come out: the pipe is passed over and the damaged JPEG
    // cannot be decoded. Waiting here runs the event loop, which is what lets the finished
    // pictures arrive.
    QTRY_COMPARE_WITH_TIMEOUT(p.layer()->objectItems(false).size(), 3, 10000);
    QStringList kinds;
    for (EditorObjectItem* item : p.layer()->objectItems(false)) {
        auto* image = qobject_cast<EditorObjectImageItem*>(item);
        QVERIFY(image);
        // Mode 0 is a bitmap. The other two are both held as SVG data, told apart by their fill:
        // the converted metafile contains fill:red, while the SVG written above uses a green fill
        // attribute.
        kinds << (image->mode() == 0 ? "bitmap" : image->svgData().contains("fill:red") ? "metafile" : "svg");
    }
    QCOMPARE(kinds, (QStringList{"svg", "metafile", "bitmap"}));
    // The damaged file adds nothing, and the busy overlay goes.
    QTRY_VERIFY_WITH_TIMEOUT(!p.page.isWaiting(), 10000);
    // Counted again once the page has stopped waiting, because the damaged file comes last and
    // could still have added something after the count first reached three.
    QCOMPARE(p.layer()->objectItems(false).size(), 3);
    // Not the object mode: the caller handles them.
    p.top->setCurrentIndex(0);
    QVERIFY(!p.top->addObjectFiles({svg}));
    QCOMPARE(p.layer()->objectItems(false).size(), 3);
}

// The viewer's Edit and the capture's "Open in the Editor" send an open request: it opens
// the file as the document in the object mode too; only a drop adds an object there.
void TestEditorModes::openRequestOpensInEveryMode()
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("other.jpg");
    QVERIFY(TestSupport::writeJpeg(jpeg));
    Page p;
    p.top->setCurrentIndex(1);
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(jpeg)});
    // Without a second argument the data is handled as a drop, so in the object mode it becomes an
    // object and the document keeps its name.
    p.page.processMimeData(drop);
    QTRY_COMPARE_WITH_TIMEOUT(p.layer()->objectItems(false).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.page.isWaiting(), 10000);
    QCOMPARE(p.page.document()->fileName(), QStringLiteral("photo.png"));

    // The object is a change: the save question comes first, "No" lets the open go on.
    TestSupport::answerMessageBox(QMessageBox::No);
    QMimeData open;
    open.setUrls({QUrl::fromLocalFile(jpeg)});
    // The same kind of data with the word "open" replaces the document. The answer to the save
    // question was prepared beforehand, because that box appears while the request is being
    // handled.
    p.page.processMimeData(open, QStringLiteral("open"));
    QTRY_COMPARE_WITH_TIMEOUT(p.page.document()->fileName(), QStringLiteral("other.jpg"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.page.isWaiting(), 10000);
    // The object belonged to the old document and must not turn up over the new photo.
    QCOMPARE(p.layer()->objectItems(false).size(), 0);
}

// INSERT then TEXT places a selected text object, and its panel shows at once, without a
// further click on the text.
void TestEditorModes::placedTextShowsItsPanel()
{
    Page p;
    p.top->setCurrentIndex(1);
    CoIconButton* text = nullptr;
    // Either the translated caption or the icon name is enough, so the search works whether or not
    // the button carries a text.
    for (CoIconButton* button : p.objects()->expandedButtons())
        if (button->text() == QCoreApplication::translate("EditorObjectMode", "object/text") ||
            button->iconName() == QStringLiteral("object_text"))
            text = button;
    QVERIFY(text);
    text->click();
    QTRY_COMPARE(p.layer()->objectItems(false).size(), 1);
    QCOMPARE(p.layer()->selectedItems().size(), 1);
    EditorObjectPropertyDialog* dialog = p.objects()->propertyDialog();
    // Checked for null before the waits below, which call through the pointer on each try.
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->textFrame()->isVisible(), 5000);
}

void TestEditorModes::editShowsTheSideMenuAfterAnInsertedImage_data()
{
    QTest::addColumn<QString>("file");
    // An empty name stands for a JPEG that the test writes into its own folder. The metafiles come
    // from the fixtures.
    QTest::newRow("JPEG") << QString();
    QTest::newRow("WMF") << QStringLiteral(DMX_EMF_FIXTURES "/rect.wmf");
    QTest::newRow("EMF") << QStringLiteral(DMX_EMF_FIXTURES "/rect.emf");
}

// INSERT, IMAGE, a picked file, Escape, then one click on EDIT: the side menu shows, whether the
// picture was a bitmap read at once or a metafile converted off the GUI thread.
void TestEditorModes::editShowsTheSideMenuAfterAnInsertedImage()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    // QFETCH declares an ordinary local copy of the row's value, so assigning to it leaves the
    // table as it was.
    if (file.isEmpty()) {
        file = dir.filePath("photo.jpg");
        QVERIFY(TestSupport::writeJpeg(file));
    }
    QVERIFY(QFileInfo::exists(file));
    Page p;
    // The window has to be active for focusWidget() to name a widget in it. Escape is sent there
    // further down.
    QApplication::setActiveWindow(&p.page);
    QVERIFY(QTest::qWaitForWindowActive(&p.page));
    EditorSideFrame* side = p.area->sideFrame();
    CoIconButton* edit = p.top->basicMode()->editButton();
    CoIconButton* image = p.insertImageButton();
    QVERIFY(image);
    // The answer is prepared before the click, because the file dialog opens from within the
    // click's handler.
    TestSupport::answerNextFileDialog(file);
    QTest::mouseClick(image, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(p.layer()->objectItems(false).size(), 1, 10000);
    // The dialog pointer can still be null at this point, so each try tests it before asking
    // whether the dialog is visible.
    QTRY_VERIFY_WITH_TIMEOUT(p.objects()->propertyDialog() && p.objects()->propertyDialog()->isVisible(), 5000);
    QTest::qWait(50);
    // Escape goes to whichever widget has the keyboard, as a real key press would, and to the page
    // only when none has it.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &p.page, Qt::Key_Escape);
    QTest::qWait(50);
    QTRY_VERIFY(edit->isVisible());
    // A single click has to be enough. If the first click were spent on closing a leftover panel,
    // the side menu would stay hidden.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(side->isVisible(), 2000);
    QVERIFY(edit->isChecked());
}

void TestEditorModes::slowInsertedPictureLeavesTheWindowServing_data()
{
    QTest::addColumn<bool>("drawing");
    QTest::addColumn<bool>("closePage");
    QTest::newRow("progressive JPEG") << false << false;
    QTest::newRow("SVG holding it") << true << false;
    QTest::newRow("JPEG, page closed while decoding") << false << true;
    QTest::newRow("SVG, page closed while reading") << true << true;
}

// INSERT, IMAGE and a picture that takes long to decode: the click returns at once behind the
// page's busy overlay, a timer keeps firing while the picture is read, and the object is placed
// afterwards; a page closed meanwhile takes nothing and nothing breaks.
void TestEditorModes::slowInsertedPictureLeavesTheWindowServing()
{
    QFETCH(bool, drawing);
    QFETCH(bool, closePage);
    QTemporaryDir dir;
    // A large progressive photo: every scan passes over the whole picture.
    QImage photo(5000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        // Rows are written through a pointer because 20 million setPixel calls would be slow.
        // RGB32 stores one QRgb per pixel, which makes the cast valid.
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xff, (y * 5) & 0xff, ((x ^ y) * 3) & 0xff);
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.setQuality(95);
        QVERIFY(writer.write(photo));
    }
    // Frees the 80 MB before the page decodes its own copy.
    photo = QImage();
    QString file = dir.filePath("slow.jpg");
    if (drawing) {
        file = dir.filePath("slow.svg");
        // The variable now holds the SVG text with the JPEG inside it as base64. The right side is
        // built completely before the assignment, so the old bytes are still there to be encoded.
        jpeg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"500\""
               " height=\"400\" viewBox=\"0 0 500 400\"><image width=\"500\" height=\"400\" xlink:href=\"data:image/jpeg;base64,"
               + jpeg.toBase64() + "\"/></svg>";
    }
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(jpeg), qint64(jpeg.size()));
    }
    // Held by pointer so that two of the rows can destroy the whole page in the middle of the
    // reading.
    auto p = std::make_unique<Page>();
    QApplication::setActiveWindow(&p->page);
    QVERIFY(QTest::qWaitForWindowActive(&p->page));
    CoIconButton* image = p->insertImageButton();
    QVERIFY(image);
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    TestSupport::answerNextFileDialog(file);
    QElapsedTimer clock;
    QTest::mouseClick(image, Qt::LeftButton);
    // Started only after the click has returned, so the time reported with a failure leaves out
    // the file dialog.
    clock.start();
    // The handler came back before the picture was read: nothing placed yet, the overlay up.
    QCOMPARE(p->layer()->objectItems(false).size(), 0);
    QVERIFY(p->page.isWaiting());
    // Ticks up to here may come from the loop the file dialog ran. Only those counted afterwards
    // show that the window is served while the picture is read.
    const int ticksAtReturn = ticks;
    if (closePage) {
        // Runs the event loop briefly so the reading can get under way, then destroys the page.
        // The longer wait after that gives a late result time to arrive with no page left; the row
        // passes if nothing crashes.
        QTest::qWait(20);
        p.reset();
        QTest::qWait(50);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(p->layer()->objectItems(false).size(), 1, 120000);
    const qint64 took = clock.elapsed();
    // The timer is due every 10 ms, so three ticks need only about 30 ms of a running event loop.
    // If the picture were decoded on the GUI thread, the missed ticks would not be made up one by
    // one.
    QVERIFY2(ticks - ticksAtReturn >= 3, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks - ticksAtReturn).arg(took)));
    QTRY_VERIFY(!p->page.isWaiting());
    auto* placed = qobject_cast<EditorObjectImageItem*>(p->layer()->objectItems(false).first());
    QVERIFY(placed);
    QCOMPARE(placed->mode() == EditorObjectImageItem::Vector, drawing);
    // A drawing reports the size stated by the SVG, 500 x 400, not the 5000 x 4000 of the picture
    // embedded in it.
    QCOMPARE(placed->naturalSize().toSize(), drawing ? QSize(500, 400) : QSize(5000, 4000));
}

void TestEditorModes::refusedInsertedFileSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("stating more than its data")
        << "stated.bmp" << TestSupport::topDownBmp(12000, 12000, false)
        << "The file states a picture larger than its data can hold. It is a BMP file stating 12000 x 12000 pixels.";
    // 2000 groups are opened and never closed. The depth is what is refused here; the file itself
    // stays small.
    QByteArray nested = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">";
    for (int i = 0; i < 2000; ++i)
        nested += "<g>";
    QTest::newRow("drawing nesting too deep") << "nested.svg" << nested
                                              << "The drawing nests its parts too deeply to be read.";
    // A drawing holding a picture whose stream inflates to 4 GiB past its rows.
    QTest::newRow("drawing holding a costly picture")
        << "holding.svg"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" "
           "height=\"64\"><image width=\"64\" height=\"64\" xlink:href=\"data:image/png;base64,"
               + PngFixtures::pngInflatingPastItsRows(4096).toBase64() + "\"/></svg>"
        << "Decoding this picture would take far more work than a photo of its size.";
}

// INSERT, IMAGE and a file the reader refuses: no object, and a box names the file and says why
// in words, with the figures of the refusal; the page keeps serving while the box shows.
void TestEditorModes::refusedInsertedFileSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    // The expected reasons are written out in English, so the English texts are loaded first.
    // Tests that compare translated texts ask translate() for them and so do not depend on the
    // language in use.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    Page p;
    QApplication::setActiveWindow(&p.page);
    QVERIFY(QTest::qWaitForWindowActive(&p.page));
    CoIconButton* image = p.insertImageButton();
    QVERIFY(image);
    TestSupport::answerNextFileDialog(file);
    QTest::mouseClick(image, Qt::LeftButton);
    QMessageBox* box = nullptr;
    // The search is part of the condition, so it is repeated on each try and box holds the result
    // once the wait succeeds. The box is found by its object name among the page's children.
    QTRY_VERIFY_WITH_TIMEOUT((box = p.page.findChild<QMessageBox*>(QStringLiteral("objectFileRefusedBox"))), 10000);
    QTRY_VERIFY(box->isVisible());
    QVERIFY2(box->text().startsWith(QStringLiteral("\"%1\" was not added.\n").arg(name)), qPrintable(box->text()));
    QVERIFY2(box->text().contains(why), qPrintable(box->text()));
    // The box is still open here, and the test goes on without closing it, so showing it must not
    // hold up the code.
    QCOMPARE(p.layer()->objectItems(false).size(), 0);
    QTRY_VERIFY(!p.page.isWaiting());
    box->close();
}

void TestEditorModes::brushModeDisabledWithoutImage()
{
    Page p(false);
    QVERIFY(!p.brush()->modeButton()->isEnabled());
    p.page.document()->openImage(QString(), QStringLiteral("a.png"), IMG::Image(solid(30, 30, 0xff000000)));
    // The button follows the document: off on an empty page, on when a picture opens, off again
    // after closing.
    QVERIFY(p.brush()->modeButton()->isEnabled());
    p.page.document()->closeImage();
    QVERIFY(!p.brush()->modeButton()->isEnabled());
}

void TestEditorModes::modeToolsGoWithThePhoto_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("object tools") << 1;
    QTest::newRow("brush tools") << 2;
}

// The photo is closed while a mode's tools are out, a tool chosen and the layers shown: none of
// them stays lit over the empty page, and the next photo is entered by the mode's button again.
void TestEditorModes::modeToolsGoWithThePhoto()
{
    QFETCH(int, mode);
    Page p;
    // Each mode is entered by its own button, as a user would, and not by index.
    if (mode == 1) {
        QTest::mouseClick(p.objects()->insertButton(), Qt::LeftButton);
    } else {
        p.brush()->modeButton()->click();
    }
    QTRY_COMPARE(p.top->currentMode(), p.top->mode(mode));
    QList<CoIconButton*> tools;
    if (mode == 2) {
        // The brush tools are the buttons of the mode's floating dialog.
        QVERIFY(p.brush()->propertyDialog());
        // Taken before the photo is closed. The list is what the final check goes through, so it
        // has to hold the buttons that were showing while the mode was on.
        tools = p.brush()->propertyDialog()->toolButtons();
        tools << p.brush()->modeButton();
    } else {
        QWidget* strip = p.top->mode(mode)->topWidget();
        QVERIFY(strip && strip->isVisible());
        tools = strip->findChildren<CoIconButton*>();
        // A button may get into the list twice. That does no harm, because the checks only ask
        // whether any button is lit.
        tools += p.objects()->expandedButtons();
        QTest::mouseClick(p.objects()->shapeButtons().at(2), Qt::LeftButton);
        QVERIFY(p.objects()->shapeButtons().at(2)->isChecked());
        p.objects()->layersButton()->click();
        QVERIFY(p.objects()->leftWidget()->isVisible());
    }
    // A button counts as lit when it is shown, not fully clipped by its parents, and enabled or
    // checked. The clipping matters because a bar that has slid away can still hold widgets that
    // call themselves visible. A disabled button that stays checked also counts.
    const auto lit = [&tools]() {
        QStringList names;
        for (CoIconButton* b : tools)
            if (b->isVisible() && !b->visibleRegion().isEmpty() && (b->isEnabled() || b->isChecked()))
                names << (b->text().isEmpty() ? b->iconName() : b->text());
        return names;
    };
    // Proves that the lambda finds something while the mode is on; otherwise the empty result
    // after closing would mean nothing.
    QVERIFY(!lit().isEmpty());

    p.page.document()->closeImage();
    // The bar slides back to the basic mode's buttons.
    QTRY_VERIFY2(lit().isEmpty(), qPrintable(lit().join(QStringLiteral(", "))));
    QVERIFY(!p.objects()->leftWidget()->isVisible());
    QVERIFY(!p.top->hasVisibleDialog());
    QVERIFY(!p.objects()->insertButton()->isEnabled());
    QVERIFY(!p.brush()->modeButton()->isEnabled());

    p.page.document()->openImage(QString(), QStringLiteral("b.png"), IMG::Image(solid(30, 30, 0xff000000)));
    QVERIFY(p.objects()->insertButton()->isEnabled());
    QVERIFY(p.brush()->modeButton()->isEnabled());
}

void TestEditorModes::brushModeEntersAndLeaves()
{
    Page p;
    EditorBrushControlItem* item = p.area->brushControlItem();
    p.brush()->modeButton()->click();
    QCOMPARE(p.top->currentMode(), p.top->mode(2));
    // The brush item takes the photo's place on the canvas at the same size, so the image item has
    // to be hidden. Leaving the mode must bring it back, or the page would show no photo.
    QVERIFY(!p.area->imageItem()->isVisible());
    QVERIFY(item->isVisible());
    QCOMPARE(item->itemRect().size(), QSizeF(300, 200));
    QVERIFY(!p.area->view()->isPanMode());
    QVERIFY(p.brush()->propertyDialog());
    // The button unchecked leaves again.
    p.brush()->modeButton()->click();
    QCOMPARE(p.top->currentMode(), p.top->mode(0));
    QVERIFY(p.area->imageItem()->isVisible());
    QVERIFY(!p.brush()->modeButton()->isChecked());
}

void TestEditorModes::brushApplyIsRecorded()
{
    Page p;
    p.top->setCurrentIndex(2);
    EditorBrushControlItem* item = p.area->brushControlItem();
    // The id comes from the first tool the factory lists, so the test does not depend on a certain
    // tool or number.
    const int firstTool = item->engine()->factory()->brushes().first()->toolId();
    item->setBrushType(firstTool);
    const QString title = item->currentBrush()->title();
    HistoryManager* history = p.area->historyManager();
    const int entries = history->count();
    const QImage painted = solid(300, 200, 0xff00ff00);
    // Emits what the brush item reports after its strokes are applied, with no painting needed.
    // The picture has the photo's size and becomes the current image; the map is kept in the
    // history entry.
    emit item->brushChanged(painted, QVariantMap{{"strokes", 1}});
    QCOMPARE(history->count(), entries + 1);
    const ActionProperty last = history->actionList(false).last();
    // The entry's text is the translated section name and the tool's title joined by " > ".
    QCOMPARE(last.text(), QCoreApplication::translate("", "tools/title") + " > " + title);
    QCOMPARE(last.value("state").toMap().value("strokes").toInt(), 1);
    QCOMPARE(p.area->currentImage().pixel(5, 5), painted.pixel(5, 5));
    // Undo shows the earlier picture at once: no wipe runs.
    p.area->undo();
    QVERIFY(p.area->imageAnimation()->state() != QAbstractAnimation::Running);
    QCOMPARE(QColor(p.area->currentImage().pixel(5, 5)), QColor(0x40, 0x60, 0x80));
}

void TestEditorModes::brushCompare_data()
{
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("original");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("imageShown");
    // The columns are the inputs pending and original, then the expected return value and whether
    // the image item shows. In each row exactly one of the last two is true: either the brush item
    // does the comparing itself or the image item is shown in its place.
    QTest::newRow("before with pending strokes: the brush item compares, nothing hidden")
        << true << false << true << false;
    QTest::newRow("before without strokes: the image item shows the earlier picture")
        << false << false << false << true;
    QTest::newRow("original with pending strokes: the image item shows it") << true << true << false << true;
}

void TestEditorModes::brushCompare()
{
    QFETCH(bool, pending);
    QFETCH(bool, original);
    QFETCH(bool, own);
    QFETCH(bool, imageShown);
    Page p;
    EditorBrushControlItem* item = p.area->brushControlItem();
    auto* tool = new RecordingTool;
    // The tool is registered before the brush mode is entered and then selected by the same
    // number, so it is the current tool when the comparison asks about unapplied strokes.
    item->engine()->factory()->addTool(RecorderType, tool);
    p.top->setCurrentIndex(2);
    item->setBrushType(RecorderType);
    tool->modified = pending;
    QCOMPARE(p.top->compareImage(true, original), own);
    QVERIFY(p.brush()->isComparing());
    QCOMPARE(p.area->imageItem()->isVisible(), imageShown);
    // One of the two items shows at a time. Both visible would draw one picture over the other,
    // and neither would leave the canvas empty.
    QCOMPARE(item->isVisible(), !imageShown);
    // Ending the comparison has to restore the normal brush view in each row, whichever item was
    // doing the comparing.
    p.top->compareImage(false, original);
    QVERIFY(!p.brush()->isComparing());
    QVERIFY(!p.area->imageItem()->isVisible());
    QVERIFY(item->isVisible());
}

void TestEditorModes::closingBrushDialogLeaves()
{
    Page p;
    p.top->setCurrentIndex(2);
    EditorBrushPropertyDialog* dialog = p.brush()->propertyDialog();
    QVERIFY(dialog);
    // Closing the tool window must do the same as unchecking the mode button: leave the mode,
    // uncheck the button and show the photo again.
    dialog->close();
    QCOMPARE(p.top->currentMode(), p.top->mode(0));
    QVERIFY(!p.brush()->modeButton()->isChecked());
    QVERIFY(p.area->imageItem()->isVisible());
}

void TestEditorModes::minimisingLeavesBrushMode()
{
    Page p;
    p.top->setCurrentIndex(2);
    // Called directly, so the test does not depend on a window manager that can minimise windows.
    p.top->processWindowMinimized();
    QCOMPARE(p.top->currentMode(), p.top->mode(0));
    QVERIFY(!p.brush()->modeButton()->isChecked());
}

// The tool window and the floating panels lie over the main window, not inside the page: when
// another tab hides the page they go too, and the tool window comes back with the page.
void TestEditorModes::hiddenPageTakesItsWindowsAlong()
{
    Page p;
    p.top->setCurrentIndex(2);
    EditorBrushPropertyDialog* dialog = p.brush()->propertyDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    p.page.hide();
    QVERIFY(!dialog->isVisible());
    // Only hidden: the brush mode is still the page's mode.
    QCOMPARE(p.top->currentMode(), p.top->mode(2));
    p.page.show();
    QVERIFY(dialog->isVisible());

    p.top->setCurrentIndex(0);
    // Built after the switch to the basic mode, because a change of mode would itself reject a
    // visible panel and add to the count.
    NotingPanel panel(p.area, p.top, p.top->mode(0));
    panel.showPanel();
    QCOMPARE(EditorPanel::visiblePanel(), &panel);
    p.page.hide();
    QCOMPARE(panel.rejects, 1);
    QVERIFY(EditorPanel::visiblePanel() == nullptr);
}

// The file menu's Information entry shows the open photo's facts in the floating window, which
// goes with the page when another tab hides it and is emptied when the photo closes.
void TestEditorModes::informationWindowShowsTheDocument()
{
    Page p;
    QAction* info = nullptr;
    // The menu entry is found by its command name, so the menu need not be opened and the language
    // does not matter.
    for (QAction* act : p.area->findChildren<QAction*>())
        if (act->property("_cmd").toString() == QLatin1String("info"))
            info = act;
    QVERIFY(info);
    info->trigger();
    ImageInfoDialog* dialog = p.area->infoDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->frame()->imageInfo().dimensions(), QSize(300, 200));
    QCOMPARE(dialog->frame()->imageInfo().fileName(), QStringLiteral("photo.png"));
    const QAbstractItemModel* rows = dialog->frame()->tree()->model();
    // Index (0, 0) is the first group of the tree, so this counts the facts listed under it.
    QVERIFY(rows->rowCount(rows->index(0, 0)) > 0);
    p.page.hide();
    QVERIFY(!dialog->isVisible());
    p.page.show();
    QVERIFY(dialog->isVisible());
    p.page.document()->closeImage();
    // If the group itself is gone, index(0, 0) is invalid and the same call counts the top-level
    // rows, so zero covers both an empty group and an empty tree.
    QCOMPARE(rows->rowCount(rows->index(0, 0)), 0);
}

// The file menu lists Ctrl+C and Ctrl+Shift+F; they act on the page with the menu closed.
void TestEditorModes::shareShortcutsActWithTheMenuClosed()
{
    Page p;
    // Cleared first, so a picture left by something else cannot pass for this one.
    QApplication::clipboard()->clear();
    QApplication::setActiveWindow(&p.page);
    QVERIFY(QTest::qWaitForWindowActive(&p.page));
    QTest::keyClick(&p.page, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::clipboard()->image().size(), QSize(300, 200));
    QTest::keyClick(&p.page, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    FullScreenPreviewWidget* preview = nullptr;
    QTRY_VERIFY((preview = p.page.findChild<FullScreenPreviewWidget*>()) != nullptr);
    // The preview was found as a child of the page. It is deleted here so that it does not stay
    // open over the screen for the tests that follow.
    delete preview;
}

// The bottom bar's zoom keys act on the canvas once a photo is open, one percent a press, in
// either typed form of each key; the canvas has the keyboard focus so Delete reaches objects
// without a click.
void TestEditorModes::zoomShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("direction");
    // Plus and equals often share a key, so both must zoom in. The last column is the sign of the
    // expected change.
    QTest::newRow("ctrl =") << int(Qt::Key_Equal) << int(Qt::ControlModifier) << 1;
    QTest::newRow("ctrl +") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 1;
    QTest::newRow("ctrl -") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << -1;
}

void TestEditorModes::zoomShortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, direction);
    Page p;
    QApplication::setActiveWindow(&p.page);
    QVERIFY(QTest::qWaitForWindowActive(&p.page));
    GraphicsView* view = p.area->view();
    // The zoom is noted only once it is above zero and the view has the focus, because both may be
    // set a little after the photo opens.
    QTRY_VERIFY(view->zoom() > 0);
    QTRY_VERIFY(view->hasFocus());
    const double before = view->zoom();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // One press changes the zoom by 0.01, so 1.00 becomes 1.01 or 0.99. The small tolerance allows
    // for rounding and still rejects a step applied twice.
    QTRY_VERIFY2(qAbs(view->zoom() - (before + 0.01 * direction)) < 1e-6,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(view->zoom())));
}

void TestEditorModes::screenshots()
{
    DMX_REQUIRE_XVFB();
    QTemporaryDir dir;
    const QString first = TestSupport::screenshotPath(QLatin1String(ModeShots[0]), dir.path());
    for (const char* name : ModeShots)
        TestSupport::screenshotPath(QLatin1String(name), dir.path());
    const QString folder = QFileInfo(first).absolutePath();
    // Starts the test program again on a virtual screen the size of the page, giving it the switch
    // and the folder. The child takes the pictures; this process only checks the files.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x700x24"), {QString::fromLatin1(ChildSwitch), folder}));
    for (int mode = 0; mode < 3; ++mode) {
        // A missing or unreadable file gives a null image. The area tested below is 150 x 80, or
        // 12000 pixels, so more than 10000 means that over five sixths of it has the photo's
        // colour. The child waits for the same rectangle before it saves.
        const QImage shot(folder + QLatin1Char('/') + QLatin1String(ModeShots[mode]));
        QVERIFY2(!shot.isNull(), ModeShots[mode]);
        // The photo shows left of its centre in every mode (the brush item paints it in the
        // brush mode, where the image item is hidden).
        QVERIFY2(TestSupport::pixelsNear(shot, QRect(220, 180, 150, 80), QColor(PhotoColour), 12) > 10000,
                 ModeShots[mode]);
    }
    // The object mode's red square sits on the photo's centre, wherever the docked panel
    // leaves the photo.
    const QImage objects(folder + QLatin1Char('/') + QLatin1String(ModeShots[1]));
    int left = -1;
    int right = -1;
    // Walks along row 200 and keeps the first and last pixel of the photo's colour. For a photo
    // from 300 to 899 the centre comes out as 599.
    for (int x = 0; x < objects.width(); ++x) {
        if (TestSupport::pixelsNear(objects, QRect(x, 200, 1, 1), QColor(PhotoColour), 12) == 1) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    QVERIFY(left >= 0);
    const int centre = (left + right) / 2;
    // The square tested is 120 x 120, or 14400 pixels, smaller than the object so that its edges
    // do not count. More than 10000 of them must be red.
    QVERIFY2(TestSupport::pixelsNear(objects, QRect(centre - 60, 302, 120, 120), QColor(255, 0, 0), 12) > 10000,
             qPrintable(QString::number(centre)));
}

// Child under Xvfb: the editor page with a photo, grabbed in each of the three modes.
static int runChild(const QString& folder)
{
    Page p(false);
    // Without a frame, and placed at 0, 0 below, the page's own coordinates are also screen
    // coordinates, which the fixed rectangles rely on. Changing the flags hides a window that is
    // already shown, so it is shown again.
    p.page.setWindowFlags(Qt::FramelessWindowHint);
    p.page.setGeometry(0, 0, 1000, 700);
    p.page.show();
    if (!QTest::qWaitForWindowExposed(&p.page))
        return 1;
    p.page.document()->openImage(QString(), QStringLiteral("photo.png"), IMG::Image(solid(600, 400, PhotoColour)));
    for (int mode = 0; mode < 3; ++mode) {
        p.top->setCurrentIndex(mode);
        if (mode == 1) {
            p.addObject(QSize(160, 160), QPointF(0, 0));
            // The object stays on the canvas but is no longer selected when the picture is taken.
            p.layer()->clearSelection();
        }
        // Grabs the screen until the rectangle shows the photo's colour or 10000 ms have passed,
        // as painting comes some time after the mode switch.
        QImage shot = TestSupport::grabScreenUntil(QRect(220, 180, 150, 80), QColor(PhotoColour), 12, 10000);
        // A non-zero result tells the parent process that a picture could not be written.
        if (!shot.save(folder + QLatin1Char('/') + QLatin1String(ModeShots[mode])))
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    // One program plays both parts: with the child switch it runs runChild to take the pictures,
    // otherwise it runs the tests.
    return TestSupport::mainWithScreenshotChild<TestEditorModes>(argc, argv, ChildSwitch, runChild);
}

#include "tst_editormodes.moc"
