/*
 * Checks an edge filter at three levels: the pixels its workers give, the separate Canny stages,
 * and the property page inside an editor. Small pictures with known gradients go through run() and
 * are compared with values worked out by hand or with a second run. The page checks take runEdge()
 * as their yardstick, so they rest on the pixel checks: a page result counts as right when it
 * equals the worker's picture for the same type and amount. The page reports its result some time
 * after a change, which is why those checks poll settled() before they read a picture.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/EditorPropertyEdge.h"
#include "editor/artistic/FilterCannyEdgeWorker.h"
#include "editor/artistic/FilterEdgeWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Ordered comparisons with NaN are false, so a plain below-minimum or above-maximum test lets it
// through. The rows that use it check that it ends as a default.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Stripes and checks, so both edge types find something.
QImage photo(const QSize& size = QSize(120, 90))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Red falls from 252 at column 28 to 5 at column 29 (29 * 9 = 261), and green from 247 to 4
    // between rows 19 and 20. Blue swaps between 40 and 200 every five pixels.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 9) % 256, (y * 13) % 256, (x / 5 + y / 5) % 2 ? 200 : 40));
    return image;
}

// Level 0 left of column `at`, `level` from there on, in every channel.
QImage step(const QSize& size, int at, int level)
{
    // Both columns beside the step see it: with at = 4, columns 3 and 4 have a dark neighbour on
    // the left and a bright one on the right, so |Gh| = (1 + 2 + 1) * level. Elsewhere the two
    // side columns are equal and cancel out.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < at ? qRgb(0, 0, 0) : qRgb(level, level, level));
    return image;
}

// levels runs row by row, the pixel (x, y) being entry y * width + x. It needs at least width *
// height entries, each from 0 to 255, because qRgb keeps just the low eight bits.
QImage greyImage(int width, int height, const std::vector<int>& levels)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < width * height; ++i)
        image.setPixel(i % width, i / width, qRgb(levels[size_t(i)], levels[size_t(i)], levels[size_t(i)]));
    return image;
}

// The controller is declared before the worker because locals are destroyed in reverse order: the
// address given to setController() then stays valid for the worker's whole life. Each call builds
// a fresh pair, so two runs share neither object.
template <class Worker>
QImage run(const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(3);
    Worker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

// Goes through the worker that picks the operator from "type", so Sobel and Canny are both reached
// from here. To bypass that choice, call run<FilterCannyEdgeWorker>() directly.
QImage runEdge(const QImage& source, const QVariantMap& parameters)
{
    return run<FilterEdgeWorker>(source, parameters);
}

// An image without pixels also gives true, as the loops then find nothing to reject, so the size
// has to be checked before this.
bool allPixels(const QImage& image, QRgb value)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != value)
                return false;
    return true;
}

// The parameter is a copy that detaches on the write, so the caller's picture keeps its pixels.
// invertPixels() leaves alpha alone by default, so an opaque picture stays opaque and can be
// compared with a reversed result.
QImage inverted(QImage image)
{
    image.invertPixels();
    return image;
}

// Returns null when the box has no page under this name or one of another class, so callers verify
// the pointer before they use it. An empty ActionProperty stands for opening with nothing stored.
EditorPropertyEdge* openPage(PageEditor& editor, const ActionProperty& stored)
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyEdge*>(box->page(QStringLiteral("Edge")));
    if (page)
        box->showPropertyWidget(QStringLiteral("Edge"), stored);
    return page;
}

// The null check is needed because a page that has not produced anything yet may be idle too. Just
// after a control changes, this can still be true for the previous picture, so a caller that
// changes something must also compare resultImage() with what it expects.
bool settled(EditorPropertyEdge* page)
{
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

} // namespace

// Qt Test calls X_data() before X() and then X() once per row. initTestCase() runs once ahead of
// the tests, while init() and cleanup() run around every row.
class TestEdge : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The base has to be set before the language is loaded from it. The page checks compare
        // English texts such as "Type" and "Edges" and so depend on this step.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Gives the property widgets the same screen size on every machine. cleanup() runs after a
    // failed row too, so the override does not outlast the test that needed it.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    // A step of 20 gives the Sobel magnitude 80 on the two columns beside it.
    void sobelAmountScalesTheGradient_data()
    {
        // edge is the grey expected in columns 3 and 4: 255 minus 80 * amount / 50, not below 0.
        // Amount 5 gives 80 * 0.1 = 8 and so 247.
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<int>("edge");
        QTest::newRow("50 leaves it unscaled") << QVariant(50.0) << 255 - 80;
        QTest::newRow("5 scales by 0.1") << QVariant(5.0) << 255 - 8;
        QTest::newRow("100 scales by 2") << QVariant(100.0) << 255 - 160;
        QTest::newRow("0 is unscaled") << QVariant(0) << 255 - 80;
        QTest::newRow("missing is unscaled") << QVariant() << 255 - 80;
        QTest::newRow("NaN reads as 0") << QVariant(kNaN) << 255 - 80;
        QTest::newRow("text reads as 0") << QVariant("strong") << 255 - 80;
        // The scaled magnitude stops at 255, so the two columns turn black. The flat columns must
        // still be 255, which needs a finite factor or a check for zero, as 0 times infinity is
        // NaN.
        QTest::newRow("huge saturates") << QVariant(1e300) << 0;
        QTest::newRow("negative infinity reads as 0") << QVariant(-std::numeric_limits<double>::infinity()) << 255 - 80;
    }
    void sobelAmountScalesTheGradient()
    {
        QFETCH(QVariant, amount);
        QFETCH(int, edge);
        QVariantMap parameters{{"type", 0}};
        // An invalid variant stands for a missing key, so the key is left out of the map instead
        // of being stored with an empty value.
        if (amount.isValid())
            parameters.insert("amount", amount);
        const QImage result = runEdge(step(QSize(8, 5), 4, 20), parameters);
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                const int v = x == 3 || x == 4 ? edge : 255;
                QCOMPARE(result.pixel(x, y), qRgb(v, v, v));
            }
    }

    void flatPicturesGiveWhite_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("Sobel") << 0 << false << qRgb(255, 255, 255);
        QTest::newRow("Sobel ignores reverse") << 0 << true << qRgb(255, 255, 255);
        QTest::newRow("Canny") << 1 << false << qRgb(255, 255, 255);
        QTest::newRow("Canny reversed is black") << 1 << true << qRgb(0, 0, 0);
    }
    void flatPicturesGiveWhite()
    {
        QFETCH(int, type);
        QFETCH(bool, reverse);
        QFETCH(QRgb, expected);
        // The gradient is 0 at every pixel, borders included, so even amount 100 has nothing to
        // enlarge. Black and white are tried as well because they sit at the ends of the range,
        // where a wrong clamp would show.
        for (QRgb colour : {qRgb(90, 150, 30), qRgb(0, 0, 0), qRgb(255, 255, 255)}) {
            const QImage result = runEdge(filledPhoto(QSize(23, 17), colour),
                                          {{"type", type}, {"amount", 100.0}, {"reverse", reverse}});
            QCOMPARE(result.size(), QSize(23, 17));
            QVERIFY(allPixels(result, expected));
        }
    }

    // Sobel: each colour channel has its own gradient; "reverse" changes nothing.
    void sobelWorksPerChannel()
    {
        // Red rises by 20 and blue falls by 30 between columns 2 and 3, so at amount 50 they give
        // 4 * 20 = 80 and 4 * 30 = 120. Green stays at 10 and gives 0. The sign of the change does
        // not matter.
        QImage source(6, 3, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                source.setPixel(x, y, x < 3 ? qRgb(0, 10, 30) : qRgb(20, 10, 0));
        const QImage result = runEdge(source, {{"type", 0}, {"amount", 50.0}});
        QCOMPARE(result.pixel(2, 1), qRgb(255 - 80, 255, 255 - 120));
        QCOMPARE(result.pixel(0, 1), qRgb(255, 255, 255));
        QCOMPARE(runEdge(source, {{"type", 0}, {"amount", 50.0}, {"reverse", true}}), result);
        // A type that is neither 0 nor 1 falls back to Sobel.
        QCOMPARE(runEdge(source, {{"type", 7}, {"amount", 50.0}}), result);
    }

    // The neighbours a pixel is compared with follow its direction.
    void thinningFollowsTheDirection_data()
    {
        // The rows pin down four sectors: below 22.5 and above 157.5 compares above and below,
        // from 22.5 to under 67.5 above-right and below-left, from 67.5 to 112.5 left and right,
        // and past 112.5 up to 157.5 above-left and below-right. The limits matter: 112.5 still
        // belongs to left and right, 112.6 does not.
        QTest::addColumn<float>("angle");
        QTest::addColumn<int>("neighbour");
        QTest::addColumn<bool>("kept");
        // neighbour: the 3 x 3 index raised above the centre (-1 for none).
        QTest::newRow("0: a larger one below drops it") << 0.0f << 7 << false;
        QTest::newRow("0: a larger one above drops it") << 0.0f << 1 << false;
        QTest::newRow("0: larger ones beside do not") << 0.0f << 3 << true;
        QTest::newRow("22.4 is still above and below") << 22.4f << 1 << false;
        QTest::newRow("22.5: above-right") << 22.5f << 2 << false;
        QTest::newRow("22.5: above-left does not count") << 22.5f << 0 << true;
        QTest::newRow("67.4: below-left") << 67.4f << 6 << false;
        QTest::newRow("67.5: left") << 67.5f << 3 << false;
        QTest::newRow("90: right") << 90.0f << 5 << false;
        QTest::newRow("90: above does not count") << 90.0f << 1 << true;
        QTest::newRow("112.5: still right") << 112.5f << 5 << false;
        QTest::newRow("112.6: below-right") << 112.6f << 8 << false;
        QTest::newRow("157.5: above-left") << 157.5f << 0 << false;
        QTest::newRow("157.5: above-right does not count") << 157.5f << 2 << true;
        QTest::newRow("157.6: above and below again") << 157.6f << 7 << false;
        QTest::newRow("180: above and below") << 180.0f << 1 << false;
        QTest::newRow("equal neighbours keep it") << 0.0f << -1 << true;
    }
    void thinningFollowsTheDirection()
    {
        QFETCH(float, angle);
        QFETCH(int, neighbour);
        QFETCH(bool, kept);
        // Index 4 is the centre, and a lead of one level is enough to drop it. Equal neighbours
        // keep it, so the comparison has to be strict.
        std::vector<int> levels(9, 100);
        if (neighbour >= 0)
            levels[size_t(neighbour)] = 101;
        const std::vector<float> angles(9, angle);
        const QImage thinned = FilterCannyEdgeWorker::suppressNonMaxima(greyImage(3, 3, levels), angles.data());
        QCOMPARE(thinned.pixel(1, 1), kept ? qRgb(100, 100, 100) : qRgb(0, 0, 0));
    }

    // On the border a neighbour outside is the pixel itself.
    void thinningClampsAtTheBorder()
    {
        // At 90 degrees the left pixel sees 60 on its right and is dropped. The right pixel sees
        // 50 and, past the border, its own 60, which is equal and so does not drop it.
        const std::vector<float> across(2, 90.0f);
        const QImage pair = FilterCannyEdgeWorker::suppressNonMaxima(greyImage(2, 1, {50, 60}), across.data());
        QCOMPARE(pair.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(pair.pixel(1, 0), qRgb(60, 60, 60));
        // There is one angle per pixel, so for a single pixel the address of one float serves as
        // the array.
        const float up = 0.0f;
        QCOMPARE(FilterCannyEdgeWorker::suppressNonMaxima(greyImage(1, 1, {7}), &up).pixel(0, 0), qRgb(7, 7, 7));
    }

    void combinationRaisesTheRidges_data()
    {
        // The magnitude gains 150 where the thinned value is above 8, the sum is capped at 255 and
        // then taken from 255. Magnitude 20 with thinned 9 gives 170 and so 85; 200 with 150 gives
        // 350, capped to 255, and so 0.
        QTest::addColumn<int>("magnitude");
        QTest::addColumn<int>("thinned");
        QTest::addColumn<int>("dark");
        QTest::newRow("a ridge above 8 is 150 darker") << 20 << 20 << 255 - 170;
        QTest::newRow("8 is no ridge") << 20 << 8 << 255 - 20;
        QTest::newRow("9 is one") << 20 << 9 << 255 - 170;
        QTest::newRow("down to black") << 200 << 150 << 0;
        QTest::newRow("nothing stays white") << 0 << 0 << 255;
    }
    void combinationRaisesTheRidges()
    {
        QFETCH(int, magnitude);
        QFETCH(int, thinned);
        QFETCH(int, dark);
        const QImage m = greyImage(1, 1, {magnitude}), n = greyImage(1, 1, {thinned});
        QCOMPARE(FilterCannyEdgeWorker::combineEdges(m, n, false).pixel(0, 0), qRgb(dark, dark, dark));
        // Reversed, the sum itself is shown, so the two pictures are complements: 85 becomes 170.
        const int light = 255 - dark;
        QCOMPARE(FilterCannyEdgeWorker::combineEdges(m, n, true).pixel(0, 0), qRgb(light, light, light));
    }

    // A step: soft grey on both sides of it, one strong line on it, white far from it.
    void cannyDrawsAThinStrongLine()
    {
        const QImage result = runEdge(step(QSize(40, 12), 20, 60), {{"type", 1}, {"amount", 50.0}});
        QCOMPARE(result.size(), QSize(40, 12));
        int strong = 0, soft = 0;
        for (int x = 0; x < 40; ++x) {
            const QRgb p = result.pixel(x, 6);
            QCOMPARE(qRed(p), qGreen(p));
            QCOMPARE(qRed(p), qBlue(p));
            QCOMPARE(qAlpha(p), 255);
            // Rows far from the top and bottom all look alike: the step is vertical.
            QCOMPARE(result.pixel(x, 3), p);
            // A ridge pixel carries at least the 150 added by combineEdges(), so it is 105 or
            // darker. What lies between that and white is the soft gradient.
            if (qRed(p) <= 255 - 150)
                ++strong;
            else if (qRed(p) < 255)
                ++soft;
        }
        QString row;
        for (int x = 0; x < 40; ++x)
            row += QString::number(qRed(result.pixel(x, 6))) + ' ';
        // Two columns are allowed because the step lies between columns 19 and 20: the magnitudes
        // on both sides can tie, and thinning keeps equal neighbours. The levels of the whole row
        // are printed when the count is wrong.
        QVERIFY2(strong >= 1 && strong <= 2, qPrintable(row));
        QVERIFY(soft >= 2);
        QCOMPARE(result.pixel(0, 6), qRgb(255, 255, 255));
        QCOMPARE(result.pixel(39, 6), qRgb(255, 255, 255));
        // "reverse" gives the same lines light on black.
        QCOMPARE(runEdge(step(QSize(40, 12), 20, 60), {{"type", 1}, {"amount", 50.0}, {"reverse", true}}),
                 inverted(result));
        // The edge worker hands the type to the Canny worker unchanged.
        QCOMPARE(run<FilterCannyEdgeWorker>(step(QSize(40, 12), 20, 60), {{"amount", 50.0}}), result);
    }

    // No amount, or 0, means 9; the amount scales the soft gradient.
    void cannyAmount_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("likeNine");
        QTest::newRow("missing") << QVariantMap{{"type", 1}} << true;
        QTest::newRow("0") << QVariantMap{{"type", 1}, {"amount", 0}} << true;
        QTest::newRow("NaN") << QVariantMap{{"type", 1}, {"amount", kNaN}} << true;
        QTest::newRow("text") << QVariantMap{{"type", 1}, {"amount", "x"}} << true;
        // The pictures must be identical, so the fraction has to be dropped before the amount
        // scales anything.
        QTest::newRow("9.2 rounds to 9") << QVariantMap{{"type", 1}, {"amount", 9.2}} << true;
        QTest::newRow("50") << QVariantMap{{"type", 1}, {"amount", 50.0}} << false;
        QTest::newRow("huge") << QVariantMap{{"type", 1}, {"amount", 1e300}} << false;
        QTest::newRow("negative") << QVariantMap{{"type", 1}, {"amount", -40}} << false;
    }
    void cannyAmount()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, likeNine);
        const QImage source = photo(QSize(48, 36));
        const QImage nine = runEdge(source, {{"type", 1}, {"amount", 9}});
        const QImage result = runEdge(source, parameters);
        QCOMPARE(result.size(), source.size());
        // The false rows matter as much as the true ones: they prove that the amount changes this
        // picture, without which a worker that ignored it would pass.
        QCOMPARE(result == nine, likeNine);
        QVERIFY(runEdge(QImage(), parameters).isNull());
    }

    // Opening, the controls, both types, the stored map and Apply on the real editor.
    void pageRunsAndApplies()
    {
        const QImage original = photo();
        PageEditor editor(original);
        editor.host.show();
        EditorPropertyEdge* page = openPage(editor, ActionProperty());
        QVERIFY(page);
        const QList<QLabel*> labels = page->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QLatin1String("Type"); }));
        QButtonGroup* types = page->typeGroup();
        QVERIFY(types->exclusive());
        QCOMPARE(types->buttons().size(), 2);
        QCOMPARE(types->button(0)->text(), QStringLiteral("Sobel"));
        QCOMPARE(types->button(1)->text(), QStringLiteral("Canny"));
        QVERIFY(qobject_cast<QRadioButton*>(types->button(1)));
        QCOMPARE(types->checkedId(), 0);
        CoSliderBox* amount = page->amountBox();
        QCOMPARE(amount->minimum(), 5.0);
        QCOMPARE(amount->maximum(), 100.0);
        const std::vector<int>& stops = amount->slider()->stops();
        // 50 leaves the Sobel gradient unscaled, and the slider must offer it as a stop.
        QVERIFY(std::find(stops.begin(), stops.end(), 50) != stops.end());
        QCOMPARE(amount->value(), 50.0);
        QVERIFY(!amount->isDecimal());
        QVERIFY(!amount->hasTracking());
        QCOMPARE(amount->slider()->sliderType(), int(CoSlider::Bar));
        QCOMPARE(amount->slider()->label(), QStringLiteral("Amount"));
        QVERIFY(page->maskFrame());
        QVERIFY(page->splitToggle());

        // No control has been touched yet: opening the page is enough to start a run with the
        // defaults, Sobel at 50.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        const QImage sobel = page->resultImage();
        QCOMPARE(sobel, runEdge(original, {{"type", 0}, {"amount", 50.0}}));
        QCOMPARE(editor.area->compareItem()->result(), sobel);

        types->button(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() != sobel, 20000);
        amount->setValue(20);
        // The expected picture is computed inside the polled condition but after settled(), so it
        // is drawn only on polls that find the page idle.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() == runEdge(original, {{"type", 1}, {"amount", 20.0}}), 20000);

        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("Edge"));
        QCOMPARE(built.text(), QStringLiteral("Edges"));
        // Just amount and type are stored, not "reverse". Their types count too: amount is a
        // double although the box shows whole numbers, and type is an int.
        QCOMPARE(built.parameters().size(), 2);
        QCOMPARE(int(built.value("amount").userType()), int(QMetaType::Double));
        QCOMPARE(built.value("amount").toDouble(), 20.0);
        QCOMPARE(int(built.value("type").userType()), int(QMetaType::Int));
        QCOMPARE(built.value("type").toInt(), 1);

        // Kept from before the click, to be compared with both the editor's image after Apply and
        // the replayed step.
        const QImage result = page->resultImage();
        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        // The applied step is the second of the two history entries. Replaying it on the original
        // must give the picture the page showed, so the recorded parameters have to be sufficient
        // on their own.
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("Edge"));
        QCOMPARE(recorded.value("type").toInt(), 1);
        QCOMPARE(editor.area->currentImage(), result);
        QCOMPARE(replayThroughMacroTable(recorded, original), result);
        // Batch playback takes the step: the macro table's worker draws.
        QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("Edge")->isPlaceholder());
    }

    void storedActionReopens_data()
    {
        // A number outside the range is clamped to 5 or 100, while a value that is no number keeps
        // the default 50. An unknown type is not moved to the nearest one: 9 gives 0, not 1.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("type");
        QTest::newRow("nothing stored") << QVariantMap() << 50.0 << 0;
        QTest::newRow("Canny at 20") << QVariantMap{{"amount", 20.0}, {"type", 1}} << 20.0 << 1;
        // The fraction is cut off; rounding would give 71.
        QTest::newRow("fraction truncated") << QVariantMap{{"amount", 70.9}, {"type", 1}} << 70.0 << 1;
        QTest::newRow("unknown type keeps Sobel") << QVariantMap{{"amount", 30}, {"type", 9}} << 30.0 << 0;
        QTest::newRow("amount below the range") << QVariantMap{{"amount", 2}, {"type", 0}} << 5.0 << 0;
        QTest::newRow("amount past the range") << QVariantMap{{"amount", 1e9}, {"type", -1}} << 100.0 << 0;
        QTest::newRow("text amount keeps 50") << QVariantMap{{"amount", "x"}, {"type", 1}} << 50.0 << 1;
        QTest::newRow("NaN amount keeps 50") << QVariantMap{{"amount", kNaN}} << 50.0 << 0;
    }
    void storedActionReopens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(double, amount);
        QFETCH(int, type);
        const QImage original = photo(QSize(60, 40));
        PageEditor editor(original);
        editor.host.show();
        EditorPropertyEdge* page = openPage(editor, ActionProperty(QStringLiteral("Edge"), stored));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->amountBox()->value(), amount);
        QCOMPARE(page->typeGroup()->checkedId(), type);
        // The expected run takes the corrected values, not the stored ones, so controls and
        // picture must agree: for a stored 1e9 both stand at 100.
        QCOMPARE(page->resultImage(), runEdge(original, {{"type", type}, {"amount", amount}}));
    }
};

// The page checks create widgets and so need a QApplication, which QTEST_MAIN sets up when Qt
// Widgets is in use.
QTEST_MAIN(TestEdge)
#include "tst_edge.moc"
