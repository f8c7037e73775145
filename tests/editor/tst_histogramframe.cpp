/*
 * Checks the editor's histogram box and the worker that fills its counts. The box tests pass
 * made-up histograms to setHistogram and then look at the widget's data() or at the pixels it
 * paints, where bin i stands in column i + 1. The area tests build a whole EditorArea and watch
 * where the box settles and whether its minimised state outlives the area. That state lives in
 * CoConfigStore, which these tests share, so each sets it before building an area. The worker
 * tests send an image through FilterProcessor and compare the table with counts made here.
 */
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "editor/filter/FilterHistogramWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/Histogram.h"
#include "editor/pagebase/HistogramFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Puts all pixels of each listed channel into one bin. Red totals pixels in either case: spike(50,
// 3200, {1}) would fill green bin 50 and park 3200 red pixels in bin 0.
Histogram spike(int bin, int pixels, const QList<int>& channels = {0, 1, 2})
{
    Histogram h;
    for (int c : channels)
        h.counts[c][bin] = pixels;
    // The red total is the pixel count the box scales by.
    if (!channels.contains(0))
        h.counts[0][0] = pixels;
    return h;
}

// The box's drawing on white, as the offscreen platform renders it.
QImage render(HistogramFrame& frame)
{
    // Showing the frame and handling its events settles the layout, so the widget's size is final
    // before the image is made from it.
    frame.show();
    QApplication::processEvents();
    HistogramFrame_Widget* widget = frame.histogramWidget();
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and DrawChildren alone leaves out the window
    // background. Without this fill the tests could not tell painted pixels from untouched ones.
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool isWhite(QRgb p)
{
    // The small tolerance lets an almost white, antialiased pixel count as empty.
    return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250;
}

// Both ends are included: rows 10 to 40 are 31 pixels, the most that call can return.
int nonWhiteInColumn(const QImage& image, int x, int fromY, int toY)
{
    int n = 0;
    for (int y = fromY; y <= toY; ++y)
        n += isWhite(image.pixel(x, y)) ? 0 : 1;
    return n;
}

// Runs the worker once over the image and gives back a copy of the target. The target travels as a
// bare pointer in the parameters, so it must outlive the run; without withHistogram the worker
// gets no pointer at all.
Histogram runWorker(const QImage& image, bool withHistogram, Histogram* target, QImage* returned)
{
    FilterHistogramWorker worker;
    FilterProcessor processor;
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    QVariantMap parameters;
    if (withHistogram)
        parameters.insert("histogram", QVariant::fromValue(static_cast<void*>(target)));
    processor.process(&worker, image, ActionProperty("___HISTOGRAM_SOURCE___", parameters), 0, 0, 100);
    // The signal may already have come during process(). Waiting then would look for a second one
    // and lose the full ten seconds.
    if (finished.isEmpty())
        finished.wait(10000);
    // After a timeout the returned image stays as the caller made it, so a later comparison with
    // the source fails instead of reading an empty spy.
    if (returned && !finished.isEmpty())
        *returned = finished.first().at(0).value<QImage>();
    return *target;
}

} // namespace

class TestHistogramFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }

    void spikeSpreadsOver17Bins();
    void firstHistogramIsAlsoBefore();
    void paintsGridBarsAndMarkers();
    void markersOutsideRangeDrawNone();
    void hiddenChannels_data();
    void hiddenChannels();
    void fewPixelsReachTopWithoutDivision();
    void minimizedStateIsKept();
    void keepsToTheViewsBottomRight();
    void keepsLeftOfAPageOverTheView();

    void workerCounts_data();
    void workerCounts();
    void workerWithoutHistogramCountsNothing();
    void workerClearsBeforeCounting();
};

// A radius of 8 spreads bin 100 over 100 - 8 = 92 to 100 + 8 = 108, which is 17 bins. The centre
// must stay higher than its neighbour, so a flat average would not pass.
void TestHistogramFrame::spikeSpreadsOver17Bins()
{
    int counts[256] = {};
    counts[100] = 100000;
    HistogramFrame_Widget::smooth(counts, 8);
    int first = -1, last = -1, total = 0;
    for (int i = 0; i < 256; ++i) {
        if (counts[i] > 0) {
            if (first < 0)
                first = i;
            last = i;
        }
        total += counts[i];
    }
    QCOMPARE(first, 92);
    QCOMPARE(last, 108);
    // Rounding down may lose less than one count in each of the 17 bins, and it must not add any.
    QVERIFY(total <= 100000);
    QVERIFY(total >= 100000 - 17);
    QCOMPARE(counts[92], counts[108]);
    QVERIFY(counts[100] > counts[99]);

    // At the ends the missing neighbours read the end bin.
    int edge[256] = {};
    edge[0] = 1000;
    HistogramFrame_Widget::smooth(edge, 8);
    // The eight neighbours missing on the left read 1000 as well. Together with the centre they
    // carry more than half of a symmetric weight, hence more than 500. Bin 9 is one step beyond
    // the radius and gets nothing.
    QVERIFY(edge[0] > 500);
    QCOMPARE(edge[9], 0);
}

void TestHistogramFrame::firstHistogramIsAlsoBefore()
{
    HistogramFrame frame;
    // The pointer is kept across setHistogram and reset, so the widget has to update this one Data
    // object in place.
    const HistogramFrame_Widget::Data* d = frame.histogramWidget()->data();
    frame.setHistogram(spike(50, 3200), false);
    QVERIFY(d->hasBefore);
    QCOMPARE(d->beforePeak, 3200);
    // 3200 pixels give a scale of 100, which is 32 pixels to one step.
    QCOMPARE(d->beforeScale, 100);
    QVERIFY(d->before.counts[1][50] > 0);

    frame.setHistogram(spike(200, 6400), false);
    QCOMPARE(d->currentPeak, 6400);
    QCOMPARE(d->beforePeak, 3200);
    QVERIFY(d->before.counts[1][50] > 0);
    QCOMPARE(d->before.counts[1][200], 0);

    // A reset alone does not give up the before histogram: the next call with false still leaves
    // its peak at 3200. Passing true replaces it, and the peak drops to 320.
    frame.reset();
    frame.setHistogram(spike(120, 320), false);
    QCOMPARE(d->beforePeak, 3200);
    frame.setHistogram(spike(120, 320), true);
    QCOMPARE(d->beforePeak, 320);
    QVERIFY(d->before.counts[2][120] > 0);
}

void TestHistogramFrame::paintsGridBarsAndMarkers()
{
    HistogramFrame frame;
    const QImage empty = render(frame);
    // The width is 256 bins plus a one pixel border on either side, which is why bin 100 is looked
    // up at x = 101 below.
    QCOMPARE(empty.width(), 258);
    QVERIFY(empty.height() >= 102);
    const int b = empty.height() - 2;
    // Grid: dashed lines at x = 64, 128, 192 (translated by 1), nothing between them.
    for (int k = 1; k <= 3; ++k) {
        // More than 10 painted rows prove a line, and fewer than all 31 prove that it has gaps.
        const int n = nonWhiteInColumn(empty, 64 * k + 1, 10, 40);
        QVERIFY2(n > 10 && n < 31, qPrintable(QString::number(n)));
    }
    QCOMPARE(nonWhiteInColumn(empty, 100, 10, 20), 0);
    // The horizontal line at a quarter of the height is dashed too, so three neighbouring pixels
    // are tried in case one falls into a gap.
    QVERIFY(!isWhite(empty.pixel(30, (1 * b) / 4 + 1)) || !isWhite(empty.pixel(31, (1 * b) / 4 + 1)) ||
            !isWhite(empty.pixel(32, (1 * b) / 4 + 1)));

    // A red spike at 100 reaches the top; bins far from it stay empty.
    frame.setHistogram(spike(100, 32000, {0}), false);
    QImage bars = render(frame);
    // Near the top the bar is a tint over white: red stays full while green and blue drop by the
    // same amount.
    const QRgb top = bars.pixel(101, 5);
    QVERIFY2(qRed(top) > 250 && qGreen(top) < 230 && qAbs(qGreen(top) - qBlue(top)) < 4,
             qPrintable(QString::number(top, 16)));
    QVERIFY(!isWhite(bars.pixel(101, b - 2)));
    // Columns 160 and 80 lie well away from the spike and beside the grid columns 65, 129 and 193,
    // so nothing at all may be painted there.
    QCOMPARE(nonWhiteInColumn(bars, 160, 2, b - 1), 0);
    QCOMPARE(nonWhiteInColumn(bars, 80, 2, b - 1), 0);

    // Markers: dashed grey lines at the low and high bins.
    frame.setMarkers(30, 220);
    const QImage marked = render(frame);
    QVERIFY(nonWhiteInColumn(marked, 31, 2, b - 1) > 10);
    QVERIFY(nonWhiteInColumn(marked, 221, 2, b - 1) > 10);
    const QRgb grey = marked.pixel(31, 2);
    QCOMPARE(qRed(grey), qGreen(grey));
    // Column 31 also crosses the horizontal grid lines. Comparing it with the picture before the
    // markers shows that the extra pixels come from the marker.
    QVERIFY(nonWhiteInColumn(marked, 31, 2, b - 1) > nonWhiteInColumn(bars, 31, 2, b - 1) + 10);
}

void TestHistogramFrame::markersOutsideRangeDrawNone()
{
    HistogramFrame frame;
    frame.setHistogram(spike(100, 3200), false);
    const QImage plain = render(frame);
    // The values are clamped to 0 and 255, and a marker standing at either end of the range is not
    // drawn, so the whole picture must equal the one without markers.
    frame.setMarkers(-5, 300);
    const QImage clamped = render(frame);
    QCOMPARE(frame.histogramWidget()->data()->lowMarker, 0);
    QCOMPARE(frame.histogramWidget()->data()->highMarker, 255);
    QCOMPARE(clamped, plain);
}

void TestHistogramFrame::hiddenChannels_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("greenShows");
    QTest::newRow("alpha 0 leaves the unchecked green out") << 0 << false;
    QTest::newRow("alpha 40 draws green faint, under red") << 40 << true;
}

void TestHistogramFrame::hiddenChannels()
{
    QFETCH(int, alpha);
    QFETCH(bool, greenShows);
    HistogramFrame frame;
    frame.setChannelSelectorVisible(true);
    frame.setHistogram(spike(100, 32000, {0, 1}), false);
    frame.setHiddenChannelAlpha(alpha);
    frame.channelBox(1)->click();
    QVERIFY(!frame.histogramWidget()->data()->channelVisible[1]);
    const QImage image = render(frame);
    // isVisible() is true only once the parent is shown as well, which render() has done by now.
    QVERIFY(frame.channelSelector()->isVisible());
    const QRgb p = image.pixel(101, 5);
    // Red drawn last stays the dominant colour; faint green underneath tints only the rest.
    QVERIFY2(qRed(p) > qGreen(p) + 60, qPrintable(QString::number(p, 16)));
    if (greenShows)
        QVERIFY2(qGreen(p) > qBlue(p) + 5, qPrintable(QString::number(p, 16)));
    else
        QVERIFY2(qAbs(qGreen(p) - qBlue(p)) < 3, qPrintable(QString::number(p, 16)));

    // A reset also undoes what the user chose: the green box is checked again, the selector goes
    // away and the channel is drawn as before.
    frame.reset();
    QVERIFY(frame.channelBox(1)->isChecked());
    QVERIFY(!frame.channelSelector()->isVisible());
    QVERIFY(frame.histogramWidget()->data()->channelVisible[1]);
}

void TestHistogramFrame::fewPixelsReachTopWithoutDivision()
{
    HistogramFrame frame;
    frame.setHistogram(spike(100, 10, {0}), false);
    // Ten pixels are too few for one step of the scale, 10 / 32 = 0. The painting has to handle
    // this zero without dividing by it and still take the bar to the top.
    QCOMPARE(frame.histogramWidget()->data()->currentScale, 0);
    const QImage image = render(frame);
    QVERIFY(qRed(image.pixel(101, 3)) > 250 && qGreen(image.pixel(101, 3)) < 230);
    // Empty bins still draw nothing.
    QCOMPARE(nonWhiteInColumn(image, 160, 2, image.height() - 3), 0);
    QCOMPARE(nonWhiteInColumn(image, 20, 2, image.height() - 3), 0);
}

void TestHistogramFrame::minimizedStateIsKept()
{
    // The store may hold a value from an earlier test, so the start is set by hand.
    CoConfigStore::setValue("Editor/HistogramMinimized", false);
    {
        EditorArea area(nullptr);
        HistogramFrame* frame = area.histogramFrame();
        QVERIFY(!frame->isMinimized());
        QSignalSpy state(frame, &HistogramFrame::stateChanged);
        frame->minimizeButton()->click();
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.first().at(0).toBool(), true);
        // The area is never shown here, so isVisible() would be false anyway. isHidden() tells
        // whether the widget itself was hidden.
        QVERIFY(frame->histogramWidget()->isHidden());
        QCOMPARE(CoConfigStore::value("Editor/HistogramMinimized").toBool(), true);
    }
    // The first area is gone by now, so the new one can learn the state only from the store.
    EditorArea again(nullptr);
    QVERIFY(again.histogramFrame()->isMinimized());
    QVERIFY(again.histogramFrame()->histogramWidget()->isHidden());
    again.histogramFrame()->setMinimized(false);
    QCOMPARE(CoConfigStore::value("Editor/HistogramMinimized").toBool(), false);
}

// On the work area the box stands in the view's bottom-right corner, also after the view or the
// box itself changes size.
void TestHistogramFrame::keepsToTheViewsBottomRight()
{
    CoConfigStore::setValue("Editor/HistogramMinimized", false);
    EditorArea area(nullptr);
    area.resize(1000, 700);
    area.show();
    HistogramFrame* frame = area.histogramFrame();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QWidget* view = frame->parentWidget();
    // The box keeps 9 pixels to the right edge and none to the bottom. Sizes are read anew on each
    // call, so the same check serves after every resize.
    const auto placedRight = [&] {
        return frame->pos() == QPoint(view->width() - frame->width() - 9, view->height() - frame->height());
    };
    QTRY_VERIFY(placedRight());
    // In a view smaller than the box the sum above could hold with a negative position, which this
    // rules out.
    QVERIFY(frame->x() > 0 && frame->y() > 0);
    area.resize(1200, 800);
    QTRY_VERIFY(placedRight());
    // Minimising changes the size of the box, so its position has to be worked out again.
    frame->minimizeButton()->click();
    QTRY_VERIFY(placedRight());
}

// Levels and Curves stand over the view's right edge: the box, its minimise button included, stays
// in the part of the view the user sees, as the page changes and as the area changes size.
void TestHistogramFrame::keepsLeftOfAPageOverTheView()
{
    CoConfigStore::setValue("Editor/HistogramMinimized", false);
    EditorArea area(nullptr);
    area.resize(1000, 700);
    QImage photo(640, 480, QImage::Format_ARGB32_Premultiplied);
    photo.fill(QColor(40, 120, 160));
    area.setImage(photo, 0);
    area.historyManager()->reset(nullptr, photo, area.stateMap());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    HistogramFrame* frame = area.histogramFrame();
    QWidget* view = frame->parentWidget();
    QWidget* box = area.propertyBox();
    // The view, the page and the button are all mapped into the area's coordinates, as rectangles
    // relative to different parents could not be compared.
    const auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(&area, QPoint(0, 0)), w->size()); };
    // QRect::right() is the last column inside, so the gap needs the - 1: a box ending at 590 and
    // a page starting at 600 leave 9 pixels. The width check keeps a page that has hardly opened
    // from passing.
    const auto seenWhole = [&] {
        const QRect histogram = rectIn(frame), page = rectIn(box);
        return frame->isVisible() && box->isVisible() && page.width() > 100 && rectIn(view).contains(histogram)
               && !rectIn(frame->minimizeButton()).intersects(page) && page.left() - histogram.right() - 1 >= 9;
    };
    for (const char* id : {"Level", "Curve"}) {
        emit area.sideFrame()->menuSelected(QString::fromLatin1(id), QString());
        QTRY_VERIFY2(seenWhole(), id);
        // The page stands over the view: the box keeps its margin to the page, not to the view.
        QVERIFY2(rectIn(box).left() < rectIn(view).right(), id);
        // seenWhole() accepts a wider gap too; here it must be exactly 9, so the box may not drift
        // further left than needed.
        QTRY_COMPARE(rectIn(box).left() - rectIn(frame).right() - 1, 9);
    }
    area.resize(1200, 800);
    QTRY_VERIFY(seenWhole());
}

void TestHistogramFrame::workerCounts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("one row") << QSize(37, 1);
    QTest::newRow("odd sizes over many bands") << QSize(61, 83);
    QTest::newRow("tall narrow") << QSize(1, 300);
}

void TestHistogramFrame::workerCounts()
{
    QFETCH(QSize, size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    Histogram expected;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Some pixels are fully transparent, such as (0, 0), and are stored as 0. They count
            // in bin 0 of each channel, so the totals cover the whole image. With alpha only 0 or
            // 255, premultiplying leaves the colours exact.
            const int a = (x * 7 + y * 3) % 5 == 0 ? 0 : 255;
            const QRgb p = a ? qRgba((x * 13) % 256, (y * 5) % 256, (x + y) % 256, 255) : 0;
            image.setPixel(x, y, p);
            expected.counts[0][qRed(p)]++;
            expected.counts[1][qGreen(p)]++;
            expected.counts[2][qBlue(p)]++;
        }
    }
    Histogram histogram;
    QImage returned;
    runWorker(image, true, &histogram, &returned);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(histogram.total(c), size.width() * size.height());
        for (int i = 0; i < 256; ++i)
            QCOMPARE(histogram.counts[c][i], expected.counts[c][i]);
    }
    QCOMPARE(returned, image);
}

void TestHistogramFrame::workerWithoutHistogramCountsNothing()
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(9, 9, 9));
    Histogram untouched;
    untouched.counts[0][3] = 5;
    QImage returned;
    runWorker(image, false, &untouched, &returned);
    // Bin 3 is not the image's value 9, so either counting or clearing would show up in these two
    // checks.
    QCOMPARE(untouched.counts[0][3], 5);
    QCOMPARE(untouched.total(0), 5);
    QCOMPARE(returned, image);
}

void TestHistogramFrame::workerClearsBeforeCounting()
{
    QImage first(10, 10, QImage::Format_ARGB32_Premultiplied);
    first.fill(qRgb(1, 2, 3));
    QImage second(4, 5, QImage::Format_ARGB32_Premultiplied);
    second.fill(qRgb(200, 100, 50));
    Histogram histogram;
    runWorker(first, true, &histogram, nullptr);
    runWorker(second, true, &histogram, nullptr);
    // The table holds 4 * 5 = 20 pixels from the second image alone. Had the 100 of the first
    // stayed, the total would be 120.
    QCOMPARE(histogram.total(0), 20);
    QCOMPARE(histogram.counts[0][200], 20);
    QCOMPARE(histogram.counts[0][1], 0);
    QCOMPARE(histogram.counts[2][50], 20);
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestHistogramFrame)
#include "tst_histogramframe.moc"
