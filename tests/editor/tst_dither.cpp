/*
 * Checks dithering at two levels: the filter worker called directly, and the editor page that
 * drives it. The worker tests go through runDither and compare its pictures with ordered tables,
 * hand-worked patterns or referenceDiffusion, a second implementation that reads its weights from
 * kWritten. The page tests open the Dither page in a PageEditor, poll until settled holds, and
 * compare the result with a direct run of type 10. They then follow the step through Apply or
 * Cancel into the history, and through the macro table. Pictures are compared exactly, so the
 * helpers must round just as the worker does.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "editor/artistic/EditorPropertyDither.h"
#include "editor/artistic/FilterDitherWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

const QRgb kBlack = 0xff000000u;
const QRgb kWhite = 0xffffffffu;

QImage greyPhoto(const QSize& size, int level)
{
    return filledPhoto(size, qRgb(level, level, level));
}

// Soft gradients in every channel with a bright square, so each method gives its own pattern.
QImage photo(const QSize& size = QSize(37, 23))
{
    // In this format setPixel and pixel move the raw premultiplied bytes, so tests with alpha have
    // to write colours that are already multiplied.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool square = x > 5 && x < 14 && y > 4 && y < 12;
            image.setPixel(x, y, square ? qRgb(240, 230, 250) : qRgb((x * 7) % 256, (y * 11) % 256, (x + y) * 3 % 256));
        }
    return image;
}

// A new controller and worker for each call keep the runs independent. The map is passed on as it
// is, so tests can hand in values the page does not write.
QImage runDither(const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(3);
    FilterDitherWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

// Truncates instead of rounding: qRgb(240, 230, 250) gives 71.76 + 135.01 + 28.5 = 235.27, so 235.
// A level that is off by one could flip a pixel at the threshold and, through its error, later
// pixels too.
int luminance(QRgb p)
{
    return int(float(qRed(p)) * 0.299f + float(qGreen(p)) * 0.587f + float(qBlue(p)) * 0.114f);
}

// The diffusion kernels as they are written down: rows separated by "|", "*" the current
// pixel, weights from the leftmost column.
struct Written {
    int type;
    // Column offset of the first cell in a row: cell i lies xLeft + i columns from the current
    // pixel.
    int xLeft;
    // Equals the sum of the weights, so the whole error is passed on, except for type 11: its six
    // weights of 1 over 8 pass on three quarters.
    int divisor;
    const char* rows;
};

// Looked up by position, not by type: entry i holds type i + 3, and the row names of the kernel
// test follow the same order.
const Written kWritten[] = {
        {3, 0, 8, "* 3 | 3 2"},
        {4, -1, 16, "0 * 7 | 3 5 1"},
        {5, -2, 48, "0 0 * 7 5 | 3 5 7 5 3 | 1 3 5 3 1"},
        {6, -2, 42, "0 0 * 8 4 | 2 4 8 4 2 | 1 2 4 2 1"},
        {7, -2, 32, "0 0 * 8 4 | 2 4 8 4 2"},
        {8, -2, 32, "0 0 * 5 3 | 2 4 5 4 2 | 0 2 3 2 0"},
        {9, -2, 16, "0 0 * 4 3 | 1 2 3 2 1"},
        {10, -1, 4, "0 * 2 | 1 1 0"},
        {11, -1, 8, "0 * 1 1 | 1 1 1 0 | 0 1 0 0"},
};

// A plain reading of the error diffusion: every weight from the written kernel, errors kept
// as floats per pixel, rows top to bottom, left to right.
QImage referenceDiffusion(const QImage& source, const Written& kernel, int threshold)
{
    struct Share {
        int dx, dy, weight;
    };
    // Floyd-Steinberg, for example, becomes (1, 0) with 7, (-1, 1) with 3, (0, 1) with 5 and (1,
    // 1) with 1.
    std::vector<Share> shares;
    const QStringList rows = QString::fromLatin1(kernel.rows).split('|');
    for (int dy = 0; dy < rows.size(); ++dy) {
        const QStringList cells = rows.at(dy).split(' ', Qt::SkipEmptyParts);
        for (int i = 0; i < cells.size(); ++i) {
            const int dx = kernel.xLeft + i;
            // Drops the current pixel, zero weights and cells to its left in the same row, since
            // those pixels are already drawn.
            if (cells.at(i) != QLatin1String("*") && cells.at(i).toInt() != 0 && (dy > 0 || dx > 0))
                shares.push_back({dx, dy, cells.at(i).toInt()});
        }
    }
    const int w = source.width(), h = source.height();
    // Starts at zero. A cell is complete when the scan reaches its pixel, because shares go only
    // to pixels that come later in the scan.
    std::vector<float> errors(size_t(w) * h, 0.0f);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = source.pixel(x, y);
            // The sum is cut to a whole number, and the error passed on comes from that number
            // too: 128 - 31.0625 = 96.9375 counts as 96. Sums below 0 or above 255 are not
            // clamped.
            int v = int(float(luminance(p)) + errors[size_t(y) * w + x]);
            const int a = qAlpha(p);
            if (v < threshold) {
                out.setPixel(x, y, qRgba(0, 0, 0, a));
            } else {
                // White at alpha a has a in all four bytes because the format is premultiplied.
                // The error is still measured against 255, whatever the alpha.
                out.setPixel(x, y, qRgba(a, a, a, a));
                v -= 255;
            }
            // Shares that fall outside the picture are lost, not spread over the others. The order
            // of the additions matters for an exact match, because divisors such as 48 and 42
            // leave rounding in the floats.
            for (const Share& s : shares)
                if (x + s.dx >= 0 && x + s.dx < w && y + s.dy < h)
                    errors[size_t(y + s.dy) * w + x + s.dx] += float(v * s.weight) / float(kernel.divisor);
        }
    return out;
}

int whiteCount(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == kWhite;
    return n;
}

bool onlyBlackAndWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kBlack && image.pixel(x, y) != kWhite)
                return false;
    return true;
}

// Shows the page only when the box has one of the expected type; otherwise null comes back, so
// callers check the pointer before use.
EditorPropertyDither* openPage(PageEditor& editor, const ActionProperty& stored)
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyDither*>(box->page(QStringLiteral("Dither")));
    if (page)
        box->showPropertyWidget(QStringLiteral("Dither"), stored);
    return page;
}

// Meant for polling. The null check rules out the time before the first result; the other two
// conditions keep a test from reading a picture while a run is still under way.
bool settled(EditorPropertyDither* page)
{
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

} // namespace

class TestDither : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the tests. The page test compares button and step texts with English
    // words, so the language has to be loaded before a page is built.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Qt Test calls init before and cleanup after each test row, so the pages get the same screen
    // size on any machine.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    // The threshold is the first level at which the running pixel count reaches half, plus 1. In
    // the rows where that level is 254 or 255 the result is 220 instead.
    void medianThreshold_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("threshold");
        QTest::newRow("grey 128 gives 129") << greyPhoto(QSize(6, 5), 128) << 129;
        QTest::newRow("grey 252 gives 253") << greyPhoto(QSize(6, 5), 252) << 253;
        QTest::newRow("median bin 254 gives 220") << greyPhoto(QSize(6, 5), 254) << 220;
        QTest::newRow("white gives 220") << greyPhoto(QSize(6, 5), 255) << 220;
        QTest::newRow("black gives 1") << greyPhoto(QSize(6, 5), 0) << 1;
        QImage halves(4, 2, QImage::Format_ARGB32_Premultiplied);
        halves.fill(kWhite);
        for (int x = 0; x < 4; ++x)
            halves.setPixel(x, 0, qRgb(10, 10, 10));
        QTest::newRow("half at 10, half white: the half is reached at 10") << halves << 11;
        halves.setPixel(0, 1, qRgb(60, 60, 60));
        QTest::newRow("one more above the half keeps it") << halves << 11;
        // Now 3 pixels are at 10, 1 at 60 and 4 are white, so the fourth of eight is found at 60
        // and the threshold is 61.
        halves.setPixel(0, 0, kWhite);
        QTest::newRow("one less moves it up") << halves << 61;
        // Read as unpremultiplied white, the level would be 255 and the threshold 220.
        QTest::newRow("premultiplied bytes count: half-transparent white is 128")
                << filledPhoto(QSize(3, 3), qRgba(128, 128, 128, 128)) << 129;
    }
    void medianThreshold()
    {
        QFETCH(QImage, image);
        QFETCH(int, threshold);
        QCOMPARE(FilterDitherWorker::medianLuminanceThreshold(image), threshold);
    }

    // Grey 128 (T = 129): the threshold makes it black; the ordered tables keep exactly the
    // entries that reach 2 T = 258.
    void thresholdAndOrderedTables_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("side");
        QTest::newRow("plain threshold") << 0 << 1;
        QTest::newRow("4 x 4 Bayer") << 1 << 4;
        QTest::newRow("8 x 8 Bayer") << 2 << 8;
    }
    void thresholdAndOrderedTables()
    {
        QFETCH(int, type);
        QFETCH(int, side);
        // Entries count from 1. A 4 x 4 entry k adds 16 k - 1, an 8 x 8 entry 4 k - 1, so both go
        // up to 255. With grey 128, k = 8 gives 255 and stays black, k = 9 gives 271 and turns
        // white; in the larger table the change lies between 32 and 33.
        static const int m4[16] = {1, 13, 4, 16, 9, 5, 12, 8, 3, 15, 2, 14, 11, 7, 10, 6};
        static const int m8[64] = {1,  33, 9,  41, 3,  35, 11, 43, 49, 17, 57, 25, 51, 19, 59, 27,
                                   13, 45, 5,  37, 15, 47, 7,  39, 61, 29, 53, 21, 63, 31, 55, 23,
                                   4,  36, 12, 44, 2,  34, 10, 42, 52, 20, 60, 28, 50, 18, 58, 26,
                                   16, 48, 8,  40, 14, 46, 6,  38, 64, 32, 56, 24, 62, 30, 54, 22};
        // Neither side is a multiple of 4 or 8, so the table is also cut off at the right and
        // bottom edges.
        const QImage result = runDither(greyPhoto(QSize(19, 13), 128), {{"ditherType", type}});
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                bool white = false;
                if (type == 1)
                    white = 128 + 16 * m4[(y % 4) * 4 + x % 4] - 1 >= 258;
                else if (type == 2)
                    white = 128 + 4 * m8[(y % 8) * 8 + x % 8] - 1 >= 258;
                QCOMPARE(result.pixel(x, y), white ? kWhite : kBlack);
            }
        // Half of the entries pass: 8 of 16 or 32 of 64. The plain threshold leaves no white pixel
        // here.
        if (type != 0)
            QCOMPARE(whiteCount(result, QRect(0, 0, side, side)), side * side / 2);
    }

    void errorDiffusionFollowsTheWrittenKernels_data()
    {
        QTest::addColumn<int>("index");
        // Same order as kWritten; the loop index is all that ties a name to its kernel.
        const char* names[] = {"false Floyd-Steinberg", "Floyd-Steinberg", "Jarvis, Judice and Ninke", "Stucki",
                               "Burkes", "Sierra", "two-row Sierra", "Sierra Lite", "Atkinson"};
        for (int i = 0; i < 9; ++i)
            QTest::newRow(names[i]) << i;
    }
    void errorDiffusionFollowsTheWrittenKernels()
    {
        QFETCH(int, index);
        const Written& kernel = kWritten[index];
        const QImage source = photo();
        // The reference takes its threshold from the worker's own class, so this test covers the
        // diffusion alone; medianThreshold checks the threshold.
        const int threshold = FilterDitherWorker::medianLuminanceThreshold(source);
        const QImage result = runDither(source, {{"ditherType", kernel.type}});
        QCOMPARE(result, referenceDiffusion(source, kernel, threshold));
        QVERIFY(onlyBlackAndWhite(result));
        // Every method draws its own pattern.
        for (const Written& other : kWritten)
            if (other.type != kernel.type)
                QVERIFY2(result != runDither(source, {{"ditherType", other.type}}), qPrintable(QString::number(other.type)));
    }

    // Worked by hand, grey 128 with T = 129.
    void workedValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("expected");
        // 128 black (error 128), 128 + 56 white (-71), 128 - 31.06 black (96), 128 + 42 white.
        QTest::newRow("Floyd-Steinberg along one row") << 4 << QSize(4, 1) << "BWBW";
        // (0,0) black passes 64 right and 32 down; (1,0) at 192 white passes -15.75 to both
        // below; (0,1) at 144.25 white passes -55.5 right; (1,1) at 56.75 black.
        QTest::newRow("Sierra Lite on 2 x 2") << 10 << QSize(2, 2) << "BWWB";
        // Atkinson passes 1/8 to each of six: 128 black, 144 white (-111), 144 - 13.9 = 130 white.
        QTest::newRow("Atkinson along one row") << 11 << QSize(3, 1) << "BWW";
    }
    void workedValues()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        QFETCH(QString, expected);
        const QImage result = runDither(greyPhoto(size, 128), {{"ditherType", type}});
        // One letter per pixel, row after row; a question mark marks a value that is neither
        // opaque white nor opaque black.
        QString drawn;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                drawn += result.pixel(x, y) == kWhite ? 'W' : result.pixel(x, y) == kBlack ? 'B' : '?';
        QCOMPARE(drawn, expected);
    }

    // Grey 128 by Floyd-Steinberg: about half white, and that half everywhere.
    void floydSteinbergSpreadsMidGreyEvenly()
    {
        const QImage result = runDither(greyPhoto(QSize(64, 64), 128), {{"ditherType", 4}});
        const int total = whiteCount(result, result.rect());
        QVERIFY2(std::abs(total - 64 * 64 / 2) < 64 * 64 / 20, qPrintable(QString::number(total)));
        // The total alone would accept white gathered in one corner, so each of the sixteen blocks
        // of 256 pixels must hold 103 to 152 white ones.
        for (int by = 0; by < 64; by += 16)
            for (int bx = 0; bx < 64; bx += 16) {
                const int n = whiteCount(result, QRect(bx, by, 16, 16));
                QVERIFY2(n > 256 * 4 / 10 && n < 256 * 6 / 10, qPrintable(QString::number(n)));
            }
    }

    // Errors only go down: the first rows of a picture dither alike whatever lies below them
    // (with the same threshold).
    void errorsNeverGoUp_data()
    {
        QTest::addColumn<int>("type");
        for (const Written& kernel : kWritten)
            QTest::newRow(qPrintable(QString::number(kernel.type))) << kernel.type;
    }
    void errorsNeverGoUp()
    {
        QFETCH(int, type);
        const QImage source = photo(QSize(30, 20));
        // The loop below gives the lower eight rows a half turn: pixel (0, 12) takes (29, 19).
        // Pixels are moved, not altered, so the histogram stays as it was.
        QImage changed = source;
        // The bottom rows and right columns swap their levels around; the median stays.
        for (int y = 12; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                changed.setPixel(x, y, source.pixel(29 - x, 31 - y));
        // With different thresholds the upper rows could differ for a reason that has nothing to
        // do with the direction of the errors.
        QCOMPARE(FilterDitherWorker::medianLuminanceThreshold(changed),
                 FilterDitherWorker::medianLuminanceThreshold(source));
        const QImage a = runDither(source, {{"ditherType", type}});
        const QImage b = runDither(changed, {{"ditherType", type}});
        QCOMPARE(a.copy(0, 0, 30, 12), b.copy(0, 0, 30, 12));
        QVERIFY(a != b);
    }

    // Alpha is kept: white is premultiplied white, black has no colour.
    void alphaIsKept_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {0, 1, 2, 4, 10, 11})
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }
    void alphaIsKept()
    {
        QFETCH(int, type);
        QImage source = photo(QSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const QRgb p = source.pixel(x, y);
                // Halved colour bytes are at most 127, so they stay valid premultiplied values for
                // alpha 128.
                source.setPixel(x, y, qRgba(qRed(p) / 2, qGreen(p) / 2, qBlue(p) / 2, 128));
            }
        source.setPixel(15, 15, 0);
        const QImage result = runDither(source, {{"ditherType", type}});
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Alpha 128 allows 0x80808080 for white and 0x80000000 for black; at alpha 0 both
                // are 0.
                const quint32 p = reinterpret_cast<const quint32*>(result.constScanLine(y))[x];
                const quint32 a = quint32(qAlpha(source.pixel(x, y)));
                QVERIFY2(p == a * 0x01010101u || p == a << 24, qPrintable(QString::number(p, 16)));
            }
    }

    // Stored types the page never writes: outside 0 to 11 they dither as the page does.
    void unknownTypes_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::newRow("12") << QVariant(12);
        QTest::newRow("-1") << QVariant(-1);
        QTest::newRow("huge") << QVariant(1e300);
        QTest::newRow("no type is the plain threshold") << QVariant();
        QTest::newRow("text is the plain threshold") << QVariant("x");
    }
    void unknownTypes()
    {
        QFETCH(QVariant, type);
        const QImage source = photo();
        QVariantMap parameters;
        if (type.isValid())
            parameters.insert("ditherType", type);
        // A missing key and a text that is no number both count as type 0; numbers outside the
        // range end on type 10, the method the page uses.
        const bool plain = !type.isValid() || type.userType() == QMetaType::QString;
        const QImage result = runDither(source, parameters);
        QCOMPARE(result, runDither(source, {{"ditherType", plain ? 0 : 10}}));
        QVERIFY(runDither(QImage(), parameters).isNull());
    }

    // The worker's own map keys do not let a stored step reach outside its tables.
    void storedKernelKeysAreReplaced()
    {
        const QImage source = photo();
        // A single int stands where an 8 x 8 table is expected. The map holds just its address, so
        // the variable has to outlive the runs.
        const int fake = 0;
        const QVariantMap stored{{"ditherType", 2}, {"tableWidth", 1000}, {"tableHeight", -3}, {"threshold", 0},
                                 {"table", QVariant::fromValue(const_cast<void*>(static_cast<const void*>(&fake)))}};
        // Equal pictures show that the stored size, table and threshold had no effect. A threshold
        // of 0 used as given would turn the whole picture white.
        QCOMPARE(runDither(source, stored), runDither(source, {{"ditherType", 2}}));
        QCOMPARE(runDither(source, {{"ditherType", 0}, {"table", stored.value("table")}}),
                 runDither(source, {{"ditherType", 0}}));
    }

    // The page: nothing to set, Sierra Lite on the full photo, apply and replay.
    void pageRunsSierraLiteAndApplies()
    {
        const QImage original = photo(QSize(120, 90));
        PageEditor editor(original);
        editor.host.show();
        EditorPropertyDither* page = openPage(editor, ActionProperty());
        QVERIFY(page);
        QCOMPARE(page->contentLayout()->count(), 0);
        QVERIFY(page->maskFrame());
        QVERIFY(page->compareButton());
        QVERIFY(page->splitToggle());
        QCOMPARE(page->applyButton()->text(), QStringLiteral("Apply"));

        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->resultImage(), runDither(original, {{"ditherType", 10}}));
        QCOMPARE(editor.area->compareItem()->result(), page->resultImage());

        // The built step carries the type alone; table, size and threshold stay out of it, so a
        // replay has to find them again.
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("Dither"));
        QCOMPARE(built.text(), QStringLiteral("Dither"));
        QCOMPARE(built.parameters(), (QVariantMap{{"ditherType", 10}}));

        const QImage result = page->resultImage();
        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // One entry is there before a step is applied, so the new step makes the count 2 and sits
        // at index 1.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("Dither"));
        QCOMPARE(recorded.value("ditherType").toInt(), 10);
        QCOMPARE(editor.area->currentImage(), result);
        QCOMPARE(replayThroughMacroTable(recorded, original), result);
        // Batch playback takes the step: the macro table's worker draws.
        QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("Dither")->isPlaceholder());
    }

    // A stored step of another method reopens the page on Sierra Lite; the macro table replays
    // the stored method itself.
    void storedStepReopensOnTheOneMethod()
    {
        const QImage original = photo(QSize(80, 60));
        PageEditor editor(original);
        editor.host.show();
        const ActionProperty stored(QStringLiteral("Dither"), {{"ditherType", 5}});
        EditorPropertyDither* page = openPage(editor, stored);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
        QCOMPARE(page->resultImage(), runDither(original, {{"ditherType", 10}}));
        QCOMPARE(replayThroughMacroTable(stored, original), runDither(original, {{"ditherType", 5}}));

        // Cancel must leave nothing behind, although the page already had a finished result: the
        // history keeps its one starting entry.
        page->cancelButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isVisible(), 20000);
        QCOMPARE(editor.area->historyManager()->count(), 1);
        QCOMPARE(editor.area->currentImage(), original);
    }
};

// The page tests need widgets, so this main sets up a full QApplication.
QTEST_MAIN(TestDither)
#include "tst_dither.moc"
