/*
 * Checks a brush stroke filter at three levels: the engine that scatters seeds and draws marks on
 * a cell grid, the worker that runs it over a whole picture, and the editor page that feeds the
 * worker from its sliders. An engine needs its size before it generates seeds, marks are drawn
 * next, and pixels are read from the finished grid last. The tests lean on the seeds being
 * repeatable: two engines with the same size, amount and type hold the same seeds, so one can be
 * searched for a useful seed and the other can draw it. Pictures are compared pixel for pixel with
 * a plain single-threaded drawing.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/EditorPropertyStrokes.h"
#include "editor/kernels/FilterStrokesEngine.h"
#include "editor/artistic/FilterStrokesWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Colour ramps both ways, so a pixel moved to another place shows.
QImage photo(const QSize& size = QSize(90, 70))
{
    // Red follows x alone and green follows y alone. 7 and 11 are odd, so neither ramp repeats
    // within 256 steps and no two pixels of the default 90 x 70 picture are equal. In a 2048 pixel
    // wide picture the colours do repeat every 256 columns.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
    return image;
}

QImage runStrokes(const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    // The controller is declared before the worker, so it is destroyed after it and the pointer
    // handed over below stays valid for the worker's whole life.
    FilterWorkerController controller(threads);
    FilterStrokesWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

// Builds an engine with its seeds in place but no mark drawn, so each cell still shows itself. The
// radius is a percentage here and a fraction in the engine: 40 becomes 0.4, and 100 becomes
// exactly 1.0.
std::unique_ptr<FilterStrokesEngine> engineFor(const QSize& size, int type, int amount, int angle = 0,
                                               int radius = 0)
{
    auto engine = std::make_unique<FilterStrokesEngine>();
    engine->setAngle(angle);
    engine->setSpread(float(radius) / 100.0f);
    // The size must come before generate(), because the number of seeds and their positions depend
    // on the grid it sets up.
    engine->setSize(size.width(), size.height());
    engine->generate(amount, type);
    return engine;
}

// Draws the mark of seed i in the way that belongs to the engine's type. There is no default
// branch: with a type outside these four the grid stays as it was.
void drawSeed(FilterStrokesEngine& engine, int i)
{
    switch (engine.type()) {
    case FilterStrokesEngine::SprayedStrokes:
        engine.drawLine(i, false);
        break;
    case FilterStrokesEngine::Crosshatch:
        engine.drawCrosshatch(i);
        break;
    case FilterStrokesEngine::Square:
        engine.drawSquare(i);
        break;
    case FilterStrokesEngine::Circle:
        engine.drawDisc(i);
        break;
    }
}

// The filter drawn seed by seed in order and painted pixel by pixel on this thread.
QImage sequentialStrokes(const QImage& source, FilterStrokesEngine& engine)
{
    // All seeds go first, since a later mark may cover a cell of an earlier one. Rendering a pixel
    // before the last seed is drawn could show a source that is replaced afterwards.
    for (int i = 0; i < engine.seedCount(); ++i)
        drawSeed(engine, i);
    // A deep copy, so that renderPixel() reads original pixels while it writes. Sharing one buffer
    // would let pixels already painted leak into later ones.
    QImage result = source.copy();
    // The buffers are walked as one 32-bit value per pixel with the width as row length. That
    // holds because rows of a 32-bit QImage have no padding.
    const auto* src = reinterpret_cast<const quint32*>(source.constBits());
    auto* dst = reinterpret_cast<quint32*>(result.bits());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            engine.renderPixel(x, y, src, dst, source.width(), source.height());
    return result;
}

// Cells whose source moved: (column, row) -> shown position.
QVector<QPair<QPoint, QPointF>> movedCells(const FilterStrokesEngine& engine)
{
    // A seed's own cell shows its own position even after drawing, so it is missing from this
    // list. The tests that count or predict cells leave out offset 0 for that reason.
    QVector<QPair<QPoint, QPointF>> cells;
    for (int row = 0; row < engine.gridHeight(); ++row)
        for (int column = 0; column < engine.gridWidth(); ++column)
            if (engine.cellSource(column, row) != QPointF(column, row))
                cells.append({QPoint(column, row), engine.cellSource(column, row)});
    return cells;
}

// Shows the Strokes page with the stored action and returns it. The result is null when the box
// has no such page or it has another type; nothing is shown then, and callers check the pointer
// first.
EditorPropertyStrokes* openPage(PageEditor& editor, const ActionProperty& stored)
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyStrokes*>(box->page(QStringLiteral("Strokes")));
    if (page)
        box->showPropertyWidget(QStringLiteral("Strokes"), stored);
    return page;
}

// True once a result exists and no run is going on. The null check matters right after opening,
// when no run may have started yet. After a slider change this can still be true for the old
// result, so tests that change values also compare the picture.
bool settled(EditorPropertyStrokes* page)
{
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

// Not the plain opposite of strokeSlidersHidden(): if just one of the two sliders is hidden, both
// functions return false. isHidden() tells the slider's own state, whether or not its parents are
// on screen.
bool strokeSlidersShown(EditorPropertyStrokes* page)
{
    return !page->angleBox()->isHidden() && !page->thicknessBox()->isHidden();
}

bool strokeSlidersHidden(EditorPropertyStrokes* page)
{
    return page->angleBox()->isHidden() && page->thicknessBox()->isHidden();
}

} // namespace

// The order runs from the bare engine through the worker to the page. Most tests take their rows
// from the function of the same name ending in _data, and each row starts with fresh engines or a
// fresh editor.
class TestStrokes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The language base has to be set before the language is loaded. English is fixed because
        // the page test compares labels and button texts such as "Thickness" and "Sprayed
        // Strokes".
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Runs before each test and each data row, so the page sees the same screen size on every
    // machine. cleanup() takes the override away again.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    // The longer side of the grid is held to 1024 cells and the scale is photo size over grid
    // size. 4000 x 3000 gives 4000 / 1024 = 3.90625, and 3000 / 3.90625 = 768 rows. For 5000 x 1
    // the short side would come to 0.2, so it is kept at one row and its scale is 1 / 1 = 1.0.
    void gridForPhotoSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<double>("scaleY");
        QTest::newRow("small photo keeps its size") << QSize(800, 600) << QSize(800, 600) << 1.0 << 1.0;
        QTest::newRow("1024 square") << QSize(1024, 1024) << QSize(1024, 1024) << 1.0 << 1.0;
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QSize(1024, 768) << 3.90625 << 3.90625;
        QTest::newRow("3000 x 4000") << QSize(3000, 4000) << QSize(768, 1024) << 3.90625 << 3.90625;
        QTest::newRow("2048 x 8") << QSize(2048, 8) << QSize(1024, 4) << 2.0 << 2.0;
        QTest::newRow("very thin keeps one row") << QSize(5000, 1) << QSize(1024, 1) << 4.8828125 << 1.0;
        QTest::newRow("very tall keeps one column") << QSize(1, 5000) << QSize(1, 1024) << 1.0 << 4.8828125;
    }
    void gridForPhotoSize()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, grid);
        QFETCH(double, scaleX);
        QFETCH(double, scaleY);
        FilterStrokesEngine engine;
        engine.setSize(size.width(), size.height());
        QCOMPARE(QSize(engine.gridWidth(), engine.gridHeight()), grid);
        QCOMPARE(engine.scaleX(), scaleX);
        QCOMPARE(engine.scaleY(), scaleY);
        // Every cell starts on its own position.
        for (const QPoint& cell : {QPoint(0, 0), QPoint(grid.width() - 1, grid.height() - 1),
                                   QPoint(grid.width() / 2, grid.height() / 3)})
            QCOMPARE(engine.cellSource(cell.x(), cell.y()), QPointF(cell));
        // The three cells above give a readable failure; this covers the whole grid. A new engine
        // must therefore show the picture unmoved until a mark is drawn.
        QVERIFY(movedCells(engine).isEmpty());
    }

    void seedsFromAmount_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("count");
        // 200 x 100 cells: 2 * 20000 / (amount + 1).
        QTest::newRow("crosshatch at the lowest amount: one seed per cell") << 1 << 1 << 20000;
        // 40000 / 11 is 3636.36 and 40000 / 101 is 396.04: the count is cut down to a whole
        // number.
        QTest::newRow("strokes at 10") << 0 << 10 << 3636;
        QTest::newRow("circles at 100") << 3 << 100 << 396;
        QTest::newRow("an amount of 0 reads as 1") << 2 << 0 << 20000;
    }
    void seedsFromAmount()
    {
        QFETCH(int, type);
        QFETCH(int, amount);
        QFETCH(int, count);
        // 200 x 100 is below the 1024 limit, so cells and pixels coincide and the seed bounds can
        // be given in photo size.
        auto engine = engineFor(QSize(200, 100), type, amount);
        QCOMPARE(engine->type(), type);
        QCOMPARE(engine->seedCount(), count);
        // A length stays below the amount. At amount 1 the only length left is 0, which is why the
        // lowest setting changes no pixel when the thickness is 0.
        const int lengthLimit = std::max(1, amount);
        for (int i = 0; i < engine->seedCount(); ++i) {
            const StrokeSeed& s = engine->seed(i);
            QVERIFY(s.x >= 0 && s.x < 200 && s.y >= 0 && s.y < 100);
            QVERIFY(s.length < lengthLimit);
        }
        // The same size, amount and type give the same seeds, also when the generator moved on.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        qrand();
        // The second engine gets another angle and radius on purpose: neither may influence where
        // the seeds fall or how long they are.
        QT_WARNING_POP
        auto again = engineFor(QSize(200, 100), type, amount, 77, 40);
        // Checked before the loop, so that no index runs past the end of the second engine's
        // seeds.
        QCOMPARE(again->seedCount(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(again->seed(i).x, engine->seed(i).x);
            QCOMPARE(again->seed(i).y, engine->seed(i).y);
            QCOMPARE(again->seed(i).length, engine->seed(i).length);
        }
    }

    // A circle takes the cells with dx * dx + dy * dy up to the amount: 30 holds 5 * 5 = 25 but
    // not 6 * 6 = 36, so it reaches 5. The square rows fit a fifth of the amount, 100 to 20 and 10
    // to 2, with 4 raised to 1.
    void dabSizes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("reach");
        QTest::newRow("circle 100: radius 10") << 3 << 100 << 10;
        QTest::newRow("circle 30: radius 5") << 3 << 30 << 5;
        QTest::newRow("circle 1: the four neighbours") << 3 << 1 << 1;
        QTest::newRow("square 100: half size 20") << 2 << 100 << 20;
        QTest::newRow("square 10: half size 2") << 2 << 10 << 2;
        QTest::newRow("square 4: half size 1") << 2 << 4 << 1;
    }
    void dabSizes()
    {
        QFETCH(int, type);
        QFETCH(int, amount);
        QFETCH(int, reach);
        const QSize size(200, 200);
        // This engine is only searched for seeds and never drawn on. The drawing engines below
        // have the same size, type and amount, so index i means the same seed in both.
        auto seeds = engineFor(size, type, amount);
        int dabs = 0, furthest = 0, filled = 0, inside = 0;
        for (int i = 0; i < seeds->seedCount() && dabs < 12; ++i) {
            const StrokeSeed s = seeds->seed(i);
            // Keeps seeds at least 30 cells from the edges. The widest dab reaches 20, so none is
            // cut off and the cell counts below hold.
            if (s.x < 30 || s.y < 30 || s.x >= 170 || s.y >= 170)
                continue;
            ++dabs;
            // One dab on a fresh grid.
            auto engine = engineFor(size, type, amount);
            drawSeed(*engine, i);
            for (const auto& cell : movedCells(*engine)) {
                const int dx = cell.first.x() - s.x, dy = cell.first.y() - s.y;
                // At scale 1 and without thickness a drawn cell shows exactly the seed's position,
                // not a point near it.
                QCOMPARE(cell.second, QPointF(s.x, s.y));
                if (type == FilterStrokesEngine::Circle)
                    QVERIFY2(dx * dx + dy * dy <= amount, qPrintable(QString("%1 %2").arg(dx).arg(dy)));
                // The furthest offset on either axis over all twelve dabs. A single dab has gaps
                // and may miss its outermost cells.
                furthest = std::max({furthest, std::abs(dx), std::abs(dy)});
                ++filled;
            }
            // Counts the cells twelve full dabs would take, without their centres, which
            // movedCells() never lists. A circle of amount 1 has 4 such cells, 48 in total; a
            // square of half size 1 has 8, 96 in total.
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if ((dx || dy) && (type == FilterStrokesEngine::Square || dx * dx + dy * dy <= amount))
                        ++inside;
        }
        // Without this the test could pass with too few seeds away from the edges, or with none.
        QCOMPARE(dabs, 12);
        QCOMPARE(furthest, reach);
        // Two cells in three are drawn.
        QVERIFY2(filled > inside / 2 && filled < inside * 5 / 6, qPrintable(QString("%1 of %2").arg(filled).arg(inside)));
    }

    // A crosshatch draws a stroke and a second one across it, so at 0 and at 270 degrees it covers
    // both the row and the column. Sprayed strokes cover just one of them.
    void strokeDirections_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("alongRow");
        QTest::addColumn<bool>("alongColumn");
        QTest::newRow("strokes at 0 degrees") << 0 << 0 << true << false;
        QTest::newRow("strokes at 90 degrees") << 0 << 90 << false << true;
        QTest::newRow("crosshatch at 0 degrees") << 1 << 0 << true << true;
        QTest::newRow("crosshatch at 270 degrees") << 1 << 270 << true << true;
    }
    void strokeDirections()
    {
        QFETCH(int, type);
        QFETCH(int, angle);
        QFETCH(bool, alongRow);
        QFETCH(bool, alongColumn);
        const QSize size(120, 120);
        auto seeds = engineFor(size, type, 30, angle);
        int drawn = 0;
        for (int i = 0; i < seeds->seedCount() && drawn < 10; ++i) {
            const StrokeSeed s = seeds->seed(i);
            // Lengths are at most 29 here, so a seed between 35 and 84 keeps its stroke between 6
            // and 113 on a 120 cell grid. Strokes shorter than 3 are passed over because they say
            // little about direction.
            if (s.length < 3 || s.x < 35 || s.y < 35 || s.x >= 85 || s.y >= 85)
                continue;
            ++drawn;
            auto engine = engineFor(size, type, 30, angle);
            drawSeed(*engine, i);
            // Packing is unique since rows stay below 1000. A seed at (50, 60) with length 3 at 0
            // degrees expects 47060 to 53060 in steps of 1000, without 50060.
            QSet<int> expected; // column * 1000 + row
            for (int d = -s.length; d <= s.length; ++d) {
                // The seed's own cell shows itself and so does not count as moved.
                if (d == 0)
                    continue;
                if (alongRow)
                    expected.insert((s.x + d) * 1000 + s.y);
                if (alongColumn)
                    expected.insert(s.x * 1000 + s.y + d);
            }
            QSet<int> got;
            for (const auto& cell : movedCells(*engine)) {
                QCOMPARE(cell.second, QPointF(s.x, s.y));
                got.insert(cell.first.x() * 1000 + cell.first.y());
            }
            // Sets are compared as a whole: a gap in the stroke fails just as a cell beside it
            // does. A stroke runs its length to both sides, 2 * length cells in all.
            QCOMPARE(got, expected);
        }
        QCOMPARE(drawn, 10);
    }

    // Thickness 100 spreads a stroke up to 5 cells to each side; each moved cell keeps the
    // jitter's offset, so it shows a point near the seed.
    void thicknessSpreadsStrokes()
    {
        const QSize size(120, 120);
        auto seeds = engineFor(size, 0, 30, 0, 100);
        QCOMPARE(seeds->spread(), 1.0f);
        int furthestRow = 0, drawn = 0;
        for (int i = 0; i < seeds->seedCount() && drawn < 10; ++i) {
            const StrokeSeed s = seeds->seed(i);
            // Leaves room for the longest stroke plus the spread: 29 + 5 = 34 cells, so a seed
            // from 40 to 79 stays between 6 and 113.
            if (s.x < 40 || s.y < 40 || s.x >= 80 || s.y >= 80)
                continue;
            ++drawn;
            auto engine = engineFor(size, 0, 30, 0, 100);
            drawSeed(*engine, i);
            for (const auto& cell : movedCells(*engine)) {
                const int dx = cell.first.x() - s.x, dy = cell.first.y() - s.y;
                QVERIFY(std::abs(dy) <= 5);
                QVERIFY(std::abs(dx) <= s.length + 5);
                // With a step of one whole cell the jitter lands on cells: no fraction is left.
                QCOMPARE(cell.second, QPointF(s.x, s.y));
                furthestRow = std::max(furthestRow, std::abs(dy));
            }
        }
        QCOMPARE(drawn, 10);
        // The bound inside the loop is a limit; this shows that the spread really gets there in at
        // least one of the ten strokes.
        QCOMPARE(furthestRow, 5);

        // Half a cell: the shown point is the seed plus the leftover half.
        auto half = engineFor(size, 0, 30, 0, 50);
        // All seeds may share one grid here. Only the fraction of each shown point is tested, so
        // it does not matter which stroke won a cell.
        for (int i = 0; i < half->seedCount(); ++i)
            half->drawLine(i, false);
        for (const auto& cell : movedCells(*half)) {
            const QPointF p = cell.second;
            // Twice a whole or half position is a whole number: 12.5 gives 25 and passes, 12.3
            // gives 24.6 and fails. The margin takes up float rounding.
            QVERIFY(std::abs(p.x() * 2 - std::round(p.x() * 2)) < 1e-4);
            QVERIFY(std::abs(p.y() * 2 - std::round(p.y() * 2)) < 1e-4);
        }
    }

    // The two scaled rows use 2048 x 8, which becomes a grid of 1024 x 4 at scale 2. There several
    // pixels share a cell, which the 90 x 70 rows never reach.
    void workerMatchesDrawingInOrder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("radius");
        QTest::newRow("sprayed strokes") << QSize(90, 70) << 0 << 8 << 135 << 20;
        QTest::newRow("crosshatch") << QSize(90, 70) << 1 << 10 << 30 << 0;
        QTest::newRow("squares") << QSize(90, 70) << 2 << 20 << 0 << 0;
        QTest::newRow("circles") << QSize(90, 70) << 3 << 40 << 0 << 0;
        QTest::newRow("strokes on a scaled grid") << QSize(2048, 8) << 0 << 5 << 45 << 60;
        QTest::newRow("squares on a scaled grid") << QSize(2048, 8) << 2 << 3 << 0 << 0;
    }
    void workerMatchesDrawingInOrder()
    {
        QFETCH(QSize, size);
        QFETCH(int, type);
        QFETCH(int, amount);
        QFETCH(int, angle);
        QFETCH(int, radius);
        const QImage source = photo(size);
        const QVariantMap parameters{{"type", type}, {"amount", double(amount)}, {"angle", double(angle)},
                                     {"radius", double(radius)}};
        const QImage result = runStrokes(source, parameters);
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        // Two untouched copies would also match each other, so the picture must first be shown to
        // change.
        QVERIFY(result != source);
        // sequentialStrokes() leaves its marks in this engine. The check of untouched cells
        // further down reads that grid, so it has to come after this call.
        auto engine = engineFor(size, type, amount, angle, radius);
        QCOMPARE(result, sequentialStrokes(source, *engine));
        // The same settings give the same picture, whatever the band count.
        QCOMPARE(runStrokes(source, parameters, 1), result);
        // One band and eight bands must agree with the default three: a mark that crosses a band
        // border may not depend on which thread gets there first.
        QCOMPARE(runStrokes(source, parameters, 8), result);

        // Pixels of cells no mark reached: unchanged for strokes; dabs show the cell's corner.
        const double scale = engine->scaleX();
        int untouched = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Rounding can step past the last cell: x = 2047 at scale 2 gives 1023.5, which
                // rounds to 1024, while the last column is 1023.
                const int column = std::min(qRound(x / scale), engine->gridWidth() - 1);
                const int row = std::min(qRound(y / scale), engine->gridHeight() - 1);
                if (engine->cellSource(column, row) != QPointF(column, row))
                    continue;
                ++untouched;
                // Strokes move a pixel by its cell's offset, which is zero here. Dabs take the
                // colour at the cell's own place: at scale 2, x = 3 belongs to column 2 and so
                // shows the source at x = 4. At scale 1 both come to the same pixel.
                if (type <= 1)
                    QCOMPARE(result.pixel(x, y), source.pixel(x, y));
                else
                    QCOMPARE(result.pixel(x, y),
                             source.pixel(std::min(qRound(column * scale), size.width() - 1),
                                          std::min(qRound(row * scale), size.height() - 1)));
            }
        // Guards the loop above, which would prove nothing if marks covered the whole grid.
        QVERIFY(untouched > 0);
    }

    // Each row pairs a strange map with the plain one it must behave like. Values that are not
    // finite count as missing, while finite ones too large or too small stop at the nearest end of
    // the range.
    void neutralAndOddParameters_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QVariantMap>("sameAs");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Also what absent values come to: amount 1, angle 0 and thickness 0.
        const QVariantMap one{{"type", 0}, {"amount", 1.0}, {"angle", 0.0}, {"radius", 0.0}};
        QTest::newRow("amount 0.5 reads as 1") << QVariantMap{{"type", 0}, {"amount", 0.5}} << one;
        QTest::newRow("amount 0 reads as 1") << QVariantMap{{"type", 0}, {"amount", 0.0}} << one;
        QTest::newRow("negative amount") << QVariantMap{{"type", 0}, {"amount", -40.0}} << one;
        QTest::newRow("NaN amount") << QVariantMap{{"type", 0}, {"amount", nan}} << one;
        QTest::newRow("text amount") << QVariantMap{{"type", 0}, {"amount", "many"}} << one;
        QTest::newRow("no parameters") << QVariantMap() << one;
        QTest::newRow("7.5 rounds to 8") << QVariantMap{{"type", 3}, {"amount", 7.5}}
                                         << QVariantMap{{"type", 3}, {"amount", 8}};
        // The limit has to be applied while the value is still a double, because converting 1e300
        // to int is undefined in C++.
        QTest::newRow("huge amount stops at 100") << QVariantMap{{"type", 2}, {"amount", 1e300}}
                                                  << QVariantMap{{"type", 2}, {"amount", 100}};
        QTest::newRow("infinite angle reads as 0")
            << QVariantMap{{"type", 0}, {"amount", 20.0}, {"angle", inf}}
            << QVariantMap{{"type", 0}, {"amount", 20.0}, {"angle", 0}};
        // The angle is held at the end, not wrapped: 1e12 degrees taken modulo 360 would leave
        // 280.
        QTest::newRow("angle past a turn stops at 360")
            << QVariantMap{{"type", 1}, {"amount", 20.0}, {"angle", 1e12}}
            << QVariantMap{{"type", 1}, {"amount", 20.0}, {"angle", 360}};
        QTest::newRow("huge thickness stops at 100")
            << QVariantMap{{"type", 0}, {"amount", 20.0}, {"radius", 1e9}}
            << QVariantMap{{"type", 0}, {"amount", 20.0}, {"radius", 100}};
        QTest::newRow("NaN thickness reads as 0")
            << QVariantMap{{"type", 0}, {"amount", 20.0}, {"radius", nan}}
            << QVariantMap{{"type", 0}, {"amount", 20.0}, {"radius", 0}};
    }
    void neutralAndOddParameters()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QVariantMap, sameAs);
        const QImage source = photo(QSize(60, 40));
        const QImage result = runStrokes(source, parameters);
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result, runStrokes(source, sameAs));
    }

    // Checks settings that must return the source pixel for pixel. An unknown type is left alone,
    // not drawn as the nearest known one.
    void picturesLeftAsTheyAre_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        // Every stroke has length 0 and no thickness: each seed marks only its own cell.
        QTest::newRow("crosshatch at the lowest amount, thickness 0")
            << QVariantMap{{"type", 1}, {"amount", 0.5}, {"angle", 135.0}, {"radius", 0.0}};
        QTest::newRow("a type the filter does not know") << QVariantMap{{"type", 7}, {"amount", 20.0}};
        QTest::newRow("negative type") << QVariantMap{{"type", -1}, {"amount", 20.0}};
    }
    void picturesLeftAsTheyAre()
    {
        QFETCH(QVariantMap, parameters);
        const QImage source = photo(QSize(60, 40));
        QCOMPARE(runStrokes(source, parameters), source);
        // A null picture must come back null under the same settings, without being drawn on.
        QVERIFY(runStrokes(QImage(), parameters).isNull());
    }

    // Opening, the controls, the built map, hiding the stroke sliders and Apply, on the real editor.
    void pageRunsAndApplies()
    {
        const QImage original = photo(QSize(120, 90));
        PageEditor editor(original);
        editor.host.show();
        EditorPropertyStrokes* page = openPage(editor, ActionProperty());
        QVERIFY(page);
        // The expected range and opening value of each slider. The Amount slider works in doubled
        // units for the two stroke types: its 20 is stored as 10.0.
        const struct {
            CoSliderBox* box;
            const char* label;
            double low, high, value;
        } sliders[] = {{page->amountBox(), "Amount", 1, 100, 20},
                       {page->angleBox(), "Angle", 0, 360, 135},
                       {page->thicknessBox(), "Thickness", 0, 100, 20}};
        for (const auto& s : sliders) {
            QCOMPARE(s.box->minimum(), s.low);
            QCOMPARE(s.box->maximum(), s.high);
            QCOMPARE(s.box->value(), s.value);
            QVERIFY(!s.box->hasTracking());
            QCOMPARE(s.box->slider()->sliderType(), int(CoSlider::Bar));
            QCOMPARE(s.box->slider()->label(), QString(s.label));
        }
        const QList<QAbstractButton*> buttons = page->typeGroup()->buttons();
        QCOMPARE(buttons.size(), 4);
        const QStringList texts{"Crosshatch", "Sprayed Strokes", "Circle", "Square"};
        // The ids are the filter's type numbers and do not follow the button order. Saved actions
        // hold these numbers, so moving a button must not change its id.
        const QList<int> ids{1, 0, 3, 2};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(buttons.at(i)->text(), texts.at(i));
            QCOMPARE(page->typeGroup()->id(buttons.at(i)), ids.at(i));
        }
        QCOMPARE(page->typeGroup()->checkedId(), 1);
        QVERIFY(strokeSlidersShown(page));
        QVERIFY(page->maskFrame());

        // Opening the page starts a run by itself. No control has been touched yet, so this result
        // belongs to the opening values.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        const QVariantMap first{{"type", 1}, {"amount", 10.0}, {"angle", 135.0}, {"radius", 20.0}};
        QCOMPARE(page->resultImage(), runStrokes(original, first));

        ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("Strokes"));
        QCOMPARE(built.text(), QStringLiteral("Brush Strokes"));
        QCOMPARE(built.parameters(), first);
        // The comparison of whole maps does not settle the stored kinds: the type must be kept as
        // an int and the amount as a double.
        QCOMPARE(int(built.value("type").userType()), int(QMetaType::Int));
        QCOMPARE(int(built.value("amount").userType()), int(QMetaType::Double));

        // Dabs hide the direction and the thickness, and store the amount as it stands.
        page->typeGroup()->button(3)->click();
        QVERIFY(strokeSlidersHidden(page));
        QCOMPARE(page->buildActionProperty(false).value("amount").toDouble(), 20.0);
        page->typeGroup()->button(2)->click();
        QVERIFY(strokeSlidersHidden(page));
        page->amountBox()->setValue(35);
        // The picture is part of the condition because the page may still count as settled on its
        // old result just after setValue().
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() == runStrokes(original, {{"type", 2}, {"amount", 35.0}}), 20000);
        page->typeGroup()->button(0)->click();
        QVERIFY(strokeSlidersShown(page));
        page->amountBox()->setValue(1);
        built = page->buildActionProperty(false);
        QCOMPARE(built.value("type").toInt(), 0);
        // Half of 1 is stored as the fraction 0.5, not rounded to 0 or 1, so that reopening can
        // double it back to 1.
        QCOMPARE(built.value("amount").toDouble(), 0.5);
        page->angleBox()->setValue(60);
        page->thicknessBox()->setValue(80);
        page->amountBox()->setValue(16);
        // Slider value 16 is halved to 8.0. The intermediate changes may start runs of their own;
        // only the picture for the last values ends the wait.
        const QVariantMap last{{"type", 0}, {"amount", 8.0}, {"angle", 60.0}, {"radius", 80.0}};
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() == runStrokes(original, last), 20000);

        // Taken before Apply, so that the editor's picture and the replay are measured against
        // what the page showed.
        const QImage result = page->resultImage();
        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // Entry 0 is there before Apply, and the applied action follows at index 1.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("Strokes"));
        for (auto it = last.begin(); it != last.end(); ++it)
            QCOMPARE(recorded.value(it.key()), it.value());
        QCOMPARE(editor.area->currentImage(), result);
        // The recorded action finds its worker by name in the macro table. A placeholder there
        // would mean that the action can be stored but not replayed.
        FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("Strokes"));
        QVERIFY(replay && !replay->isPlaceholder());
        QCOMPARE(replayThroughMacroTable("Strokes", original, recorded.parameters()), result);
    }

    // Reopening is the reverse of buildActionProperty(): the amount is doubled for stored types 0
    // and 1 and taken as it is otherwise. Values that are missing or no numbers leave the slider
    // at its opening value of 20, 135 or 20.
    void storedActionReopens_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<bool>("strokeSliders");
        QTest::newRow("nothing stored") << QVariantMap() << 1 << 20.0 << 135.0 << 20.0 << true;
        QTest::newRow("crosshatch 7.5 doubles to 15")
            << QVariantMap{{"type", 1}, {"amount", 7.5}, {"angle", 45.0}, {"radius", 70.0}} << 1 << 15.0 << 45.0
            << 70.0 << true;
        QTest::newRow("sprayed strokes, fractions of angle and thickness truncated")
            << QVariantMap{{"type", 0}, {"amount", 50.0}, {"angle", 200.9}, {"radius", 33.7}} << 0 << 100.0
            << 200.0 << 33.0 << true;
        QTest::newRow("squares keep the amount")
            << QVariantMap{{"type", 2}, {"amount", 30.0}, {"angle", 10.0}, {"radius", 5.0}} << 2 << 30.0 << 10.0
            << 5.0 << false;
        QTest::newRow("circles, absent angle and thickness keep theirs")
            << QVariantMap{{"type", 3}, {"amount", 64.0}} << 3 << 64.0 << 135.0 << 20.0 << false;
        // Type 9 leaves the crosshatch button checked, yet the amount stays 12: doubling goes by
        // the stored type, not by the button that ends up checked.
        QTest::newRow("unknown type keeps crosshatch")
            << QVariantMap{{"type", 9}, {"amount", 12.0}, {"angle", 90.0}, {"radius", 0.0}} << 1 << 12.0 << 90.0
            << 0.0 << true;
        // Each end is met: 1e12 stops at 100, -1e12 at 0 and 1e300 at 100, before any of them
        // reaches a slider.
        QTest::newRow("out of range values stop at the ends")
            << QVariantMap{{"type", 0}, {"amount", 1e12}, {"angle", -1e12}, {"radius", 1e300}} << 0 << 100.0
            << 0.0 << 100.0 << true;
        QTest::newRow("values that are no numbers keep the defaults")
            << QVariantMap{{"type", 2}, {"amount", "x"}, {"angle", std::numeric_limits<double>::quiet_NaN()},
                           {"radius", "y"}}
            << 2 << 20.0 << 135.0 << 20.0 << false;
    }
    void storedActionReopens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, type);
        QFETCH(double, amount);
        QFETCH(double, angle);
        QFETCH(double, thickness);
        QFETCH(bool, strokeSliders);
        PageEditor editor(photo());
        editor.host.show();
        // The action always carries the name Strokes, even in the row with an empty map, so that
        // row tests missing values and not a missing action.
        EditorPropertyStrokes* page = openPage(editor, ActionProperty(QStringLiteral("Strokes"), stored));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->typeGroup()->checkedId(), type);
        QCOMPARE(page->amountBox()->value(), amount);
        QCOMPARE(page->angleBox()->value(), angle);
        QCOMPARE(page->thicknessBox()->value(), thickness);
        QCOMPARE(strokeSlidersShown(page), strokeSliders);
        // Both functions are asked because each is false when only one slider is hidden; together
        // they demand that the two change as a pair.
        QCOMPARE(strokeSlidersHidden(page), !strokeSliders);
        QCOMPARE(page->resultImage().size(), photo().size());
    }
};

QTEST_MAIN(TestStrokes)
#include "tst_strokes.moc"
