/*
 * Runs the inpaint kernels on small inputs with hand-computed results and checks the buffers they
 * write. runPatch() copies planar float buffers, passes the copies' addresses as parameters and
 * returns them with the kernel's output; runMask() does the same for byte maps. Data methods
 * supply the rows that the test of the same name fetches. Operations with a fixed result are
 * repeated on 1, 3 and 16 threads and must agree, while randomly drawn fields are checked by rules
 * and by repetition on the same thread count. A longer test chains the operations into a two-level
 * fill of a striped picture.
 */
#include "KernelTestSupport.h"

#include "editor/kernels/InpaintPatchMatching.h"
#include "editor/kernels/KernelRows.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using Plane = std::vector<float>;
using Buffers = QMap<QString, Plane>;
// QTest passes column values through QVariant, so both types must be declared to Qt before
// addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(Plane)
Q_DECLARE_METATYPE(Buffers)

namespace {

// Gives runKernelN() a concrete worker to be called on. process() has to exist for the class to be
// instantiated, and it hands the image back unchanged.
class ItemWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// Runs one "InpaintPatch" operation over `items` band items on that many band threads. The named
// buffers travel as pointers; `alias` ("src=dst") passes one buffer under a second key.
Buffers runPatch(int threads, const QString& func, Buffers buffers, QVariantMap parameters, int items,
                 const QImage& source = QImage(), const QString& alias = QString())
{
    // The map came in by value and begin() detaches it, so these addresses belong to this call's
    // own copy. The caller's buffers stay as they were and can serve as input for the next thread
    // count.
    for (auto it = buffers.begin(); it != buffers.end(); ++it)
        parameters.insert(it.key(), ptr(it.value().data()));
    // The left key replaces any pointer of that name with the address of the right key's buffer.
    // For "src=dst" the kernel reads and writes the same memory, which is how the in-place column
    // pass is tested.
    if (!alias.isEmpty()) {
        const QStringList keys = alias.split(QLatin1Char('='));
        parameters.insert(keys[0], ptr(buffers[keys[1]].data()));
    }
    parameters.insert(QStringLiteral("func"), func);
    FilterWorkerController controller(threads);
    ItemWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("InpaintPatch");
    QImage none;
    // A null source leaves the request without images, which the float-only operations accept and
    // which the rgb2lab refusal case relies on.
    if (!source.isNull())
        req.setImages(source, none);
    worker.runKernelN(&req, parameters, items, 0, 100);
    // The controller is destroyed before the worker, since it was declared first only in the other
    // tests' order; detaching it here ends the link before either goes away.
    worker.setController(nullptr);
    return buffers;
}

// Bit for bit, as the packed words of "lab2rgb" read as floats may be NaN.
bool sameBits(const Buffers& a, const Buffers& b)
{
    // The key sets must match first, because looking up a missing key in a const map would yield
    // an empty plane instead of an error.
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const Plane& other = b[it.key()];
        // Sizes are compared before the bytes so that memcmp() cannot read past the shorter plane.
        // A byte comparison also tells 0.0 from -0.0, so it is stricter than comparing floats.
        if (it.value().size() != other.size() ||
            std::memcmp(it.value().data(), other.data(), other.size() * sizeof(float)) != 0)
            return false;
    }
    return true;
}

// The buffers after 1, 3 and 16 band threads, which must agree.
bool sameOnAnyBands(const QString& func, const Buffers& buffers, const QVariantMap& parameters, int items,
                    Buffers* out, const QImage& source = QImage(), const QString& alias = QString())
{
    *out = runPatch(1, func, buffers, parameters, items, source, alias);
    // Three threads split small heights unevenly, and 16 are more than the 3 or 4 rows of the
    // small cases, so empty bands are covered as well. A row that depended on where its band
    // starts would differ here.
    for (int threads : {3, 16}) {
        if (!sameBits(runPatch(threads, func, buffers, parameters, items, source, alias), *out)) {
            qWarning("%d band threads differ from one", threads);
            return false;
        }
    }
    return true;
}

// Values are stored row by row, so (x, y) is element y * w + x. The indexing in the other helpers
// and tests relies on this layout.
Plane plane(int w, int h, const std::function<float(int, int)>& value)
{
    Plane p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] = value(x, y);
    return p;
}

// Multi-plane buffers are planar: plane 1 starts right after the last value of plane 0. For 5 x 5
// planes, element 50 is therefore (0, 0) of plane 2.
Plane join(std::initializer_list<Plane> planes)
{
    Plane all;
    for (const Plane& p : planes)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Plane filled(size_t n, float v)
{
    return Plane(n, v);
}

// The tolerance is absolute for expected values up to 1 and relative above, so FLT_MAX can be
// compared too. An expected 100 allows 0.001 at the default setting.
bool nearlyEqual(const Plane& a, const Plane& b, float tolerance = 1e-5f)
{
    if (a.size() != b.size()) {
        qWarning("sizes %zu and %zu", a.size(), b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The test is written as a negated "less or equal" because any comparison with NaN is
        // false; in this form a NaN counts as a mismatch.
        if (!(std::fabs(a[i] - b[i]) <= tolerance * std::max(1.0f, std::fabs(b[i])))) {
            qWarning("element %zu is %g, expected %g", i, double(a[i]), double(b[i]));
            return false;
        }
    }
    return true;
}

// A default QSize is -1 x -1 and invalid, so the patch entry is left out. QSize(0, 0) counts as
// valid in Qt and is passed on, which the refusal case of a 0 x 0 patch needs.
QVariantMap sizes(QSize src, QSize patch = QSize())
{
    QVariantMap m{{"srcSize", src}};
    if (patch.isValid())
        m.insert("patchSize", patch);
    return m;
}

// Entries of the second map win over those of the first, so a row can start from shared parameters
// and override one of them, such as tupleSize.
QVariantMap with(QVariantMap m, const QVariantMap& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// A shift map of W x H whose offsets come from `offset` and whose distances are `distance`.
Plane shiftMap(int w, int h, const std::function<QPoint(int, int)>& offset,
               const std::function<float(int, int)>& distance)
{
    // Plane 0 holds the column offset, plane 1 the row offset and plane 2 the distance. Offsets
    // are relative: pixel (x, y) matches (x + dx, y + dy).
    return join({plane(w, h, [&](int x, int y) { return float(offset(x, y).x()); }),
                 plane(w, h, [&](int x, int y) { return float(offset(x, y).y()); }), plane(w, h, distance)});
}

float at(const Plane& p, int w, int h, int plane, int x, int y)
{
    return p[size_t(plane) * w * h + size_t(y) * w + x];
}

// A centre is usable when its whole patch lies in the image and its own occlusion is 0 or less.
// For 16 x 12 and a 5 x 3 patch that means columns 2 to 13 and rows 1 to 10. The bounds are tested
// first, so coordinates off the image never index the occlusion plane.
bool validTarget(int w, int h, QSize patch, const Plane& occ, int x, int y)
{
    const int hw = patch.width() / 2, hh = patch.height() / 2;
    return x >= hw && y >= hh && x < w - hw && y < h - hh && occ[size_t(y) * w + x] <= 0.0f;
}

// A 3 x 3 Gaussian with sigma 1.5. The weights are divided by their sum, so they add up to 1 and a
// flat area keeps its value.
Plane gaussKernel()
{
    Plane k(9);
    float sum = 0;
    // The assignment inside the addition stores the weight first and then adds the stored value to
    // the sum.
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += k[size_t((y + 1) * 3 + x + 1)] = std::exp(-(x * x + y * y) / (2.0f * 1.5f * 1.5f));
    for (float& v : k)
        v /= sum;
    return k;
}

} // namespace

// Each slot with a _data partner runs once per row that partner adds. The slots share no members,
// so they can run in any order or alone.
class TestInpaintKernels : public QObject {
    Q_OBJECT

private slots:
    void imageOperations_data();
    void imageOperations();
    void colourConversionsKeepColourAndAlpha();
    void patchDistance_data();
    void patchDistance();
    void calcPatchDistances_data();
    void calcPatchDistances();
    void initialFieldKeepsAcceptedGuesses();
    void initialFieldSendsHolePixelsToKnownCentres();
    void initialFieldWithoutRoomForTheDraw_data();
    void initialFieldWithoutRoomForTheDraw();
    void iterationsNeverRaiseDistancesAndRepeat();
    void tiesMoveRandomSearchButNotPropagation();
    void reconstruction_data();
    void reconstruction();
    void featuresRebuildFromPreCallValues_data();
    void featuresRebuildFromPreCallValues();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void holeInStripesIsRefilledWithStripes();
    void drawSource_data();
    void drawSource();
    void scaleMask_data();
    void scaleMask();
};

// Each row names the operation, its buffers, parameters, item count, optional alias and the buffer
// to check. Destinations are prefilled, often with 9, so that a value the kernel failed to write
// shows up against the expected result.
void TestInpaintKernels::imageOperations_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<Buffers>("buffers");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Plane>("expected");

    // The value spells out its own coordinates: 42 is column 2 of row 4. A wrong sample position
    // can be read directly from a failing number.
    const auto ramp = [](int x, int y) { return float(x + 10 * y); };
    const QVariantMap half{{"tupleSize", 1}, {"factor", 2.0f}};
    QTest::newRow("subsample by 2 takes columns and rows 0, 2, 4")
        << "subsample" << Buffers{{"src", plane(5, 5, ramp)}, {"dst", filled(9, 0)}}
        << with(half, {{"srcSize", QSize(5, 5)}, {"dstSize", QSize(3, 3)}}) << 3 << "" << "dst"
        << Plane{0, 2, 4, 20, 22, 24, 40, 42, 44};
    // Destination index 3 maps to source index 6, past the last index 4, so it is held at 4. The
    // last two columns and the last two rows therefore repeat.
    QTest::newRow("subsample by 2 into 4 x 4 clamps the last row and column to 4")
        << "subsample" << Buffers{{"src", plane(5, 5, ramp)}, {"dst", filled(16, 0)}}
        << with(half, {{"srcSize", QSize(5, 5)}, {"dstSize", QSize(4, 4)}}) << 4 << "" << "dst"
        << Plane{0, 2, 4, 4, 20, 22, 24, 24, 40, 42, 44, 44, 40, 42, 44, 44};
    // The second plane is -x * y, which differs from the first at the sampled places: (4, 2) gives
    // -8 and (4, 4) gives -16. Sampling plane 0 twice would fail.
    QTest::newRow("subsample samples every plane of the tuple")
        << "subsample"
        << Buffers{{"src", join({plane(5, 5, ramp), plane(5, 5, [](int x, int y) { return -float(x * y); })})},
                   {"dst", filled(18, 0)}}
        << QVariantMap{{"srcSize", QSize(5, 5)}, {"dstSize", QSize(3, 3)}, {"tupleSize", 2}, {"factor", 2.0f}}
        << 3 << "" << "dst" << Plane{0, 2, 4, 20, 22, 24, 40, 42, 44, 0, 0, 0, 0, -4, -8, 0, -8, -16};
    // Upsampling multiplies the values by the factor as well as enlarging the grid. This suits
    // offset planes, since an offset of 3 coarse pixels spans 6 fine ones.
    QTest::newRow("upsample by 2 of 3 gives 6 in the four fine pixels")
        << "upsample" << Buffers{{"src", Plane{3, 1, 2, 5}}, {"dst", filled(16, 0)}}
        << with(half, {{"srcSize", QSize(2, 2)}, {"dstSize", QSize(4, 4)}}) << 4 << "" << "dst"
        << Plane{6, 6, 2, 2, 6, 6, 2, 2, 4, 4, 10, 10, 4, 4, 10, 10};

    // Only plane 0 varies, so the two constant planes must add nothing. At the borders, where one
    // neighbour is missing, the slope still has to be 1 and not half of it.
    const auto rising = join({plane(4, 3, [](int x, int) { return float(x); }), filled(12, 5), filled(12, -2)});
    QTest::newRow("gradientX of a plane rising by 1 per column is 1 inside and at both borders")
        << "gradientX" << Buffers{{"src", rising}, {"gradX", filled(12, 9)}} << sizes(QSize(4, 3)) << 3 << ""
        << "gradX" << filled(12, 1);
    // The planes are combined as a root of squares, so opposite signs do not cancel: sqrt(0 + 4 +
    // 4) = 2.83.
    QTest::newRow("gradientY of two planes falling by 2 per row is 2 * sqrt 2")
        << "gradientY"
        << Buffers{{"src", join({filled(12, 1), plane(4, 3, [](int, int y) { return -2.0f * y; }),
                                 plane(4, 3, [](int, int y) { return 2.0f * y; })})},
                   {"gradY", filled(12, 9)}}
        << sizes(QSize(4, 3)) << 3 << "" << "gradY" << filled(12, 2.0f * std::sqrt(2.0f));
    // There is no horizontal neighbour to subtract, so the result is 0 even though the values
    // change from row to row.
    QTest::newRow("gradientX of a single column is 0")
        << "gradientX"
        << Buffers{{"src", join({plane(1, 3, [](int, int y) { return 5.0f * y; }), filled(3, 0), filled(3, 0)})},
                   {"gradX", filled(3, 9)}}
        << sizes(QSize(1, 3)) << 3 << "" << "gradX" << filled(3, 0);

    const Plane stripes3 = plane(3, 3, [](int x, int) { return float(1 + 2 * x); }); // 1 3 5 per row
    const QVariantMap box3{{"srcSize", QSize(3, 3)}, {"kernelSize", QSize(3, 3)}, {"tupleSize", 1}};
    // Column 1 holds 50 and is masked. At column 0 only the 1 remains, at column 1 the mean of 1
    // and 3 is 2, and at column 2 only the 3 remains; a 50 let through would be obvious.
    QTest::newRow("convolutionMasked averages only the samples the mask lets through")
        << "convolutionMasked"
        << Buffers{{"src", plane(3, 3, [](int x, int) { return x == 1 ? 50.0f : float(1 + x); })},
                   {"occ", plane(3, 3, [](int x, int) { return x == 1 ? 1.0f : 0.0f; })},
                   {"kernel", filled(9, 1)},
                   {"dst", filled(9, 9)}}
        << box3 << 3 << "" << "dst" << Plane{1, 2, 3, 1, 2, 3, 1, 2, 3};
    // At column 0 of 0 4 8 the left weight falls outside: (2 * 0 + 1 * 4) / 3 = 4/3. In the middle
    // it is (0 + 8 + 8) / 4 = 4, and on the right (4 + 16) / 3 = 20/3.
    QTest::newRow("convolutionMasked divides by the weights inside the image")
        << "convolutionMasked"
        << Buffers{{"src", plane(3, 3, [](int x, int) { return 4.0f * x; })},
                   {"kernel", Plane{1, 2, 1}},
                   {"dst", filled(9, 9)}}
        << with(box3, {{"kernelSize", QSize(3, 1)}}) << 3 << "" << "dst"
        << Plane{4.0f / 3, 4, 20.0f / 3, 4.0f / 3, 4, 20.0f / 3, 4.0f / 3, 4, 20.0f / 3};
    // With no sample let through the weights add up to 0, and the expected result is 0 instead of
    // a division by that sum.
    QTest::newRow("convolutionMasked where every sample is masked writes 0")
        << "convolutionMasked"
        << Buffers{{"src", stripes3}, {"occ", filled(9, 1)}, {"kernel", filled(9, 1)}, {"dst", filled(9, 9)}}
        << box3 << 3 << "" << "dst" << filled(9, 0);
    // An empty kernel needs no kernel buffer and still writes zeros. A 3 x 3 kernel size without a
    // buffer is a different case, refused without any write.
    QTest::newRow("convolutionMasked with a kernel width of 0 writes 0 without a kernel")
        << "convolutionMasked" << Buffers{{"src", stripes3}, {"dst", filled(9, 9)}}
        << with(box3, {{"kernelSize", QSize(0, 3)}}) << 3 << "" << "dst" << filled(9, 0);
    // The kernel is 3 high and the columns are constant, so smoothing must give back the source in
    // both planes. In the top and bottom rows this holds only if the sum is divided by the two
    // weights inside.
    QTest::newRow("convolutionMasked smooths every plane of the tuple")
        << "convolutionMasked"
        << Buffers{{"src", join({stripes3, filled(9, 7)})}, {"kernel", filled(3, 1)}, {"dst", filled(18, 9)}}
        << with(box3, {{"kernelSize", QSize(1, 3)}, {"tupleSize", 2}}) << 3 << "" << "dst"
        << join({stripes3, filled(9, 7)});

    const Plane oneToFour = plane(4, 3, [](int x, int) { return float(x + 1); });
    const QVariantMap rowBox{{"srcSize", QSize(4, 3)}, {"kernelSize", QSize(3, 1)}, {"tupleSize", 1}};
    QTest::newRow("convolutionMaskedX of 1 2 3 4 over 3 gives 1.5 2 3 3.5")
        << "convolutionMaskedX" << Buffers{{"src", oneToFour}, {"dst", filled(12, 9)}} << rowBox << 3 << ""
        << "dst" << Plane{1.5, 2, 3, 3.5, 1.5, 2, 3, 3.5, 1.5, 2, 3, 3.5};
    // Column 2 is masked but still gets a result, the mean of its neighbours 2 and 4. Column 1
    // averages 1 and 2, and column 3 keeps its own 4.
    QTest::newRow("convolutionMaskedX leaves masked columns out of the window")
        << "convolutionMaskedX"
        << Buffers{{"src", oneToFour},
                   {"occ", plane(4, 3, [](int x, int) { return x == 2 ? 1.0f : 0.0f; })},
                   {"dst", filled(12, 9)}}
        << rowBox << 3 << "" << "dst" << Plane{1.5, 1.5, 3, 4, 1.5, 1.5, 3, 4, 1.5, 1.5, 3, 4};
    // A window of 64 over a row of 4 must be cut at both ends: (1 + 2 + 3 + 4) / 4 = 2.5 in every
    // column.
    QTest::newRow("convolutionMaskedX wider than the row averages the whole row")
        << "convolutionMaskedX" << Buffers{{"src", oneToFour}, {"dst", filled(12, 9)}}
        << with(rowBox, {{"kernelSize", QSize(64, 1)}}) << 3 << "" << "dst" << filled(12, 2.5);

    // The items of the column pass are the 2 columns, not the 3 rows. A column then stays within
    // one band, which matters when it is smoothed in place.
    const QVariantMap columnBox{{"srcSize", QSize(2, 3)}, {"kernelSize", QSize(1, 3)}, {"tupleSize", 1}};
    // Rows are overwritten from the top, so later means use results already written: (0 + 3) / 2 =
    // 1.5, then (1.5 + 3 + 6) / 3 = 3.5, then (3.5 + 6) / 2 = 4.75. The column of ones stays 1.
    QTest::newRow("convolutionMaskedY in place on 0 3 6 gives 1.5 3.5 4.75")
        << "convolutionMaskedY" << Buffers{{"dst", Plane{0, 1, 3, 1, 6, 1}}} << columnBox << 2 << "src=dst"
        << "dst" << Plane{1.5, 1, 3.5, 1, 4.75, 1};
    // With separate buffers the means use the untouched source: 1.5, then (0 + 3 + 6) / 3 = 3,
    // then 4.5. Together with the in-place row this pins down both behaviours.
    QTest::newRow("convolutionMaskedY into another buffer is the plain box mean")
        << "convolutionMaskedY" << Buffers{{"src", Plane{0, 1, 3, 1, 6, 1}}, {"dst", filled(6, 9)}} << columnBox
        << 2 << "" << "dst" << Plane{1.5, 1, 3, 1, 4.5, 1};

    const Plane dot = plane(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 5.0f : 0.0f; });
    const Plane cross{0, 1, 0, 1, 1, 1, 0, 1, 0};
    // All column offsets come first and then all row offsets, giving (1, 0), (-1, 0), (0, 1) and
    // (0, -1). The width of maskSize is the number of offsets.
    const Plane plus = join({Plane{1, -1, 0, 0}, Plane{0, 0, 1, -1}});
    const QVariantMap element{{"srcSize", QSize(3, 3)}, {"maskSize", QSize(4, 1)}};
    // The element has no (0, 0) offset, yet the centre keeps its 5: the pixel's own value takes
    // part in the maximum too.
    QTest::newRow("dilate spreads the largest value over the element")
        << "dilate" << Buffers{{"src", dot}, {"mask", plus}, {"dst", filled(9, 9)}} << element << 3 << "" << "dst"
        << Plane{0, 5, 0, 5, 5, 5, 0, 5, 0};
    // Only the centre has four neighbours of 1. Each arm of the cross touches a 0 corner and drops
    // to 0, while offsets that leave the image are passed over.
    QTest::newRow("erode spreads the smallest value over the element")
        << "erode" << Buffers{{"src", cross}, {"mask", plus}, {"dst", filled(9, 9)}} << element << 3 << ""
        << "dst" << Plane{0, 0, 0, 0, 1, 0, 0, 0, 0};
    QTest::newRow("dilate with every offset outside the image copies the source")
        << "dilate" << Buffers{{"src", dot}, {"mask", Plane{10, 10}}, {"dst", filled(9, 9)}}
        << with(element, {{"maskSize", QSize(1, 1)}}) << 3 << "" << "dst" << dot;
    // An element of size 0 x 0 needs no offset buffer, and the pixel's own value is all that
    // remains to choose from.
    QTest::newRow("dilate with an empty element copies the source")
        << "dilate" << Buffers{{"src", dot}, {"dst", filled(9, 9)}} << with(element, {{"maskSize", QSize(0, 0)}})
        << 3 << "" << "dst" << dot;
}

void TestInpaintKernels::imageOperations()
{
    QFETCH(QString, func);
    QFETCH(Buffers, buffers);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, items);
    QFETCH(QString, alias);
    QFETCH(QString, output);
    QFETCH(Plane, expected);
    Buffers out;
    // The thread-count comparison leaves the single-thread buffers in out, so the values are
    // checked once and hold for all three counts.
    QVERIFY(sameOnAnyBands(func, buffers, parameters, items, &out, QImage(), alias));
    QVERIFY(nearlyEqual(out[output], expected));
}

// Sends a picture to Lab and back. One pixel is fully transparent and one half transparent with
// its colour channels below 128, as the premultiplied format requires; the rest are opaque.
void TestInpaintKernels::colourConversionsKeepColourAndAlpha()
{
    const int w = 5, h = 4;
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, KernelRows::argb(255, 40 * x + 10, 60 * y + 5, 200 - 30 * x));
    picture.setPixel(0, 0, 0u);
    picture.setPixel(1, 0, KernelRows::argb(128, 100, 50, 20));

    Buffers lab;
    QVERIFY(sameOnAnyBands("rgb2lab", {{"dst", filled(3 * w * h, -1)}}, {}, h, &lab, picture));
    // A transparent black pixel has to come out with lightness exactly 0, not with the -1 the
    // buffer was filled with.
    QCOMPARE(at(lab["dst"], w, h, 0, 0, 0), 0.0f);

    Buffers rgb;
    // The Lab buffer has three planes and none for alpha, so the picture goes along as the request
    // image to supply it.
    QVERIFY(sameOnAnyBands("lab2rgb", {{"src", lab["dst"]}, {"dst", filled(w * h, 0)}}, {}, h, &rgb, picture));
    // The kernel stores one packed 32-bit colour in each float slot of dst, so the buffer is read
    // back as words.
    const auto* words = reinterpret_cast<const quint32*>(rgb["dst"].data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const quint32 in = px(picture, x, y), out = words[y * w + x];
            QCOMPARE(KernelRows::alpha(out), KernelRows::alpha(in));
            // The conversion there and back may round each colour channel by one level, while
            // alpha has to match exactly.
            QVERIFY2(std::abs(KernelRows::red(out) - KernelRows::red(in)) <= 1 &&
                         std::abs(KernelRows::green(out) - KernelRows::green(in)) <= 1 &&
                         std::abs(KernelRows::blue(out) - KernelRows::blue(in)) <= 1,
                     qPrintable(QString("pixel %1, %2: %3 from %4").arg(x).arg(y).arg(out, 8, 16).arg(in, 8, 16)));
        }
    }
}

// A bound of -1 means no bound. Where distances are finite they are the sum of squared differences
// divided by the number of positions compared.
void TestInpaintKernels::patchDistance_data()
{
    QTest::addColumn<Plane>("image");
    QTest::addColumn<Plane>("occ");
    QTest::addColumn<Plane>("gradX");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<float>("bound");
    QTest::addColumn<int>("partial");
    QTest::addColumn<float>("expected");

    // 5 x 5, 3 planes, 3 x 3 patches; plane 0 holds 3 at (1, 1), plane 2 holds 100 at (0, 0).
    const auto img = [](float at00) {
        Plane p = filled(75, 0);
        p[6] = 3;
        p[50] = at00;
        return p;
    };
    const Plane none;
    // The patches around (3, 3) and (3, 2) start at column 2, so neither contains the 3 stored at
    // (1, 1), and all their samples are 0.
    QTest::newRow("identical patches are 0") << img(0) << none << none << QPoint(3, 3) << QPoint(3, 2) << -1.0f << 0
                                             << 0.0f;
    QTest::newRow("one sample 3 apart counts 9 over the 9 positions")
        << img(0) << none << none << QPoint(1, 1) << QPoint(3, 3) << -1.0f << 0 << 1.0f;
    // The colour planes are all 0 here, so the whole distance comes from the gradient: 50 * 1 * 1
    // spread over 9 positions.
    QTest::newRow("the feature planes count 50 times")
        << filled(75, 0) << none << plane(5, 5, [](int x, int y) { return x == 1 && y == 1 ? 1.0f : 0.0f; })
        << QPoint(1, 1) << QPoint(3, 3) << -1.0f << 0 << 50.0f / 9;
    // Position (0, 0) is dropped for occlusion 1 and (2, 2) for occlusion 2. Seven of nine
    // positions remain and the 100 is never counted, which leaves 9 / 7.
    QTest::newRow("a partial comparison skips hole samples and counts only known ones")
        << img(100) << plane(5, 5, [](int x, int y) { return x == 0 && y == 0 ? 1.0f : (x == 2 && y == 2 ? 2.0f : 0.0f); })
        << none << QPoint(1, 1) << QPoint(3, 3) << -1.0f << 1 << 9.0f / 7;
    // The same kind of hole sample now takes part: 3 * 3 + 10 * 10 = 109 over all 9 positions.
    QTest::newRow("without the partial flag hole samples count")
        << img(10) << plane(5, 5, [](int x, int y) { return x == 0 && y == 0 ? 1.0f : 0.0f; }) << none
        << QPoint(1, 1) << QPoint(3, 3) << -1.0f << 0 << 109.0f / 9;
    // Only 2 x 2 positions of the first patch lie in the image, so the 9 is divided by 4. The
    // first centre may sit on the border, unlike the second.
    QTest::newRow("a patch over the corner is normalised by its part inside")
        << img(0) << none << none << QPoint(0, 0) << QPoint(3, 3) << -1.0f << 0 << 9.0f / 4;
    QTest::newRow("a patch over the corner compares the matching places")
        << plane(5, 5, [](int x, int y) { return x == 0 && y == 0 ? 2.0f : 0.0f; }) << none << none
        << QPoint(0, 0) << QPoint(2, 2) << -1.0f << 0 << 1.0f;
    // The distance is 1 and the bound 0.5. The negative result tells the caller that the candidate
    // is worse without giving its exact distance.
    QTest::newRow("a sum over the bound gives -1") << img(0) << none << none << QPoint(1, 1) << QPoint(3, 3) << 0.5f
                                                    << 0 << -1.0f;
    QTest::newRow("a sum equal to the bound is returned") << img(0) << none << none << QPoint(1, 1) << QPoint(3, 3)
                                                           << 1.0f << 0 << 1.0f;
    // A 3 x 3 patch around column 0 would leave the image, so this centre cannot be a source.
    // Without a bound that is reported as FLT_MAX, and with one as -1.
    QTest::newRow("a second centre off the valid centres is no match")
        << img(0) << none << none << QPoint(1, 1) << QPoint(0, 2) << -1.0f << 0 << FLT_MAX;
    QTest::newRow("a bounded second centre off the valid centres is worse than the bound")
        << img(0) << none << none << QPoint(1, 1) << QPoint(4, 2) << 1e30f << 0 << -1.0f;
}

void TestInpaintKernels::patchDistance()
{
    QFETCH(Plane, image);
    QFETCH(Plane, occ);
    QFETCH(Plane, gradX);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(float, bound);
    QFETCH(int, partial);
    QFETCH(float, expected);
    image.resize(75, 0.0f);
    // The two gradient planes are handed over as a pair, so a row with gradX gets an all-zero
    // gradY that adds nothing to the expected sum.
    const Plane gradY = gradX.empty() ? Plane() : filled(25, 0);
    // The leading :: is needed because the plain name would find this test method first and hide
    // the kernel function.
    const float d = ::patchDistance(image.data(), occ.empty() ? nullptr : occ.data(),
                                    gradX.empty() ? nullptr : gradX.data(), gradY.empty() ? nullptr : gradY.data(),
                                    first.x(), first.y(), second.x(), second.y(), bound, 5, 5, 3, 3, partial);
    QVERIFY2(std::fabs(d - expected) <= 1e-5f * std::max(1.0f, std::fabs(expected)),
             qPrintable(QString::number(double(d))));
}

void TestInpaintKernels::calcPatchDistances_data()
{
    QTest::addColumn<Plane>("shift");
    QTest::addColumn<Plane>("expected");

    // 6 x 5, plane 0 rising by 1 per column: a shift of one column is 1 per position, 1 in all.
    const int w = 6, h = 5;
    // Valid centres for 3 x 3 patches, here columns 1 to 4 and rows 1 to 3. With a shift of one
    // column only columns 1 to 3 still have a valid target.
    const auto inside = [=](int x, int y) { return x >= 1 && y >= 1 && x < w - 1 && y < h - 1; };
    QTest::newRow("a shift of one column costs 1; edges and shifts off the centres get FLT_MAX")
        << shiftMap(w, h, [](int, int) { return QPoint(1, 0); }, [](int, int) { return 7.0f; })
        << plane(w, h, [&](int x, int y) { return inside(x, y) && inside(x + 1, y) ? 1.0f : FLT_MAX; });
    // Offset 2 sends column 0 to column 2, a valid target in rows 1 to 3, so the FLT_MAX there
    // must come from the pixel's own patch leaving the image.
    QTest::newRow("a pixel on the left edge gets FLT_MAX whatever its offset")
        << shiftMap(w, h, [](int x, int) { return QPoint(x == 0 ? 2 : 0, 0); }, [](int, int) { return 7.0f; })
        << plane(w, h, [&](int x, int y) { return inside(x, y) ? 0.0f : FLT_MAX; });
    // Neither offset fits an int, and converting such a float to int is undefined in C++. The
    // expected answer is FLT_MAX for the whole map.
    QTest::newRow("offsets no image holds give FLT_MAX")
        << join({filled(w * h, FLT_MAX), filled(w * h, -1e20f), filled(w * h, 7)}) << filled(w * h, FLT_MAX);
}

void TestInpaintKernels::calcPatchDistances()
{
    QFETCH(Plane, shift);
    QFETCH(Plane, expected);
    const int w = 6, h = 5;
    const Plane image = join({plane(w, h, [](int x, int) { return float(x); }), filled(w * h, 1), filled(w * h, 2)});
    Buffers out;
    QVERIFY(sameOnAnyBands("calcPatchDistances", {{"imgIn", image}, {"shiftMap", shift}, {"occ", filled(w * h, 0)}},
                           sizes(QSize(w, h), QSize(3, 3)), h, &out));
    // The operation recomputes plane 2 alone; the offsets in planes 0 and 1 must come back as they
    // were given.
    QVERIFY(nearlyEqual(Plane(out["shiftMap"].begin(), out["shiftMap"].begin() + 2 * w * h),
                        Plane(shift.begin(), shift.begin() + 2 * w * h)));
    QVERIFY(nearlyEqual(Plane(out["shiftMap"].begin() + 2 * w * h, out["shiftMap"].end()), expected));
}

// A guess is kept when its target is a valid centre; other pixels get some valid centre instead.
// Which one is not fixed, so the test checks rules for each thread count and does not compare the
// counts with each other.
void TestInpaintKernels::initialFieldKeepsAcceptedGuesses()
{
    const int w = 9, h = 7;
    const QSize patch(3, 3);
    // The squared column makes a shift of one column cost a different amount at each position, so
    // a distance computed at the wrong place does not pass by accident.
    const Plane image = join({plane(w, h, [](int x, int y) { return float(x * x + y); }), filled(w * h, 0),
                              filled(w * h, 0)});
    const Plane guess = shiftMap(w, h, [](int, int) { return QPoint(1, 0); }, [](int, int) { return 0.0f; });
    const Plane occ = filled(w * h, 0);
    for (int threads : {1, 3, 16}) {
        const Buffers out = runPatch(threads, "initDisplacementField",
                                     {{"src", image}, {"shiftMap", filled(3 * w * h, 0)}, {"firstGuess", guess},
                                      {"occ", occ}},
                                     sizes(QSize(w, h), patch), h);
        const Plane& s = out["shiftMap"];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int dx = int(at(s, w, h, 0, x, y)), dy = int(at(s, w, h, 1, x, y));
                QVERIFY(validTarget(w, h, patch, occ, x + dx, y + dy));
                // Guess (1, 0) is acceptable for columns 0 to 6 in rows 1 to 5. This includes
                // column 0, whose own patch leaves the image.
                if (validTarget(w, h, patch, occ, x + 1, y)) {
                    QCOMPARE(dx, 1);
                    QCOMPARE(dy, 0);
                }
                // Plane 2 must hold the distance of the offset that was finally stored. A pixel
                // whose own patch does not fit gets FLT_MAX, even if its target is valid.
                const bool own = x >= 1 && y >= 1 && x < w - 1 && y < h - 1;
                const float expected = own ? ::patchDistance(image.data(), occ.data(), nullptr, nullptr, x, y,
                                                             x + dx, y + dy, -1, w, h, 3, 3, 0)
                                           : FLT_MAX;
                QCOMPARE(at(s, w, h, 2, x, y), expected);
            }
        }
    }
}

// 16 x 12 with a 4 x 3 hole at (6, 4); every pixel is first sent to itself.
void TestInpaintKernels::initialFieldSendsHolePixelsToKnownCentres()
{
    // A zero guess maps a pixel to itself, which is acceptable for known centres but not for hole
    // or border pixels. Those must be redirected, while the others keep offset 0 and distance 0.
    const int w = 16, h = 12;
    const QSize patch(5, 3);
    const Plane image = join({plane(w, h, [](int x, int y) { return float((x * 7 + y * 3) % 11); }),
                              filled(w * h, 1), filled(w * h, 2)});
    const Plane occ = plane(w, h, [](int x, int y) { return x >= 6 && x < 10 && y >= 4 && y < 7 ? 1.0f : 0.0f; });
    const Buffers in{{"src", image}, {"shiftMap", filled(3 * w * h, 0)}, {"firstGuess", filled(3 * w * h, 0)},
                     {"occ", occ}};
    const QVariantMap parameters = with(sizes(QSize(w, h), patch), {{"partialComparison", 1}});
    const Buffers out = runPatch(3, "initDisplacementField", in, parameters, h);
    // A second run with the same input and thread count must give the same field, so the
    // redirecting draw has to be repeatable.
    QVERIFY(runPatch(3, "initDisplacementField", in, parameters, h) == out);
    const Plane& s = out["shiftMap"];
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = int(at(s, w, h, 0, x, y)), dy = int(at(s, w, h, 1, x, y));
            QVERIFY(validTarget(w, h, patch, occ, x + dx, y + dy));
            if (validTarget(w, h, patch, occ, x, y)) {
                QCOMPARE(dx, 0);
                QCOMPARE(dy, 0);
                QCOMPARE(at(s, w, h, 2, x, y), 0.0f);
            }
        }
    }
}

void TestInpaintKernels::initialFieldWithoutRoomForTheDraw_data()
{
    // The expected planes hold only offsets. Going to (1, 1) from column x means 1 - x, so column
    // 4 of the 5 x 5 image gets -3.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("patch");
    QTest::addColumn<Plane>("expected");

    // 5 x 5 with 3 x 3 patches leaves the uniform draw no range: every pixel goes to (1, 1).
    QTest::newRow("5 x 5 with 3 x 3 patches") << QSize(5, 5) << QSize(3, 3)
                                              << join({plane(5, 5, [](int x, int) { return 1.0f - x; }),
                                                       plane(5, 5, [](int, int y) { return 1.0f - y; })});
    // 4 x 4 with 3 x 3 patches: the span is negative.
    QTest::newRow("4 x 4 with 3 x 3 patches") << QSize(4, 4) << QSize(3, 3)
                                              << join({plane(4, 4, [](int x, int) { return 1.0f - x; }),
                                                       plane(4, 4, [](int, int y) { return 1.0f - y; })});
    // A patch larger than the image leaves no valid centre at all.
    QTest::newRow("a patch larger than the image") << QSize(2, 2) << QSize(3, 3)
                                                   << join({plane(2, 2, [](int x, int) { return 1.0f - x; }),
                                                            plane(2, 2, [](int, int y) { return 1.0f - y; })});
}

void TestInpaintKernels::initialFieldWithoutRoomForTheDraw()
{
    QFETCH(QSize, size);
    QFETCH(QSize, patch);
    QFETCH(Plane, expected);
    const int n = size.width() * size.height();
    const Plane image = join({plane(size.width(), size.height(), [](int x, int y) { return float(x + 3 * y); }),
                              filled(n, 0), filled(n, 0)});
    Buffers out;
    // First guesses of FLT_MAX point nowhere in the image, so no pixel can keep its guess. Since
    // the fallback is a fixed position and not a draw, all thread counts can be compared here.
    QVERIFY(sameOnAnyBands("initDisplacementField",
                           {{"src", image}, {"shiftMap", filled(3 * n, 0)}, {"firstGuess", filled(3 * n, FLT_MAX)},
                            {"occ", filled(n, 0)}},
                           sizes(size, patch), size.height(), &out));
    const Plane& s = out["shiftMap"];
    QVERIFY(nearlyEqual(Plane(s.begin(), s.begin() + 2 * n), expected));
    // A 3 x 3 patch needs more than 2 columns and rows. 5 x 5 and 4 x 4 have valid centres, 2 x 2
    // has none, and there the whole distance plane must be FLT_MAX.
    const bool anyCentre = size.width() > 2 * (patch.width() / 2) && size.height() > 2 * (patch.height() / 2);
    for (int i = 0; i < n; ++i) {
        const int x = i % size.width(), y = i / size.width();
        const bool own = anyCentre && x >= 1 && y >= 1 && x < size.width() - 1 && y < size.height() - 1;
        if (!own)
            QCOMPARE(s[size_t(2 * n + i)], FLT_MAX);
        else
            QVERIFY(s[size_t(2 * n + i)] >= 0.0f && s[size_t(2 * n + i)] < FLT_MAX);
    }
}

// 24 x 20 of varied texture with a 6 x 5 hole; the search runs on 3 bands.
void TestInpaintKernels::iterationsNeverRaiseDistancesAndRepeat()
{
    const int w = 24, h = 20;
    const QSize patch(5, 5);
    const Plane image = join({plane(w, h, [](int x, int y) { return float((x * 13 + y * 7) % 17); }),
                              plane(w, h, [](int x, int) { return float(x % 4); }),
                              plane(w, h, [](int, int y) { return float(y % 3); })});
    const auto hole = [](int x, int y) { return x >= 9 && x < 15 && y >= 7 && y < 12; };
    const Plane occ = plane(w, h, [&](int x, int y) { return hole(x, y) ? 1.0f : 0.0f; });
    // The hole grown by 2, half of the 5 x 5 patch: columns 9 to 14 become 7 to 16 and rows 7 to
    // 11 become 5 to 13. These are the pixels whose patches can touch the hole.
    const Plane mod = plane(w, h, [](int x, int y) { return x >= 7 && x < 17 && y >= 5 && y < 14 ? 1.0f : 0.0f; });
    // Search radii from the image width down to 1, roughly halved at each step. wValuesNum must
    // match their number, 5.
    const Plane radii{24, 12, 6, 3, 1};
    const QVariantMap base = with(sizes(QSize(w, h), patch), {{"partialComparison", 1}, {"wValuesNum", 5}});

    // Starts from a zero guess, then feeds each pass the field of the one before and tells it the
    // pass number. The optional check sees the field before and after every pass.
    const auto search = [&](int threads, int passes, const std::function<void(const Plane&, const Plane&)>& check) {
        Buffers b = runPatch(threads, "initDisplacementField",
                             {{"src", image}, {"shiftMap", filled(3 * w * h, 0)}, {"firstGuess", filled(3 * w * h, 0)},
                              {"occ", occ}},
                             base, h);
        Plane shift = b["shiftMap"];
        for (int pass = 0; pass < passes; ++pass) {
            const Buffers out = runPatch(threads, "iterationPatch",
                                         {{"src", image}, {"shiftMap", shift}, {"occ", occ}, {"mod", mod},
                                          {"wValues", radii}},
                                         with(base, {{"iteration", pass}}), h);
            if (check)
                check(shift, out["shiftMap"]);
            shift = out["shiftMap"];
        }
        return shift;
    };

    double before = 0, after = 0;
    int rises = 0, invalid = 0;
    // Distances are compared pixel by pixel, because a falling total could hide single pixels that
    // got worse. The totals are gathered over the hole only.
    const Plane three = search(3, 6, [&](const Plane& old, const Plane& now) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (at(now, w, h, 2, x, y) > at(old, w, h, 2, x, y))
                    ++rises;
                if (!validTarget(w, h, patch, occ, x + int(at(now, w, h, 0, x, y)), y + int(at(now, w, h, 1, x, y))))
                    ++invalid;
                if (hole(x, y)) {
                    before += at(old, w, h, 2, x, y);
                    after += at(now, w, h, 2, x, y);
                }
            }
        }
    });
    QCOMPARE(rises, 0);
    QCOMPARE(invalid, 0);
    QVERIFY(after <= before);
    // The search draws random candidates, so a field is compared with one from the same thread
    // count. Results of 3 and 16 threads are not held against each other.
    QVERIFY(search(3, 6, nullptr) == three);
    QVERIFY(search(16, 3, nullptr) == search(16, 3, nullptr));
}

// Every patch of a flat picture matches every other equally well.
void TestInpaintKernels::tiesMoveRandomSearchButNotPropagation()
{
    const int w = 12, h = 10;
    const QSize patch(3, 3);
    const Plane image = filled(3 * w * h, 5);
    // Every pixel points at (5, 5), so neighbours carry different offsets. Trying a neighbour's
    // offset gives another target at the same distance 0, which makes each such candidate a tie.
    const Plane shift = shiftMap(w, h, [](int x, int y) { return QPoint(5 - x, 5 - y); }, [](int, int) { return 0.0f; });
    const Plane occ = filled(w * h, 0);
    const QVariantMap parameters = with(sizes(QSize(w, h), patch), {{"wValuesNum", 3}, {"iteration", 1}});
    const Buffers in{{"src", image}, {"shiftMap", shift}, {"occ", occ}, {"wValues", Plane{8, 4, 2}}};

    // With mod 0 everywhere the field must come back unchanged, on any thread count. Ties alone
    // are then no reason to replace a match.
    Buffers still = in;
    still.insert("mod", filled(w * h, 0));
    Buffers out;
    QVERIFY(sameOnAnyBands("iterationPatch", still, parameters, h, &out));
    QVERIFY(out["shiftMap"] == shift);

    // With mod 1 the random search runs, and it has to accept candidates of equal distance: more
    // than 60 of the 120 pixels must end up with another offset, still on valid centres and at
    // distance 0.
    Buffers searched = in;
    searched.insert("mod", filled(w * h, 1));
    const Plane moved = runPatch(3, "iterationPatch", searched, parameters, h)["shiftMap"];
    int changed = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = int(at(moved, w, h, 0, x, y)), dy = int(at(moved, w, h, 1, x, y));
            QVERIFY(validTarget(w, h, patch, occ, x + dx, y + dy));
            QCOMPARE(at(moved, w, h, 2, x, y), 0.0f);
            if (dx != 5 - x || dy != 5 - y)
                ++changed;
        }
    }
    QVERIFY(changed > w * h / 2);
}

namespace {

// Plane c of the colour image holds 10 c + x + 3 y.
Plane colours(int w, int h)
{
    return join({plane(w, h, [](int x, int y) { return float(x + 3 * y); }),
                 plane(w, h, [](int x, int y) { return float(10 + x + 3 * y); }),
                 plane(w, h, [](int x, int y) { return float(20 + x + 3 * y); })});
}

// A destination of sevens with the given pixels set to three colours.
Plane sevensWith(int w, int h, const QVector<QPair<QPoint, QVector<float>>>& pixels)
{
    // The background of 7 is also what the kernels find in dst, so a 7 in the expected plane means
    // the pixel must be left alone.
    Plane d = filled(3 * w * h, 7);
    for (const auto& p : pixels)
        for (int c = 0; c < 3; ++c)
            d[size_t(c) * w * h + size_t(p.first.y()) * w + p.first.x()] = p.second[c];
    return d;
}

Plane occWith(int w, int h, float rest, const QVector<QPair<QPoint, float>>& pixels)
{
    // The first number is the value of all pixels not listed, so a fully masked picture with no
    // exceptions is as easy to write as a single hole pixel.
    Plane o = filled(w * h, rest);
    for (const auto& p : pixels)
        o[size_t(p.first.y()) * w + p.first.x()] = p.second;
    return o;
}

// Offsets that make every voter propose its own position for (cx, cy).
Plane proposeSelf(int w, int h, QPoint c, const std::function<float(int, int)>& distance)
{
    // Voter q stores the offset q - c, and its proposal for pixel c is c plus that offset, which
    // is q. Voter (2, 2) thus proposes colours 8, 18, 28, so the result shows which voter won.
    return shiftMap(w, h, [c](int x, int y) { return QPoint(x - c.x(), y - c.y()); }, distance);
}

} // namespace

void TestInpaintKernels::reconstruction_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("patch");
    QTest::addColumn<Plane>("occ");
    QTest::addColumn<Plane>("shift");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<Plane>("expected");

    const QSize s3(3, 3), p3(3, 3);
    // Type 0 averages the votes by weight, type 3 takes the vote with the smallest distance, and
    // type 1 uses the pixel's own match without a vote.
    const QVariantMap weighted{{"reconstructionType", 0}, {"sigmaColour", 75.0f}};
    const QVariantMap best{{"reconstructionType", 3}, {"sigmaColour", 75.0f}};
    const QVariantMap copy{{"reconstructionType", 1}};
    const auto fixed = [](float d) { return [d](int, int) { return d; }; };
    const QPoint middle(1, 1);

    // During initialisation hole pixels do not vote. Here the whole window is hole, so there is
    // nothing to write and the 7s stay.
    QTest::newRow("initialisation keeps a hole pixel whose whole window is hole")
        << s3 << p3 << filled(9, 1) << proposeSelf(3, 3, middle, fixed(0))
        << with(weighted, {{"initialisation", true}}) << filled(27, 7);
    // No distance is below FLT_MAX, so no voter beats the starting choice, slot 0. That is window
    // position (0, 0) with colours 0, 10, 20.
    QTest::newRow("type 3 with every voter at FLT_MAX writes slot 0's colours")
        << s3 << p3 << occWith(3, 3, 0, {{middle, 1}}) << proposeSelf(3, 3, middle, fixed(FLT_MAX)) << best
        << sevensWith(3, 3, {{middle, {0, 10, 20}}});
    // Voter (0, 0) is a hole pixel and is left out during initialisation. Slot 0 then has no
    // colour, and its -1 marker is what gets written.
    QTest::newRow("type 3 writes -1 when slot 0 did not vote")
        << s3 << p3 << occWith(3, 3, 0, {{middle, 1}, {QPoint(0, 0), 1}}) << proposeSelf(3, 3, middle, fixed(FLT_MAX))
        << with(best, {{"initialisation", true}}) << sevensWith(3, 3, {{middle, {-1, -1, -1}}});
    QTest::newRow("type 3 takes the colour of the smallest distance")
        << s3 << p3 << occWith(3, 3, 0, {{middle, 1}})
        << proposeSelf(3, 3, middle, [](int x, int y) { return x == 2 && y == 2 ? 1.0f : 5.0f; }) << best
        << sevensWith(3, 3, {{middle, {8, 18, 28}}});
    // Voters (2, 1) and (1, 2) tie at distance 1. The window is read row by row, so (2, 1) comes
    // first and gives 2 + 3 * 1 = 5 in plane 0; the other would give 7.
    QTest::newRow("type 3 takes the first slot in window order on ties")
        << s3 << p3 << occWith(3, 3, 0, {{middle, 1}})
        << proposeSelf(3, 3, middle,
                       [](int x, int y) { return (x == 2 && y == 1) || (x == 1 && y == 2) ? 1.0f : 5.0f; })
        << best << sevensWith(3, 3, {{middle, {5, 15, 25}}});
    QTest::newRow("type 1 copies the colour at the pixel's own match")
        << s3 << p3 << occWith(3, 3, 0, {{middle, 1}})
        << shiftMap(3, 3, [](int x, int y) { return x == 1 && y == 1 ? QPoint(1, 1) : QPoint(0, 0); }, fixed(1))
        << copy << sevensWith(3, 3, {{middle, {8, 18, 28}}});
    // Offset 5 leads from column 1 to column 6 of a 3-wide image. No colour can be read there, so
    // the destination keeps its 7s.
    QTest::newRow("type 1 with a match off the image keeps the pixel")
        << s3 << p3 << occWith(3, 3, 0, {{middle, 1}})
        << shiftMap(3, 3, [](int x, int y) { return x == 1 && y == 1 ? QPoint(5, 0) : QPoint(0, 0); }, fixed(1))
        << copy << filled(27, 7);
    // Occlusion 2 marks the ring around a hole. Its pixels have matches that vote for hole pixels,
    // but their own colours are known and stay.
    QTest::newRow("a pixel of occlusion 2 is not rebuilt")
        << s3 << p3 << occWith(3, 3, 0, {{middle, 2}})
        << shiftMap(3, 3, [](int, int) { return QPoint(1, 1); }, fixed(1)) << copy << filled(27, 7);

    // Window of the corner pixel: distances 4, 4, 16, 36, so sigma = sqrt(16) = 4.
    const float d[4] = {4, 4, 16, 36};
    double sum[3] = {0, 0, 0}, weights = 0;
    for (int q = 0; q < 4; ++q) {
        const int x = q % 2, y = q / 2;
        // The divisor is 2 * sigma squared = 32. The weights are about 0.88, 0.88, 0.61 and 0.32,
        // and plane 0 with values 0, 1, 3, 4 comes to about 1.48.
        const double wq = std::exp(-d[q] / 32.0);
        weights += wq;
        for (int c = 0; c < 3; ++c)
            sum[c] += wq * (10 * c + x + 3 * y);
    }
    QTest::newRow("type 0 weighs the votes with sigma from the 75th percentile")
        << s3 << p3 << occWith(3, 3, 0, {{QPoint(0, 0), 1}})
        << proposeSelf(3, 3, QPoint(0, 0), [&](int x, int y) { return x < 2 && y < 2 ? d[y * 2 + x] : 0.0f; })
        << weighted
        << sevensWith(3, 3, {{QPoint(0, 0), {float(sum[0] / weights), float(sum[1] / weights), float(sum[2] / weights)}}});

    const QPoint centre(6, 6);
    // Half of 10 is 5, so the window runs from 1 to 11 around (6, 6) and holds 121 votes, more
    // than the 100 patch positions. With zero offsets each vote proposes the pixel itself, 6 + 3 *
    // 6 = 24 in plane 0.
    QTest::newRow("an even 10 x 10 patch rebuilds from its 11 x 11 window")
        << QSize(12, 12) << QSize(10, 10) << occWith(12, 12, 0, {{centre, 1}})
        << shiftMap(12, 12, [](int, int) { return QPoint(0, 0); }, fixed(1)) << weighted
        << [] {
               Plane e = filled(3 * 144, 7);
               for (int c = 0; c < 3; ++c)
                   e[size_t(c) * 144 + 6 * 12 + 6] = float(10 * c + 6 + 18);
               return e;
           }();
    // 11 * 10 = 110 positions are over the limit, while 10 * 10 = 100 is still accepted. All
    // pixels are hole here, so any rebuilding would disturb the 7s.
    QTest::newRow("a patch of more than 100 positions is refused")
        << QSize(12, 12) << QSize(11, 10) << occWith(12, 12, 1, {})
        << shiftMap(12, 12, [](int, int) { return QPoint(0, 0); }, fixed(1)) << weighted << filled(3 * 144, 7);
    QTest::newRow("a patch larger than the image is refused")
        << s3 << QSize(5, 5) << filled(9, 1) << proposeSelf(3, 3, middle, fixed(1)) << copy << filled(27, 7);
}

void TestInpaintKernels::reconstruction()
{
    QFETCH(QSize, size);
    QFETCH(QSize, patch);
    QFETCH(Plane, occ);
    QFETCH(Plane, shift);
    QFETCH(QVariantMap, parameters);
    QFETCH(Plane, expected);
    const int w = size.width(), h = size.height();
    // Both operations must rebuild the colours alike; the second also rebuilds the gradients,
    // which is why they are supplied. The source is a separate buffer, so votes do not read
    // colours already rebuilt.
    for (const QString func : {"reconstructImage", "reconstructImageFeatures"}) {
        Buffers out;
        QVERIFY(sameOnAnyBands(func,
                               {{"src", colours(w, h)}, {"dst", filled(3 * w * h, 7)}, {"shiftMap", shift},
                                {"occ", occ}, {"gradX", filled(w * h, 1)}, {"gradY", filled(w * h, 2)}},
                               with(parameters, sizes(size, patch)), h, &out));
        QVERIFY2(nearlyEqual(out["dst"], expected), qPrintable(func));
    }
}

// Reach 0 reads from the half that is not rebuilt. Reach 3 reads rows that are being rebuilt too,
// where the order of rows and bands could leak into the result if new values were read.
void TestInpaintKernels::featuresRebuildFromPreCallValues_data()
{
    QTest::addColumn<int>("reach");

    QTest::newRow("the hole half is rebuilt from the known half") << 0;
    QTest::newRow("rebuilt pixels read features of other rebuilt rows as they were") << 3;
}

// 8 x 8, 3 x 3 patches, equal distances, so each rebuilt value is the plain mean of its votes.
// With reach 0 the right half (-1) is sent four columns left; otherwise the whole picture is -1
// and each row is sent `reach` rows down (upper half) or up (lower half).
void TestInpaintKernels::featuresRebuildFromPreCallValues()
{
    QFETCH(int, reach);
    const int w = 8, h = 8;
    const auto offset = [reach](int, int y) {
        // The offset depends on the voter's row, not on the rebuilt pixel's. Pixels next to the
        // middle therefore receive votes that point both up and down.
        if (reach == 0)
            return QPoint(-4, 0);
        return QPoint(0, y < 4 ? reach : -reach);
    };
    const auto rebuilt = [reach](int x, int) { return reach != 0 || x >= 4; };
    const Plane occ = plane(w, h, [&](int x, int y) { return rebuilt(x, y) ? -1.0f : 0.0f; });
    const Plane gradX = plane(w, h, [](int x, int y) { return float(x + 10 * y); });
    const Plane gradY = plane(w, h, [](int x, int y) { return float(x * y); });
    const Plane shift = shiftMap(w, h, offset, [](int, int) { return 1.0f; });

    Buffers out;
    QVERIFY(sameOnAnyBands("reconstructImageFeatures",
                           {{"src", colours(w, h)}, {"dst", filled(3 * w * h, 7)}, {"shiftMap", shift}, {"occ", occ},
                            {"gradX", gradX}, {"gradY", gradY}},
                           with(sizes(QSize(w, h), QSize(3, 3)), {{"sigmaColour", 75.0f}}), h, &out));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels that are not rebuilt keep their gradients, and their colour stays at the 7
            // the destination was filled with.
            float ex = gradX[size_t(y * w + x)], ey = gradY[size_t(y * w + x)], e0 = 7;
            if (rebuilt(x, y)) {
                double sx = 0, sy = 0, s0 = 0;
                int n = 0;
                // Computes the expected mean from the original planes. For pixel (3, 3) with reach
                // 3, voter rows 2 and 3 point to row 6 with gradX 63 and voter row 4 to row 0 with
                // gradX 3: (6 * 63 + 3 * 3) / 9 = 43.
                for (int qy = std::max(y - 1, 0); qy <= std::min(y + 1, h - 1); ++qy) {
                    for (int qx = std::max(x - 1, 0); qx <= std::min(x + 1, w - 1); ++qx) {
                        const QPoint o = offset(qx, qy);
                        const int px = x + o.x(), py = y + o.y();
                        if (px < 0 || py < 0 || px >= w || py >= h)
                            continue;
                        sx += gradX[size_t(py * w + px)];
                        sy += gradY[size_t(py * w + px)];
                        s0 += px + 3 * py;
                        ++n;
                    }
                }
                QVERIFY(n > 0);
                ex = float(sx / n);
                ey = float(sy / n);
                e0 = float(s0 / n);
            }
            // The planes are compared with a small absolute tolerance, as the kernel's weighted
            // mean may round differently from this sum in double.
            QVERIFY2(std::fabs(out["gradX"][size_t(y * w + x)] - ex) < 1e-4f, qPrintable(QString("%1 %2").arg(x).arg(y)));
            QVERIFY(std::fabs(out["gradY"][size_t(y * w + x)] - ey) < 1e-4f);
            QVERIFY(std::fabs(out["dst"][size_t(y * w + x)] - e0) < 1e-4f);
        }
    }
}

// Each row breaks one requirement of a call that is otherwise complete, so a write can be traced
// to the check that should have stopped it.
void TestInpaintKernels::badInputWritesNothing_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<Buffers>("buffers");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("withImage");

    const int n = 16;
    const QSize s4(4, 4), p3(3, 3);
    const Plane one = filled(n, 7), three = filled(3 * n, 7);
    const QVariantMap tuple{{"srcSize", s4}, {"dstSize", s4}, {"tupleSize", 1}, {"factor", 1.0f}};
    const QVariantMap patch = sizes(s4, p3);
    // A full set of search buffers; a row removes the one it is about with without(), which works
    // on its own copy.
    const Buffers search{{"src", three}, {"shiftMap", three}, {"occ", filled(n, 0)}, {"mod", filled(n, 1)},
                         {"wValues", Plane{2, 1}}, {"firstGuess", three}};
    const auto without = [](Buffers b, const QString& key) {
        b.remove(key);
        return b;
    };
    const Buffers rebuild{{"src", three}, {"dst", three}, {"shiftMap", filled(3 * n, 0)}, {"occ", filled(n, 1)},
                          {"gradX", one}, {"gradY", one}};

    // Buffers, sizes and the request image are all present, so the unknown name is the one reason
    // for doing nothing.
    QTest::newRow("an operation of another name") << "sharpen" << search << patch << true;
    QTest::newRow("rgb2lab without a request image") << "rgb2lab" << Buffers{{"dst", three}} << QVariantMap() << false;
    QTest::newRow("lab2rgb without its Lab planes") << "lab2rgb" << Buffers{{"dst", one}} << QVariantMap() << true;
    QTest::newRow("subsample without a source") << "subsample" << Buffers{{"dst", one}} << tuple << false;
    QTest::newRow("subsample with tupleSize 0") << "subsample" << Buffers{{"src", one}, {"dst", one}}
                                                << with(tuple, {{"tupleSize", 0}}) << false;
    QTest::newRow("upsample with factor 0") << "upsample" << Buffers{{"src", one}, {"dst", one}}
                                            << with(tuple, {{"factor", 0.0f}}) << false;
    QTest::newRow("upsample into a negative size") << "upsample" << Buffers{{"src", one}, {"dst", one}}
                                                   << with(tuple, {{"dstSize", QSize(-4, 4)}}) << false;
    // The size announces 4 offsets but their buffer is absent. The destination holds 9 and the
    // source 7, because a copied 7 would go unnoticed in a destination of 7s.
    QTest::newRow("dilate without its element") << "dilate" << Buffers{{"src", one}, {"dst", filled(n, 9)}}
                                                << QVariantMap{{"srcSize", s4}, {"maskSize", QSize(4, 1)}} << false;
    QTest::newRow("gradientY without a source") << "gradientY" << Buffers{{"gradY", one}} << sizes(s4) << false;
    QTest::newRow("convolutionMasked without a kernel")
        << "convolutionMasked" << Buffers{{"src", one}, {"dst", filled(n, 9)}}
        << with(tuple, {{"kernelSize", QSize(3, 3)}}) << false;
    QTest::newRow("convolutionMaskedX of an empty size")
        << "convolutionMaskedX" << Buffers{{"src", one}, {"dst", filled(n, 9)}}
        << with(tuple, {{"srcSize", QSize(0, 0)}, {"kernelSize", QSize(3, 1)}}) << false;
    QTest::newRow("convolutionMaskedY with tupleSize -1")
        << "convolutionMaskedY" << Buffers{{"src", one}, {"dst", filled(n, 9)}}
        << with(tuple, {{"tupleSize", -1}, {"kernelSize", QSize(1, 3)}}) << false;
    QTest::newRow("calcPatchDistances without the colour image")
        << "calcPatchDistances" << Buffers{{"shiftMap", three}} << patch << false;
    // QSize(0, 0) is valid in Qt's sense and reaches the kernel as a parameter, unlike an omitted
    // patch size.
    QTest::newRow("calcPatchDistances with a 0 x 0 patch")
        << "calcPatchDistances" << Buffers{{"imgIn", three}, {"shiftMap", three}} << sizes(s4, QSize(0, 0)) << false;
    QTest::newRow("calcPatchDistances with a negative size")
        << "calcPatchDistances" << Buffers{{"imgIn", three}, {"shiftMap", three}} << sizes(QSize(-4, 4), p3) << false;
    QTest::newRow("initDisplacementField without a first guess")
        << "initDisplacementField" << without(search, "firstGuess") << patch << false;
    // The radii and their count are given, so the absent plane alone has to stop the pass.
    QTest::newRow("iterationPatch without mod") << "iterationPatch" << without(search, "mod")
                                                << with(patch, {{"wValuesNum", 2}}) << false;
    QTest::newRow("iterationPatch without radii") << "iterationPatch" << without(search, "wValues")
                                                  << with(patch, {{"wValuesNum", 2}}) << false;
    QTest::newRow("reconstructImage without a shift map")
        << "reconstructImage" << without(rebuild, "shiftMap") << patch << false;
    QTest::newRow("reconstructImage without a destination") << "reconstructImage" << without(rebuild, "dst")
                                                            << patch << false;
    QTest::newRow("reconstructImageFeatures without gradY")
        << "reconstructImageFeatures" << without(rebuild, "gradY") << patch << false;
}

void TestInpaintKernels::badInputWritesNothing()
{
    QFETCH(QString, func);
    QFETCH(Buffers, buffers);
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, withImage);
    const QImage image = withImage ? solid(4, 4, 0xff406080) : QImage();
    // All buffers are compared bit by bit with what was passed in, inputs included, so a stray
    // write to a source is caught as well.
    QVERIFY(sameBits(runPatch(3, func, buffers, parameters, 4, image), buffers));
}

namespace {

// The square element of offsets -r .. r in both directions.
Plane squareElement(int r)
{
    // All column offsets are joined before all row offsets, the order dilate and erode expect.
    // Radius 3 gives 7 * 7 = 49 offsets, the count passed as maskSize.
    Plane xs, ys;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            xs.push_back(float(dx));
            ys.push_back(float(dy));
        }
    }
    return join({xs, ys});
}

// One level of the pyramid the inpainting brush builds.
struct Level {
    int w = 0, h = 0;
    Plane lab, gradX, gradY, hole;
    Plane occ, mod; // 1 hole, 2 ring whose patches reach into it, 0 known; mod = hole and ring
    // With a default patch the entry for its size is left out, which serves the operations that do
    // not work on patches.
    QVariantMap geometry(QSize patch) const { return sizes(QSize(w, h), patch); }
};

} // namespace

// A 64 x 64 picture of vertical stripes with a 12 x 12 hole painted red, filled on two levels in
// the order the brush sends the operations.
void TestInpaintKernels::holeInStripesIsRefilledWithStripes()
{
    const int threads = 3, size = 64, top = 26, side = 12;
    // Half of 7 is 3, the same radius as the dilation element further down. The two must change
    // together, or patches of pixels outside the ring would touch the hole.
    const QSize patch(7, 7);
    // Stripes are 4 wide and repeat every 8 columns. The 12-wide hole spans one and a half
    // periods, so a single flat colour cannot fill it correctly.
    const auto stripe = [](int x) { return x % 8 < 4 ? 40 : 200; };
    const auto inHole = [=](int x, int y) { return x >= top && x < top + side && y >= top && y < top + side; };
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            picture.setPixel(x, y, inHole(x, y) ? 0xffff0000u : grey(stripe(x)));
    const auto run = [&](const QString& func, const Buffers& b, const QVariantMap& p, int items,
                         const QImage& image = QImage(), const QString& alias = QString()) {
        return runPatch(threads, func, b, p, items, image, alias);
    };

    Level fine;
    fine.w = fine.h = size;
    const int n = size * size;
    // The buffer starts with the hole in red, a colour found nowhere else, so any of it that leaks
    // into the fill raises the error measured at the end.
    fine.lab = run("rgb2lab", {{"dst", filled(3 * n, 0)}}, {}, size, picture)["dst"];
    fine.hole = plane(size, size, [&](int x, int y) { return inHole(x, y) ? 1.0f : 0.0f; });
    const QVariantMap box = with(fine.geometry(QSize()), {{"kernelSize", QSize(4, 4)}, {"tupleSize", 1}});
    // For each axis the gradient is taken, smoothed along rows into a second buffer, then smoothed
    // along columns in place. The hole map keeps samples inside the hole out of both means.
    for (const char* axis : {"gradX", "gradY"}) {
        // Comparing through QByteArray compares the text; two plain char pointers would be
        // compared by address.
        Plane g = run(axis == QByteArray("gradX") ? "gradientX" : "gradientY", {{"src", fine.lab}, {axis, filled(n, 0)}},
                      fine.geometry(QSize()), size)[axis];
        g = run("convolutionMaskedX", {{"src", g}, {"dst", filled(n, 0)}, {"occ", fine.hole}}, box, size)["dst"];
        g = run("convolutionMaskedY", {{"dst", g}, {"occ", fine.hole}}, box, size, QImage(), "src=dst")["dst"];
        (axis == QByteArray("gradX") ? fine.gradX : fine.gradY) = g;
    }

    Level coarse;
    coarse.w = coarse.h = size / 2;
    const int m = coarse.w * coarse.h;
    const QVariantMap halve{{"srcSize", QSize(size, size)}, {"dstSize", QSize(coarse.w, coarse.h)}, {"factor", 2.0f}};
    // Blurring before dropping every second pixel keeps fine detail from aliasing. The hole map
    // keeps the red out, so known coarse pixels beside the hole are not tinted.
    const Plane blurred = run("convolutionMasked",
                              {{"src", fine.lab}, {"dst", filled(3 * n, 0)}, {"occ", fine.hole}, {"kernel", gaussKernel()}},
                              with(fine.geometry(QSize()), {{"kernelSize", QSize(3, 3)}, {"tupleSize", 3}}), size)["dst"];
    coarse.lab = run("subsample", {{"src", blurred}, {"dst", filled(3 * m, 0)}}, with(halve, {{"tupleSize", 3}}),
                     coarse.h)["dst"];
    const QVariantMap halveOne = with(halve, {{"tupleSize", 1}});
    coarse.gradX = run("subsample", {{"src", fine.gradX}, {"dst", filled(m, 0)}}, halveOne, coarse.h)["dst"];
    coarse.gradY = run("subsample", {{"src", fine.gradY}, {"dst", filled(m, 0)}}, halveOne, coarse.h)["dst"];
    // Every second pixel is taken, so hole columns 26 to 37 become 13 to 18 and the coarse hole is
    // 6 x 6.
    coarse.hole = run("subsample", {{"src", fine.hole}, {"dst", filled(m, 0)}}, halveOne, coarse.h)["dst"];

    // Grows the hole by 3 on each level. On the fine one columns 26 to 37 become 23 to 40, which
    // are the pixels whose 7 x 7 patches reach into the hole.
    for (Level* level : {&fine, &coarse}) {
        const int count = level->w * level->h;
        level->mod = run("dilate", {{"src", level->hole}, {"dst", filled(count, 0)}, {"mask", squareElement(3)}},
                         {{"srcSize", QSize(level->w, level->h)}, {"maskSize", QSize(49, 1)}}, level->h)["dst"];
        // Ring pixels get 2: like the hole they cannot be source centres, so source patches
        // contain no hole pixel, but unlike the hole they are not rebuilt.
        level->occ = level->hole;
        for (int i = 0; i < count; ++i)
            if (level->hole[size_t(i)] == 0.0f && level->mod[size_t(i)] != 0.0f)
                level->occ[size_t(i)] = 2.0f;
    }

    // Radii halve from the level's width to 1, giving 7 of them for 64 and 6 for 32. Each pass
    // starts from the field the last one returned.
    const auto search = [&](const Level& l, Plane shift, int partial, int passes) {
        Plane radii;
        for (int r = l.w; r >= 1; r /= 2)
            radii.push_back(float(r));
        for (int pass = 0; pass < passes; ++pass) {
            shift = run("iterationPatch",
                        {{"src", l.lab}, {"shiftMap", shift}, {"occ", l.occ}, {"mod", l.mod}, {"gradX", l.gradX},
                         {"gradY", l.gradY}, {"wValues", radii}},
                        with(l.geometry(patch), {{"partialComparison", partial}, {"iteration", pass},
                                                 {"wValuesNum", int(radii.size())}}),
                        l.h)["shiftMap"];
        }
        return shift;
    };
    // The destination starts as a copy of the level's colours, so pixels that are not rebuilt keep
    // theirs. Colours and gradients are both stored back for the next search.
    const auto rebuild = [&](Level& l, const Plane& shift, int type) {
        const Buffers b = run("reconstructImageFeatures",
                              {{"src", l.lab}, {"dst", l.lab}, {"shiftMap", shift}, {"occ", l.occ}, {"gradX", l.gradX},
                               {"gradY", l.gradY}},
                              with(l.geometry(patch), {{"sigmaColour", 75.0f}, {"reconstructionType", type}}), l.h);
        l.lab = b["dst"];
        l.gradX = b["gradX"];
        l.gradY = b["gradY"];
    };
    // A rebuild changes the hole's colours and gradients, so the distances kept in the shift map
    // no longer fit the picture. They are computed anew before the next search compares candidates
    // with them.
    const auto distances = [&](const Level& l, const Plane& shift) {
        return run("calcPatchDistances",
                   {{"imgIn", l.lab}, {"shiftMap", shift}, {"occ", l.occ}, {"gradX", l.gradX}, {"gradY", l.gradY}},
                   l.geometry(patch), l.h)["shiftMap"];
    };
    // At this point the hole still holds no useful colours, so the comparison is partial and
    // counts known samples only.
    const auto start = [&](const Level& l, const Plane& guess) {
        return run("initDisplacementField",
                   {{"src", l.lab}, {"shiftMap", filled(3 * size_t(l.w) * l.h, 0)}, {"firstGuess", guess},
                    {"occ", l.occ}, {"gradX", l.gradX}, {"gradY", l.gradY}},
                   with(l.geometry(patch), {{"partialComparison", 1}}), l.h)["shiftMap"];
    };
    // The first rebuild fills the hole from matches found by partial comparison. From then on
    // whole patches are compared: two rounds renew the distances, search twice and rebuild with
    // weighted votes.
    const auto refine = [&](Level& l, Plane shift) {
        rebuild(l, shift, 0);
        for (int round = 0; round < 2; ++round) {
            shift = search(l, distances(l, shift), 0, 2);
            rebuild(l, shift, 0);
        }
        return shift;
    };

    // A zero guess cannot stand for hole and ring pixels, since they are no valid centres, so they
    // begin with drawn matches. Four passes at half size spread good ones at low cost.
    Plane shift = search(coarse, start(coarse, filled(3 * m, 0)), 1, 4);
    shift = refine(coarse, shift);
    // Two planes are enlarged, the offsets, and their values double with the grid: 5 coarse
    // columns become 10 fine ones. The distance plane keeps the zeros it was filled with.
    const Plane guess = run("upsample", {{"src", shift}, {"dst", filled(3 * n, 0)}},
                            {{"srcSize", QSize(coarse.w, coarse.h)}, {"dstSize", QSize(size, size)}, {"tupleSize", 2},
                             {"factor", 2.0f}},
                            size)["dst"];
    // The fine level begins with the coarse matches instead of random ones, which is why two
    // partial passes are enough before refining.
    shift = refine(fine, search(fine, start(fine, guess), 1, 2));
    // The closing rebuild uses type 3, one best vote per pixel. Averaged votes would soften the
    // stripe edges.
    const Buffers last = run("reconstructImage",
                             {{"src", fine.lab}, {"dst", fine.lab}, {"shiftMap", shift}, {"occ", fine.occ}},
                             with(fine.geometry(patch), {{"sigmaColour", 75.0f}, {"reconstructionType", 3}}), size);
    const Plane rgb = run("lab2rgb", {{"src", last["dst"]}, {"dst", filled(n, 0)}}, {}, size, picture)["dst"];

    const auto* words = reinterpret_cast<const quint32*>(rgb.data());
    double error = 0;
    QString rows;
    for (int y = top; y < top + side; ++y) {
        for (int x = top; x < top + side; ++x) {
            const quint32 p = words[y * size + x];
            // Source stripes are grey, so the three channels share one expected value, and their
            // deviations are averaged into levels per pixel.
            error += (std::abs(KernelRows::red(p) - stripe(x)) + std::abs(KernelRows::green(p) - stripe(x)) +
                      std::abs(KernelRows::blue(p) - stripe(x))) / 3.0;
            // The green values are collected as a text grid of the hole, printed if the check
            // fails, so misplaced stripes can be seen.
            rows += QString::number(KernelRows::green(p)) + QLatin1Char(' ');
        }
        rows += QLatin1Char('\n');
    }
    error /= side * side;
    // The stripes differ by 160 levels. One of the 12 columns filled with the wrong stripe would
    // alone give 160 / 12 = 13.3 and fail.
    QVERIFY2(error <= 10.0, qPrintable(QString("mean error %1 levels:\n%2").arg(error).arg(rows)));
    // Outside the hole the picture is only converted there and back.
    for (int y = 0; y < size; y += 5)
        for (int x = 0; x < size; x += 5)
            if (!inHole(x, y))
                QVERIFY(std::abs(KernelRows::green(words[y * size + x]) - stripe(x)) <= 1);
}

namespace {

// Runs "Inpaint" over the rows of a w x h request; the byte maps travel as pointers.
QMap<QString, QByteArray> runMask(int threads, QSize size, QMap<QString, QByteArray> maps, QVariantMap parameters)
{
    // The non-const data() call detaches the byte array from the caller's, so the kernel writes
    // into this copy and the same maps can be used for the next thread count.
    for (auto it = maps.begin(); it != maps.end(); ++it)
        parameters.insert(it.key(), ptr(it.value().data()));
    // The image's content is not looked at by the tests; its size sets the rows that are shared
    // out among the threads.
    runKernel(threads, QStringLiteral("Inpaint"), solid(size.width(), size.height(), 0xff000000u), parameters);
    return maps;
}

QByteArray bytes(QSize size, const QVector<QPoint>& set, char value = 1, char rest = 0)
{
    // One byte per pixel, row by row without padding. Listed pixels get one value and all others
    // the rest value, 9 marking an output nobody has written yet.
    QByteArray b(size.width() * size.height(), rest);
    for (const QPoint& p : set)
        b[p.y() * size.width() + p.x()] = value;
    return b;
}

} // namespace

using ByteMaps = QMap<QString, QByteArray>;
Q_DECLARE_METATYPE(ByteMaps)

void TestInpaintKernels::drawSource_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<ByteMaps>("maps");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVector<QPoint>>("ones");
    QTest::addColumn<QVector<QPoint>>("zeros");

    // The clip rectangle reaches far beyond the small images, so it limits nothing until a row
    // replaces it.
    const QVariantMap open{{"func", "drawsource"}, {"winsize", 3}, {"clipRect", QRect(-100, -100, 1000, 1000)}};
    const QSize s12(12, 10), s16(16, 16), s40(40, 40);
    // For 12 x 10 the allowed area is columns 3 to 8 and rows 3 to 6, where a window of 3 pixels
    // on each side still fits.
    QTest::newRow("winsize 3 keeps the first and last three rows and columns at 0")
        << s12 << ByteMaps{{"mark", bytes(s12, {})}, {"source", bytes(s12, {}, 9, 9)}} << open
        << QVector<QPoint>{{3, 5}, {8, 5}, {5, 3}, {5, 6}}
        << QVector<QPoint>{{2, 5}, {9, 5}, {5, 2}, {5, 7}, {0, 0}, {11, 9}};
    // The window of (7, 7) runs from 4 to 10 and just includes the hole at (4, 4), while that of
    // (8, 7) starts at column 5. The hole byte is 5, so values other than 1 count as hole too.
    QTest::newRow("a hole byte at the window's corner blocks the pixel; one step on it is free")
        << s16 << ByteMaps{{"mark", bytes(s16, {{4, 4}}, 5)}, {"source", bytes(s16, {}, 9, 9)}} << open
        << QVector<QPoint>{{8, 8}, {8, 7}, {7, 8}} << QVector<QPoint>{{7, 7}, {4, 4}, {5, 6}};
    // The rectangle itself covers 10 to 29, but its last column and row are left out. The image
    // border of 3 pixels is too far away to matter.
    QTest::newRow("clipRect 10, 10, 20 x 20 allows columns and rows 10 to 28")
        << s40 << ByteMaps{{"mark", bytes(s40, {})}, {"source", bytes(s40, {}, 9, 9)}}
        << with(open, {{"clipRect", QRect(10, 10, 20, 20)}})
        << QVector<QPoint>{{10, 10}, {28, 28}, {10, 28}, {28, 10}}
        << QVector<QPoint>{{29, 20}, {20, 29}, {9, 20}, {20, 9}};
    // The range map acts on the pixel itself and not on its window: (8, 8) is kept out while its
    // direct neighbours stay allowed.
    QTest::newRow("maskRange 0 keeps a free pixel out")
        << s16
        << ByteMaps{{"mark", bytes(s16, {})}, {"maskRange", bytes(s16, {{8, 8}}, 0, 1)}, {"source", bytes(s16, {}, 9, 9)}}
        << open << QVector<QPoint>{{9, 8}, {8, 9}} << QVector<QPoint>{{8, 8}};
}

void TestInpaintKernels::drawSource()
{
    QFETCH(QSize, size);
    QFETCH(ByteMaps, maps);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVector<QPoint>, ones);
    QFETCH(QVector<QPoint>, zeros);
    // The single-thread result is the reference for the other counts and for the listed points.
    const QByteArray one = runMask(1, size, maps, parameters)["source"];
    for (int threads : {3, 16})
        QCOMPARE(runMask(threads, size, maps, parameters)["source"], one);
    // The output was filled with 9, so this proves that every byte was written, on the borders as
    // well.
    for (char v : one)
        QVERIFY(v == 0 || v == 1);
    for (const QPoint& p : ones)
        QVERIFY2(one[p.y() * size.width() + p.x()] == 1, qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
    for (const QPoint& p : zeros)
        QVERIFY2(one[p.y() * size.width() + p.x()] == 0, qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
}

void TestInpaintKernels::scaleMask_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<ByteMaps>("maps");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("expected");

    // A side of 5 at scale 2 needs 3 blocks, and the last one covers a single column or row. Its
    // missing half must not be read from beyond the mask.
    const QSize s5(5, 5), s3(3, 3);
    const QVariantMap halve{{"func", "scalemask"}, {"orgSize", s5}, {"scale", 2}};
    // Pixel 4 / 2 = 2 in both directions. The source byte is 3 and the result 1, so the output is
    // a plain flag and not a copied value.
    QTest::newRow("scale 2 of a 5 x 5 mask set at (4, 4) sets only (2, 2)")
        << s3 << ByteMaps{{"mask", bytes(s5, {{4, 4}}, 3)}, {"scaledMask", bytes(s3, {}, 9, 9)}} << halve
        << bytes(s3, {{2, 2}});
    // Neither pixel sits at its block's first corner: (1, 0) belongs to block (0, 0) and (2, 3) to
    // block (1, 1). Taking one sample per block would miss both.
    QTest::newRow("scale 2 pools each 2 x 2 block")
        << s3 << ByteMaps{{"mask", bytes(s5, {{1, 0}, {2, 3}})}, {"scaledMask", bytes(s3, {}, 9, 9)}} << halve
        << bytes(s3, {{0, 0}, {1, 1}});
    // A scale of 0 gives no block size to divide by, so the output must keep its 9s.
    QTest::newRow("scale 0 writes nothing")
        << s3 << ByteMaps{{"mask", bytes(s5, {{1, 0}})}, {"scaledMask", bytes(s3, {}, 9, 9)}}
        << with(halve, {{"scale", 0}}) << bytes(s3, {}, 9, 9);
    QTest::newRow("a missing mask writes nothing")
        << s3 << ByteMaps{{"scaledMask", bytes(s3, {}, 9, 9)}} << halve << bytes(s3, {}, 9, 9);
    // The other operation of the same kernel is covered here as well, with "mark" absent. Its
    // output is the "source" map, so that is the buffer compared.
    QTest::newRow("drawsource without the hole map writes nothing")
        << s3 << ByteMaps{{"source", bytes(s3, {}, 9, 9)}} << QVariantMap{{"func", "drawsource"}, {"winsize", 0}}
        << bytes(s3, {}, 9, 9);
}

void TestInpaintKernels::scaleMask()
{
    QFETCH(QSize, size);
    QFETCH(ByteMaps, maps);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, expected);
    // Picks the output map of the row: scaledMask where it exists, otherwise the source map of the
    // drawsource row.
    const QString key = maps.contains("scaledMask") ? "scaledMask" : "source";
    for (int threads : {1, 3, 16})
        QCOMPARE(runMask(threads, size, maps, parameters)[key], expected);
}

QTEST_MAIN(TestInpaintKernels)
#include "tst_inpaintkernels.moc"
