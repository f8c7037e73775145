// The brush mode's tool window on a real editor page: the tool grid and the two faces, the
// settings each tool's capabilities show, sliders with their presets, modes, the mask switch
// and the keyboard commands, each checked on the brush item they drive.
#include "BrushPageFixture.h"
#include "TestSupport.h"
#include "ThemeSheets.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlFrame.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushFactory.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QStackedWidget>
#include <QtTest>

namespace {

QImage solid(int w, int h, QRgb c)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

struct Page : BrushPageFixture {
    explicit Page(const QImage& photo = solid(300, 200, 0xff406080)) : BrushPageFixture(photo) {}
    void choose(int type) const
    {
        CoIconButton* button = toolButton(type);
        QVERIFY(button);
        button->click();
    }
    QAbstractButton* tab(int id) const { return qobject_cast<QAbstractButton*>(dialog->modeTabs()->widget(id)); }
};

int checkedIndex(const QList<CoIconButton*>& buttons)
{
    int found = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked()) {
            if (found >= 0)
                return -2;
            found = i;
        }
    }
    return found;
}

} // namespace

class TestBrushDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void gridAndSettingsFaces();
    void capabilitiesShapeTheSettings_data();
    void capabilitiesShapeTheSettings();
    void slidersAndPresets_data();
    void slidersAndPresets();
    void modesAndMaskSwitch();
    void keyboardCommands();
    void escapeGoesBackThenCloses();
    void strokesThroughTheViewChangeThePhoto_data();
    void strokesThroughTheViewChangeThePhoto();
    void undoKeyWithStrokesNotApplied_data();
    void undoKeyWithStrokesNotApplied();
    void redoArrowFollowsTheTool();
    void bucketLoupeGoesAfterUse();
    // Last: it loads the English texts, which the tests above read as keys.
    void oneWidthForEveryTool();
};

void TestBrushDialog::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestBrushDialog::init()
{
    CoConfigStore::reset();
}

void TestBrushDialog::gridAndSettingsFaces()
{
    Page p;
    QVERIFY(p.dialog);
    QVERIFY(p.dialog->isVisible());
    QVERIFY(p.dialog->brushGroup()->isVisible());
    QVERIFY(!p.dialog->settingsFrame()->isVisible());
    QVERIFY(!p.dialog->backButton()->isVisible());
    QCOMPARE(p.dialog->titleButton()->text(), QCoreApplication::translate("", "tools/title"));
    // One button a tool, in the factory's order.
    QCOMPARE(p.dialog->toolButtons().size(), p.item->engine()->factory()->brushes().size());

    p.choose(3);
    QCOMPARE(p.item->currentBrush()->toolId(), 3);
    QVERIFY(!p.dialog->brushGroup()->isVisible());
    QVERIFY(p.dialog->settingsFrame()->isVisible());
    QVERIFY(p.dialog->backButton()->isVisible());
    QCOMPARE(p.dialog->titleButton()->text(), p.item->currentBrush()->title());
    QVERIFY(p.dialog->undoAllButton()->isVisible());
    QVERIFY(!p.dialog->applyButton()->isEnabled());

    p.dialog->backButton()->click();
    QVERIFY(!p.item->currentBrush());
    QVERIFY(p.dialog->brushGroup()->isVisible());
    QVERIFY(!p.dialog->settingsFrame()->isVisible());
    QCOMPARE(p.dialog->titleButton()->text(), QCoreApplication::translate("", "tools/title"));
}

void TestBrushDialog::capabilitiesShapeTheSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hardness");
    QTest::addColumn<bool>("shape");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("maskSwitch");
    QTest::addColumn<bool>("undoRedo");
    QTest::addColumn<bool>("bottom");
    // type: paint; draw (own engine); paint bucket (pick mode); spot remover (applies each stroke);
    // clone stamp (no modes).
    QTest::newRow("paint") << 3 << true << true << false << true << true << true;
    QTest::newRow("draw") << 1 << false << false << false << false << true << true;
    QTest::newRow("bucket") << 4 << false << false << true << false << true << true;
    QTest::newRow("spot") << 13 << false << false << false << true << true << false;
    QTest::newRow("clone") << 17 << true << false << false << true << true << true;
}

void TestBrushDialog::capabilitiesShapeTheSettings()
{
    QFETCH(int, type);
    QFETCH(bool, hardness);
    QFETCH(bool, shape);
    QFETCH(bool, pick);
    QFETCH(bool, maskSwitch);
    QFETCH(bool, undoRedo);
    QFETCH(bool, bottom);
    Page p;
    p.dialog->hardnessSlider()->setValue(40);
    p.choose(type);
    EditorBrush* tool = p.item->currentBrush();
    QVERIFY(tool);
    QCOMPARE(p.dialog->hardnessFrame()->isVisible(), hardness);
    // A tool without hardness paints at full hardness; one with it takes the slider's.
    QCOMPARE(p.item->hardness(), hardness ? 40 : 100);
    QCOMPARE(p.tab(3)->isVisible(), shape);
    QCOMPARE(p.tab(2)->isVisible(), pick);
    if (pick)
        QCOMPARE(qobject_cast<CoIconButton*>(p.tab(2))->iconName(), tool->extraModeIconName());
    QCOMPARE(p.dialog->modeTabs()->isVisible(), tool->hasFlag(EditorBrush::ModeFlag) || shape);
    QCOMPARE(p.dialog->maskSwitchStack()->currentIndex(), maskSwitch ? 0 : 1);
    QCOMPARE(!p.dialog->undoButton()->isHidden(), undoRedo);
    QCOMPARE(p.dialog->applyButton()->isVisible(), bottom);
    // The tool's own options follow the separator; none, no separator.
    const bool page = p.dialog->controlFrame()->page(type) != nullptr;
    QCOMPARE(p.dialog->optionSeparatorFrame()->isVisible(), page);
    if (page)
        QVERIFY(p.dialog->controlFrame()->page(type)->isVisible());
}

void TestBrushDialog::slidersAndPresets_data()
{
    QTest::addColumn<bool>("size");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("preset");
    QTest::newRow("size 0") << true << 0 << 0;
    QTest::newRow("size 7") << true << 7 << 0;
    QTest::newRow("size 8") << true << 8 << 1;
    QTest::newRow("size 37") << true << 37 << 2;
    QTest::newRow("size 60") << true << 60 << 4;
    QTest::newRow("hardness 12") << false << 12 << 0;
    QTest::newRow("hardness 13") << false << 13 << 1;
    QTest::newRow("hardness 62") << false << 62 << 2;
    QTest::newRow("hardness 100") << false << 100 << 4;
}

void TestBrushDialog::slidersAndPresets()
{
    QFETCH(bool, size);
    QFETCH(int, value);
    QFETCH(int, preset);
    Page p;
    p.choose(3);
    CoSliderBox* slider = size ? p.dialog->sizeSlider() : p.dialog->hardnessSlider();
    const QList<CoIconButton*> buttons = size ? p.dialog->sizeButtons() : p.dialog->hardnessButtons();
    slider->setValue(value);
    QCOMPARE(size ? p.item->radius() : p.item->hardness(), value);
    QCOMPARE(checkedIndex(buttons), preset);

    // A preset puts its value on the slider and the brush.
    buttons.at(4)->click();
    QCOMPARE(slider->intValue(), size ? 60 : 100);
    QCOMPARE(size ? p.item->radius() : p.item->hardness(), size ? 60 : 100);
    QCOMPARE(checkedIndex(buttons), 4);
    buttons.at(1)->click();
    QCOMPARE(size ? p.item->radius() : p.item->hardness(), size ? 15 : 25);
    QCOMPARE(checkedIndex(buttons), 1);
}

void TestBrushDialog::modesAndMaskSwitch()
{
    Page p;
    p.choose(4); // the bucket has the third mode
    p.tab(1)->click();
    QCOMPARE(p.item->brushMode(), 1);
    QVERIFY(p.dialog->sizeFrame()->isEnabled());
    p.tab(2)->click();
    QCOMPARE(p.item->brushMode(), 2);
    // The pick mode has no size or hardness.
    QVERIFY(!p.dialog->sizeFrame()->isEnabled());
    QVERIFY(!p.dialog->hardnessFrame()->isEnabled());
    p.tab(0)->click();
    QVERIFY(p.dialog->sizeFrame()->isEnabled());

    p.dialog->backButton()->click();
    p.choose(3);
    QSignalSpy mask(p.item, &EditorBrushControlItem::maskOnChanged);
    p.dialog->showMaskCheckBox()->click();
    QVERIFY(p.item->engine()->maskOn());
    // Choosing a tool starts with the mask hidden.
    p.dialog->backButton()->click();
    p.choose(3);
    QVERIFY(!p.item->engine()->maskOn());
    QVERIFY(!p.dialog->showMaskCheckBox()->isChecked());
}

void TestBrushDialog::keyboardCommands()
{
    Page p;
    // Nothing chosen: the settings keys still move the sliders, the rest does nothing.
    QVERIFY(!p.dialog->handleShortcut(QKeySequence(Qt::Key_S)));
    p.choose(3);
    p.dialog->sizeSlider()->setValue(30);
    p.dialog->hardnessSlider()->setValue(50);
    struct Key {
        QKeySequence key;
        bool handled;
        int radius, hardness, mode;
    };
    const QList<Key> keys = {
        {QKeySequence(Qt::Key_BracketRight), true, 32, 50, 0},
        {QKeySequence(Qt::Key_BracketLeft), true, 30, 50, 0},
        {QKeySequence(Qt::SHIFT | Qt::Key_BracketLeft), true, 30, 48, 0},
        {QKeySequence(Qt::SHIFT | Qt::Key_BracketRight), true, 30, 50, 0},
        {QKeySequence(Qt::Key_Minus), true, 30, 50, 1},
        {QKeySequence(Qt::Key_Underscore), true, 30, 50, 1},
        {QKeySequence(Qt::Key_Equal), true, 30, 50, 0},
        {QKeySequence(Qt::Key_Minus), true, 30, 50, 1},
        {QKeySequence(Qt::Key_Plus), true, 30, 50, 0},
        {QKeySequence(Qt::Key_Return), false, 30, 50, 0}, // nothing to apply
        {QKeySequence(Qt::Key_M), false, 30, 50, 0},
    };
    for (const Key& k : keys) {
        QCOMPARE(p.dialog->handleShortcut(k.key), k.handled);
        QCOMPARE(p.item->radius(), k.radius);
        QCOMPARE(p.item->hardness(), k.hardness);
        QCOMPARE(p.item->brushMode(), k.mode);
    }
    QVERIFY(p.dialog->handleShortcut(QKeySequence(Qt::Key_S)));
    QVERIFY(p.dialog->showMaskCheckBox()->isChecked());
    QVERIFY(p.item->engine()->maskOn());
    QVERIFY(p.dialog->handleShortcut(QKeySequence(Qt::Key_S)));
    QVERIFY(!p.item->engine()->maskOn());
    // The size stops at its ends.
    p.dialog->sizeSlider()->setValue(60);
    QVERIFY(p.dialog->handleShortcut(QKeySequence(Qt::Key_BracketRight)));
    QCOMPARE(p.item->radius(), 60);
}

void TestBrushDialog::escapeGoesBackThenCloses()
{
    Page p;
    p.choose(3);
    QSignalSpy closed(p.dialog, &EditorBrushPropertyDialog::closed);
    QTest::keyClick(p.dialog, Qt::Key_Escape);
    QVERIFY(!p.item->currentBrush());
    QVERIFY(p.dialog->brushGroup()->isVisible());
    QCOMPARE(closed.count(), 0);
    QTest::keyClick(p.dialog, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
}

void TestBrushDialog::strokesThroughTheViewChangeThePhoto_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("paint") << 3;
    QTest::newRow("adjust colour") << 6;
    QTest::newRow("mosaic") << 11;
    QTest::newRow("liquify") << 16;
    QTest::newRow("mixer") << 14;
}

// The road a user takes: the tool's button, a drag over the photo in the view, Apply (the mixer
// applies each stroke itself); the editor's picture then differs under the stroke.
void TestBrushDialog::strokesThroughTheViewChangeThePhoto()
{
    QFETCH(int, type);
    // A picture with detail, so that moving or averaging pixels shows.
    QImage photo(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            photo.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256));
    Page p(photo);
    const QImage before = p.area->currentImage();
    p.choose(type);
    p.dialog->sizeSlider()->setValue(20);
    QWidget* viewport = p.area->view()->viewport();
    const QPoint start = p.area->view()->mapFromScene(p.item->mapToScene(p.item->itemRect().center()));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= 12; ++i) {
        QMouseEvent move(QEvent::MouseMove, start + QPoint(i * 4, i * 2), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(48, 24));
    if (!p.item->currentBrush()->hasFlag(EditorBrush::ApplyPerStrokeFlag)) {
        QTRY_VERIFY_WITH_TIMEOUT(p.dialog->applyButton()->isEnabled(), 10000);
        p.dialog->applyButton()->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(p.area->currentImage().convertToFormat(QImage::Format_ARGB32)
                                     != before.convertToFormat(QImage::Format_ARGB32),
                             10000);
    // Far from the stroke the photo is as it was.
    const QImage after = p.area->currentImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(after.pixel(2, 2), before.convertToFormat(QImage::Format_ARGB32).pixel(2, 2));
}

// Ctrl+Z is the bottom bar's undo key: it is off until the history holds an edit, so on a photo
// just opened it leaves unapplied strokes alone (the dialog's undo arrow takes them back); after
// an edit it makes the strokes an entry and undoes that entry, so redo brings them back.
void TestBrushDialog::undoKeyWithStrokesNotApplied_data()
{
    QTest::addColumn<bool>("editBefore");
    QTest::newRow("photo just opened: nothing to undo yet") << false;
    QTest::newRow("after an applied stroke: the new strokes are undone") << true;
}
void TestBrushDialog::undoKeyWithStrokesNotApplied()
{
    QFETCH(bool, editBefore);
    Page p;
    HistoryManager* history = p.area->historyManager();
    p.choose(3);
    p.dialog->sizeSlider()->setValue(20);
    if (editBefore) {
        p.dragRow(60, 40, 200, 10);
        QTRY_VERIFY_WITH_TIMEOUT(p.dialog->applyButton()->isEnabled(), 10000);
        p.dialog->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    }
    const QImage before = p.image();
    const int entries = history->count();
    p.dragRow(140, 40, 200, 10);
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->applyButton()->isEnabled(), 10000);
    QTest::keyClick(&p.page, Qt::Key_Z, Qt::ControlModifier);
    if (!editBefore) {
        QTest::qWait(200);
        QCOMPARE(history->count(), entries);
        QVERIFY(p.item->engine()->isModified());
        QVERIFY(p.dialog->undoButton()->isEnabled());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), entries + 1, 10000);
    QCOMPARE(history->currentIndex(), entries - 1);
    QVERIFY(!p.item->engine()->isModified());
    QCOMPARE(p.image(), before);
    QCOMPARE(history->redoCount(), 1);
}

// The dialog's redo arrow belongs to the tool's own strokes: choosing another tool drops them,
// and the arrow goes off with them.
void TestBrushDialog::redoArrowFollowsTheTool()
{
    Page p;
    p.choose(3);
    p.dialog->sizeSlider()->setValue(20);
    p.dragRow(100, 40, 200, 10);
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->undoButton()->isEnabled(), 10000);
    p.dialog->undoButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->redoButton()->isEnabled(), 10000);
    p.dialog->backButton()->click();
    p.choose(6);
    QVERIFY(!p.dialog->redoButton()->isEnabled());
    QVERIFY(!p.dialog->undoButton()->isEnabled());
    p.dialog->backButton()->click();
    p.choose(3);
    QVERIFY(!p.dialog->redoButton()->isEnabled());
}

// The paint bucket's colour loupe follows the pointer over the photo: a click (the fill) and the
// pointer leaving the photo put it away; the next hover brings it back.
void TestBrushDialog::bucketLoupeGoesAfterUse()
{
    Page p;
    p.choose(4);
    QCOMPARE(p.item->engine()->brushMode(), 2);
    QWidget* viewport = p.area->view()->viewport();
    const QPoint at = p.viewPoint(150, 100);
    auto hover = [&](const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };
    hover(at);
    QTRY_VERIFY(p.item->magnifier()->isVisible());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(!p.item->magnifier()->isVisible());
    hover(at + QPoint(3, 2));
    QTRY_VERIFY(p.item->magnifier()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(p.area->view(), &leave);
    QVERIFY(!p.item->magnifier()->isVisible());
}

QTEST_MAIN(TestBrushDialog)

// With the window's theme and texts, the docked tool window keeps one width from the tool list
// through every tool, so the canvas beside it does not move; no control runs into its right edge.
void TestBrushDialog::oneWidthForEveryTool()
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    Page p;
    QVERIFY(TestSupport::applyThemeSheets(&p.page));
    QVERIFY(p.area->dockFrame()->isDocked());
    auto settle = [&p] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    settle();
    // The sheets come after the page here (the window has them first): one round through a
    // tool lets the panel measure itself under them.
    p.choose(p.item->engine()->factory()->brushes().constFirst()->toolId());
    p.dialog->backButton()->click();
    settle();
    const QRect view = p.area->view()->geometry();
    const int width = p.dialog->width();
    QStringList moved;
    QStringList cut;
    for (EditorBrush* tool : p.item->engine()->factory()->brushes()) {
        p.choose(tool->toolId());
        settle();
        if (p.area->view()->geometry() != view || p.dialog->width() != width)
            moved << QStringLiteral("%1: view %2 wide, tool window %3 (tool list: %4, %5)")
                             .arg(tool->title())
                             .arg(p.area->view()->width())
                             .arg(p.dialog->width())
                             .arg(view.width())
                             .arg(width);
        for (QWidget* w : p.dialog->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(p.dialog) || w->isWindow())
                continue;
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractSpinBox*>(w)
                && !qobject_cast<QComboBox*>(w))
                continue;
            if (w->objectName() == QLatin1String("closeButton") || w->parentWidget() == p.dialog->titleButton()->parentWidget())
                continue;
            const int right = w->mapTo(p.dialog, QPoint(w->width() - 1, 0)).x();
            if (right > p.dialog->width() - 1 - 4)
                cut << QStringLiteral("%1: %2 \"%3\" ends at %4 of %5")
                               .arg(tool->title(), QString::fromLatin1(w->metaObject()->className()), w->toolTip())
                               .arg(right)
                               .arg(p.dialog->width());
        }
        p.dialog->backButton()->click();
        settle();
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

#include "tst_brushdialog.moc"
