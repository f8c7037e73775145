// The inpaint brush: its parameters with and without testing mode, what it makes of stored
// values, and the road a user takes on a real editor page: the tool's button, a drag over a
// dark blob, and the blob is gone.
#include "BrushPageFixture.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrushControlFrame.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushInpaint.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A smooth, slightly textured picture: what the brush should restore.
QRgb background(int x, int y)
{
    // Both sides of a comparison come from this formula, so a test can work out what a damaged
    // pixel looked like before. At (20, 16) it gives red 120 + 5 + 188 % 5 = 128, green 90 + 5 =
    // 95 and blue 150 - 3 = 147. The modulo term adds a fine texture of at most 4 levels.
    return qRgb(120 + x / 4 + (x * 7 + y * 3) % 5, 90 + y / 3, 150 - x / 6);
}

QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, background(x, y));
    return image;
}

int difference(QRgb a, QRgb b)
{
    // The largest gap of the three channels counts, not their sum, so a limit of 40 allows 40
    // levels in each channel at once. Black against (128, 95, 147) gives 147.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The three varying values are taken as QVariant so that a row can pass a NaN or an oversized
// double where the tool would itself store an int.
QVariantMap stored(const QVariant& type, const QVariant& iteration, const QVariant& method)
{
    return {{QStringLiteral("opacity"), 100},       {QStringLiteral("opacityAdaptive"), false},
            {QStringLiteral("type"), type},         {QStringLiteral("iteration"), iteration},
            {QStringLiteral("method"), method},     {QStringLiteral("antialias"), true}};
}

} // namespace

// Three kinds of test share this class: direct calls on a bare tool, a replay of stored parameters
// with a hand-made mask, and mouse strokes on a page built by BrushPageFixture. The page tests
// wait for the picture to change, because the result may arrive after the mouse release.
class TestBrushInpaint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void describesItself();
    void parametersWithoutTestingMode();
    void testingModeOptions();
    void scaleChoices_data();
    void scaleChoices();
    void storedValuesAreBounded_data();
    void storedValuesAreBounded();
    void dragOverABlobRemovesIt_data();
    void dragOverABlobRemovesIt();
    void overlappingStrokesRemoveADisc_data();
    void overlappingStrokesRemoveADisc();
    void strokeAlongALineLeavesNoneOfIt_data();
    void strokeAlongALineLeavesNoneOfIt();
};

void TestBrushInpaint::initTestCase()
{
    // The resource bundle is read from the build tree, so it must be built before this runs. A
    // failure here stops the whole run, since QtTest skips the other tests when initTestCase
    // fails.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestBrushInpaint::init()
{
    // QtTest calls this before each data row too, so neither settings nor the testing switch carry
    // over from one row to the next.
    CoConfigStore::reset();
    setTestingMode(false);
}

void TestBrushInpaint::cleanup()
{
    // A failed check returns from the test at once, and cleanup still runs after it. Switching the
    // mode off here keeps it from outliving a row that broke off early.
    setTestingMode(false);
}

void TestBrushInpaint::describesItself()
{
    EditorBrushInpaint tool;
    QCOMPARE(tool.typeName(), QStringLiteral("Inpaint"));
    QCOMPARE(tool.iconName(), QStringLiteral("editor_inpaint"));
    QCOMPARE(tool.toolIconName(), QStringLiteral("editor_tools_spothealing"));
    QCOMPARE(tool.title(), QCoreApplication::translate("EditorBrushInpaint", "brush/inpaint"));
    QCOMPARE(tool.flags(), EditorBrush::UndoFlag | EditorBrush::ApplyPerStrokeFlag | EditorBrush::CancelableFlag);
    QCOMPARE(tool.opacity(), 100);
    QVERIFY(!tool.opacityAdaptive());
    // The tool names no block size even for a 4000 by 3000 picture.
    QVERIFY(tool.blockSize(QSize(4000, 3000)).isEmpty());
}

void TestBrushInpaint::parametersWithoutTestingMode()
{
    EditorBrushInpaint tool;
    QWidget parent;
    // With testing mode off the tool offers no options page and returns null, which is what the
    // drag test relies on when it looks for page 15.
    QVERIFY(!tool.createOptionsWidget(&parent));
    const QVariantMap map = tool.parameters();
    // Type 2 is the value used when nobody can choose one. The "as shipped" rows of the stroke
    // tests expect the same number.
    QCOMPARE(map.value("type").toInt(), 2);
    QCOMPARE(map.value("iteration").toInt(), 3);
    QCOMPARE(map.value("antialias").toBool(), true);
    QCOMPARE(map.value("method").toInt(), 0);
    QCOMPARE(map.value("opacity").toInt(), 100);
    // An empty stroke runs nothing.
    QVERIFY(tool.process(photo(20, 20), QRect(3, 3, 0, 5), map, 0, 100).isNull());
}

void TestBrushInpaint::testingModeOptions()
{
    // The switch is set before the tool and its page are made, so it is already on whichever of
    // the two reads it.
    setTestingMode(true);
    EditorBrushInpaint tool;
    QWidget parent;
    QWidget* page = tool.createOptionsWidget(&parent);
    QVERIFY(page);
    // The boxes are told apart by child order alone: the type box first, the iteration box second.
    // A new combo box on the page would break these lookups and the ones in the stroke tests.
    const QList<QComboBox*> boxes = page->findChildren<QComboBox*>();
    QCOMPARE(boxes.size(), 2);
    QComboBox* types = boxes.at(0);
    QComboBox* iterations = boxes.at(1);
    QCOMPARE(types->currentIndex(), 0);
    // The position in the list is not the type itself: entry 0 carries type 2, entry 1 type 1 and
    // entry 3 type 0. Code that picks a type has to search by item data.
    QCOMPARE(types->itemData(0).toInt(), 2);
    QCOMPARE(iterations->itemText(3), QStringLiteral("Iteration 15"));
    QCheckBox* antialias = page->findChild<QCheckBox*>();
    QVERIFY(antialias && antialias->isChecked());

    // The spy is attached after the page is filled, so signals sent while setting up are not
    // counted and the totals below start from zero.
    QSignalSpy changed(&tool, &EditorBrush::parameterChanged);
    types->setCurrentIndex(1);
    QCOMPARE(tool.inpaintType(), 1);
    QCOMPARE(changed.count(), 1);
    iterations->setCurrentIndex(2);
    // Entry 2 stands for 10 passes and entry 3 is labelled 15, so the tool must translate the
    // index and not store it.
    QCOMPARE(tool.iteration(), 10);
    QCOMPARE(changed.count(), 2);
    antialias->click();
    QVERIFY(!tool.antialias());
    QCOMPARE(changed.count(), 3);
    // The same value again changes nothing.
    tool.onAntialias(false);
    // Method 0 is already the current choice here, so this call must stay silent just like the
    // repeated antialias value.
    tool.onButtonClicked(0);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(tool.parameters().value("type").toInt(), 1);
    QCOMPARE(tool.parameters().value("iteration").toInt(), 10);

    // Exemplar shows its scale choices; a patch method hides them again.
    QCOMPARE(types->count(), 4);
    // The parent is never shown, so isVisible() would be false in either state. isHidden() tells
    // whether the panel itself was hidden.
    QVERIFY(tool.exemplarPanel() && tool.exemplarPanel()->isHidden());
    types->setCurrentIndex(3);
    QCOMPARE(tool.inpaintType(), 0);
    QVERIFY(!tool.exemplarPanel()->isHidden());
    const QList<QRadioButton*> scales = tool.exemplarPanel()->findChildren<QRadioButton*>();
    QCOMPARE(scales.size(), 4);
    QVERIFY(scales.at(0)->isChecked());
    QCOMPARE(scales.at(1)->text(), QStringLiteral("EX8"));
    // Switching the type has already sent signals, so the scale clicks are measured against this
    // fresh count.
    const int before = changed.count();
    scales.at(1)->click();
    QCOMPARE(changed.count(), before + 1);
    QCOMPARE(tool.parameters().value("method").toInt(), 1);
    // The parameters store the choice, not the scale: choice 1 is the button labelled EX8 and
    // turns into scale 8 only through scaleForChoice().
    QCOMPARE(EditorBrushInpaint::scaleForChoice(tool.parameters().value("method").toInt()), 8);
    // Clicking a radio button that is already checked leaves it checked, so nothing changes and no
    // signal may follow.
    scales.at(1)->click();
    QCOMPARE(changed.count(), before + 1);
    types->setCurrentIndex(0);
    QVERIFY(tool.exemplarPanel()->isHidden());
}

void TestBrushInpaint::scaleChoices_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("scale");
    QTest::newRow("auto") << 0 << 0;
    QTest::newRow("8") << 1 << 8;
    QTest::newRow("4") << 2 << 4;
    QTest::newRow("1") << 3 << 1;
    // Choices outside 1 to 3 fall back to 0, the same scale as "auto", so a bad stored number
    // cannot yield an unknown scale.
    QTest::newRow("outside") << 7 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TestBrushInpaint::scaleChoices()
{
    QFETCH(int, choice);
    QFETCH(int, scale);
    QCOMPARE(EditorBrushInpaint::scaleForChoice(choice), scale);
}

void TestBrushInpaint::storedValuesAreBounded_data()
{
    // NaN compares false with everything, so a plain range check lets it through. The rows use it
    // to show that the tool deals with it separately.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("result");
    QTest::newRow("as saved") << stored(2, 3, 0) << true;
    QTest::newRow("exemplar") << stored(0, 3, 3) << true;
    // A NaN for the passes or the method is tolerated and still gives a block, while a NaN for the
    // type, further down, gives none. The type decides whether the tool runs at all.
    QTest::newRow("no number") << stored(2, nan, nan) << true;
    // 1.0e12 does not fit in an int and would run practically for ever if taken literally. The row
    // passes when the call returns with a block.
    QTest::newRow("endless passes") << stored(1, 1.0e12, 2) << true;
    QTest::newRow("negative passes") << stored(3, -5, 3) << true;
    QTest::newRow("unknown method") << stored(9, 3, 0) << false;
    QTest::newRow("method not a number") << stored(nan, 3, 0) << false;
    QTest::newRow("nothing stored") << QVariantMap() << false;
}

// A saved action's parameters replayed: odd values neither crash nor run for ever.
void TestBrushInpaint::storedValuesAreBounded()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, result);
    EditorBrushInpaint tool;
    QImage source = photo(40, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The hole covers x 15 to 24 and y 11 to 20, which leaves intact picture on all four sides to
    // fill it from.
    const QRect hole(15, 11, 10, 10);
    // The painter is a temporary and ends with this statement, so the image is no longer being
    // painted on when the tool reads it.
    QPainter(&source).fillRect(hole, Qt::black);
    QImage mask(source.size(), QImage::Format_Alpha8);
    // A new QImage holds uninitialised memory. Without this fill, pixels outside the hole could
    // count as masked.
    mask.fill(0);
    QPainter(&mask).fillRect(hole, Qt::white);
    FilterWorkerController controller(2);
    tool.setMaskImage(&mask);
    tool.setController(&controller);
    const QImage block = tool.process(source, hole, parameters, 0, 100);
    // The mask and the controller are declared after the tool and so are destroyed before it.
    // Detaching them here, ahead of the first check that can return early, leaves the tool no
    // dangling pointers.
    tool.setMaskImage(nullptr);
    tool.setController(nullptr);
    QCOMPARE(!block.isNull(), result);
    if (result) {
        QCOMPARE(block.size(), hole.size());
        // Block pixel (5, 5) is picture pixel (20, 16), as the hole starts at (15, 11). An
        // unfilled black pixel would differ by 147 and miss the limit of 40 by far.
        QVERIFY(difference(block.pixel(5, 5), background(20, 16)) < 40);
    }
}

void TestBrushInpaint::dragOverABlobRemovesIt_data()
{
    QTest::addColumn<bool>("testing");
    QTest::newRow("as shipped") << false;
    QTest::newRow("testing mode") << true;
}

void TestBrushInpaint::dragOverABlobRemovesIt()
{
    QFETCH(bool, testing);
    setTestingMode(testing);
    const QImage picture = [] {
        QImage image = photo(240, 160);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 15, 10));
        // Centre (120, 80) and radius 4 put the blob in x 116 to 124 and y 76 to 84, the square
        // checked at the end. It is also the middle of the 240 by 160 picture, where the drag
        // starts.
        painter.drawEllipse(QPointF(120, 80), 4, 4);
        return image;
    }();
    BrushPageFixture brushes(picture);
    EditorArea* area = brushes.area;
    EditorBrushControlItem* item = brushes.item;
    EditorBrushPropertyDialog* dialog = brushes.dialog;
    // The number 15 that chooses the tool is also the key of its options page in the control
    // frame.
    QVERIFY(brushes.choose<EditorBrushInpaint>(15));
    // The method choices are shown only in testing mode.
    QWidget* options = dialog->controlFrame()->page(15);
    QCOMPARE(options != nullptr, testing);
    QCOMPARE(dialog->optionSeparatorFrame()->isVisible(), testing);
    if (options)
        QVERIFY(options->isVisible() && options->findChild<QComboBox*>());
    dialog->sizeSlider()->setValue(20);

    // QImage equality also compares formats, so both sides are brought to ARGB32. Otherwise a mere
    // change of format would look like a finished stroke.
    const QImage before = area->currentImage().convertToFormat(QImage::Format_ARGB32);
    QWidget* viewport = area->view()->viewport();
    // The point goes from item to scene to viewport coordinates, since mouse events are given in
    // viewport pixels while the blob is placed in picture pixels.
    const QPointF scenePoint = item->mapToScene(item->itemRect().center());
    const QPoint start = area->view()->mapFromScene(scenePoint);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= 4; ++i) {
        // The event is built by hand so that it reports the left button as held. The offsets are
        // (1,0), (0,1), (1,1) and (0,2), a small wiggle that stays on the blob.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(i % 2, i / 2), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(1, 2));
    QTRY_VERIFY_WITH_TIMEOUT(area->currentImage().convertToFormat(QImage::Format_ARGB32) != before, 20000);

    const QImage after = area->currentImage().convertToFormat(QImage::Format_ARGB32);
    // Where the blob was, the picture now looks like its surroundings.
    for (int y = 76; y <= 84; ++y)
        for (int x = 116; x <= 124; ++x)
            QVERIFY2(difference(after.pixel(x, y), background(x, y)) < 40,
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    // Two opposite corners, far from the stroke, must keep their exact pixels. The filled area
    // above is held only to a tolerance.
    QCOMPARE(after.pixel(2, 2), before.pixel(2, 2));
    QCOMPARE(after.pixel(237, 157), before.pixel(237, 157));
}

void TestBrushInpaint::overlappingStrokesRemoveADisc_data()
{
    QTest::addColumn<bool>("testing");
    QTest::addColumn<int>("type");
    // Without testing mode there is no box to choose from, so this row has to name the default
    // type 2. The other two rows select theirs.
    QTest::newRow("as shipped") << false << 2;
    QTest::newRow("patch match") << true << 1;
    QTest::newRow("patch match single") << true << 3;
}

// Three overlapping strokes, each healed as it ends, over a dark disc: nothing of the disc
// stays, not even along the edge where a later stroke partly covers an earlier one.
void TestBrushInpaint::overlappingStrokesRemoveADisc()
{
    QFETCH(bool, testing);
    QFETCH(int, type);
    setTestingMode(testing);
    const QPoint centre(150, 100);
    const int radius = 30;
    const QImage picture = [&] {
        QImage image(300, 200, QImage::Format_ARGB32);
        image.fill(qRgb(128, 128, 128));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(centre), radius, radius);
        return image;
    }();
    BrushPageFixture brushes(picture);
    EditorArea* area = brushes.area;
    EditorBrushControlItem* item = brushes.item;
    EditorBrushPropertyDialog* dialog = brushes.dialog;
    auto* tool = brushes.choose<EditorBrushInpaint>(15);
    QVERIFY(tool);
    if (testing) {
        QWidget* options = dialog->controlFrame()->page(15);
        QVERIFY(options);
        QComboBox* types = options->findChildren<QComboBox*>().value(0);
        QVERIFY(types);
        // findData() turns the type into its list position, as the two differ.
        types->setCurrentIndex(types->findData(type));
    }
    // Checked in both modes: it proves that the selection took effect, or that the default is
    // still the type the row names.
    QCOMPARE(tool->parameters().value("type").toInt(), type);

    // The tool has no hardness control, so its strokes are hard: of radius 20 here, 20 apart,
    // each covering half of the one before.
    dialog->sizeSlider()->setValue(qRound(20 * area->view()->zoom()));
    EditorBrushEngine* engine = item->engine();
    QSignalSpy applied(engine, &EditorBrushEngine::brushChanged);
    QImage before;
    for (int stroke = 0; stroke < 3; ++stroke) {
        // The rows are y = 80, 100 and 120. With radius 20 they cover y 60 to 140 together, which
        // takes in the disc from 70 to 130.
        const double y = centre.y() - 20 + 20 * stroke;
        // Taken anew for each stroke, so after the loop it holds the picture just before the third
        // one. The replay below needs exactly that state.
        before = area->currentImage().convertToFormat(QImage::Format_ARGB32);
        brushes.dragRow(y, centre.x() - radius - 12, centre.x() + radius + 12, 4);
        // Each result is awaited before the next drag, so the second and third strokes work on a
        // picture that is already healed.
        QTRY_VERIFY_WITH_TIMEOUT(area->currentImage().convertToFormat(QImage::Format_ARGB32) != before, 60000);
    }

    const QImage after = area->currentImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int count = 0;
    int darkest = 255;
    QPoint darkestAt;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y) {
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
            // This leaves out the corners of the square around the disc. (120, 70), for example,
            // lies 42.4 from the centre.
            if (std::hypot(x - centre.x(), y - centre.y()) > radius)
                continue;
            const int grey = qGray(after.pixel(x, y));
            sum += grey;
            ++count;
            if (grey < darkest) {
                darkest = grey;
                darkestAt = QPoint(x, y);
            }
        }
    }
    const double mean = sum / count;
    QVERIFY2(std::abs(mean - 128) <= 8, qPrintable(QString::number(mean)));
    // The mean alone could hide a thin dark rim: 100 black pixels among some 2,820 lower it by
    // about 4.5, well within the 8 allowed. The darkest pixel catches that.
    QVERIFY2(darkest >= 64, qPrintable(QStringLiteral("%1 at %2,%3").arg(darkest).arg(darkestAt.x()).arg(darkestAt.y())));
    // Away from the strokes the photo is untouched.
    QCOMPARE(after.pixel(5, 5), picture.pixel(5, 5));
    QCOMPARE(after.pixel(150, 190), picture.pixel(150, 190));

    // The last stroke's history step replays to the same pixels on the picture it was painted on.
    QCOMPARE(applied.count(), 3);
    const QVariantMap state = applied.last().at(1).toMap();
    // Overlapping strokes are kept together, so the state sent with the third one lists all three.
    QCOMPARE(state.value("brushStrokeList").toList().size(), 3);
    QSignalSpy restored(engine, &EditorBrushEngine::restored);
    engine->restore(before, state);
    // The signal may already have come during restore(). Waiting for another one would then run
    // into the timeout, so the count is looked at first.
    QVERIFY(restored.count() == 1 || restored.wait(60000));
    const QImage replayed = restored.first().at(0).value<QImage>().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(replayed, after);

    // A stroke away from them is healed alone: the filled disc stays as it was.
    brushes.dragRow(180, 40, 80, 4);
    // This stroke at y = 180 reaches up to about 160, while the earlier ones end near 140. It
    // touches none of them, so its state lists one stroke, not four.
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 4, 60000);
    QCOMPARE(applied.last().at(1).toMap().value("brushStrokeList").toList().size(), 1);
    const QImage last = area->currentImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(last.copy(100, 50, 100, 100), after.copy(100, 50, 100, 100));
}

void TestBrushInpaint::strokeAlongALineLeavesNoneOfIt_data()
{
    QTest::addColumn<bool>("testing");
    QTest::addColumn<int>("type");
    QTest::newRow("as shipped") << false << 2;
    QTest::newRow("patch match") << true << 1;
    QTest::newRow("patch match single") << true << 3;
}

// One stroke along part of a dark line: the line runs on past both round ends of the stroke,
// yet inside the brushed area nothing of it is left, up to those ends.
void TestBrushInpaint::strokeAlongALineLeavesNoneOfIt()
{
    QFETCH(bool, testing);
    QFETCH(int, type);
    setTestingMode(testing);
    const int lineY = 100;
    const QImage picture = [&] {
        QImage image(300, 200, QImage::Format_ARGB32);
        image.fill(qRgb(128, 128, 128));
        QPainter painter(&image);
        // The line fills y 98 to 101 and x 10 to 289. The stroke runs from 100 to 200 with radius
        // 20, so its round ends lie at about 80 and 220 with line left over on both sides.
        painter.fillRect(QRect(10, lineY - 2, 280, 4), Qt::black);
        return image;
    }();
    BrushPageFixture brushes(picture);
    EditorArea* area = brushes.area;
    EditorBrushPropertyDialog* dialog = brushes.dialog;
    QVERIFY(brushes.choose<EditorBrushInpaint>(15));
    if (testing) {
        QComboBox* types = dialog->controlFrame()->page(15)->findChildren<QComboBox*>().value(0);
        QVERIFY(types);
        types->setCurrentIndex(types->findData(type));
    }
    const int radius = 20;
    dialog->sizeSlider()->setValue(qRound(radius * area->view()->zoom()));
    const int x0 = 100, x1 = 200;
    brushes.dragRow(lineY, x0, x1, 4);
    QTRY_VERIFY_WITH_TIMEOUT(brushes.image() != picture, 60000);

    const QImage after = brushes.image();
    // Every pixel the brush covered, a pixel short of its edge, which the brush draws soft.
    int darkest = 255;
    QPoint darkestAt;
    for (int y = lineY - radius; y <= lineY + radius; ++y) {
        for (int x = x0 - radius; x <= x1 + radius; ++x) {
            // Clamping x finds the nearest point of the stroke's axis, so the distance test
            // describes a bar with round ends. (81, 100) is 19 from (100, 100) and is checked;
            // (80, 100) is 20 away and is skipped.
            const int along = std::clamp(x, x0, x1);
            if (std::hypot(x - along, y - lineY) > radius - 1)
                continue;
            const int grey = qGray(after.pixel(x, y));
            if (grey < darkest) {
                darkest = grey;
                darkestAt = QPoint(x, y);
            }
        }
    }
    // The banded method's patch search still carries the line some twenty pixels on into the
    // hole from where it enters; the others fill the hole from the flat grey around it.
    if (type == 2)
        QEXPECT_FAIL("as shipped", "the banded patch search continues the line into the hole", Continue);
    // In the row marked as an expected failure, a pass would be reported as a failure too, so the
    // mark must go once the method fills the hole. Continue lets the checks below run either way.
    QVERIFY2(darkest >= 80, qPrintable(QStringLiteral("%1 at %2,%3").arg(darkest).arg(darkestAt.x()).arg(darkestAt.y())));
    // The line outside the stroke stays.
    QCOMPARE(after.pixel(40, lineY), picture.pixel(40, lineY));
    // Both samples lie 40 pixels beyond the stroke's ends, one on each side.
    QCOMPARE(after.pixel(260, lineY), picture.pixel(260, lineY));
}

QTEST_MAIN(TestBrushInpaint)
#include "tst_brushinpaint.moc"
