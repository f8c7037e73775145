/*
 * Drives the shared controls of a property page through a BrightnessPage: apply, compare, presets,
 * close, the "more" toggles and the scroll area. Where a test has a partner ending in _data, the
 * partner fills a table and the body runs once per row, reading the columns by name with QFETCH.
 * Tests that need a result wait for the first preview to finish; others switch that preview off so
 * that the page starts idle. A page that was activated is deactivated or closed before it goes out
 * of scope, so it does not go away while still attached to the area.
 */
#include "PropertyPageSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// Gives the page's "presets" a translation of a chosen length.
class PresetsTranslator : public QTranslator {
public:
    QString text;
    // A QTranslator with no file loaded counts as empty, although this one has a text to give.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Both context and source must match. The null string returned for everything else lets Qt
        // go on to other translators and finally to the source text.
        if (qstrcmp(context, "EditorPropertyWidget") == 0 && qstrcmp(source, "presets") == 0)
            return text;
        return QString();
    }
};

// Records each hook call as index and state, so calls can be counted apart from the toggled
// signal.
class TogglePage : public BrightnessPage {
public:
    using BrightnessPage::BrightnessPage;
    void moreButtonToggled(int index, bool on) override { calls.append({index, on}); }
    QList<QPair<int, bool>> calls;
};

// QGridLayout reports positions by item index, so the widget is looked up first. It must be in the
// grid: for an unknown index getItemPosition() writes nothing, and the caller's variables would
// stay unset.
void gridPosition(QGridLayout* grid, QWidget* widget, int* row, int* column, int* columnSpan)
{
    int rowSpan;
    grid->getItemPosition(grid->indexOf(widget), row, column, &rowSpan, columnSpan);
}

} // namespace

class TestPropertyControls : public QObject {
    Q_OBJECT
private slots:
    void returnClicksApply_data();
    void returnClicksApply();
    void pressOnViewShowsSource_data();
    void pressOnViewShowsSource();
    void viewCompareOptionOff();
    void pointerPositionIsReported();
    void closeButtonClosesThePage();
    void presetsPlacement_data();
    void presetsPlacement();
    void scrollFitting_data();
    void scrollFitting();
    void moreTogglesAlreadyOpenCallTheHook();
    void standalonePageHasNoButtons();
};

void TestPropertyControls::returnClicksApply_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("hasApply");
    QTest::addColumn<bool>("applyEnabled");
    QTest::addColumn<bool>("overlayShown");
    QTest::addColumn<bool>("pageBusy");
    QTest::addColumn<bool>("handled");

    // The rows that expect true share five conditions: Return or Enter, an apply button that
    // exists, that is enabled, no overlay, and an idle page. Each later row breaks one of them.
    QTest::newRow("Return clicks an enabled apply") << int(Qt::Key_Return) << true << true << false << false << true;
    QTest::newRow("Enter clicks an enabled apply") << int(Qt::Key_Enter) << true << true << false << false << true;
    QTest::newRow("disabled apply: not handled") << int(Qt::Key_Return) << true << false << false << false << false;
    QTest::newRow("busy overlay shown: not handled") << int(Qt::Key_Return) << true << true << true << false << false;
    QTest::newRow("page busy with a preview: not handled")
            << int(Qt::Key_Return) << true << true << false << true << false;
    QTest::newRow("other keys are not the page's") << int(Qt::Key_A) << true << true << false << false << false;
    // With no button to set, applyEnabled is not used in this row.
    QTest::newRow("no apply button: not handled") << int(Qt::Key_Return) << false << true << false << false << false;
}

void TestPropertyControls::returnClicksApply()
{
    QFETCH(int, key);
    QFETCH(bool, hasApply);
    QFETCH(bool, applyEnabled);
    QFETCH(bool, overlayShown);
    QFETCH(bool, pageBusy);
    QFETCH(bool, handled);
    PageEditor editor(filledPhoto(QSize(32, 32), qRgb(10, 10, 10)));
    const int buttons = BrightnessPage::Cancel | BrightnessPage::Compare | (hasApply ? BrightnessPage::Apply : 0);
    BrightnessPage page(editor.area, buttons);
    // With no preview after activation, a page is busy only in the row that asks for it.
    page.firstPreview = false;
    page.activate();
    int clicks = 0;
    if (hasApply) {
        page.applyButton()->setEnabled(applyEnabled);
        // Count clicks without committing, so the page stays open.
        page.applyButton()->disconnect(&page);
        connect(page.applyButton(), &QAbstractButton::clicked, &page, [&clicks]() { ++clicks; });
    }
    if (overlayShown)
        editor.host.showWaiting(false, 0);
    if (pageBusy) {
        // Set before the amount changes, so the run started by the new value cannot finish and the
        // page is still processing when the key arrives.
        page.worker.hold = true;
        page.amount->setValue(3);
        QTRY_VERIFY_WITH_TIMEOUT(page.isProcessing(), 5000);
    }
    QCOMPARE(page.keyPressed(QKeySequence(key)), handled);
    // A handled key means exactly one click, an unhandled one means none, so a click that happened
    // but was reported as not handled would fail too.
    QCOMPARE(clicks, handled ? 1 : 0);
    // The worker has to be let go before the wait below, or the held run would never end and the
    // wait would time out.
    page.worker.hold = false;
    if (overlayShown)
        editor.host.hideWaiting();
    QTRY_COMPARE_WITH_TIMEOUT(page.runsInFlight(), 0, 10000);
    page.deactivate();
}

void TestPropertyControls::pressOnViewShowsSource_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("split");
    QTest::addColumn<int>("modeWhileHeld");
    QTest::addColumn<int>("modeAfter");

    // The table's columns are int and QCOMPARE wants equal types, so the enum values are stored as
    // int.
    const int source = GraphicsImageCompareItem::SourceMode;
    const int result = GraphicsImageCompareItem::ResultMode;
    const int split = GraphicsImageCompareItem::SplitMode;
    QTest::newRow("left button shows the source") << int(Qt::LeftButton) << false << source << result;
    QTest::newRow("right button shows the source") << int(Qt::RightButton) << false << source << result;
    QTest::newRow("middle button shows the source") << int(Qt::MiddleButton) << false << source << result;
    // In split mode source and result are already side by side, so the press leaves the mode as it
    // was before, during and after.
    QTest::newRow("split toggle checked: no compare") << int(Qt::LeftButton) << true << split << split;
}

void TestPropertyControls::viewCompareOptionOff()
{
    PageEditor editor(filledPhoto(QSize(32, 32), qRgb(10, 10, 10)));
    BrightnessPage page(editor.area);
    // This turns off comparing by a press on the image only; the compare button and the Space path
    // go on working, as the second half shows.
    page.setViewOption(EditorPropertyWidget::ViewPressCompare, false);
    editor.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.host));
    page.activate();
    // The result mode checked below needs a finished preview.
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 1, 10000);
    QWidget* viewport = editor.area->view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, viewport->rect().center());
    QCOMPARE(editor.area->compareItem()->mode(), int(GraphicsImageCompareItem::ResultMode));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, viewport->rect().center());

    // Space through the page box: the compare button goes down and the source shows.
    QVERIFY(page.compareButtonPressed(true));
    QVERIFY(page.compareButton()->isDown());
    QCOMPARE(editor.area->compareItem()->mode(), int(GraphicsImageCompareItem::SourceMode));
    QVERIFY(page.compareButtonPressed(false));
    QVERIFY(!page.compareButton()->isDown());
    QCOMPARE(editor.area->compareItem()->mode(), int(GraphicsImageCompareItem::ResultMode));
    // A disabled button makes the call return false and leaves the mode alone, so the Space key
    // counts as not handled.
    page.compareButton()->setEnabled(false);
    QVERIFY(!page.compareButtonPressed(true));
    QCOMPARE(editor.area->compareItem()->mode(), int(GraphicsImageCompareItem::ResultMode));
    page.deactivate();
}

void TestPropertyControls::pointerPositionIsReported()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    BrightnessPage page(editor.area);
    page.firstPreview = false;
    page.activate();
    QSignalSpy info(&page, &EditorPropertyWidget::infoUpdated);
    // The image's rectangle in scene coordinates. Positions are built from its corner, so the test
    // does not depend on where the scene places the image.
    const QRectF rect = editor.area->imageItem()->mapRectToScene(editor.area->imageItem()->imageRect());
    QGraphicsSceneMouseEvent inside(QEvent::GraphicsSceneMouseMove);
    inside.setScenePos(rect.topLeft() + QPointF(5, 7));
    page.onSceneMouseEvent(&inside);
    QGraphicsSceneMouseEvent outside(QEvent::GraphicsSceneMouseMove);
    // 50 pixels left of and above the corner, so off the image. The move is still reported, but
    // with an invalid value, which tells listeners to clear the position.
    outside.setScenePos(rect.topLeft() - QPointF(50, 50));
    page.onSceneMouseEvent(&outside);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(rect.topLeft() + QPointF(5, 7));
    // Over the image but a press, not a move, so the count stays at 2.
    page.onSceneMouseEvent(&press);
    QCOMPARE(info.count(), 2);
    QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("pos"));
    QCOMPARE(info.at(0).at(1).toPoint(), QPoint(5, 7));
    QVERIFY(!info.at(1).at(1).isValid());
    page.deactivate();
    // Deactivating sends one more invalid position; without it the last coordinates would stay on
    // display after the page has gone.
    QCOMPARE(info.last().at(0).toString(), QStringLiteral("pos"));
    QVERIFY(!info.last().at(1).isValid());
}

void TestPropertyControls::closeButtonClosesThePage()
{
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(10, 10, 10)));
    BrightnessPage page(editor.area);
    editor.host.show();
    page.show();
    page.activate();
    QVERIFY(page.closeButton()->isVisible());
    QSignalSpy visible(&page, &EditorPropertyWidget::visibilityChanged);
    page.closeButton()->click();
    QVERIFY(!page.isActive());
    QVERIFY(page.isHidden());
    // One signal for one close, although closing both deactivates and hides the page.
    QCOMPARE(visible.count(), 1);
    QVERIFY(!editor.area->isEditLocked());
    // Nothing was applied.
    QCOMPARE(editor.area->historyManager()->count(), 1);
}

void TestPropertyControls::pressOnViewShowsSource()
{
    QFETCH(int, button);
    QFETCH(bool, split);
    QFETCH(int, modeWhileHeld);
    QFETCH(int, modeAfter);
    PageEditor editor(filledPhoto(QSize(32, 32), qRgb(10, 10, 10)));
    BrightnessPage page(editor.area);
    editor.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.host));
    page.activate();
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 1, 10000);
    // Set once the first preview has finished, so the item already has a result to show on one
    // side of the split.
    page.splitToggle()->setChecked(split);
    GraphicsImageCompareItem* item = editor.area->compareItem();
    QWidget* viewport = editor.area->view()->viewport();
    const QPoint centre = viewport->rect().center();

    QTest::mousePress(viewport, Qt::MouseButton(button), Qt::NoModifier, centre);
    QCOMPARE(item->mode(), modeWhileHeld);
    // The label appears only while a press is really showing the source, so not in split mode.
    QCOMPARE(editor.area->compareLabel()->isVisible(), !split);
    QTest::mouseRelease(viewport, Qt::MouseButton(button), Qt::NoModifier, centre);
    QCOMPARE(item->mode(), modeAfter);
    QVERIFY(!editor.area->compareLabel()->isVisible());

    // The compare button compares even in split mode; letting go returns to the split view.
    QTest::mousePress(page.compareButton(), Qt::LeftButton);
    QCOMPARE(item->mode(), int(GraphicsImageCompareItem::SourceMode));
    QTest::mouseRelease(page.compareButton(), Qt::LeftButton);
    // The mode returned to depends on the row: the split view if the toggle is checked, otherwise
    // the result.
    QCOMPARE(item->mode(), modeAfter);
    page.deactivate();
}

void TestPropertyControls::presetsPlacement_data()
{
    QTest::addColumn<bool>("withCompare");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columnSpan");
    QTest::addColumn<bool>("small");

    // An empty translation means that no translator is installed, so the button uses the source
    // text.
    QTest::newRow("no compare button: the whole row") << false << QString() << 0 << 2 << false;
    // 16 letters and the three dots make 19 characters, yet the font stays normal: the length
    // matters only when the button shares its row with compare.
    QTest::newRow("no compare button, long text: whole row, normal font")
            << false << QStringLiteral("Voreinstellungen") << 0 << 2 << false;
    QTest::newRow("beside compare, short text") << true << QStringLiteral("Vorgaben") << 1 << 1 << false;
    // The button's text is the translation followed by "...".
    QTest::newRow("beside compare, 15 characters stay normal") << true << QStringLiteral("Einstellunge") << 1 << 1
                                                               << false;
    // 13 letters and three dots make 16, one more than the 15 that still fit in the normal font.
    QTest::newRow("beside compare, 16 characters go small")
            << true << QStringLiteral("Einstellungen") << 1 << 1 << true;
}

void TestPropertyControls::presetsPlacement()
{
    QFETCH(bool, withCompare);
    QFETCH(QString, translation);
    QFETCH(int, column);
    QFETCH(int, columnSpan);
    QFETCH(bool, small);
    PresetsTranslator translator;
    translator.text = translation;
    if (!translation.isEmpty())
        QCoreApplication::installTranslator(&translator);
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(10, 10, 10)));
    BrightnessPage page(editor.area,
                        BrightnessPage::Presets | BrightnessPage::Apply | (withCompare ? BrightnessPage::Compare : 0));
    // The text is fetched while the page is being built, so the translator is needed just for the
    // constructor. Removing it here keeps it from affecting the rows that follow.
    QCoreApplication::removeTranslator(&translator);
    int row, col, span;
    gridPosition(page.bottomGrid(), page.presetsButton(), &row, &col, &span);
    // The presets button is in row 1 in every case; only its column and span depend on the compare
    // button.
    QCOMPARE(row, 1);
    QCOMPARE(col, column);
    QCOMPARE(span, columnSpan);
    QCOMPARE(page.presetsButton()->property("_fontSize").toString() == QLatin1String("small"), small);
    QVERIFY(page.presetsButton()->text().endsWith(QLatin1String("...")));
}

void TestPropertyControls::scrollFitting_data()
{
    QTest::addColumn<bool>("fixedHeight");
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QString>("expect");

    QTest::newRow("short content: the page shrinks to it") << false << 80 << 500 << "content";
    QTest::newRow("tall content scrolls in the granted height") << false << 900 << 500 << "available";
    QTest::newRow("fixed height, short content: still fills the height") << true << 80 << 500 << "available";
    QTest::newRow("tiny granted height: at least one pixel") << false << 900 << 10 << "one";
}

void TestPropertyControls::scrollFitting()
{
    QFETCH(bool, fixedHeight);
    QFETCH(int, contentHeight);
    QFETCH(int, pageHeight);
    QFETCH(QString, expect);
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(10, 10, 10)));
    BrightnessPage page(editor.area);
    auto* filler = new QWidget(page.contentFrame());
    // A fixed size keeps the layout from squeezing or stretching the filler, so the content is at
    // least as tall as the row says.
    filler->setFixedSize(200, contentHeight);
    page.contentLayout()->addWidget(filler);
    page.setFixedHeightMode(fixedHeight);
    editor.host.show();
    page.show();
    page.setPageHeight(pageHeight);
    // Two rounds, because handling one layout event can post another.
    QApplication::processEvents();
    QApplication::processEvents();
    // What the title bar and bottom frame leave over. If they took 100 pixels together, a page of
    // 500 would leave 400: content of 80 gives a scroll area of about 80, content of 900 gives
    // 400, and a page of 10 would give -90, which is raised to 1.
    const int available = pageHeight - page.titleBar()->height() - page.bottomFrame()->height();
    const int content = page.scrollContent()->sizeHint().height();
    QVERIFY(content >= contentHeight);
    if (expect == QLatin1String("content"))
        QCOMPARE(page.scrollArea()->height(), content);
    else if (expect == QLatin1String("available"))
        QCOMPARE(page.scrollArea()->height(), available);
    else
        QCOMPARE(page.scrollArea()->height(), 1);
    // In fixed height mode the content itself is stretched by its minimum height, so a short page
    // fills the area instead of ending early.
    if (fixedHeight)
        QCOMPARE(page.scrollContent()->minimumHeight(), available);
}

void TestPropertyControls::moreTogglesAlreadyOpenCallTheHook()
{
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(10, 10, 10)));
    TogglePage page(editor.area);
    auto* layout = page.contentLayout();
    QCOMPARE(page.addMoreButton(layout), 0);
    QCOMPARE(page.addMoreButton(layout), 1);
    QCOMPARE(page.moreLabels().at(0)->text(), QStringLiteral("more"));
    // Clicking the label switches its toggle and changes the text between "more" and "less".
    page.moreLabels().at(0)->click();
    page.moreLabels().at(1)->click();
    QVERIFY(page.moreToggles().at(0)->isChecked());
    QCOMPARE(page.moreLabels().at(0)->text(), QStringLiteral("less"));
    // Drops the calls caused by the two clicks above.
    page.calls.clear();
    QSignalSpy toggled(page.moreToggles().at(0), &QAbstractButton::toggled);

    // Index -1 addresses all the toggles. Both are checked already, so Qt sends no toggled signal;
    // the hook has to be called directly, or a page relying on it would not be told.
    page.setToggleButtonsChecked(true, -1);
    QCOMPARE(page.calls, (QList<QPair<int, bool>>{{0, true}, {1, true}}));
    QCOMPARE(toggled.count(), 0);

    page.calls.clear();
    page.setToggleButtonsChecked(false, 1);
    // Here the toggle really changes, and the hook must still be called once, not once by the
    // signal and again directly. Toggle 0 stays open.
    QCOMPARE(page.calls, (QList<QPair<int, bool>>{{1, false}}));
    QVERIFY(!page.moreToggles().at(1)->isChecked());
    QCOMPARE(page.moreLabels().at(1)->text(), QStringLiteral("more"));
    QVERIFY(page.moreToggles().at(0)->isChecked());
}

void TestPropertyControls::standalonePageHasNoButtons()
{
    // A null area is what makes the page standalone. The button getters then return null, so code
    // shared by both kinds of page has to check them.
    BrightnessPage page(nullptr);
    QVERIFY(page.isStandalone());
    QVERIFY(!page.applyButton());
    QVERIFY(!page.compareButton());
    QVERIFY(!page.presetsButton());
    page.show();
    // isHidden() tells that the frame itself was hidden, whatever the state of its parents.
    QVERIFY(page.bottomFrame()->isHidden());
    QVERIFY(page.titleBar()->isVisible());
    QImage source = filledPhoto(QSize(8, 8), qRgb(1, 2, 3));
    QSignalSpy visible(&page, &EditorPropertyWidget::visibilityChanged);
    page.showStandalone(ActionProperty("Brightness", {{"amount", 12}}), &source);
    QCOMPARE(page.sourceImageSize(), QSize(8, 8));
    // Standalone, the page edits the property it was handed.
    QCOMPARE(page.amount->value(), 12);
    page.requestPreview();
    // Without an area there is nowhere to show a preview, so the request does no work.
    QCOMPARE(page.refreshes, 0);
    // Applying ends the standalone session even with a null image: the page reports itself as not
    // visible and hides.
    page.apply(QImage());
    QCOMPARE(visible.last().at(0).toBool(), false);
    QVERIFY(page.isHidden());
}

QTEST_MAIN(TestPropertyControls)
#include "tst_propertycontrols.moc"
