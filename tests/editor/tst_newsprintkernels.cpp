/*
 * Runs the "Newsprint", "Noise" and "Paper" kernels on small pictures whose results can be worked
 * out by hand, and compares pixels or whole-picture statistics. Inputs reach a kernel by name in a
 * QVariantMap; engines and textures go in as pointers, so the locals they point to must outlive
 * the run. Cases where a kernel must leave its destination alone start from a marked picture and
 * expect that same picture back. Where noise is random, the tests use counts, means and tolerances
 * instead of single pixel values.
 */
#include "KernelTestSupport.h"

#include "editor/kernels/FilterNewsprintEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const int kBandCounts[] = {1, 3, 16};

// Runs one kernel through a processor, as a page does, and collects the progress it reports.
QList<int> progressOf(const QString& kernel, const QImage& source, const QVariantMap& parameters)
{
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    KernelWorker worker;
    worker.kernel = kernel;
    processor.process(&worker, source, ActionProperty(kernel, parameters), 0, 0, 100);
    // The finished signal may already have arrived inside process(), and QSignalSpy::wait() waits
    // for a new emission, so the spy is looked at first. A timeout gives a list holding just -1,
    // which differs from the empty list of a run that reported nothing.
    if (finished.isEmpty() && !finished.wait(20000))
        return {-1};
    // Delivers progress signals still queued for this thread; without it the last values could be
    // missing from the list.
    QCoreApplication::processEvents();
    QList<int> values;
    for (const QList<QVariant>& args : progress)
        values << args[0].toInt();
    return values;
}

struct ChannelStats {
    double mean[3] = {};
    double deviation[3] = {};
};

// Takes the spread from two sums, as sqrt(mean of squares - square of mean). Two pixels of 100 and
// 156 give a mean of 128 and sqrt(17168 - 16384) = 28. Index 0 is red, 1 green and 2 blue. The
// picture must have at least one pixel, since n is a divisor.
ChannelStats statsOf(const QImage& image)
{
    ChannelStats s;
    const double n = double(image.width()) * image.height();
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        double sum = 0, squares = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const double v = (px(image, x, y) >> shift) & 0xff;
                sum += v;
                squares += v * v;
            }
        }
        s.mean[c] = sum / n;
        // Rounding can push the difference slightly below zero on a flat picture; the max keeps
        // sqrt from returning NaN.
        s.deviation[c] = std::sqrt(std::max(0.0, squares / n - s.mean[c] * s.mean[c]));
    }
    return s;
}

bool allGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = px(image, x, y);
            if (((p >> 16) & 0xff) != ((p >> 8) & 0xff) || ((p >> 8) & 0xff) != (p & 0xff))
                return false;
        }
    }
    return true;
}

// A texture whose red byte varies over the picture.
QImage paperTexture(int w, int h)
{
    QImage texture(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(texture.scanLine(y))[x] = 0xff000000u | (quint32((x * 11 + y * 7) % 256) << 16);
    return texture;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table of
// rows for the slot it is named after. A column name in addColumn must match the variable name in
// QFETCH.
class TestNewsprintKernels : public QObject {
    Q_OBJECT

private slots:
    void engineTables_data();
    void engineTables();
    void newsprintSmallestScreen_data();
    void newsprintSmallestScreen();
    void newsprintOriginReadsAroundTheFirstCell_data();
    void newsprintOriginReadsAroundTheFirstCell();
    void newsprintSameForAnyBandCount();
    void newsprintKeepsTheMeanOfAFlatField();
    void newsprintWithoutEngineWritesNothing();

    void noiseAmountZeroChangesNothing_data();
    void noiseAmountZeroChangesNothing();
    void noiseSpread_data();
    void noiseSpread();
    void noiseMonoKeepsGrey_data();
    void noiseMonoKeepsGrey();
    void noiseImpulseDensity_data();
    void noiseImpulseDensity();
    void noiseImpulseOnTransparentStaysTransparent();
    void noiseUnknownTypeWritesNothing_data();
    void noiseUnknownTypeWritesNothing();
    void noiseLeavesTheSharedGeneratorAlone();
    void noiseBandsDoNotRepeatEachOther();

    void paperWorkedValues_data();
    void paperWorkedValues();
    void paperDoublesTheLuminanceOfAColour();
    void paperSameForAnyBandCount();
    void paperWithoutUsableTextureWritesNothing_data();
    void paperWithoutUsableTextureWritesNothing();
};

// The rows pin the side at 2 x max(1, |cell width|): 5 gives 10, -3 gives 6, and 0 is raised to 1
// and gives 2.
void TestNewsprintKernels::engineTables_data()
{
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("side");
    QTest::newRow("cell 1 is the smallest screen of side 2") << 1 << 2;
    QTest::newRow("cell 0 counts as 1") << 0 << 2;
    QTest::newRow("a negative cell counts by its size") << -3 << 6;
    QTest::newRow("cell 5 gives side 10") << 5 << 10;
}

void TestNewsprintKernels::engineTables()
{
    QFETCH(int, cellWidth);
    QFETCH(int, side);
    // The second argument, 2 throughout these tests, goes with a divisor of 16. That is the sum of
    // a 3 x 3 tent with weights 1 2 1 in both directions, and the expected values further down
    // divide by it.
    const FilterNewsprintEngine engine(cellWidth, 2);
    QCOMPARE(engine.sideLength(), side);
    QCOMPARE(engine.divisor(), 16);
    QCOMPARE(engine.angle(0), 15.0);
    QCOMPARE(engine.angle(1), 75.0);
    QCOMPARE(engine.angle(2), 0.0);
    const int cells = side * side;
    for (int c = 0; c < 3; ++c) {
        std::vector<uchar> sorted = engine.table(c);
        QCOMPARE(int(sorted.size()), cells);
        std::sort(sorted.begin(), sorted.end());
        // Ranks spread evenly over 0..254.
        for (int k = 0; k < cells; ++k)
            QCOMPARE(int(sorted[k]), k * 255 / cells);
    }
    // With side 2 each of the four cells is a corner, so there is no centre to compare.
    if (side > 2) {
        // Dots grow from the corners; the centre lights last.
        const auto& t = engine.table(0);
        const int centre = (side / 2) * side + side / 2;
        QVERIFY(t[0] < t[centre]);
        QVERIFY(t[side - 1] < t[centre]);
    }
}

// A cell is lit when the level is strictly above its threshold, so 127 lights the cells at 0 and
// 63, while 128 also lights the one at 127. One lit cell gives 255 x 4 / 16 = 63 (3f), two give
// 127 (7f), three 191 (bf) and four 255. Alpha passes through and caps the colours.
void TestNewsprintKernels::newsprintSmallestScreen_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<quint32>("expected");
    // Side 2: every pixel sees the four thresholds 0, 63, 127, 191 with equal weight 4 of 16.
    QTest::newRow("0 lights nothing") << 0xff000000u << 0xff000000u;
    QTest::newRow("50 and 1 light one cell of four") << 0xff320100u << 0xff3f3f00u;
    QTest::newRow("64 and 127 light two, 128 three") << 0xff407f80u << 0xff7f7fbfu;
    QTest::newRow("191 lights three, 192 and 255 all four") << 0xffbfc0ffu << 0xffbfffffu;
    QTest::newRow("white stays white") << 0xffffffffu << 0xffffffffu;
    QTest::newRow("colours limited to alpha 100") << 0x64646432u << 0x6464643fu;
    QTest::newRow("half alpha: 100 lights two cells, 127") << 0x80643200u << 0x807f3f00u;
    QTest::newRow("transparent stays transparent black") << 0x00000000u << 0x00000000u;
}

void TestNewsprintKernels::newsprintSmallestScreen()
{
    QFETCH(quint32, pixel);
    QFETCH(quint32, expected);
    const FilterNewsprintEngine engine(1, 2);
    const QImage out = runKernelOnAnyBands("Newsprint", solid(7, 19, pixel), {{"engine", ptr(&engine)}});
    QVERIFY(!out.isNull());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(px(out, x, y), expected);
}

// Reads to the left of and above pixel (0, 0) must wrap to row and column 5, the far side of the 6
// x 6 cell. The remaining cell, at (1, 1), has weight 1 and completes the sum of 16.
void TestNewsprintKernels::newsprintOriginReadsAroundTheFirstCell_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("expected");
    // Side 6, radius 0: the tent reads rows and columns 5, 0, 1. The four corners (thresholds
    // 0..21) weigh 4 + 2 + 2 + 1; the eight cells next to them (28..77) add 2 + 2 + 1 + 1.
    QTest::newRow("22 lights the corners: 9 x 255 / 16") << 22 << 143;
    QTest::newRow("78 adds their neighbours: 15 x 255 / 16") << 78 << 239;
    QTest::newRow("0 lights nothing") << 0 << 0;
    QTest::newRow("255 lights all") << 255 << 255;
}

void TestNewsprintKernels::newsprintOriginReadsAroundTheFirstCell()
{
    QFETCH(int, level);
    QFETCH(int, expected);
    const FilterNewsprintEngine engine(3, 2);
    const QImage out = runKernelOnAnyBands("Newsprint", solid(5, 4, grey(level)), {{"engine", ptr(&engine)}});
    QVERIFY(!out.isNull());
    // Other pixels sit elsewhere on the rotated screens and read other cells, so the expected
    // values hold for the origin alone.
    QCOMPARE(px(out, 0, 0), grey(expected));
}

void TestNewsprintKernels::newsprintSameForAnyBandCount()
{
    const FilterNewsprintEngine engine(3, 2);
    const QImage source = generatedPicture(37, 29, 5);
    const QImage out = runKernelOnAnyBands("Newsprint", source, {{"engine", ptr(&engine)}});
    QVERIFY(!out.isNull());
    QVERIFY(out != source);
    QVERIFY(channelsWithinAlpha(out));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(px(out, x, y) >> 24, px(source, x, y) >> 24);
}

// Cell width 4 gives an 8 x 8 table, in which the thresholds k x 255 / 64 for k = 0..32 lie below
// 128. A whole cell therefore averages 33 x 255 / 64, about 131 and not exactly 128, and the
// picture's edges cut through cells as well. The check allows 8 levels.
void TestNewsprintKernels::newsprintKeepsTheMeanOfAFlatField()
{
    const FilterNewsprintEngine engine(4, 2);
    const QImage out = runKernel(3, "Newsprint", solid(96, 96, grey(128)), {{"engine", ptr(&engine)}});
    const ChannelStats s = statsOf(out);
    int lowest = 255, highest = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            lowest = std::min(lowest, int(px(out, x, y) & 0xff));
            highest = std::max(highest, int(px(out, x, y) & 0xff));
        }
    }
    // A halftone: dots of ink and paper, whose average is the grey level.
    QVERIFY2(lowest < 40 && highest > 215, qPrintable(QString("%1..%2").arg(lowest).arg(highest)));
    for (int c = 0; c < 3; ++c)
        QVERIFY2(std::abs(s.mean[c] - 128.0) < 8.0, qPrintable(QString::number(s.mean[c])));
}

// The destination starts as the marked colour, so a single written pixel would show up in the
// comparison. Such a run must report no progress either.
void TestNewsprintKernels::newsprintWithoutEngineWritesNothing()
{
    const QImage source = generatedPicture(16, 12);
    const QImage marked = solid(16, 12, 0x80402010u);
    for (int threads : kBandCounts)
        QCOMPARE(runKernel(threads, "Newsprint", source, {}, KernelWorker::Rows, marked), marked);
    QVERIFY(progressOf("Newsprint", source, {}).isEmpty());
    // The same run with an engine does report, so the empty list above means something.
    const FilterNewsprintEngine engine(2, 2);
    const QList<int> reported = progressOf("Newsprint", source, {{"engine", ptr(&engine)}});
    QVERIFY(!reported.isEmpty());
    QCOMPARE(reported.last(), 100);
}

// Types 0 and 1 add a random term scaled by the amount, so an amount of 0 must return the source
// bit for bit, with nothing lost to rounding or truncation.
void TestNewsprintKernels::noiseAmountZeroChangesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mono");
    QTest::newRow("uniform") << 0 << false;
    QTest::newRow("uniform mono") << 0 << true;
    QTest::newRow("gaussian") << 1 << false;
    QTest::newRow("gaussian mono") << 1 << true;
}

void TestNewsprintKernels::noiseAmountZeroChangesNothing()
{
    QFETCH(int, type);
    QFETCH(bool, mono);
    const QImage source = generatedPicture(33, 21, 3);
    for (int threads : kBandCounts)
        QCOMPARE(runKernel(threads, "Noise", source, {{"type", type}, {"amount", 0}, {"mono", mono}}), source);
}

// The width 39.84 is amount / 4 = 10 times 3.984375. The Gaussian deviation is amount / 4 itself,
// so 40 gives 10 and 20 gives 5.
void TestNewsprintKernels::noiseSpread_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("amount");
    QTest::addColumn<double>("deviation");
    // Uniform over (u - 0.5) x 39.84: deviation 39.84 / sqrt(12); Gaussian: the additive term a.
    QTest::newRow("uniform amount 40") << 0 << 40 << 11.5;
    QTest::newRow("gaussian amount 40") << 1 << 40 << 10.0;
    QTest::newRow("gaussian amount 20") << 1 << 20 << 5.0;
}

// With 25600 samples per channel, the mean of the uniform noise wanders by about 11.5 / 160 =
// 0.07, so a shift of more than one level is not chance. Grey 128 keeps this noise well away from
// 0 and 255, where clamping would narrow the spread.
void TestNewsprintKernels::noiseSpread()
{
    QFETCH(int, type);
    QFETCH(int, amount);
    QFETCH(double, deviation);
    const QImage out = runKernel(3, "Noise", solid(160, 160, grey(128)), {{"type", type}, {"amount", amount}});
    const ChannelStats s = statsOf(out);
    for (int c = 0; c < 3; ++c) {
        // Truncation toward zero lowers the mean by half a level; it must stay within one.
        QVERIFY2(std::abs(s.mean[c] - 128.0) <= 1.0, qPrintable(QString::number(s.mean[c])));
        QVERIFY2(std::abs(s.deviation[c] - deviation) < deviation * 0.1,
                 qPrintable(QString::number(s.deviation[c])));
    }
    for (int y = 0; y < out.height(); ++y)
        QCOMPARE(px(out, 0, y) >> 24, 255u);
}

void TestNewsprintKernels::noiseMonoKeepsGrey_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("uniform") << 0;
    QTest::newRow("gaussian") << 1;
    QTest::newRow("impulse") << 2;
}

// One random value shared by the three channels keeps a grey pixel grey. The second run leaves out
// "mono", which counts as false, and must colour at least one pixel.
void TestNewsprintKernels::noiseMonoKeepsGrey()
{
    QFETCH(int, type);
    const QImage source = solid(64, 64, grey(120));
    const QImage mono = runKernel(3, "Noise", source, {{"type", type}, {"amount", 100}, {"mono", true}});
    QVERIFY(mono != source);
    QVERIFY(allGrey(mono));
    QVERIFY(!allGrey(runKernel(3, "Noise", source, {{"type", type}, {"amount", 100}})));
}

// The density is the expected share of channels driven to black, and the same share again goes to
// white. Type 2 at amount 100 gives 0.0625 x 76800 = 4800 channels at each end.
void TestNewsprintKernels::noiseImpulseDensity_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("density");
    QTest::newRow("impulse amount 100: 100 x 0.25 x 0.005 x 0.5") << 2 << 0.0625;
    QTest::newRow("lower density amount 100: 25 x 0.0390625 x 0.05") << 3 << 0.048828125;
}

// Source level 100 is neither 0 nor 255, so an untouched channel cannot be mistaken for a hit, and
// the three counts must add up to all channels. The tolerance of 15% is 720 of the 4800 expected
// for type 2, about ten times the chance variation of some 67.
void TestNewsprintKernels::noiseImpulseDensity()
{
    QFETCH(int, type);
    QFETCH(double, density);
    const QImage out = runKernel(3, "Noise", solid(160, 160, grey(100)), {{"type", type}, {"amount", 100}});
    int black = 0, white = 0, kept = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            for (int shift : {0, 8, 16}) {
                const int v = (px(out, x, y) >> shift) & 0xff;
                black += v == 0;
                white += v == 255;
                kept += v == 100;
            }
        }
    }
    const double n = 160.0 * 160.0 * 3.0;
    QCOMPARE(black + white + kept, int(n));
    QVERIFY2(std::abs(black / n - density) < density * 0.15, qPrintable(QString::number(black / n)));
    QVERIFY2(std::abs(white / n - density) < density * 0.15, qPrintable(QString::number(white / n)));
}

// With alpha 0 even white is capped to 0, so transparent pixels must come back unchanged. Amount
// 400 drives about a quarter of the channels to each end, so among 1600 half-transparent pixels
// some blue bytes will reach the cap, 0x80.
void TestNewsprintKernels::noiseImpulseOnTransparentStaysTransparent()
{
    const QImage source = solid(40, 40, 0);
    QCOMPARE(runKernel(3, "Noise", source, {{"type", 2}, {"amount", 400}}), source);
    // Half alpha: a channel set to 255 is limited to the alpha.
    const QImage out = runKernel(3, "Noise", solid(40, 40, 0x80404040u), {{"type", 2}, {"amount", 400}});
    QVERIFY(channelsWithinAlpha(out));
    bool raised = false;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            raised = raised || (px(out, x, y) & 0xff) == 0x80;
    QVERIFY(raised);
}

void TestNewsprintKernels::noiseUnknownTypeWritesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("type 4") << 4;
    QTest::newRow("type -1") << -1;
}

// For a type outside 0..3 the kernel leaves the marked destination as it was. FilterNoiseWorker,
// tested in tst_noisefilters.cpp, returns the source picture in that case.
void TestNewsprintKernels::noiseUnknownTypeWritesNothing()
{
    QFETCH(int, type);
    const QImage marked = solid(20, 9, 0x80402010u);
    QCOMPARE(runKernel(3, "Noise", generatedPicture(20, 9), {{"type", type}, {"amount", 50}}, KernelWorker::Rows,
                       marked),
             marked);
}

// Notes the first two numbers after a fixed seed, then repeats the first draw, runs the kernel and
// draws again. Had the kernel drawn from that sequence or reseeded it, the last draw would not be
// the second number. The run has to lie between the two draws, and the changed picture shows that
// noise was really made.
void TestNewsprintKernels::noiseLeavesTheSharedGeneratorAlone()
{
    std::srand(7);
    const int first = std::rand(), second = std::rand();
    std::srand(7);
    const int before = std::rand();
    const QImage out = runKernel(3, "Noise", solid(64, 64, grey(128)), {{"type", 1}, {"amount", 80}});
    QVERIFY(out != solid(64, 64, grey(128)));
    QCOMPARE(before, first);
    QCOMPARE(std::rand(), second);
}

// Sixteen bands over 32 rows would repeat rows if each band started its generator from the same
// state. All 496 pairs of rows are compared; an equal pair by chance is practically impossible at
// 64 pixels a row.
void TestNewsprintKernels::noiseBandsDoNotRepeatEachOther()
{
    const QImage out = runKernel(16, "Noise", solid(64, 32, grey(128)), {{"type", 0}, {"amount", 100}});
    for (int a = 0; a < out.height(); ++a) {
        for (int b = a + 1; b < out.height(); ++b) {
            const bool same = std::equal(reinterpret_cast<const quint32*>(out.constScanLine(a)),
                                         reinterpret_cast<const quint32*>(out.constScanLine(a)) + out.width(),
                                         reinterpret_cast<const quint32*>(out.constScanLine(b)));
            QVERIFY2(!same, qPrintable(QString("rows %1 and %2").arg(a).arg(b)));
        }
    }
}

// The greys fit a luminance factor of 1 + (level / base - 1) x amount / 20. Level 100 over base 50
// at amount 10 gives 1.5, so 100 becomes 150; level 25 at amount 20 gives 0.5. A base of 0 cannot
// be divided by and copies the pixel. Results stop at 255 and at the pixel's alpha.
void TestNewsprintKernels::paperWorkedValues_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("amount");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("amount 20 at twice the base doubles 60") << grey(60) << 100 << 50 << 20 << grey(120);
    QTest::newRow("doubling 200 stops at white") << grey(200) << 100 << 50 << 20 << grey(255);
    QTest::newRow("half the base halves 100") << grey(100) << 25 << 50 << 20 << grey(50);
    QTest::newRow("amount 10 adds half") << grey(100) << 100 << 50 << 10 << grey(150);
    QTest::newRow("level equal to the base copies") << 0x80402010u << 50 << 50 << 20 << 0x80402010u;
    QTest::newRow("base 0 copies") << 0x80402010u << 30 << 0 << 20 << 0x80402010u;
    QTest::newRow("doubled colours limited to alpha 128") << grey(100, 128) << 100 << 50 << 20 << grey(128, 128);
    QTest::newRow("transparent stays transparent") << 0u << 100 << 50 << 20 << 0u;
}

void TestNewsprintKernels::paperWorkedValues()
{
    QFETCH(quint32, pixel);
    QFETCH(int, level);
    QFETCH(int, base);
    QFETCH(int, amount);
    QFETCH(quint32, expected);
    // The level sits in red while green and blue are 255, so a kernel reading another channel
    // would miss expected values, for example the 50 in the row that halves.
    const QImage texture = solid(9, 6, 0xff000000u | (quint32(level) << 16) | 0x00ffff);
    const QImage out = runKernelOnAnyBands("Paper", solid(9, 6, pixel),
                                      {{"image", ptr(&texture)}, {"base", base}, {"amount", amount}});
    QVERIFY(!out.isNull());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(px(out, x, y), expected);
}

// Texture level 0x50 is 80, twice the base of 40, so amount 20 doubles the luminance. Doubling the
// channels themselves and clipping red would give 255, 100, 100 with a luminance of about 146, far
// from 190.
void TestNewsprintKernels::paperDoublesTheLuminanceOfAColour()
{
    const QImage texture = solid(4, 3, 0xff500000u);
    const QImage out = runKernel(3, "Paper", solid(4, 3, 0xffc83232u),
                                 {{"image", ptr(&texture)}, {"base", 40}, {"amount", 20}});
    const quint32 p = px(out, 2, 1);
    // 0.3 x 200 + 0.59 x 50 + 0.11 x 50 = 95, doubled to 190; the hue stays red.
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    QVERIFY2(std::abs(ColorUtil::luminance(r, g, b) - 190) <= 1, qPrintable(QString::number(p, 16)));
    QVERIFY(r > g && g == b);
    QCOMPARE(p >> 24, 255u);
}

void TestNewsprintKernels::paperSameForAnyBandCount()
{
    const QImage source = generatedPicture(41, 27, 8);
    const QImage texture = paperTexture(41, 27);
    const QImage out = runKernelOnAnyBands("Paper", source, {{"image", ptr(&texture)}, {"base", 128}, {"amount", 35}});
    QVERIFY(!out.isNull());
    QVERIFY(out != source);
    QVERIFY(channelsWithinAlpha(out));
}

// A missing "image" key and a pointer to a null picture are separate cases. The 12 x 10 texture
// cannot cover the 16 x 12 picture, and the 8-bit one has the right size but one byte per pixel
// instead of four.
void TestNewsprintKernels::paperWithoutUsableTextureWritesNothing_data()
{
    QTest::addColumn<QImage>("texture");
    QTest::addColumn<bool>("given");
    QTest::newRow("no texture") << QImage() << false;
    QTest::newRow("null texture") << QImage() << true;
    QTest::newRow("texture smaller than the picture") << paperTexture(12, 10) << true;
    QTest::newRow("8-bit texture") << QImage(16, 12, QImage::Format_Grayscale8) << true;
}

void TestNewsprintKernels::paperWithoutUsableTextureWritesNothing()
{
    QFETCH(QImage, texture);
    QFETCH(bool, given);
    QVariantMap parameters{{"base", 128}, {"amount", 35}};
    if (given)
        parameters.insert("image", ptr(&texture));
    const QImage marked = solid(16, 12, 0x80402010u);
    QCOMPARE(runKernel(3, "Paper", generatedPicture(16, 12), parameters, KernelWorker::Rows, marked), marked);
}

QTEST_GUILESS_MAIN(TestNewsprintKernels)
#include "tst_newsprintkernels.moc"
