/*
 * Exercises add noise and despeckle on three paths: the worker called directly, the property page
 * with its preview, and a replay of the recorded step by name through the macro table. A parameter
 * map links them; the page builds it from its controls or loads its controls from a stored one.
 * Previews come back asynchronously, so page tests wait for a result and let the page settle
 * before they act on a finished state. Noise is judged by bounds, while despeckle gives repeatable
 * pictures that can be compared exactly.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/color/EditorPropertyDespeckle.h"
#include "editor/color/FilterDespeckleWorker.h"
#include "editor/color/EditorPropertyNoise.h"
#include "editor/color/FilterNoiseWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The fill is premultiplied to suit the format: level 100 at alpha 128 is stored as 50, and alpha
// 0 stores 0 in all channels.
QImage greyImage(int v, QSize size = QSize(32, 24), int alpha = 255)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qPremultiply(qRgba(v, v, v, alpha)));
    return image;
}

// The largest channel change anywhere, and whether any pixel changed at all.
int largestStep(const QImage& a, const QImage& b)
{
    // Reads b at the coordinates of a, so b must be at least as large. Alpha is not compared: 0
    // means equal colours, not equal pictures.
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

bool greyEverywhere(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

// Finds the worker by the action name a recorded step carries. Callers check the result for null
// and for a placeholder before they replay the step.
FilterWorker* macroWorker(const QString& name)
{
    return MACRO::MacroFilterContainer::instance()->workers()->worker(name);
}

} // namespace

// init and cleanup run around each test, and cleanup also runs after a failed one, so a screen
// size override does not reach the next test. Page tests declare the editor before the page, so
// the handle to the page goes out of scope first.
class TestNoiseFilters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The pages' texts in English, as a user sees them.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        // Comes after setLanguageBase, which names the folder the texts are under; the button
        // texts compared in noisePageControls depend on both calls.
        CoLanguage::loadLanguage("en");
    }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void noiseStepsStayInBounds_data();
    void noiseStepsStayInBounds();
    void noiseImpulseIsBlackWhiteOrKept();
    void noiseKeepsTransparentPixels_data();
    void noiseKeepsTransparentPixels();
    void noiseBadParameters_data();
    void noiseBadParameters();
    void noisePageControls();
    void noisePagePreviewAddsNoise();
    void noisePageLoadsStoredStep_data();
    void noisePageLoadsStoredStep();
    void noisePageApplyUndoAndReplay();

    void despeckleMedian_data();
    void despeckleMedian();
    void despeckleLevelsExcludingAllKeepThePicture_data();
    void despeckleLevelsExcludingAllKeepThePicture();
    void despeckleBadParameters_data();
    void despeckleBadParameters();
    void despecklePageControls_data();
    void despecklePageControls();
    void despecklePageClearsSpecksOnWhite();
    void despecklePageLoadsStoredStep_data();
    void despecklePageLoadsStoredStep();
    void despecklePageCancelRestoresControls();
    void despecklePageCancelBeforeAnyRunCloses();
    void despecklePageApplyUndoAndReplay();
};

// ---- add noise ----

void TestNoiseFilters::noiseStepsStayInBounds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<int>("bound");
    // Uniform: |w| <= A * 3.984375 / 2 with A = amount / 4; truncation takes a falling level
    // one lower (128 - 4.98 gives 123).
    QTest::newRow("uniform 10 mono") << 0 << 10 << true << 5;
    QTest::newRow("uniform 10 colour") << 0 << 10 << false << 5;
    // A = 25 allows at most 49.8; 128 - 49.8 = 78.2 is cut to 78, a step of 50.
    QTest::newRow("uniform 100 colour") << 0 << 100 << false << 50;
    // A = 100 would reach 199, but from 128 the way down to 0 is 128 levels and the way up to 255
    // is 127. The same limit serves the Gaussian row, whose noise has no bound of its own.
    QTest::newRow("uniform 400 mono") << 0 << 400 << true << 128;
    QTest::newRow("gaussian 100 mono") << 1 << 100 << true << 128;
}

void TestNoiseFilters::noiseStepsStayInBounds()
{
    QFETCH(int, type);
    QFETCH(int, amount);
    QFETCH(bool, mono);
    QFETCH(int, bound);
    FilterNoiseWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage source = greyImage(128, QSize(64, 48));
    const QImage out = runWorker(worker, 3, source, {{"type", type}, {"amount", double(amount)}, {"mono", mono}});
    QCOMPARE(out.size(), source.size());
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    const int step = largestStep(out, source);
    // A worker that merely returned its source would pass the upper bound, so a change is demanded
    // first.
    QVERIFY2(step > 0, "no pixel changed");
    QVERIFY2(step <= bound, qPrintable(QString::number(step)));
    // One value for the three channels keeps a grey picture grey; per channel it does not.
    QCOMPARE(greyEverywhere(out), mono);
}

void TestNoiseFilters::noiseImpulseIsBlackWhiteOrKept()
{
    FilterNoiseWorker worker;
    QImage source = greyImage(100, QSize(64, 48));
    // The lower half is half transparent: white there is limited to the alpha.
    for (int y = 24; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel(x, y, qPremultiply(qRgba(100, 100, 100, 128)));
    // The check needs mono: with separate draws per channel, a pixel could mix black, white and
    // kept channels and match none of the three cases.
    const QImage out = runWorker(worker, 3, source, {{"type", 2}, {"amount", 400.0}, {"mono", true}});
    int black = 0, white = 0, kept = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = out.pixel(x, y), s = source.pixel(x, y);
            // Colours are stored premultiplied, so white at alpha 128 is 128 in each channel and
            // the untouched grey there is 50.
            const int alpha = qAlpha(s);
            QCOMPARE(qAlpha(p), alpha);
            if (p == s)
                ++kept;
            else if (p == qRgba(0, 0, 0, alpha))
                ++black;
            else if (p == qRgba(alpha, alpha, alpha, alpha))
                ++white;
            else
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(p, 8, 16)));
        }
    // p = 100 * 0.005 * 0.5 = 0.25 at each end.
    QVERIFY(black > 0 && white > 0 && kept > 0);
}

void TestNoiseFilters::noiseKeepsTransparentPixels_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type < 4; ++type)
        QTest::addRow("type %d", type) << type;
}

// Amount 400 is the most the page offers. With alpha 0 there is no room for colour, so even a
// white impulse must be capped to 0, for types 0 to 3 alike.
void TestNoiseFilters::noiseKeepsTransparentPixels()
{
    QFETCH(int, type);
    FilterNoiseWorker worker;
    const QImage source = greyImage(0, QSize(16, 16), 0);
    const QImage out = runWorker(worker, 3, source, {{"type", type}, {"amount", 400.0}, {"mono", false}});
    QCOMPARE(out, source);
}

// A type that reads as a number outside 0..3 keeps the picture, while one that cannot be read,
// such as NaN or text, becomes 0, uniform. Amounts are lifted to 10 or cut to 400, so a wrong
// amount still gives noise. The kernel on its own differs: noiseAmountZeroChangesNothing in
// tst_newsprintkernels.cpp has it take 0 as no noise.
void TestNoiseFilters::noiseBadParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // The largest channel change the reading allows; 0 keeps the picture.
    QTest::addColumn<int>("bound");
    // Unreadable amounts read as 0 and are held at the page's least, 10: uniform within 4.98.
    QTest::newRow("empty map: uniform at the least amount") << QVariantMap() << 5;
    QTest::newRow("type beyond the four") << QVariantMap{{"type", 7}, {"amount", 400.0}} << 0;
    QTest::newRow("negative type") << QVariantMap{{"type", -1}, {"amount", 400.0}} << 0;
    QTest::newRow("type past any int") << QVariantMap{{"type", 1e300}, {"amount", 400.0}} << 0;
    QTest::newRow("amount not a number") << QVariantMap{{"type", 0}, {"amount", "lots"}} << 5;
    QTest::newRow("amount NaN") << QVariantMap{{"type", 0}, {"amount", std::nan("")}} << 5;
    QTest::newRow("amount below the page") << QVariantMap{{"type", 0}, {"amount", -1e300}} << 5;
    // A = 100 allows 199.2, hence 200; from grey 120 the largest possible change is 135, the way
    // up to 255.
    QTest::newRow("amount huge: held at 400") << QVariantMap{{"type", 0}, {"amount", 1e300}} << 200;
    QTest::newRow("type NaN reads as uniform") << QVariantMap{{"type", std::nan("")}, {"amount", 10.0}} << 5;
    QTest::newRow("type as text reads as uniform") << QVariantMap{{"type", "gaussian"}, {"amount", 10.0}} << 5;
}

void TestNoiseFilters::noiseBadParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, bound);
    FilterNoiseWorker worker;
    const QImage source = greyImage(120, QSize(24, 16));
    const QImage out = runWorker(worker, 3, source, parameters);
    QCOMPARE(out.size(), source.size());
    if (bound == 0) {
        QCOMPARE(out, source);
    } else {
        const int step = largestStep(out, source);
        QVERIFY2(step > 0 && step <= bound, qPrintable(QString::number(step)));
    }
    // A null picture must give a null picture back, with good and bad parameters alike.
    QVERIFY(worker.process(QImage(), parameters, 0, 100).isNull());
}

// The button ids are the numbers stored as "type", so the order of the buttons must match the
// kernel's types. The property built from untouched controls must carry the page's defaults:
// uniform, amount 100 and mono.
void TestNoiseFilters::noisePageControls()
{
    PageEditor editor(greyImage(128));
    auto page = openShownPage<EditorPropertyNoise>(editor, "Noise");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->typeGroup()->buttons().size(), 4);
    for (int id = 0; id < 4; ++id)
        QCOMPARE(page->typeGroup()->id(page->typeButton(id)), id);
    QCOMPARE(page->typeButton(0)->text(), QStringLiteral("Uniform"));
    QCOMPARE(page->typeButton(3)->text(), QStringLiteral("Laplacian"));
    QCOMPARE(page->typeGroup()->checkedId(), 0);
    QVERIFY(page->monoBox()->isChecked());
    QCOMPARE(page->amountBox()->value(), 100.0);
    QCOMPARE(page->amountBox()->minimum(), 10.0);
    QCOMPARE(page->amountBox()->maximum(), 400.0);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("Noise"));
    QCOMPARE(built.value("type").toInt(), 0);
    QCOMPARE(built.value("amount").toDouble(), 100.0);
    QCOMPARE(built.value("mono").toBool(), true);
    page->deactivate();
}

// Changes one control at a time and waits on the preview picture itself, which arrives later than
// the change. At amount 10 the largest step must fall to 5 or less, the bound worked out in
// noiseStepsStayInBounds_data.
void TestNoiseFilters::noisePagePreviewAddsNoise()
{
    const QImage photo = greyImage(128);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyNoise>(editor, "Noise");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // The first preview: uniform at 100, one value for all channels.
    QVERIFY(greyEverywhere(page->resultImage()));
    QVERIFY(largestStep(page->resultImage(), photo) > 0);
    page->monoBox()->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!greyEverywhere(page->resultImage()), 10000);
    page->amountBox()->setValue(10);
    QTRY_VERIFY_WITH_TIMEOUT(largestStep(page->resultImage(), photo) <= 5, 10000);
    page->typeButton(2)->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->buildActionProperty(false).value("type").toInt(), 2, 10000);
    // The built property can show type 2 while the result is still the uniform preview. That
    // preview has levels such as 125, which the check below would reject, so the page has to
    // settle first.
    QVERIFY(pageSettled(page.get()));
    // Impulse sets a channel to 0 or 255 or leaves it.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            for (int c : {qRed(page->resultImage().pixel(x, y)), qBlue(page->resultImage().pixel(x, y))})
                QVERIFY(c == 0 || c == 255 || c == 128);
    page->deactivate();
}

void TestNoiseFilters::noisePageLoadsStoredStep_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("mono");
    QTest::newRow("gaussian colour") << QVariantMap{{"type", 1}, {"amount", 250.0}, {"mono", false}} << 1 << 250.0
                                     << false;
    // Read as int: the nearest.
    QTest::newRow("laplacian mono") << QVariantMap{{"type", 3}, {"amount", 40.7}, {"mono", true}} << 3 << 41.0 << true;
    QTest::newRow("unknown type keeps uniform") << QVariantMap{{"type", 9}, {"amount", 60.0}, {"mono", true}} << 0
                                                << 60.0 << true;
    // Without "mono" in the map the flag reads as false, which must untick the box although the
    // page starts with it ticked.
    QTest::newRow("amount past the end") << QVariantMap{{"type", 2}, {"amount", 5000.0}} << 2 << 400.0 << false;
    QTest::newRow("values past any int") << QVariantMap{{"type", -1e300}, {"amount", std::nan("")}, {"mono", true}}
                                         << 0 << 10.0 << true;
}

// Compares the controls and not the pixels, since two runs of the same noise differ.
void TestNoiseFilters::noisePageLoadsStoredStep()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, type);
    QFETCH(double, amount);
    QFETCH(bool, mono);
    PageEditor editor(greyImage(128));
    auto page = openShownPage<EditorPropertyNoise>(editor, "Noise", ActionProperty(QStringLiteral("Noise"), stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->typeGroup()->checkedId(), type);
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->monoBox()->isChecked(), mono);
    page->deactivate();
}

void TestNoiseFilters::noisePageApplyUndoAndReplay()
{
    const QImage photo = greyImage(128);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyNoise>(editor, "Noise");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    page->amountBox()->setValue(200);
    // Apply is clicked only once the new amount is in the property and the page has settled, so
    // that the recorded step carries 200 and not the default 100.
    QTRY_COMPARE_WITH_TIMEOUT(page->buildActionProperty(false).value("amount").toDouble(), 200.0, 10000);
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Index 0 is the entry the history had before the step, index 1 the applied noise.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Noise"));
    QCOMPARE(recorded.value("amount").toDouble(), 200.0);
    QTRY_VERIFY_WITH_TIMEOUT(largestStep(editor.area->currentImage(), photo) > 0, 10000);
    // The noise is never the same twice; a replay by the action name adds noise of that kind.
    const FilterWorker* replay = macroWorker(recorded.name());
    QVERIFY(replay && !replay->isPlaceholder());
    const QImage replayed = replayThroughMacroTable(recorded, photo);
    QVERIFY(greyEverywhere(replayed));
    const int step = largestStep(replayed, photo);
    // A = 50 allows 50 x 3.984375 / 2 = 99.6, which truncation can turn into a step of 100.
    QVERIFY(step > 0 && step <= 100);
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
    QCOMPARE(largestStep(editor.area->currentImage(), photo), 0);
}

// ---- despeckle ----

namespace {

// Greys, row-major: each pixel's luminance is its level.
QImage greys(const QVector<int>& levels, int width)
{
    // The height follows from the count, so the number of levels must be a multiple of width; a
    // remainder would put pixels below the last row. With width 3, index 4 lands at x = 1, y = 1.
    QImage image(width, levels.size() / width, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < levels.size(); ++i)
        image.setPixel(i % width, i / width, qRgb(levels[i], levels[i], levels[i]));
    return image;
}

// The specks lie at least 8 columns apart, so a window of radius 3, which is 7 columns wide, never
// holds two of them, and its median is the grey 60.
QImage speckled()
{
    QImage image = greyImage(60, QSize(24, 16));
    for (const QPoint& p : {QPoint(3, 3), QPoint(12, 8), QPoint(20, 12)})
        image.setPixel(p, qRgb(250, 250, 250));
    return image;
}

} // namespace

// The levels lie as 10 20 30, then 40 90 50, then 60 70 80, and a window is cut off at the
// picture's edge. With an even number of candidates, integer division picks the lower of the two
// middle ones.
void TestNoiseFilters::despeckleMedian_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("level");
    const QVariantMap fixed{{"radius", 1.0}, {"black", 0.0}, {"white", 255.0}, {"adaptive", false}};
    QVariantMap black40 = fixed;
    black40["black"] = 40.0;
    QVariantMap white50 = fixed;
    white50["white"] = 50.0;
    // The nine of the centre window sorted: 10 20 30 40 50 60 70 80 90; rank (9 + 1) / 2 = 5.
    QTest::newRow("centre: fifth of nine") << fixed << QPoint(1, 1) << 50;
    // Corner window 10 20 40 90: rank (4 + 1) / 2 = 2.
    QTest::newRow("corner: second of four") << fixed << QPoint(0, 0) << 20;
    // At or below 40 is no candidate: 50 60 70 80 90, rank 3.
    QTest::newRow("black level 40") << black40 << QPoint(1, 1) << 70;
    // At or above 50 is no candidate: 10 20 30 40, rank 2.
    QTest::newRow("white level 50") << white50 << QPoint(1, 1) << 20;
    // Corner with only 90 left above the black level... none: 10 20 40 are at or below 40.
    QTest::newRow("corner black level 40") << black40 << QPoint(0, 0) << 90;
}

// Compares just the pixel the row names. The source has 90 at the centre and 10 in the corner, and
// no row expects its own source level, so an unfiltered picture would fail.
void TestNoiseFilters::despeckleMedian()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QPoint, at);
    QFETCH(int, level);
    FilterDespeckleWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage source = greys({10, 20, 30, 40, 90, 50, 60, 70, 80}, 3);
    const QImage out = runWorker(worker, 3, source, parameters);
    QCOMPARE(out.size(), source.size());
    QCOMPARE(out.pixel(at), qRgb(level, level, level));
}

// Black 255 rules out levels up to 255 and white 0 rules out levels from 0 up, so no window has a
// candidate and the pixels keep their values. The last two rows show that the same picture does
// change with open levels, with and without the adaptive option.
void TestNoiseFilters::despeckleLevelsExcludingAllKeepThePicture_data()
{
    QTest::addColumn<double>("black");
    QTest::addColumn<double>("white");
    QTest::addColumn<bool>("adaptive");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("black 255") << 255.0 << 255.0 << false << true;
    QTest::newRow("white 0") << 0.0 << 0.0 << true << true;
    QTest::newRow("defaults remove the specks") << 0.0 << 255.0 << false << false;
    QTest::newRow("defaults adaptive") << 0.0 << 255.0 << true << false;
}

void TestNoiseFilters::despeckleLevelsExcludingAllKeepThePicture()
{
    QFETCH(double, black);
    QFETCH(double, white);
    QFETCH(bool, adaptive);
    QFETCH(bool, unchanged);
    FilterDespeckleWorker worker;
    const QImage source = speckled();
    const QImage out = runWorker(worker, 3, source,
                                 {{"radius", 1.0}, {"black", black}, {"white", white}, {"adaptive", adaptive}});
    if (unchanged)
        QCOMPARE(out, source);
    else
        QCOMPARE(out, greyImage(60, source.size()));
}

void TestNoiseFilters::despeckleBadParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("cleaned");
    // Unreadable values read as 0 and are held in the page's ranges: radius 1..30, levels 0..255.
    // A white level of 0 leaves no candidate, so the picture stays.
    QTest::newRow("empty map: white level 0") << QVariantMap() << false;
    // Held at 30, the radius gives a window 61 wide, which covers the whole 24 x 16 picture from
    // any pixel. Of its 384 pixels 381 are 60, so the median is 60.
    QTest::newRow("radius far past 30")
            << QVariantMap{{"radius", 1e9}, {"black", 0.0}, {"white", 255.0}, {"adaptive", true}} << true;
    QTest::newRow("radius NaN: 1") << QVariantMap{{"radius", std::nan("")}, {"white", 255.0}} << true;
    QTest::newRow("values as text") << QVariantMap{{"radius", "big"}, {"black", "x"}, {"white", "y"}} << false;
    // Finite levels go to the nearest end of the range, 0 and 255, so the specks are still
    // removed.
    QTest::newRow("levels beyond a byte") << QVariantMap{{"radius", 2.0}, {"black", -1e12}, {"white", 1e12}} << true;
    QTest::newRow("negative radius: 1") << QVariantMap{{"radius", -5.0}, {"white", 255.0}} << true;
    // Infinity counts as unreadable and not as very large: it becomes 0 where 1e12 becomes 255,
    // and no candidate is left.
    QTest::newRow("white infinite: 0") << QVariantMap{{"radius", 3.0}, {"white", qInf()}} << false;
}

void TestNoiseFilters::despeckleBadParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, cleaned);
    FilterDespeckleWorker worker;
    const QImage source = speckled();
    const QImage out = runWorker(worker, 3, source, parameters);
    QCOMPARE(out, cleaned ? greyImage(60, source.size()) : source);
    QVERIFY(worker.process(QImage(), parameters, 0, 100).isNull());
}

void TestNoiseFilters::despecklePageControls_data()
{
    QTest::addColumn<bool>("testing");
    QTest::newRow("user") << false;
    QTest::newRow("testing mode") << true;
}

void TestNoiseFilters::despecklePageControls()
{
    QFETCH(bool, testing);
    // Testing mode is on only while the page is opened, yet the visibility checks come after it is
    // off again, so the page must settle what it shows at opening. The mode is reset before the
    // first check because a failing check leaves the function at once and would carry the mode
    // into later tests.
    setTestingMode(testing);
    PageEditor editor(speckled());
    auto page = openShownPage<EditorPropertyDespeckle>(editor, "Despeckle");
    setTestingMode(false);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->radiusBox()->value(), 3.0);
    QCOMPARE(page->radiusBox()->minimum(), 1.0);
    QCOMPARE(page->radiusBox()->maximum(), 30.0);
    QCOMPARE(page->blackBox()->value(), 0.0);
    QCOMPARE(page->whiteBox()->value(), 255.0);
    QCOMPARE(page->whiteBox()->maximum(), 255.0);
    QVERIFY(page->adaptiveBox()->isChecked());
    // Outside testing mode the user sees the radius but not these three. Hidden controls keep
    // their values, go into the built property and still start a preview when changed, as the end
    // of this test relies on.
    QCOMPARE(page->blackBox()->isVisible(), testing);
    QCOMPARE(page->whiteBox()->isVisible(), testing);
    QCOMPARE(page->adaptiveBox()->isVisible(), testing);
    QVERIFY(page->radiusBox()->isVisible());
    // The first preview already took the specks out.
    QCOMPARE(page->resultImage(), greyImage(60, QSize(24, 16)));
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("Despeckle"));
    QCOMPARE(built.value("radius").toDouble(), 3.0);
    QCOMPARE(built.value("black").toDouble(), 0.0);
    QCOMPARE(built.value("white").toDouble(), 255.0);
    QCOMPARE(built.value("adaptive").toBool(), true);
    // Levels that exclude every pixel preview the photo itself.
    page->blackBox()->setValue(255);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), speckled(), 10000);
    page->deactivate();
}

// A scanned page: dark specks on pure white, the page opened with its own levels.
void TestNoiseFilters::despecklePageClearsSpecksOnWhite()
{
    // Here "page" is the picture and "shown" the property page. In despeckleMedian a white level
    // of 50 leaves out 50 itself, but a white level of 255 must keep pure white as a candidate.
    // Otherwise a window around a speck would have just the speck to choose from, and its 40 would
    // spread instead of vanishing.
    QImage page = greyImage(255, QSize(40, 16));
    for (const QPoint& p : {QPoint(3, 3), QPoint(17, 8), QPoint(33, 12)})
        page.setPixel(p, qRgb(40, 40, 40));
    page.setPixel(25, 4, qRgb(160, 160, 160));
    PageEditor editor(page);
    auto shown = openShownPage<EditorPropertyDespeckle>(editor, "Despeckle");
    QVERIFY(shown);
    QTRY_VERIFY_WITH_TIMEOUT(!shown->resultImage().isNull(), 10000);
    QCOMPARE(shown->whiteBox()->value(), 255.0);
    QCOMPARE(shown->resultImage(), greyImage(255, page.size()));
    shown->deactivate();
}

// In the first row 7.6 becomes 8, and the levels 20 and 200 admit the grey 60 but not the specks
// at 250. In the second, radius 1e300 is cut to 30, black -4 is raised to 0, and the NaN white
// level reads as 0.
void TestNoiseFilters::despecklePageLoadsStoredStep_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("black");
    QTest::addColumn<double>("white");
    QTest::addColumn<bool>("adaptive");
    QTest::addColumn<bool>("cleaned");
    // Read as int: the nearest. White 200 leaves the specks out of the candidates: they become the grey.
    QTest::newRow("stored step") << QVariantMap{{"radius", 7.6}, {"black", 20.0}, {"white", 200.0}, {"adaptive", false}}
                                 << 8.0 << 20.0 << 200.0 << false << true;
    // Held in the ranges; a white level of 0 leaves the photo as it is.
    QTest::newRow("values past the ranges")
            << QVariantMap{{"radius", 1e300}, {"black", -4.0}, {"white", std::nan("")}, {"adaptive", true}} << 30.0
            << 0.0 << 0.0 << true << false;
}

// Checks controls and preview together, because the page must both show the corrected values and
// run with them.
void TestNoiseFilters::despecklePageLoadsStoredStep()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, radius);
    QFETCH(double, black);
    QFETCH(double, white);
    QFETCH(bool, adaptive);
    QFETCH(bool, cleaned);
    PageEditor editor(speckled());
    auto page = openShownPage<EditorPropertyDespeckle>(editor, "Despeckle",
                                                       ActionProperty(QStringLiteral("Despeckle"), stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->radiusBox()->value(), radius);
    QCOMPARE(page->blackBox()->value(), black);
    QCOMPARE(page->whiteBox()->value(), white);
    QCOMPARE(page->adaptiveBox()->isChecked(), adaptive);
    QCOMPARE(page->resultImage(), cleaned ? greyImage(60, QSize(24, 16)) : speckled());
    page->deactivate();
}

void TestNoiseFilters::despecklePageCancelRestoresControls()
{
    PageEditor editor(speckled());
    auto page = openShownPage<EditorPropertyDespeckle>(editor, "Despeckle");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->radiusBox()->setValue(5);
    // One capture belongs to the first preview and one to radius 5. Waiting for the second makes
    // radius 5 the state that a cancel returns to.
    QTRY_COMPARE_WITH_TIMEOUT(page->stateHolder()->captureCount(), 2, 10000);
    QVERIFY(pageSettled(page.get()));
    const QImage kept = page->resultImage();
    // A run of radius 12 without adaptivity that the user cancelled: back to the finished one.
    blockChildSignals(page.get(), true);
    // With signals blocked, these two changes do not start a run of their own, which could finish
    // and be captured as a state with radius 12.
    page->radiusBox()->setValue(12);
    page->adaptiveBox()->setChecked(false);
    blockChildSignals(page.get(), false);
    // The null picture plays the part of a cancelled run's result.
    page->processFinished(QImage(), page->buildActionProperty(false), 1);
    QCOMPARE(page->radiusBox()->value(), 5.0);
    QVERIFY(page->adaptiveBox()->isChecked());
    QCOMPARE(page->resultImage(), kept);
    QVERIFY(page->isVisible());
    page->deactivate();
}

// Nothing may wait between opening the page and processFinished. Once the event loop ran, the
// first preview could come back and be captured, and the cancel would then restore the controls,
// as in despecklePageCancelRestoresControls, instead of closing the page.
void TestNoiseFilters::despecklePageCancelBeforeAnyRunCloses()
{
    PageEditor editor(speckled());
    auto page = openShownPage<EditorPropertyDespeckle>(
        editor, "Despeckle", ActionProperty(QStringLiteral("Despeckle"), {{"radius", 6.0}, {"adaptive", false}}));
    QVERIFY(page->isVisible());
    // The load's own run is cancelled before any run came back: nothing to show, the page goes.
    QCOMPARE(page->stateHolder()->captureCount(), 0);
    page->processFinished(QImage(), page->buildActionProperty(false), 1);
    QVERIFY(!page->isVisible());
    QVERIFY(page->resultImage().isNull());
    // The run begun at opening gets time to end, and the area must still hold the untouched
    // picture after it.
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(editor.area->currentImage(), speckled());
}

void TestNoiseFilters::despecklePageApplyUndoAndReplay()
{
    const QImage photo = speckled();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDespeckle>(editor, "Despeckle");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    page->radiusBox()->setValue(2);
    // The first capture is the preview at the default radius 3, the second the one at radius 2;
    // applying earlier could record the wrong step.
    QTRY_COMPARE_WITH_TIMEOUT(page->stateHolder()->captureCount(), 2, 10000);
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Despeckle"));
    QCOMPARE(recorded.value("radius").toDouble(), 2.0);
    // The area may take over the new picture later than the history gets its entry, so the pixel
    // is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(60, 60, 60), 10000);
    const FilterWorker* replay = macroWorker(recorded.name());
    QVERIFY(replay && !replay->isPlaceholder());
    // The median depends on picture and parameters alone, so unlike noise the replay must equal
    // the applied picture pixel for pixel.
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage());
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), qRgb(250, 250, 250));
}

// The pages are widgets and need a full application object, where the kernel tests manage with
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TestNoiseFilters)
#include "tst_noisefilters.moc"
