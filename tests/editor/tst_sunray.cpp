/*
 * Exercises the background mask behind the sunray page at three depths: the static helpers on
 * hand-built score arrays, the worker called directly, and the property page inside an editor.
 * Without a model file the worker returns the photo itself; tests that need a mask first write a
 * tiny generated model into a resource folder that must stay alive while the page or worker runs.
 * Page tests share one order: open, wait for the first result, let the page settle, then touch a
 * control and wait again. Skipping a wait would let the opening run mix with the run under test.
 */
#include "PropertyPageSupport.h"
#include "TinyModels.h"

#include "common/pickers/CoColorButton.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/lines/EditorPropertySunray.h"
#include "editor/lines/FilterSunrayWorker.h"
#include "editor/pagebase/EditorPointSelectItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

#include <cmath>

#include <limits>
#include <vector>

namespace {

// Scores for width x height pixels, every class at `fill`, with the given class raised.
std::vector<float> scoresWith(int width, int height, float fill)
{
    // The casts to size_t come before the products, so the count is computed in the wide type and
    // not in int.
    return std::vector<float>(size_t(width) * size_t(height) * FilterSunrayWorker::ClassCount, fill);
}

float* scoreAt(std::vector<float>& scores, int width, int x, int y)
{
    // Scores lie row by row with all classes of a pixel side by side. In a 2-wide grid pixel (1,
    // 1) is cell 1 * 2 + 1 = 3 and starts at 3 * ClassCount. The pointer reaches into the vector,
    // so it holds only until the vector is resized.
    return scores.data() + (size_t(y) * size_t(width) + size_t(x)) * FilterSunrayWorker::ClassCount;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and pairs each slot with the one
// of the same name ending in _data, running it once per row.
class TestSunray : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once, before any test. If a check fails in here Qt Test runs none of the test
        // functions, so a resource bundle that is absent from the build folder shows up as this
        // one failure.
        ActionProperty::registerMetaType();
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    }
    // init and cleanup surround every data row, and cleanup also runs after a failed one. The page
    // layout therefore sees the same 1920 x 1080 screen on any machine, and the size does not
    // carry over.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void maskClasses_data();
    void maskClasses();
    void maskStretchesToTheSource();
    void maskStretchPicksTheCellAtEachCentre_data();
    void maskStretchPicksTheCellAtEachCentre();
    void modelInputOrder();
    void missingModelKeepsThePhoto();

    void pageOpens();
    void pageLoadsStoredAction_data();
    void pageLoadsStoredAction();
    void controlsMarkModified();
    void resetDrawsNewSeed();
    void pageApplies();

    void modelMasksTheBackground();
    void modelShapesChecked_data();
    void modelShapesChecked();
    void failedRunLeavesThePhoto();

private:
    // Class 0 follows the blue input, class 1 the red one, the other nineteen score -1.
    static QStringList segmentationModel(const QString& shape = QStringLiteral("1,4,4,3"), int classes = 21)
    {
        // The shape reads batch, height, width, channels. The weights are one row of three per
        // class, over inputs in blue, green, red order: a pure blue pixel enters as (1, -1, -1)
        // and scores 1 for class 0 and -1 for class 1, a pure red one the reverse.
        return {"conv", "--input-shape", shape, "--output-channels", QString::number(classes),
                "--weights", "1,0,0,0,0,1", "--bias", "0,0", "--bias-rest", "-1"};
    }
};

// The rows pin down one rule: a pixel is background only if class 0 has the highest score and that
// score is above 0. Zero itself is not enough, as the first row shows.
void TestSunray::maskClasses_data()
{
    QTest::addColumn<QVector<float>>("scores");
    QTest::addColumn<bool>("background");
    QVector<float> none(FilterSunrayWorker::ClassCount, 0.0f);
    QTest::newRow("all scores 0 stay black") << none << false;
    QVector<float> negative(FilterSunrayWorker::ClassCount, -3.0f);
    // Class 0 is the highest here, yet -1 is still below 0, so choosing by the highest score alone
    // would wrongly give white.
    negative[0] = -1.0f;
    QTest::newRow("all scores below 0 stay black") << negative << false;
    QVector<float> background = none;
    background[0] = 0.5f;
    QTest::newRow("class 0 highest is white") << background << true;
    QVector<float> person = background;
    person[15] = 0.7f;
    QTest::newRow("another class highest is black") << person << false;
    QVector<float> tie = background;
    // Class 7 equals class 0 at 0.5. A later class has to be strictly higher to win, so the pixel
    // stays background.
    tie[7] = 0.5f;
    QTest::newRow("a tie keeps the lower class") << tie << true;
}

void TestSunray::maskClasses()
{
    QFETCH(QVector<float>, scores);
    QFETCH(bool, background);
    // Only the first of the two pixels gets the row's scores. The second keeps all zeros and must
    // come out black, which shows that one pixel's classes do not leak into the next.
    std::vector<float> all = scoresWith(2, 1, 0.0f);
    std::copy(scores.begin(), scores.end(), scoreAt(all, 2, 0, 0));
    const QImage mask = FilterSunrayWorker::backgroundMask(all.data(), 2, 1, QSize(2, 1));
    QCOMPARE(mask.format(), QImage::Format_ARGB32);
    // Both outcomes are fully opaque; the mask is carried by the colour, not by the alpha.
    QCOMPARE(mask.pixel(0, 0), background ? 0xffffffffu : 0xff000000u);
    QCOMPARE(mask.pixel(1, 0), 0xff000000u);
}

void TestSunray::maskStretchesToTheSource()
{
    // A 2 x 2 mask, background on the left column, stretched to a 7 x 3 source.
    std::vector<float> scores = scoresWith(2, 2, 0.0f);
    scoreAt(scores, 2, 0, 0)[0] = 1.0f;
    scoreAt(scores, 2, 0, 1)[0] = 1.0f;
    // The right column turns black in two ways: class 3 wins in the upper cell, while the lower
    // cell has no score above 0 at all.
    scoreAt(scores, 2, 1, 0)[3] = 1.0f;
    const QImage mask = FilterSunrayWorker::backgroundMask(scores.data(), 2, 2, QSize(7, 3));
    QCOMPARE(mask.size(), QSize(7, 3));
    for (int y = 0; y < 3; ++y) {
        // Only the outer columns are checked here. They lie well inside their cells, at (0 + 0.5)
        // * 2 / 7 = 0.14 and (6 + 0.5) * 2 / 7 = 1.86; the exact border is left to the next test.
        QCOMPARE(mask.pixel(0, y), 0xffffffffu);
        QCOMPARE(mask.pixel(6, y), 0xff000000u);
    }
    // Absent scores give a null image, which a caller can tell from a valid mask that is black all
    // over.
    QVERIFY(FilterSunrayWorker::backgroundMask(nullptr, 2, 2, QSize(7, 3)).isNull());
}

// The sizes are chosen so that picking by pixel centre differs from picking by pixel corner. Going
// from 5 to 7 columns, pixel 1 has its centre at 1.5 * 5 / 7 = 1.07, cell 1, but its corner at
// 0.71, cell 0. Going down from 9 to 4, pixel 0 takes cell 1, since 0.5 * 9 / 4 = 1.125.
void TestSunray::maskStretchPicksTheCellAtEachCentre_data()
{
    QTest::addColumn<QSize>("cells");
    QTest::addColumn<QSize>("target");
    QTest::newRow("up") << QSize(5, 3) << QSize(7, 11);
    QTest::newRow("model to photo") << QSize(257, 257) << QSize(1201, 803);
    QTest::newRow("down") << QSize(9, 6) << QSize(4, 5);
    // The single pixel takes the middle: 0.5 * 3 = 1.5 and 0.5 * 2 = 1 lead to cell (1, 1), not to
    // (0, 0).
    QTest::newRow("one pixel") << QSize(3, 2) << QSize(1, 1);
}

void TestSunray::maskStretchPicksTheCellAtEachCentre()
{
    // Cells whose classes change every column and every third row, so a pick of a neighbouring
    // cell shows.
    QFETCH(QSize, cells);
    QFETCH(QSize, target);
    std::vector<float> scores = scoresWith(cells.width(), cells.height(), 0.0f);
    // An odd sum gets class 0 and turns white, an even one gets class 4 and turns black. Cell (0,
    // 0) is black, (1, 0) is white, and (0, 3) is white because 3 / 3 adds one.
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x)
            scoreAt(scores, cells.width(), x, y)[(x + y / 3) % 2 ? 0 : 4] = 1.0f;
    // With the target equal to the cell grid nothing is stretched, so this mask serves as the
    // reference from which the stretched one is looked up.
    const QImage small = FilterSunrayWorker::backgroundMask(scores.data(), cells.width(), cells.height(), cells);
    const QImage stretched = FilterSunrayWorker::backgroundMask(scores.data(), cells.width(), cells.height(), target);
    QCOMPARE(stretched.format(), QImage::Format_ARGB32);
    QCOMPARE(stretched.size(), target);
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            // The centre of the last pixel is still below the target width, so cx and cy stay
            // inside the grid. For 1201 pixels over 257 cells, pixel 1200 gives 1200.5 * 257 /
            // 1201 = 256.9, cell 256.
            const int cx = int(std::floor((x + 0.5) * cells.width() / target.width()));
            const int cy = int(std::floor((y + 0.5) * cells.height() / target.height()));
            if (stretched.pixel(x, y) != small.pixel(cx, cy))
                QFAIL(qPrintable(QString("pixel %1,%2 is not cell %3,%4").arg(x).arg(y).arg(cx).arg(cy)));
        }
}

void TestSunray::modelInputOrder()
{
    // All colours are opaque, so the premultiplied format stores them unchanged and the expected
    // numbers follow straight from the RGB values.
    QImage source(4, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgb(255, 0, 0));
    source.setPixel(3, 1, qRgb(0, 128, 255));
    // Squeezed to 2 x 1: the nearest pixels are (0, 0) and (2, 0), red.
    std::vector<float> input = FilterSunrayWorker::modelInput(source, 2, 1);
    // Three values per pixel, without alpha: 2 * 1 * 3 = 6.
    QCOMPARE(input.size(), size_t(6));
    // Memory order of the format: blue, green, red.
    QCOMPARE(input[0], -1.0f);
    QCOMPARE(input[1], -1.0f);
    // A byte v becomes (v - 127.5) / 127.5, which puts 0 at -1 and 255 at 1.
    QCOMPARE(input[2], 1.0f);
    input = FilterSunrayWorker::modelInput(source, 4, 2);
    QCOMPARE(input.size(), size_t(24));
    // Pixel (3, 1) of the 4-wide picture is number 7, so its values start at index 21 and are the
    // last three of the 24. A mistake in the row order would read a red pixel here.
    const float* last = input.data() + (1 * 4 + 3) * 3;
    QCOMPARE(last[0], 1.0f);
    QCOMPARE(last[1], (128 - 127.5f) / 127.5f);
    QCOMPARE(last[2], -1.0f);
    // A null picture yields no values at all, not a buffer of zeros that a model would accept.
    QVERIFY(FilterSunrayWorker::modelInput(QImage(), 2, 2).empty());
}

void TestSunray::missingModelKeepsThePhoto()
{
    // Guards the premise. If a model file were present in the resources, the photo would be masked
    // and the comparison below would test something else.
    QVERIFY(!QFile::exists(toResourceUrl(QString::fromLatin1(FilterSunrayWorker::ModelPath))));
    const QImage photo = filledPhoto(QSize(9, 5), qRgb(10, 200, 30));
    FilterSunrayWorker worker;
    QVERIFY(!worker.isPlaceholder());
    // The comparison covers size and pixels, so the fallback may not rescale or recolour the
    // photo.
    const QImage result = worker.process(photo, {{"pointparameters", QVariantMap{{"centerpos", QPointF(0.1, 0.1)}}}}, 0, 100);
    QCOMPARE(result, photo);
}

void TestSunray::pageOpens()
{
    const QImage photo = filledPhoto(QSize(40, 30), qRgb(200, 100, 50));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySunray>(editor, "Sunray");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->actionName(), QStringLiteral("Sunray"));
    // The expected start values and limits come from the page's own table, so this checks that the
    // boxes were built from it, not the numbers themselves.
    for (const EditorPropertySunray::SliderSetup& setup : EditorPropertySunray::sliderSetups()) {
        CoSliderBox* box = page->sliderBox(setup.key);
        QVERIFY(box);
        QCOMPARE(box->value(), setup.initial);
        QCOMPARE(box->minimum(), setup.minimum);
        QCOMPARE(box->maximum(), setup.maximum);
        QVERIFY(box->hasTracking());
    }
    QCOMPARE(page->colorButton()->color(), QColor(Qt::white));
    QVERIFY(page->pointItem()->scene());
    QVERIFY(!page->isModified());
    // The reset button follows the modified flag: it is off for as long as the page is at its
    // defaults.
    QVERIFY(page->resetButton() && !page->resetButton()->isEnabled());
    QVERIFY(page->findChild<QFrame*>("separator"));
    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/sunrays"));
    // The list has to be in alphabetical order, since a QVariantMap returns its keys sorted. A new
    // parameter must be added at its sorted place.
    QCOMPARE(property.parameters().keys(),
             (QStringList{"angle", "arc", "aspectratio", "brightness", "color", "complexity", "curve", "detail",
                          "padding", "pointparameters", "random", "scale", "seed", "size"}));
    // The colour is stored as an unsigned ARGB number; opaque white fills all 32 bits.
    QCOMPARE(property.value("color").toUInt(), 0xffffffffu);
    // The centre sits one level deeper, in a map of its own under pointparameters.
    QCOMPARE(property.value("pointparameters").toMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    // Without its model the worker hands the photo back, and the page shows that.
    QCOMPARE(page->resultImage().size(), photo.size());
    // Leaving the page must take the point handle out of the scene and drop the result.
    page->deactivate();
    QVERIFY(!page->pointItem()->scene());
    QVERIFY(page->resultImage().isNull());
}

// Each row gives the stored parameters, whether the page should then count as modified, and the
// seed it should hold.
void TestSunray::pageLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("seed");
    // These are the default values with a seed of their own. The page stays unmodified, so neither
    // a differing seed nor an absent centre counts as a change.
    QTest::newRow("seed only keeps the seed, not modified") << QVariantMap{{"seed", 1234},
                                                               {"brightness", 0}, {"scale", 100}, {"angle", 0},
                                                               {"aspectratio", 100}, {"size", 100},
                                                               {"complexity", 20}, {"detail", 100}, {"arc", 0},
                                                               {"padding", 50}, {"curve", 0}, {"random", 500},
                                                               {"color", 0xffffffffu}}
                                                            << false << 1234;
    // The keys left out are ones whose default is 0, so they read as the default, and the moved
    // centre is the only thing that makes the page modified.
    QTest::newRow("a moved centre is modified")
        << QVariantMap{{"seed", 77}, {"scale", 100}, {"aspectratio", 100}, {"size", 100}, {"complexity", 20},
                       {"detail", 100}, {"padding", 50}, {"random", 500}, {"color", 0xffffffffu},
                       {"pointparameters", QVariantMap{{"centerpos", QPointF(0.25, 0.5)}}}}
        << true << 77;
    // Reading 0 for an absent key differs from the default wherever that is not 0, as with scale
    // at 100, so a seed alone already gives a modified page.
    QTest::newRow("missing keys read 0 and black")
        << QVariantMap{{"seed", 5}} << true << 5;
    // A negative seed becomes 0. 1e300 fits no integer type, and NaN fails every comparison, so an
    // ordinary range test with < and > would let it through.
    QTest::newRow("junk is held in range")
        << QVariantMap{{"seed", -9.0}, {"scale", 1e300}, {"angle", std::numeric_limits<double>::quiet_NaN()},
                       {"color", "junk"}}
        << true << 0;
}

void TestSunray::pageLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, modified);
    QFETCH(int, seed);
    const QImage photo = filledPhoto(QSize(30, 20), qRgb(20, 40, 60));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySunray>(editor, "Sunray", ActionProperty("Sunray", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->seed(), seed);
    QCOMPARE(page->isModified(), modified);
    QCOMPARE(page->resetButton()->isEnabled(), modified);
    for (const EditorPropertySunray::SliderSetup& setup : EditorPropertySunray::sliderSetups()) {
        const double v = page->sliderBox(setup.key)->value();
        QVERIFY(v >= setup.minimum && v <= setup.maximum);
        // Only values inside the range must come back exactly. 1e300 and NaN both fail this
        // condition and are held to the range check above alone.
        if (stored.contains(setup.key) && stored.value(setup.key).toDouble() >= setup.minimum &&
            stored.value(setup.key).toDouble() <= setup.maximum)
            QCOMPARE(v, stored.value(setup.key).toDouble());
    }
    // A stored but unreadable colour is not checked for its value; black is expected just where
    // the key is absent.
    if (!stored.contains("color"))
        QCOMPARE(page->colorButton()->color(), QColor(Qt::black));
    if (stored.contains("pointparameters"))
        QCOMPARE(page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF(),
                 QPointF(0.25, 0.5));
    page->deactivate();
}

void TestSunray::controlsMarkModified()
{
    const QImage photo = filledPhoto(QSize(30, 20), qRgb(20, 40, 60));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySunray>(editor, "Sunray");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!page->isModified());
    // Attached after the opening run has settled, so each request counted from here on belongs to
    // the slider.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->sliderBox("complexity")->setValue(70);
    // Checked without waiting: the flag and the reset button change within setValue, while the
    // request may follow later.
    QVERIFY(page->isModified());
    QVERIFY(page->resetButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // One slider move may lead to more than one request, so the last one is the one that must
    // carry the new value.
    QCOMPARE(sentAt(requests, requests.count() - 1).value("complexity").toDouble(), 70.0);
    // The mask depends on the photo alone.
    QCOMPARE(page->resultImage().size(), photo.size());
    page->deactivate();
}

void TestSunray::resetDrawsNewSeed()
{
    const QImage photo = filledPhoto(QSize(30, 20), qRgb(20, 40, 60));
    PageEditor editor(photo);
    // Seed, brightness and colour all start away from what a reset gives, so each of them shows
    // whether the click reached it.
    auto page = openShownPage<EditorPropertySunray>(
        editor, "Sunray", ActionProperty("Sunray", {{"seed", 3}, {"brightness", 40}, {"color", 0xff102030u}}));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->seed(), 3);
    QCOMPARE(page->colorButton()->color(), QColor(0x10, 0x20, 0x30));
    QVERIFY(page->resetButton()->isEnabled());
    page->resetButton()->click();
    // Reset replaces the seed as well, yet the page counts as unmodified right after, because the
    // seed plays no part in that flag.
    QVERIFY(page->seed() != 3);
    QVERIFY(!page->isModified());
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->sliderBox("brightness")->value(), 0.0);
    QCOMPARE(page->colorButton()->color(), QColor(Qt::white));
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestSunray::pageApplies()
{
    const QImage photo = filledPhoto(QSize(30, 20), qRgb(20, 40, 60));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySunray>(editor, "Sunray");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->sliderBox("arc")->setValue(30);
    // The page takes the slider value into its last property with a delay, hence the wait before
    // Apply is tried.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("arc").toDouble(), 30.0, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // Without the background model the page says so, and Apply leaves the photo alone.
    HistoryManager* history = editor.area->historyManager();
    QVERIFY(page->modelNote() && !page->modelNote()->isHidden());
    QVERIFY(page->applyButton()->isHidden());
    // click() works on a hidden button as long as it is enabled, so this reaches the handler
    // itself and shows that hiding is not the only barrier.
    page->applyButton()->click();
    // Nothing signals that a step was not recorded, so a short fixed wait gives a wrong one the
    // time to appear.
    QTest::qWait(50);
    // The one entry is the opened photo, so the first applied step will be entry 1.
    QCOMPARE(history->count(), 1);
    // With it, Apply records the step.
    TinyModels::ResourceFolder resources;
    // An empty return means the model was written. The page stays open meanwhile, so the model
    // file has to be looked for when Apply is pressed and not just on opening.
    QVERIFY2(resources.model(TinyModels::SegmentationModel, segmentationModel()).isEmpty(), "model not written");
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Sunray"));
    // The ray settings travel in the action unchanged.
    QCOMPARE(recorded.value("arc").toDouble(), 30.0);
    // The seed must be the page's own, or replaying the action would draw other rays than the ones
    // set up.
    QCOMPARE(recorded.value("seed").toInt(), page->seed());
}

void TestSunray::modelMasksTheBackground()
{
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::SegmentationModel, segmentationModel()).isEmpty(), "model not written");
    // Left half blue, right half red. The 4 x 4 model grid gives each cell 10 photo columns, so
    // the colour border at 20 falls exactly between cells 1 and 2 and the mask can be compared
    // without tolerance.
    QImage photo = filledPhoto(QSize(40, 20), qRgb(255, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            photo.setPixel(x, y, qRgb(0, 0, 255));
    // A failing QCOMPARE returns only from this lambda, not from the test around it.
    auto checkMask = [](const QImage& mask) {
        QCOMPARE(mask.size(), QSize(40, 20));
        QCOMPARE(mask.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(mask.pixel(x, y), x < 20 ? 0xffffffffu : 0xff000000u);
    };
    checkMask(FilterSunrayWorker::segmentationMask(photo));
    // Stops here when the worker's own mask is already wrong, as the page could then only fail for
    // the same reason.
    if (QTest::currentTestFailed())
        return;

    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySunray>(editor, "Sunray");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    checkMask(page->resultImage());
    // The comparison view must show the very picture the page holds.
    QCOMPARE(editor.area->compareItem()->result(), page->resultImage());
    // The rays ride along: moving a slider marks the page and gives the same mask.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->sliderBox("brightness")->setValue(30);
    QVERIFY(page->isModified());
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    checkMask(page->resultImage());
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    QCOMPARE(history->actionList(false).at(1).name(), QStringLiteral("Sunray"));
    // The editor may keep its picture in another format, and checkMask insists on ARGB32.
    checkMask(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32));
}

// Each row breaks one thing about an otherwise usable model, either its shape or type or the bytes
// of its file.
void TestSunray::modelShapesChecked_data()
{
    QTest::addColumn<QStringList>("model");
    QTest::addColumn<QString>("damage");
    // The inner parentheses make the extra arguments go into the list; without them each would be
    // taken as the next data column.
    QTest::newRow("uint8 input") << (segmentationModel() << "--input-type" << "uint8") << QString();
    QTest::newRow("four input channels") << segmentationModel("1,4,4,4") << QString();
    QTest::newRow("twenty classes") << segmentationModel("1,4,4,3", 20) << QString();
    QTest::newRow("two in a batch") << segmentationModel("2,4,4,3") << QString();
    // One row past the limit, with a width of 1 to keep the input small.
    QTest::newRow("height above 4096") << segmentationModel("1,4097,1,3") << QString();
    QTest::newRow("truncated") << segmentationModel() << "truncate";
    QTest::newRow("empty file") << segmentationModel() << "empty";
}

void TestSunray::modelShapesChecked()
{
    QFETCH(QStringList, model);
    QFETCH(QString, damage);
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::SegmentationModel, model).isEmpty(), "model not written");
    QFile file(resources.file(TinyModels::SegmentationModel));
    if (!damage.isEmpty()) {
        // ReadWrite keeps the content, which WriteOnly would drop; resize then cuts it to two
        // thirds, so that 900 bytes become 600.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(damage == "empty" ? 0 : file.size() * 2 / 3));
        file.close();
    }
    // An all-blue photo would turn white under a sound model, so the null image can come only from
    // the model being refused.
    QVERIFY(FilterSunrayWorker::segmentationMask(filledPhoto(QSize(12, 8), qRgb(0, 0, 255))).isNull());
}

void TestSunray::failedRunLeavesThePhoto()
{
    TinyModels::ResourceFolder resources;
    // The file exists and loads as a model but has 20 classes, so this takes another path than the
    // absent file, where the photo is handed back.
    QVERIFY2(resources.model(TinyModels::SegmentationModel, segmentationModel("1,4,4,3", 20)).isEmpty(),
             "model not written");
    const QImage photo = filledPhoto(QSize(30, 20), qRgb(20, 40, 60));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySunray>(editor, "Sunray");
    QSignalSpy finished(page->processor(), &FilterProcessor::processFinished);
    // Waits for the end of the run and not for a result, since the result stays null when the run
    // fails.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QVERIFY(page->resultImage().isNull());
    QVERIFY(editor.area->compareItem()->result().isNull() || editor.area->compareItem()->result() == photo);
    page->applyButton()->click();
    // Apply starts a run of its own, which has to end before the history can be judged.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, 10000);
    QVERIFY(pageSettled(page.get()));
    // Delivers events still queued by that run, so a step recorded late would show in the count
    // below.
    QCoreApplication::processEvents();
    QCOMPARE(editor.area->historyManager()->count(), 1);
    QCOMPARE(editor.area->currentImage(), photo);
}

QTEST_MAIN(TestSunray)

#include "tst_sunray.moc"
