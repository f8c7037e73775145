/*
 * Runs image kernels by name on small synthetic images and checks the results against worked
 * values, against a per-pixel rule, or against the same run at another thread count. A test packs
 * sizes and raw pointers into a QVariantMap, ThreadUtil::runImageKernel() passes it on, and the
 * test then reads the buffers, which it still owns. This needs initTestCase() to have registered
 * the kernels. RgbProcFixture holds the inputs of "RgbProc" in a neutral state from which tests
 * depart setting by setting. The forced thread count is shared state and is set back to 0 after
 * use. Tone modes, lookup tables, colour conversions and LabImage are also called directly.
 */
#include "imageworker/ThreadUtil.h"
#include "raw/color/Color.h"
#include "raw/color/ICCStore.h"
#include "raw/color/LookupTable.h"
#include "raw/image/Imagefloat.h"
#include "raw/image/LabImage.h"
#include "raw/kernels/RawKernelRegistry.h"
#include "raw/kernels/RgbProcKernels.h"
#include "raw/kernels/ToneCurveModes.h"
#include "raw/pipeline/ProcessingParams.h"
#include "raw/pipeline/ToneCurve.h"

#include "imageworker/ImageThreadWorkerReq.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Wraps an address without taking ownership, so the object has to outlive the kernel run.
// Constness is cast away to fit void*; an object declared const, such as the matrix in
// colorspaceMatrix(), may therefore only be read by the kernel.
QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// One band for the whole image, an uneven split for most heights used here, and more bands than is
// usual for images this small.
const int kThreadCounts[] = {1, 3, 16};

// Runs `body` once per forced thread count and hands each result to `same`, which compares it
// with the first.
void forEachThreadCount(const std::function<void()>& body)
{
    // A failing QVERIFY or QCOMPARE inside `body` returns from the lambda alone. The loop goes on
    // with the next count, and the forced count is still put back to 0 afterwards.
    for (int threads : kThreadCounts) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        body();
    }
    ThreadUtil::setImageWorkerThreadCount(0);
}

// A working image whose every pixel differs, spread over 0..65535 with some values beyond.
void fillWorking(Imagefloat& img)
{
    // Red runs from -1000 to 68999, green from 0 to 65999 and blue from 0 to 65535. Pixel x = 1, y
    // = 0 gets -23, 313 and 59. The negative reds and the values above 65535 reach the range
    // handling of the kernels.
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            img.r(y, x) = float((x * 977 + y * 131) % 70000) - 1000.0f;
            img.g(y, x) = float((x * 313 + y * 719) % 66000);
            img.b(y, x) = float((x * 59 + y * 1231) % 65536);
        }
    }
}

// Copies the image row by row: the L row, then the a row, then the b row, so one image row takes 3
// * width floats. rgbProcDesaturates() and rgbProcIntoLabWindow() compute positions from this
// order and have to change with it.
std::vector<float> labPlanes(const LabImage& lab)
{
    std::vector<float> out;
    for (int y = 0; y < lab.height; ++y) {
        out.insert(out.end(), lab.L[y], lab.L[y] + lab.width);
        out.insert(out.end(), lab.a[y], lab.a[y] + lab.width);
        out.insert(out.end(), lab.b[y], lab.b[y] + lab.width);
    }
    return out;
}

// Stricter than comparing values: -0 differs from 0, while a not-a-number equals itself if the
// bits agree. The sizes are compared first, which keeps memcmp inside both buffers.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The tables and parameters of an "RgbProc" run that leave the colours as they are.
struct RgbProcFixture {
    RgbProcFixture(int w, int h)
        : working(w, h)
        , lab(w, h)
    {
        fillWorking(working);
        // With both clip flags and all entries 1 this is the neutral highlight table.
        // rgbProcNeutralTables() takes one flag away to get a table with the same entries that is
        // treated differently.
        hl.allocate(65536, LookupTable::ClipBelow | LookupTable::ClipAbove);
        hl.fill(1.0f);
        sh.allocate(65536, LookupTable::ClipBelow | LookupTable::ClipAbove);
        sh.fill(1.0f);
        tone.allocate(65536, 0);
        tone.makeIdentity();
        params.toneCurve.clampOutOfGamut = false;
    }

    // Tables, images and parameters go in as addresses, so later changes to them are seen by a run
    // with the same map. `sat` and the sizes are copied, so `sat` has to be set before the call.
    // The map must not outlive the fixture.
    QVariantMap map()
    {
        return {{"width", working.width}, {"height", working.height}, {"working", ptr(&working)}, {"lab", ptr(&lab)},
                {"hltonecurve", ptr(&hl)}, {"shtonecurve", ptr(&sh)}, {"tonecurve", ptr(&tone)},
                {"params", ptr(&params)}, {"histToneCurveThr", ptr(&hist)}, {"lumimulf", ptr(lumimulf)},
                {"customToneCurve1", ptr(&custom1)}, {"customToneCurve2", ptr(&custom2)}, {"exp_scale", 1.0},
                {"comp", 0.0}, {"hlrange", 65536.0}, {"sat", sat}, {"rCurve", ptr(&rCurve)}, {"gCurve", ptr(&gCurve)},
                {"bCurve", ptr(&bCurve)}};
    }

    // Presets all Lab samples to -1 so that a sample the kernel skipped can be found, runs the
    // kernel over the whole image and returns a copy. The next run overwrites `lab` but not
    // results returned earlier.
    std::vector<float> run()
    {
        for (int y = 0; y < lab.height; ++y) {
            std::fill(lab.L[y], lab.L[y] + lab.width, -1.0f);
            std::fill(lab.a[y], lab.a[y] + lab.width, -1.0f);
            std::fill(lab.b[y], lab.b[y] + lab.width, -1.0f);
        }
        // Cleared because counts of an earlier run would otherwise add up. Most tests leave the
        // table unallocated, and then there is nothing to clear.
        if (hist.getSize() > 0)
            hist.fill(0);
        ThreadUtil::runImageKernel("RgbProc", map(), working.height);
        return labPlanes(lab);
    }

    Imagefloat working;
    LabImage lab;
    // The three channel curves stay unallocated unless a test fills them.
    LookupTable hl, sh, tone, rCurve, gCurve, bCurve;
    LookupTableCounts hist;
    ToneCurve custom1, custom2;
    ProcessingParams params;
    // The weights add up to 1, so a grey pixel has a luminance equal to its channels.
    float lumimulf[3] = {0.2126729f, 0.7151521f, 0.072175f};
    int sat = 0;
};

// A curve that visibly moves every level: 0.5 x + 1000.
void halfPlus(LookupTable& lut)
{
    // Level 2000 maps to itself, lower levels rise and higher ones fall: 0 becomes 1000, 1000
    // becomes 1500, 3000 becomes 2500 and 20000 becomes 11000. The expected values in
    // toneModeValues_data() are built on these numbers.
    lut.allocate(65536, 0);
    for (int i = 0; i < 65536; ++i)
        lut[i] = 0.5f * float(i) + 1000.0f;
}

} // namespace

// Qt Test runs the private slots in the order of this list. A slot ending in _data supplies the
// rows for the slot of the same name without the ending, which is then called once per row.
class TestRawKernels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void image8ToQImage_data();
    void image8ToQImage();
    void image8ToQImageLarge();
    void lab2RgbBytes_data();
    void lab2RgbBytes();
    void lab2RgbBands();
    void lab2RgbFollowsTheRule();
    void histogramBins_data();
    void histogramBins();
    void histogramBands_data();
    void histogramBands();
    void colorspaceMatrix();
    void toneModesKeepOutOfRange_data();
    void toneModesKeepOutOfRange();
    void toneModeValues_data();
    void toneModeValues();
    void filmLikeClip();
    void rgbProcBands();
    void rgbProcDesaturates();
    void rgbProcTileRowPastBand();
    void rgbProcIntoLabWindow();
    void rgbProcNeutralTables_data();
    void rgbProcNeutralTables();
    void rgbProcEmptyEqualiserLists();
    void rgbProcZudPhotoBlues_data();
    void rgbProcZudPhotoBlues();
    void rgbProcHighlightAtWhite();
    void workingSpaces();
    void labImageLayout_data();
    void labImageLayout();
    void labImageRefusedSizes_data();
    void labImageRefusedSizes();
};

void TestRawKernels::initTestCase()
{
    // Kernels are looked up by name, so this has to come before the first runImageKernel(). Qt
    // Test calls initTestCase() once, ahead of all other slots.
    RAW::registerImageKernels();
}

void TestRawKernels::image8ToQImage_data()
{
    // The expected pixel is written as alpha, red, green, blue from the high byte down, while the
    // source bytes come in the order red, green, blue.
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<uint>("pixel");
    QTest::newRow("255, 0, 128 is opaque ff0080") << 255 << 0 << 128 << 0xFFFF0080u;
    QTest::newRow("black stays opaque") << 0 << 0 << 0 << 0xFF000000u;
    QTest::newRow("channel order 1, 2, 3") << 1 << 2 << 3 << 0xFF010203u;
}

void TestRawKernels::image8ToQImage()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(uint, pixel);
    const int w = 37, h = 41;
    std::vector<quint8> src(size_t(w * h * 3));
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = quint8(i * 31 % 251);
    // Row 40, column 5 is pixel 40 * 37 + 5 = 1485, so its three bytes start at 4455. Being in the
    // last row, it also shows that the final band reaches the end of the image.
    const int at = (h - 1) * w + 5; // in the last band at any thread count
    src[size_t(at) * 3] = quint8(r);
    src[size_t(at) * 3 + 1] = quint8(g);
    src[size_t(at) * 3 + 2] = quint8(b);
    QImage first;
    forEachThreadCount([&] {
        // Starts out fully transparent, so a pixel the kernel skipped lacks the opaque alpha and
        // fails the comparison.
        QImage dst(w, h, QImage::Format_ARGB32_Premultiplied);
        dst.fill(0);
        // No row stride is passed. At 4 bytes a pixel a QImage has no padding between rows, so the
        // kernel can treat the destination as one run of w * h pixels.
        ThreadUtil::runImageKernel("Image8toQImage",
                                   {{"width", w}, {"height", h}, {"src", ptr(src.data())}, {"dst", ptr(dst.bits())}}, h);
        QCOMPARE(dst.pixel(5, h - 1), pixel);
        // The filler rule gives bytes 0, 1 and 2 the values 0, 31 and 62, which pins the first
        // pixel as well as the chosen one.
        QCOMPARE(dst.pixel(0, 0), 0xFF000000u | 0u << 16 | 31u << 8 | 62u);
        // The result at the first thread count becomes the reference for the later ones.
        if (first.isNull())
            first = dst;
        QCOMPARE(dst, first);
    });
}

void TestRawKernels::image8ToQImageLarge()
{
    // Bands of several megabytes (one thread) and small ones (sixteen), an odd width so rows
    // start at every alignment: every pixel as the rule gives it.
    const int w = 1501, h = 1003;
    // The first factor is widened so that the product is computed in size_t.
    std::vector<quint8> src(size_t(w) * h * 3);
    // A fixed seed keeps the picture the same on each run. The unsigned arithmetic wraps by
    // design, and the top byte is taken because the low bits of such a generator repeat after
    // short periods.
    quint32 seed = 99;
    for (auto& v : src) {
        seed = seed * 1664525u + 1013904223u;
        v = quint8(seed >> 24);
    }
    forEachThreadCount([&] {
        QImage dst(w, h, QImage::Format_ARGB32_Premultiplied);
        dst.fill(0);
        ThreadUtil::runImageKernel("Image8toQImage",
                                   {{"width", w}, {"height", h}, {"src", ptr(src.data())}, {"dst", ptr(dst.bits())}}, h);
        for (int y = 0; y < h; ++y) {
            // constScanLine() reads the row without detaching the image, so no copy of it is made.
            const auto* row = reinterpret_cast<const quint32*>(dst.constScanLine(y));
            const quint8* s = src.data() + size_t(y) * w * 3;
            for (int x = 0; x < w; ++x) {
                const quint32 want = 0xff000000u | quint32(s[3 * x]) << 16 | quint32(s[3 * x + 1]) << 8 | s[3 * x + 2];
                if (row[x] != want)
                    QFAIL(qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
        }
    });
}

void TestRawKernels::lab2RgbBytes_data()
{
    // The expected byte is the encoded value divided by 257 and rounded. 32896 / 257 is exactly
    // 128; 128 / 257 is 0.498 and rounds to 0, while 129 / 257 is 0.502 and rounds to 1, so the
    // last two rows sit on both sides of a step.
    QTest::addColumn<double>("encoded");
    QTest::addColumn<int>("byte");
    QTest::newRow("65535 is 255") << 65535.0 << 255;
    QTest::newRow("32896 is 128") << 32896.0 << 128;
    QTest::newRow("128 is 0") << 128.0 << 0;
    QTest::newRow("129 is 1") << 129.0 << 1;
}

void TestRawKernels::lab2RgbBytes()
{
    // A linear value whose encoding truncates to `encoded`, reached from a grey L through a
    // matrix that scales Y to it, in all three channels.
    QFETCH(double, encoded);
    QFETCH(int, byte);
    const LookupTable& gamma = Color::srgbGammaTable();
    // Bisection for a linear value whose encoding lies just below encoded + 0.5 and so truncates
    // to `encoded`. The conditional picks which bound receives `mid`. Two hundred halvings are
    // more than float precision can use, so the bounds end up as close as they can get, and the
    // check after the loop confirms the result.
    float lo = 0.0f, hi = 70000.0f;
    for (int i = 0; i < 200; ++i) {
        const float mid = (lo + hi) / 2;
        (gamma(mid) < float(encoded) + 0.5f ? lo : hi) = mid;
    }
    QCOMPARE(int(gamma(lo)), int(encoded));
    float X, Y, Z;
    // 16384 is half of the full scale of 32768, thus L* 50, and a and b of 0 make it a grey.
    Color::labToXyz(16384.0f, 0.0f, 0.0f, X, Y, Z);
    // The matrix below takes Y alone, times k, for all three channels. Each of them comes out as Y
    // * (lo / Y) = lo, the value found by the bisection.
    const double k = double(lo) / double(Y);
    double matrix[9] = {0, k, 0, 0, k, 0, 0, k, 0};
    const int w = 4, h = 3;
    std::vector<float> L(size_t(w * h), 16384.0f), a(size_t(w * h), 0.0f), b(size_t(w * h), 0.0f);
    L[0] = 0.0f; // black with any matrix
    // The preset 7 is none of the expected bytes, so a byte left unwritten fails.
    std::vector<quint8> dst(size_t(w * h * 3), 7);
    ThreadUtil::runImageKernel("Lab2Rgb",
                               {{"width", w}, {"height", h}, {"lab_l", ptr(L.data())}, {"lab_a", ptr(a.data())},
                                {"lab_b", ptr(b.data())}, {"rgb_xyz", ptr(matrix)}, {"dst", ptr(dst.data())}},
                               h);
    QCOMPARE(int(dst[0]), 0);
    QCOMPARE(int(dst[1]), 0);
    QCOMPARE(int(dst[2]), 0);
    // Begins at byte 3 because pixel 0 was made black and has been checked above.
    for (size_t i = 3; i < dst.size(); ++i)
        QCOMPARE(int(dst[i]), byte);
}

void TestRawKernels::lab2RgbFollowsTheRule()
{
    // Every byte against the per-pixel rule, for channels below 0, inside, beyond white and not
    // a number, over a row width that is not a multiple of eight.
    const int w = 67, h = 5;
    // 67 pixels a row leave three over after eight groups of eight, so code working on eight at a
    // time has to finish each row separately.
    std::vector<float> L(size_t(w * h)), a(size_t(w * h)), b(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        // L runs from -2000 to about 43000, well past white at 32768. Together with a and b
        // between -25000 and 25000 it drives channels out of range at both ends.
        L[size_t(i)] = float(i * 157 % 45000) - 2000.0f + float(i % 7) * 0.37f;
        a[size_t(i)] = float(i * 89 % 50000) - 25000.0f;
        b[size_t(i)] = float(i * 211 % 50000) - 25000.0f;
    }
    b[17] = std::numeric_limits<float>::quiet_NaN();
    L[70] = std::numeric_limits<float>::quiet_NaN();
    // Signed zeros and lightness on both sides of the linear toe (L* 8).
    L[3] = -0.0f;
    a[4] = -0.0f;
    b[4] = 0.0f;
    L[9] = 8.0f * 327.68f;
    // The closest float below the limit, so that both branches of the lightness formula are tried
    // right where they meet.
    L[10] = std::nextafter(8.0f * 327.68f, 0.0f);
    L[11] = 8.001f * 327.68f;
    L[12] = 1e9f;
    a[13] = -1e9f;
    // The negative coefficients push channels below 0 even for colours that are in range
    // themselves.
    const double matrix[9] = {1.2, 0.3, -0.4, -0.5, 1.6, 0.1, 0.05, -0.2, 1.1};
    std::vector<quint8> dst(size_t(w * h * 3), 7);
    ThreadUtil::runImageKernel("Lab2Rgb",
                               {{"width", w}, {"height", h}, {"lab_l", ptr(L.data())}, {"lab_a", ptr(a.data())},
                                {"lab_b", ptr(b.data())}, {"rgb_xyz", ptr(matrix)}, {"dst", ptr(dst.data())}},
                               h);
    const LookupTable& gamma = Color::srgbGammaTable();
    int below = 0, above = 0, inside = 0;
    for (int i = 0; i < w * h; ++i) {
        float X, Y, Z, c[3];
        Color::labToXyz(L[size_t(i)], a[size_t(i)], b[size_t(i)], X, Y, Z);
        Color::transformByMatrix(X, Y, Z, c[0], c[1], c[2], matrix);
        for (int k = 0; k < 3; ++k) {
            // A channel that is not a number is expected to come out as a channel of 0 does.
            const float v = std::isnan(c[k]) ? 0.0f : c[k];
            below += v < 0.0f;
            above += v > 65535.0f;
            inside += v > 0.0f && v < 65535.0f;
            // The order matters: the encoded value is truncated first and only then rounded to a
            // byte. An encoding of 128.9 becomes 128 and gives 0.998, byte 0; without the
            // truncation it would give 1.002, byte 1.
            const int encoded = int(gamma(v));
            const int byte = int(encoded / 257.0 + 0.5);
            QVERIFY2(int(dst[size_t(3 * i + k)]) == byte,
                     qPrintable(QString("pixel %1 channel %2: %3 for %4").arg(i).arg(k).arg(dst[size_t(3 * i + k)]).arg(v)));
        }
    }
    // Guards the input, not the kernel: if the made-up pixels no longer produced channels below 0,
    // beyond white and in between, the loop would pass without testing the clipping.
    QVERIFY(below > 0 && above > 0 && inside > 100);
}

void TestRawKernels::lab2RgbBands()
{
    const int w = 23, h = 29;
    std::vector<float> L(size_t(w * h)), a(size_t(w * h)), b(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        L[size_t(i)] = float(i * 53 % 32768);
        a[size_t(i)] = float(i * 17 % 20000) - 10000.0f;
        b[size_t(i)] = float(i * 29 % 20000) - 10000.0f;
    }
    // L of pixel 0 is already 0 from the fill, but a and b start at -10000 there and would give it
    // a colour.
    a[0] = b[0] = 0.0f;
    a[5] = std::numeric_limits<float>::quiet_NaN(); // a not-a-number channel turns black, not undefined
    const Matrix3x3& inv = ICCStore::getInstance()->workingSpaceInverseMatrix("sRGB");
    double matrix[9];
    // Flattens the matrix row by row: index 5 is row 1, column 2. The kernel takes nine doubles in
    // this order.
    for (int i = 0; i < 9; ++i)
        matrix[i] = inv[size_t(i / 3)][size_t(i % 3)];
    std::vector<quint8> first;
    forEachThreadCount([&] {
        std::vector<quint8> dst(size_t(w * h * 3), 7);
        ThreadUtil::runImageKernel("Lab2Rgb",
                                   {{"width", w}, {"height", h}, {"lab_l", ptr(L.data())}, {"lab_a", ptr(a.data())},
                                    {"lab_b", ptr(b.data())}, {"rgb_xyz", ptr(matrix)}, {"dst", ptr(dst.data())}},
                                   h);
        if (first.empty())
            first = dst;
        QVERIFY(dst == first);
    });
    // L 0 with a and b 0 is black.
    QCOMPARE(int(first[0]) + int(first[1]) + int(first[2]), 0);
    // Bytes 15 to 17 are pixel 5. Its a value is not a number, and the pixel is expected to turn
    // black in all three channels.
    QCOMPARE(int(first[15]) + int(first[16]) + int(first[17]), 0);
}

void TestRawKernels::histogramBins_data()
{
    QTest::addColumn<float>("green");
    QTest::addColumn<int>("bin");
    // Covers both ends of the table and the values that cannot simply be converted: turning 1e30
    // or a not-a-number into an int is undefined in C++, so the kernel has to limit the value
    // before the conversion.
    QTest::newRow("70000 is the last bin") << 70000.0f << 65535;
    QTest::newRow("1e30 is the last bin") << 1e30f << 65535;
    QTest::newRow("negative is bin 0") << -5.0f << 0;
    QTest::newRow("-1e30 is bin 0") << -1e30f << 0;
    QTest::newRow("not a number is bin 0") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("1234.9 truncates") << 1234.9f << 1234;
}

void TestRawKernels::histogramBins()
{
    QFETCH(float, green);
    QFETCH(int, bin);
    Imagefloat img(9, 7);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.g(y, x) = green;
    // With weights 0, 1, 0 the luminance is the green value itself, so the row's value decides the
    // bin.
    float weights[3] = {0.0f, 1.0f, 0.0f};
    LookupTableCounts hist(65536, 0);
    ThreadUtil::runImageKernel("GetHistogram",
                               {{"width", img.width}, {"height", img.height}, {"image", ptr(&img)},
                                {"lumimulf", ptr(weights)}, {"lut", ptr(&hist)}},
                               img.height);
    // All 63 pixels have the same green and must land in this one bin.
    QCOMPARE(hist[bin], quint32(img.width * img.height));
    // A table of another size is left alone.
    LookupTableCounts small(1000, 0);
    ThreadUtil::runImageKernel("GetHistogram",
                               {{"width", img.width}, {"height", img.height}, {"image", ptr(&img)},
                                {"lumimulf", ptr(weights)}, {"lut", ptr(&small)}},
                               img.height);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(small[i], 0u);
}

void TestRawKernels::histogramBands_data()
{
    // Bands of fewer pixels than bins count into the shared table, larger ones into their own
    // first: one thread takes the whole of the larger picture as one band, sixteen small ones.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("small bands") << 53 << 61;
    // 300 * 260 is 78000 pixels, above the 65536 bins when one thread takes them all; three bands
    // hold about 26000 each. The picture of 53 * 61 = 3233 pixels stays below the bins even as one
    // band.
    QTest::newRow("bands above the bins") << 300 << 260;
}

void TestRawKernels::histogramBands()
{
    QFETCH(int, width);
    QFETCH(int, height);
    Imagefloat img(width, height);
    fillWorking(img);
    float weights[3] = {0.3f, 0.6f, 0.1f};
    std::vector<quint32> first;
    forEachThreadCount([&] {
        LookupTableCounts hist(65536, 0);
        hist[17] = 5; // counts are added to what the table holds
        ThreadUtil::runImageKernel("GetHistogram",
                                   {{"width", img.width}, {"height", img.height}, {"image", ptr(&img)},
                                    {"lumimulf", ptr(weights)}, {"lut", ptr(&hist)}},
                                   img.height);
        std::vector<quint32> counts(hist.data(), hist.data() + 65536);
        quint64 total = 0;
        for (quint32 c : counts)
            total += c;
        // Each pixel is counted once and the preset 5 is kept, which would fail if bands lost
        // counts to each other in the shared table or if the kernel cleared it.
        QCOMPARE(total, quint64(img.width * img.height + 5));
        if (first.empty())
            first = counts;
        QVERIFY(counts == first);
    });
}

void TestRawKernels::colorspaceMatrix()
{
    const double mat[9] = {1, 2, 3, 0, 1, 0, -1, 0, 0.5};
    std::vector<float> first;
    forEachThreadCount([&] {
        // The kernel works in place, so each thread count needs a freshly filled image.
        Imagefloat img(19, 23);
        fillWorking(img);
        // The last pixel of the last row. Through the row-major matrix 1, 2, 3 becomes 1 + 4 + 9 =
        // 14 for red, 2 for green and -1 + 1.5 = 0.5 for blue.
        img.r(22, 18) = 1.0f;
        img.g(22, 18) = 2.0f;
        img.b(22, 18) = 3.0f;
        ThreadUtil::runImageKernel("ColorspaceConvolveMatrix",
                                   {{"width", img.width}, {"height", img.height}, {"image", ptr(&img)},
                                    {"mat", ptr(mat)}},
                                   img.height);
        QCOMPARE(img.r(22, 18), 14.0f);
        QCOMPARE(img.g(22, 18), 2.0f);
        QCOMPARE(img.b(22, 18), 0.5f);
        std::vector<float> all;
        for (int y = 0; y < img.height; ++y) {
            all.insert(all.end(), img.r[y], img.r[y] + img.width);
            all.insert(all.end(), img.g[y], img.g[y] + img.width);
            all.insert(all.end(), img.b[y], img.b[y] + img.width);
        }
        if (first.empty())
            first = all;
        QVERIFY(sameBits(all, first));
    });
}

void TestRawKernels::toneModesKeepOutOfRange_data()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode <= 4; ++mode)
        QTest::newRow(qPrintable(QString("mode %1").arg(mode))) << mode;
}

void TestRawKernels::toneModesKeepOutOfRange()
{
    QFETCH(int, mode);
    ToneCurve curve;
    // The curve would move the first two pixels if it were applied to them, so finding them
    // unchanged shows that they were really left out.
    halfPlus(curve.lutToneCurve);
    // Row 0: all negative, all above range, one channel in range, a grey; a stride of 112.
    std::vector<float> r(112 * 2, 0.0f), g(112 * 2, 0.0f), b(112 * 2, 0.0f);
    const float px[4][3] = {{-10, -20, -30}, {70000, 80000, 90000}, {-10, 30000, 90000}, {20000, 20000, 20000}};
    for (int j = 0; j < 4; ++j) {
        r[size_t(j)] = px[j][0];
        g[size_t(j)] = px[j][1];
        b[size_t(j)] = px[j][2];
    }
    // Covers row 0 and columns 0 to 3 of buffers whose rows lie 112 floats apart.
    ToneCurveModes::apply(curve, mode, r.data(), g.data(), b.data(), 0, 1, 0, 4, 112, nullptr);
    // With all three channels below 0, or all three above the range, a pixel keeps its exact
    // values in each of these modes. One channel inside the range is enough for the curve to be
    // applied, which the check after the loop shows for pixel 2.
    for (int j = 0; j < 2; ++j) {
        QCOMPARE(r[size_t(j)], px[j][0]);
        QCOMPARE(g[size_t(j)], px[j][1]);
        QCOMPARE(b[size_t(j)], px[j][2]);
    }
    QVERIFY(r[2] != px[2][0] || g[2] != px[2][1] || b[2] != px[2][2]);
    // Columns past n and the next row are not touched.
    QCOMPARE(r[4], 0.0f);
    QCOMPARE(g[112], 0.0f);
}

void TestRawKernels::toneModeValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<float>>("in");
    QTest::addColumn<QVector<float>>("out");
    // Each channel goes through the curve by itself: 1000 to 1500, 2000 to 2000 and 3000 to 2500.
    QTest::newRow("standard maps each channel") << 0 << QVector<float>{1000, 2000, 3000}
                                                << QVector<float>{1500, 2000, 2500};
    QTest::newRow("film-like grey maps each channel alone") << 2 << QVector<float>{20000, 20000, 20000}
                                                            << QVector<float>{11000, 11000, 11000};
    // max 3000 -> 2500, min 1000 -> 1500, mid 2000 stays halfway: 2000.
    QTest::newRow("film-like keeps the middle in proportion") << 2 << QVector<float>{1000, 3000, 2000}
                                                              << QVector<float>{1500, 2500, 2000};
    QTest::newRow("luminance keeps black") << 4 << QVector<float>{0, 0, 0} << QVector<float>{0, 0, 0};
    // Y = 18595.021, Y' = 10297.5105: every channel x 0.5537778.
    QTest::newRow("luminance scales by Y'/Y") << 4 << QVector<float>{10000, 20000, 30000}
                                              << QVector<float>{5537.778f, 11075.557f, 16613.335f};
    QTest::newRow("perceptual answers as luminance") << 5 << QVector<float>{10000, 20000, 30000}
                                                     << QVector<float>{5537.778f, 11075.557f, 16613.335f};
    // Each channel counts its own move through the curve for a half and the moves led by the other
    // two for a quarter each. For a grey all three moves end at 11000, and so does the mix. In the
    // row after this one red is 1500 / 2 + 1000 / 4 + 833.33 / 4 = 1208.33, and green is 2492.25 /
    // 4 + 2000 / 2 + 1666.67 / 4 = 2039.73.
    QTest::newRow("weighted standard grey maps through the curve") << 1 << QVector<float>{20000, 20000, 20000}
                                                                   << QVector<float>{11000, 11000, 11000};
    // Red moves 1000 -> 1500 (green, blue follow by 492.25, 484.50), green stays, blue moves
    // 3000 -> 2500 (red, green follow by -166.67, -333.33); mixed 1/2, 1/4, 1/4.
    QTest::newRow("weighted standard mixes the three moves") << 1 << QVector<float>{1000, 2000, 3000}
                                                             << QVector<float>{1208.3333f, 2039.7297f, 2871.1261f};
    // Mean 20000 -> 11000: the value falls by 45 % (30000 -> 16500) at the same hue and
    // saturation, sector 3.
    QTest::newRow("blending lowers the value") << 3 << QVector<float>{10000, 20000, 30000}
                                               << QVector<float>{5500, 11000, 16500};
    // A mode number outside the known ones leaves the pixel alone and does not fall back to a
    // default mode.
    QTest::newRow("unknown mode changes nothing") << 6 << QVector<float>{1000, 2000, 3000}
                                                  << QVector<float>{1000, 2000, 3000};
}

void TestRawKernels::toneModeValues()
{
    QFETCH(int, mode);
    QFETCH(QVector<float>, in);
    QFETCH(QVector<float>, out);
    ToneCurve curve;
    halfPlus(curve.lutToneCurve);
    if (mode == 4 && in[0] == 0) {
        // Black under a curve that lifts 0 stays black: the guard keeps the ratio finite.
        float r = in[0], g = in[1], b = in[2];
        // Passing the address of a single float is enough: with one row and one column only index
        // 0 is touched, and the stride of 112 is not used to reach another row.
        ToneCurveModes::apply(curve, mode, &r, &g, &b, 0, 1, 0, 1, 112, nullptr);
        QVERIFY(std::isfinite(r) && std::isfinite(g) && std::isfinite(b));
        QCOMPARE(r, out[0]);
        QCOMPARE(g, out[1]);
        QCOMPARE(b, out[2]);
        return;
    }
    float r = in[0], g = in[1], b = in[2];
    ToneCurveModes::apply(curve, mode, &r, &g, &b, 0, 1, 0, 1, 112, nullptr);
    // The expected values are rounded decimals and the modes work in float, hence a tolerance of
    // 0.02 levels and not an exact comparison.
    QVERIFY2(std::fabs(r - out[0]) < 0.02f, qPrintable(QString::number(r, 'f', 4)));
    QVERIFY2(std::fabs(g - out[1]) < 0.02f, qPrintable(QString::number(g, 'f', 4)));
    QVERIFY2(std::fabs(b - out[2]) < 0.02f, qPrintable(QString::number(b, 'f', 4)));
    // Blending leaves a pixel whose mean the curve keeps.
    ToneCurve identity;
    identity.lutToneCurve.allocate(65536, 0);
    identity.lutToneCurve.makeIdentity();
    // The mean is 5000 and the identity curve keeps it, so the pixel has to come back unchanged
    // and not merely close after a trip through hue and saturation.
    float r3 = 1000, g3 = 5000, b3 = 9000;
    ToneCurveModes::apply(identity, 3, &r3, &g3, &b3, 0, 1, 0, 1, 112, nullptr);
    QCOMPARE(r3, 1000.0f);
    QCOMPARE(g3, 5000.0f);
    QCOMPARE(b3, 9000.0f);
}

void TestRawKernels::filmLikeClip()
{
    // The largest channel is cut to 65535, and the middle one keeps its relative place between the
    // smallest and the largest: 35000 is half of 70000, so it becomes half of 65535.
    float r = 70000, g = 35000, b = 0;
    ToneCurveModes::filmLikeClip(r, g, b);
    QCOMPARE(r, 65535.0f);
    QCOMPARE(g, 32767.5f);
    QCOMPARE(b, 0.0f);
    float r2 = 1000, g2 = 90000, b2 = 90000; // r < g, b equal to g: max g, mid b, min r
    ToneCurveModes::filmLikeClip(r2, g2, b2);
    QCOMPARE(r2, 1000.0f);
    // The middle channel equals the largest, so it has to end at the same limit; the smallest is
    // in range and stays.
    QCOMPARE(g2, 65535.0f);
    QCOMPARE(b2, 65535.0f);
}

void TestRawKernels::rgbProcBands()
{
    // Every stage on: highlight compression, clamp, histogram, two custom curves, luminosity RGB
    // curves, saturation and the equaliser, on an image of two tile rows and a partial tile.
    RgbProcFixture f(130, 150);
    f.params.toneCurve.clampOutOfGamut = true;
    f.params.toneCurve.curveMode = 1;
    f.params.toneCurve.curveMode2 = 3;
    halfPlus(f.custom1.lutToneCurve);
    halfPlus(f.custom2.lutToneCurve);
    f.params.rgbCurves.enabled = true;
    f.params.rgbCurves.lumaMode = true;
    // Only the red curve is allocated; green and blue stay empty, so the stage has to cope with a
    // partly filled set.
    halfPlus(f.rCurve);
    f.params.hsvequalizer.enabled = true;
    f.params.hsvequalizer.hcurve = {1, 0.0, 0.6, 0.35, 0.35, 0.5, 0.4, 0.35, 0.35};
    f.params.hsvequalizer.scurve = {1, 0.3, 0.7, 0.35, 0.35};
    f.params.hsvequalizer.vcurve = {1, 0.8, 0.3, 0.35, 0.35};
    // The fixture starts without this table, so allocating it turns the counting on. With 16384
    // entries it is smaller than the 65536 levels, and still each of the 19500 pixels must be
    // counted once.
    f.hist.allocate(16384, 0);
    f.sat = 30;
    std::vector<float> first;
    std::vector<quint32> firstHist;
    forEachThreadCount([&] {
        QVariantMap m = f.map();
        const std::vector<float> out = f.run();
        std::vector<quint32> hist(f.hist.data(), f.hist.data() + f.hist.getSize());
        quint64 total = 0;
        for (quint32 c : hist)
            total += c;
        QCOMPARE(total, quint64(130 * 150));
        // Every sample written.
        QVERIFY(std::none_of(out.begin(), out.end(), [](float v) { return v == -1.0f; }));
        // The first thread count sets the reference for the Lab samples and the histogram. Both
        // must match exactly later, since the way rows are shared among threads may not influence
        // any sample.
        if (first.empty()) {
            first = out;
            firstHist = hist;
        }
        QVERIFY(sameBits(out, first));
        QVERIFY(hist == firstHist);
    });
}

void TestRawKernels::rgbProcDesaturates()
{
    RgbProcFixture f(40, 30);
    // run() returns a copy, so these samples survive the second run. After that run f.lab holds
    // the desaturated picture, which the loop below reads directly.
    const std::vector<float> colour = f.run();
    f.sat = -100;
    const std::vector<float> grey = f.run();
    float colourChroma = 0.0f;
    for (int y = 0; y < f.lab.height; ++y) {
        for (int x = 0; x < f.lab.width; ++x) {
            // 327.68 is one unit of a or b in this encoding, so each may differ from 0 by 0.05
            // units, about 16 stored steps.
            QVERIFY2(std::fabs(f.lab.a(y, x)) < 0.05f * 327.68f && std::fabs(f.lab.b(y, x)) < 0.05f * 327.68f,
                     qPrintable(QString("pixel %1,%2 keeps colour").arg(x).arg(y)));
        }
    }
    // Walks the copy in steps of one image row, three planes wide. i + plane is the start of that
    // row's a samples.
    const size_t plane = size_t(f.lab.width);
    for (size_t i = 0; i < colour.size(); i += 3 * plane)
        for (size_t x = 0; x < plane; ++x)
            colourChroma = std::max(colourChroma, std::fabs(colour[i + plane + x]));
    // Shows that the input had strong colour to begin with, more than 20 units in a; a picture
    // that was grey from the start would pass the check above for no reason.
    QVERIFY(colourChroma > 20.0f * 327.68f);
    Q_UNUSED(grey);
}

void TestRawKernels::rgbProcTileRowPastBand()
{
    // A band holding row 0 finishes the whole first tile row (rows 0..111); a band without a
    // multiple of 112 writes nothing.
    RgbProcFixture f(20, 150);
    QVariantMap band = f.map();
    for (int y = 0; y < f.lab.height; ++y)
        std::fill(f.lab.L[y], f.lab.L[y] + f.lab.width, -1.0f);
    ImageThreadWorkerReq request;
    // The kernel is called directly with a hand-made band, without the thread pool, so that
    // exactly rows 1 to 110 are requested: endN is exclusive.
    band.insert("threadIndex", 1);
    band.insert("startN", 1);
    band.insert("endN", 111);
    kernelRgbProc(&request, &band, nullptr);
    for (int y = 0; y < f.lab.height; ++y)
        QCOMPARE(f.lab.L(y, 0), -1.0f);
    // One requested row, row 0, has to fill all of rows 0 to 111. The last pixel of row 111 proves
    // that the tile row was finished, and row 112 still at -1 proves that it went no further.
    band.insert("threadIndex", 0);
    band.insert("startN", 0);
    band.insert("endN", 1);
    kernelRgbProc(&request, &band, nullptr);
    QVERIFY(f.lab.L(111, 19) != -1.0f);
    QVERIFY(f.lab.L(0, 0) != -1.0f);
    QCOMPARE(f.lab.L(112, 0), -1.0f);
    // And the pool's bands of 50 rows at 3 threads give the one-band result.
    ThreadUtil::setImageWorkerThreadCount(1);
    const std::vector<float> one = f.run();
    // The bands start at rows 0, 50 and 100. The first holds row 0 and does rows 0 to 111, the
    // second holds no multiple of 112 and does nothing, and the third holds row 112 and does rows
    // 112 to 149. Each row is thus written by one thread.
    ThreadUtil::setImageWorkerThreadCount(3);
    const std::vector<float> three = f.run();
    // Put back before the QVERIFY, because a failing check returns from the test and would leave
    // three threads forced for the tests after it.
    ThreadUtil::setImageWorkerThreadCount(0);
    QVERIFY(sameBits(one, three));
}

void TestRawKernels::rgbProcIntoLabWindow()
{
    // One tile row at a time into a Lab window of one tile row's height (rows 0, 112 and 224
    // share storage) gives, row for row, the whole image's result; the last tile row is partial.
    RgbProcFixture f(130, 300);
    f.sat = 30;
    const std::vector<float> whole = f.run();
    LabImage window;
    // The window keeps the full height of 300 in its row tables but has storage for 112 rows. Row
    // y shares its floats with row y % 112, so row 224 lies where row 0 does.
    QVERIFY(window.allocateWindow(130, 300, 112));
    QCOMPARE(window.height, 300);
    QCOMPARE(window.L[224], window.L[0]);
    QVERIFY(window.L[1] == window.L[0] + 130);
    // Built after `sat` was set, as the map holds a copy of that value. Its "lab" entry is then
    // replaced by the window, while the other inputs are those of the whole-image run.
    QVariantMap band = f.map();
    band.insert("lab", ptr(&window));
    ImageThreadWorkerReq request;
    // One image row in the order of labPlanes(): 130 floats each of L, a and b, 390 in all.
    const size_t rowFloats = size_t(3 * 130);
    for (int top = 0; top < 300; top += 112) {
        const int bottom = std::min(top + 112, 300);
        band.insert("startN", top);
        band.insert("endN", bottom);
        kernelRgbProc(&request, &band, nullptr);
        // The rows have to be compared before the next turn, which overwrites the same storage.
        // Tile rows begin at 0, 112 and 224, and the last one ends at 300 after 76 rows.
        for (int y = top; y < bottom; ++y) {
            std::vector<float> row(window.L[y], window.L[y] + 130);
            row.insert(row.end(), window.a[y], window.a[y] + 130);
            row.insert(row.end(), window.b[y], window.b[y] + 130);
            const std::vector<float> expected(whole.begin() + std::ptrdiff_t(size_t(y) * rowFloats),
                                              whole.begin() + std::ptrdiff_t(size_t(y + 1) * rowFloats));
            QVERIFY2(sameBits(row, expected), qPrintable(QString("row %1").arg(y)));
        }
    }
}

void TestRawKernels::rgbProcNeutralTables_data()
{
    QTest::addColumn<bool>("clamp");
    QTest::newRow("out-of-gamut clamp") << true;
    QTest::newRow("no clamp") << false;
}

void TestRawKernels::rgbProcNeutralTables()
{
    // Tables that change nothing (highlights and shadows all 1, the identity tone curve) give
    // the same bits as tables that only look alike: a highlight table without its clip below
    // takes the general road. Samples beyond white, negative, -0, +inf and not a number too.
    QFETCH(bool, clamp);
    RgbProcFixture f(150, 120);
    // Both settings are needed: the clamp changes odd samples before the tables see them, while
    // without it they arrive as they are.
    f.params.toneCurve.clampOutOfGamut = clamp;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float odd[][3] = {{nan, 100.0f, 200.0f}, {-0.0f, 0.0f, 5.0f}, {inf, 30000.0f, 0.0f},
                            {200000.0f, 65534.5f, -7.25f}, {65535.0f, 65534.0f, 0.5f}, {nan, nan, nan},
                            {131070.0f, 1e9f, 65534.75f}, {-0.0f, -0.0f, -0.0f}};
    // Sample k goes to row k, column 3 * k, so the odd pixels lie apart and are surrounded by
    // ordinary ones.
    for (int k = 0; k < int(sizeof(odd) / sizeof(odd[0])); ++k) {
        f.working.r(k, 3 * k) = odd[k][0];
        f.working.g(k, 3 * k) = odd[k][1];
        f.working.b(k, 3 * k) = odd[k][2];
    }
    const std::vector<float> neutral = f.run();
    // The entries are still all 1. Below the table the lookup now extrapolates along the first
    // interval, whose slope is 0, and gets 1 again. The output must therefore be the same even
    // though the table no longer counts as neutral.
    f.hl.clipFlags = LookupTable::ClipAbove;
    const std::vector<float> general = f.run();
    QVERIFY(sameBits(neutral, general));
    // And the tables matter: a tone curve that moves every level changes the result.
    halfPlus(f.tone);
    // The flags go back to the neutral state first, so the tone curve is the one thing that
    // differs from the reference run.
    f.hl.clipFlags = LookupTable::ClipBelow | LookupTable::ClipAbove;
    QVERIFY(!sameBits(f.run(), neutral));
}

void TestRawKernels::rgbProcEmptyEqualiserLists()
{
    RgbProcFixture f(30, 20);
    const std::vector<float> plain = f.run();
    f.params.hsvequalizer.enabled = true;
    f.params.hsvequalizer.hcurve.clear();
    f.params.hsvequalizer.scurve.clear();
    // Empty lists and a list holding just 0 are both ways to say that there is no curve, although
    // the equaliser itself is enabled.
    f.params.hsvequalizer.vcurve = {0};
    QVERIFY(sameBits(f.run(), plain));
    // A curve that is flat at neutral counts as disabled too.
    f.params.hsvequalizer.hcurve = {1, 0.2, 0.5, 0.35, 0.35, 0.7, 0.5, 0.35, 0.35};
    QVERIFY(sameBits(f.run(), plain));
    // One that moves hues does change the picture.
    f.params.hsvequalizer.hcurve = {1, 0.2, 0.7, 0.35, 0.35, 0.7, 0.6, 0.35, 0.35};
    // Without this check the two comparisons above would also pass if the equaliser were ignored
    // altogether.
    QVERIFY(!sameBits(f.run(), plain));
}

void TestRawKernels::rgbProcZudPhotoBlues_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QVector<float>>("pixel");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("ZudPhoto, red 0: saturation x 0.99") << "ZudPhoto" << QVector<float>{0, 30000, 60000} << true;
    QTest::newRow("ZudPhoto, green 0: saturation x 0.99") << "ZudPhoto" << QVector<float>{20000, 0, 60000} << true;
    // One channel is 0 here too, but the negative one rules the pixel out, so the condition looks
    // at all three channels and not just for a zero.
    QTest::newRow("ZudPhoto, a negative channel: untouched") << "ZudPhoto" << QVector<float>{0, -5, 100} << false;
    QTest::newRow("ZudPhoto, no channel 0: untouched") << "ZudPhoto" << QVector<float>{10, 30000, 60000} << false;
    QTest::newRow("sRGB: untouched") << "sRGB" << QVector<float>{0, 30000, 60000} << false;
}

void TestRawKernels::rgbProcZudPhotoBlues()
{
    // With neutral tables every stage before the fix keeps the pixel, so its Lab is that of the
    // pixel itself, or of the pixel with its saturation lowered by 1 %.
    QFETCH(QString, profile);
    QFETCH(QVector<float>, pixel);
    QFETCH(bool, fixed);
    // The tested pixel is the last one of a 3 x 2 image, in row 1, column 2.
    RgbProcFixture f(3, 2);
    f.params.icm.workingProfile = profile;
    f.working.r(1, 2) = pixel[0];
    f.working.g(1, 2) = pixel[1];
    f.working.b(1, 2) = pixel[2];
    f.run();
    float r = pixel[0], g = pixel[1], b = pixel[2];
    if (fixed) {
        float h, s, v;
        Color::rgbToHsv(r, g, b, h, s, v);
        // By the usual HSV arithmetic 0, 30000, 60000 has saturation 1. At 0.99 the smallest
        // channel rises to 600 and the middle one to 30300, while the largest stays at 60000.
        Color::hsvToRgb(h, s * 0.99f, v, r, g, b);
        // Makes sure that the lowered saturation moves the pixel noticeably; otherwise a kernel
        // without the change could pass.
        QVERIFY(std::fabs(r - pixel[0]) + std::fabs(g - pixel[1]) + std::fabs(b - pixel[2]) > 1.0f);
    }
    const Matrix3x3& m = ICCStore::getInstance()->workingSpaceMatrix(profile);
    Matrix3x3f toxyz;
    // Lab is measured against the D50 white, so the X row is divided by 0.9642 and the Z row by
    // 0.8249. Y of the white is 1 and its row stays as it is.
    for (size_t j = 0; j < 3; ++j) {
        toxyz[0][j] = float(m[0][j] / 0.9642);
        toxyz[1][j] = float(m[1][j]);
        toxyz[2][j] = float(m[2][j] / 0.8249);
    }
    float L, a, bb;
    Color::rgbToLabArray(&r, &g, &b, &L, &a, &bb, toxyz, 1);
    // QCOMPARE on floats allows a tiny relative difference, so the expected value may be computed
    // outside the kernel.
    QCOMPARE(f.lab.L(1, 2), L);
    QCOMPARE(f.lab.a(1, 2), a);
    QCOMPARE(f.lab.b(1, 2), bb);
}

void TestRawKernels::rgbProcHighlightAtWhite()
{
    // A channel at 65535 takes exp_scale (comp 0), not the table's factor of 1: white at
    // exposure x 2 is twice as bright; just below, the table keeps it.
    RgbProcFixture f(2, 1);
    f.params.icm.workingProfile = "sRGB";
    f.working.r(0, 0) = f.working.g(0, 0) = f.working.b(0, 0) = 65535.0f;
    f.working.r(0, 1) = f.working.g(0, 1) = f.working.b(0, 1) = 65534.0f;
    QVariantMap m = f.map();
    // Replaces the neutral 1.0 that map() put in.
    m.insert("exp_scale", 2.0);
    ThreadUtil::runImageKernel("RgbProc", m, 1);
    // White at double exposure has Y = 2, so L* is 116 * cbrt(2) - 16 = 130.15, stored as about
    // 42648. L is thus not cut at 100.
    const float doubled = 327.68f * (116.0f * std::cbrt(2.0f) - 16.0f);
    QVERIFY2(std::fabs(f.lab.L(0, 0) - doubled) < 0.01f * 327.68f, qPrintable(QString::number(f.lab.L(0, 0))));
    // One level below white the table's factor of 1 applies and not the exposure, so L stays at
    // 100, stored as 32768.
    QVERIFY(std::fabs(f.lab.L(0, 1) - 32768.0f) < 0.01f * 327.68f);
}

void TestRawKernels::workingSpaces()
{
    ICCStore* store = ICCStore::getInstance();
    // The store is a single shared instance, so references to its matrices can be held while a
    // test runs.
    QCOMPARE(store, ICCStore::getInstance());
    QCOMPARE(store->workingSpaceMatrix("ZudPhoto")[0][0], 0.7976749);
    QCOMPARE(store->workingSpaceInverseMatrix("ZudPhoto")[2][2], 1.2118128);
    QCOMPARE(store->workingSpaceMatrix("srgb")[0][0], 0.4360747); // unknown names take sRGB
    QCOMPARE(store->workingSpaceInverseMatrix("nothing")[0][0], 3.1338561);
    // Lab of the white through the ZudPhoto matrix is L 100, a and b near 0.
    const Matrix3x3& m = store->workingSpaceMatrix("ZudPhoto");
    Matrix3x3f toxyz;
    for (int j = 0; j < 3; ++j) {
        toxyz[0][size_t(j)] = float(m[0][size_t(j)] / 0.9642);
        toxyz[1][size_t(j)] = float(m[1][size_t(j)]);
        toxyz[2][size_t(j)] = float(m[2][size_t(j)] / 0.8249);
    }
    float R = 65535, G = 65535, B = 65535, L, a, b;
    Color::rgbToLabArray(&R, &G, &B, &L, &a, &b, toxyz, 1);
    QVERIFY(std::fabs(L - 32768.0f) < 2.0f);
    QVERIFY(std::fabs(a) < 0.05f * 327.68f);
    QVERIFY(std::fabs(b) < 0.05f * 327.68f);
    // Lookups: interpolation, the clip rules, and tables too short to interpolate.
    LookupTable line(4, 0);
    for (int i = 0; i < 4; ++i)
        line[i] = float(10 * i);
    // Halfway between entries 1 and 2, so 10 and 20 give 15.
    QCOMPARE(line(1.5f), 15.0f);
    QCOMPARE(line(-1.0f), -10.0f); // extrapolated along the first interval
    QCOMPARE(line(5.0f), 50.0f); // and along the last
    LookupTable clipped(4, LookupTable::ClipBelow | LookupTable::ClipAbove);
    for (int i = 0; i < 4; ++i)
        clipped[i] = float(10 * i);
    QCOMPARE(clipped(-1.0f), 0.0f);
    QCOMPARE(clipped(2.5f), 30.0f); // above size - 2 holds the last entry
    // With both clip flags a not-a-number index ends at the first entry, so it does not reach the
    // table as a position.
    QCOMPARE(clipped(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // A table of one entry has no interval to interpolate or extrapolate in, so each index must
    // give that entry.
    LookupTable one(1, 0);
    one[0] = 7.0f;
    QCOMPARE(one(3.0f), 7.0f);
    QCOMPARE(one(-3.0f), 7.0f);
    // HSV round trip.
    float h, s, v, r2, g2, b2;
    // The trip back goes through floating-point divisions, so it is checked to within one level.
    Color::rgbToHsv(30000, 10000, 5000, h, s, v);
    Color::hsvToRgb(h, s, v, r2, g2, b2);
    QVERIFY(std::fabs(r2 - 30000) < 1 && std::fabs(g2 - 10000) < 1 && std::fabs(b2 - 5000) < 1);
}

// The slots defined after this point are still part of the test, since the class above already
// declares them.
QTEST_MAIN(TestRawKernels)
#include "tst_rawkernels.moc"

void TestRawKernels::labImageLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1 x 1") << 1 << 1;
    QTest::newRow("4 x 2") << 4 << 2;
    QTest::newRow("5 x 3") << 5 << 3;
}

// The planes lie back to back in the block, each row a run of width floats: L[y] at y * width,
// a[y] at (height + y) * width, b[y] at (2 height + y) * width.
void TestRawKernels::labImageLayout()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // The layout must be the same for both kinds of fill; zeros are checked for Cleared alone, as
    // the other kind promises no content.
    for (LabImage::Fill fill : {LabImage::Cleared, LabImage::Uninitialised}) {
        LabImage lab(width, height, fill);
        QCOMPARE(lab.width, width);
        QCOMPARE(lab.height, height);
        const float* block = lab.block();
        QVERIFY(block);
        // One mark per float of the block, -1 while no row has claimed it. A float that two rows
        // share is found already marked when the second row reaches it.
        std::vector<int> owner(size_t(width) * height * 3, -1);
        for (int y = 0; y < height; ++y) {
            QCOMPARE(lab.L[y] - block, qptrdiff(y) * width);
            QCOMPARE(lab.a[y] - block, qptrdiff(height + y) * width);
            QCOMPARE(lab.b[y] - block, qptrdiff(2 * height + y) * width);
            // No two rows share a float.
            for (const float* row : {lab.L[y], lab.a[y], lab.b[y]}) {
                for (int x = 0; x < width; ++x) {
                    int& o = owner[size_t(row - block) + size_t(x)];
                    QCOMPARE(o, -1);
                    o = y;
                }
            }
        }
        if (fill == LabImage::Cleared)
            QVERIFY(std::all_of(block, block + owner.size(), [](float v) { return v == 0.0f; }));
    }
    // In floats from the start of the block: L takes 2 rows of 4, so a begins at 8; b begins at
    // 16, and its row 1 is at 20.
    if (width == 4 && height == 2) {
        const LabImage lab(4, 2);
        QCOMPARE(lab.a[0] - lab.block(), qptrdiff(8));
        QCOMPARE(lab.b[1] - lab.block(), qptrdiff(20));
    }
    // The smallest image puts the three planes in three neighbouring floats.
    if (width == 1 && height == 1) {
        const LabImage lab(1, 1);
        QCOMPARE(lab.a[0], lab.L[0] + 1);
        QCOMPARE(lab.b[0], lab.L[0] + 2);
    }
}

void TestRawKernels::labImageRefusedSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("0 x 0") << 0 << 0;
    QTest::newRow("negative width") << -3 << 5;
    QTest::newRow("negative height") << 5 << -1;
    // 2^20 by 2^20 is 2^40 pixels, or 12 TiB of floats for three planes. Multiplied in 32 bits the
    // sides would give 0, so the size has to be checked in a wider type to be refused.
    QTest::newRow("too large") << (1 << 20) << (1 << 20);
}

// A refused request leaves no rows and holds nothing, also after an image was held before.
void TestRawKernels::labImageRefusedSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // The constructor has no return value, so a refused size shows through isNull().
    LabImage fresh(width, height);
    QVERIFY(fresh.isNull());
    QVERIFY(!fresh.L.rows && !fresh.a.rows && !fresh.b.rows);
    QVERIFY(!fresh.block());
    LabImage used(3, 3);
    QVERIFY(!used.isNull());
    // The image held before is given up even though the request fails, so a caller cannot go on
    // with the old rows by mistake and has to allocate again.
    QVERIFY(!used.allocate(width, height));
    QVERIFY(used.isNull());
    QCOMPARE(used.width, 0);
    QVERIFY(!used.L.rows && !used.block());
}
