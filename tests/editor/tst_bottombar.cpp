// The editor's bottom bar through the real work area: enabled states, the read-out, the narrow
// bar, the shortcuts sent as key events, the file menu, extension mode and the grid chooser.
#include "TestSupport.h"
#include "ThemeSheets.h"

#include "browser/viewer/ShareHelper.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/pickers/CoBrush.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/ZoomSlider.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/page/EditorWidget.h"
#include "editor/decor/EditorDecorationPanel.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorBottomFrame.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/shell/modes/EditorObjectMode.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/project/ProjectWriter.h"
#include "editor/project/ProjectLimits.h"
#include "common/shell/CoLanguage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QScreen>
#include <QToolTip>
#include <QtTest>

#include <cstdlib>

namespace {

// The colour goes into a premultiplied picture unchanged, which is right for the opaque colours
// passed here.
QImage solid(int w, int h, QRgb c)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// A shown editor window with its work area and bottom bar at hand. Both pointers belong to the
// window and are valid as long as it is, so they are not deleted here.
struct Page {
    EditorWidget page;
    EditorArea* area = nullptr;
    EditorBottomFrame* bar = nullptr;

    // Pass false for a test that has to begin with no photo. Otherwise a 300 x 200 picture of one
    // colour, 0xff406080, is open, and several tests compare with that size and colour.
    explicit Page(bool open = true)
    {
        page.resize(1200, 700);
        page.show();
        QTest::qWaitForWindowExposed(&page);
        area = page.area();
        bar = area->bottomBar();
        // Room for the whole read-out unless a test narrows it.
        bar->infoFrame()->setMinimumWidth(400);
        // The busy tests call showWaiting() on the page, which works with this widget; its parent
        // is the page, which deletes it.
        page.setWaitingWidget(new CoWaitingWidget(&page));
        // Qt matches shortcuts just for the active window, so without this the key tests could
        // send keys that reach no button.
        QApplication::setActiveWindow(&page);
        QTest::qWaitForWindowActive(&page);
        if (open)
            page.document()->openImage(QString(), QStringLiteral("photo.png"), IMG::Image(solid(300, 200, 0xff406080)));
    }
    // One step of history on top of the opened picture.
    void addStep(QRgb colour)
    {
        ActionProperty action(QStringLiteral("Test"), QVariantMap());
        action.setText(QStringLiteral("step"));
        const QImage image = solid(300, 200, colour);
        // The document takes the new picture before the history entry is added, so the state map
        // stored with the entry is read while the new picture is in place. The opened picture is
        // entry 0, and the first call here makes entry 1.
        page.document()->replaceImage(image, 0);
        area->historyManager()->add(page.document()->modeAction(), action, image, 0, true, area->stateMap(), 0);
    }
    // The test pictures have one colour throughout, so a single pixel tells which history step is
    // showing.
    QRgb pixel() { return area->currentImage().pixel(5, 5); }
};

// The bar is found by its class name among the children at any depth. If there is none, the whole
// slider is returned, so callers need no null check.
QWidget* sliderBar(ZoomSlider* slider)
{
    for (QWidget* child : slider->findChildren<QWidget*>()) {
        if (child->inherits("CoSlider"))
            return child;
    }
    return slider;
}

// Presses and releases the key on the target, as a keyboard would, so shortcuts are matched on the
// way and not called directly.
void sendKeys(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

} // namespace

class TestBottomBar : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The clipboard outlives a Page, so a list or picture
    // left by one test would otherwise change what the next one can paste.
    void init() { QApplication::clipboard()->clear(); }
    void enabledStates_data();
    void enabledStates();
    void redoDifferentFollowsTheNextEntry();
    void readOut_data();
    void readOut();
    void readOutDropsThePositionWhenNarrow();
    void readOutForgetsThePositionWhenThePhotoCloses();
    void readOutFollowsABorderAdded();
    void narrowBar_data();
    void narrowBar();
    void undoRedoShortcuts();
    void shortcutsIgnoredWhileBusyOrLocked();
    void zoomRefusedWhileBusy();
    void menuFollowsTheClipboard_data();
    void menuFollowsTheClipboard();
    void pasteAddsCopiedObjects_data();
    void pasteAddsCopiedObjects();
    void pasteWithNothingToPasteStaysAndSaysSo_data();
    void pasteWithNothingToPasteStaysAndSaysSo();
    void extensionMode();
    void sourceEnabled();
    void shareIsHidden();
    void gridChooser();
    void compareTakesThePressUnderItsTip();
    void backgroundButtonPatternsTheCanvas_data();
    void backgroundButtonPatternsTheCanvas();
    // Last: they load the English texts, to read the words said.
    void nineLargeObjectsPasteWhole();
    void pastePastTheReaderCapsSaysWhy();
    void objectsAtTheObjectLimitCopyAndPasteWhole();
};


void TestBottomBar::backgroundButtonPatternsTheCanvas_data()
{
    TestSupport::addThemeRows();
}

// The bar's background button under the main window's own sheets: the work area shows the pattern
// while it is checked and its plain ground once it is not.
void TestBottomBar::backgroundButtonPatternsTheCanvas()
{
    QFETCH(QString, theme);
    // The themes' sheets and colours are read from this bundle, so it has to be registered before
    // a theme is selected.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(theme));
    Page p;
    QVERIFY(TestSupport::applyThemeSheets(&p.page));
    QWidget* view = p.area->view();
    QString canvas = QStringLiteral("[[color/canvas]]");
    // Replaces the placeholder by the canvas colour of the theme just selected, so the expected
    // colour is not written down once per theme.
    expandStyleTemplate(canvas);
    const QSet<QRgb> plain = TestSupport::cornerColours(view);
    // The button is a toggle: the first click turns the pattern on, the second one off. Colours
    // are collected after each click and judged later.
    QTest::mouseClick(p.bar->backgroundButton(), Qt::LeftButton);
    const QSet<QRgb> patterned = TestSupport::cornerColours(view);
    QTest::mouseClick(p.bar->backgroundButton(), Qt::LeftButton);
    const QSet<QRgb> plainAgain = TestSupport::cornerColours(view);
    // The theme is shared by the whole program. It is put back before the first comparison,
    // because a failed one leaves the function at once.
    selectTheme(QStringLiteral("basic"));
    // A plain ground gives a set of exactly one colour, the canvas; a pattern needs at least two.
    QCOMPARE(plain, QSet<QRgb>{QColor(canvas).rgb()});
    QVERIFY2(patterned.size() >= 2, "the checked button leaves the canvas plain");
    QCOMPARE(plainAgain, plain);
}

void TestBottomBar::enabledStates_data()
{
    QTest::addColumn<int>("undo");
    QTest::addColumn<int>("redo");
    QTest::addColumn<bool>("brush");
    QTest::addColumn<bool>("undoOn");
    QTest::addColumn<bool>("compareBeforeOn");
    QTest::addColumn<bool>("redoOn");
    QTest::newRow("nothing to undo or redo") << 0 << 0 << false << false << false << false;
    // Strokes not yet in the history are something to compare with, so compare-before is on with
    // an undo count of 0. The same strokes keep redo off although three steps could be redone.
    QTest::newRow("undo count 0, brush modified: only compare-before") << 0 << 3 << true << false << true << false;
    QTest::newRow("one step back") << 1 << 0 << false << true << true << false;
    QTest::newRow("redo with no brush strokes") << 1 << 2 << false << true << true << true;
    QTest::newRow("brush strokes block redo") << 1 << 2 << true << true << true << false;
}

void TestBottomBar::enabledStates()
{
    QFETCH(int, undo);
    QFETCH(int, redo);
    QFETCH(bool, brush);
    QFETCH(bool, undoOn);
    QFETCH(bool, compareBeforeOn);
    QFETCH(bool, redoOn);
    Page p;
    // Slots are looked up by name at run time, so names and argument types have to match those of
    // the bar. The made-up counts go straight to it, which saves building a history of that
    // length.
    QMetaObject::invokeMethod(p.bar, "onBrushStrokeChanged", Q_ARG(bool, brush), Q_ARG(int, 0), Q_ARG(int, 0));
    QMetaObject::invokeMethod(p.bar, "onHistoryStateChanged", Q_ARG(int, undo), Q_ARG(int, redo));
    QCOMPARE(p.bar->undoButton()->isEnabled(), undoOn);
    // Revert and compare-with-original share the condition of undo: there must be at least one
    // step behind the current one.
    QCOMPARE(p.bar->revertButton()->isEnabled(), undoOn);
    QCOMPARE(p.bar->compareOriginalButton()->isEnabled(), undoOn);
    QCOMPARE(p.bar->compareBeforeButton()->isEnabled(), compareBeforeOn);
    QCOMPARE(p.bar->redoButton()->isEnabled(), redoOn);
    // The next entry was made by no page: never redo-different.
    QVERIFY(!p.bar->redoDifferentButton()->isEnabled());
}

void TestBottomBar::redoDifferentFollowsTheNextEntry()
{
    Page p;
    ActionProperty action(QStringLiteral("Blur"), QVariantMap());
    action.setId(QStringLiteral("Blur"));
    const QImage image = solid(300, 200, 0xff112233);
    p.page.document()->replaceImage(image, 0);
    // This entry differs from those of addStep() in having an id and in passing false where
    // addStep() passes true. The history is now the opened picture, "Blur", and then the plain
    // step added next.
    p.area->historyManager()->add(p.page.document()->modeAction(), action, image, 0, false, p.area->stateMap(), 0);
    p.addStep(0xff445566);
    // Redo-different looks at the entry that redo would bring next, not at the current one. After
    // one undo that is the plain step, after two it is "Blur".
    p.area->undo();
    // Next entry: the plain step.
    QVERIFY(p.bar->redoButton()->isEnabled());
    QVERIFY(!p.bar->redoDifferentButton()->isEnabled());
    p.area->undo();
    // Next entry: one made on the "Blur" page.
    QVERIFY(p.bar->redoButton()->isEnabled());
    QVERIFY(p.bar->redoDifferentButton()->isEnabled());
}

void TestBottomBar::readOut_data()
{
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QVariant>("pos");
    QTest::addColumn<QString>("shown");
    QTest::newRow("size and position") << QVariant(QSize(1920, 1080)) << QVariant(QPoint(12, 34))
                                       << "1920 x 1080 (12,34)";
    QTest::newRow("an invalid position clears it") << QVariant(QSize(1920, 1080)) << QVariant() << "1920 x 1080";
    // Without a size the position keeps the space that parts the two, hence the blank at the start
    // of the expected text.
    QTest::newRow("0 x 0 clears the size") << QVariant(QSize(0, 0)) << QVariant(QPoint(1, 2)) << " (1,2)";
    QTest::newRow("neither") << QVariant(QSize(0, 0)) << QVariant() << "";
}

void TestBottomBar::readOut()
{
    QFETCH(QVariant, size);
    QFETCH(QVariant, pos);
    QFETCH(QString, shown);
    Page p;
    // A position is set beforehand, so the rows with an invalid one show that (99,99) is really
    // cleared and not just never shown.
    p.bar->updateInfo("pos", QPoint(99, 99));
    p.bar->updateInfo("size", size);
    p.bar->updateInfo("pos", pos);
    // A key the bar does not know must change nothing in the label.
    p.bar->updateInfo("other", QStringLiteral("ignored"));
    QCOMPARE(p.bar->infoLabel()->text(), shown);
}

void TestBottomBar::readOutForgetsThePositionWhenThePhotoCloses()
{
    // The cursor over the photo, then the photo closed with the cursor still: no photo, no pixel.
    Page p;
    // Mouse moves over a scroll area arrive at its viewport, so they are sent there and not to the
    // view.
    QWidget* viewport = p.area->view()->viewport();
    const QPoint centre = viewport->rect().center();
    // Moved again on every try, a pixel to and fro: a move that comes before the window is
    // active and laid out reads nothing, on a busy machine for longer than a single wait.
    int turn = 0;
    // The comma expression moves the mouse again each time the condition is tried. An opening
    // bracket appears in the label just with a position, so it tells that a pixel was read.
    QTRY_VERIFY2_WITH_TIMEOUT((QTest::mouseMove(viewport, centre - QPoint(turn++ % 2, 0)),
                               p.bar->infoLabel()->text().contains(QLatin1Char('('))),
                              qPrintable(p.bar->infoLabel()->text()), 30000);
    p.page.document()->closeImage();
    QCOMPARE(p.bar->infoLabel()->text(), QString());
}

void TestBottomBar::readOutDropsThePositionWhenNarrow()
{
    Page p;
    p.bar->updateInfo("size", QSize(1920, 1080));
    p.bar->updateInfo("pos", QPoint(12, 34));
    QCOMPARE(p.bar->infoLabel()->text(), QStringLiteral("1920 x 1080 (12,34)"));
    // The width is measured while both parts are shown, so the limit below follows the font in
    // use.
    const int full = p.bar->infoLabel()->sizeHint().width();
    p.bar->infoFrame()->setMinimumWidth(0);
    // Five pixels too few for the whole text: the label gives up the size and keeps the position.
    p.bar->infoFrame()->setFixedWidth(full - 5);
    QTRY_COMPARE(p.bar->infoLabel()->text(), QStringLiteral("(12,34)"));
    // At two pixels not even the position fits, so the label is hidden instead of cut off.
    p.bar->infoFrame()->setFixedWidth(2);
    QTRY_VERIFY(p.bar->infoLabel()->isHidden());
}

// The first column is the room beyond the fixed parts of the bar. As it shrinks, things go in a
// set order: slider bar, background button, grid button, step buttons.
void TestBottomBar::narrowBar_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("slider");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("steps");
    QTest::newRow("room for everything") << 300 << true << true << true << true;
    QTest::newRow("w + 200: no slider bar") << 200 << false << true << true << true;
    QTest::newRow("w + 120: no background button") << 120 << false << false << true << true;
    QTest::newRow("w + 80: no grid button") << 80 << false << false << false << true;
    QTest::newRow("w + 10: no step buttons either") << 10 << false << false << false << false;
}

void TestBottomBar::narrowBar()
{
    QFETCH(int, extra);
    QFETCH(bool, slider);
    QFETCH(bool, background);
    QFETCH(bool, grid);
    QFETCH(bool, steps);
    EditorArea area(nullptr);
    EditorBottomFrame bar(&area);
    bar.show();
    // The thresholds count from the width hints of these three widgets, so the rows hold for any
    // font or icon size.
    const int w = bar.backgroundButton()->sizeHint().width() + bar.menuFrame()->sizeHint().width() +
                  bar.gridButton()->sizeHint().width();
    bar.resize(w + extra, 30);
    // The event carries the wanted width itself, so the bar decides for w + extra whatever size it
    // was given by resize().
    QResizeEvent event(QSize(w + extra, 30), bar.size());
    QApplication::sendEvent(&bar, &event);
    QCOMPARE(bar.backgroundButton()->isVisible(), background);
    QCOMPARE(bar.gridButton()->isVisible(), grid);
    QCOMPARE(sliderBar(bar.zoomSlider())->isVisible(), slider);
    bool stepsShown = false;
    // The plus button stands for the step buttons. It is found by its icon name because the slider
    // is searched for its children and not asked for the button.
    for (CoIconButton* button : bar.zoomSlider()->findChildren<CoIconButton*>()) {
        if (button->iconName() == QLatin1String("nav_plus"))
            stepsShown = button->isVisible();
    }
    QCOMPARE(stepsShown, steps);
}

void TestBottomBar::undoRedoShortcuts()
{
    Page p;
    // The history now has the opened picture at 0 and a green one at 1, so colour and index can be
    // checked against each other.
    p.addStep(0xff00ff00);
    HistoryManager* history = p.area->historyManager();
    QCOMPARE(QColor(p.pixel()), QColor(0, 255, 0));
    QSignalSpy undoClicked(p.bar->undoButton(), &QAbstractButton::clicked);
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier);
    // A button's own shortcut animates its click.
    QTRY_COMPARE(undoClicked.count(), 1);
    QCOMPARE(QColor(p.pixel()), QColor(0x40, 0x60, 0x80));
    QCOMPARE(history->currentIndex(), 0);
    // The bar's own shortcuts click at once.
    sendKeys(&p.page, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(history->currentIndex(), 1);
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(history->currentIndex(), 0);
    // Ctrl+Shift+Z is a second key for redo, beside Ctrl+Y.
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(history->currentIndex(), 1);
    p.addStep(0xffff00ff);
    QCOMPARE(history->currentIndex(), 2);
    // Ctrl+Alt+Z reverts: it goes from entry 2 to entry 0 in one move, where an undo would stop at
    // 1.
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE(history->currentIndex(), 0);
    QCOMPARE(QColor(p.pixel()), QColor(0x40, 0x60, 0x80));
    // Nothing left to undo: the disabled button ignores the key.
    QVERIFY(!p.bar->undoButton()->isEnabled());
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier);
    // A click through a button's own shortcut comes with a delay, so a check made at once would
    // pass even if the key had been taken.
    QTest::qWait(150);
    // The two clicks are those of the earlier Ctrl+Z keys. Neither the revert nor the last key
    // pressed the undo button.
    QCOMPARE(undoClicked.count(), 2);
    QCOMPARE(history->currentIndex(), 0);
    // Redo-different only acts when the next entry reopens a page: here it does not.
    QVERIFY(!p.bar->redoDifferentButton()->isEnabled());
    QSignalSpy different(p.bar->redoDifferentButton(), &QAbstractButton::clicked);
    sendKeys(&p.page, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    // No wait is needed: this is a shortcut of the bar, which would have clicked during the key
    // event.
    QCOMPARE(different.count(), 0);
}

// Being busy and being locked stop undo at different places. While busy the button is still
// clicked and the click has no effect; while locked the button is disabled and no click comes.
void TestBottomBar::shortcutsIgnoredWhileBusyOrLocked()
{
    Page p;
    p.addStep(0xff00ff00);
    QApplication::setActiveWindow(&p.page);
    QSignalSpy undoClicked(p.bar->undoButton(), &QAbstractButton::clicked);
    p.page.showWaiting(false, 0);
    QVERIFY(p.page.isWaiting());
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier);
    // The click has to be waited for first. Looking at the picture earlier would prove nothing, as
    // the delayed click would still be on its way.
    QTRY_COMPARE(undoClicked.count(), 1);
    QCOMPARE(QColor(p.pixel()), QColor(0, 255, 0));
    p.page.hideWaiting();
    p.area->setEditLocked(true);
    QVERIFY(!p.bar->menuFrame()->isEnabled());
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(150);
    // Still 1, so the key sent under the lock made no click, not even a late one.
    QCOMPARE(undoClicked.count(), 1);
    QCOMPARE(QColor(p.pixel()), QColor(0, 255, 0));
    p.area->setEditLocked(false);
    sendKeys(&p.page, Qt::Key_Z, Qt::ControlModifier);
    // The count goes to 2 and not 3: the key pressed under the lock is not kept and played back
    // afterwards.
    QTRY_COMPARE(undoClicked.count(), 2);
    QCOMPARE(QColor(p.pixel()), QColor(0x40, 0x60, 0x80));
}

void TestBottomBar::zoomRefusedWhileBusy()
{
    Page p;
    ZoomSlider* slider = p.bar->zoomSlider();
    QSignalSpy zoom(p.bar, &EditorBottomFrame::zoomChanged);
    p.page.showWaiting(false, 0);
    const QList<CoIconButton*> buttons = slider->findChildren<CoIconButton*>();
    // While the page is busy the percent button can be clicked along with the rest, and none of
    // them may announce a zoom.
    for (CoIconButton* button : buttons)
        button->click();
    QCOMPARE(zoom.count(), 0);
    p.page.hideWaiting();
    // The zoom-in button (the percent button would open its menu).
    for (CoIconButton* button : buttons) {
        if (button->iconName() == QLatin1String("nav_plus"))
            button->click();
    }
    // Exactly one signal, so the clicks refused before are not made up for once the page is free.
    QCOMPARE(zoom.count(), 1);
}

void TestBottomBar::menuFollowsTheClipboard_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<bool>("fromClipboard");
    // Objects need a photo to lie on, so their format alone does not enable paste. An image can
    // become a document of its own, so it enables both entries without a photo.
    QTest::newRow("objects, no photo open: no paste") << false << false << false << false;
    QTest::newRow("objects onto an open photo: paste") << true << false << true << false;
    QTest::newRow("an image: both") << false << true << true << true;
}

void TestBottomBar::menuFollowsTheClipboard()
{
    QFETCH(bool, open);
    QFETCH(bool, image);
    QFETCH(bool, paste);
    QFETCH(bool, fromClipboard);
    Page p(open);
    auto* mime = new QMimeData;
    if (image)
        mime->setImageData(solid(10, 10, 0xff000000));
    else
        mime->setData(QStringLiteral("application/x-duskmeadow-object-list"), QByteArray("[]"));
    // The clipboard takes over the mime object, which must not be deleted or changed afterwards.
    QApplication::clipboard()->setMimeData(mime);
    QAction* pasteAction = p.bar->shareHelper()->pasteAction();
    QAction* clipboardAction = nullptr;
    // The entry is found by its command property and not by its text, which depends on the
    // language.
    for (QAction* a : p.bar->menuActions()) {
        if (a->property("_cmd").toString() == QLatin1String("newFromClipboard"))
            clipboardAction = a;
    }
    QVERIFY(pasteAction && clipboardAction);
    // Both start as the opposite of what is expected, so a check that never ran cannot pass.
    bool seenPaste = !paste;
    bool seenClipboard = !fromClipboard;
    bool looked = false;
    // The look has to be queued before the menu opens, because triggerMoreMenu() comes back when
    // the menu is closed. The lambda runs while the menu is up, reads the states and closes it,
    // which lets the test go on.
    QTimer::singleShot(0, p.bar, [&] {
        QTRY_VERIFY(p.bar->moreMenu()->isVisible());
        seenPaste = pasteAction->isEnabled();
        seenClipboard = clipboardAction->isEnabled();
        looked = true;
        p.bar->moreMenu()->close();
    });
    p.bar->triggerMoreMenu(p.page.mapToGlobal(QPoint(50, 50)));
    // Makes sure the lambda got as far as reading the states.
    QVERIFY(looked);
    QCOMPARE(seenPaste, paste);
    QCOMPARE(seenClipboard, fromClipboard);
    // Afterwards both are on again so their shortcuts work.
    QVERIFY(pasteAction->isEnabled());
    QVERIFY(clipboardAction->isEnabled());
}

void TestBottomBar::pasteAddsCopiedObjects_data()
{
    QTest::addColumn<bool>("objects");
    QTest::newRow("copied objects land where they were copied from") << true;
    QTest::newRow("without an object list a picture becomes an image object") << false;
}

void TestBottomBar::pasteAddsCopiedObjects()
{
    QFETCH(bool, objects);
    Page p;
    EditorObjectControlItem* layer = p.area->objectItem();
    QVERIFY(layer);
    // A first message is posted before the spy is set, so the counts below begin with the toasts
    // of the copy.
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    QList<EditorObjectItem*> originals;
    if (objects) {
        auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        // The reference size equals the opened photo, so the copied shape has no reason to be
        // scaled when it is pasted.
        shape->setRefSize(QSizeF(300, 200));
        shape->setRect(QRectF(-20, -10, 40, 20));
        shape->setPos(30, 20);
        shape->setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
        auto* text = new EditorObjectTextItem;
        text->setText(QStringLiteral("Hi"));
        text->setPos(-40, 10);
        originals << shape << text;
        layer->addObject(shape);
        layer->addObject(text);
        layer->copyObjects(originals);
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(1).toString(),
                 QCoreApplication::translate("ClipboardServices", "clipboard/copycomplete"));
        // With no picture beside the objects, the paste below can come from the object list alone.
        QVERIFY(!QApplication::clipboard()->mimeData()->hasImage());
    } else {
        QApplication::clipboard()->setImage(solid(20, 10, 0xff00ff00));
    }
    // The originals stay in the layer, so what was pasted is found as the difference between the
    // lists before and after.
    const QList<EditorObjectItem*> before = layer->objectItems(false);
    p.bar->shareHelper()->pasteAction()->trigger();
    // Pasting switches to the object mode by itself, where the new objects can be edited.
    QCOMPARE(p.area->topFrame()->currentMode(), static_cast<EditorModeFrame*>(p.area->topFrame()->objectMode()));
    QList<EditorObjectItem*> added = layer->objectItems(false);
    for (EditorObjectItem* item : before)
        added.removeOne(item);
    if (objects) {
        QCOMPARE(added.size(), 2);
        // The pasted objects become the selection, in the order of the layer, and the originals
        // are not part of it.
        QCOMPARE(layer->selectedItems(), added);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(added.at(i)->type(), originals.at(i)->type());
            // Positions are the same as those of the originals: a paste puts no offset between the
            // two.
            QCOMPARE(added.at(i)->pos(), originals.at(i)->pos());
        }
    } else {
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first()->type(), int(EditorObjectImageItem::Type));
        QCOMPARE(static_cast<EditorObjectImageItem*>(added.first())->sourceImage().size(), QSize(20, 10));
    }
}

void TestBottomBar::pasteWithNothingToPasteStaysAndSaysSo_data()
{
    QTest::addColumn<bool>("open");
    // The content word picks what goes on the clipboard below: text, objects, a broken list, or an
    // empty mime object when it is none of these.
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("words onto an open photo") << true << "text" << "clipboard/nothingtopaste";
    QTest::newRow("words with no photo") << false << "text" << "clipboard/nothingtopaste";
    QTest::newRow("an empty clipboard") << true << "" << "clipboard/nothingtopaste";
    QTest::newRow("objects with no photo") << false << "objects" << "clipboard/objectsneedphoto";
    QTest::newRow("objects that cannot be made") << true << "broken" << "error/unsupportedformat";
}

void TestBottomBar::pasteWithNothingToPasteStaysAndSaysSo()
{
    QFETCH(bool, open);
    QFETCH(QString, content);
    QFETCH(QString, message);
    Page p(open);
    EditorObjectControlItem* layer = p.area->objectItem();
    QVERIFY(layer);
    auto* mime = new QMimeData;
    if (content == QLatin1String("text")) {
        mime->setText(QStringLiteral("only words"));
    } else if (content == QLatin1String("objects")) {
        // The objects come from a layer that belongs to no page, since some rows have no photo
        // open to put them on.
        EditorObjectControlItem source;
        source.setImageRect(QRectF(0, 0, 300, 200));
        auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        shape->setRect(QRectF(-10, -10, 20, 20));
        source.addObject(shape);
        source.copyObjects({shape});
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        // The next setMimeData() replaces what the clipboard holds, so the data is copied format
        // by format into an object of the test's own.
        for (const QString& format : copied->formats())
            mime->setData(format, copied->data(format));
    } else if (content == QLatin1String("broken")) {
        // An image object whose picture did not come along: it loads with nothing to show.
        EditorObjectShapeItem shape(QStringLiteral("rect-fill"));
        shape.setRect(QRectF(-10, -10, 20, 20));
        // A valid shape is written out and its type word changed to image. The list can then be
        // read, but the object in it has no picture to show.
        QVariantMap broken = EditorObjectControlItem::objectToVariant(&shape).toMap();
        broken.insert(QStringLiteral("objectType"), QStringLiteral("image"));
        ProjectWriter writer;
        writer.setOption(3, true);
        writer.addJson(QStringLiteral("dmxobject.json"),
                       {{QStringLiteral("version"), 421}, {QStringLiteral("objectList"), QVariantList{broken}}});
        mime->setData(QStringLiteral("application/x-duskmeadow-object-list"), writer.toData());
    }
    QApplication::clipboard()->setMimeData(mime);
    EditorModeFrame* mode = p.area->topFrame()->currentMode();
    // If the page were already in the object mode, the last check could not tell staying from
    // switching.
    QVERIFY(mode != static_cast<EditorModeFrame*>(p.area->topFrame()->objectMode()));
    const QList<EditorObjectItem*> before = layer->objectItems(false);
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    p.bar->shareHelper()->pasteAction()->trigger();
    // One toast per refused paste: saying nothing and saying it twice would both fail here.
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().at(1).toString(), QCoreApplication::translate("", message.toLatin1().constData()));
    QCOMPARE(layer->objectItems(false), before);
    // A paste that cannot be done must not open a document, nor close the one that is open.
    QCOMPARE(p.area->imageSize().isEmpty(), !open);
    // A paste that failed on copied objects has already entered the object mode, as it should.
    if (content != QLatin1String("broken"))
        QCOMPARE(p.area->topFrame()->currentMode(), mode);
}

void TestBottomBar::extensionMode()
{
    Page p;
    p.page.setExtensionMode(true);
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents,
    // which is the question here.
    QVERIFY(p.bar->openButton()->isHidden());
    QVERIFY(p.bar->moreButton()->isHidden());
    // In this mode the save button ends the session: its click is announced as a request to close
    // and nothing is saved through the menu.
    QSignalSpy finish(&p.page, &EditorWidget::extensionCloseRequested);
    p.bar->saveButton()->click();
    QCOMPARE(finish.count(), 1);
    // The menu neither opens nor acts.
    p.bar->triggerMoreMenu(QPoint(10, 10));
    QVERIFY(!p.bar->moreMenu()->isVisible());
    p.page.setExtensionMode(false);
    QVERIFY(!p.bar->openButton()->isHidden());
    QVERIFY(!p.bar->moreButton()->isHidden());
}

void TestBottomBar::readOutFollowsABorderAdded()
{
    Page p;
    QCOMPARE(p.bar->infoLabel()->text(), QStringLiteral("300 x 200"));
    // FRAME, a border of 10 pixels all round, apply.
    p.area->topFrame()->basicMode()->frameButton()->click();
    // visiblePanel() gives the panel now open, and the cast fails if the button had opened another
    // one.
    auto* panel = qobject_cast<EditorDecorationPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    // The border goes to the preview item of the panel, not to the picture in the work area, which
    // changes when Apply is clicked. Ten pixels on each side make 320 x 220 of 300 x 200.
    panel->previewItem()->applyDecoration(
        QVariantMap{{"mode", "border"}, {"border", QVariantMap{{"margins", "10,10,10,10"}, {"marginsUnit", "px"}}}},
        true);
    panel->applyButton()->click();
    QTRY_VERIFY(p.area->imageItem()->decorationMode() != 0);
    // The saved picture grows by the border, and so does the read-out.
    QTRY_COMPARE(p.bar->infoLabel()->text(), QStringLiteral("320 x 220"));
    // The border is one history step, so a single undo takes the decoration away and the read-out
    // back.
    p.bar->undoButton()->click();
    QTRY_COMPARE(p.area->imageItem()->decorationMode(), 0);
    QTRY_COMPARE(p.bar->infoLabel()->text(), QStringLiteral("300 x 200"));
}

void TestBottomBar::sourceEnabled()
{
    Page p(false);
    // With no photo, things that work on a picture are off. Open and the menu stay on, since they
    // are the ways to get one.
    QVERIFY(!p.bar->historyFrame()->isEnabled());
    QVERIFY(!p.bar->saveButton()->isEnabled());
    QVERIFY(!p.bar->gridButton()->isEnabled());
    QVERIFY(p.bar->openButton()->isEnabled());
    QVERIFY(p.bar->moreButton()->isEnabled());
    p.page.document()->openImage(QString(), QStringLiteral("a.png"), IMG::Image(solid(20, 20, 0xff000000)));
    QVERIFY(p.bar->historyFrame()->isEnabled());
    QVERIFY(p.bar->saveButton()->isEnabled());
    QCOMPARE(p.bar->infoLabel()->text(), QStringLiteral("20 x 20"));
    // Closing has to switch the bar back, not just opening switch it on.
    p.page.document()->closeImage();
    QVERIFY(!p.bar->saveButton()->isEnabled());
}

void TestBottomBar::shareIsHidden()
{
    Page p;
    QAction* share = p.bar->shareHelper()->shareAction();
    // The action exists but is not visible, so code that asks for it gets a pointer in either
    // case.
    QVERIFY(share);
    QVERIFY(!share->isVisible());
}

void TestBottomBar::gridChooser()
{
    Page p;
    // The chosen grid is kept in the settings under Editor/GridId, so the test first sets a known
    // start and does not rely on an earlier choice.
    p.area->setGridId(QString());
    p.bar->gridButton()->click();
    CoPopup* popup = p.bar->gridPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QList<CoIconButton*> buttons = popup->findChildren<CoIconButton*>();
    // The grid choices are the checkable buttons; other icon buttons in the popup are dropped from
    // the list before counting.
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), [](CoIconButton* b) { return !b->isCheckable(); }),
                  buttons.end());
    QCOMPARE(buttons.size(), 9);
    // The layout is reached through the parent of a button, since the popup may hold more than the
    // grid.
    auto* grid = qobject_cast<QGridLayout*>(buttons.first()->parentWidget()->layout());
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(grid->rowCount(), 3);
    // The previews are drawn: grey lines on the non-empty ids.
    const QImage preview = p.bar->gridPreviewPixmap(QStringLiteral("3x3")).toImage();
    // A count of grey pixels, within 30 of middle grey, shows that lines were drawn without fixing
    // where they run.
    QVERIFY(TestSupport::pixelsNear(preview, preview.rect(), QColor(128, 128, 128), 30) > 100);
    CoIconButton* thirds = nullptr;
    for (CoIconButton* b : buttons) {
        if (b->property("_id").toString() == QLatin1String("3x3"))
            thirds = b;
    }
    QVERIFY(thirds);
    thirds->click();
    // The choices exclude each other: picking one has to leave a single button checked.
    int checked = 0;
    for (CoIconButton* b : buttons)
        checked += b->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(thirds->isChecked());
    QCOMPARE(CoConfigStore::value(QStringLiteral("Editor/GridId")).toString(), QStringLiteral("3x3"));
    // The button in the bar is checked as long as a grid is chosen, so it shows the state with the
    // popup closed.
    QVERIFY(p.bar->gridButton()->isChecked());
    // The empty id: no grid, the grid button unchecked.
    buttons.first()->click();
    QCOMPARE(buttons.first()->property("_id").toString(), QString());
    QVERIFY(buttons.first()->isChecked());
    QVERIFY(!thirds->isChecked());
    QVERIFY(!p.bar->gridButton()->isChecked());
    QCOMPARE(CoConfigStore::value(QStringLiteral("Editor/GridId")).toString(), QString());
}

// Qt shows the next tip at once while one is up (after Apply, or while COMPARE is hovered for a
// Space compare): the tip must lie clear of the button, or the press goes to the tip.
void TestBottomBar::compareTakesThePressUnderItsTip()
{
    // The tips as the shipped themes draw them.
    qApp->setStyleSheet(QStringLiteral("QToolTip { border: 1px solid gray; padding: 3px; }"));
    // The style sheet is set on the application and would reach later tests. The guard removes it
    // also when a check fails and leaves the function early.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Page p;
    p.addStep(0xff804020);
    // The whole bar on the screen, so the screen's edge does not move the tip.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    p.page.setGeometry(screen.adjusted(0, 0, 0, -60));
    CoIconButton* compare = p.bar->compareBeforeButton();
    QTRY_VERIFY(compare->isEnabled());
    // The window system may place the window with a delay, so the button's position is read once
    // it is really on the screen.
    QTRY_VERIFY(screen.contains(QRect(compare->mapToGlobal(QPoint(0, 0)), compare->size())));
    const QRect button(compare->mapToGlobal(QPoint(0, 0)), compare->size());
    // The end of the hover delay, as Qt sends it.
    const QPoint hover(compare->width() / 2, compare->height() / 2);
    // The event takes the spot twice, in the button's coordinates and in those of the screen. It
    // opens the tip without waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, hover, compare->mapToGlobal(hover));
    QApplication::sendEvent(compare, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), compare->toolTip());
    QWidget* tip = nullptr;
    // Qt's tip widget is a private class, so it is found by class name among the visible top-level
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits("QTipLabel"))
            tip = w;
    }
    QVERIFY(tip);
    // Both rectangles are in screen coordinates, which makes them comparable; the message gives
    // them in full for a failure on another desktop.
    QVERIFY2(!tip->geometry().intersects(button),
             qPrintable(QStringLiteral("tip %1,%2 %3x%4 over the button at %5,%6 %7x%8")
                            .arg(tip->geometry().x()).arg(tip->geometry().y()).arg(tip->width()).arg(tip->height())
                            .arg(button.x()).arg(button.y()).arg(button.width()).arg(button.height())));
    // The press reaches the button: the step before shows while it is held.
    QTest::mousePress(compare, Qt::LeftButton, Qt::NoModifier, QPoint(compare->width() / 2, 3));
    // Compare-before shows the entry before the current one while the button is down, here the
    // opened picture. On release the step's own colour must be back.
    QCOMPARE(p.pixel(), 0xff406080u);
    QTest::mouseRelease(compare, Qt::LeftButton, Qt::NoModifier, QPoint(compare->width() / 2, 3));
    QCOMPARE(p.pixel(), 0xff804020u);
    QToolTip::hideText();
}

namespace {

void loadEnglish()
{
    // The base folder has to be set before a language is loaded from it. Once loaded, texts
    // replace the keys for the rest of the run, which is why these tests stand at the end.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
}

QString millions(qint64 pixels)
{
    // Whole millions in the format of the current locale, to be found word for word in the notice.
    return QLocale().toString(double(pixels) / 1e6, 'f', 0);
}

QString memoryCapText()
{
    // One decimal and units in steps of 1024. Format and precision have to match those of the
    // notice, or the search for this text fails.
    return QLocale().formattedDataSize(ProjectLimits::MaxProjectMemory, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// Nine image objects of 24 MP: their payload is past what a paste took before (1.5 GiB counted
// raw and decoded). The copy writes it, and a paste through the bar brings all nine back whole.
void TestBottomBar::nineLargeObjectsPasteWhole()
{
    loadEnglish();
    Page p;
    EditorObjectControlItem* layer = p.area->objectItem();
    QVERIFY(layer);
    QImage photo(6000, 4000, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!photo.isNull());
    photo.fill(0xff336699);
    // The last pixel differs from the fill, so a picture cut off or padded at its end cannot pass
    // for a whole one.
    photo.setPixel(5999, 3999, 0xffff0000);
    QList<EditorObjectItem*> items;
    for (int i = 0; i < 9; ++i) {
        auto* item = new EditorObjectImageItem;
        QVERIFY(!item->setImage(photo).isEmpty());
        layer->addObject(item);
        items << item;
    }
    // 24 million pixels at 4 bytes raw and 4 decoded make 192 MB; nine of them are 1,728,000,000
    // bytes against 1,610,612,736 for 1.5 GiB. The 64-bit factors keep both sides from
    // overflowing.
    QVERIFY(qint64(9) * 6000 * 4000 * 8 > qint64(3) << 29);
    QVERIFY(layer->copyObjects(items));
    QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-duskmeadow-object-list")));
    const QList<EditorObjectItem*> before = layer->objectItems(false);
    p.bar->shareHelper()->pasteAction()->trigger();
    QList<EditorObjectImageItem*> pasted;
    for (EditorObjectItem* item : layer->objectItems(false)) {
        // The nine originals are still in the layer, so what is new is told apart by the list
        // taken before the paste.
        if (!before.contains(item) && item->type() == EditorObjectImageItem::Type)
            pasted << static_cast<EditorObjectImageItem*>(item);
    }
    QCOMPARE(pasted.size(), 9);
    for (EditorObjectImageItem* item : pasted) {
        const QImage image = item->sourceImage();
        QCOMPARE(image.size(), photo.size());
        QCOMPARE(image.pixel(0, 0), photo.pixel(0, 0));
        QCOMPARE(image.pixel(5999, 3999), photo.pixel(5999, 3999));
    }
    // Lets go of the large payload, which the clipboard would otherwise hold on to.
    QApplication::clipboard()->clear();
}

// A payload whose picture states more pixels than the reader takes (one copied by a build with
// other caps): the paste onto the photo brings nothing and says why, naming the caps.
void TestBottomBar::pastePastTheReaderCapsSaysWhy()
{
    loadEnglish();
    Page p;
    EditorObjectControlItem* layer = p.area->objectItem();
    QVERIFY(layer);
    QByteArray payload;
    {
        // The source layer lives in this block alone; what goes on is the bytes of a valid payload
        // with one 8 x 8 picture.
        EditorObjectControlItem source;
        source.setImageRect(QRectF(0, 0, 300, 200));
        auto* item = new EditorObjectImageItem;
        QImage small(8, 8, QImage::Format_ARGB32_Premultiplied);
        small.fill(0xffff0000);
        QVERIFY(!item->setImage(small).isEmpty());
        source.addObject(item);
        source.copyObjects({item});
        payload = QApplication::clipboard()->mimeData()->data(QStringLiteral("application/x-duskmeadow-object-list"));
    }
    // The marker gives the start of the picture's header within the payload, and the two sizes are
    // found from there.
    const int at = payload.indexOf("DUSKMEADOW-IMAGE");
    QVERIFY(at >= 0);
    const quint32 width = 32768;
    // The smallest height that is too large for this width: the division rounds down, so one row
    // more is past the cap by at most one row of 32768 pixels.
    const quint32 height = quint32(ProjectLimits::MaxProjectPixels / width + 1);
    // The sizes stand in the header as big-endian numbers and are overwritten in place. The
    // payload keeps its length, so it claims a huge picture while holding a tiny one, and no
    // memory is needed for the test.
    qToBigEndian(width, reinterpret_cast<uchar*>(payload.data()) + at + 24);
    qToBigEndian(height, reinterpret_cast<uchar*>(payload.data()) + at + 32);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-duskmeadow-object-list"), payload);
    QApplication::clipboard()->setMimeData(mime);
    const QList<EditorObjectItem*> before = layer->objectItems(false);
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    p.bar->shareHelper()->pasteAction()->trigger();
    QCOMPARE(layer->objectItems(false), before);
    // In a box that stays until it is read: a toast is gone before its figures are.
    QCOMPARE(toasts.count(), 0);
    QMessageBox* notice = TestSupport::openRefusalNotice();
    QVERIFY(notice);
    // The text is read first, so the checks on the words do not depend on what happens to the box
    // afterwards.
    const QString said = notice->text();
    QVERIFY(TestSupport::refusalNoticeStays(notice));
    QVERIFY2(said.startsWith(QCoreApplication::translate("EditorObjectControlItem", "clipboard/pastetoolarge")),
             qPrintable(said));
    // A text missing in the language file would appear as its key, so no key may be left in what
    // the user reads.
    QVERIFY2(!said.contains(QLatin1String("clipboard/")), qPrintable(said));
    QVERIFY2(said.contains(millions(ProjectLimits::MaxProjectPixels)) && said.contains(memoryCapText()),
             qPrintable(said));
}

namespace {

// The command of the object panel's context menu, as the user picks it.
void runObjectCommand(EditorObjectPropertyDialog* dialog, const QList<EditorObjectItem*>& items, const char* command)
{
    // The caller owns the menu; the scoped pointer deletes it on each way out, also when a check
    // fails.
    QScopedPointer<QMenu> menu(dialog->buildContextMenu(items, true));
    // A list of menus still to search: submenus are added at its end, so the command is found at
    // any depth.
    QList<QMenu*> menus{menu.data()};
    while (!menus.isEmpty()) {
        for (QAction* action : menus.takeFirst()->actions()) {
            if (action->property("_ctx_cmd").toString() == QLatin1String(command)) {
                QVERIFY(action->isEnabled());
                // The command runs while the menu still exists, because the action belongs to it.
                dialog->runContextCommand(action, items);
                return;
            }
            if (action->menu())
                menus << action->menu();
        }
    }
    QFAIL(command);
}

} // namespace

// Two image objects of 16384 x 16384, together exactly what a project holds of them: more than
// any one buffer holds. A copy that cannot be made whole (no room for its file) says so and
// leaves the clipboard as it was; the copy that can is pasted back through the bar whole.
// Heavy: about 6 GB at its peak.
void TestBottomBar::objectsAtTheObjectLimitCopyAndPasteWhole()
{
    loadEnglish();
    Page p;
    EditorObjectControlItem* layer = p.area->objectItem();
    QVERIFY(layer);
    // Index 1 is the object mode, whose dialog offers the copy command used here.
    p.area->topFrame()->setCurrentIndex(1);
    EditorObjectPropertyDialog* dialog = p.area->topFrame()->objectMode()->ensurePropertyDialog();
    QVERIFY(dialog);
    QList<QImage> pictures;
    QList<EditorObjectItem*> items;
    for (int i = 0; i < 2; ++i) {
        // 16384 x 16384 pixels of 4 bytes are exactly 1 GiB, so the two pictures together take 2
        // GiB.
        QImage picture(16384, 16384, QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!picture.isNull());
        // Different fills and different last pixels, so pictures that came back in the wrong order
        // would show.
        picture.fill(i == 0 ? 0xff336699 : 0xff996633);
        picture.setPixel(0, 0, 0xffff0000);
        picture.setPixel(16383, 16383, i == 0 ? 0xff00ff00 : 0xff0000ff);
        // A half-transparent pixel inside the picture, its channels no larger than its alpha as
        // the premultiplied format needs. It would change if alpha were lost on the way.
        picture.setPixel(8191, 12000, 0x80402010);
        auto* item = new EditorObjectImageItem;
        QVERIFY(!item->setImage(picture).isEmpty());
        layer->addObject(item);
        items << item;
        pictures << picture;
    }
    // The sum meets the limit without passing it. If the limit or the stored size changes, the
    // picture size above has to change too, or this is no longer the edge case.
    QCOMPARE(ProjectLimits::storedPictureBytes(pictures[0]) * 2, ProjectLimits::MaxObjectBytes);
    // Being exactly at the limit is still allowed, so there is no refusal text.
    QVERIFY(layer->objectPicturesRefusal({}).isEmpty());
    // A known text is put there first, to tell a clipboard left alone from one that was emptied.
    QApplication::clipboard()->setText(QStringLiteral("held before"));
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    {
        // No folder can be made there: the copy has nowhere to go whole.
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", "/proc");
        // The variable is restored right after this command and before any comparison, so a
        // failure further down does not leave the wrong folder set for the rest of the run.
        runObjectCommand(dialog, items, "copytoclipboard");
        if (tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
    }
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("held before"));
    QVERIFY(!QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-duskmeadow-object-list")));
    QCOMPARE(toasts.count(), 1);
    // Just the beginning is compared, as the message may go on with details of the cause.
    QVERIFY2(toasts.first().at(1).toString().startsWith(
                 QCoreApplication::translate("ProjectClipboard", "clipboard/copyincomplete")),
             qPrintable(toasts.first().at(1).toString()));

    // The same command with the folder back in place. That it works now shows the failed try left
    // nothing behind that blocks a copy.
    runObjectCommand(dialog, items, "copytoclipboard");
    QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-duskmeadow-object-list")));
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(toasts.last().at(1).toString(), QCoreApplication::translate("ClipboardServices", "clipboard/copycomplete"));
    // The originals are removed, so the clipboard is the one source left for what the paste
    // brings, and the layer can be compared by index.
    layer->removeItems(items);
    QVERIFY(layer->objectItems(false).isEmpty());
    p.bar->shareHelper()->pasteAction()->trigger();
    const QList<EditorObjectItem*> pasted = layer->objectItems(false);
    QCOMPARE(pasted.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(pasted[i]->type(), int(EditorObjectImageItem::Type));
        const QImage back = static_cast<EditorObjectImageItem*>(pasted[i])->image();
        QCOMPARE(back.size(), pictures[i].size());
        // The pasted picture may use another pixel format, so it is brought to that of the
        // original before the two are compared pixel by pixel.
        QVERIFY2(back.convertToFormat(pictures[i].format()) == pictures[i], qPrintable(QString::number(i)));
    }
    // A paste that succeeds adds no toast to those of the two copies.
    QCOMPARE(toasts.count(), 2);
    QApplication::clipboard()->clear();
}

QTEST_MAIN(TestBottomBar)
#include "tst_bottombar.moc"
